/*
 * Loads textures on background threads, each with its own copy command list. queueStreamRequests
 * pushes requests on a shared stack; a thread pops one, reads the file, uploads the texture, waits
 * for the GPU and puts the result on streamResultQueue. streamMutex guards the request stack and
 * the count of active threads, while uploadMutex guards the results and their generation.
 * waitForAllStreamThreads watches the stack and the count to tell when the work is done.
 */
#include <chrono>
#include <cstdio>
#include <new>

#include "dlr/gpu_core/thread.h"
#include "dlr/textures/texture_decoding.h"
#include "stream_thread.h"

namespace DLR {

TextureCache::StreamThread::StreamThread(TextureCache *textureCache_) : textureCache(textureCache_) {
    worker = std::make_unique<RenderWorker>(textureCache->directWorker->device, "DLR Stream Worker",
                                            rhi::RenderCommandListType::COPY);
    // Started after the worker exists, since the new thread may need it at once.
    thread = std::make_unique<std::thread>(&StreamThread::loop, this);
}

TextureCache::StreamThread::~StreamThread() {
    {
        // Changing the flag under the mutex keeps a thread from testing it, missing the
        // notification and then sleeping for good.
        std::lock_guard lock(textureCache->streamMutex);
        running = false;
    }
    // The condition is shared by the stream threads, so all are woken; those still running test it
    // again and go back to sleep.
    textureCache->streamRequestStackChanged.notify_all();
    // The staging slot and worker are released only after the join, because a request in progress
    // still uses them.
    thread->join();
    thread.reset();
    stagingSlot.reset();
    worker.reset();
}

void TextureCache::StreamThread::loop() {
    Thread::setCurrentThreadName("DLR Stream");
    Thread::setCurrentThreadPriority(Thread::Priority::Low);
    // Kept across requests so its storage can be reused.
    std::vector<uint8_t> bytes;
    TextureCache &cache = *textureCache;
    while (running) {
        StreamRequest request;
        bool taken = false;
        {
            std::unique_lock lock(cache.streamMutex);
            // A waiting thread does not count as active, so the count must already include this
            // thread when the loop is entered. Raising it again under the same lock as the pop
            // means no one can see an empty stack while a taken request goes uncounted.
            cache.streamThreadsActive--;
            cache.streamRequestStackChanged.wait(lock, [&] { return !running || !cache.streamRequestStack.empty(); });
            cache.streamThreadsActive++;
            if (!cache.streamRequestStack.empty()) {
                // The newest request is served first. A thread woken to stop still takes one if
                // the stack is not empty, and leaves the loop after it.
                request = std::move(cache.streamRequestStack.back());
                cache.streamRequestStack.pop_back();
                taken = true;
            }
        }
        if (!taken || request.relativePath.empty()) {
            continue;
        }
        try {
            stream(request, bytes);
        } catch (const std::bad_alloc &) {
            // A declared size the machine cannot hold is dropped like a
            // missing file.
            fprintf(stderr, "Image %s is not loaded: out of memory\n", request.relativePath.c_str());
            bytes = {};
        }
    }
}

bool TextureCache::StreamThread::stream(const StreamRequest &request, std::vector<uint8_t> &bytes) {
    TextureCache &cache = *textureCache;
    const auto start = std::chrono::steady_clock::now();
    // Measures the size lookup and the read; decoding and upload are not included.
    auto elapsed = [&] {
        return uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    };
    FileSystem *fileSystem = request.fileSystem.get();
    const uint64_t size = fileSystem != nullptr ? fileSystem->getSize(request.relativePath) : 0;
    // A missing file system and a size of zero both end the request without a texture.
    if (size == 0) {
        cache.addStreamLoadTime(elapsed());
        return false;
    }
    bool loaded = false;
    try {
        bytes.resize(size);
        loaded = fileSystem->load(request.relativePath, bytes.data(), size);
    } catch (...) {
        // The time is counted even when the buffer or the read throws, and the exception goes on
        // to loop, which handles bad_alloc.
        cache.addStreamLoadTime(elapsed());
        throw;
    }
    cache.addStreamLoadTime(elapsed());
    if (!loaded) {
        return false;
    }

    rhi::RenderCommandList *list = worker->commandList.get();
    list->begin();
    std::unique_ptr<Texture> texture =
        loadTextureFromBytes(worker->device, list, bytes, stagingSlot, request.relativePath);
    // Closed before the null check, so that the next request can begin the list again even when
    // decoding failed.
    list->end();
    if (texture == nullptr) {
        return false;
    }
    worker->execute();
    // The copy has to finish before the texture is published and before the next request reuses
    // the staging slot and command list.
    worker->wait();

    StreamedTexture result;
    result.texture = std::move(texture);
    result.fileSystemIndex = request.fileSystemIndex;
    result.relativePath = request.relativePath;
    result.fromPreload = request.fromPreload;
    result.generation = request.generation;
    {
        // The generation is compared and the result queued under one lock, so the generation
        // cannot change between the two.
        std::lock_guard lock(cache.uploadMutex);
        // A result of packs cleared meanwhile is destroyed here.
        if (request.generation == cache.uploadGeneration) {
            cache.streamResultQueue.push_back(std::move(result));
        }
    }
    cache.uploadQueueChanged.notify_all();
    return true;
}

// Dropping empties only the stack; requests that threads have already taken are still waited for.
void TextureCache::waitForAllStreamThreads(bool dropPending) {
    if (dropPending) {
        std::lock_guard lock(streamMutex);
        streamRequestStack = {};
    }
    while (true) {
        {
            std::lock_guard lock(streamMutex);
            // Without stream threads nothing queued is ever served.
            if (streamThreadsActive <= 0 && (streamRequestStack.empty() || streamThreads.empty())) {
                return;
            }
        }
        // Sleeps with the mutex released, so the threads can take requests and update the count.
        Thread::sleepMilliseconds(1);
    }
}

void TextureCache::queueStreamRequests(std::vector<StreamRequest> requests) {
    if (requests.empty()) {
        return;
    }
    {
        std::lock_guard lock(streamMutex);
        for (StreamRequest &request : requests) {
            // Pushed in the given order and popped from the back, so the last request of the batch
            // is served first.
            streamRequestStack.push_back(std::move(request));
        }
    }
    streamRequestStackChanged.notify_all();
}

}  // namespace DLR
