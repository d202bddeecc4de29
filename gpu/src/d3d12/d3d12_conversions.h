// Direct3D 12 values of the interface's enumerations, as plain numbers (the
// Direct3D 12 headers are not used here).
#pragma once

#include <cstdint>

#include "rhi/rhi.h"

namespace rhi::d3d12conv {

constexpr uint32_t Invalid = 0xFFFFFFFFu;

// D3D12_COMMAND_LIST_TYPE; Invalid for types without a queue.
uint32_t toCommandListType(RenderCommandListType type);
// D3D12_HEAP_TYPE.
uint32_t toHeapType(RenderHeapType type);
// D3D12_RESOURCE_DIMENSION.
uint32_t toResourceDimension(RenderTextureDimension dimension);
// D3D12_TEXTURE_LAYOUT.
uint32_t toTextureLayout(RenderTextureArrangement arrangement);
// D3D12_FILTER of a sampler.
uint32_t toFilter(const RenderSamplerDesc &desc);
// D3D12_TEXTURE_ADDRESS_MODE.
uint32_t toAddressMode(RenderTextureAddressMode mode);
// D3D12_STATIC_BORDER_COLOR; the sampler border colour is toBorderColorValue.
uint32_t toStaticBorderColor(RenderBorderColor color);
void toBorderColorValue(RenderBorderColor color, float rgba[4]);
// D3D12_COMPARISON_FUNC.
uint32_t toComparisonFunc(RenderComparisonFunction function);
// D3D12_SHADER_VISIBILITY.
uint32_t toShaderVisibility(RenderShaderVisibility visibility);
// D3D12 shader component mapping of a view.
uint32_t toComponentMapping(const RenderSwizzle mapping[4]);
// D3D12_RESOLVE_MODE.
uint32_t toResolveMode(RenderResolveMode mode);
// D3D12_CULL_MODE; 0 for a value the pipeline cannot be built with.
uint32_t toCullMode(RenderCullMode mode);
bool isFrontCounterClockwise(RenderFrontFace face);
// D3D_PRIMITIVE_TOPOLOGY, D3D12_PRIMITIVE_TOPOLOGY_TYPE and the strip-cut value.
uint32_t toPrimitiveTopology(RenderPrimitiveTopology topology);
uint32_t toPrimitiveTopologyType(RenderPrimitiveTopology topology);
uint32_t toStripCutValue(RenderPrimitiveTopology topology);
// D3D12_INPUT_CLASSIFICATION.
uint32_t toInputClassification(RenderInputSlotClassification classification);
// D3D12_BLEND, D3D12_BLEND_OP, D3D12_LOGIC_OP, D3D12_STENCIL_OP.
uint32_t toBlend(RenderBlend blend);
uint32_t toBlendOp(RenderBlendOperation operation);
uint32_t toLogicOp(RenderLogicOperation operation);
uint32_t toStencilOp(RenderStencilOp operation);
// D3D12_DESCRIPTOR_RANGE_TYPE and D3D12_ROOT_PARAMETER_TYPE.
uint32_t toDescriptorRangeType(RenderDescriptorRangeType type);
uint32_t toRootParameterType(RenderRootDescriptorType type);
// D3D12_RESOURCE_STATES of a texture moved to a layout and of a buffer.
uint32_t toTextureState(RenderTextureLayout layout, RenderBarrierStage stages, RenderTextureFlags flags);
uint32_t toBufferState(RenderBarrierStage stages, RenderBufferAccessFlags access, RenderBufferFlags flags);

} // namespace rhi::d3d12conv
