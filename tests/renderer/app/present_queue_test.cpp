#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dlr/app/app_support.h"
#include "frame_queue_fixture.h"

using namespace frame_queue_test;
using DLR::PresentQueue;

namespace {

// What the draw hook saw, for the hook's plain function.
struct HookLog {
    std::atomic<uint32_t> calls{0};
    std::atomic<uint64_t> presentedIdAtLastCall{0};
    PresentQueue *queue = nullptr;
    Gate gate;
};
HookLog *hookLog = nullptr;
std::atomic<bool> uiCovers{false};
bool coversHook() { return uiCovers; }

void drawHook(rhi::RenderCommandList *list, rhi::RenderFramebuffer *) {
    hookLog->gate.pass();
    hookLog->presentedIdAtLastCall = hookLog->queue->getPresentedId();
    hookLog->calls++;
    rhi::RenderRect rect{10, 10, 50, 50};
    list->clearColor(0, rhi::RenderColor{1.0f, 0.0f, 0.0f, 1.0f}, &rect, 1);
}

struct PresentThreadTest : ::testing::Test {
    rhi_test::RecordingDevice device;
    FakeSwapChain swapChain{&device.log};
    DLR::RenderWorker worker{&device, "Present Graphics", rhi::RenderCommandListType::DIRECT};
    DLR::SharedRenderState shared;
    ClearingPresentRenderer renderer;
    FakeClock clock;
    HookLog hook;
    PresentQueue queue;
    uint64_t nextPresentId = 0;

    void SetUp() override {
        hook.queue = &queue;
        hookLog = &hook;
        DLR::setRenderHooks(nullptr, drawHook, nullptr);
    }
    void TearDown() override {
        queue.stop();
        DLR::setRenderHooks(nullptr, nullptr, nullptr);
        hookLog = nullptr;
    }

    FakePresentWindow window;

    // A colour target with a texture, as the framebuffer renderer leaves it.
    void giveTexture(DLR::RenderTarget *target) {
        rhi::RenderTextureDesc desc;
        desc.width = 320;
        desc.height = 240;
        target->texture = device.createTexture(desc);
        target->width = 320;
        target->height = 240;
    }

    void start() {
        PresentQueue::External external;
        external.appWindow = &window;
        external.device = &device;
        external.swapChain = &swapChain;
        external.worker = &worker;
        external.sharedRenderState = &shared;
        external.renderer = &renderer;
        external.clock = &clock;
        queue.setup(external);
    }

    uint64_t publish(const DLR::VI &vi = DLR::VI()) {
        PresentQueue::Present &record = queue.writePresent();
        record.vi = vi;
        record.presentId = ++nextPresentId;
        queue.advanceWriteCursor();
        return record.presentId;
    }
};

}  // namespace

// A VI that shows nothing still presents one black frame with the overlay;
// the first present never waits.
TEST_F(PresentThreadTest, InvisibleVIPresentsOneBlackFrameWithTheOverlay) {
    start();
    queue.waitForPresentId(publish());
    queue.synchronize();
    EXPECT_EQ(swapChain.presentCount(), 1u);
    EXPECT_EQ(hook.calls, 1u);
    EXPECT_EQ(renderer.viRenders, 0u);
    EXPECT_TRUE(clock.waits.empty());
    queue.stop();
    EXPECT_EQ(device.log.count("RenderCommandList::clearColor"), 2u);  // black, then the hook's rectangle
}

// A visible framebuffer's target is drawn by the VI renderer; presents are
// spaced by the target rate once a game rate below it is known.
TEST_F(PresentThreadTest, ShowsTheVIFramebufferAndPacesLaterPresents) {
    {
        std::lock_guard lock(shared.framebufferMutex);
        shared.framebufferManager.get(0x100000, 2, 320, 240);
        giveTexture(shared.renderTargetManager.get(DLR::RenderTargetKey(0x100000, 320, 2, 1), true));
    }
    {
        std::lock_guard lock(shared.mutex);
        shared.targetRate = 60;
        shared.lastGameRate = 20;
    }
    start();
    queue.waitForPresentId(publish(visibleVI(0x100000)));
    queue.synchronize();
    queue.waitForPresentId(publish(visibleVI(0x100000)));
    queue.synchronize();
    EXPECT_EQ(renderer.viRenders, 2u);
    EXPECT_EQ(queue.viHistory.current().vi, visibleVI(0x100000));
    ASSERT_EQ(clock.waits.size(), 1u);
    EXPECT_EQ(clock.waits[0], 1000000000 + 16666666);
}

// Under a UI that covers the frame the picture is neither prepared nor drawn;
// the UI is, and the frame is presented. Once the UI stops covering, the
// picture is back.
TEST_F(PresentThreadTest, AFrameTheUiCoversLeavesThePictureUndrawn) {
    {
        std::lock_guard lock(shared.framebufferMutex);
        shared.framebufferManager.get(0x100000, 2, 320, 240);
        giveTexture(shared.renderTargetManager.get(DLR::RenderTargetKey(0x100000, 320, 2, 1), true));
    }
    DLR::setRenderHooks(nullptr, drawHook, nullptr, coversHook);
    uiCovers = true;
    start();
    for (const bool covers : {true, false}) {
        uiCovers = covers;
        const size_t prepared = renderer.preparedTargets().size();
        const uint32_t drawn = renderer.viRenders, hooked = hook.calls, presented = swapChain.presentCount();
        queue.waitForPresentId(publish(visibleVI(0x100000)));
        queue.synchronize();
        EXPECT_EQ(renderer.preparedTargets().size() - prepared, covers ? 0u : 1u) << covers;
        EXPECT_EQ(renderer.viRenders - drawn, covers ? 0u : 1u) << covers;
        EXPECT_EQ(hook.calls - hooked, 1u) << covers;
        EXPECT_EQ(swapChain.presentCount() - presented, 1u) << covers;
    }
}

// A shown framebuffer of a workload with three display frames: frame 0 shows
// its own target, the later ones the interpolation targets as they are
// produced; a batch stopped early ends the present at the last produced one.
TEST_F(PresentThreadTest, InterpolatedFramesShowTheProducedTargetsInOrder) {
    const struct {
        uint32_t produced;
        bool skipRest;
        uint32_t shownFrames, presented;
    } cases[] = {{2, false, 3, 2}, {1, true, 2, 3}};
    DLR::RenderTarget *own = nullptr;
    {
        std::lock_guard lock(shared.framebufferMutex);
        shared.framebufferManager.get(0x100000, 2, 320, 240);
        own = shared.renderTargetManager.get(DLR::RenderTargetKey(0x100000, 320, 2, 1), true);
        giveTexture(own);
        for (int i = 0; i < 2; i++) {
            shared.interpolationTargets.push_back(
                std::make_unique<DLR::RenderTarget>(0x100000, 1, rhi::RenderMultisampling{}, false));
            giveTexture(shared.interpolationTargets.back().get());
        }
        shared.presentCandidateAddresses = {0x100000};
    }
    start();
    size_t before = 0;
    for (const auto &c : cases) {
        {
            std::lock_guard lock(shared.presentStateMutex);
            shared.presentStates[0] = {0, c.produced, 3, c.skipRest};
        }
        queue.waitForPresentId(publish(visibleVI(0x100000)));
        queue.synchronize();
        const auto prepared = renderer.preparedTargets();
        ASSERT_EQ(prepared.size() - before, c.shownFrames) << c.produced;
        EXPECT_EQ(prepared[before], own);
        EXPECT_EQ(prepared[before + 1], shared.interpolationTargets[0].get());
        if (c.shownFrames == 3) {
            EXPECT_EQ(prepared[before + 2], shared.interpolationTargets[1].get());
        }
        before = prepared.size();
        std::lock_guard lock(shared.presentStateMutex);
        EXPECT_EQ(shared.presentStates[0].presented, c.presented) << c.produced;
    }
    std::lock_guard lock(shared.framebufferMutex);
    EXPECT_NE(shared.framebufferManager.find(0x100000)->presented, 0) << "the shown framebuffer is marked displayed";
}

// With display timing the swap chain's rate is capped by the window's; a
// swap chain reporting 0 leaves the rate as it was.
TEST_F(PresentThreadTest, SwapChainRefreshRateIsCappedByTheWindow) {
    device.capabilities.displayTiming = true;
    swapChain.refreshRate = 144;
    shared.displayRefreshRate = 60;
    start();
    const struct {
        uint32_t swapChainRate, windowRate, expected;
    } cases[] = {{144, 60, 60}, {50, 60, 50}, {0, 75, 75}, {0, 75, 75}};
    for (const auto &c : cases) {
        swapChain.refreshRate = c.swapChainRate;
        window.rate = c.windowRate;
        queue.waitForPresentId(publish());
        queue.synchronize();
        std::lock_guard lock(shared.mutex);
        EXPECT_EQ(shared.displayRefreshRate, c.expected) << c.swapChainRate;
    }
}

// Two records back to back: the older is skipped (fully presented, its id
// published) and the newer shown.
TEST_F(PresentThreadTest, ARecordThatANewerOneFollowsIsSkipped) {
    hook.gate.close();
    start();
    const uint64_t first = publish();
    hook.gate.waitForWaiter();
    {
        std::lock_guard lock(shared.presentStateMutex);
        shared.presentStates[shared.presentStateIndex] = {0, 0, 3, false};
    }
    const uint64_t skipped = publish();
    const uint64_t shown = publish();
    hook.gate.release();
    queue.waitForPresentId(shown);
    queue.synchronize();
    EXPECT_GT(shown, first);
    EXPECT_EQ(hook.calls, 2u);
    EXPECT_EQ(hook.presentedIdAtLastCall, skipped);
    EXPECT_EQ(swapChain.presentCount(), 2u);
    std::lock_guard lock(shared.presentStateMutex);
    EXPECT_EQ(shared.presentStates[shared.presentStateIndex].presented, 3u);
}

// With freeCursor at 0 three records are published and a fourth filled
// before the producer waits for the thread.
TEST_F(PresentThreadTest, ProducerWaitsOnceThreeRecordsArePending) {
    hook.gate.close();
    start();
    publish();
    hook.gate.waitForWaiter();
    publish();
    publish();
    std::atomic<bool> advanced{false};
    std::thread producer([&] {
        publish();
        advanced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(advanced);
    hook.gate.release();
    producer.join();
    queue.waitForPresentId(nextPresentId);
}

// A failed present makes the next record resize first; while resizes fail,
// records are still taken and their ids published.
TEST_F(PresentThreadTest, FailedPresentsAndResizesStillPublishIds) {
    swapChain.failPresents = 1;
    swapChain.failResizes = 2;
    start();
    queue.waitForPresentId(publish());
    queue.synchronize();
    for (int i = 0; i < 2; i++) {
        queue.waitForPresentId(publish());
        queue.synchronize();
    }
    EXPECT_EQ(swapChain.resizes, 2u);
    EXPECT_EQ(hook.calls, 1u);  // nothing drawn while the swap chain is invalid
    queue.waitForPresentId(publish());
    queue.synchronize();
    EXPECT_EQ(swapChain.resizes, 3u);
    EXPECT_EQ(hook.calls, 2u);
    std::lock_guard lock(shared.mutex);
    EXPECT_EQ(shared.swapChainWidth, 640u);
}

// Stopping both queues together ends a workload thread waiting for a present
// id and a present thread waiting for a workload id.
TEST(FrameThreadsShutdown, StopsThreadsWaitingOnEachOther) {
    FrameThreads threads;
    threads.start();
    DLR::Workload &workload = threads.workloadQueue.writeWorkload();
    workload.workloadId = 1;
    workload.presentId = 5;  // never presented
    threads.workloadQueue.advanceWriteCursor();
    PresentQueue::Present &record = threads.presentQueue.writePresent();
    record.presentId = 1;
    record.workloadId = 7;  // never processed
    threads.presentQueue.advanceWriteCursor();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    DLR::stopFrameThreads(threads.workloadQueue, threads.presentQueue);
    EXPECT_TRUE(threads.frameRenderer.taken().empty());
    EXPECT_EQ(threads.presentQueue.getPresentedId(), 0u);
}
