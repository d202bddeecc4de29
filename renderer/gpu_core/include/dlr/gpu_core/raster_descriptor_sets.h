#pragma once
// The descriptor sets and pipeline layout shared by every raster pipeline:
// set 0 the common records and the library's samplers, sets 1 and 2 texture
// arrays (2D float images, then 1D unsigned texture-memory images), set 3
// the framebuffer being drawn; one 32-byte push-constant block.
#include <array>
#include <memory>

#include "dlr/gpu_core/descriptor_set_base.h"

namespace DLR {

struct ShaderLibrary;

// The raster pipelines' push constants, set per draw call.
struct RasterParams {
    uint32_t renderIndex = 0;
    uint32_t padding[3] = {};
    float screenScale[2] = {1.0f, 1.0f};
    float screenOffset[2] = {};
};
static_assert(sizeof(RasterParams) == 32);

struct RasterCommonDescriptorSet : DescriptorSetBase {
    static constexpr uint32_t BindingCount = 68;
    static constexpr uint32_t NoIndex = UINT32_MAX;

    uint32_t FrParams, instanceRDPParams, RDPTiles, GPUTiles, instanceRenderIndices, DynamicRenderParams;
    uint32_t RtParams;
    // Targets of the ray-tracing shaders that share the set.
    uint32_t gShadingPosition, gShadingNormal, gShadingSpecular, gDiffuse, gInstanceId, gDirectLightAccum,
        gIndirectLightAccum, gReflection, gRefraction, gTransparent, gFlow, gReactiveMask, gLockMask, gDepth,
        gFilteredDirectLight, gFilteredIndirectLight;
    // The descriptor index of each binding; NoIndex for the samplers and for
    // the acceleration structure of a device without ray tracing.
    std::array<uint32_t, BindingCount> bindingIndices;

    RasterCommonDescriptorSet(const ShaderLibrary &samplers, bool raytracingSupported,
                              rhi::RenderDevice *device = nullptr);
};

// One range of textures at binding 0. With descriptor indexing the range is
// boundless (8192, of which upperBound are allocated); without it, the range
// holds upperBound textures, every one of which must be written.
struct TextureArrayDescriptorSet : DescriptorSetBase {
    static constexpr uint32_t BoundlessRangeSize = 8192;
    // Devices without descriptor indexing offer at most 128 sampled images
    // per stage; two arrays of 32 leave room for the rest.
    static constexpr uint32_t SmallArraySize = 32;

    uint32_t gTextures;
    uint32_t textureCount;

    TextureArrayDescriptorSet(rhi::RenderDevice *device, uint32_t upperBound, bool descriptorIndexing = true);
};

struct RasterFramebufferDescriptorSet : DescriptorSetBase {
    uint32_t FbParams, gColor, gBackgroundDepth;
    explicit RasterFramebufferDescriptorSet(rhi::RenderDevice *device = nullptr);
};

// The layout of the raster pipelines (and of the library's rtDebugView), for
// a device of these capabilities.
std::unique_ptr<rhi::RenderPipelineLayout> createRasterPipelineLayout(rhi::RenderDevice *device,
                                                                      const ShaderLibrary &library,
                                                                      const rhi::RenderDeviceCapabilities &capabilities);

// The array size of sets 1 and 2 on a device of these capabilities.
uint32_t textureArrayUpperBound(const rhi::RenderDeviceCapabilities &capabilities);

}  // namespace DLR
