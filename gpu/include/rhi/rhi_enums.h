// Enumerations and bit sets that cross the GPU interface. Every value is a
// 32-bit unsigned number with its own numbering; the back ends convert.
#pragma once

#include <cstdint>

namespace rhi {

// A scoped enum does not convert to a number by itself, so each operator casts to uint32_t and
// back. The result may have no enumerator of its own: GRAPHICS | COPY is 1 | 4 = 5. operator&
// gives back the enum type, not a bool, so a test has to compare it with NONE.
#define RHI_BIT_OPERATORS(T)                                                                      \
    constexpr T operator|(T a, T b) { return T(uint32_t(a) | uint32_t(b)); }                      \
    constexpr T operator&(T a, T b) { return T(uint32_t(a) & uint32_t(b)); }                      \
    constexpr T &operator|=(T &a, T b) { return a = a | b; }

// Numbered by position from 0, so a format inserted in the middle shifts every later value and
// COUNT, which stands at 75. Neither native API shares the numbering: R8G8B8A8_UNORM is 20 here,
// 28 in DXGI and 37 in Vulkan. Only BC1, BC2, BC3 and BC7 have sRGB entries.
enum class RenderFormat : uint32_t {
    UNKNOWN,
    R32G32B32A32_TYPELESS,
    R32G32B32A32_FLOAT,
    R32G32B32A32_UINT,
    R32G32B32A32_SINT,
    R32G32B32_TYPELESS,
    R32G32B32_FLOAT,
    R32G32B32_UINT,
    R32G32B32_SINT,
    R16G16B16A16_TYPELESS,
    R16G16B16A16_FLOAT,
    R16G16B16A16_UNORM,
    R16G16B16A16_UINT,
    R16G16B16A16_SNORM,
    R16G16B16A16_SINT,
    R32G32_TYPELESS,
    R32G32_FLOAT,
    R32G32_UINT,
    R32G32_SINT,
    R8G8B8A8_TYPELESS,
    R8G8B8A8_UNORM,
    R8G8B8A8_UINT,
    R8G8B8A8_SNORM,
    R8G8B8A8_SINT,
    B8G8R8A8_UNORM,
    R16G16_TYPELESS,
    R16G16_FLOAT,
    R16G16_UNORM,
    R16G16_UINT,
    R16G16_SNORM,
    R16G16_SINT,
    R32_TYPELESS,
    D32_FLOAT,
    D32_FLOAT_S8X24_UINT,
    R32_FLOAT,
    R32_UINT,
    R32_SINT,
    R8G8_TYPELESS,
    R8G8_UNORM,
    R8G8_UINT,
    R8G8_SNORM,
    R8G8_SINT,
    R16_TYPELESS,
    R16_FLOAT,
    D16_UNORM,
    R16_UNORM,
    R16_UINT,
    R16_SNORM,
    R16_SINT,
    R8_TYPELESS,
    R8_UNORM,
    R8_UINT,
    R8_SNORM,
    R8_SINT,
    BC1_TYPELESS,
    BC1_UNORM,
    BC1_UNORM_SRGB,
    BC2_TYPELESS,
    BC2_UNORM,
    BC2_UNORM_SRGB,
    BC3_TYPELESS,
    BC3_UNORM,
    BC3_UNORM_SRGB,
    BC4_TYPELESS,
    BC4_UNORM,
    BC4_SNORM,
    BC5_TYPELESS,
    BC5_UNORM,
    BC5_SNORM,
    BC6H_TYPELESS,
    BC6H_UF16,
    BC6H_SF16,
    BC7_TYPELESS,
    BC7_UNORM,
    BC7_UNORM_SRGB,
    COUNT
};

enum class RenderShaderFormat : uint32_t { UNKNOWN = 0, DXIL = 1, SPIRV = 2 };

enum class RenderDeviceType : uint32_t { UNKNOWN = 0, INTEGRATED = 1, DISCRETE = 2, VIRTUAL = 3, CPU = 4 };

enum class RenderCommandListType : uint32_t { UNKNOWN = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };

// The first three heaps have the numbers of D3D12_HEAP_TYPE, but GPU_UPLOAD does not: 4 is the
// custom heap there, so a plain cast would pick the wrong one.
enum class RenderHeapType : uint32_t { UNKNOWN = 0, DEFAULT = 1, UPLOAD = 2, READBACK = 3, GPU_UPLOAD = 4 };

enum class RenderTextureDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D = 1, TEXTURE_2D = 2, TEXTURE_3D = 3 };

// Cube exists as a way to view a texture, not as a texture dimension; on the texture itself it is
// marked by RenderTextureFlag::CUBE.
enum class RenderTextureViewDimension : uint32_t {
    UNKNOWN = 0,
    TEXTURE_1D = 1,
    TEXTURE_2D = 2,
    TEXTURE_3D = 3,
    TEXTURE_CUBE = 4
};

enum class RenderTextureArrangement : uint32_t { UNKNOWN = 0, ROW_MAJOR = 1 };

// VulkanTexture keeps one of these as the layout of its last recorded barrier, starting at
// UNKNOWN.
enum class RenderTextureLayout : uint32_t {
    UNKNOWN = 0,
    GENERAL = 1,
    SHADER_READ = 2,
    COLOR_WRITE = 3,
    DEPTH_WRITE = 4,
    DEPTH_READ = 5,
    COPY_SOURCE = 6,
    COPY_DEST = 7,
    RESOLVE_SOURCE = 8,
    RESOLVE_DEST = 9,
    PRESENT = 10
};

// Each of the three stages has its own bit and the last two names are unions: 1 | 2 = 3 and 1 | 2
// | 4 = 7. Masking with a union and testing for nonzero therefore means "at least one of these
// stages", not all of them.
enum class RenderBarrierStage : uint32_t { NONE = 0, GRAPHICS = 1, COMPUTE = 2, COPY = 4, GRAPHICS_AND_COMPUTE = 3, ALL = 7 };
RHI_BIT_OPERATORS(RenderBarrierStage)

enum class RenderBufferAccess : uint32_t { NONE = 0, READ = 1, WRITE = 2 };
// Access for both directions has no name of its own and is written READ | WRITE, which is 3.
RHI_BIT_OPERATORS(RenderBufferAccess)
using RenderBufferAccessFlags = RenderBufferAccess;

enum class RenderFilter : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };

enum class RenderMipmapMode : uint32_t { UNKNOWN = 0, NEAREST = 1, LINEAR = 2 };

enum class RenderTextureAddressMode : uint32_t { UNKNOWN = 0, WRAP = 1, MIRROR = 2, CLAMP = 3, BORDER = 4, MIRROR_ONCE = 5 };

enum class RenderBorderColor : uint32_t { UNKNOWN = 0, TRANSPARENT_BLACK = 1, OPAQUE_BLACK = 2, OPAQUE_WHITE = 3 };

// One above VkCompareOp throughout, because 0 is taken by UNKNOWN: LESS_EQUAL is 4 here and 3 in
// Vulkan.
enum class RenderComparisonFunction : uint32_t {
    UNKNOWN = 0,
    NEVER = 1,
    LESS = 2,
    EQUAL = 3,
    LESS_EQUAL = 4,
    GREATER = 5,
    NOT_EQUAL = 6,
    GREATER_EQUAL = 7,
    ALWAYS = 8
};

enum class RenderShaderVisibility : uint32_t { UNKNOWN = 0, ALL = 1, VERTEX = 2, GEOMETRY = 3, PIXEL = 4 };

// One byte wide, unlike the enumerations around it. IDENTITY is 0 and leaves a channel in its own
// place, so a zeroed mapping changes nothing, while R in the green slot makes green read red.
enum class RenderSwizzle : uint8_t { IDENTITY = 0, ZERO = 1, ONE = 2, R = 3, G = 4, B = 5, A = 6 };

// There is no UNKNOWN here: a zeroed field means MIN, a real mode, so zero cannot stand for "not
// set".
enum class RenderResolveMode : uint32_t { MIN = 0, MAX = 1, AVERAGE = 2 };

// Culling is turned off by NONE, which is 1. A zeroed field is UNKNOWN instead, whereas 0 in
// VkCullModeFlags is no culling.
enum class RenderCullMode : uint32_t { UNKNOWN = 0, NONE = 1, FRONT = 2, BACK = 3 };

enum class RenderFrontFace : uint32_t { UNKNOWN = 0, CLOCKWISE = 1, COUNTER_CLOCKWISE = 2 };

enum class RenderPrimitiveTopology : uint32_t {
    UNKNOWN = 0,
    POINT_LIST = 1,
    LINE_LIST = 2,
    LINE_STRIP = 3,
    TRIANGLE_LIST = 4,
    TRIANGLE_STRIP = 5,
    TRIANGLE_FAN = 6
};

enum class RenderInputSlotClassification : uint32_t { UNKNOWN = 0, PER_VERTEX_DATA = 1, PER_INSTANCE_DATA = 2 };

// Agrees with D3D12_BLEND up to SRC_ALPHA_SAT and then parts from it: BLEND_FACTOR is 12 here and
// 14 there. The SRC1 factors read the pixel shader's second colour output, used for dual-source
// blending.
enum class RenderBlend : uint32_t {
    UNKNOWN = 0,
    ZERO = 1,
    ONE = 2,
    SRC_COLOR = 3,
    INV_SRC_COLOR = 4,
    SRC_ALPHA = 5,
    INV_SRC_ALPHA = 6,
    DEST_ALPHA = 7,
    INV_DEST_ALPHA = 8,
    DEST_COLOR = 9,
    INV_DEST_COLOR = 10,
    SRC_ALPHA_SAT = 11,
    BLEND_FACTOR = 12,
    INV_BLEND_FACTOR = 13,
    SRC1_COLOR = 14,
    INV_SRC1_COLOR = 15,
    SRC1_ALPHA = 16,
    INV_SRC1_ALPHA = 17
};

enum class RenderBlendOperation : uint32_t { UNKNOWN = 0, ADD = 1, SUBTRACT = 2, REV_SUBTRACT = 3, MIN = 4, MAX = 5 };

// REVERSE inverts the destination and INVERTED the source: AND_REVERSE is s & ~d, AND_INVERTED is
// ~s & d. The order is that of D3D12_LOGIC_OP moved up by one, so CLEAR is 1 here and 0 there.
enum class RenderLogicOperation : uint32_t {
    UNKNOWN = 0,
    CLEAR = 1,
    SET = 2,
    COPY = 3,
    COPY_INVERTED = 4,
    NOOP = 5,
    INVERT = 6,
    AND = 7,
    NAND = 8,
    OR = 9,
    NOR = 10,
    XOR = 11,
    EQUIV = 12,
    AND_REVERSE = 13,
    AND_INVERTED = 14,
    OR_REVERSE = 15,
    OR_INVERTED = 16
};

// CLAMP and WRAP differ only at the ends of the range: with 8 stencil bits, incrementing 255 gives
// 255 when clamped and 0 when wrapped.
enum class RenderStencilOp : uint32_t {
    UNKNOWN = 0,
    KEEP = 1,
    ZERO = 2,
    REPLACE = 3,
    INCREMENT_AND_CLAMP = 4,
    DECREMENT_AND_CLAMP = 5,
    INVERT = 6,
    INCREMENT_AND_WRAP = 7,
    DECREMENT_AND_WRAP = 8
};

// Parity does not tell read-only from read-write, because SAMPLER breaks up the pairs: the
// READ_WRITE entries are 3, 5, 8 and 10. Code has to test the named values.
enum class RenderDescriptorRangeType : uint32_t {
    UNKNOWN = 0,
    CONSTANT_BUFFER = 1,
    FORMATTED_BUFFER = 2,
    READ_WRITE_FORMATTED_BUFFER = 3,
    TEXTURE = 4,
    READ_WRITE_TEXTURE = 5,
    SAMPLER = 6,
    STRUCTURED_BUFFER = 7,
    READ_WRITE_STRUCTURED_BUFFER = 8,
    BYTE_ADDRESS_BUFFER = 9,
    READ_WRITE_BYTE_ADDRESS_BUFFER = 10,
    ACCELERATION_STRUCTURE = 11
};

enum class RenderRootDescriptorType : uint32_t { UNKNOWN = 0, CONSTANT_BUFFER = 1, SHADER_RESOURCE = 2, UNORDERED_ACCESS = 3 };

enum class RenderAccelerationStructureType : uint32_t { UNKNOWN = 0, TOP_LEVEL = 1, BOTTOM_LEVEL = 2 };

enum class RenderRaytracingPipelineLibrarySymbolType : uint32_t {
    UNKNOWN = 0,
    RAYGEN = 1,
    MISS = 2,
    CLOSEST_HIT = 3,
    ANY_HIT = 4,
    INTERSECTION = 5,
    CALLABLE = 6
};

enum class RenderTextureCopyType : uint32_t { UNKNOWN = 0, SUBRESOURCE = 1, PLACED_FOOTPRINT = 2 };

// Bit sets: plain u32 masks of the named bits.
namespace RenderSampleCount {
// Each bit's value is also its number of samples, so one count can be tested directly against a
// mask: a mask of 1 and 4 samples is 0x5, and 0x5 & 4 is nonzero.
enum Bits : uint32_t { COUNT_0 = 0x0, COUNT_1 = 0x1, COUNT_2 = 0x2, COUNT_4 = 0x4, COUNT_8 = 0x8, COUNT_16 = 0x10, COUNT_32 = 0x20, COUNT_64 = 0x40 };
}
using RenderSampleCounts = uint32_t;

namespace RenderBufferFlag {
// An unscoped enum, so the bits combine into a RenderBufferFlags without casts or the operator
// macro; the namespace keeps names such as NONE and STORAGE from clashing with the texture flags.
enum Bits : uint32_t {
    NONE = 0x0,
    VERTEX = 0x1,
    INDEX = 0x2,
    STORAGE = 0x4,
    CONSTANT = 0x8,
    FORMATTED = 0x10,
    ACCELERATION_STRUCTURE = 0x20,
    ACCELERATION_STRUCTURE_INPUT = 0x40,
    ACCELERATION_STRUCTURE_SCRATCH = 0x80,
    SHADER_BINDING_TABLE = 0x100,
    UNORDERED_ACCESS = 0x200
};
}
using RenderBufferFlags = uint32_t;

namespace RenderTextureFlag {
// RenderTextureFlags and RenderBufferFlags are both uint32_t, so the compiler accepts one for the
// other. UNORDERED_ACCESS is 0x8 here, which in a buffer mask means CONSTANT.
enum Bits : uint32_t { NONE = 0x0, RENDER_TARGET = 0x1, DEPTH_TARGET = 0x2, STORAGE = 0x4, UNORDERED_ACCESS = 0x8, CUBE = 0x10 };
}
using RenderTextureFlags = uint32_t;

namespace RenderShaderStageFlag {
// These are not VkShaderStageFlagBits and need converting bit by bit: PIXEL is 0x4, which Vulkan
// uses for tessellation evaluation. The bit 0x100 has no name in this set, so CALLABLE does not
// directly follow MISS.
enum Bits : uint32_t {
    NONE = 0x0,
    VERTEX = 0x1,
    GEOMETRY = 0x2,
    PIXEL = 0x4,
    COMPUTE = 0x8,
    RAYGEN = 0x10,
    ANY_HIT = 0x20,
    CLOSEST_HIT = 0x40,
    MISS = 0x80,
    CALLABLE = 0x200
};
}
using RenderShaderStageFlags = uint32_t;

#undef RHI_BIT_OPERATORS

} // namespace rhi
