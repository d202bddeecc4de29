/*
 * Exercises the workload queue from its arithmetic up to its running thread. The first tests drive
 * a bare Schedule and the static computeConfiguration, with no thread involved. The fixture then
 * joins a real queue to a recording device, a recording renderer and a fake clock. Its tests
 * publish workloads through the ring, wait for their ids, and compare the recorded frames and the
 * shared state with what was expected. Where a test must look at a moment in between, a closed
 * renderer gate holds the thread still.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frame_queue_fixture.h"

using namespace frame_queue_test;
using DLR::WorkloadQueue;

namespace {

std::vector<int64_t> frameCounts(uint32_t rate, uint32_t targetRate, int workloads) {
    WorkloadQueue::Schedule schedule;
    std::vector<int64_t> counts;
    for (int i = 0; i < workloads; i++) {
        float deltaTime = 0.0f;
        const int64_t n = schedule.plan(true, rate, targetRate, deltaTime);
        for (int64_t k = 0; k < n; k++) {
            // The weights are thrown away, but the calls matter: each one moves the schedule on by
            // a frame, and the next plan counts from there.
            float previous, current;
            schedule.weights(rate, targetRate, previous, current);
        }
        counts.push_back(n);
    }
    return counts;
}

}  // namespace

// The remainder of a game frame carries over, so the counts follow the ratio.
TEST(WorkloadSchedule, FrameCountsFollowTheRateRatio) {
    EXPECT_EQ(frameCounts(20, 60, 4), (std::vector<int64_t>{3, 3, 3, 3}));
    // 144 / 60 is 2.4 frames per workload. The running totals 2.4, 4.8, 7.2, 9.6 and 12 round down
    // to 2, 4, 7, 9 and 12, which gives 2, 2, 3, 2, 3 and then repeats.
    EXPECT_EQ(frameCounts(60, 144, 10), (std::vector<int64_t>{2, 2, 3, 2, 3, 2, 2, 3, 2, 3}));
    EXPECT_EQ(frameCounts(30, 60, 3), (std::vector<int64_t>{2, 2, 2}));
}

TEST(WorkloadSchedule, WeightsOfTwentyOnSixty) {
    WorkloadQueue::Schedule schedule;
    float deltaTime = 0.0f;
    ASSERT_EQ(schedule.plan(true, 20, 60, deltaTime), 3);
    EXPECT_FLOAT_EQ(deltaTime, 1.0f / 60.0f);
    const float expected[3][2] = {{0.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f}, {2.0f / 3.0f, 1.0f}};
    for (const auto &weights : expected) {
        float previous, current;
        schedule.weights(20, 60, previous, current);
        EXPECT_FLOAT_EQ(previous, weights[0]);
        EXPECT_FLOAT_EQ(current, weights[1]);
    }
}

// A changed rate restarts both accumulators; a target switched off and back
// with the same rates keeps them.
TEST(WorkloadSchedule, AccumulatorsRestartOnlyWhenARateChanges) {
    WorkloadQueue::Schedule schedule;
    float deltaTime = 0.0f;
    schedule.plan(true, 60, 144, deltaTime);
    // Set by hand in place of two weights calls, 2 * 60 = 120, to have a value that can be seen
    // kept or cleared.
    schedule.consumedTime = 120;
    schedule.plan(false, 60, 0, deltaTime);
    EXPECT_EQ(schedule.owedTime, 144);
    EXPECT_EQ(schedule.consumedTime, 120);
    schedule.plan(true, 60, 144, deltaTime);
    EXPECT_EQ(schedule.owedTime, 288);
    // The game rate went from 60 to 30, so the 288 is dropped and only this workload's 144 is
    // owed.
    schedule.plan(true, 30, 144, deltaTime);
    EXPECT_EQ(schedule.owedTime, 144);
    EXPECT_EQ(schedule.consumedTime, 0);

    EXPECT_EQ(schedule.plan(false, 0, 60, deltaTime), 1);
    EXPECT_FLOAT_EQ(deltaTime, 1.0f / 30.0f);
    EXPECT_EQ(schedule.owedTime, 0);
}

TEST(WorkloadConfigurationTest, AspectsScalesAndRates) {
    using Config = DLR::UserConfiguration;
    // The window is 1280x720. scaleY is its height over the VI height, rounded up to a whole
    // number: 720 / 240 = 3, and 720 / 480 = 1.5 becomes 2. targetRate is 0 for Original, the
    // display's 75 for Display and the configured 60 for Manual.
    struct Case {
        uint32_t viWidth, viHeight;
        Config::AspectRatio aspect;
        Config::RefreshRate refresh;
        float viAspect, targetAspect, scaleY;
        uint32_t targetRate;
    } cases[] = {
        // No VI picture: 4:3 over 240 lines.
        {0, 0, Config::AspectRatio::Original, Config::RefreshRate::Original, 1.3333334f, 1.3333334f, 3.0f, 0},
        {320, 480, Config::AspectRatio::Original, Config::RefreshRate::Display, 320.0f / 480.0f, 320.0f / 480.0f, 2.0f, 75},
        {320, 240, Config::AspectRatio::Expand, Config::RefreshRate::Manual, 1.3333334f, 1280.0f / 720.0f, 3.0f, 60},
    };
    for (const Case &c : cases) {
        DLR::SharedRenderState shared;
        shared.swapChainWidth = 1280;
        shared.swapChainHeight = 720;
        shared.displayRefreshRate = 75;
        shared.userConfig.resolution = Config::Resolution::WindowIntegerScale;
        shared.userConfig.aspectRatio = c.aspect;
        shared.userConfig.refreshRate = c.refresh;
        shared.userConfig.refreshRateTarget = 60;
        const DLR::WorkloadConfiguration configuration = WorkloadQueue::computeConfiguration(shared, c.viWidth, c.viHeight);
        EXPECT_FLOAT_EQ(configuration.viAspect, c.viAspect) << c.viHeight;
        EXPECT_FLOAT_EQ(configuration.targetAspect, c.targetAspect) << c.viHeight;
        EXPECT_FLOAT_EQ(configuration.resolutionScale.y, c.scaleY) << c.viHeight;
        // Widening happens only in x: for Expand, 3 * (1280 / 720) / (4 / 3) = 4, so 320 columns
        // fill the window's 1280. In the other cases the two aspects are equal and x matches y.
        EXPECT_FLOAT_EQ(configuration.resolutionScale.x, c.scaleY * c.targetAspect / c.viAspect) << c.viHeight;
        EXPECT_EQ(configuration.targetRate, c.targetRate) << c.viHeight;
    }
    // A manual target above the display's rate is lowered to it.
    DLR::SharedRenderState shared;
    shared.displayRefreshRate = 50;
    shared.userConfig.refreshRate = Config::RefreshRate::Manual;
    shared.userConfig.refreshRateTarget = 144;
    EXPECT_EQ(WorkloadQueue::computeConfiguration(shared, 320, 240).targetRate, 50u);
}

namespace {

// The queue is declared last and so destroyed first, which stops its thread while the device,
// shared state, renderer and clock it points to still exist.
struct WorkloadThreadTest : ::testing::Test {
    rhi_test::RecordingDevice device;
    DLR::SharedRenderState shared;
    RecordingFrameRenderer renderer;
    FakeClock clock;
    WorkloadQueue queue;

    // Called by the tests and not from SetUp, so that settings, gate and clock can be arranged
    // before the thread first sees them.
    void start() {
        WorkloadQueue::External external;
        external.device = &device;
        external.sharedRenderState = &shared;
        external.renderer = &renderer;
        renderer.queue = &queue;
        external.clock = &clock;
        // The framebuffers the tests make must outlive the first workload.
        shared.discardFramebuffers = false;
        queue.setup(external);
    }

    // Fills the next slot completely before advanceWriteCursor hands it to the thread. The advance
    // blocks while the ring is full, so a caller may have to run on a thread of its own.
    void publish(uint64_t id, uint32_t gameRate, bool displayed = false) {
        DLR::Workload &workload = queue.writeWorkload();
        workload.workloadId = id;
        workload.presentId = 0;
        workload.gameRate = gameRate;
        workload.viewRect = {320, 240};
        addDisplayedPair(workload, shared, 0x100000, displayed);
        queue.advanceWriteCursor();
    }

    void setRefresh(DLR::UserConfiguration::RefreshRate refresh, int32_t target) {
        std::lock_guard lock(shared.mutex);
        shared.userConfig.refreshRate = refresh;
        shared.userConfig.refreshRateTarget = target;
        shared.settingsChanged();
    }
};

}  // namespace

// Without interpolation each workload is one frame of weights 0 and 1, made
// without matching and without interpolation targets; a workload with no
// game rate uses 1/30 s.
TEST_F(WorkloadThreadTest, OneFramePerWorkloadWithoutInterpolation) {
    // In the second case a target of 60 is set, so matching still runs once, but without a game
    // rate there is nothing to divide and one frame comes out.
    const struct {
        DLR::UserConfiguration::RefreshRate refresh;
        uint32_t gameRate;
        float deltaTime;
        uint32_t matches;
    } cases[] = {
        {DLR::UserConfiguration::RefreshRate::Original, 20, 1.0f / 20.0f, 0},
        {DLR::UserConfiguration::RefreshRate::Manual, 0, 1.0f / 30.0f, 1},
    };
    start();
    uint64_t id = 0;
    for (const auto &c : cases) {
        setRefresh(c.refresh, 60);
        const uint32_t matchesBefore = renderer.matchCount;
        publish(++id, c.gameRate, true);
        queue.waitForWorkloadId(id);
        queue.synchronize();
        const std::vector<RecordedFrame> frames = renderer.taken();
        ASSERT_EQ(frames.back().workloadId, id);
        EXPECT_EQ(frames.back().frameCount, 1u);
        EXPECT_EQ(frames.back().previousWeight, 0.0f);
        EXPECT_EQ(frames.back().currentWeight, 1.0f);
        EXPECT_FLOAT_EQ(frames.back().deltaTime, c.deltaTime);
        EXPECT_EQ(frames.back().target, nullptr);
        EXPECT_EQ(renderer.matchCount - matchesBefore, c.matches);
    }
    EXPECT_EQ(renderer.taken().size(), 2u);
    std::lock_guard lock(shared.framebufferMutex);
    EXPECT_TRUE(shared.interpolationTargets.empty());
}

// Twenty game frames on sixty: frame 0 in the framebuffer's own target,
// frames 1 and 2 in interpolation targets 0 and 1, two produced.
TEST_F(WorkloadThreadTest, InterpolatesIntoTargetsInOrder) {
    setRefresh(DLR::UserConfiguration::RefreshRate::Manual, 60);
    start();
    publish(1, 20, true);
    queue.waitForWorkloadId(1);
    queue.synchronize();
    const std::vector<RecordedFrame> frames = renderer.taken();
    ASSERT_EQ(frames.size(), 3u);
    std::lock_guard lock(shared.framebufferMutex);
    ASSERT_EQ(shared.interpolationTargets.size(), 2u);
    EXPECT_EQ(frames[0].target, nullptr);
    EXPECT_EQ(frames[1].target, shared.interpolationTargets[0].get());
    EXPECT_EQ(frames[2].target, shared.interpolationTargets[1].get());
    EXPECT_FLOAT_EQ(frames[0].currentWeight, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(frames[2].currentWeight, 1.0f);
    std::lock_guard stateLock(shared.presentStateMutex);
    const auto &state = shared.presentStates[shared.presentStateIndex];
    EXPECT_EQ(state.frameCount, 3u);
    // Only frames in interpolation targets count as produced; frame 0 is in frameCount alone.
    EXPECT_EQ(state.produced, 2u);
    EXPECT_FALSE(state.skipRest);
}

// Frames that would miss their share of the game frame are dropped, and the
// rest of the batch is marked skipped for the present thread.
TEST_F(WorkloadThreadTest, SlowFramesAreDropped) {
    setRefresh(DLR::UserConfiguration::RefreshRate::Manual, 60);
    renderer.clock = &clock;
    renderer.frameMicroseconds = 30000;  // more than a 20 Hz frame's third
    start();
    publish(1, 20, true);
    queue.waitForWorkloadId(1);
    queue.synchronize();
    // Only frame 0 is rendered: after its 30 ms, too little of the 50 ms game frame is left for
    // another of that length.
    EXPECT_EQ(renderer.taken().size(), 1u);
    std::lock_guard lock(shared.presentStateMutex);
    EXPECT_TRUE(shared.presentStates[shared.presentStateIndex].skipRest);
}

// The slot behind slot 0 counts as finished: two published and a third
// filled, the next advance waits until the thread has finished the first.
TEST_F(WorkloadThreadTest, ProducerWaitsForTheFirstWorkloadOnceTheRingIsFull) {
    // Closed before the thread starts, so workload 1 is held inside the renderer and its slot
    // cannot be finished.
    renderer.gate.close();
    start();
    publish(1, 0);
    publish(2, 0);
    renderer.gate.waitForWaiter();
    std::atomic<bool> advanced{false};
    // The third publish blocks, so it runs beside the test; on the main thread it would never get
    // to open the gate.
    std::thread producer([&] {
        publish(3, 0);
        advanced = true;
    });
    // A slow machine cannot fail this check: if the producer has not run yet, advanced is still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(advanced);
    renderer.gate.release();
    producer.join();
    EXPECT_TRUE(advanced);
    queue.waitForWorkloadId(3);
}

// The destructor's stop releases a waiter whose id never comes.
TEST_F(WorkloadThreadTest, WaitForWorkloadIdReturnsOnStop) {
    start();
    std::thread waiter([&] { queue.waitForWorkloadId(99); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.stop();
    waiter.join();
    EXPECT_EQ(queue.getProcessedWorkloadId(), 0u);
}

// A changed window size drops every framebuffer and interpolation target
// before the next workload renders, once the produced frames were presented.
TEST_F(WorkloadThreadTest, WindowResizeDiscardsAfterTheProducedFramesWereShown) {
    {
        std::lock_guard lock(shared.framebufferMutex);
        shared.interpolationTargets.push_back(std::make_unique<DLR::RenderTarget>(0x100000, 1, rhi::RenderMultisampling{}, false));
    }
    {
        std::lock_guard lock(shared.presentStateMutex);
        // Leaves produced frames that have not all been presented, so the discard has to wait
        // until presented is raised to 2 further down.
        shared.presentStates[0] = {1, 2, 3, false};
    }
    shared.windowSizeChanged = true;
    // The closed gate catches the thread after the discard and before rendering, so the result can
    // be inspected between the two steps.
    renderer.gate.close();
    start();
    publish(1, 20, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    {
        std::lock_guard lock(renderer.gate.mutex);
        EXPECT_EQ(renderer.gate.waiting, 0) << "rendered before the produced frames were shown";
    }
    {
        std::lock_guard lock(shared.presentStateMutex);
        // Changed under the mutex and before the notify, so the waiting thread cannot miss it
        // between its check and its sleep.
        shared.presentStates[0].presented = 2;
    }
    shared.presentStateChanged.notify_all();
    renderer.gate.waitForWaiter();
    {
        std::lock_guard lock(shared.framebufferMutex);
        EXPECT_TRUE(shared.interpolationTargets.empty());
        EXPECT_EQ(shared.framebufferManager.find(0x100000), nullptr);
    }
    renderer.gate.release();
    queue.waitForWorkloadId(1);
}

// A paused re-submission keeps the frame record that already holds its
// workload and does not finish a slot.
TEST_F(WorkloadThreadTest, PausedRepeatKeepsItsFrameRecordAndSlot) {
    start();
    publish(1, 0);
    queue.waitForWorkloadId(1);
    queue.synchronize();
    const int32_t freeBefore = queue.ring.freeCursor;
    // The slot of workload 1 is changed in place, which needs the two waits above: the thread must
    // be done with it first.
    DLR::Workload &workload = queue.workloads[queue.previousCursor()];
    // A new id is needed, since 1 is already processed and a wait for it would return at once.
    workload.workloadId = 2;
    workload.paused = true;
    workload.debuggerViewState = 0.25f;
    queue.repeatPrevious();
    queue.waitForWorkloadId(2);
    queue.synchronize();
    const std::vector<RecordedFrame> frames = renderer.taken();
    ASSERT_EQ(frames.size(), 2u);
    // A paused frame takes debuggerViewState as its current weight and the rest as the previous
    // one: 1 - 0.25 = 0.75.
    EXPECT_EQ(frames[1].currentWeight, 0.25f);
    EXPECT_EQ(frames[1].previousWeight, 0.75f);
    EXPECT_EQ(queue.currentFrameIndex, 1u);
    std::lock_guard lock(queue.ring.cursorMutex);
    // The first run already finished this slot, so the repeat must leave the free cursor where it
    // was.
    EXPECT_EQ(queue.ring.freeCursor, freeBefore);
}
