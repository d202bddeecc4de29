/*
 * Copies changed ranges of CPU arrays into GPU buffers by way of one upload-heap buffer per
 * target, with the memory copy done on a thread of its own. submit stores the batch, creates or
 * grows buffers and wakes the thread. The caller can record the barriers and copies of that batch
 * meanwhile. Only submit changes the stored list, so the record functions read it without the lock
 * and must not overlap a submit. The recorded copies read the upload buffers, so waitForIdle has
 * to return before they are executed.
 */
#include "dlr/gpu_core/buffer_uploader.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "dlr/gpu_core/thread.h"

namespace DLR {

// The thread starts in the body, when the mutexes and conditions its loop uses are already
// constructed.
BufferUploader::BufferUploader(rhi::RenderDevice *device_) : device(device_) {
    thread = std::thread(&BufferUploader::threadLoop, this);
}

BufferUploader::~BufferUploader() {
    {
        // Under the lock, so the thread cannot miss the wake-up between its
        // test and its wait.
        std::lock_guard lock(uploadMutex);
        running = false;
    }
    workCondition.notify_all();
    thread.join();
}

// Half as much again as needed, rounded up to a whole step, so that slowly growing data does not
// reallocate each time. A need of one step gives two steps, a need of two gives three, and a need
// of 0 still gives one.
uint64_t BufferUploader::capacityFor(uint64_t neededBytes) {
    uint64_t capacity = std::max<uint64_t>(CapacityStep, (3 * neededBytes) / 2);
    return (capacity + CapacityStep - 1) / CapacityStep * CapacityStep;
}

void BufferUploader::submit(RenderWorker *worker, const std::vector<BufferUpload> &list) {
    {
        std::lock_guard lock(uploadMutex);
        uploads = list;
        for (BufferUpload &upload : uploads) {
            BufferUploadTarget &target = *upload.target;
            const uint64_t needed = upload.stride * upload.end;
            // A target without a buffer gets one even when its upload is not dirty. Otherwise only
            // a dirty upload that outgrew the capacity reallocates, which drops the old pair, so
            // the GPU must have finished with it.
            if (target.gpuBuffer != nullptr && (!upload.isDirty() || target.capacity >= needed)) {
                continue;
            }
            // The views were made from the old buffer, so they go before it is replaced.
            target.views.clear();
            target.capacity = capacityFor(needed);
            rhi::RenderBufferDesc desc;
            desc.size = target.capacity;
            desc.heapType = rhi::RenderHeapType::UPLOAD;
            target.uploadBuffer = worker->device->createBuffer(desc);
            desc.heapType = rhi::RenderHeapType::DEFAULT;
            desc.flags = upload.bufferFlags;
            target.gpuBuffer = worker->device->createBuffer(desc);
            if (target.uploadBuffer == nullptr || target.gpuBuffer == nullptr) {
                std::fprintf(stderr, "BufferUploader: could not create buffers of %" PRIu64 " bytes; the upload is skipped\n",
                             target.capacity);
                // Dropping both buffers leaves no half-made pair, and the null gpuBuffer makes the
                // next submit of this target try again.
                target.uploadBuffer.reset();
                target.gpuBuffer.reset();
                target.capacity = 0;
                upload.data = nullptr;
                continue;
            }
            for (rhi::RenderFormat format : upload.viewFormats) {
                target.views.push_back(target.gpuBuffer->createBufferFormattedView(format));
            }
            // The new buffer holds none of the earlier elements, so the copy widens to start at
            // element 0.
            upload.begin = 0;
        }
        pending = true;
    }
    workCondition.notify_all();
}

void BufferUploader::threadLoop() {
    Thread::setCurrentThreadName("DLR Buffer");
    std::unique_lock lock(uploadMutex);
    while (running) {
        // The wait releases uploadMutex; during the copies it is held, so a submit blocks until
        // they end. A batch still pending when running turns false is dropped.
        workCondition.wait(lock, [this] { return !running || pending; });
        if (!running) {
            break;
        }
        for (const BufferUpload &upload : uploads) {
            if (!upload.isDirty()) {
                continue;
            }
            const uint64_t first = upload.begin * upload.stride;
            const uint64_t last = upload.end * upload.stride;
            rhi::RenderBuffer *buffer = upload.target->uploadBuffer.get();
            auto *mapped = static_cast<uint8_t *>(buffer->map(0, nullptr));
            if (mapped == nullptr) {
                std::fprintf(stderr, "BufferUploader: an upload buffer could not be mapped; its upload is skipped\n");
                continue;
            }
            // data points at element 0 of the array, not at the dirty range, so source and
            // destination share one offset: stride 16 with elements 10 to 12 copies bytes 160 to
            // 192.
            std::memcpy(mapped + first, static_cast<const uint8_t *>(upload.data) + first, last - first);
            const rhi::RenderRange written = {first, last};
            buffer->unmap(0, &written);
        }
        {
            // waitForIdle tests pending under this same mutex, so it cannot miss the notification
            // between its test and its wait.
            std::lock_guard idle(idleMutex);
            pending = false;
        }
        idleCondition.notify_all();
    }
}

void BufferUploader::recordBarriers(RenderWorker *worker, rhi::RenderBufferAccess access, rhi::RenderBarrierStage stage) {
    thread_local std::vector<rhi::RenderBufferBarrier> barriers;
    barriers.clear();
    for (const BufferUpload &upload : uploads) {
        if (upload.isDirty()) {
            barriers.emplace_back(upload.target->gpuBuffer.get(), access);
        }
    }
    if (!barriers.empty()) {
        worker->commandList->barriers(stage, barriers.data(), static_cast<uint32_t>(barriers.size()), nullptr, 0);
    }
}

void BufferUploader::recordBarriersBeforeCopy(RenderWorker *worker) {
    recordBarriers(worker, rhi::RenderBufferAccess::WRITE, rhi::RenderBarrierStage::COPY);
}

void BufferUploader::recordCopies(RenderWorker *worker) {
    for (const BufferUpload &upload : uploads) {
        if (!upload.isDirty()) {
            continue;
        }
        const uint64_t offset = upload.begin * upload.stride;
        const uint64_t size = (upload.end - upload.begin) * upload.stride;
        worker->commandList->copyBufferRegion({upload.target->gpuBuffer.get(), offset},
                                              {upload.target->uploadBuffer.get(), offset}, size);
    }
}

void BufferUploader::recordBarriersAfterCopy(RenderWorker *worker) {
    recordBarriers(worker, rhi::RenderBufferAccess::READ, rhi::RenderBarrierStage::ALL);
}

void BufferUploader::waitForIdle() {
    std::unique_lock lock(idleMutex);
    idleCondition.wait(lock, [this] { return !pending; });
}

}  // namespace DLR
