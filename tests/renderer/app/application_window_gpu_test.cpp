// The application in a window of its own on an Xvfb server of the test's
// own, on lavapipe with the validation layer: the scene's display list is
// presented into the window, a screenshot shows it fitted, a resize between
// two frames refits it, and end stops the threads without a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "application_fixture.h"
#include "vulkan_test_env.h"
#include "x_server.h"

// Last: the window-system header defines short macros.
#include <SDL.h>
#undef None
#undef Status
#undef Bool
#undef Always

namespace {

using namespace app_test;

class ApplicationWindowTest : public testing::Test {
protected:
    rhi_test::XServer server;
    Scene scene;
    std::unique_ptr<DLR::Application> app;

    void SetUp() override {
        const std::string program = rhi_test::findProgram("Xvfb");
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        std::string error;
        // Room for the application's 1280 x 720 window.
        ASSERT_TRUE(server.start(program, error, "1920x1080x24")) << error;
        setenv("DISPLAY", server.display.c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        rhi_test::selectLavapipe();
        rhi_test::ValidationLog::get().take();
    }
    void TearDown() override {
        app.reset();
        for (const std::string &message : rhi_test::ValidationLog::get().take()) {
            ADD_FAILURE() << "validation: " << message;
        }
        SDL_Quit();
    }

    static void pumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    // Presents the VI's picture and returns once the present thread showed it.
    void present() {
        app->updateScreen();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (app->presentQueue->getPresentedId() < app->state->presentCount &&
               std::chrono::steady_clock::now() < deadline) {
            pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(app->presentQueue->getPresentedId(), app->state->presentCount) << "nothing was presented";
        app->presentQueue->synchronize();
    }

    rhi_test::Screenshot screenshot() {
        rhi_test::Screenshot shot;
        std::string error;
        EXPECT_TRUE(rhi_test::screenshotWindow(server.display, app->appWindow->windowHandle.window, shot, error)) << error;
        return shot;
    }

    // Console pixel (x, y) of a 320 x 240 picture fitted into the shot.
    static auto picture(const rhi_test::Screenshot &shot) {
        return [&shot](uint32_t x, uint32_t y) {
            const float s = std::min(float(shot.width) / 320.0f, float(shot.height) / 240.0f);
            const float left = (float(shot.width) - 320.0f * s) / 2.0f, top = (float(shot.height) - 240.0f * s) / 2.0f;
            const uint8_t *p = shot.at(uint32_t(left + (float(x) + 0.5f) * s), uint32_t(top + (float(y) + 0.5f) * s));
            return Pixel{p[0], p[1], p[2]};
        };
    }
};

}  // namespace

TEST_F(ApplicationWindowTest, TheSceneInAWindowOfItsOwnAcrossAResize) {
    app = std::make_unique<DLR::Application>(scene.core(), Scene::noUserFolder());
    Scene::showAsItIs(*app, DLR::UserConfiguration::Antialiasing::None);
    testing::internal::CaptureStdout();
    const DLR::Application::SetupResult result = app->setup(0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, DLR::Application::SetupResult::Success);
    ASSERT_NE(app->appWindow->sdlWindow, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(app->appWindow->sdlWindow, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    scene.useTestMicrocode(*app);
    pumpEvents();

    scene.drawFrame(*app);
    present();
    ASSERT_FALSE(HasFatalFailure());
    rhi_test::Screenshot shot = screenshot();
    ASSERT_EQ(shot.width, 1280u);
    Scene::expectTheScene(picture(shot));
    const uint8_t *bar = shot.at(80, 360);
    EXPECT_EQ((Pixel{bar[0], bar[1], bar[2]}), Black) << "the bar left of the picture";

    // The next frame after a resize is fitted into the new size.
    SDL_SetWindowSize(app->appWindow->sdlWindow, 400, 400);
    pumpEvents();
    scene.drawFrame(*app);
    // The VI did not change: the present of the new frame is asked for.
    app->state->updateScreen(DLR::VI::fromRegisters(scene.vi), true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (app->presentQueue->getPresentedId() < app->state->presentCount && std::chrono::steady_clock::now() < deadline) {
        pumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    app->presentQueue->synchronize();
    {
        std::lock_guard lock(app->sharedRenderState->mutex);
        EXPECT_EQ(app->sharedRenderState->swapChainWidth, 400u);
        EXPECT_EQ(app->sharedRenderState->swapChainHeight, 400u);
    }
    shot = screenshot();
    ASSERT_EQ(shot.width, 400u);
    Scene::expectTheScene(picture(shot));
    const uint8_t *top = shot.at(200, 20);
    EXPECT_EQ((Pixel{top[0], top[1], top[2]}), Black) << "the bar above the picture";

    app->end();
    EXPECT_EQ(app->workloadQueue, nullptr);
    EXPECT_EQ(app->presentQueue, nullptr);
    app.reset();
}

// Xvfb's display mode answers with a refresh rate of 0, "unknown": the old
// rate stays and no failure is printed; a known rate is taken rounded.
TEST_F(ApplicationWindowTest, AModeWithoutARateKeepsTheOldRateQuietly) {
    DLR::ApplicationWindow window;
    ASSERT_TRUE(window.setupOwnWindow("rate", nullptr));
    pumpEvents();
    const DLR::ApplicationWindow::DisplayCache known = window.displayCache();
    ASSERT_TRUE(known.displayKnown);
    window.refreshRate = 77;
    testing::internal::CaptureStderr();
    window.detectRefreshRate();
    window.detectRefreshRate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (known.modeRate == 0) {
        EXPECT_EQ(window.refreshRate, 77u);
    } else {
        EXPECT_EQ(window.refreshRate, DLR::ApplicationWindow::roundRefreshRate(known.modeRate, known.interlaced));
    }
}
