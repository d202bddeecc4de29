// The application on lavapipe with the validation layer and an offscreen
// swap chain of the window's size: start-up with the scene's core record,
// presenting a screen update and reading the presented texture back.
#pragma once

#include <gtest/gtest.h>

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
