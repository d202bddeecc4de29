// Conversions from the interface's enumerations to Vulkan values. Pure; used
// only inside the Vulkan back end (and by its tests).
#pragma once

#include <cstdint>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi::vkconv {

// The table is indexed by the numeric value of the enumerator, so its rows must stay in the
// declaration order of RenderFormat; inserting an enumerator without a row at the same place
// shifts every format after it. Several rows repeat a Vulkan format, which means the mapping
// cannot be inverted.
inline VkFormat toVk(RenderFormat format) {
    // Sizing the array by COUNT makes a surplus row a compile error, but a short table still
    // compiles: the rows left out at the end become zero, which is VK_FORMAT_UNDEFINED.
    static constexpr VkFormat formats[uint32_t(RenderFormat::COUNT)] = {
        VK_FORMAT_UNDEFINED,
        VK_FORMAT_R32G32B32A32_SFLOAT,
        VK_FORMAT_R32G32B32A32_SFLOAT,
        VK_FORMAT_R32G32B32A32_UINT,
        VK_FORMAT_R32G32B32A32_SINT,
        VK_FORMAT_R32G32B32_SFLOAT,
        VK_FORMAT_R32G32B32_SFLOAT,
        VK_FORMAT_R32G32B32_UINT,
        VK_FORMAT_R32G32B32_SINT,
        VK_FORMAT_R16G16B16A16_SFLOAT,
        VK_FORMAT_R16G16B16A16_SFLOAT,
        VK_FORMAT_R16G16B16A16_UNORM,
        VK_FORMAT_R16G16B16A16_UINT,
        VK_FORMAT_R16G16B16A16_SNORM,
        VK_FORMAT_R16G16B16A16_SINT,
        VK_FORMAT_R32G32_SFLOAT,
        VK_FORMAT_R32G32_SFLOAT,
        VK_FORMAT_R32G32_UINT,
        VK_FORMAT_R32G32_SINT,
        VK_FORMAT_R8G8B8A8_UNORM,
        VK_FORMAT_R8G8B8A8_UNORM,
        VK_FORMAT_R8G8B8A8_UINT,
        VK_FORMAT_R8G8B8A8_SNORM,
        VK_FORMAT_R8G8B8A8_SINT,
        VK_FORMAT_B8G8R8A8_UNORM,
        VK_FORMAT_R16G16_SFLOAT,
        VK_FORMAT_R16G16_SFLOAT,
        VK_FORMAT_R16G16_UNORM,
        VK_FORMAT_R16G16_UINT,
        VK_FORMAT_R16G16_SNORM,
        VK_FORMAT_R16G16_SINT,
        VK_FORMAT_R32_SFLOAT,
        VK_FORMAT_D32_SFLOAT,
        VK_FORMAT_D32_SFLOAT_S8_UINT,
        VK_FORMAT_R32_SFLOAT,
        VK_FORMAT_R32_UINT,
        VK_FORMAT_R32_SINT,
        VK_FORMAT_R8G8_UNORM,
        VK_FORMAT_R8G8_UNORM,
        VK_FORMAT_R8G8_UINT,
        VK_FORMAT_R8G8_SNORM,
        VK_FORMAT_R8G8_SINT,
        VK_FORMAT_R16_SFLOAT,
        VK_FORMAT_R16_SFLOAT,
        VK_FORMAT_D16_UNORM,
        VK_FORMAT_R16_UNORM,
        VK_FORMAT_R16_UINT,
        VK_FORMAT_R16_SNORM,
        VK_FORMAT_R16_SINT,
        VK_FORMAT_R8_UNORM,
        VK_FORMAT_R8_UNORM,
        VK_FORMAT_R8_UINT,
        VK_FORMAT_R8_SNORM,
        VK_FORMAT_R8_SINT,
        VK_FORMAT_BC1_RGBA_UNORM_BLOCK,
        VK_FORMAT_BC1_RGBA_UNORM_BLOCK,
        VK_FORMAT_BC1_RGBA_SRGB_BLOCK,
        VK_FORMAT_BC2_UNORM_BLOCK,
        VK_FORMAT_BC2_UNORM_BLOCK,
        VK_FORMAT_BC2_SRGB_BLOCK,
        VK_FORMAT_BC3_UNORM_BLOCK,
        VK_FORMAT_BC3_UNORM_BLOCK,
        VK_FORMAT_BC3_SRGB_BLOCK,
        VK_FORMAT_BC4_UNORM_BLOCK,
        VK_FORMAT_BC4_UNORM_BLOCK,
        VK_FORMAT_BC4_SNORM_BLOCK,
        VK_FORMAT_BC5_UNORM_BLOCK,
        VK_FORMAT_BC5_UNORM_BLOCK,
        VK_FORMAT_BC5_SNORM_BLOCK,
        VK_FORMAT_BC6H_UFLOAT_BLOCK,
        VK_FORMAT_BC6H_UFLOAT_BLOCK,
        VK_FORMAT_BC6H_SFLOAT_BLOCK,
        VK_FORMAT_BC7_UNORM_BLOCK,
        VK_FORMAT_BC7_UNORM_BLOCK,
        VK_FORMAT_BC7_SRGB_BLOCK,
    };
    uint32_t index = uint32_t(format);
    // The bound check keeps a value cast from a bad integer from reading past the table; such a
    // value gives the same result as row 0.
    return index < uint32_t(RenderFormat::COUNT) ? formats[index] : VK_FORMAT_UNDEFINED;
}

// Tests for exactly these three formats. Colour formats of the same width, such as R16_UINT, do
// not count as depth, so a new depth format has to be added here by hand.
inline bool isDepthFormat(RenderFormat format) {
    return format == RenderFormat::D32_FLOAT || format == RenderFormat::D32_FLOAT_S8X24_UINT || format == RenderFormat::D16_UNORM;
}

inline VkIndexType toIndexType(RenderFormat format) {
    // Index buffers take just these three unsigned widths. Anything else yields the MAX_ENUM
    // sentinel, which is not a value Vulkan accepts, so a caller has to catch it before binding.
    // The 8-bit type also depends on the device supporting 8-bit indices.
    switch (format) {
    case RenderFormat::R8_UINT: return VK_INDEX_TYPE_UINT8_EXT;
    case RenderFormat::R16_UINT: return VK_INDEX_TYPE_UINT16;
    case RenderFormat::R32_UINT: return VK_INDEX_TYPE_UINT32;
    default: return VK_INDEX_TYPE_MAX_ENUM;
    }
}

inline VkImageType toImageType(RenderTextureDimension dimension) {
    // A dimension outside the three cases gives the MAX_ENUM sentinel instead of falling back to a
    // usable type, as in most of the switches below.
    switch (dimension) {
    case RenderTextureDimension::TEXTURE_1D: return VK_IMAGE_TYPE_1D;
    case RenderTextureDimension::TEXTURE_2D: return VK_IMAGE_TYPE_2D;
    case RenderTextureDimension::TEXTURE_3D: return VK_IMAGE_TYPE_3D;
    default: return VK_IMAGE_TYPE_MAX_ENUM;
    }
}

// The default view of a texture: 1D, 2D or 3D, arrays when it has more layers.
inline VkImageViewType toImageViewType(RenderTextureDimension dimension, uint32_t arraySize) {
    // The choice turns on more than one layer: a 2D texture with arraySize 1 gets a plain 2D view,
    // one with arraySize 4 a 2D array view. Cube views are not produced here; they come from the
    // overload that takes a view dimension.
    switch (dimension) {
    case RenderTextureDimension::TEXTURE_1D: return arraySize > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
    case RenderTextureDimension::TEXTURE_2D: return arraySize > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    // The layer count is ignored because a Vulkan 3D image has a single array layer and there is
    // no 3D array view type.
    case RenderTextureDimension::TEXTURE_3D: return VK_IMAGE_VIEW_TYPE_3D;
    default: return VK_IMAGE_VIEW_TYPE_MAX_ENUM;
    }
}

// The layer count takes part as a 16-bit value.
inline VkImageViewType toImageViewType(RenderTextureViewDimension dimension, uint16_t layers) {
    switch (dimension) {
    case RenderTextureViewDimension::TEXTURE_1D: return layers > 1 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
    case RenderTextureViewDimension::TEXTURE_2D: return layers > 1 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    case RenderTextureViewDimension::TEXTURE_3D: return VK_IMAGE_VIEW_TYPE_3D;
    // A cube takes six layers, so the threshold is 6 and not 1: 6 layers give a plain cube view,
    // while 12 layers give a cube array holding two cubes.
    case RenderTextureViewDimension::TEXTURE_CUBE: return layers > 6 ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE;
    default: return VK_IMAGE_VIEW_TYPE_MAX_ENUM;
    }
}

inline VkImageTiling toImageTiling(RenderTextureArrangement arrangement) {
    // With no arrangement requested the driver is free to pick its own texel order. ROW_MAJOR maps
    // to linear tiling, where rows lie one after another in memory and the CPU can address texels
    // through the row pitch.
    switch (arrangement) {
    case RenderTextureArrangement::UNKNOWN: return VK_IMAGE_TILING_OPTIMAL;
    case RenderTextureArrangement::ROW_MAJOR: return VK_IMAGE_TILING_LINEAR;
    default: return VK_IMAGE_TILING_MAX_ENUM;
    }
}

inline VkImageLayout toImageLayout(RenderTextureLayout layout) {
    switch (layout) {
    // As the old layout of a transition, UNDEFINED lets the driver discard the image's contents,
    // so UNKNOWN fits only where the previous texels are no longer needed.
    case RenderTextureLayout::UNKNOWN: return VK_IMAGE_LAYOUT_UNDEFINED;
    case RenderTextureLayout::GENERAL: return VK_IMAGE_LAYOUT_GENERAL;
    case RenderTextureLayout::SHADER_READ: return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COLOR_WRITE: return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_WRITE: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_READ: return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    // Vulkan has no separate resolve layouts: a resolve command reads and writes images in the
    // same transfer layouts as a copy, so each pair shares one result.
    case RenderTextureLayout::COPY_SOURCE:
    case RenderTextureLayout::RESOLVE_SOURCE: return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case RenderTextureLayout::COPY_DEST:
    case RenderTextureLayout::RESOLVE_DEST: return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    case RenderTextureLayout::PRESENT: return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    // Unlike most of the switches here, an unlisted value falls back to a real layout instead of a
    // MAX_ENUM sentinel, so a caller cannot tell it apart from UNKNOWN.
    default: return VK_IMAGE_LAYOUT_UNDEFINED;
    }
}

// Each requested group widens the mask independently, so GRAPHICS | COPY yields the union of both
// groups' stages, and NONE yields 0. The two booleans report what the device has enabled, since
// Vulkan forbids naming a stage whose feature is off.
inline VkPipelineStageFlags toStageFlags(RenderBarrierStage stages, bool geometryShader, bool raytracing) {
    VkPipelineStageFlags flags = 0;
    if ((stages & RenderBarrierStage::GRAPHICS) != RenderBarrierStage::NONE) {
        // Covers the whole raster path from the reading of indirect arguments to colour output.
        // Both fragment test stages are needed because depth and stencil may be accessed before or
        // after the fragment shader.
        flags |= VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
                 VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                 VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        if (geometryShader) {
            flags |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
        }
    }
    if ((stages & RenderBarrierStage::COMPUTE) != RenderBarrierStage::NONE) {
        flags |= VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
        // There is no ray tracing group in the interface's stages as used here, so tracing and
        // acceleration structure builds are synchronised under COMPUTE. A barrier for a build
        // therefore has to ask for COMPUTE.
        if (raytracing) {
            flags |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
        }
    }
    if ((stages & RenderBarrierStage::COPY) != RenderBarrierStage::NONE) {
        // The host stage is joined to the transfer stage so that CPU reads and writes of mapped
        // memory are ordered by the same barrier as GPU copies.
        flags |= VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
    }
    return flags;
}

// The aspect of a texture's own range and views: depth for depth targets.
inline VkImageAspectFlags toImageAspect(RenderTextureFlags flags) {
    // Stencil is left out even for the combined depth-stencil format, because a view that a shader
    // samples may name depth or stencil but not both. Use toTransferAspect where both aspects must
    // be covered.
    return (flags & RenderTextureFlag::DEPTH_TARGET) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// The aspect barriers, copies and resolves use: depth and stencil together
// for the depth-stencil format.
inline VkImageAspectFlags toTransferAspect(RenderTextureFlags flags, RenderFormat format) {
    // The flag decides between depth and colour; the format is consulted only once the flag is
    // set, to find out whether a stencil aspect exists as well.
    if (flags & RenderTextureFlag::DEPTH_TARGET) {
        // A layout transition of a combined image has to name both aspects unless the device
        // enables separate depth and stencil layouts. Naming stencil for a depth-only format would
        // be just as invalid, hence the test on the format.
        return format == RenderFormat::D32_FLOAT_S8X24_UINT ? (VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT)
                                                            : VK_IMAGE_ASPECT_DEPTH_BIT;
    }
    return VK_IMAGE_ASPECT_COLOR_BIT;
}

inline VkFilter toFilter(RenderFilter filter) {
    // Covers filtering within one mip level; blending between levels has its own Vulkan
    // enumeration and goes through toMipmapMode.
    switch (filter) {
    case RenderFilter::NEAREST: return VK_FILTER_NEAREST;
    case RenderFilter::LINEAR: return VK_FILTER_LINEAR;
    default: return VK_FILTER_MAX_ENUM;
    }
}

inline VkSamplerMipmapMode toMipmapMode(RenderMipmapMode mode) {
    // Selects whether sampling snaps to one mip level or blends two neighbouring ones.
    // VkSamplerMipmapMode is a different type from VkFilter, so the result of toFilter cannot be
    // reused here.
    switch (mode) {
    case RenderMipmapMode::NEAREST: return VK_SAMPLER_MIPMAP_MODE_NEAREST;
    case RenderMipmapMode::LINEAR: return VK_SAMPLER_MIPMAP_MODE_LINEAR;
    default: return VK_SAMPLER_MIPMAP_MODE_MAX_ENUM;
    }
}

inline VkSamplerAddressMode toAddressMode(RenderTextureAddressMode mode) {
    switch (mode) {
    case RenderTextureAddressMode::WRAP: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case RenderTextureAddressMode::MIRROR: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    // The two clamps differ outside the 0 to 1 range: this one repeats the edge texel, while
    // BORDER returns the sampler's border colour, the value toBorderColor supplies.
    case RenderTextureAddressMode::CLAMP: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case RenderTextureAddressMode::BORDER: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    // Mirrors once around zero and then clamps to the edge. Vulkan makes this mode optional, so
    // the device must have it enabled.
    case RenderTextureAddressMode::MIRROR_ONCE: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_MAX_ENUM;
    }
}

inline VkBorderColor toBorderColor(RenderBorderColor color) {
    // All three results are the FLOAT variants, which suit float and normalised formats; integer
    // formats have separate INT border colours in Vulkan that this mapping does not produce.
    switch (color) {
    case RenderBorderColor::TRANSPARENT_BLACK: return VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    case RenderBorderColor::OPAQUE_BLACK: return VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    case RenderBorderColor::OPAQUE_WHITE: return VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    default: return VK_BORDER_COLOR_MAX_ENUM;
    }
}

// Shifts instead of listing cases: the interface counts its functions from 1, Vulkan from 0, and
// the two orders must match. Value 1 becomes 0 (NEVER) and value 8 becomes 7 (ALWAYS).
inline VkCompareOp toCompareOp(RenderComparisonFunction function) {
    uint32_t value = uint32_t(function);
    // The lower bound matters as much as the upper one: without it, 0 would wrap to 4294967295 in
    // the unsigned subtraction before the cast. Here 0 and anything above 8 give the sentinel.
    return value >= 1 && value <= 8 ? VkCompareOp(value - 1) : VK_COMPARE_OP_MAX_ENUM;
}

inline VkComponentSwizzle toComponentSwizzle(RenderSwizzle swizzle) {
    uint32_t value = uint32_t(swizzle);
    // No shift this time: both enumerations start at 0, where Vulkan has IDENTITY, and run to 6,
    // which is A. Reordering RenderSwizzle would silently swap channels, as nothing here compares
    // names.
    return value <= 6 ? VkComponentSwizzle(value) : VK_COMPONENT_SWIZZLE_MAX_ENUM;
}

inline VkCullModeFlags toCullMode(RenderCullMode mode) {
    // The result type is a flags mask, so NONE is a valid 0 and cannot double as an error value;
    // an unknown mode gives the MAX_ENUM bit instead.
    switch (mode) {
    case RenderCullMode::NONE: return VK_CULL_MODE_NONE;
    case RenderCullMode::FRONT: return VK_CULL_MODE_FRONT_BIT;
    case RenderCullMode::BACK: return VK_CULL_MODE_BACK_BIT;
    default: return VK_CULL_MODE_FLAG_BITS_MAX_ENUM;
    }
}

inline VkFrontFace toFrontFace(RenderFrontFace face) {
    // There is no sentinel here: any value other than COUNTER_CLOCKWISE, including one outside the
    // enumeration, is treated as clockwise.
    return face == RenderFrontFace::COUNTER_CLOCKWISE ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
}

inline VkPrimitiveTopology toTopology(RenderPrimitiveTopology topology) {
    uint32_t value = uint32_t(topology);
    // Another shift by one that relies on equal order: 1 becomes point list (0), 4 becomes
    // triangle list (3) and 6 becomes triangle fan (5). The adjacency and patch topologies that
    // follow in Vulkan lie beyond the range and cannot be returned.
    return value >= 1 && value <= 6 ? VkPrimitiveTopology(value - 1) : VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
}

inline VkVertexInputRate toInputRate(RenderInputSlotClassification classification) {
    // Decides whether the attributes of a slot advance with each vertex or with each instance.
    switch (classification) {
    case RenderInputSlotClassification::PER_VERTEX_DATA: return VK_VERTEX_INPUT_RATE_VERTEX;
    case RenderInputSlotClassification::PER_INSTANCE_DATA: return VK_VERTEX_INPUT_RATE_INSTANCE;
    default: return VK_VERTEX_INPUT_RATE_MAX_ENUM;
    }
}

// Mapped by name, so the numeric values of RenderBlend are free to change. The interface's INV_
// prefix corresponds to Vulkan's ONE_MINUS_, that is, one minus the factor.
inline VkBlendFactor toBlendFactor(RenderBlend blend) {
    switch (blend) {
    case RenderBlend::ZERO: return VK_BLEND_FACTOR_ZERO;
    case RenderBlend::ONE: return VK_BLEND_FACTOR_ONE;
    case RenderBlend::SRC_COLOR: return VK_BLEND_FACTOR_SRC_COLOR;
    case RenderBlend::INV_SRC_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case RenderBlend::SRC_ALPHA: return VK_BLEND_FACTOR_SRC_ALPHA;
    case RenderBlend::INV_SRC_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case RenderBlend::DEST_ALPHA: return VK_BLEND_FACTOR_DST_ALPHA;
    case RenderBlend::INV_DEST_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case RenderBlend::DEST_COLOR: return VK_BLEND_FACTOR_DST_COLOR;
    case RenderBlend::INV_DEST_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case RenderBlend::SRC_ALPHA_SAT: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    // The constant is the blend colour held in pipeline or command buffer state, not part of the
    // factor itself. Its alpha-only Vulkan counterparts are not produced by this mapping.
    case RenderBlend::BLEND_FACTOR: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case RenderBlend::INV_BLEND_FACTOR: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    // The four SRC1 factors read a second colour output of the fragment shader, so they need
    // dual-source blending enabled on the device.
    case RenderBlend::SRC1_COLOR: return VK_BLEND_FACTOR_SRC1_COLOR;
    case RenderBlend::INV_SRC1_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case RenderBlend::SRC1_ALPHA: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case RenderBlend::INV_SRC1_ALPHA: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    default: return VK_BLEND_FACTOR_MAX_ENUM;
    }
}

inline VkBlendOp toBlendOp(RenderBlendOperation operation) {
    uint32_t value = uint32_t(operation);
    // Values 1 to 5 become 0 to 4, Vulkan's add, subtract, reverse subtract, min and max. For
    // example, 3 becomes 2, reverse subtract. The bound also keeps the result within the core
    // operations, away from extension ones.
    return value >= 1 && value <= 5 ? VkBlendOp(value - 1) : VK_BLEND_OP_MAX_ENUM;
}

inline VkLogicOp toLogicOp(RenderLogicOperation operation) {
    // Written out case by case, so unlike toBlendOp it does not depend on both enumerations having
    // the same order. A new enumerator needs its own case or it ends in the sentinel.
    switch (operation) {
    case RenderLogicOperation::CLEAR: return VK_LOGIC_OP_CLEAR;
    case RenderLogicOperation::SET: return VK_LOGIC_OP_SET;
    case RenderLogicOperation::COPY: return VK_LOGIC_OP_COPY;
    case RenderLogicOperation::COPY_INVERTED: return VK_LOGIC_OP_COPY_INVERTED;
    case RenderLogicOperation::NOOP: return VK_LOGIC_OP_NO_OP;
    case RenderLogicOperation::INVERT: return VK_LOGIC_OP_INVERT;
    case RenderLogicOperation::AND: return VK_LOGIC_OP_AND;
    case RenderLogicOperation::NAND: return VK_LOGIC_OP_NAND;
    case RenderLogicOperation::OR: return VK_LOGIC_OP_OR;
    case RenderLogicOperation::NOR: return VK_LOGIC_OP_NOR;
    case RenderLogicOperation::XOR: return VK_LOGIC_OP_XOR;
    case RenderLogicOperation::EQUIV: return VK_LOGIC_OP_EQUIVALENT;
    case RenderLogicOperation::AND_REVERSE: return VK_LOGIC_OP_AND_REVERSE;
    case RenderLogicOperation::AND_INVERTED: return VK_LOGIC_OP_AND_INVERTED;
    case RenderLogicOperation::OR_REVERSE: return VK_LOGIC_OP_OR_REVERSE;
    case RenderLogicOperation::OR_INVERTED: return VK_LOGIC_OP_OR_INVERTED;
    default: return VK_LOGIC_OP_MAX_ENUM;
    }
}

inline VkStencilOp toStencilOp(RenderStencilOp operation) {
    uint32_t value = uint32_t(operation);
    // Same order-dependent shift as toCompareOp: 1 becomes 0 (KEEP), 3 becomes 2 (REPLACE) and 8
    // becomes 7 (decrement and wrap). Zero is rejected before the subtraction.
    return value >= 1 && value <= 8 ? VkStencilOp(value - 1) : VK_STENCIL_OP_MAX_ENUM;
}

// Pool sizing and set layout creation both call this, which keeps the types a pool reserves in
// step with the types its set asks for. Descriptor writes then reuse the type stored in the
// layout's binding.
inline VkDescriptorType toDescriptorType(RenderDescriptorRangeType type) {
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case RenderDescriptorRangeType::FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
    case RenderDescriptorRangeType::TEXTURE: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE: return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case RenderDescriptorRangeType::SAMPLER: return VK_DESCRIPTOR_TYPE_SAMPLER;
    // Vulkan has a single storage buffer type for all four kinds. The difference between read-only
    // and writable, or between structured and raw, is lost here and remains a matter for the
    // shader's own declaration.
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case RenderDescriptorRangeType::ACCELERATION_STRUCTURE: return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    default: return VK_DESCRIPTOR_TYPE_MAX_ENUM;
    }
}

inline VkAccelerationStructureTypeKHR toAccelerationStructureType(RenderAccelerationStructureType type) {
    // The top level holds instances and the bottom level holds geometry; the type chosen when the
    // structure is created has to agree with the one used to build it.
    switch (type) {
    case RenderAccelerationStructureType::TOP_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
    case RenderAccelerationStructureType::BOTTOM_LEVEL: return VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    default: return VK_ACCELERATION_STRUCTURE_TYPE_MAX_ENUM_KHR;
    }
}

inline VkShaderStageFlagBits toShaderStage(RenderRaytracingPipelineLibrarySymbolType type) {
    // Returns exactly one stage bit, as a pipeline's shader stage entry requires. For a mask of
    // several stages use toShaderStageFlags.
    switch (type) {
    case RenderRaytracingPipelineLibrarySymbolType::RAYGEN: return VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::MISS: return VK_SHADER_STAGE_MISS_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::CLOSEST_HIT: return VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::ANY_HIT: return VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::INTERSECTION: return VK_SHADER_STAGE_INTERSECTION_BIT_KHR;
    case RenderRaytracingPipelineLibrarySymbolType::CALLABLE: return VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    default: return VK_SHADER_STAGE_FLAG_BITS_MAX_ENUM;
    }
}

// Bit 0x100 and bits outside the table carry no stage.
inline VkShaderStageFlags toShaderStageFlags(RenderShaderStageFlags flags) {
    // Bits accumulate, so VERTEX | PIXEL becomes the vertex and fragment bits together. Input
    // without a recognised bit yields 0. The pipeline layout constructor uses this result as the
    // stages of a push constant range.
    VkShaderStageFlags result = 0;
    if (flags & RenderShaderStageFlag::VERTEX) result |= VK_SHADER_STAGE_VERTEX_BIT;
    if (flags & RenderShaderStageFlag::GEOMETRY) result |= VK_SHADER_STAGE_GEOMETRY_BIT;
    if (flags & RenderShaderStageFlag::PIXEL) result |= VK_SHADER_STAGE_FRAGMENT_BIT;
    if (flags & RenderShaderStageFlag::COMPUTE) result |= VK_SHADER_STAGE_COMPUTE_BIT;
    if (flags & RenderShaderStageFlag::RAYGEN) result |= VK_SHADER_STAGE_RAYGEN_BIT_KHR;
    if (flags & RenderShaderStageFlag::ANY_HIT) result |= VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
    if (flags & RenderShaderStageFlag::CLOSEST_HIT) result |= VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
    if (flags & RenderShaderStageFlag::MISS) result |= VK_SHADER_STAGE_MISS_BIT_KHR;
    if (flags & RenderShaderStageFlag::CALLABLE) result |= VK_SHADER_STAGE_CALLABLE_BIT_KHR;
    return result;
}

// Buffer usage from the flags and the heap type.
inline VkBufferUsageFlags toBufferUsage(RenderBufferFlags flags, RenderHeapType heapType, bool bufferDeviceAddress) {
    VkBufferUsageFlags usage = 0;
    if (flags & RenderBufferFlag::VERTEX) usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::INDEX) usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::CONSTANT) usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    // Formatted buffers are read through texel views. The storage texel usage is added only if
    // STORAGE is set too, so a read-only formatted buffer does not ask for write support its
    // format may lack.
    if (flags & RenderBufferFlag::FORMATTED) {
        usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
        if (flags & RenderBufferFlag::STORAGE) usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
    }
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR;
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT)
        usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
    // Vulkan has no scratch usage of its own; build scratch memory is required to be a storage
    // buffer, so this sets the same bit as STORAGE.
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH) usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
    if (flags & RenderBufferFlag::SHADER_BINDING_TABLE) usage |= VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR;
    // Acceleration structure builds and shader binding tables refer to their buffers by device
    // address rather than by handle, so these kinds need the address usage. Constant buffers are
    // included as well.
    const RenderBufferFlags addressed = RenderBufferFlag::CONSTANT | RenderBufferFlag::ACCELERATION_STRUCTURE |
                                        RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT |
                                        RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH | RenderBufferFlag::SHADER_BINDING_TABLE;
    // The address bit is legal only with the device feature enabled, so without it the flags alone
    // do not set it.
    if (bufferDeviceAddress && (flags & addressed)) usage |= VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    // The heap type sets the copy directions: an upload buffer is a copy source, a readback buffer
    // a destination, and device memory both. An UPLOAD buffer flagged VERTEX thus ends up with
    // VERTEX_BUFFER | TRANSFER_SRC.
    switch (heapType) {
    case RenderHeapType::DEFAULT:
    case RenderHeapType::GPU_UPLOAD: usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT; break;
    case RenderHeapType::UPLOAD: usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT; break;
    case RenderHeapType::READBACK: usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT; break;
    default: break;
    }
    return usage;
}

inline VkImageUsageFlags toImageUsage(RenderTextureFlags flags) {
    // Every texture can be copied from, copied into and sampled without asking for it; the flags
    // only add attachment and storage uses on top.
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (flags & RenderTextureFlag::RENDER_TARGET) usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (flags & RenderTextureFlag::DEPTH_TARGET) usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    if (flags & RenderTextureFlag::STORAGE) usage |= VK_IMAGE_USAGE_STORAGE_BIT;
    return usage;
}

inline VkImageCreateFlags toImageCreateFlags(RenderTextureFlags flags, bool sampleLocationsEnabled) {
    VkImageCreateFlags result = 0;
    // Depth images rendered with custom sample positions must be created with this bit, because
    // the driver may store depth in a way that depends on those positions. Colour textures do not
    // need it, and the bit belongs to an extension, hence the boolean.
    if (sampleLocationsEnabled && (flags & RenderTextureFlag::DEPTH_TARGET)) {
        result |= VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT;
    }
    // Without this bit Vulkan refuses to create the cube views that toImageViewType can select for
    // the image.
    if (flags & RenderTextureFlag::CUBE) {
        result |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
    }
    return result;
}

// Timestamp ticks to nanoseconds: the period becomes a 16.16 fixed-point
// factor and the 128-bit product is shifted back.
inline uint64_t timestampFactor(float timestampPeriod) {
    // The period is in nanoseconds per tick. A period of 1.0 gives 65536 and 2.5 gives 163840;
    // whatever lies below 1/65536 of a nanosecond is cut off by the conversion to an integer.
    return uint64_t(double(timestampPeriod) * 65536.0);
}

inline uint64_t timestampToNanoseconds(uint64_t ticks, uint64_t factor) {
    // The cast binds to ticks, so the multiplication is done in 128 bits. In 64 bits a factor of
    // 65536 would overflow from 2^48 ticks on, about 78 hours at 1 ns per tick. With 1000 ticks
    // and factor 163840 the product 163840000 shifts down to 2500 ns. The shift drops fractions of
    // a nanosecond.
    return uint64_t((unsigned __int128)ticks * factor >> 16);
}

} // namespace rhi::vkconv
