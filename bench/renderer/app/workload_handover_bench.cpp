// Median latency from advanceWriteCursor to the start of the workload's
// processing on the "DLR Workload" thread, and, as the baseline, from a
// LightweightSemaphore signal to the wake of a thread waiting on it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include "dlr/app/workload_queue.h"
#include "recording_render.h"

namespace {

int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void reportMedian(benchmark::State &state, std::vector<int64_t> &latencies) {
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ns"] = latencies.empty() ? 0.0 : static_cast<double>(latencies[latencies.size() / 2]);
}

// Notes when processing starts and renders nothing.
struct StartStamp : DLR::WorkloadRenderer {
    std::atomic<int64_t> started{0};
    void groupProjections(uint32_t, DLR::Workload &, uint32_t) override { started = nowNanoseconds(); }
    DLR::FrameMatchingFlags matchFrom(uint32_t, uint32_t, DLR::Workload &) override { return {}; }
    void renderFrame(const DLR::WorkloadFrame &) override {}
    void clearRenderFramebuffers() override {}
    void updateMultisampling() override {}
};

void BM_WorkloadHandover(benchmark::State &state) {
    rhi_test::RecordingDevice device;
    DLR::SharedRenderState shared;
    StartStamp renderer;
    DLR::WorkloadQueue queue;
    DLR::WorkloadQueue::External external;
    external.device = &device;
    external.sharedRenderState = &shared;
    external.renderer = &renderer;
    {
        std::lock_guard lock(shared.mutex);
        shared.userConfig.idleWorkActive = false;
    }
    queue.setup(external);
    std::vector<int64_t> latencies;
    uint64_t id = 0;
    for (auto _ : state) {
        DLR::Workload &workload = queue.writeWorkload();
        workload.workloadId = ++id;
        workload.gameRate = 60;
        const int64_t published = nowNanoseconds();
        queue.advanceWriteCursor();
        queue.waitForWorkloadId(id);
        latencies.push_back(renderer.started - published);
        queue.synchronize();
    }
    reportMedian(state, latencies);
}
BENCHMARK(BM_WorkloadHandover)->Iterations(20000)->UseRealTime();

void BM_SemaphorePingPong(benchmark::State &state) {
    moodycamel::LightweightSemaphore ping, pong;
    std::atomic<int64_t> signalled{0}, woken{0};
    std::atomic<bool> running{true};
    std::thread partner([&] {
        while (true) {
            ping.wait();
            if (!running) {
                break;
            }
            woken = nowNanoseconds();
            pong.signal();
        }
    });
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        signalled = nowNanoseconds();
        ping.signal();
        pong.wait();
        latencies.push_back(woken - signalled);
    }
    running = false;
    ping.signal();
    partner.join();
    reportMedian(state, latencies);
}
BENCHMARK(BM_SemaphorePingPong)->Iterations(20000)->UseRealTime();

}  // namespace
