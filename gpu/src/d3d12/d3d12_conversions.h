// Direct3D 12 values of the interface's enumerations, as plain numbers; the
// back end checks them against the Direct3D 12 headers at compile time.
#pragma once

#include <cstdint>

#include "rhi/rhi.h"

namespace rhi::d3d12conv {

// Returned where a type has no Direct3D 12 counterpart, by toCommandListType and
// toRootParameterType. Zero would not do as a marker there, since it is a real value in both
// enumerations (direct list, descriptor table). The other converters return a fallback number
// instead.
constexpr uint32_t Invalid = 0xFFFFFFFFu;

// Both ends count as inside, so inRange(5, 1, 5) is true. Converters that cast an enumeration to
// its number use this to catch values outside the span where the two numberings line up.
constexpr bool inRange(uint32_t value, uint32_t first, uint32_t last) {
    return value >= first && value <= last;
}

// D3D12_COMMAND_LIST_TYPE; Invalid for types without a queue.
constexpr uint32_t toCommandListType(RenderCommandListType type) {
    switch (type) {
    case RenderCommandListType::DIRECT: return 0;
    case RenderCommandListType::COMPUTE: return 2;
    case RenderCommandListType::COPY: return 3;
    default: return Invalid;
    }
}

// D3D12_HEAP_TYPE.
constexpr uint32_t toHeapType(RenderHeapType type) {
    switch (type) {
    case RenderHeapType::UPLOAD: return 2;
    case RenderHeapType::READBACK: return 3;
    case RenderHeapType::GPU_UPLOAD: return 5;
    default: return 1; // DEFAULT
    }
}

// D3D12_RESOURCE_DIMENSION.
constexpr uint32_t toResourceDimension(RenderTextureDimension dimension) {
    switch (dimension) {
    case RenderTextureDimension::TEXTURE_1D: return 2;
    case RenderTextureDimension::TEXTURE_2D: return 3;
    case RenderTextureDimension::TEXTURE_3D: return 4;
    default: return 0;
    }
}

// D3D12_TEXTURE_LAYOUT.
constexpr uint32_t toTextureLayout(RenderTextureArrangement arrangement) {
    return arrangement == RenderTextureArrangement::ROW_MAJOR ? 1 : 0;
}

// D3D12_FILTER of a sampler.
constexpr uint32_t toFilter(const RenderSamplerDesc &desc) {
    // Anisotropy overrides the separate filter settings: 0x55 is linear min, mag and mip (0x10 |
    // 0x04 | 0x01) plus the anisotropic bit 0x40, and 0xD5 adds the comparison bit 0x80.
    if (desc.anisotropyEnabled) {
        return desc.comparisonEnabled ? 0xD5 : 0x55;
    }
    // Zero means point sampling throughout, and each linear setting adds its own bit. Linear min
    // and mag with nearest mips give 0x14, or 0x94 with comparison.
    uint32_t filter = 0;
    if (desc.minFilter == RenderFilter::LINEAR) filter |= 0x10;
    if (desc.magFilter == RenderFilter::LINEAR) filter |= 0x04;
    if (desc.mipmapMode == RenderMipmapMode::LINEAR) filter |= 0x01;
    if (desc.comparisonEnabled) filter |= 0x80;
    return filter;
}

// D3D12_TEXTURE_ADDRESS_MODE.
constexpr uint32_t toAddressMode(RenderTextureAddressMode mode) {
    const uint32_t value = uint32_t(mode);
    // Holds only while the interface numbers its modes 1 to 5 in Direct3D's order; anything else
    // becomes 1, WRAP.
    return inRange(value, 1, 5) ? value : 1;
}

// D3D12_STATIC_BORDER_COLOR; the sampler border colour is toBorderColorValue.
constexpr uint32_t toStaticBorderColor(RenderBorderColor color) {
    switch (color) {
    case RenderBorderColor::OPAQUE_BLACK: return 1;
    case RenderBorderColor::OPAQUE_WHITE: return 2;
    default: return 0;
    }
}

constexpr void toBorderColorValue(RenderBorderColor color, float rgba[4]) {
    // Red, green and blue are equal in each supported colour, so one value serves all three. Alpha
    // is set apart because transparent and opaque black differ in nothing else. Unlisted colours
    // come out as transparent black, which matches the 0 from toStaticBorderColor. The caller
    // provides room for four floats.
    const float value = color == RenderBorderColor::OPAQUE_WHITE ? 1.0f : 0.0f;
    rgba[0] = rgba[1] = rgba[2] = value;
    rgba[3] = color == RenderBorderColor::OPAQUE_BLACK || color == RenderBorderColor::OPAQUE_WHITE ? 1.0f : 0.0f;
}

// D3D12_COMPARISON_FUNC.
constexpr uint32_t toComparisonFunc(RenderComparisonFunction function) {
    const uint32_t value = uint32_t(function);
    // Out-of-range input becomes 1, NEVER, a comparison that always fails.
    return inRange(value, 1, 8) ? value : 1;
}

// D3D12_SHADER_VISIBILITY.
constexpr uint32_t toShaderVisibility(RenderShaderVisibility visibility) {
    switch (visibility) {
    case RenderShaderVisibility::VERTEX: return 1;
    case RenderShaderVisibility::GEOMETRY: return 4;
    case RenderShaderVisibility::PIXEL: return 5;
    // 0 is visibility to all stages, so an unlisted value widens access rather than hiding the
    // resource.
    default: return 0;
    }
}

// D3D12 shader component mapping of a view.
constexpr uint32_t toComponentMapping(const RenderSwizzle mapping[4]) {
    uint32_t encoded = 1u << 12; // the bit that is always set
    for (uint32_t component = 0; component < 4; component++) {
        // Starts as the component's own channel, which the default case keeps; an unlisted swizzle
        // therefore acts as identity.
        uint32_t source = component;
        switch (mapping[component]) {
        case RenderSwizzle::ZERO: source = 4; break;
        case RenderSwizzle::ONE: source = 5; break;
        case RenderSwizzle::R: source = 0; break;
        case RenderSwizzle::G: source = 1; break;
        case RenderSwizzle::B: source = 2; break;
        case RenderSwizzle::A: source = 3; break;
        default: break;
        }
        // Each component takes three bits. Identity gives 1 << 3 | 2 << 6 | 3 << 9 = 0x688, and
        // with bit 12 set 0x1688, Direct3D's default mapping.
        encoded |= source << (component * 3);
    }
    return encoded;
}

// D3D12_RESOLVE_MODE.
constexpr uint32_t toResolveMode(RenderResolveMode mode) {
    switch (mode) {
    case RenderResolveMode::MIN: return 1;
    case RenderResolveMode::MAX: return 2;
    default: return 3; // AVERAGE
    }
}

// D3D12_CULL_MODE; 0 for a value the pipeline cannot be built with.
constexpr uint32_t toCullMode(RenderCullMode mode) {
    const uint32_t value = uint32_t(mode);
    return inRange(value, 1, 3) ? value : 0;
}

constexpr bool isFrontCounterClockwise(RenderFrontFace face) {
    return face == RenderFrontFace::COUNTER_CLOCKWISE;
}

// D3D_PRIMITIVE_TOPOLOGY, D3D12_PRIMITIVE_TOPOLOGY_TYPE and the strip-cut value.
constexpr uint32_t toPrimitiveTopology(RenderPrimitiveTopology topology) {
    const uint32_t value = uint32_t(topology);
    // 0 is the undefined topology, returned for numbers outside 1 to 5.
    return inRange(value, 1, 5) ? value : 0;
}

constexpr uint32_t toPrimitiveTopologyType(RenderPrimitiveTopology topology) {
    // A pipeline state takes just the family of primitive, so lists, strips and fans of one kind
    // share a number. The exact topology comes from toPrimitiveTopology.
    switch (topology) {
    case RenderPrimitiveTopology::POINT_LIST: return 1;
    case RenderPrimitiveTopology::LINE_LIST:
    case RenderPrimitiveTopology::LINE_STRIP: return 2;
    case RenderPrimitiveTopology::TRIANGLE_LIST:
    case RenderPrimitiveTopology::TRIANGLE_STRIP:
    case RenderPrimitiveTopology::TRIANGLE_FAN: return 3;
    default: return 0;
    }
}

constexpr uint32_t toStripCutValue(RenderPrimitiveTopology topology) {
    const bool strip = topology == RenderPrimitiveTopology::LINE_STRIP || topology == RenderPrimitiveTopology::TRIANGLE_STRIP;
    return strip ? 0xFFFF : 0;
}

// D3D12_INPUT_CLASSIFICATION.
constexpr uint32_t toInputClassification(RenderInputSlotClassification classification) {
    return classification == RenderInputSlotClassification::PER_INSTANCE_DATA ? 1 : 0;
}

// D3D12_BLEND, D3D12_BLEND_OP, D3D12_LOGIC_OP, D3D12_STENCIL_OP.
constexpr uint32_t toBlend(RenderBlend blend) {
    const uint32_t value = uint32_t(blend);
    if (inRange(value, 1, 11)) return value;
    // Direct3D leaves 12 and 13 unused in its blend factors, so the later ones move up by two: 12
    // becomes 14 and 17 becomes 19.
    if (inRange(value, 12, 17)) return value + 2;
    return 1; // ZERO
}

constexpr uint32_t toBlendOp(RenderBlendOperation operation) {
    const uint32_t value = uint32_t(operation);
    // Falls back to 1, ADD.
    return inRange(value, 1, 5) ? value : 1;
}

constexpr uint32_t toLogicOp(RenderLogicOperation operation) {
    const uint32_t value = uint32_t(operation);
    // The interface counts from 1 and Direct3D from 0, so 1 maps to 0 and 16 to 15.
    return inRange(value, 1, 16) ? value - 1 : 0;
}

constexpr uint32_t toStencilOp(RenderStencilOp operation) {
    const uint32_t value = uint32_t(operation);
    // Falls back to 1, KEEP, which leaves the stencil value alone.
    return inRange(value, 1, 8) ? value : 1;
}

// D3D12_DESCRIPTOR_RANGE_TYPE and D3D12_ROOT_PARAMETER_TYPE.
constexpr uint32_t toDescriptorRangeType(RenderDescriptorRangeType type) {
    constexpr uint32_t SRV = 0, UAV = 1, CBV = 2, SAMPLER = 3;
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return CBV;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return UAV;
    case RenderDescriptorRangeType::SAMPLER: return SAMPLER;
    // Read-only kinds are not listed and end here. A new writable kind has to join the UAV cases
    // above, or it would be declared as an SRV.
    default: return SRV;
    }
}

constexpr uint32_t toRootParameterType(RenderRootDescriptorType type) {
    switch (type) {
    case RenderRootDescriptorType::CONSTANT_BUFFER: return 2;
    case RenderRootDescriptorType::SHADER_RESOURCE: return 3;
    case RenderRootDescriptorType::UNORDERED_ACCESS: return 4;
    default: return Invalid;
    }
}

// D3D12_RESOURCE_STATES of a texture moved to a layout and of a buffer.
constexpr uint32_t toTextureState(RenderTextureLayout layout, RenderBarrierStage stages, RenderTextureFlags flags) {
    switch (layout) {
    // The unordered access state is legal only for a texture created with that flag; others get
    // COMMON.
    case RenderTextureLayout::GENERAL: return (flags & RenderTextureFlag::UNORDERED_ACCESS) ? 0x8 : 0x0;
    case RenderTextureLayout::SHADER_READ:
        if (stages == RenderBarrierStage::GRAPHICS) return 0x80;
        if (stages == RenderBarrierStage::COMPUTE) return 0x40;
        // 0x80 (pixel shader) and 0x40 (other shaders) combined, for any stage mask that is not
        // exactly one of the two above.
        return 0xC0;
    case RenderTextureLayout::COLOR_WRITE: return 0x4;
    case RenderTextureLayout::DEPTH_WRITE: return 0x10;
    // Depth read 0x20 joined with 0xC0, so the texture can be depth tested and sampled at the same
    // time.
    case RenderTextureLayout::DEPTH_READ: return 0xE0;
    case RenderTextureLayout::COPY_SOURCE: return 0x800;
    case RenderTextureLayout::COPY_DEST: return 0x400;
    case RenderTextureLayout::RESOLVE_SOURCE: return 0x2000;
    case RenderTextureLayout::RESOLVE_DEST: return 0x1000;
    default: return 0x0; // PRESENT, UNKNOWN: COMMON
    }
}

constexpr uint32_t toBufferState(RenderBarrierStage stages, RenderBufferAccessFlags access, RenderBufferFlags flags) {
    // Tested before stage and access because Direct3D 12 requires such a buffer to stay in this
    // one state for its whole life.
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) {
        return 0x400000;
    }
    // The access must be exactly read or exactly write to match; a combination of both goes on to
    // the tests below.
    if (stages == RenderBarrierStage::COPY) {
        if (access == RenderBufferAccess::WRITE) return 0x400;
        if (access == RenderBufferAccess::READ) return 0x800;
    }
    // A write outranks a read, so this comes before the read-only states. Read and write together
    // on an unordered access buffer give 0x8.
    if ((access & RenderBufferAccess::WRITE) != RenderBufferAccess::NONE && (flags & RenderBufferFlag::UNORDERED_ACCESS)) {
        return 0x8;
    }
    if (stages == RenderBarrierStage::GRAPHICS_AND_COMPUTE) {
        return access == RenderBufferAccess::READ ? 0xC0 : 0x0;
    }
    if (stages == RenderBarrierStage::GRAPHICS && access == RenderBufferAccess::READ) {
        if (flags & (RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT)) return 0x1;
        if (flags & RenderBufferFlag::INDEX) return 0x2;
        return 0x80;
    }
    // COMMON covers what is left, such as reads by compute alone. Direct3D 12 promotes buffers
    // from COMMON implicitly on first use.
    return 0x0;
}

} // namespace rhi::d3d12conv
