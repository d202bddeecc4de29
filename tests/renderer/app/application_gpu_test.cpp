// The application end to end on lavapipe with the validation layer and no
// display server: a display list the test writes goes through
// processDisplayLists, the interpreter, the full sync, the workload thread,
// the framebuffer renderer and the present thread into an offscreen swap
// chain, and the presented texture is read back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "application_fixture.h"
#include "gpu_work.h"
#include "offscreen_swap_chain.h"
#include "vulkan_test_env.h"

namespace {

using namespace app_test;

constexpr uint32_t WindowWidth = 800, WindowHeight = 480;

class ApplicationGPUTest : public testing::Test {
protected:
    Scene scene;
    std::unique_ptr<DLR::Application> app;
    rhi_test::OffscreenSwapChain *swapChain = nullptr;
    bool developerMode = false;

    void SetUp() override {
        rhi_test::selectLavapipe();
        rhi_test::ValidationLog::get().take();
    }
    void TearDown() override {
        if (app != nullptr) {
            app->end();
            app.reset();
        }
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
    }

    void start(DLR::UserConfiguration::Antialiasing antialiasing = DLR::UserConfiguration::Antialiasing::None) {
        DLR::Application::Core core = scene.core();
        core.window.window = 1;  // a placeholder: the swap chain needs no window
        DLR::ApplicationFactories factories = DLR::ApplicationFactories::defaults();
        factories.createSwapChain = [this](rhi::RenderCommandQueue &queue, const rhi::RenderSwapChainDesc &) {
            auto chain = std::make_unique<rhi_test::OffscreenSwapChain>(app->device.get(), &queue, WindowWidth, WindowHeight);
            swapChain = chain.get();
            return std::unique_ptr<rhi::RenderSwapChain>(std::move(chain));
        };
        app = std::make_unique<DLR::Application>(core, Scene::noUserFolder(), factories);
        Scene::showAsItIs(*app, antialiasing);
        app->userConfig.developerMode = developerMode;
        testing::internal::CaptureStdout();
        const DLR::Application::SetupResult result = app->setup(0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, DLR::Application::SetupResult::Success);
        scene.useTestMicrocode(*app);
    }

    // Presents the VI's picture and waits until the present thread showed it.
    void present() {
        const uint32_t before = swapChain->presents;
        app->updateScreen();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (swapChain->presents == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(swapChain->presents, before) << "nothing was presented";
        app->presentQueue->synchronize();
    }

    // The last presented texture, 4 bytes (BGRA) a pixel.
    std::vector<uint8_t> readPresented() {
        rhi::RenderTexture *texture = swapChain->getTexture(uint32_t(swapChain->lastPresented.load()));
        return rhi_test::readBack4ByteTexture(app->device.get(), texture, rhi::RenderFormat::B8G8R8A8_UNORM, WindowWidth,
                                              WindowHeight, rhi::RenderTextureLayout::PRESENT);
    }

    // The scene without render to RAM. Guest memory keeps what it held, and
    // the state takes that as the image it saw last, so that the present
    // does not upload it as the CPU's own drawing.
    void drawUnrenderedFrame() {
        scene.drawFrame(*app);
        DLR::Framebuffer *fb = app->state->framebufferManager.find(ColorImage);
        ASSERT_NE(fb, nullptr);
        ASSERT_TRUE(DLR::FramebufferManager::hashTrackedBytes(*fb, scene.memory.rdram(), fb->ramHash));
    }

    static Pixel at(const std::vector<uint8_t> &image, uint32_t x, uint32_t y) {
        const uint8_t *p = &image[(size_t(y) * WindowWidth + x) * 4];
        return {p[2], p[1], p[0]};
    }
    // The 320 x 240 picture is shown twice as large and centred: 80 black
    // columns on either side.
    static auto picture(const std::vector<uint8_t> &image) {
        return [&image](uint32_t x, uint32_t y) { return at(image, 80 + 2 * x + 1, 2 * y + 1); };
    }
    void expectTheScene(const std::vector<uint8_t> &image) {
        Scene::expectTheScene(picture(image));
        EXPECT_EQ(at(image, 40, 240), Black) << "the bar left of the picture";
        EXPECT_EQ(at(image, 760, 100), Black) << "the bar right of it";
    }
};

}  // namespace

TEST_F(ApplicationGPUTest, ADisplayListEndsAsThePresentedPicture) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    scene.drawFrame(*app);
    EXPECT_EQ(scene.miInterrupt & 0x20, 0x20u) << "the full sync raised the DP interrupt";
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), FillWord & 0xFFFF) << "the frame was rendered into guest memory";
    EXPECT_EQ(scene.guestPixel(ColorImage, 20, 10), Green);
    EXPECT_EQ(scene.guestPixel(ColorImage, 300, 220), Blue);
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());

    // The picture straight from guest memory: a frame without a display list.
    app->presentQueue->presentFromRAM = true;
    for (uint32_t y = 0; y < Height; y++) {
        for (uint32_t x = 0; x < Width; x++) {
            scene.setGuestPixel(RamImage, x, y, x < Width / 2 ? Blue : Green);
        }
    }
    scene.showImage(RamImage);
    present();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> image = readPresented();
    EXPECT_EQ(picture(image)(10, 100), BluePixel);
    EXPECT_EQ(picture(image)(300, 100), GreenPixel);
    EXPECT_EQ(at(image, 40, 100), Black);
}

// With four samples the shown target is resolved first. Lavapipe places no
// samples, where the configuration's record always has one sample: the
// test applies a record of four the way a change of the setting does.
TEST_F(ApplicationGPUTest, AMultisampledTargetIsResolvedBeforeItIsShown) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    rhi::RenderMultisampling fourSamples;
    fourSamples.sampleCount = 4;
    app->applyMultisampling(fourSamples);
    // Only the workload thread draws.
    app->emulatorConfig.framebuffer.renderToRAM = false;
    drawUnrenderedFrame();
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());
    DLR::RenderTarget *shown = app->sharedRenderState->renderTargetManager.get(DLR::RenderTargetKey(ColorImage, Width, 2, 1), true);
    EXPECT_EQ(shown->multisampling.sampleCount, 4u);
    EXPECT_TRUE(shown->hasResolvedTexture()) << "the picture came from the resolved texture";
}

// Without render to RAM guest memory stays empty and the picture is the
// workload thread's own drawing (it loads the empty rows, then draws).
TEST_F(ApplicationGPUTest, WithoutRenderToRAMTheWorkloadThreadDrawsThePicture) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    app->emulatorConfig.framebuffer.renderToRAM = false;
    drawUnrenderedFrame();
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), 0u);
    present();

    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());
}

// While the debugger pauses, display lists are not interpreted; the game's
// tasks end at once so that it runs on.
TEST_F(ApplicationGPUTest, APausedDebuggerDrawsNothingButEndsTheTasks) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    app->state->debugger.paused = true;
    const uint64_t workloads = app->state->workloadCount;
    scene.drawFrame(*app);
    EXPECT_EQ(scene.miInterrupt & 0x21, 0x21u) << "DP and SP interrupts";
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), 0u) << "nothing was rendered";
    EXPECT_EQ(app->state->workloadCount, workloads);
    scene.miInterrupt = 0;
    app->processDisplayLists(scene.memory.rdram(), ListAddress, ListAddress + 8, false);
    EXPECT_EQ(scene.miInterrupt, 0x20u) << "raw display-processor commands end with the DP interrupt only";

    app->state->debugger.paused = false;
    scene.drawFrame(*app);
    EXPECT_EQ(scene.guestPixel(ColorImage, 250, 60), FillWord & 0xFFFF);
}

// Developer mode with an SDL window of the dummy driver, which the
// application takes as its window: F1 makes the inspector, whose frame is
// drawn over the game's picture from then on, and F1 again removes it.
TEST_F(ApplicationGPUTest, F1InDeveloperModeDrawsTheInspectorsFrameOverThePicture) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window *window = SDL_CreateWindow("game", 0, 0, WindowWidth, WindowHeight, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    developerMode = true;
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(app->appWindow->sdlWindow, window);
    scene.drawFrame(*app);
    present();  // also hooks the window's events
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> game = readPresented();
    expectTheScene(game);

    auto pressF1 = [] {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_F1;
        SDL_PushEvent(&event);
        SDL_Event seen;
        bool reached = false;
        while (SDL_PollEvent(&seen)) {
            reached = reached || (seen.type == SDL_KEYDOWN && seen.key.keysym.scancode == SDL_SCANCODE_F1);
        }
        return reached;
    };
    EXPECT_FALSE(pressF1()) << "the hotkey is consumed";
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        ASSERT_NE(app->presentQueue->inspector, nullptr);
        EXPECT_TRUE(app->inspectorCreated);
        // The UI frame of the graphics thread: one test window.
        DLR::Inspector &inspector = *app->presentQueue->inspector;
        inspector.newFrame();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::SetNextWindowPos(ImVec2(200, 100));
        ImGui::SetNextWindowSize(ImVec2(240, 160));
        ImGui::Begin("Test window");
        ImGui::Text("over the game");
        ImGui::End();
        inspector.endFrame();
    }
    // The same picture is presented again only for a VI that changed.
    scene.vi[3]++;
    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint8_t> withUi = readPresented();
    auto same = [&](uint32_t x, uint32_t y) { return at(withUi, x, y) == at(game, x, y); };
    EXPECT_FALSE(same(320, 200)) << "inside the window";
    EXPECT_FALSE(same(205, 255));
    EXPECT_TRUE(same(150, 60)) << "the picture around the window stays";
    EXPECT_TRUE(same(500, 300));
    EXPECT_TRUE(same(40, 240));

    EXPECT_FALSE(pressF1());
    {
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        EXPECT_EQ(app->presentQueue->inspector, nullptr);
    }
    scene.vi[3]++;
    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    expectTheScene(readPresented());
    app->end();
    app.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
