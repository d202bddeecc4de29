// The application on lavapipe with the validation layer and an offscreen
// swap chain of the window's size: start-up with the scene's core record,
// presenting a screen update and reading the presented texture back.
#pragma once

#include <gtest/gtest.h>
#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "application_fixture.h"
#include "gpu_work.h"
#include "offscreen_swap_chain.h"
#include "vulkan_test_env.h"

namespace app_test {

constexpr uint32_t WindowWidth = 800, WindowHeight = 480;

class ApplicationGPUTest : public testing::Test {
protected:
    Scene scene;
    std::unique_ptr<DLR::Application> app;
    rhi_test::OffscreenSwapChain *swapChain = nullptr;
    bool developerMode = false;
    SDL_Window *window = nullptr;

    void SetUp() override {
        rhi_test::selectLavapipe();
        rhi_test::ValidationLog::get().take();
    }
    void TearDown() override {
        if (app != nullptr) {
            app->end();
            app.reset();
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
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

    // An SDL window of the dummy driver, which the application started next
    // takes as its window; closed after the application.
    void openWindow() {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("game", 0, 0, WindowWidth, WindowHeight, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }

    // Started in developer mode with the inspector made, whose UI context
    // becomes the current one.
    void startWithInspector() {
        developerMode = true;
        start();
        ASSERT_FALSE(HasFatalFailure());
        app->handleHotkeyAction(0);
        ASSERT_NO_FATAL_FAILURE(waitForInspector());
    }

    // Waits until the inspector F1 asked for is built and shown, and makes
    // its UI context the current one, writing no ini file.
    void waitForInspector() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!app->developerWindow->isShown() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::lock_guard lock(app->presentQueue->inspectorMutex);
        ASSERT_NE(app->presentQueue->inspector, nullptr) << "the inspector was never shown";
        ImGui::SetCurrentContext(app->presentQueue->inspector->uiContext());
        ImGui::GetIO().IniFilename = nullptr;
    }

    // A 32 x 16 RGBA16 texture, drawn 1:1 at (100, 100) over a fill by
    // drawTexturedFrame.
    static constexpr uint32_t TextureAddress = 0x50000, TexWidth = 32, TexHeight = 16;
    void writeTexture() {
        for (uint32_t i = 0; i < TexWidth * TexHeight; i++) {
            const uint8_t texel[2] = {uint8_t(i), 0x3F};
            dlr_test::writeConsoleBytes(scene.memory.rdram(), TextureAddress + 2 * i, texel, 2);
        }
    }
    void drawTexturedFrame() {
        constexpr uint32_t TexelCombine0 = 0xFC000000u | 15u << 20 | 31u << 15 | 7u << 12 | 7u << 9 | 15u << 5 | 31u;
        constexpr uint32_t TexelCombine1 =
            15u << 28 | 15u << 24 | 7u << 21 | 7u << 18 | 1u << 15 | 7u << 12 | 1u << 9 | 1u << 6 | 7u << 3 | 1u;
        ListWriter writer{scene.memory.rdram(), ListAddress};
        writer.cmd(dlr_test::imageW0(0xFF, 0, 2, Width), ColorImage)
            .cmd(0xFE000000, DepthImage)
            .cmd(0xED000000, (Width * 4) << 12 | (Height * 4))
            .cmd(0xE3000A01, 3u << 20)
            .cmd(0xF7000000, FillWord)
            .cmd(0xF6000000 | ((Width - 1) * 4) << 12 | ((Height - 1) * 4), 0)
            .cmd(0xE3000A01, 0)
            .cmd(TexelCombine0, TexelCombine1)
            .cmd(dlr_test::imageW0(0xFD, 0, 2, TexWidth), TextureAddress)
            .cmd(0xF5100000, 7u << 24)                                           // load tile
            .cmd(0xF3000000, 7u << 24 | (TexWidth * TexHeight - 1) << 12 | 256)  // 8 words a line
            .cmd(0xF5100000 | 8u << 9, 0)                                        // render tile 0
            .cmd(0xF2000000, ((TexWidth - 1) * 4) << 12 | ((TexHeight - 1) * 4))
            .cmd(0xE4000000 | (132u * 4) << 12 | (116u * 4), (100u * 4) << 12 | (100u * 4))
            .cmd(0xE1000000, 0)
            .cmd(0xF1000000, 0x0400u << 16 | 0x0400u)
            .cmd(0xE9000000)
            .cmd(f3dex2::EndDisplayList);
        app->state->rsp->reset();
        app->interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
        app->processDisplayLists(scene.memory.rdram(), ListAddress, 0, true);
    }

    // Presents the VI's picture (forced: even when it did not change) and
    // waits until the present thread showed it.
    void present(bool forced = false) {
        const uint32_t before = swapChain->presents;
        app->updateScreen(forced);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (swapChain->presents == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(swapChain->presents, before) << "nothing was presented";
        app->presentQueue->synchronize();
    }

    // The end of each display list builds the "Game editor" frame (a new
    // window shows from its second frame), which the next present draws
    // over the game's picture; the same picture is presented again only for
    // a VI that changed.
    void expectTheDeveloperWindowOver(const std::vector<uint8_t> &game) {
        scene.drawFrame(*app);
        scene.vi[3]++;
        scene.drawFrame(*app);
        present();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<uint8_t> withUi = readPresented();
        auto same = [&](uint32_t x, uint32_t y) { return at(withUi, x, y) == at(game, x, y); };
        // A new window opens at (60, 60).
        EXPECT_FALSE(same(120, 80)) << "inside the window";
        EXPECT_FALSE(same(200, 150));
        EXPECT_TRUE(same(30, 30)) << "the picture around the window stays";
        EXPECT_TRUE(same(40, 240));
    }

    // The last presented texture, 4 bytes (BGRA) a pixel.
    std::vector<uint8_t> readPresented() {
        rhi::RenderTexture *texture = swapChain->getTexture(uint32_t(swapChain->lastPresented.load()));
        return rhi_test::readBack4ByteTexture(app->device.get(), texture, rhi::RenderFormat::B8G8R8A8_UNORM, WindowWidth,
                                              WindowHeight, rhi::RenderTextureLayout::PRESENT);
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

}  // namespace app_test
