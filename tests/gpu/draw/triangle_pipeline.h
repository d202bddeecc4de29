// The triangle pipeline of the draw tests, the swap-chain test and the draw
// benchmark: positions and flat colours from one vertex buffer, green and blue
// steps of 7 and 1 from specialization constants. The including target
// builds triangle_vert.h and triangle_frag.h from shaders/.
#pragma once

#include <cstring>
#include <memory>

#include "rhi/rhi.h"
#include "triangle_frag.h"
#include "triangle_vert.h"

namespace rhi_test {

struct TriangleVertex {
    float x, y, z;
    float r, g, b;
};

inline const rhi::RenderInputSlot TriangleSlot = {0, sizeof(TriangleVertex), rhi::RenderInputSlotClassification::PER_VERTEX_DATA};
inline const rhi::RenderInputElement TriangleElements[] = {
    {"POSITION", 0, 0, rhi::RenderFormat::R32G32B32_FLOAT, 0, 0},
    {"COLOR", 0, 1, rhi::RenderFormat::R32G32B32_FLOAT, 0, 12},
};
inline const rhi::RenderSpecConstant TriangleColorSteps[] = {{3, 7}, {9, 1}};

struct TrianglePipeline {
    std::unique_ptr<rhi::RenderShader> vertexShader;
    std::unique_ptr<rhi::RenderShader> pixelShader;
    std::unique_ptr<rhi::RenderPipelineLayout> layout;
    std::unique_ptr<rhi::RenderPipeline> pipeline;
};

// A depth format other than UNKNOWN adds a LESS depth test with writes.
inline TrianglePipeline makeTrianglePipeline(rhi::RenderDevice *device, rhi::RenderFormat colorFormat,
                                             rhi::RenderFormat depthFormat = rhi::RenderFormat::UNKNOWN) {
    using namespace rhi;
    TrianglePipeline p;
    p.vertexShader = device->createShader(triangle_vert, sizeof(triangle_vert), "main", RenderShaderFormat::SPIRV);
    p.pixelShader = device->createShader(triangle_frag, sizeof(triangle_frag), "main", RenderShaderFormat::SPIRV);
    p.layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = p.layout.get();
    desc.vertexShader = p.vertexShader.get();
    desc.pixelShader = p.pixelShader.get();
    desc.depthClipEnabled = true;
    desc.renderTargetFormat[0] = colorFormat;
    desc.renderTargetCount = 1;
    if (depthFormat != RenderFormat::UNKNOWN) {
        desc.depthTargetFormat = depthFormat;
        desc.depthEnabled = true;
        desc.depthWriteEnabled = true;
        desc.depthFunction = RenderComparisonFunction::LESS;
    }
    desc.inputSlots = &TriangleSlot;
    desc.inputSlotsCount = 1;
    desc.inputElements = TriangleElements;
    desc.inputElementsCount = 2;
    desc.specConstants = TriangleColorSteps;
    desc.specConstantsCount = 2;
    p.pipeline = device->createGraphicsPipeline(desc);
    return p;
}

// A host-visible vertex buffer holding the vertices.
inline std::unique_ptr<rhi::RenderBuffer> makeTriangleVertices(rhi::RenderDevice *device, const TriangleVertex *vertices,
                                                               uint32_t count) {
    rhi::RenderBufferDesc desc;
    desc.size = count * sizeof(TriangleVertex);
    desc.heapType = rhi::RenderHeapType::UPLOAD;
    desc.flags = rhi::RenderBufferFlag::VERTEX;
    auto buffer = device->createBuffer(desc);
    memcpy(buffer->map(), vertices, desc.size);
    buffer->unmap();
    return buffer;
}

// Binds the pipeline, one viewport and scissor over the target, and the vertices.
inline void bindTrianglePipeline(rhi::RenderCommandList *list, const TrianglePipeline &p, const rhi::RenderBuffer *vertices,
                                 uint32_t vertexCount, uint32_t width, uint32_t height) {
    using namespace rhi;
    list->setPipeline(p.pipeline.get());
    list->setGraphicsPipelineLayout(p.layout.get());
    RenderViewport viewport;
    viewport.width = float(width);
    viewport.height = float(height);
    const RenderRect scissor = {0, 0, int32_t(width), int32_t(height)};
    list->setViewports(&viewport, 1);
    list->setScissors(&scissor, 1);
    const RenderVertexBufferView view = {RenderBufferReference(vertices), uint32_t(vertexCount * sizeof(TriangleVertex))};
    list->setVertexBuffers(0, &view, 1, &TriangleSlot);
}

} // namespace rhi_test
