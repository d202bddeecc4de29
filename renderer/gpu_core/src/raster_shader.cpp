/*
 * Makes the pipelines that draw triangles, in two ways. RasterShader::compile writes one draw
 * state into SPIR-V specialisation constants and builds a pipeline for that state alone.
 * RasterShaderUber builds a small fixed set of general pipelines on several threads, plus three
 * that blend noise over the image. Draws fall back on the general set when a specialised shader
 * cannot be made. waitForPipelineCreation must return before the general pipelines are fetched.
 */
#include "dlr/gpu_core/raster_shader.h"

#include <cstdio>

#include "dlr/gpu_core/texture_desc.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "dlr/gpu_core/raster_shader_uber.h"
#include "dlr/gpu_core/shader_library.h"
#include "embedded_program.h"
#include "post_blend_noise_add_frag.h"
#include "post_blend_noise_negative_frag.h"
#include "post_blend_noise_subtract_frag.h"
#include "raster_spec_bl_flat_frag.h"
#include "raster_spec_bl_flat_ms_frag.h"
#include "raster_spec_bl_frag.h"
#include "raster_spec_bl_ms_frag.h"
#include "raster_spec_flat_frag.h"
#include "raster_spec_flat_ms_frag.h"
#include "raster_spec_flat_vert.h"
#include "raster_spec_frag.h"
#include "raster_spec_ms_frag.h"
#include "raster_spec_vert.h"
#include "raster_uber_bl_frag.h"
#include "raster_uber_bl_ms_frag.h"
#include "raster_uber_frag.h"
#include "raster_uber_ms_frag.h"
#include "raster_uber_vert.h"
#include "rhi/rhi.h"

namespace DLR {

// Switches that force the failure paths: one discards a finished specialisation, the other leaves
// general pipeline 0 empty.
std::atomic<bool> RasterShaderTestSeam::failSpecialization{false};
std::atomic<bool> RasterShaderTestSeam::failFirstUberPipeline{false};

namespace {

using Module = EmbeddedProgram;

// Takes the array by reference because its length is part of the type; a pointer would lose the
// byte size.
template <size_t N>
Module module(const uint32_t (&words)[N]) {
    return embeddedProgram(words);
}

std::unique_ptr<rhi::RenderShader> createShader(rhi::RenderDevice *device, const void *data, uint64_t size) {
    return device->createShader(data, size, "main", rhi::RenderShaderFormat::SPIRV);
}

// Specialisation constant ids of the modules.
constexpr uint32_t OtherModeL = 0, OtherModeH = 1, ColorCombinerL = 2, ColorCombinerH = 3, FlagsValue = 4;

}  // namespace

// Parses the embedded modules once, so that each later compile only has to specialise them. The
// boundless row is for devices with descriptor indexing, and the choice must match the texture
// arrays of the pipeline layout.
RasterSpecializationModules::RasterSpecializationModules(bool boundless) {
    const Module pixelModules[2][4] = {
        {module(raster_spec_frag), module(raster_spec_ms_frag), module(raster_spec_flat_frag),
         module(raster_spec_flat_ms_frag)},
        {module(raster_spec_bl_frag), module(raster_spec_bl_ms_frag), module(raster_spec_bl_flat_frag),
         module(raster_spec_bl_flat_ms_frag)}};
    const Module *pixels = pixelModules[boundless ? 1 : 0];
    // Same order as the columns of pixelModules: plain, multisampled, flat, flat multisampled.
    SpirvShader *targets[4] = {&pixel, &pixelMS, &pixelFlat, &pixelFlatMS};
    bool parsed = vertex.parse(raster_spec_vert, sizeof(raster_spec_vert)) &&
                  vertexFlat.parse(raster_spec_flat_vert, sizeof(raster_spec_flat_vert));
    for (int i = 0; i < 4; i++) {
        // parse stands before parsed, so the remaining modules are still parsed after one has
        // failed.
        parsed = targets[i]->parse(pixels[i].words, pixels[i].size) && parsed;
    }
    if (!parsed) {
        fprintf(stderr, "RasterSpecializationModules: an embedded module could not be parsed.\n");
    }
}

RasterShader::RasterShader() = default;
RasterShader::~RasterShader() = default;

// Returns null when the device does not take SPIR-V, no modules are given or specialisation fails,
// and callers then keep using the ubershader. The pipeline layout is borrowed, not owned by the
// result.
std::unique_ptr<RasterShader> RasterShader::compile(rhi::RenderDevice *device, const ShaderDescription &description,
                                                    const rhi::RenderPipelineLayout *pipelineLayout,
                                                    rhi::RenderShaderFormat shaderFormat,
                                                    const rhi::RenderMultisampling &multisampling,
                                                    const RasterSpecializationModules *modules) {
    // Only SPIR-V has specialisation modules here; other devices draw with
    // the ubershader.
    if (shaderFormat != rhi::RenderShaderFormat::SPIRV || modules == nullptr) {
        return nullptr;
    }
    const bool smooth = (description.flags & RenderFlags::smoothShade) != 0;
    // The module choice and the pipeline state both come from this multisampling value, so the
    // shader variant agrees with the pipeline's sample count.
    const bool multisampled = multisampling.sampleCount > 1;
    const SpirvShader &vertexModule = smooth ? modules->vertex : modules->vertexFlat;
    const SpirvShader &pixelModule = smooth ? (multisampled ? modules->pixelMS : modules->pixel)
                                            : (multisampled ? modules->pixelFlatMS : modules->pixelFlat);

    // Reused by every compilation of this thread.
    thread_local std::vector<SpirvSpecConstant> constants(5);
    thread_local std::vector<uint8_t> vertexBytes, pixelBytes;
    // Paired by position with ids below: entry 2, for example, gives ccL to constant
    // ColorCombinerL.
    const uint32_t values[5] = {description.omL, description.omH, description.ccL, description.ccH,
                                description.flags};
    const uint32_t ids[5] = {OtherModeL, OtherModeH, ColorCombinerL, ColorCombinerH, FlagsValue};
    for (uint32_t i = 0; i < 5; i++) {
        constants[i].specId = ids[i];
        // Replaces the value left by this thread's previous compilation with one 32-bit word.
        constants[i].values.assign(1, values[i]);
    }
    // The vertex modules carry ids 0, 1 and 4 only.
    const SpirvSpecConstant vertexConstants[3] = {constants[0], constants[1], constants[4]};
    // The pixel module is not run if the vertex module fails, and either failure discards both.
    bool specialized = SpirvOptimizer::run(vertexModule, vertexConstants, 3, vertexBytes, true) &&
                       SpirvOptimizer::run(pixelModule, constants.data(), 5, pixelBytes, true);
    if (RasterShaderTestSeam::failSpecialization) {
        specialized = false;
    }
    if (!specialized) {
        fprintf(stderr, "RasterShader: specialising the shader %s failed; its draws keep the ubershader.\n",
                description.toString().c_str());
        return nullptr;
    }

    // Both shader objects are needed only while the pipeline is created, and are released when
    // this function returns.
    auto vertexShader = createShader(device, vertexBytes.data(), vertexBytes.size());
    auto pixelShader = createShader(device, pixelBytes.data(), pixelBytes.size());
    RasterPipelineRequest request;
    request.device = device;
    request.pipelineLayout = pipelineLayout;
    request.vertexShader = vertexShader.get();
    request.pixelShader = pixelShader.get();
    request.multisampling = multisampling;
    // Culling, depth and blending are fixed pipeline state that specialisation constants cannot
    // reach, so they are decoded from the same description here.
    fillRasterPipelineRequest(description, request);

    auto shader = std::make_unique<RasterShader>();
    shader->description = description;
    shader->device = device;
    shader->pipeline = createRasterPipeline(request);
    return shader;
}

// The ubershader set.

uint32_t RasterShaderUber::pipelineIndex(bool depthTest, bool depthWrite, bool coverageAdd) {
    // One bit per switch: test on, write off and coverage add on give 1 + 0 + 4 = 5. The
    // constructor decodes request numbers with the same bits.
    return uint32_t(depthTest) + 2 * uint32_t(depthWrite) + 4 * uint32_t(coverageAdd);
}

// Deals the requests out in turn. For eight requests, three lists hold 0, 3, 6, then 1, 4, 7, then
// 2, 5. Request 0 thus always opens list 0, which createPipelines relies on. A thread count of 0
// still gives one list.
std::vector<std::vector<uint32_t>> RasterShaderUber::distributeRequests(uint32_t threadCount) {
    const uint32_t lists = std::max(1u, std::min(threadCount, MaxThreads));
    std::vector<std::vector<uint32_t>> result(lists);
    // Request k is (depth test, depth write, coverage add) = the bits of k.
    for (uint32_t k = 0; k < PipelineCount; k++) {
        result[k % lists].push_back(k);
    }
    return result;
}

// Starts the threads and returns without waiting for them; only the noise pipelines are finished
// by then.
RasterShaderUber::RasterShaderUber(rhi::RenderDevice *device, rhi::RenderShaderFormat shaderFormat,
                                   const rhi::RenderMultisampling &multisampling, const ShaderLibrary &shaderLibrary,
                                   uint32_t threadCount) {
    if (shaderFormat != rhi::RenderShaderFormat::SPIRV) {
        fprintf(stderr, "RasterShaderUber: no programs for this device's shader format.\n");
        // With no threads to join, waiting and destruction return at once, and getPipeline returns
        // null.
        pipelinesCreated = true;
        return;
    }
    const rhi::RenderDeviceCapabilities &capabilities = device->getCapabilities();
    const bool boundless = capabilities.descriptorIndexing;
    const bool multisampled = multisampling.sampleCount > 1;
    const Module pixelModules[2][2] = {{module(raster_uber_frag), module(raster_uber_ms_frag)},
                                       {module(raster_uber_bl_frag), module(raster_uber_bl_ms_frag)}};
    const Module pixel = pixelModules[boundless ? 1 : 0][multisampled ? 1 : 0];
    vertexShader = createShader(device, raster_uber_vert, sizeof(raster_uber_vert));
    pixelShader = createShader(device, pixel.words, pixel.size);
    pipelineLayout = createRasterPipelineLayout(device, shaderLibrary, capabilities);

    // The requests hold plain pointers to the shaders and the layout, so those members must
    // outlive the threads.
    for (const std::vector<uint32_t> &indices : distributeRequests(threadCount)) {
        std::vector<RasterPipelineRequest> &list = jobLists.emplace_back();
        for (uint32_t k : indices) {
            RasterPipelineRequest &request = list.emplace_back();
            request.device = device;
            request.pipelineLayout = pipelineLayout.get();
            request.vertexShader = vertexShader.get();
            request.pixelShader = pixelShader.get();
            // Blending through the second shader output and unclipped depth are on in all of these
            // pipelines, so one pipeline serves many draw states and neither switch needs a bit in
            // the index.
            request.dualSourceBlend = true;
            request.noDepthClip = true;
            request.depthTest = (k & 1) != 0;
            request.depthWrite = (k & 2) != 0;
            request.coverageAdd = (k & 4) != 0;
            request.usesHDR = shaderLibrary.usesHDR;
            request.multisampling = multisampling;
        }
    }
    // Threads start only when all the lists exist, because growing jobLists could move lists a
    // running thread is reading. i is captured by value since the loop goes on changing it.
    for (uint32_t i = 0; i < jobLists.size(); i++) {
        threads.emplace_back([this, i] { createPipelines(i); });
    }

    // The noise pipelines: the ubershader's vertex program, blending the
    // noise onto the colour and leaving the stored alpha.
    const Module noisePrograms[3] = {module(post_blend_noise_add_frag), module(post_blend_noise_subtract_frag),
                                     module(post_blend_noise_negative_frag)};
    // Same order as noisePrograms: add, subtract, negative.
    std::unique_ptr<rhi::RenderPipeline> *noisePipelines[3] = {
        &postBlendNoiseAddPipeline, &postBlendNoiseSubtractPipeline, &postBlendNoiseNegativePipeline};
    for (int i = 0; i < 3; i++) {
        auto noiseShader = createShader(device, noisePrograms[i].words, noisePrograms[i].size);
        RasterPipelineRequest request;
        request.device = device;
        request.pipelineLayout = pipelineLayout.get();
        request.vertexShader = vertexShader.get();
        request.pixelShader = noiseShader.get();
        request.noDepthClip = true;
        request.usesHDR = shaderLibrary.usesHDR;
        request.multisampling = multisampling;
        RasterPipelineDesc desc;
        describeRasterPipeline(request, desc);
        // Replaces the blending from describeRasterPipeline, which left it disabled because this
        // request asks for neither dual source nor coverage blending.
        rhi::RenderBlendDesc &blend = desc.desc.renderTargetBlend[0];
        blend.blendEnabled = true;
        blend.srcBlend = rhi::RenderBlend::ONE;
        blend.dstBlend = rhi::RenderBlend::ONE;
        // REV_SUBTRACT takes the shader's colour from the stored one. With 0.5 stored and noise of
        // 0.1, the first pipeline gives 0.6 and the other two 0.4.
        blend.blendOp = i == 0 ? rhi::RenderBlendOperation::ADD : rhi::RenderBlendOperation::REV_SUBTRACT;
        blend.srcBlendAlpha = rhi::RenderBlend::ZERO;
        blend.dstBlendAlpha = rhi::RenderBlend::ONE;
        blend.blendOpAlpha = rhi::RenderBlendOperation::ADD;
        *noisePipelines[i] = device->createGraphicsPipeline(desc.desc);
    }
}

// Runs once on each thread. An index occurs in one list only, so the threads write different
// elements of pipelines and need no lock for them.
void RasterShaderUber::createPipelines(uint32_t list) {
    if (list != 0) {
        // Pipeline 0 is made first and alone.
        std::unique_lock lock(firstPipelineMutex);
        firstPipelineCondition.wait(lock, [this] { return firstPipelineDone; });
    }
    for (const RasterPipelineRequest &request : jobLists[list]) {
        const uint32_t index = pipelineIndex(request.depthTest, request.depthWrite, request.coverageAdd);
        if (index == 0) {
            // The lock is held while the pipeline is created, so the other threads cannot get past
            // their wait before it is done.
            std::unique_lock lock(firstPipelineMutex);
            if (!RasterShaderTestSeam::failFirstUberPipeline) {
                pipelines[0] = createRasterPipeline(request);
            }
            // Signalled whether or not the pipeline exists, so that every
            // thread ends.
            firstPipelineDone = true;
            // Unlocking first lets the woken threads take the mutex straight away.
            lock.unlock();
            firstPipelineCondition.notify_all();
        } else {
            pipelines[index] = createRasterPipeline(request);
        }
    }
}

// Any nonzero argument counts as set, so masked mode bits can be passed unshifted. The result is
// null where no pipeline was made. The threads fill the array without a lock, so call
// waitForPipelineCreation first.
rhi::RenderPipeline *RasterShaderUber::getPipeline(uint32_t depthTest, uint32_t depthWrite, uint32_t coverageAdd) const {
    return pipelines[pipelineIndex(depthTest != 0, depthWrite != 0, coverageAdd != 0)].get();
}

// Joins the threads, then frees what only they needed; the order matters because they read the job
// lists and shaders to the end. The layout and the pipelines stay. Later calls return at once, but
// the flag has no lock here, so two threads must not make the first call together.
void RasterShaderUber::waitForPipelineCreation() {
    if (pipelinesCreated) {
        return;
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    threads.clear();
    jobLists.clear();
    vertexShader.reset();
    pixelShader.reset();
    pipelinesCreated = true;
}

// Destroying a std::thread that is still joinable ends the program, so the threads are joined even
// if nobody waited for them.
RasterShaderUber::~RasterShaderUber() {
    waitForPipelineCreation();
}

}  // namespace DLR
