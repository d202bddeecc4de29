/*
 * Turns the render mode words of a draw into a graphics pipeline. fillRasterPipelineRequest
 * decodes the words into plain switches, describeRasterPipeline maps the switches to the API
 * description, and createRasterPipeline does the latter and creates the pipeline. Code that needs
 * other blending can call describeRasterPipeline and adjust the result before creating the
 * pipeline itself.
 */
#include "dlr/gpu_core/raster_pipeline.h"

#include "dlr/gpu_core/texture_desc.h"

namespace DLR {

namespace {

constexpr uint32_t CycleTwo = 1, CycleCopy = 2, CycleFill = 3;
constexpr uint32_t Memory = 1, Zero = 3;

struct BlendCycle {
    uint32_t p, a, m, b;
};

// Each selector has two bits, and the second cycle's lie just below the first's. The first cycle
// reads p, a, m and b at bits 30, 26, 22 and 18, the second at 28, 24, 20 and 16.
BlendCycle blendCycle(uint32_t omL, bool second) {
    const uint32_t s = second ? 16 : 18;
    return {(omL >> (s + 12)) & 3, (omL >> (s + 8)) & 3, (omL >> (s + 4)) & 3, (omL >> s) & 3};
}

// Memory counts as read only if its factor can be other than zero: p is weighted by a, m by b.
bool cycleTest(const BlendCycle &c) {
    return (c.p == Memory && c.a != Zero) || (c.m == Memory && c.b != Zero);
}

}  // namespace

// Without force blend only p of the deciding cycle counts; with it, both inputs and their factors
// do. In one-cycle mode, omL 0x00404000 has bit 14 set, m = 1 and b = 0, so it reads memory;
// 0x00400000 lacks bit 14 and has p = 0, so it does not.
bool blenderReadsMemory(uint32_t omL, uint32_t omH) {
    const uint32_t cycle = (omH >> 20) & 3;
    if (cycle == CycleCopy || cycle == CycleFill) {
        return false;
    }
    const bool forceBlend = (omL & (1u << 14)) != 0;
    const BlendCycle first = blendCycle(omL, false), second = blendCycle(omL, true);
    if (cycle == CycleTwo) {
        const bool secondTest = forceBlend ? cycleTest(second) : second.p == Memory;
        return secondTest || cycleTest(first);
    }
    return forceBlend ? cycleTest(first) : first.p == Memory;
}

// Sets only the state that follows from the description; device, layout, shaders and multisampling
// stay as the caller set them.
void fillRasterPipelineRequest(const ShaderDescription &d, RasterPipelineRequest &request) {
    const uint32_t cycle = (d.omH >> 20) & 3;
    if (cycle == CycleCopy) {
        request.dualSourceBlend = false;
        request.cullFront = false;
        request.depthTest = false;
        request.depthWrite = false;
    } else {
        // Fill mode also comes through here; blenderReadsMemory returns false for it, but culling
        // and depth still follow the mode bits.
        request.dualSourceBlend = blenderReadsMemory(d.omL, d.omH);
        request.cullFront = (d.flags & RenderFlags::cullFront) != 0;
        const bool depthCompare = (d.omL & (1u << 4)) != 0;
        const bool decal = ((d.omL >> 10) & 3) == 3;
        // A decal turns off the depth test but not the write: low bits 0x030 give test and write,
        // 0xC30 give the write alone.
        request.depthTest = depthCompare && !decal;
        request.depthWrite = (d.omL & (1u << 5)) != 0;
    }
    const uint32_t coverageDestination = (d.omL >> 8) & 3;
    request.coverageAdd = coverageDestination == 1 || coverageDestination == 3;
    request.noDepthClip = (d.flags & RenderFlags::noDepthClip) != 0;
    request.usesHDR = (d.flags & RenderFlags::usesHDR) != 0;
}

// The description points into out's own arrays and into request.specConstants, so both must stay
// in place, uncopied, until the pipeline is created.
void describeRasterPipeline(const RasterPipelineRequest &request, RasterPipelineDesc &out) {
    out = RasterPipelineDesc();
    // Position, texture coordinate and colour come from three separate vertex buffers, one slot
    // each, so a stride is just the size of its format.
    const uint32_t strides[3] = {16, 8, 16};
    const rhi::RenderFormat formats[3] = {rhi::RenderFormat::R32G32B32A32_FLOAT, rhi::RenderFormat::R32G32_FLOAT,
                                          rhi::RenderFormat::R32G32B32A32_FLOAT};
    const char *semantics[3] = {"POSITION", "TEXCOORD", "COLOR"};
    for (uint32_t i = 0; i < 3; i++) {
        out.inputSlots[i] = {i, strides[i], rhi::RenderInputSlotClassification::PER_VERTEX_DATA};
        out.inputElements[i] = {semantics[i], 0, i, formats[i], i, 0};
    }
    rhi::RenderGraphicsPipelineDesc &desc = out.desc;
    desc.pipelineLayout = request.pipelineLayout;
    desc.vertexShader = request.vertexShader;
    desc.pixelShader = request.pixelShader;
    desc.inputSlots = out.inputSlots;
    desc.inputSlotsCount = 3;
    desc.inputElements = out.inputElements;
    desc.inputElementsCount = 3;
    desc.primitiveTopology = rhi::RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.renderTargetCount = 1;
    desc.renderTargetFormat[0] = colorTargetFormat(request.usesHDR);
    desc.depthTargetFormat = rhi::RenderFormat::D32_FLOAT;
    desc.multisampling = request.multisampling;
    desc.cullMode = request.cullFront ? rhi::RenderCullMode::FRONT : rhi::RenderCullMode::NONE;
    desc.depthClipEnabled = !request.noDepthClip;
    // Depth has to be enabled for a write too, since a disabled depth stage writes nothing. A
    // write without a test therefore runs with ALWAYS.
    desc.depthEnabled = request.depthTest || request.depthWrite;
    desc.depthFunction = request.depthTest ? rhi::RenderComparisonFunction::LESS : rhi::RenderComparisonFunction::ALWAYS;
    desc.depthWriteEnabled = request.depthWrite;
    rhi::RenderBlendDesc &blend = desc.renderTargetBlend[0];
    blend.blendEnabled = request.dualSourceBlend || request.coverageAdd;
    // The alpha of the pixel shader's second output weighs its colour against the stored one, so
    // the shader computes the blend factor per pixel.
    if (request.dualSourceBlend) {
        blend.srcBlend = rhi::RenderBlend::SRC1_ALPHA;
        blend.dstBlend = rhi::RenderBlend::INV_SRC1_ALPHA;
    }
    if (request.coverageAdd) {
        // The written coverage is added to the stored one.
        blend.dstBlendAlpha = rhi::RenderBlend::ONE;
    }
    desc.specConstants = request.specConstants.empty() ? nullptr : request.specConstants.data();
    desc.specConstantsCount = uint32_t(request.specConstants.size());
}

std::unique_ptr<rhi::RenderPipeline> createRasterPipeline(const RasterPipelineRequest &request) {
    RasterPipelineDesc desc;
    describeRasterPipeline(request, desc);
    return request.device->createGraphicsPipeline(desc.desc);
}

}  // namespace DLR
