/*
 * Compiles specialized raster shaders on background threads while an uber shader, built in setup,
 * is available through getUberShader. Descriptions pass from submit through a shared queue to
 * compileLoop, which stores results by hash for getSpecializedShader. Separate mutexes guard the
 * requested hashes, the queue with the worker state, and the compiled map. setup must run before
 * the first submit, because workers use its device, formats and pipeline layout without a lock.
 */
#include "dlr/gpu_core/raster_shader_cache.h"

#include "dlr/gpu_core/thread.h"
#include "rhi/rhi.h"

namespace DLR {

RasterShaderCache::RasterShaderCache(uint32_t specializedThreadCount_, uint32_t uberThreadCount_)
    : specializedThreadCount(specializedThreadCount_), uberThreadCount(uberThreadCount_) {
    // Starts at the full count because a worker subtracts itself on reaching its first wait;
    // clearQueue would otherwise see idle workers too early.
    activeThreadCount = int32_t(specializedThreadCount);
    for (uint32_t i = 0; i < specializedThreadCount; i++) {
        // The thread keeps this raw pointer, so the worker lives on the heap, where growth of the
        // vector cannot move it.
        WorkerThread *worker = compileThreads.emplace_back(std::make_unique<WorkerThread>()).get();
        worker->running = true;
        worker->thread = std::thread([this, worker] { compileLoop(worker); });
    }
}

RasterShaderCache::~RasterShaderCache() {
    for (const std::unique_ptr<WorkerThread> &worker : compileThreads) {
        {
            std::lock_guard lock(queueMutex);
            // Changed under the queue mutex so that a worker cannot test the old value and then
            // block after the notification has passed.
            worker->running = false;
        }
        queueCondition.notify_all();
        worker->thread.join();
    }
}

void RasterShaderCache::setup(rhi::RenderDevice *device_, rhi::RenderShaderFormat shaderFormat_,
                              const ShaderLibrary &shaderLibrary, const rhi::RenderMultisampling &multisampling_) {
    device = device_;
    shaderFormat = shaderFormat_;
    multisampling = multisampling_;
    uberShader.reset();
    uberShader = std::make_unique<RasterShaderUber>(device, shaderFormat, multisampling, shaderLibrary, uberThreadCount);
    if (shaderFormat == rhi::RenderShaderFormat::SPIRV) {
        specializationModules = std::make_unique<RasterSpecializationModules>(device->getCapabilities().descriptorIndexing);
    }
}

void RasterShaderCache::submit(const ShaderDescription &description) {
    const uint64_t hash = description.hash();
    {
        std::lock_guard lock(requestedMutex);
        // A new hash is inserted as false, so the first request goes on and a repeat returns
        // early.
        bool &requested = requestedHashes[hash];
        if (requested) {
            return;
        }
        requested = true;
    }
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(description);
    }
    queueCondition.notify_all();
}

void RasterShaderCache::compileLoop(WorkerThread *worker) {
    Thread::setCurrentThreadName("DLR Shader");
    Thread::setCurrentThreadPriority(Thread::Priority::Idle);
    while (worker->running) {
        ShaderDescription description;
        bool taken = false;
        {
            std::unique_lock lock(queueMutex);
            // Counted as idle only while waiting. Both changes happen under queueMutex, so taking
            // an entry and becoming active are one step to clearQueue.
            activeThreadCount--;
            queueCondition.wait(lock, [&] { return !worker->running || !queue.empty(); });
            activeThreadCount++;
            if (!queue.empty() && worker->running) {
                description = queue.front();
                queue.pop_front();
                taken = true;
            }
        }
        if (!taken) {
            continue;
        }
        std::unique_ptr<RasterShader> shader =
            RasterShader::compile(device, description, uberShader->pipelineLayout.get(), shaderFormat, multisampling,
                                  specializationModules.get());
        // The hash stays marked as requested, so a failed description is not tried again until
        // resetSpecializedShaders.
        if (shader == nullptr) {
            continue;
        }
        std::lock_guard lock(compiledMutex);
        compiledShaders[description.hash()] = std::move(shader);
    }
    std::lock_guard lock(queueMutex);
    activeThreadCount--;
}

// Returns null until the compile has finished. The cache keeps ownership, and
// resetSpecializedShaders invalidates the pointer.
RasterShader *RasterShaderCache::getSpecializedShader(const ShaderDescription &description) {
    const uint64_t hash = description.hash();
    std::lock_guard lock(compiledMutex);
    auto it = compiledShaders.find(hash);
    return it != compiledShaders.end() ? it->second.get() : nullptr;
}

RasterShaderUber *RasterShaderCache::getUberShader() {
    return uberShader.get();
}

uint32_t RasterShaderCache::specializedShaderCount() {
    std::lock_guard lock(compiledMutex);
    return uint32_t(compiledShaders.size());
}

size_t RasterShaderCache::queuedCount() {
    std::lock_guard lock(queueMutex);
    return queue.size();
}

// Drops waiting entries, then spins until running compiles end: with three workers and one
// compiling the count is 1, and it returns at 0.
void RasterShaderCache::clearQueue() {
    {
        std::lock_guard lock(queueMutex);
        queue.clear();
    }
    while (true) {
        {
            std::lock_guard lock(queueMutex);
            if (activeThreadCount <= 0) {
                return;
            }
        }
        std::this_thread::yield();
    }
}

void RasterShaderCache::resetSpecializedShaders() {
    {
        std::lock_guard lock(compiledMutex);
        compiledShaders.clear();
    }
    std::lock_guard lock(requestedMutex);
    requestedHashes.clear();
}

}  // namespace DLR
