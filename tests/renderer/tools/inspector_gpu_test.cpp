// The inspector on lavapipe with the validation layer and an SDL window of
// the dummy video driver (or, for the pointer, of an X server of the test's
// own): its frame drawn over a cleared image, the input it takes from the
// game, and the ini file that brings window places back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "dlr/tools/inspector.h"
#include "gpu_work.h"
#include "offscreen_swap_chain.h"
#include "vulkan_test_env.h"
#include "x_server.h"

namespace {

namespace fs = std::filesystem;
using API = DLR::UserConfiguration::GraphicsAPI;

// Shared by the window, the swap chain and the pixel lookups in the images read back, so all of
// them agree on the row length.
constexpr uint32_t Width = 320, Height = 240;

// Gives each test a Vulkan device, a queue, an offscreen swap chain and an SDL window. SetUp
// builds them in order of dependence and TearDown takes them apart in reverse, also when SetUp
// stopped halfway, which is why the members start out null or empty.
class InspectorTest : public rhi_test::VulkanTest {
protected:
    std::unique_ptr<rhi::RenderCommandQueue> queue;
    std::unique_ptr<rhi_test::OffscreenSwapChain> swapChain;
    SDL_Window *window = nullptr;
    // A real X11 window on an X server of the test's own, for the pointer;
    // else the dummy driver's.
    bool onX11 = false;
    std::unique_ptr<rhi_test::XServer> server;
    std::optional<std::string> previousDisplay;

    void SetUp() override {
        rhi_test::VulkanTest::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function. Without this
        // check the code below would go on without a working device.
        if (HasFatalFailure()) {
            return;
        }
        if (onX11) {
            server = std::make_unique<rhi_test::XServer>();
            std::string error;
            const std::string xvfb = rhi_test::findProgram("Xvfb");
            if (xvfb.empty() || !server->start(xvfb, error)) {
                // Skipping returns from SetUp before the window exists, and TearDown still runs.
                // DISPLAY has not been changed yet and previousDisplay has no value, so TearDown
                // leaves the environment alone.
                GTEST_SKIP() << "no X server: " << error;
            }
            const char *display = getenv("DISPLAY");
            // An empty string records that DISPLAY was not set, and TearDown then removes the
            // variable. An optional without a value means that it was never touched.
            previousDisplay = display != nullptr ? display : "";
            setenv("DISPLAY", server->display.c_str(), 1);
        }
        // SDL picks its video driver when the subsystem starts, so both the hint and DISPLAY must
        // be in place before that call. The hint is set in either case because it would otherwise
        // carry over from an earlier test in the same process.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, onX11 ? "x11" : "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("inspector", 0, 0, Width, Height, onX11 ? SDL_WINDOW_SHOWN : 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        queue = device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
        swapChain = std::make_unique<rhi_test::OffscreenSwapChain>(device.get(), queue.get(), Width, Height);
    }
    void TearDown() override {
        // The swap chain was made from the queue and goes first. The window goes before SDL's
        // video subsystem, and that before the X server it is connected to. The device belongs to
        // the base class and is released last.
        swapChain.reset();
        queue.reset();
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        server.reset();
        if (previousDisplay) {
            if (previousDisplay->empty()) {
                unsetenv("DISPLAY");
            } else {
                setenv("DISPLAY", previousDisplay->c_str(), 1);
            }
        }
        rhi_test::VulkanTest::TearDown();
    }

    // Makes an inspector that is attached to the window and ready for frames. The checks are
    // EXPECTs because ASSERT can't be used in a function that returns a value.
    std::unique_ptr<DLR::Inspector> inspector() {
        auto made = std::make_unique<DLR::Inspector>(device.get(), swapChain.get(), API::Vulkan, window);
        EXPECT_TRUE(made->usable());
        EXPECT_TRUE(made->attachWindow());
        // No ini file unless a test gives one.
        ImGuiContext *previous = ImGui::GetCurrentContext();
        // ImGui::GetIO works on the current context, so the inspector's own is made current for
        // the change and the previous one restored after it.
        ImGui::SetCurrentContext(made->uiContext());
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::SetCurrentContext(previous);
        return made;
    }

    // One UI frame with body inside it.
    template <typename Body>
    static void frame(DLR::Inspector &inspector, Body body) {
        inspector.newFrame();
        body();
        inspector.endFrame();
    }

    // With the default condition the place is forced in every frame, so the pixel and click
    // positions in the tests don't depend on stored settings. Both SetNext calls apply to the
    // Begin that follows.
    static void uiWindow(const char *name, ImVec2 pos, ImVec2 size, ImGuiCond cond = ImGuiCond_Always) {
        ImGui::SetNextWindowPos(pos, cond);
        ImGui::SetNextWindowSize(size, cond);
        ImGui::Begin(name);
        ImGui::Text("frame time");
        ImGui::End();
    }

    // Clears the swap chain's first image to red, lets the inspector draw
    // over it as the present thread does, and reads the image back (BGRA).
    std::vector<uint8_t> drawOverRed(DLR::Inspector &inspector) {
        rhi::RenderTexture *texture = swapChain->getTexture(0);
        // The description takes the address of an array of attachment pointers; this local serves
        // as an array of one and must live until the framebuffer is created.
        const rhi::RenderTexture *attachment = texture;
        rhi::RenderFramebufferDesc fbDesc;
        fbDesc.colorAttachments = &attachment;
        fbDesc.colorAttachmentsCount = 1;
        std::unique_ptr<rhi::RenderFramebuffer> framebuffer = device->createFramebuffer(fbDesc);
        rhi_test::GpuWork work(device.get());
        rhi::RenderCommandList *list = work.begin();
        // The image must be in the colour-write layout before the clear. It stays in it through
        // the inspector's draw, and the read-back below is told the same layout.
        const rhi::RenderTextureBarrier toWrite(texture, rhi::RenderTextureLayout::COLOR_WRITE);
        list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toWrite, 1);
        list->setFramebuffer(framebuffer.get());
        list->clearColor(0, rhi::RenderColor{1.0f, 0.0f, 0.0f, 1.0f});
        inspector.draw(list);
        // The wait comes before the read-back so that the picture is finished, and before the
        // framebuffer is destroyed on return, as the GPU uses it until then.
        work.submitAndWait();
        return rhi_test::readBack4ByteTexture(device.get(), texture, rhi::RenderFormat::B8G8R8A8_UNORM, Width, Height,
                                              rhi::RenderTextureLayout::COLOR_WRITE);
    }

    static bool isRed(const std::vector<uint8_t> &image, uint32_t x, uint32_t y) {
        // Four bytes a pixel in BGRA order, so p[2] is red. Pixel (10, 10) starts at (10 * 320 +
        // 10) * 4 = 12840. The exact comparison means that even slight blending no longer counts
        // as red.
        const uint8_t *p = &image[(size_t(y) * Width + x) * 4];
        return p[2] == 255 && p[1] == 0 && p[0] == 0;
    }

    // handleSdlEvent returns true for an event the UI keeps, so the result is negated.
    static bool keyReachesGame(DLR::Inspector &inspector, uint32_t type, SDL_Scancode code) {
        SDL_Event event = {};
        event.type = type;
        event.key.keysym.scancode = code;
        return !inspector.handleSdlEvent(&event);
    }
};

TEST_F(InspectorTest, AFrameIsDrawnOverThePictureBeneath) {
    auto ui = inspector();
    // Before any frame ended there is nothing to draw.
    std::vector<uint8_t> image = drawOverRed(*ui);
    EXPECT_TRUE(isRed(image, 5, 5));
    EXPECT_TRUE(isRed(image, 100, 100));

    frame(*ui, [] { uiWindow("Test window", ImVec2(40, 40), ImVec2(160, 120)); });
    image = drawOverRed(*ui);
    // The window covers x from 40 to 200 and y from 40 to 160. (10, 10) and (300, 200) lie outside
    // it, (120, 120) and (45, 45) inside.
    EXPECT_TRUE(isRed(image, 10, 10)) << "outside the window the picture stays";
    EXPECT_TRUE(isRed(image, 300, 200));
    EXPECT_FALSE(isRed(image, 120, 120)) << "the window's background covers the picture";
    EXPECT_FALSE(isRed(image, 45, 45));
    // The dark style's window is nearly opaque and dark.
    const uint8_t *inside = &image[(size_t(150) * Width + 120) * 4];
    // This is the red channel over a background of 255. Even a black window has to be about three
    // quarters opaque to bring it below 64.
    EXPECT_LT(inside[2], 64);
}

TEST_F(InspectorTest, KeysGoToTheUiOnlyWhileATextFieldHasFocus) {
    auto ui = inspector();
    frame(*ui, [] { uiWindow("Idle", ImVec2(0, 0), ImVec2(100, 60)); });
    frame(*ui, [] { uiWindow("Idle", ImVec2(0, 0), ImVec2(100, 60)); });
    EXPECT_TRUE(keyReachesGame(*ui, SDL_KEYDOWN, SDL_SCANCODE_A));
    EXPECT_TRUE(keyReachesGame(*ui, SDL_KEYUP, SDL_SCANCODE_A));

    // Static, so that the edited text outlives the single frames and the lambdas below can use it
    // without capturing it.
    static char text[32] = "";
    auto withField = [](bool focus) {
        return [focus] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("Field");
            if (focus) {
                // Applies to the next widget submitted, so it has to come right before the
                // InputText.
                ImGui::SetKeyboardFocusHere();
            }
            ImGui::InputText("name", text, sizeof(text));
            ImGui::End();
        };
    };
    frame(*ui, withField(true));
    // The focus asked for takes effect in a later frame, and Dear ImGui works out which input it
    // wants at the start of a frame. These two frames let both happen before the keys are tried.
    frame(*ui, withField(false));
    frame(*ui, withField(false));
    EXPECT_FALSE(keyReachesGame(*ui, SDL_KEYDOWN, SDL_SCANCODE_A)) << "the text field takes the key";
    EXPECT_FALSE(keyReachesGame(*ui, SDL_KEYUP, SDL_SCANCODE_A));

    // Events that are neither keys nor mouse reach the game whatever the UI does.
    SDL_Event textEvent = {};
    textEvent.type = SDL_TEXTINPUT;
    std::snprintf(textEvent.text.text, sizeof(textEvent.text.text), "a");
    // No frame has run since the key checks, so the text field still has focus for this event and
    // the two that follow.
    EXPECT_FALSE(ui->handleSdlEvent(&textEvent));
    SDL_Event windowEvent = {};
    windowEvent.type = SDL_WINDOWEVENT;
    windowEvent.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_FALSE(ui->handleSdlEvent(&windowEvent));
    SDL_Event controllerEvent = {};
    controllerEvent.type = SDL_CONTROLLERBUTTONDOWN;
    EXPECT_FALSE(ui->handleSdlEvent(&controllerEvent));
}

struct InspectorOnX11Test : InspectorTest {
    // Set in the constructor because SetUp reads it to choose the video driver.
    InspectorOnX11Test() { onX11 = true; }
};

TEST_F(InspectorOnX11Test, AClickOverAWindowIsTheUisAndElsewhereTheGames) {
    auto ui = inspector();
    auto clickReachesGame = [&](int x, int y) {
        // The pointer reaches the window through the server's events.
        for (int i = 0; i < 100; i++) {
            // The warp is a request to the X server and takes effect some time later. It is
            // repeated until SDL reports both the window and the exact position, for at most 100
            // rounds of 10 ms, about a second.
            SDL_WarpMouseInWindow(window, x, y);
            SDL_PumpEvents();
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            if (SDL_GetMouseFocus() == window && mx == x && my == y) {
                break;
            }
            SDL_Delay(10);
        }
        // Drops the events that the pointer's arrival queued. SDL's mouse state, which was checked
        // above, is not affected.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The first frame creates the window. Only the second starts with a window that the
        // pointer can be found over.
        for (int i = 0; i < 2; i++) {
            frame(*ui, [] { uiWindow("Tools", ImVec2(20, 20), ImVec2(120, 90)); });
        }
        SDL_Event event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return !ui->handleSdlEvent(&event);
    };
    // The window covers x from 20 to 140 and y from 20 to 110, so (60, 60) is over it and (250,
    // 200) is not.
    EXPECT_FALSE(clickReachesGame(60, 60));
    EXPECT_TRUE(clickReachesGame(250, 200));
}

TEST_F(InspectorTest, ANewInspectorBringsWindowPlacesBackFromTheIniFile) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zrv_inspector_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path ini = folder / "dlr-imgui.ini";
    {
        auto ui = inspector();
        // Has to come before the first frame, because Dear ImGui loads its settings when that
        // frame starts. It also brings back the ini file that inspector() turned off.
        ui->setIniPath(ini);
        frame(*ui, [] { uiWindow("Kept", ImVec2(70, 50), ImVec2(120, 80)); });
    }
    ASSERT_TRUE(fs::exists(ini)) << "the context writes its settings when it goes";
    std::stringstream text;
    text << std::ifstream(ini).rdbuf();
    EXPECT_NE(text.str().find("[Window][Kept]"), std::string::npos) << text.str();

    auto ui = inspector();
    ui->setIniPath(ini);
    ImVec2 pos;
    frame(*ui, [&pos] {
        // FirstUseEver gives way to stored settings: a window missing from the ini file would
        // appear at (5, 5), so (70, 50) can only come from the file.
        ImGui::SetNextWindowPos(ImVec2(5, 5), ImGuiCond_FirstUseEver);
        ImGui::Begin("Kept");
        pos = ImGui::GetWindowPos();
        ImGui::End();
    });
    EXPECT_EQ(pos.x, 70.0f);
    EXPECT_EQ(pos.y, 50.0f);
    // The inspector writes the ini file when it is destroyed, so it has to go before its folder is
    // removed.
    ui.reset();
    fs::remove_all(folder);
}

TEST_F(InspectorTest, AHostWithoutAVulkanDeviceSaysSoAndIsNotUsable) {
    testing::internal::CaptureStderr();
    // Each of the two lacks one thing: this one has a real device but the wrong API, the next has
    // the right API but no device. Both are constructed while stderr is captured, since the
    // messages come from the constructor.
    DLR::Inspector d3d12(device.get(), swapChain.get(), API::D3D12, window);
    DLR::Inspector noDevice(nullptr, swapChain.get(), API::Vulkan, window);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(d3d12.usable());
    EXPECT_FALSE(noDevice.usable());
    EXPECT_NE(err.find("Inspector: only the Vulkan renderer can show it.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Inspector: the renderer's device or swap chain is not a Vulkan one.\n"), std::string::npos) << err;
    // Neither records anything.
    EXPECT_TRUE(isRed(drawOverRed(noDevice), 10, 10));
}

}  // namespace
