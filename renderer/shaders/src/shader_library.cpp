/*
 * Creates the compute pipelines for framebuffer upload and readback from embedded SPIR-V words.
 * setupCommonShaders describes the descriptor sets with set objects made without a device and
 * hands them to createComputeEntry, which fills one entry with a pipeline layout and then a
 * pipeline built on it. The entries stay as they were when the interface's shader format is not
 * SPIR-V.
 */
#include "dlr/shaders/shader_library.h"

#include <cstdio>
#include <initializer_list>

#include "dlr/shaders/framebuffer_descriptor_sets.h"
#include "fb_readback_color_comp.h"
#include "fb_readback_depth_comp.h"
#include "fb_readback_depth_ms_comp.h"
#include "fb_upload_comp.h"
#include "fb_upload_compare_comp.h"
#include "fb_upload_count_clear_comp.h"

namespace DLR {

namespace {

struct Program {
    const uint32_t *words;
    uint64_t size;
};

// Takes the array by reference so that sizeof gives the bytes of the whole array; a pointer would
// not compile here.
template <size_t N>
Program program(const uint32_t (&words)[N]) {
    return {words, sizeof(words)};
}

// One compute entry: the layout from the sets (in set order) and an optional
// push-constant block, then the pipeline.
void createComputeEntry(rhi::RenderDevice *device, ShaderLibrary::Entry &entry, Program code,
                        std::initializer_list<const DescriptorSetBase *> sets, uint32_t pushConstantSize) {
    rhi::PipelineLayoutBuilder builder;
    builder.begin();
    // The position in the list becomes the set number, so swapping two sets would put them under
    // numbers the program does not expect.
    for (const DescriptorSetBase *set : sets) {
        builder.addDescriptorSetLayout(set->getDescriptorSetDesc());
    }
    if (pushConstantSize > 0) {
        builder.addPushConstantRange(0, 0, pushConstantSize, rhi::RenderShaderStageFlag::COMPUTE);
    }
    builder.end();
    entry.layout = builder.create(device);

    std::unique_ptr<rhi::RenderShader> shader =
        device->createShader(code.words, code.size, "main", rhi::RenderShaderFormat::SPIRV);
    rhi::RenderComputePipelineDesc desc;
    // The entry owns the layout, which has to exist before the pipeline that refers to it. The
    // shader module is released on return, once the pipeline is made.
    desc.pipelineLayout = entry.layout.get();
    desc.computeShader = shader.get();
    entry.pipeline = device->createComputePipeline(desc);
}

}  // namespace

ShaderLibrary::ShaderLibrary(bool usesHDR_, bool hardwareResolve_) : usesHDR(usesHDR_), hardwareResolve(hardwareResolve_) {}

void ShaderLibrary::setupCommonShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device) {
    if (renderInterface->getCapabilities().shaderFormat != rhi::RenderShaderFormat::SPIRV) {
        fprintf(stderr, "ShaderLibrary: no programs for this device's shader format.\n");
        return;
    }
    const uint32_t common = sizeof(FbCommonCB);

    // The sets here are locals that only supply layout descriptions; each has to live until the
    // calls that read it return.
    FramebufferUploadDescriptorSet countSet;
    // This program gets no push-constant range; the others take the 36 bytes of FbCommonCB.
    createComputeEntry(device, fbUploadCountClear, program(fb_upload_count_clear_comp), {&countSet}, 0);

    FramebufferUploadAuxDescriptorSet uploadSet;
    FramebufferChangeOutputDescriptorSet outputSet;
    createComputeEntry(device, fbUploadCompare, program(fb_upload_compare_comp), {&uploadSet, &outputSet}, common);
    createComputeEntry(device, fbUpload, program(fb_upload_comp), {&uploadSet, &outputSet}, common);

    FramebufferReadbackDescriptorSet readbackSet;
    FramebufferReadbackAuxDescriptorSet readbackAuxSet;
    createComputeEntry(device, fbReadbackColor, program(fb_readback_color_comp), {&readbackSet, &readbackAuxSet}, common);
    createComputeEntry(device, fbReadbackDepth, program(fb_readback_depth_comp), {&readbackSet, &readbackAuxSet}, common);
    createComputeEntry(device, fbReadbackDepthMS, program(fb_readback_depth_ms_comp), {&readbackSet, &readbackAuxSet},
                       common);
}

}  // namespace DLR
