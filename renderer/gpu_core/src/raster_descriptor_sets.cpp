/*
 * Declares the four descriptor sets the raster shaders share and builds the pipeline layout from
 * them. The common set numbers its bindings with a running counter, so the order of its statements
 * is the shader interface. The texture arrays take their size from the device's descriptor
 * indexing support, and the same bound has to be used for the layout and for the sets bound with
 * it.
 */
#include "dlr/gpu_core/raster_descriptor_sets.h"

#include "dlr/gpu_core/shader_library.h"

namespace DLR {

using Kind = rhi::RenderDescriptorRangeType;

RasterCommonDescriptorSet::RasterCommonDescriptorSet(const ShaderLibrary &library, bool raytracingSupported,
                                                     rhi::RenderDevice *device) {
    // Bindings that get no addRange keep NoIndex: 0, the samplers, and the acceleration structure
    // on devices without raytracing.
    bindingIndices.fill(NoIndex);
    uint32_t binding = 1;
    auto add = [&](Kind kind) {
        // Records which descriptor index each binding got, since the two numberings differ as soon
        // as a binding is skipped.
        bindingIndices[binding] = addRange(kind, binding);
        return bindingIndices[binding++];
    };
    FrParams = add(Kind::CONSTANT_BUFFER);
    instanceRDPParams = add(Kind::STRUCTURED_BUFFER);
    RDPTiles = add(Kind::STRUCTURED_BUFFER);
    GPUTiles = add(Kind::STRUCTURED_BUFFER);
    instanceRenderIndices = add(Kind::STRUCTURED_BUFFER);
    DynamicRenderParams = add(Kind::STRUCTURED_BUFFER);
    // Linear, then nearest: the nine wrap/mirror/clamp pairs, no border one.
    for (const SamplerSet *set : {&library.linearSamplers, &library.nearestSamplers}) {
        // Relies on members() listing the nine pairs first, in the order the shader expects.
        const auto members = set->members();
        for (uint32_t i = 0; i < 9; i++) {
            addImmutableSampler(binding++, members[i]);
        }
    }
    RtParams = add(Kind::CONSTANT_BUFFER);
    if (raytracingSupported) {
        add(Kind::ACCELERATION_STRUCTURE);
    } else {
        // Binding 26 is skipped, not reused, so the later bindings are the same with and without
        // raytracing; only their descriptor indices move.
        binding++;
    }
    // These runs take bindings 27 to 35, 36 to 40, 41 to 44, 45 to 66 and 67. They are declared
    // even without raytracing, because the layout has to match the shaders.
    const std::pair<Kind, uint32_t> raytracingRanges[] = {{Kind::BYTE_ADDRESS_BUFFER, 9},
                                                          {Kind::STRUCTURED_BUFFER, 5},
                                                          {Kind::READ_WRITE_FORMATTED_BUFFER, 4},
                                                          {Kind::READ_WRITE_TEXTURE, 22},
                                                          {Kind::TEXTURE, 1}};
    for (const auto &[kind, count] : raytracingRanges) {
        for (uint32_t i = 0; i < count; i++) {
            add(kind);
        }
    }
    // The numbers are bindings, all within the writable textures at 45 to 66. Changing a count
    // above means renumbering this table.
    const std::pair<uint32_t *, uint32_t> targets[] = {
        {&gShadingPosition, 46}, {&gShadingNormal, 47},      {&gShadingSpecular, 48},     {&gDiffuse, 49},
        {&gInstanceId, 50},      {&gDirectLightAccum, 51},   {&gIndirectLightAccum, 52},  {&gReflection, 53},
        {&gRefraction, 54},      {&gTransparent, 55},        {&gFlow, 56},                {&gReactiveMask, 57},
        {&gLockMask, 58},        {&gDepth, 60},              {&gFilteredDirectLight, 65}, {&gFilteredIndirectLight, 66}};
    for (const auto &[member, targetBinding] : targets) {
        *member = bindingIndices[targetBinding];
    }
    create(device);
}

TextureArrayDescriptorSet::TextureArrayDescriptorSet(rhi::RenderDevice *device, uint32_t upperBound,
                                                     bool descriptorIndexing)
    : textureCount(upperBound) {
    // With descriptor indexing the layout declares the largest range and upperBound sizes the set
    // that is created, so it must not exceed BoundlessRangeSize. Without it the range has exactly
    // upperBound entries.
    if (descriptorIndexing) {
        gTextures = addRange(Kind::TEXTURE, 0, BoundlessRangeSize);
        create(device, true, upperBound);
    } else {
        gTextures = addRange(Kind::TEXTURE, 0, upperBound);
        create(device);
    }
}

RasterFramebufferDescriptorSet::RasterFramebufferDescriptorSet(rhi::RenderDevice *device) {
    FbParams = addRange(Kind::CONSTANT_BUFFER, 0);
    gColor = addRange(Kind::TEXTURE, 1);
    gBackgroundDepth = addRange(Kind::TEXTURE, 2);
    create(device);
}

uint32_t textureArrayUpperBound(const rhi::RenderDeviceCapabilities &capabilities) {
    return capabilities.descriptorIndexing ? TextureArrayDescriptorSet::BoundlessRangeSize
                                           : TextureArrayDescriptorSet::SmallArraySize;
}

std::unique_ptr<rhi::RenderPipelineLayout> createRasterPipelineLayout(rhi::RenderDevice *device,
                                                                      const ShaderLibrary &library,
                                                                      const rhi::RenderDeviceCapabilities &capabilities) {
    // The sets below serve only for their descriptions. The two texture arrays are passed a null
    // device, so no descriptors are allocated for them.
    const uint32_t bound = textureArrayUpperBound(capabilities);
    RasterCommonDescriptorSet common(library, capabilities.raytracing);
    TextureArrayDescriptorSet textures(nullptr, bound, capabilities.descriptorIndexing);
    TextureArrayDescriptorSet tmem(nullptr, bound, capabilities.descriptorIndexing);
    RasterFramebufferDescriptorSet framebuffer;
    rhi::PipelineLayoutBuilder builder;
    builder.begin(false, true);
    builder.addPushConstantRange(0, 0, sizeof(RasterParams),
                                 rhi::RenderShaderStageFlag::VERTEX | rhi::RenderShaderStageFlag::PIXEL);
    // The order gives the set numbers: common 0, textures 1, tmem 2, framebuffer 3. The casts give
    // the braced list the single element type the loop needs.
    for (const DescriptorSetBase *set : {static_cast<const DescriptorSetBase *>(&common),
                                         static_cast<const DescriptorSetBase *>(&textures),
                                         static_cast<const DescriptorSetBase *>(&tmem),
                                         static_cast<const DescriptorSetBase *>(&framebuffer)}) {
        builder.addDescriptorSetLayout(set->getDescriptorSetDesc());
    }
    builder.end();
    return builder.create(device);
}

}  // namespace DLR
