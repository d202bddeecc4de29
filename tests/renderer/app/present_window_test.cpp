// The present thread on a real window: an SDL window on an Xvfb server of the
// test's own, a lavapipe swap chain with the validation layer, and an xwd
// screenshot of what was presented.
#include <gtest/gtest.h>

#include <array>

#include "dlr/app/app_support.h"
#include "frame_queue_fixture.h"
#include "vulkan_test_env.h"
#include "x_server.h"

// Last: the window-system header defines short macros.
#include <SDL.h>
#include <SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Always

namespace {

// The pixel checks at the end rely on this rectangle: (30, 20) lies inside it, (5, 5) and (200,
// 150) outside.
const rhi::RenderRect HookRect = {10, 10, 60, 40};

// The clear is limited to the one rectangle, so the pixels around it keep what was drawn before
// the hook ran.
void clearHookRect(rhi::RenderCommandList *list, rhi::RenderFramebuffer *) {
    list->clearColor(0, rhi::RenderColor{1.0f, 0.0f, 0.0f, 1.0f}, &HookRect, 1);
}

class PresentWindowTest : public rhi_test::VulkanTest {
protected:
    rhi_test::XServer server;
    SDL_Window *sdlWindow = nullptr;

    void SetUp() override {
        const std::string program = rhi_test::findProgram("Xvfb");
        if (program.empty()) {
            GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
        }
        std::string error;
        ASSERT_TRUE(server.start(program, error)) << error;
        // Both settings must be in place before SDL_Init, which picks the video driver and
        // connects to the display named here.
        setenv("DISPLAY", server.display.c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        VulkanTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before going on.
        ASSERT_FALSE(HasFatalFailure());
        sdlWindow = SDL_CreateWindow("zrv present", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        pumpEvents();
    }

    // Runs even when SetUp skipped or failed half-way, hence the null checks. The hooks are
    // cleared because they are set through a free function and would outlast the test.
    void TearDown() override {
        DLR::setRenderHooks(nullptr, nullptr, nullptr);
        if (sdlWindow != nullptr) {
            SDL_DestroyWindow(sdlWindow);
        }
        if (device != nullptr) {
            VulkanTest::TearDown();
        }
        SDL_Quit();
    }

    // Throws the events away; polling is what lets SDL handle pending messages from the X server,
    // such as those after a resize.
    static void pumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    rhi::RenderWindow renderWindow() {
        SDL_SysWMinfo info;
        // SDL reads the caller's version from this field and refuses the request when it is not
        // filled in.
        SDL_VERSION(&info.version);
        EXPECT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info)) << SDL_GetError();
        rhi::RenderWindow window;
        // The x11 member of the union is valid because the hint in SetUp forces that driver.
        window.display = info.info.x11.display;
        window.window = info.info.x11.window;
        return window;
    }
};

}  // namespace

// Thirty records of a VI that shows nothing, with a resize half-way: every
// one is presented black with the hook's rectangle, the shared state learns
// the new size, and validation stays silent.
TEST_F(PresentWindowTest, PresentsBlackFramesWithTheOverlayAcrossAResize) {
    const rhi::RenderWindow window = renderWindow();
    DLR::RenderWorker worker(device.get(), "Present Graphics", rhi::RenderCommandListType::DIRECT);
    rhi::RenderSwapChainDesc desc;
    desc.window = window;
    desc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    std::unique_ptr<rhi::RenderSwapChain> swapChain = worker.commandQueue->createSwapChain(desc);
    ASSERT_NE(swapChain, nullptr);
    DLR::SharedRenderState shared;
    frame_queue_test::ClearingPresentRenderer renderer;
    DLR::setRenderHooks(nullptr, clearHookRect, nullptr);
    {
        // External holds plain addresses of the locals above, so the queue lives in an inner scope
        // that ends before they do.
        DLR::PresentQueue queue;
        DLR::PresentQueue::External external;
        external.device = device.get();
        external.swapChain = swapChain.get();
        external.worker = &worker;
        external.sharedRenderState = &shared;
        external.renderer = &renderer;
        queue.setup(external);
        for (uint64_t id = 1; id <= 30; id++) {
            // Waiting for every id keeps the resize between two presents: records 1 to 15 come
            // before it, 16 to 30 after it.
            if (id == 16) {
                SDL_SetWindowSize(sdlWindow, 400, 300);
                pumpEvents();
            }
            DLR::PresentQueue::Present &record = queue.writePresent();
            record.presentId = id;
            queue.advanceWriteCursor();
            queue.waitForPresentId(id);
        }
        queue.synchronize();
        EXPECT_EQ(queue.presentTimer.size(), 120u);
        queue.stop();
    }
    {
        std::lock_guard lock(shared.mutex);
        EXPECT_EQ(shared.swapChainWidth, 400u);
        EXPECT_EQ(shared.swapChainHeight, 300u);
    }

    rhi_test::Screenshot shot;
    std::string error;
    ASSERT_TRUE(rhi_test::screenshotWindow(server.display, window.window, shot, error)) << error;
    EXPECT_EQ(shot.width, 400u);
    EXPECT_EQ(shot.height, 300u);
    // Widened to int because a failed comparison would print uint8_t values as characters.
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t *p = shot.at(x, y);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(30, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(5, 5), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(200, 150), (std::array<int, 3>{0, 0, 0}));
    swapChain.reset();
}
