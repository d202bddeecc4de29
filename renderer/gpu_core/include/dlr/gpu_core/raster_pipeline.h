#pragma once
// The state of a raster pipeline (ubershader or specialised shader) and the
// rules that derive it from a shader description.
#include <memory>
#include <vector>

#include "dlr/shaders/shader_description.h"
#include "rhi/rhi.h"

namespace DLR {

struct RasterPipelineRequest {
    rhi::RenderDevice *device = nullptr;
    const rhi::RenderPipelineLayout *pipelineLayout = nullptr;
    const rhi::RenderShader *vertexShader = nullptr;
    const rhi::RenderShader *pixelShader = nullptr;
    bool dualSourceBlend = false;
    bool cullFront = false;
    bool noDepthClip = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool coverageAdd = false;
    bool usesHDR = false;
    std::vector<rhi::RenderSpecConstant> specConstants;
    rhi::RenderMultisampling multisampling;
};

// The blender state, depth and culling switches a description asks for;
// copy mode draws with none of the blending, culling and depth state.
void fillRasterPipelineRequest(const ShaderDescription &description, RasterPipelineRequest &request);

// Whether the blender of these other-mode words reads the colour in memory,
// which the pipeline then blends by the second source's alpha.
bool blenderReadsMemory(uint32_t omL, uint32_t omH);

// The graphics pipeline description of a request: three vertex streams
// (position, texture coordinate, colour), one colour target and 32-bit
// float depth.
struct RasterPipelineDesc {
    rhi::RenderGraphicsPipelineDesc desc;
    rhi::RenderInputSlot inputSlots[3];
    rhi::RenderInputElement inputElements[3];
};
void describeRasterPipeline(const RasterPipelineRequest &request, RasterPipelineDesc &out);

std::unique_ptr<rhi::RenderPipeline> createRasterPipeline(const RasterPipelineRequest &request);

}  // namespace DLR
