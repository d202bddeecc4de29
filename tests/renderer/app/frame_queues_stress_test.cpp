#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "frame_queue_fixture.h"

using namespace frame_queue_test;

namespace {

// The producer as the renderer state drives it: a workload per game frame,
// then a screen update, and now and then the paused debugger's re-submission.
struct Producer {
    DLR::WorkloadQueue &workloads;
    DLR::PresentQueue &presents;
    uint64_t workloadCount = 0;
    uint64_t presentCount = 0;

    void frame(uint32_t gameRate, bool visible) {
        DLR::Workload &workload = workloads.writeWorkload();
        workload.workloadId = ++workloadCount;
        workload.presentId = presentCount;
        workload.gameRate = gameRate;
        workload.paused = false;
        workloads.advanceWriteCursor();
        DLR::PresentQueue::Present &record = presents.writePresent();
        record.vi = visible ? visibleVI(0x100000) : DLR::VI();
        record.presentId = ++presentCount;
        record.workloadId = workloadCount;
        record.paused = false;
        presents.advanceWriteCursor();
    }

    void pausedRepeat() {
        workloads.waitForWorkloadId(workloadCount);
        presents.waitForPresentId(presentCount);
        workloads.synchronize();
        presents.synchronize();
        DLR::Workload &workload = workloads.workloads[workloads.previousCursor()];
        workload.workloadId = ++workloadCount;
        workload.presentId = presentCount;
        workload.paused = true;
        workload.debuggerViewState = 0.5f;
        DLR::PresentQueue::Present &record = presents.presents[presents.previousCursor()];
        record.presentId = ++presentCount;
        record.workloadId = workloadCount;
        record.paused = true;
        workloads.repeatPrevious();
        presents.repeatPrevious();
    }
};

}  // namespace

// The producer and both threads with random rates, pauses and stops, on the
// recording device: nothing hangs, and at shutdown every id is either
// reached or its waiters are released.
TEST(FrameQueuesStress, RandomRatesPausesAndStops) {
    std::mt19937 random(1234);
    const uint32_t gameRates[] = {0, 20, 30, 60};
    const int32_t targetRates[] = {0, 30, 60, 144};
    for (int round = 0; round < 24; round++) {
        FrameThreads threads;
        DLR::SharedRenderState &shared = threads.shared;
        threads.frameRenderer.clock = &threads.clock;
        threads.frameRenderer.frameMicroseconds = std::uniform_int_distribution<int>(0, 20000)(random);
        {
            std::lock_guard lock(shared.mutex);
            const int32_t target = targetRates[random() % 4];
            shared.userConfig.refreshRate =
                target == 0 ? DLR::UserConfiguration::RefreshRate::Original : DLR::UserConfiguration::RefreshRate::Manual;
            shared.userConfig.refreshRateTarget = target;
        }
        shared.discardFramebuffers = false;
        // A shown framebuffer for the workloads' pair, so that they interpolate.
        for (DLR::Workload &workload : threads.workloadQueue.workloads) {
            addDisplayedPair(workload, shared, 0x100000, true);
        }
        threads.start();
        DLR::WorkloadQueue &workloadQueue = threads.workloadQueue;
        DLR::PresentQueue &presentQueue = threads.presentQueue;

        Producer producer{workloadQueue, presentQueue};
        const int frames = std::uniform_int_distribution<int>(0, 40)(random);
        const uint32_t gameRate = gameRates[random() % 4];
        for (int i = 0; i < frames; i++) {
            producer.frame(gameRate, random() % 4 != 0);
            if (random() % 8 == 0) {
                producer.pausedRepeat();
            }
            if (random() % 6 == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
            }
        }

        // Either everything published is processed, or the stop comes first
        // and releases the waiters of ids that will never come.
        const bool drain = random() % 2 == 0;
        if (drain) {
            workloadQueue.waitForWorkloadId(producer.workloadCount);
            presentQueue.waitForPresentId(producer.presentCount);
            EXPECT_EQ(workloadQueue.getProcessedWorkloadId(), producer.workloadCount) << round;
            EXPECT_EQ(presentQueue.getPresentedId(), producer.presentCount) << round;
        }
        std::thread workloadWaiter([&] { workloadQueue.waitForWorkloadId(producer.workloadCount + 10); });
        std::thread presentWaiter([&] { presentQueue.waitForPresentId(producer.presentCount + 10); });
        DLR::stopFrameThreads(workloadQueue, presentQueue);
        workloadWaiter.join();
        presentWaiter.join();
    }
}
