#pragma once
// The ubershader set: eight pipelines of the ubershader programs, one per
// depth-test, depth-write and coverage-add state, made on creation threads
// from start-up, and the three post-blend noise pipelines.
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dlr/gpu_core/raster_pipeline.h"
#include "dlr/shaders/spirv_optimizer.h"

namespace DLR {

struct ShaderLibrary;

// The six specialisation modules of one descriptor form, parsed once.
struct RasterSpecializationModules {
    SpirvShader vertex, vertexFlat, pixel, pixelMS, pixelFlat, pixelFlatMS;

    // The boundless form for devices with descriptor indexing, else the
    // small-array form.
    explicit RasterSpecializationModules(bool boundless);
};

// Failures forced by tests: the optimiser's result, pipeline 0 of the set.
struct RasterShaderTestSeam {
    static std::atomic<bool> failSpecialization;
    static std::atomic<bool> failFirstUberPipeline;
};

struct RasterShaderUber {
    static constexpr uint32_t PipelineCount = 8;
    static constexpr uint32_t MaxThreads = 8;

    std::array<std::unique_ptr<rhi::RenderPipeline>, PipelineCount> pipelines;
    std::unique_ptr<rhi::RenderPipeline> postBlendNoiseAddPipeline;
    std::unique_ptr<rhi::RenderPipeline> postBlendNoiseSubtractPipeline;
    std::unique_ptr<rhi::RenderPipeline> postBlendNoiseNegativePipeline;
    std::unique_ptr<rhi::RenderPipelineLayout> pipelineLayout;
    std::unique_ptr<rhi::RenderShader> vertexShader;
    std::unique_ptr<rhi::RenderShader> pixelShader;
    std::vector<std::vector<RasterPipelineRequest>> jobLists;
    std::vector<std::thread> threads;
    std::mutex firstPipelineMutex;
    std::condition_variable firstPipelineCondition;
    bool firstPipelineDone = false;
    bool pipelinesCreated = false;

    // Returns at once; the eight pipelines are made on up to eight threads.
    RasterShaderUber(rhi::RenderDevice *device, rhi::RenderShaderFormat shaderFormat,
                     const rhi::RenderMultisampling &multisampling, const ShaderLibrary &shaderLibrary,
                     uint32_t threadCount);
    ~RasterShaderUber();
    RasterShaderUber(const RasterShaderUber &) = delete;
    RasterShaderUber &operator=(const RasterShaderUber &) = delete;

    // Each argument 0 or 1; valid once waitForPipelineCreation returned.
    rhi::RenderPipeline *getPipeline(uint32_t depthTest, uint32_t depthWrite, uint32_t coverageAdd) const;
    // Joins the creation threads once; later calls return at once.
    void waitForPipelineCreation();

    // The pipeline index of request k and the job lists of that many
    // threads (at most eight), as indices.
    static uint32_t pipelineIndex(bool depthTest, bool depthWrite, bool coverageAdd);
    static std::vector<std::vector<uint32_t>> distributeRequests(uint32_t threadCount);

private:
    void createPipelines(uint32_t list);
};

}  // namespace DLR
