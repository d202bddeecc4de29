// The Vulkan swap chain on a real X11 window: an SDL window on an Xvfb
// server of the test's own, presented to by lavapipe, looked at with xwd.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "../common/vulkan_test_env.h"
#include "../common/x_server.h"
#include "triangle_pipeline.h"
#include "vulkan_window.h"

// Last: the window-system header defines short macros.
#include <SDL.h>
#include <SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Always

using namespace rhi;
using namespace rhi_test;

namespace {

// Swap-chain counting rules.

TEST(VulkanSwapChainRules, TextureCountWithinTheSurfaceLimits) {
    // A maximum of 0 means the surface sets no upper limit, so 3 images with a minimum of 2 stay
    // 3. Otherwise the request is pulled into the range from either side: 1 rises to the minimum
    // of 2, and 9 in 3..8 drops to 8.
    const struct {
        uint32_t requested, minimum, maximum, expected;
    } cases[] = {
        {3, 2, 0, 3}, // no maximum
        {3, 2, 2, 2},
        {1, 2, 0, 2},
        {2, 3, 8, 3},
        {9, 3, 8, 8},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vkwin::clampTextureCount(c.requested, c.minimum, c.maximum), c.expected)
            << c.requested << " in " << c.minimum << ".." << c.maximum;
    }
}

TEST(VulkanSwapChainRules, FrameLatencyWaitsForTheRightPresent) {
    // Presents are numbered from 1, and the id to wait for is presents - latency + 1: after 3
    // presents, latency 1 waits for present 3 and latency 2 for present 2. An id of 0 means there
    // is nothing to wait for. That is the result while fewer presents than the latency have been
    // made, and for latency 0, where the formula would name a present that has not happened yet.
    const struct {
        uint64_t presents;
        uint32_t latency;
        uint64_t expected;
    } cases[] = {
        {3, 1, 3}, {3, 2, 2}, {0, 1, 0}, {1, 2, 0}, {2, 2, 1}, {5, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vkwin::presentIdToWaitFor(c.presents, c.latency), c.expected)
            << c.presents << " presents, latency " << c.latency;
    }
}

// The X server and SDL's video system are shared by the whole suite, while the window, the queue
// and what VulkanTest sets up are made anew for each test. Swap chains are locals of the test
// bodies, so they are gone before TearDown destroys the window they present to.
class SwapChainTest : public rhi_test::VulkanTest {
protected:
    // Owned by the suite. It is null both when Xvfb is missing and when it failed to start;
    // xvfbMissing tells the two apart.
    static inline XServer *server = nullptr;
    // Filled when the server fails to start, and also when SDL_Init fails. In the second case
    // server is not null, so SetUp has to check both.
    static inline std::string serverError;
    static inline bool xvfbMissing = false;

    // A failure here is stored rather than asserted, and SetUp then reports it for each test. A
    // missing Xvfb leads to skipped tests, a server that does not start to failed ones.
    static void SetUpTestSuite() {
        const std::string program = findProgram("Xvfb");
        if (program.empty()) {
            xvfbMissing = true;
            return;
        }
        server = new XServer;
        if (!server->start(program, serverError)) {
            delete server;
            server = nullptr;
            return;
        }
        // This has to come before SDL_Init, which opens the display named by DISPLAY. The hint
        // keeps SDL from picking another video driver, whose windows would carry no X11 handles.
        setenv("DISPLAY", server->display.c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            serverError = std::string("SDL_Init failed: ") + SDL_GetError();
        }
    }

    static void TearDownTestSuite() {
        if (server != nullptr) {
            // SDL goes first, because it still holds a connection to the server, and Xlib by
            // default ends the process when its connection breaks.
            SDL_Quit();
            delete server;
            server = nullptr;
        }
    }

    SDL_Window *sdlWindow = nullptr;
    // The display and window id are borrowed from sdlWindow and are valid until SDL_DestroyWindow.
    RenderWindow window;
    std::unique_ptr<RenderCommandQueue> queue;

    void SetUp() override {
        if (xvfbMissing) {
            GTEST_SKIP() << "Xvfb is not installed (package xvfb); the swap-chain tests need an X server";
        }
        ASSERT_NE(server, nullptr) << serverError;
        ASSERT_TRUE(serverError.empty()) << serverError;
        VulkanTest::SetUp();
        // An ASSERT that fails in VulkanTest::SetUp returns from that function alone, so without
        // this check the code below would go on without a usable device.
        ASSERT_FALSE(HasFatalFailure());
        sdlWindow = SDL_CreateWindow("zrv swap chain", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        // SDL reads the version to learn which struct layout the caller was built with, so it must
        // be filled in before SDL_GetWindowWMInfo.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info)) << SDL_GetError();
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        window.display = info.info.x11.display;
        window.window = info.info.x11.window;
        pumpEvents();
        queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    }

    // GoogleTest calls this even after SetUp has failed or skipped, hence the null check on the
    // window. With Xvfb missing, VulkanTest::SetUp never ran, so its TearDown is left out too.
    void TearDown() override {
        if (xvfbMissing) {
            return;
        }
        // The queue was created from the device, so it is released before VulkanTest::TearDown.
        queue.reset();
        if (sdlWindow != nullptr) {
            SDL_DestroyWindow(sdlWindow);
        }
        VulkanTest::TearDown();
    }

    // The events themselves are thrown away. Polling is what lets SDL process the pending X events
    // after a window is created, resized, hidden or shown.
    static void pumpEvents() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    // Returns void because ASSERT macros need that. A failure ends just this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well. The PNG is an extra for people
    // to look at, written when ZRV_TEST_IMAGES names a folder.
    void takeScreenshot(Screenshot &shot, const char *pngName) {
        std::string error;
        ASSERT_TRUE(screenshotWindow(server->display, window.window, shot, error)) << error;
        if (const char *folder = getenv("ZRV_TEST_IMAGES")) {
            const std::string png = std::string(folder) + "/" + pngName;
            // The pixels are tightly packed RGB, so one row is width * 3 bytes.
            stbi_write_png(png.c_str(), int(shot.width), int(shot.height), 3, shot.rgb.data(), int(shot.width) * 3);
        }
    }

    // The comparison is exact, with no tolerance. The channels are widened to int so that a
    // failure prints numbers instead of characters, and the extra parentheses keep the macro from
    // splitting the braced list at its commas.
    static void expectPixel(const Screenshot &shot, uint32_t x, uint32_t y, std::array<int, 3> rgb) {
        const uint8_t *pixel = shot.at(x, y);
        EXPECT_EQ((std::array<int, 3>{pixel[0], pixel[1], pixel[2]}), rgb) << "at " << x << "," << y;
    }

    // The result has no native swap chain yet: callers must get a successful resize() before they
    // acquire a texture. The texture count is a request that the surface limits may change.
    std::unique_ptr<RenderSwapChain> makeSwapChain(uint32_t textureCount, RenderFormat format = RenderFormat::B8G8R8A8_UNORM) {
        RenderSwapChainDesc desc;
        desc.window = window;
        desc.format = format;
        desc.textureCount = textureCount;
        desc.syncByWait = true;
        desc.maxFrameLatency = 1;
        return queue->createSwapChain(desc);
    }
};

// Clears and presents frames through one swap chain.
struct Presenter {
    // These three are borrowed and must outlive the Presenter.
    RenderDevice *device;
    RenderCommandQueue *queue;
    RenderSwapChain *swapChain;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;
    // One semaphore is enough, because frame() waits on the fence of the submission that consumes
    // it before the next acquire can signal it again.
    std::unique_ptr<RenderCommandSemaphore> acquired;
    // One semaphore per texture, picked by the acquired index. The fence does not cover the
    // present that waits on it, but once the same image is acquired again, that present is done
    // with the semaphore. The list grows when needed and is kept across resizes.
    std::vector<std::unique_ptr<RenderCommandSemaphore>> rendered;
    std::vector<std::unique_ptr<RenderFramebuffer>> framebuffers;

    Presenter(RenderDevice *device, RenderCommandQueue *queue, RenderSwapChain *swapChain)
        : device(device), queue(queue), swapChain(swapChain), list(queue->createCommandList()),
          fence(device->createCommandFence()), acquired(device->createCommandSemaphore()) {}

    // Framebuffers refer to the swap chain's image views: gone before a resize.
    void releaseFramebuffers() { framebuffers.clear(); }

    // Clears the next texture, runs draw inside the render pass and presents.
    bool frame(RenderColor color, const std::function<void(RenderCommandList *)> &draw = {}) {
        // This catches the first frame and the first one after releaseFramebuffers(). The count
        // alone does not reveal a resize: going from 3 textures to 3 new ones would keep
        // framebuffers of the old image views, so callers must release them before they resize.
        if (framebuffers.size() != swapChain->getTextureCount()) {
            framebuffers.clear();
            for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
                const RenderTexture *texture = swapChain->getTexture(i);
                RenderFramebufferDesc desc;
                desc.colorAttachments = &texture;
                desc.colorAttachmentsCount = 1;
                framebuffers.push_back(device->createFramebuffer(desc));
            }
            while (rendered.size() < framebuffers.size()) {
                rendered.push_back(device->createCommandSemaphore());
            }
        }
        uint32_t index = 0;
        // Returning here leaves the command list untouched and submits nothing, so the fence is
        // not left waiting for work.
        if (!swapChain->acquireTexture(acquired.get(), &index)) {
            return false;
        }
        RenderTexture *texture = swapChain->getTexture(index);
        list->begin();
        // The image has to be in the colour layout before the clear and draw, and in the present
        // layout before it is handed to present; the second barrier below does the latter.
        RenderTextureBarrier toColor(texture, RenderTextureLayout::COLOR_WRITE);
        list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toColor, 1);
        list->setFramebuffer(framebuffers[index].get());
        list->clearColor(0, color);
        if (draw) {
            draw(list.get());
        }
        RenderTextureBarrier toPresent(texture, RenderTextureLayout::PRESENT);
        list->barriers(RenderBarrierStage::NONE, nullptr, 0, &toPresent, 1);
        list->end();
        const RenderCommandList *lists[] = {list.get()};
        RenderCommandSemaphore *wait[] = {acquired.get()};
        RenderCommandSemaphore *signal[] = {rendered[index].get()};
        // The GPU work starts once the image is really available, then signals the semaphore that
        // present waits on. The fence is for the CPU.
        queue->executeCommandLists(lists, 1, wait, 1, signal, 1, fence.get());
        // The next frame records into the same command list, which is not allowed while the GPU is
        // still executing it.
        queue->waitForCommandFence(fence.get());
        // The result is kept so that the wait below runs whether or not the present succeeded.
        const bool presented = swapChain->present(index, signal, 1);
        swapChain->wait();
        return presented;
    }
};

// One red triangle over the middle of a B8G8R8A8 target.
struct TriangleDraw {
    rhi_test::TrianglePipeline pipeline;
    std::unique_ptr<RenderBuffer> vertices;

    explicit TriangleDraw(RenderDevice *device)
        : pipeline(rhi_test::makeTrianglePipeline(device, RenderFormat::B8G8R8A8_UNORM)) {
        // In a 400x300 target the corners span x 40 to 360 and y 30 to 270, with the tip at x 200.
        // Halfway up, at y 150, the triangle covers x 120 to 280.
        const rhi_test::TriangleVertex corners[] = {
            {-0.8f, 0.8f, 0.5f, 1, 0, 0}, {0.8f, 0.8f, 0.5f, 1, 0, 0}, {0.0f, -0.8f, 0.5f, 1, 0, 0}};
        vertices = rhi_test::makeTriangleVertices(device, corners, 3);
    }

    // Must be called inside a render pass, as from the draw callback of Presenter::frame. Width
    // and height are those of the current target, so they change with a resize.
    void record(RenderCommandList *list, uint32_t width, uint32_t height) const {
        rhi_test::bindTrianglePipeline(list, pipeline, vertices.get(), 3, width, height);
        list->drawInstanced(3, 1, 0, 0);
    }
};

// The steps build on one another: each resize leaves the swap chain in the state that the next
// block starts from, and the Presenter is used throughout, with its framebuffers released before
// each later resize.
TEST_F(SwapChainTest, PresentsResizesAndTogglesVsyncOnAWindow) {
    auto swapChain = makeSwapChain(2);
    auto *vulkan = static_cast<VulkanSwapChain *>(swapChain.get());
    ASSERT_NE(vulkan->surface, VK_NULL_HANDLE);
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_TRUE(swapChain->needsResize()) << "no native swap chain yet";
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    EXPECT_EQ(swapChain->getWindow().window, window.window);
    EXPECT_EQ(queue.get(), vulkan->commandQueue);
    // A swap chain enters its queue's set when it is created, before any resize; the end of this
    // test checks that destroying it takes it out again.
    EXPECT_EQ(vulkan->commandQueue->swapChains.count(vulkan), 1u);

    ASSERT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWidth(), 320u);
    EXPECT_EQ(swapChain->getHeight(), 240u);
    EXPECT_EQ(swapChain->getTextureCount(), 3u) << "lavapipe's surface needs at least 3 images";
    EXPECT_EQ(vulkan->textures.size(), 3u);
    const auto *first = static_cast<const VulkanTexture *>(swapChain->getTexture(0));
    EXPECT_EQ(first->desc.width, 320u);
    EXPECT_EQ(first->desc.flags, RenderTextureFlags(RenderTextureFlag::RENDER_TARGET));
    // The images belong to the native swap chain, so the wrapper must not destroy them.
    EXPECT_FALSE(first->ownership);

    Presenter presenter(device.get(), queue.get(), swapChain.get());
    const RenderColor color = {0.2f, 0.4f, 0.8f, 1.0f};
    // Far more frames than there are textures, so images come round again and their semaphores and
    // framebuffers are reused.
    for (int i = 0; i < 30; i++) {
        ASSERT_TRUE(presenter.frame(color)) << "frame " << i;
    }
    // Without present wait on the device, presents are not numbered.
    EXPECT_EQ(vulkan->presentCount, 0u);
    EXPECT_EQ(vulkan->presentIdToWaitFor(), 0u);

    // The cleared colour is on the screen.
    Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(takeScreenshot(shot, "zrv_swapchain.png"));
    ASSERT_EQ(shot.width, 320u);
    ASSERT_EQ(shot.height, 240u);
    // The four corner pixels and the middle, so an image that is shifted or does not fill the
    // window is noticed.
    const uint32_t points[][2] = {{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 120}};
    for (const auto &p : points) {
        // The clear colour in 8 bits: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.8 * 255 = 204.
        expectPixel(shot, p[0], p[1], {51, 102, 204});
    }

    // A new window size.
    SDL_SetWindowSize(sdlWindow, 400, 300);
    pumpEvents();
    EXPECT_TRUE(swapChain->needsResize());
    presenter.releaseFramebuffers();
    ASSERT_TRUE(swapChain->resize());
    EXPECT_EQ(swapChain->getWidth(), 400u);
    EXPECT_EQ(swapChain->getHeight(), 300u);
    EXPECT_FALSE(swapChain->needsResize());
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(presenter.frame(color));
    }

    // Vsync off takes effect with the next resize.
    ASSERT_TRUE(vulkan->immediateModeSupported);
    swapChain->setVsyncEnabled(false);
    EXPECT_TRUE(swapChain->needsResize());
    // isVsyncEnabled() reports the mode in use, not the one asked for, so it stays true until the
    // resize.
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    presenter.releaseFramebuffers();
    ASSERT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->isVsyncEnabled());
    EXPECT_EQ(vulkan->presentMode, VK_PRESENT_MODE_IMMEDIATE_KHR);
    ASSERT_TRUE(presenter.frame(color));
    swapChain->setVsyncEnabled(true);
    EXPECT_TRUE(swapChain->needsResize());
    presenter.releaseFramebuffers();
    ASSERT_TRUE(swapChain->resize());
    EXPECT_TRUE(swapChain->isVsyncEnabled());
    ASSERT_TRUE(presenter.frame(color));

    // A hidden (minimised) window has no area: resize fails and leaves the
    // native swap chain alone.
    const VkSwapchainKHR before = vulkan->vk;
    SDL_HideWindow(sdlWindow);
    pumpEvents();
    EXPECT_TRUE(swapChain->needsResize());
    presenter.releaseFramebuffers();
    EXPECT_FALSE(swapChain->resize());
    // Empty although the native handle is still there, so isEmpty() must not be read as a test for
    // a null handle.
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(vulkan->vk, before);
    SDL_ShowWindow(sdlWindow);
    pumpEvents();
    ASSERT_TRUE(swapChain->resize());
    EXPECT_FALSE(swapChain->isEmpty());
    ASSERT_TRUE(presenter.frame(color));

    // A triangle on the screen.
    TriangleDraw triangle(device.get());
    ASSERT_TRUE(presenter.frame(color, [&](RenderCommandList *list) { triangle.record(list, 400, 300); }));
    Screenshot withTriangle;
    ASSERT_NO_FATAL_FAILURE(takeScreenshot(withTriangle, "zrv_swapchain_triangle.png"));
    ASSERT_EQ(withTriangle.width, 400u);
    // The points are chosen from the triangle's shape: (200, 150) and (200, 40) lie on its centre
    // line within y 30 to 270. (60, 150) is inside the bounding box but left of the edge, which is
    // at x 120 there, so a filled rectangle would fail.
    expectPixel(withTriangle, 200, 150, {255, 7, 1});
    expectPixel(withTriangle, 200, 40, {255, 7, 1});
    expectPixel(withTriangle, 5, 5, {51, 102, 204});
    expectPixel(withTriangle, 395, 295, {51, 102, 204});
    expectPixel(withTriangle, 60, 150, {51, 102, 204});

    // The caller waits for the GPU before destroying what presents use.
    vkDeviceWaitIdle(vulkanDevice()->vk);
    presenter.releaseFramebuffers();
    // Destroyed by hand, after the framebuffers that refer to its image views, so that the queue's
    // set can be checked while the queue still exists.
    swapChain.reset();
    EXPECT_TRUE(static_cast<VulkanCommandQueue *>(queue.get())->swapChains.empty());
}

// The driver's acquire and present results, replaced after the real call.
struct ForcedResults {
    // All of the state is static because the replacements are plain function pointers, and a
    // lambda that converts to one cannot capture. For the same reason just one object may exist at
    // a time: a second would save the first one's replacement as the real function, which would
    // then call itself.
    static inline VkResult acquire = VK_SUCCESS;
    static inline VkResult present = VK_SUCCESS;
    static inline PFN_vkAcquireNextImageKHR realAcquire = nullptr;
    static inline PFN_vkQueuePresentKHR realPresent = nullptr;

    ForcedResults() {
        realAcquire = std::exchange(vkAcquireNextImageKHR, [](VkDevice d, VkSwapchainKHR s, uint64_t t, VkSemaphore sem, VkFence f,
                                                              uint32_t *i) {
            const VkResult real = realAcquire(d, s, t, sem, f, i);
            // The real call is still made, so the index and semaphore are valid even when another
            // result is reported. A genuine driver error is passed on instead of being hidden by
            // the forced value.
            return real == VK_SUCCESS ? acquire : real;
        });
        realPresent = std::exchange(vkQueuePresentKHR, [](VkQueue q, const VkPresentInfoKHR *info) {
            const VkResult real = realPresent(q, info);
            return real == VK_SUCCESS ? present : real;
        });
    }
    // Puts the driver functions back, also when an ASSERT leaves the test early. The forced values
    // themselves are not reset.
    ~ForcedResults() {
        vkAcquireNextImageKHR = realAcquire;
        vkQueuePresentKHR = realPresent;
    }
};

TEST_F(SwapChainTest, SuboptimalCountsAsSuccessOutOfDateAsFailure) {
    auto swapChain = makeSwapChain(3);
    ASSERT_TRUE(swapChain->resize());
    Presenter presenter(device.get(), queue.get(), swapChain.get());
    ForcedResults forced;
    const struct {
        VkResult acquire, present;
        bool expected;
    } cases[] = {
        {VK_SUCCESS, VK_SUCCESS, true},
        {VK_SUBOPTIMAL_KHR, VK_SUCCESS, true},
        {VK_SUCCESS, VK_SUBOPTIMAL_KHR, true},
        {VK_SUCCESS, VK_ERROR_OUT_OF_DATE_KHR, false},
        {VK_SUCCESS, VK_ERROR_SURFACE_LOST_KHR, false},
    };
    // The real present goes through even when a failure is reported, so the image returns to the
    // swap chain and the following case can acquire again.
    for (const auto &c : cases) {
        ForcedResults::acquire = c.acquire;
        ForcedResults::present = c.present;
        EXPECT_EQ(presenter.frame(RenderColor{}), c.expected) << c.acquire << " / " << c.present;
    }
    // An acquire that fails presents nothing.
    ForcedResults::acquire = VK_ERROR_OUT_OF_DATE_KHR;
    ForcedResults::present = VK_SUCCESS;
    uint32_t index = 0;
    // Called directly rather than through frame(). The real acquire has succeeded and signals the
    // semaphore, with no submission to consume it, so this has to be the last use of the
    // Presenter.
    EXPECT_FALSE(swapChain->acquireTexture(presenter.acquired.get(), &index));
    vkDeviceWaitIdle(vulkanDevice()->vk);
    presenter.releaseFramebuffers();
}

// A resize that fails after the old swap chain went hands out no wrapper of
// the destroyed images; a later resize brings them back.
TEST_F(SwapChainTest, FailedResizeLeavesNoTexturesOfDestroyedImages) {
    auto swapChain = makeSwapChain(2);
    ASSERT_TRUE(swapChain->resize());
    ASSERT_NE(swapChain->getTexture(0), nullptr);

    // Static so that the lambda below can reach it without a capture.
    static PFN_vkGetSwapchainImagesKHR realImages = nullptr;
    realImages = std::exchange(vkGetSwapchainImagesKHR, [](VkDevice d, VkSwapchainKHR s, uint32_t *count, VkImage *images) {
        // The query for the count, with a null images pointer, still works; fetching the images
        // fails. The error therefore strikes late in the resize, when the old images are already
        // gone.
        return images == nullptr ? realImages(d, s, count, images) : VK_ERROR_OUT_OF_HOST_MEMORY;
    });
    testing::internal::CaptureStderr();
    const bool resized = swapChain->resize();
    // Restored before any check, so the later resize gets the real function.
    vkGetSwapchainImagesKHR = realImages;
    // VK_ERROR_OUT_OF_HOST_MEMORY is -1, which prints as 0xFFFFFFFF in 32 bits.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkGetSwapchainImagesKHR failed with error code 0xFFFFFFFF.\n");
    EXPECT_FALSE(resized);
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(swapChain->getTexture(0), nullptr);
    uint32_t index = 0;
    EXPECT_FALSE(swapChain->acquireTexture(nullptr, &index)) << "nothing to acquire from";

    ASSERT_TRUE(swapChain->resize());
    EXPECT_NE(swapChain->getTexture(0), nullptr);
}

// Without a semaphore the acquire passes a null handle (the driver call is
// replaced: Vulkan wants a semaphore or a fence).
TEST_F(SwapChainTest, AcquireWithoutASemaphorePassesANullHandle) {
    auto swapChain = makeSwapChain(2);
    ASSERT_TRUE(swapChain->resize());
    // Starts as a non-null value, so finding null afterwards proves that the replacement ran and
    // was given a null handle.
    static VkSemaphore passed = reinterpret_cast<VkSemaphore>(uintptr_t(1));
    const PFN_vkAcquireNextImageKHR realAcquire =
        std::exchange(vkAcquireNextImageKHR, [](VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore semaphore, VkFence, uint32_t *index) {
            // No image is really acquired, so nothing may be presented with this index. It is 1
            // while the caller's variable starts at 0, which shows that the value is passed back.
            passed = semaphore;
            *index = 1;
            return VK_SUCCESS;
        });
    uint32_t index = 0;
    const bool acquired = swapChain->acquireTexture(nullptr, &index);
    vkAcquireNextImageKHR = realAcquire;
    EXPECT_TRUE(acquired);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(passed, VK_NULL_HANDLE);
}

// A window of another kind than X11 (SDL's dummy driver) has no display:
// no surface is made of it, and the swap chain stays empty.
TEST_F(SwapChainTest, AWindowWithoutAnXDisplayLeavesAnEmptySwapChain) {
    RenderSwapChainDesc desc;
    // The window id is real and only the display is missing, so the failure comes from the display
    // alone.
    desc.window = {nullptr, window.window};
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    testing::internal::CaptureStderr();
    auto swapChain = queue->createSwapChain(desc);
    // 0xFFFFFFFD is -3, VK_ERROR_INITIALIZATION_FAILED.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkCreateXlibSurfaceKHR failed with error code 0xFFFFFFFD.\n");
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->resize());
}

TEST_F(SwapChainTest, UnsupportedFormatLeavesAnEmptySwapChain) {
    testing::internal::CaptureStderr();
    auto swapChain = makeSwapChain(3, RenderFormat::R32G32B32_FLOAT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No compatible surface formats were found.\n");
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(swapChain->isEmpty());
    // The swap chain object is still alive here, yet it is not in the queue's set: a creation that
    // fails at the format does not register.
    EXPECT_TRUE(static_cast<VulkanCommandQueue *>(queue.get())->swapChains.empty());

    // Lavapipe has no display timing: no refresh rate, and no call.
    auto working = makeSwapChain(3);
    ASSERT_TRUE(working->resize());
    testing::internal::CaptureStderr();
    EXPECT_EQ(working->getRefreshRate(), 0u);
    // 0xFFFFFFF9 is -7, VK_ERROR_EXTENSION_NOT_PRESENT. The rate of 0 stands for unknown, and the
    // swap chain itself works without it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vkGetRefreshCycleDurationGOOGLE failed with error code 0xFFFFFFF9.\n");
}

} // namespace
