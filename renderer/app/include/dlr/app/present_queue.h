#pragma once
// The ring of four screen updates between the display-list thread and the
// "DLR Present" thread, which owns the swap chain: it picks the image the VI
// shows, draws it and the UI overlay into the next swap-chain texture,
// presents at the target rate and follows window resizes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dlr/app/frame_clock.h"
#include "dlr/app/frame_ring.h"
#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/frame/framebuffer_operation.h"
#include "dlr/frame/frame_records.h"
#include "dlr/framebuffers/framebuffer.h"
#include "dlr/framebuffers/render_target.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/gpu_core/timer.h"
#include "dlr/state/configurations.h"
#include "dlr/state/shared_render_state.h"
#include "dlr/state/user_configuration.h"
#include "dlr/tools/inspector.h"
#include "rhi/rhi.h"

union SDL_Event;

namespace DLR {

struct ShaderLibrary;
struct WorkloadQueue;

// What the present thread asks of the application's window.
struct PresentWindow {
    virtual ~PresentWindow() = default;
    // True once per change of the window's position.
    virtual bool windowMoved() = 0;
    virtual void detectRefreshRate() = 0;
    virtual uint32_t getRefreshRate() = 0;
};

// The image of one presented frame: a render target's resolved or
// downsampled texture at its size.
struct PresentImage {
    rhi::RenderTexture *texture = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    float2 resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleFactor = 1;
    rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
};

struct PresentQueue;

// The GPU work of a present that lives with the framebuffer renderer and the
// VI renderer.
struct PresentRenderer {
    virtual ~PresentRenderer() = default;
    // The record's framebuffer operations, before anything is picked; called
    // under the queue's changePoolMutex.
    virtual void performOperations(const std::vector<FramebufferOperation> &operations, FramebufferChangePool &pool) = 0;
    // Copies a framebuffer last written as depth into its colour target.
    virtual void copyFromTarget(RenderTarget *target, RenderTarget *source, const Framebuffer &framebuffer) = 0;
    // The RDRAM path: a target holding the record's RAM image of
    // width x height pixels; null when there is none.
    virtual RenderTarget *targetFromRAM(const VI &vi, const std::vector<uint8_t> &ramImage, uint32_t width, uint32_t height) = 0;
    // Records into commandList what makes target showable and gives the image.
    virtual PresentImage prepareImage(rhi::RenderCommandList *commandList, RenderTarget *target) = 0;
    // Draws the image as the VI shows it into the bound swap-chain framebuffer.
    virtual void renderVI(rhi::RenderCommandList *commandList, const PresentImage &image, const VI &vi,
                          UserConfiguration::Filtering filtering, bool removeBlackBorders) = 0;
};

struct PresentQueue final : PresentProducer {
    static constexpr uint32_t RingSize = 4;

    struct External {
        PresentWindow *appWindow = nullptr;
        rhi::RenderDevice *device = nullptr;
        rhi::RenderSwapChain *swapChain = nullptr;
        RenderWorker *worker = nullptr;
        WorkloadQueue *workloadQueue = nullptr;
        SharedRenderState *sharedRenderState = nullptr;
        ShaderLibrary *shaderLibrary = nullptr;
        UserConfiguration::GraphicsAPI graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
        bool usePresentWait = false;
        PresentRenderer *renderer = nullptr;
        FrameClock *clock = &FrameClock::steady();
    };

    using Present = PresentRecord;

    External ext;
    Present presents[RingSize];
    // freeCursor starts at 0: three records can wait before the producer does.
    FrameRing ring{0};
    PublishedId presentedId;
    std::mutex presentMutex;
    std::atomic<bool> running{false};
    std::recursive_mutex inspectorMutex;
    std::vector<std::unique_ptr<rhi::RenderFramebuffer>> swapChainFramebuffers;
    std::unique_ptr<rhi::RenderCommandSemaphore> acquireSemaphore;
    std::vector<std::unique_ptr<rhi::RenderCommandSemaphore>> releaseSemaphores;
    // The developer inspector, drawn over every presented frame; set by the
    // thread that builds it (showInspector) under inspectorMutex, and taken
    // out only by removeInspector.
    std::unique_ptr<Inspector> inspector;
    // Under inspectorMutex: whether F1 asked for the inspector, also while it
    // is still being built.
    bool inspectorWanted = false;
    // Under inspectorMutex: the inspector whose frame the GPU may still be
    // drawing, and one taken out, which the present thread ends once that
    // frame ended.
    Inspector *drawnInspector = nullptr;
    std::unique_ptr<Inspector> retiredInspector;
    // Under inspectorMutex: one built, whose window the present thread
    // attaches before it is shown.
    std::unique_ptr<Inspector> readyInspector;
    ProfilingTimer presentTimer{120};
    int64_t lastPresentTime = 0;  // clock nanoseconds of the last present; 0 before the first
    VIHistory viHistory;
    // The present rendering of the renderer's passes, made by setup when the
    // setup record names no renderer of its own.
    std::unique_ptr<PresentRenderer> ownRenderer;

    PresentQueue() = default;
    // Stops the thread first (stop).
    ~PresentQueue() override;
    PresentQueue(const PresentQueue &) = delete;
    PresentQueue &operator=(const PresentQueue &) = delete;

    // Starts the present thread; throws std::system_error when it cannot.
    void setup(const External &external);
    Present &writePresent() override { return presents[ring.writeCursor]; }
    void advanceWriteCursor() override { ring.advanceWriteCursor(); }
    bool hasWaitingPresent() override { return ring.hasPending(); }
    int32_t previousCursor() const { return ring.previousCursor(); }
    void repeatPrevious() override { ring.repeatPrevious(); }
    Present *finishedPrevious(uint64_t lastId) override;
    bool finished(uint64_t id) override { return presentedId.latest.load() >= id || !running; }
    // Returns once the thread is between two records.
    void synchronize();
    void waitForPresentId(uint64_t id) { presentedId.waitFor(id, running); }
    uint64_t getPresentedId() { return presentedId.get(); }

    // Has make build the inspector on a thread of its own, outside
    // inspectorMutex (its set-up waits for the GPU); the present thread
    // attaches its window and makes it this queue's under the lock, calling
    // shown there. An unusable one is dropped. Returns at once.
    void showInspector(std::function<std::unique_ptr<Inspector>()> make, std::function<void()> shown);
    // Takes the inspector out, or cancels one still being built, without
    // waiting for the GPU: the present thread ends it between two presents,
    // so that its buffers outlive their use.
    void removeInspector();

    // Clears running and wakes every waiter of this queue, including those
    // on the shared present states.
    void requestStop();
    // requestStop, then joins the threads; safe to call again.
    void stop();

private:
    void threadLoop();
    void present(Present &record, bool &swapChainValid);
    void skipPresent(const Present &record);
    void ensureReleaseSemaphores();
    void drainWorker();
    void inspectorFrameEnded();
    // Has the present thread serve the inspector between two presents.
    void askPresentThread();
    void serveInspector();
    void endInspector(std::unique_ptr<Inspector> &ended);
    void buildInspector(const std::function<std::unique_ptr<Inspector>()> &make, const std::function<void()> &shown);

    std::thread presentThread;
    // Under inspectorMutex: the thread of showInspector, and whether it still
    // builds; a retired inspector's end is told on inspectorChanged.
    std::thread inspectorBuilder;
    bool inspectorBuilding = false;
    std::condition_variable_any inspectorChanged;
    // Under inspectorMutex: what shows the built inspector; and an inspector
    // waits for the present thread (set under the ring's mutex too).
    std::function<void()> inspectorShown;
    std::atomic<bool> inspectorErrand{false};
};

// Stops the workload and present threads together, before either queue is
// destroyed: each can be waiting inside the other queue.
void stopFrameThreads(WorkloadQueue &workloadQueue, PresentQueue &presentQueue);

}  // namespace DLR
