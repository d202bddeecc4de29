#pragma once
// Moves growable CPU arrays into GPU buffers: submit stores the list and
// makes the buffers, the uploader's own thread copies the bytes into upload
// buffers, and the thread that owns a command list records the GPU copies
// between the barriers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dlr/gpu_core/render_worker.h"
#include "rhi/rhi.h"

namespace DLR {

// The destination of one array, owned by whoever owns the array.
struct BufferUploadTarget {
    std::unique_ptr<rhi::RenderBuffer> uploadBuffer;
    std::unique_ptr<rhi::RenderBuffer> gpuBuffer;
    std::vector<std::unique_ptr<rhi::RenderBufferFormattedView>> views;
    uint64_t capacity = 0;  // bytes of both buffers
};

struct BufferUpload {
    const void *data = nullptr;  // null: nothing to upload
    uint64_t begin = 0;          // first element to copy
    uint64_t end = 0;            // one past the last; also the elements the target must hold
    uint64_t stride = 0;         // bytes per element
    uint32_t bufferFlags = 0;
    std::vector<rhi::RenderFormat> viewFormats;
    BufferUploadTarget *target = nullptr;

    bool isDirty() const { return data != nullptr && begin < end; }
};

struct BufferUploader {
    static constexpr uint64_t CapacityStep = 256;

    explicit BufferUploader(rhi::RenderDevice *device);
    // Ends the thread at once; a list still pending is not copied.
    ~BufferUploader();
    BufferUploader(const BufferUploader &) = delete;
    BufferUploader &operator=(const BufferUploader &) = delete;

    // Stores a copy of the list and grows every target that needs it (a
    // regrown target is copied whole); returns before the bytes are copied.
    // A buffer that cannot be created skips its upload with one line on
    // standard error.
    void submit(RenderWorker *worker, const std::vector<BufferUpload> &uploads);
    // Record, in this order, around the caller's own work; no submit to this
    // uploader may come between its submit and these.
    void recordBarriersBeforeCopy(RenderWorker *worker);
    void recordCopies(RenderWorker *worker);
    void recordBarriersAfterCopy(RenderWorker *worker);
    // Returns once the last submitted list is copied.
    void waitForIdle();

    // max(256, 3/2 of needed) rounded up to a multiple of 256.
    static uint64_t capacityFor(uint64_t neededBytes);

private:
    void threadLoop();
    void recordBarriers(RenderWorker *worker, rhi::RenderBufferAccess access, rhi::RenderBarrierStage stage);

    std::thread thread;
    std::atomic<bool> running{true};
    bool pending = false;
    std::mutex uploadMutex;
    std::mutex idleMutex;
    std::condition_variable workCondition;
    std::condition_variable idleCondition;
    rhi::RenderDevice *device = nullptr;
    std::vector<BufferUpload> uploads;
};

}  // namespace DLR
