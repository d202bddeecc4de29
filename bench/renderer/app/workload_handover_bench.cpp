// Median latency from advanceWriteCursor to the start of the workload's
// processing on the "DLR Workload" thread, and, as the baseline, from a
// LightweightSemaphore signal to the wake of a thread waiting on it. The
// producer and the workload thread run on the same two processors as the
// baseline's two threads: a hand-over's cost depends much on where its two
// threads run (one core complex or two), which the ratio is not about.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include "cpu_pinning.h"
#include "dlr/app/workload_queue.h"
#include "recording_render.h"

namespace {

int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<int64_t> &latencies) {
    std::sort(latencies.begin(), latencies.end());
    return latencies.empty() ? 0.0 : static_cast<double>(latencies[latencies.size() / 2]);
}

void reportMedian(benchmark::State &state, std::vector<int64_t> &latencies) {
    state.counters["median_ns"] = median(latencies);
}

// The kernel id of the process's thread of this name, or 0.
pid_t threadNamed(const std::string &name) {
    std::error_code ec;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) {
            return static_cast<pid_t>(std::stol(task.path().filename().string()));
        }
    }
    return 0;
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

// A workload queue with a renderer that notes when processing starts; run()
// hands over one workload and returns its latency.
class WorkloadPair {
public:
    WorkloadPair() {
        external.device = &device;
        external.sharedRenderState = &shared;
        external.renderer = &renderer;
        {
            std::lock_guard lock(shared.mutex);
            shared.userConfig.idleWorkActive = false;
        }
        queue.setup(external);
        // The thread names itself when it starts.
        pid_t worker = 0;
        for (int i = 0; i < 1000 && (worker = threadNamed("DLR Workload")) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (worker != 0) {
            bench_pinning::pin_to(worker, 1);
        }
    }
    int64_t run() {
        DLR::Workload &workload = queue.writeWorkload();
        workload.workloadId = ++id;
        workload.gameRate = 60;
        const int64_t published = nowNanoseconds();
        queue.advanceWriteCursor();
        queue.waitForWorkloadId(id);
        const int64_t latency = renderer.started - published;
        queue.synchronize();
        return latency;
    }

private:
    rhi_test::RecordingDevice device;
    DLR::SharedRenderState shared;
    StartStamp renderer;
    DLR::WorkloadQueue queue;
    DLR::WorkloadQueue::External external;
    uint64_t id = 0;
};

// Two threads passing the turn on two semaphores; run() returns the latency
// from a signal to the partner's wake.
class SemaphorePair {
public:
    SemaphorePair() {
        partner = std::thread([this] {
            bench_pinning::pin_to(0, 1);
            while (true) {
                ping.wait();
                if (!running) {
                    break;
                }
                woken = nowNanoseconds();
                pong.signal();
            }
        });
    }
    ~SemaphorePair() {
        running = false;
        ping.signal();
        partner.join();
    }
    int64_t run() {
        signalled = nowNanoseconds();
        ping.signal();
        pong.wait();
        return woken - signalled;
    }

private:
    moodycamel::LightweightSemaphore ping, pong;
    std::atomic<int64_t> signalled{0}, woken{0};
    std::atomic<bool> running{true};
    std::thread partner;
};

// The median of one pair's latencies.
template <typename Pair>
void BM_MedianLatency(benchmark::State &state) {
    bench_pinning::pin_to(0, 0);
    Pair pair;
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        latencies.push_back(pair.run());
    }
    reportMedian(state, latencies);
}
BENCHMARK_TEMPLATE(BM_MedianLatency, WorkloadPair)->Name("BM_WorkloadHandover")->Iterations(20000)->UseRealTime();
BENCHMARK_TEMPLATE(BM_MedianLatency, SemaphorePair)->Name("BM_SemaphorePingPong")->Iterations(20000)->UseRealTime();

// Both in turns of 1,000 within one run, so that both see the same machine:
// the workload hand-over's median against the semaphore's.
void BM_HandOverRatio(benchmark::State &state) {
    bench_pinning::pin_to(0, 0);
    WorkloadPair workload;
    SemaphorePair semaphore;
    std::vector<int64_t> workloadLatencies, semaphoreLatencies;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            workloadLatencies.push_back(workload.run());
        }
        for (int i = 0; i < 1000; ++i) {
            semaphoreLatencies.push_back(semaphore.run());
        }
    }
    const double workloadNs = median(workloadLatencies);
    const double semaphoreNs = median(semaphoreLatencies);
    state.counters["workload_ns"] = workloadNs;
    state.counters["semaphore_ns"] = semaphoreNs;
    state.counters["ratio"] = semaphoreNs > 0 ? workloadNs / semaphoreNs : 0.0;
}
BENCHMARK(BM_HandOverRatio)->Iterations(20)->UseRealTime();

}  // namespace
