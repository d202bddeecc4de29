#pragma once
// The specialised shader cache: the ubershader set, the parsed
// specialisation modules and background threads that build one specialised
// shader per distinct shader description submitted. Drawing never waits for
// it: a description without a shader yet draws with the ubershader.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "dlr/gpu_core/raster_shader.h"
#include "dlr/gpu_core/raster_shader_uber.h"

namespace DLR {

class RasterShaderCache {
public:
    struct WorkerThread {
        std::thread thread;
        std::atomic<bool> running{false};
    };

    // Starts the compile threads at once; they wait for requests.
    RasterShaderCache(uint32_t specializedThreadCount, uint32_t uberThreadCount);
    ~RasterShaderCache();
    RasterShaderCache(const RasterShaderCache &) = delete;
    RasterShaderCache &operator=(const RasterShaderCache &) = delete;

    // A new ubershader set for the device and record, replacing the old one;
    // on SPIR-V devices the specialisation modules of the device's form.
    void setup(rhi::RenderDevice *device, rhi::RenderShaderFormat shaderFormat, const ShaderLibrary &shaderLibrary,
               const rhi::RenderMultisampling &multisampling);
    // Queues the description once until the next reset; a description whose
    // build failed stays requested, so it is not queued again every frame.
    void submit(const ShaderDescription &description);
    RasterShader *getSpecializedShader(const ShaderDescription &description);
    RasterShaderUber *getUberShader();
    uint32_t specializedShaderCount();
    // The descriptions waiting for a compile thread.
    size_t queuedCount();
    // Drops every pending request and returns once no compile thread is busy.
    void clearQueue();
    // Destroys every specialised shader and forgets every request.
    void resetSpecializedShaders();

private:
    void compileLoop(WorkerThread *worker);

    std::unique_ptr<RasterShaderUber> uberShader;
    std::unique_ptr<RasterSpecializationModules> specializationModules;
    std::deque<ShaderDescription> queue;
    std::mutex queueMutex;
    std::condition_variable queueCondition;
    int32_t activeThreadCount = 0;
    std::unordered_map<uint64_t, bool> requestedHashes;
    std::mutex requestedMutex;
    std::unordered_map<uint64_t, std::unique_ptr<RasterShader>> compiledShaders;
    std::mutex compiledMutex;
    std::list<std::unique_ptr<WorkerThread>> compileThreads;
    uint32_t specializedThreadCount;
    uint32_t uberThreadCount;
    rhi::RenderDevice *device = nullptr;
    rhi::RenderShaderFormat shaderFormat{};
    rhi::RenderMultisampling multisampling;
};

}  // namespace DLR
