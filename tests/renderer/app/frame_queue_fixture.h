// Stand-ins around the frame queues for CPU tests: a clock the test moves, a
// frame renderer that records what it was asked, a present renderer whose VI
// drawing is a clear, and a swap chain of recording textures that can fail.
#pragma once

#include <atomic>
#include <condition_variable>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dlr/app/present_queue.h"
#include "dlr/app/workload_queue.h"
#include "recording_render.h"

namespace frame_queue_test {

// Time stands still unless a test moves it; waits jump to their deadline.
struct FakeClock : DLR::FrameClock {
    // Guards now and waits, which queue threads and the test thread both touch through the methods
    // below.
    std::mutex mutex;
    int64_t now = 1000000000;
    // Each requested deadline in call order, including those that had already passed.
    std::vector<int64_t> waits;

    int64_t nowNanoseconds() override {
        std::lock_guard lock(mutex);
        return now;
    }
    void waitUntilNanoseconds(int64_t deadline) override {
        std::lock_guard lock(mutex);
        waits.push_back(deadline);
        // The maximum keeps time from running backwards. With now at 1000000000, a deadline of
        // 1016000000 jumps there, and a later wait for 1010000000 returns with now unchanged. The
        // call never blocks.
        now = std::max(now, deadline);
    }
    void advanceMicroseconds(int64_t us) {
        std::lock_guard lock(mutex);
        now += us * 1000;
    }
};

// A gate a thread waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable condition;
    // Starts open, so a test that does not care about the gate never stops a thread.
    bool open = true;
    int waiting = 0;

    // Needs no notify, since closing can only make the predicate in pass() false. A thread that
    // release() woke but that has not yet rechecked open goes back to waiting.
    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        // Notifies after the inner scope has dropped the mutex, so woken threads do not run
        // straight into a held lock.
        condition.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex);
        waiting++;
        // waitForWaiter() sleeps on the same condition as the threads held here, so the new count
        // has to be announced, and to all of them, because notify_one could wake the wrong kind.
        condition.notify_all();
        // Waiting gives up the mutex, which lets release() take it. A thread held here cannot
        // return until release() is called.
        condition.wait(lock, [&] { return open; });
        waiting--;
    }
    // Call close() first. Through an open gate, pass() raises and lowers the count without giving
    // up the mutex, so this would never see it above zero and would keep blocking.
    void waitForWaiter() {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return waiting > 0; });
    }
};

// Filled by position in renderFrame, so the order of the fields matters. The target is a plain
// pointer that owns nothing.
struct RecordedFrame {
    uint64_t workloadId;
    uint32_t frameIndex, frameCount;
    float previousWeight, currentWeight, deltaTime;
    const DLR::RenderTarget *target;
    uint32_t targetNumber;
};

// Frame matching by the real matcher over the queue's records; the frames
// are recorded, and onFrame runs for each (under the queue's workerMutex).
struct RecordingFrameRenderer : DLR::WorkloadRenderer {
    // Guards frames, groupedCursors and matchCount. It is not held during matching, at the gate or
    // in onFrame, so a test can call taken() while a frame is stopped.
    std::mutex mutex;
    std::vector<RecordedFrame> frames;
    std::vector<uint32_t> groupedCursors;
    uint32_t matchCount = 0;
    Gate gate;
    FakeClock *clock = nullptr;
    int64_t frameMicroseconds = 0;  // moved on the fake clock per frame
    // While null, grouping and matching only record the call, and matchFrom returns default flags.
    DLR::WorkloadQueue *queue = nullptr;
    DLR::FrameMatcher matcher;
    std::array<DLR::DeltaUploadTargets, 4> deltaTargets = {};
    std::function<void(const DLR::WorkloadFrame &)> onFrame;

    void groupProjections(uint32_t frameIndex, DLR::Workload &, uint32_t cursor) override {
        if (queue != nullptr) {
            // The matcher takes an array of cursors; the address of the parameter with a count of
            // 1 passes just this one.
            matcher.groupProjections(queue->frameMatchings[frameIndex], *queue, &cursor, 1);
        }
        std::lock_guard lock(mutex);
        groupedCursors.push_back(cursor);
    }
    DLR::FrameMatchingFlags matchFrom(uint32_t currentFrameIndex, uint32_t previousFrameIndex, DLR::Workload &) override {
        DLR::FrameMatchingFlags flags;
        if (queue != nullptr) {
            flags = matcher.matchFrom(queue->frameMatchings[currentFrameIndex], queue->ext.worker, *queue,
                                      queue->frameMatchings[previousFrameIndex], queue->ext.uploaders[1], deltaTargets);
        }
        std::lock_guard lock(mutex);
        matchCount++;
        return flags;
    }
    void renderFrame(const DLR::WorkloadFrame &frame) override {
        // The gate comes before everything else, so a frame held here has not run onFrame, moved
        // the clock or entered frames.
        gate.pass();
        if (onFrame) {
            onFrame(frame);
        }
        // Advances before the frame is recorded, so whoever sees the frame in the list also finds
        // its time already spent.
        if (clock != nullptr) {
            clock->advanceMicroseconds(frameMicroseconds);
        }
        std::lock_guard lock(mutex);
        frames.push_back({frame.workload->workloadId, frame.frameIndex, frame.frameCount, frame.previousWeight,
                          frame.currentWeight, frame.deltaTime, frame.target, frame.targetNumber});
    }
    void clearRenderFramebuffers() override {}
    void updateMultisampling() override {}

    // Returns a copy and leaves the list as it is, so a later call gives the earlier frames again
    // followed by the new ones.
    std::vector<RecordedFrame> taken() {
        std::lock_guard lock(mutex);
        return frames;
    }
};

// The VI drawing stands in as a clear of the image's whole rectangle.
struct ClearingPresentRenderer : DLR::PresentRenderer {
    // Atomic because renderVI counts without taking the mutex.
    std::atomic<uint32_t> viRenders{0};
    std::unique_ptr<rhi::RenderTexture> image;

    void performOperations(const std::vector<DLR::FramebufferOperation> &, DLR::FramebufferChangePool &) override {}
    void copyFromTarget(DLR::RenderTarget *, DLR::RenderTarget *, const DLR::Framebuffer &) override {}
    DLR::RenderTarget *targetFromRAM(const DLR::VI &, const std::vector<uint8_t> &, uint32_t, uint32_t) override {
        return nullptr;
    }
    // Notes the target and then reads its texture and size, so target must not be null.
    DLR::PresentImage prepareImage(rhi::RenderCommandList *, DLR::RenderTarget *target) override {
        std::lock_guard lock(mutex);
        prepared.push_back(target);
        return {target->getResolvedTexture(), target->width, target->height};
    }
    std::vector<const DLR::RenderTarget *> preparedTargets() {
        std::lock_guard lock(mutex);
        return prepared;
    }

    std::mutex mutex;
    std::vector<const DLR::RenderTarget *> prepared;
    void renderVI(rhi::RenderCommandList *list, const DLR::PresentImage &, const DLR::VI &, DLR::UserConfiguration::Filtering,
                  bool) override {
        viRenders++;
        list->clearColor(0, rhi::RenderColor{0.2f, 0.4f, 0.6f, 1.0f});
    }
};

struct FakePresentWindow : DLR::PresentWindow {
    std::atomic<uint32_t> rate{60};
    bool windowMoved() override { return false; }
    void detectRefreshRate() override {}
    uint32_t getRefreshRate() override { return rate; }
};

struct FakeSwapChain : rhi::RenderSwapChain {
    std::mutex mutex;
    std::vector<std::unique_ptr<rhi_test::RecordingTexture>> textures;
    uint32_t width = 640, height = 480;
    uint32_t nextIndex = 0;
    uint32_t presents = 0;
    uint32_t acquires = 0;
    uint32_t resizes = 0;
    uint32_t failPresents = 0;  // the next n presents fail
    uint32_t failResizes = 0;   // the next n resizes fail
    bool resizeNeeded = false;
    bool empty = false;
    std::atomic<uint32_t> refreshRate{0};

    explicit FakeSwapChain(rhi_test::CallLog *log) {
        // Two textures, matching the modulo 2 in acquireTexture.
        for (int i = 0; i < 2; i++) {
            rhi::RenderTextureDesc desc;
            desc.width = width;
            desc.height = height;
            textures.push_back(std::make_unique<rhi_test::RecordingTexture>(log, desc));
        }
    }
    // Failed attempts count too: with failPresents at 2, three calls return false, false, true and
    // presents ends at 3.
    bool present(uint32_t, rhi::RenderCommandSemaphore **, uint32_t) override {
        std::lock_guard lock(mutex);
        presents++;
        if (failPresents > 0) {
            failPresents--;
            return false;
        }
        return true;
    }
    void wait() override {}
    bool resize() override {
        std::lock_guard lock(mutex);
        resizes++;
        if (failResizes > 0) {
            failResizes--;
            return false;
        }
        // Reached only on success, so a failed resize leaves the request standing. The size and
        // the textures stay as they were.
        resizeNeeded = false;
        return true;
    }
    bool needsResize() const override { return resizeNeeded; }
    void setVsyncEnabled(bool) override {}
    bool isVsyncEnabled() const override { return false; }
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }
    rhi::RenderTexture *getTexture(uint32_t index) override { return textures[index].get(); }
    uint32_t getTextureCount() const override { return static_cast<uint32_t>(textures.size()); }
    bool acquireTexture(rhi::RenderCommandSemaphore *, uint32_t *index) override {
        std::lock_guard lock(mutex);
        acquires++;
        *index = nextIndex;
        // Advances after the index is handed out, so callers get 0, 1, 0, 1.
        nextIndex = (nextIndex + 1) % 2;
        return true;
    }
    rhi::RenderWindow getWindow() const override { return {}; }
    bool isEmpty() const override { return empty; }
    uint32_t getRefreshRate() const override { return refreshRate; }

    uint32_t presentCount() {
        std::lock_guard lock(mutex);
        return presents;
    }
};

// Both queues with their threads on the recording device and the stand-ins.
struct FrameThreads {
    // Declared first because the swap chain and the worker take its address when constructed.
    // Members are destroyed in reverse order, so the queues go before the objects they point to.
    rhi_test::RecordingDevice device;
    FakeSwapChain swapChain{&device.log};
    DLR::RenderWorker worker{&device, "Present Graphics", rhi::RenderCommandListType::DIRECT};
    DLR::SharedRenderState shared;
    RecordingFrameRenderer frameRenderer;
    ClearingPresentRenderer presentRenderer;
    FakeClock clock;
    DLR::WorkloadQueue workloadQueue;
    DLR::PresentQueue presentQueue;

    void start() {
        // Turns on real matching in the renderer. Its clock stays null here, so frameMicroseconds
        // has no effect until a test sets frameRenderer.clock.
        frameRenderer.queue = &workloadQueue;
        DLR::WorkloadQueue::External workloadExternal;
        workloadExternal.device = &device;
        workloadExternal.presentQueue = &presentQueue;
        workloadExternal.sharedRenderState = &shared;
        workloadExternal.renderer = &frameRenderer;
        workloadExternal.clock = &clock;
        workloadQueue.setup(workloadExternal);
        DLR::PresentQueue::External presentExternal;
        presentExternal.device = &device;
        presentExternal.swapChain = &swapChain;
        presentExternal.worker = &worker;
        presentExternal.workloadQueue = &workloadQueue;
        presentExternal.sharedRenderState = &shared;
        presentExternal.renderer = &presentRenderer;
        presentExternal.clock = &clock;
        presentQueue.setup(presentExternal);
    }
    // The body runs before any member is destroyed, so the threads are stopped while the
    // renderers, clock and device still exist.
    ~FrameThreads() { DLR::stopFrameThreads(workloadQueue, presentQueue); }
};

// A visible 16-bit VI of 320 x 240 pixels showing the framebuffer at address.
inline DLR::VI visibleVI(uint32_t address) {
    DLR::VI vi;
    vi.status = 2;
    vi.width = 320;
    // One line into the image: 320 pixels of 2 bytes are 640 bytes, so address 0x100000 gives
    // 0x100280.
    vi.origin = address + 640;
    // Start 108 in the high half and end 748 in the low half span 640 units; the horizontal scale
    // 0x200, one half with 10 fraction bits, turns them into 320 pixels.
    vi.hRegion = (108u << 16) | 748u;
    vi.vRegion = (37u << 16) | 511u;
    vi.xTransform = 0x200;
    vi.yTransform = 0x400;
    return vi;
}

// Gives the workload one drawn pair at address and, with displayed, a
// framebuffer there that the present thread showed.
inline void addDisplayedPair(DLR::Workload &workload, DLR::SharedRenderState &shared, uint32_t address, bool displayed) {
    workload.framebufferPairs.resize(1);
    DLR::FramebufferPair &pair = workload.framebufferPairs[0];
    // resize(1) keeps an existing first pair when the workload is reused, so its old state has to
    // be cleared before the fields are set.
    pair.reset();
    pair.colorAddress = address;
    pair.colorWidth = 320;
    pair.colorSiz = 2;
    pair.drawCallCount = 2;
    // The rectangle has two fraction bits, hence the factor 4: 320 x 240 pixels become 1280 x 960.
    pair.drawColorArea = DLR::FixedRect(0, 0, 320 * 4, 240 * 4);
    workload.framebufferPairCount = 1;
    // Held to the end of the function, as the reference into the shared manager is still written
    // below.
    std::lock_guard lock(shared.framebufferMutex);
    DLR::Framebuffer &framebuffer = shared.framebufferManager.get(address, 2, 320, 240);
    // The framebuffer is fetched in both cases, and false also clears a mark left by an earlier
    // call.
    framebuffer.presented = displayed ? 1 : 0;
}

}  // namespace frame_queue_test
