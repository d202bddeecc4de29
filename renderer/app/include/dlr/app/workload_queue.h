#pragma once
// The ring of four workloads between the display-list thread and the
// "DLR Workload" thread, which turns each workload into one display frame or
// several interpolated ones and keeps the presentation settings in step with
// the user configuration; and the "DLR Idle" thread that keeps the GPU busy
// while the high-performance setting is on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "dlr/app/frame_clock.h"
#include "dlr/app/frame_matching.h"
#include "dlr/app/frame_ring.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/frame_records.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/timer.h"
#include "dlr/state/shared_render_state.h"
#include "dlr/state/user_configuration.h"

namespace DLR {

class RasterShaderCache;
struct PresentQueue;
struct ShaderLibrary;
struct TextureCache;

// The thread's presentation record, recomputed for every workload.
struct WorkloadConfiguration {
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    float viAspect = 1.0f;
    float targetAspect = 1.0f;
    float aspectScale = 1.0f;
    float extAspectPercentage = 1.0f;
    uint32_t targetRate = 0;
    bool postBlendNoise = false;
    bool postBlendNoiseNegative = false;
};

// One display frame of a workload, as the frame renderer gets it.
struct WorkloadFrame {
    Workload *workload = nullptr;
    uint32_t cursor = 0;
    uint32_t currentFrameIndex = 0;
    uint32_t previousFrameIndex = 1;
    const WorkloadConfiguration *configuration = nullptr;
    float currentWeight = 1.0f;
    float previousWeight = 0.0f;
    float deltaTime = 0.0f;
    RenderTargetKey displayedTargetKey;
    int32_t displayedPairIndex = -1;
    RenderTarget *target = nullptr;  // null: the framebuffer's own target
    uint32_t targetNumber = 0;       // interpolation targets used so far, this one included
    FrameMatchingFlags matching;
    uint32_t frameIndex = 0;
    uint32_t frameCount = 1;
};

// What the workload thread asks of the frame rendering and the frame
// matching, which live with the renderer's frame passes.
struct WorkloadRenderer {
    virtual ~WorkloadRenderer() = default;
    // The current frame record takes the workload at cursor.
    virtual void groupProjections(uint32_t frameIndex, Workload &workload, uint32_t cursor) = 0;
    // Matches the current record against the previous one.
    virtual FrameMatchingFlags matchFrom(uint32_t currentFrameIndex, uint32_t previousFrameIndex, Workload &workload) = 0;
    // Records and executes one display frame; called with the queue's
    // workerMutex held.
    virtual void renderFrame(const WorkloadFrame &frame) = 0;
    // Drops the device framebuffers of the render targets (called under the
    // shared framebufferMutex when framebuffers are discarded).
    virtual void clearRenderFramebuffers() = 0;
    // Drops what depends on the multisampling setting.
    virtual void updateMultisampling() = 0;
};

struct WorkloadQueue final : WorkloadProducer {
    static constexpr uint32_t RingSize = 4;

    struct External {
        rhi::RenderDevice *device = nullptr;
        RenderWorker *worker = nullptr;
        BufferUploader *uploaders[3] = {};
        PresentQueue *presentQueue = nullptr;
        SharedRenderState *sharedRenderState = nullptr;
        RasterShaderCache *rasterShaderCache = nullptr;
        TextureCache *textureCache = nullptr;
        ShaderLibrary *shaderLibrary = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        WorkloadRenderer *renderer = nullptr;
        FrameClock *clock = &FrameClock::steady();
    };

    External ext;
    Workload workloads[RingSize];
    // freeCursor starts at 3: the slot behind slot 0 counts as finished.
    FrameRing ring{3};
    PublishedId processedWorkloadId;
    uint64_t lastPresentId = 0;
    bool idleActive = false;
    std::mutex idleMutex;
    std::condition_variable idleCondition;
    std::mutex workerMutex;
    std::mutex workloadMutex;
    // Read by both sides as they spin: on a line that neither writes while
    // they hand over.
    alignas(64) std::atomic<bool> running{false};
    std::atomic<bool> ubershadersOnly{false};
    std::atomic<bool> ubershadersVisible{false};
    alignas(64) ProfilingTimer rendererCpuTimer{120};
    ProfilingTimer rendererGpuTimer{120};
    ProfilingTimer matchingTimer{120};
    ProfilingTimer workloadTimer{120};
    // The current and previous frame's matching records.
    FrameMatching frameMatchings[2];
    uint32_t previousFrameIndex = 1;
    uint32_t currentFrameIndex = 0;
    // The frame rendering of the renderer's passes, made by setup when the
    // setup record names no renderer of its own.
    std::unique_ptr<WorkloadRenderer> ownRenderer;

    WorkloadQueue();
    // Stops both threads first (stop).
    ~WorkloadQueue() override;
    WorkloadQueue(const WorkloadQueue &) = delete;
    WorkloadQueue &operator=(const WorkloadQueue &) = delete;

    // Starts the workload and idle threads; throws std::system_error when a
    // thread cannot be started.
    void setup(const External &external);
    Workload &writeWorkload() override { return workloads[ring.writeCursor]; }
    uint32_t writeCursor() const override { return uint32_t(ring.writeCursor); }
    // Publishes the slot at writeCursor; polls while the ring is full.
    void advanceWriteCursor() override { ring.advanceWriteCursor(); }
    int32_t previousCursor() const { return ring.previousCursor(); }
    void repeatPrevious() override { ring.repeatPrevious(); }
    Workload *finishedPrevious(uint64_t lastId) override;
    bool finished(uint64_t id) override { return processedWorkloadId.latest.load() >= id || !running; }
    // Returns once the thread is between two workloads.
    void synchronize();
    void waitForWorkloadId(uint64_t id) { processedWorkloadId.waitFor(id, running); }
    uint64_t getProcessedWorkloadId() { return processedWorkloadId.get(); }
    void updateMultisampling();

    // Clears running and wakes every waiter of this queue, including those
    // on the shared present states; the threads end soon after.
    void requestStop();
    // requestStop, then joins both threads; safe to call again.
    void stop();

    // The frame counts and weights of one workload (steps of the schedule),
    // kept between workloads by the thread.
    struct Schedule {
        int64_t owedTime = 0;
        int64_t consumedTime = 0;
        uint32_t lastRate = 0;
        uint32_t lastTargetRate = 0;
        bool catchUpPending = false;

        // Frames for a workload of game rate `rate`; sets deltaTime.
        int64_t plan(bool interpolate, uint32_t rate, uint32_t targetRate, float &deltaTime);
        // Advances consumedTime by one frame and gives its two weights.
        void weights(uint32_t rate, uint32_t targetRate, float &previousWeight, float &currentWeight);
    };

    // The configuration for a VI view of width x height from the shared
    // state's settings (taken by the caller under the shared mutex).
    static WorkloadConfiguration computeConfiguration(const SharedRenderState &shared, uint32_t viWidth, uint32_t viHeight);

private:
    void threadLoop();
    void idleThreadLoop();
    // Returns the workload id to publish once workloadMutex is released (0:
    // none, or already published).
    uint64_t processWorkload(uint32_t cursor, WorkloadConfiguration &configuration, Schedule &schedule);
    // Recomputes the configuration when the shared settings' version or the
    // VI size moved since the last read.
    void updateConfiguration(WorkloadConfiguration &configuration, uint32_t viWidth, uint32_t viHeight);

    // What the configuration was last made of (workload thread only).
    bool configurationRead = false;
    uint64_t configurationVersion = 0;
    uint32_t configurationViWidth = 0;
    uint32_t configurationViHeight = 0;

    std::thread workloadThread;
    std::thread idleThread;
};

}  // namespace DLR
