// The format table and the enumeration conversions, checked value by value.
#include <gtest/gtest.h>

#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "rhi/rhi.h"
#include "vulkan_conversions.h"

using namespace rhi;

namespace {

// Holds the expected results for one interface format as raw numbers rather than enumerators.
// Pinning the numbers means that reordering RenderFormat makes a row fail instead of letting the
// expectation move along with the change.
struct FormatRow {
    uint32_t format;
    uint32_t blockSize;
    uint32_t dxgi;
    uint32_t vulkan;
};

// value, bytes per texel or 4x4 block, DXGI_FORMAT, VkFormat
const FormatRow formatTable[] = {
        {0, 1, 0, 0}, // UNKNOWN
        {1, 16, 1, 109}, // R32G32B32A32_TYPELESS
        {2, 16, 2, 109}, // R32G32B32A32_FLOAT
        {3, 16, 3, 107}, // R32G32B32A32_UINT
        {4, 16, 4, 108}, // R32G32B32A32_SINT
        {5, 12, 5, 106}, // R32G32B32_TYPELESS
        {6, 12, 6, 106}, // R32G32B32_FLOAT
        {7, 12, 7, 104}, // R32G32B32_UINT
        {8, 12, 8, 105}, // R32G32B32_SINT
        {9, 8, 9, 97}, // R16G16B16A16_TYPELESS
        {10, 8, 10, 97}, // R16G16B16A16_FLOAT
        {11, 8, 11, 91}, // R16G16B16A16_UNORM
        {12, 8, 12, 95}, // R16G16B16A16_UINT
        {13, 8, 13, 92}, // R16G16B16A16_SNORM
        {14, 8, 14, 96}, // R16G16B16A16_SINT
        {15, 8, 15, 103}, // R32G32_TYPELESS
        {16, 8, 16, 103}, // R32G32_FLOAT
        {17, 8, 17, 101}, // R32G32_UINT
        {18, 8, 18, 102}, // R32G32_SINT
        {19, 4, 27, 37}, // R8G8B8A8_TYPELESS
        {20, 4, 28, 37}, // R8G8B8A8_UNORM
        {21, 4, 30, 41}, // R8G8B8A8_UINT
        {22, 4, 31, 38}, // R8G8B8A8_SNORM
        {23, 4, 32, 42}, // R8G8B8A8_SINT
        {24, 4, 87, 44}, // B8G8R8A8_UNORM
        {25, 4, 33, 83}, // R16G16_TYPELESS
        {26, 4, 34, 83}, // R16G16_FLOAT
        {27, 4, 35, 77}, // R16G16_UNORM
        {28, 4, 36, 81}, // R16G16_UINT
        {29, 4, 37, 78}, // R16G16_SNORM
        {30, 4, 38, 82}, // R16G16_SINT
        {31, 4, 39, 100}, // R32_TYPELESS
        {32, 4, 40, 126}, // D32_FLOAT
        {33, 8, 19, 130}, // D32_FLOAT_S8X24_UINT
        {34, 4, 41, 100}, // R32_FLOAT
        {35, 4, 42, 98}, // R32_UINT
        {36, 4, 43, 99}, // R32_SINT
        {37, 2, 48, 16}, // R8G8_TYPELESS
        {38, 2, 49, 16}, // R8G8_UNORM
        {39, 2, 50, 20}, // R8G8_UINT
        {40, 2, 51, 17}, // R8G8_SNORM
        {41, 2, 52, 21}, // R8G8_SINT
        {42, 2, 53, 76}, // R16_TYPELESS
        {43, 2, 54, 76}, // R16_FLOAT
        {44, 2, 55, 124}, // D16_UNORM
        {45, 2, 56, 70}, // R16_UNORM
        {46, 2, 57, 74}, // R16_UINT
        {47, 2, 58, 71}, // R16_SNORM
        {48, 2, 59, 75}, // R16_SINT
        {49, 1, 60, 9}, // R8_TYPELESS
        {50, 1, 61, 9}, // R8_UNORM
        {51, 1, 62, 13}, // R8_UINT
        {52, 1, 63, 10}, // R8_SNORM
        {53, 1, 64, 14}, // R8_SINT
        {54, 8, 70, 133}, // BC1_TYPELESS
        {55, 8, 71, 133}, // BC1_UNORM
        {56, 8, 72, 134}, // BC1_UNORM_SRGB
        {57, 16, 73, 135}, // BC2_TYPELESS
        {58, 16, 74, 135}, // BC2_UNORM
        {59, 16, 75, 136}, // BC2_UNORM_SRGB
        {60, 16, 76, 137}, // BC3_TYPELESS
        {61, 16, 77, 137}, // BC3_UNORM
        {62, 16, 78, 138}, // BC3_UNORM_SRGB
        {63, 8, 79, 139}, // BC4_TYPELESS
        {64, 8, 80, 139}, // BC4_UNORM
        {65, 8, 81, 140}, // BC4_SNORM
        {66, 16, 82, 141}, // BC5_TYPELESS
        {67, 16, 83, 141}, // BC5_UNORM
        {68, 16, 84, 142}, // BC5_SNORM
        {69, 16, 94, 143}, // BC6H_TYPELESS
        {70, 16, 95, 143}, // BC6H_UF16
        {71, 16, 96, 144}, // BC6H_SF16
        {72, 16, 97, 145}, // BC7_TYPELESS
        {73, 16, 98, 145}, // BC7_UNORM
        {74, 16, 99, 146}, // BC7_UNORM_SRGB
};

} // namespace

TEST(RhiFormats, WholeTableMapsToBothApisWithItsBlockSizes) {
    // Stops the test when the table and the enumeration differ in length, so a format added
    // without a row cannot go unchecked. The rows run from 0 to 74, which makes COUNT 75.
    ASSERT_EQ(std::size(formatTable), size_t(RenderFormat::COUNT));
    for (const FormatRow &row : formatTable) {
        // The expectations below carry no message of their own, so this trace is what tells which
        // format failed.
        SCOPED_TRACE(row.format);
        const RenderFormat format = RenderFormat(row.format);
        EXPECT_EQ(getRenderFormatBlockSize(format), row.blockSize);
        EXPECT_EQ(uint32_t(d3d12conv::toDXGI(format)), row.dxgi);
        EXPECT_EQ(uint32_t(vkconv::toVk(format)), row.vulkan);
        // Relies on the block-compressed formats forming one closed run at the end: BC1_TYPELESS
        // is 54 and BC7_UNORM_SRGB is 74. A plain format appended after them would break this
        // comparison and need a different test.
        EXPECT_EQ(isRenderFormatBlockCompressed(format), row.format >= 54);
    }
}

TEST(RhiFormats, ValuesPastTheTableAreInvalid) {
    // 75 is the first value after the last row, so it catches an off-by-one in a bounds check.
    // 0xFFFFFFFF is the far end of the 32-bit range.
    for (uint32_t value : {75u, 76u, 1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        // The fallback block size is 1, the same as for UNKNOWN and not 0, so a size computed from
        // it does not collapse to zero.
        EXPECT_EQ(getRenderFormatBlockSize(RenderFormat(value)), 1u);
        // The two APIs report a bad value differently. The DXGI side gives all ones, which is
        // distinct from the 0 of UNKNOWN. The Vulkan side gives VK_FORMAT_UNDEFINED, which is 0
        // and therefore equal to the result for UNKNOWN.
        EXPECT_EQ(d3d12conv::toDXGI(RenderFormat(value)), 0xFFFFFFFFu);
        EXPECT_EQ(vkconv::toVk(RenderFormat(value)), VK_FORMAT_UNDEFINED);
    }
}

TEST(RhiFormats, BlockSizesOfTheCompressedAndWideFamilies) {
    using F = RenderFormat;
    // Repeats part of the table by enumerator name, which ties the names to the sizes; the table
    // itself holds names only in its comments. 16 bytes for a 4x4 block is 8 bits per texel.
    for (F f : {F::BC2_TYPELESS, F::BC2_UNORM, F::BC2_UNORM_SRGB, F::BC3_TYPELESS, F::BC3_UNORM, F::BC3_UNORM_SRGB, F::BC5_TYPELESS,
                F::BC5_UNORM, F::BC5_SNORM, F::BC6H_TYPELESS, F::BC6H_UF16, F::BC6H_SF16, F::BC7_TYPELESS, F::BC7_UNORM,
                F::BC7_UNORM_SRGB}) {
        EXPECT_EQ(getRenderFormatBlockSize(f), 16u) << uint32_t(f);
    }
    // BC1 and BC4 are the two families with half-size blocks: 8 bytes for 16 texels, or 4 bits per
    // texel.
    for (F f : {F::BC1_TYPELESS, F::BC1_UNORM, F::BC1_UNORM_SRGB, F::BC4_TYPELESS, F::BC4_UNORM, F::BC4_SNORM}) {
        EXPECT_EQ(getRenderFormatBlockSize(f), 8u) << uint32_t(f);
    }
    // Three 32-bit channels take 12 bytes, the one size in the table that is not a power of two.
    // Code that rounds or aligns with bit masks would go wrong here first.
    for (F f : {F::R32G32B32_TYPELESS, F::R32G32B32_FLOAT, F::R32G32B32_UINT, F::R32G32B32_SINT}) {
        EXPECT_EQ(getRenderFormatBlockSize(f), 12u) << uint32_t(f);
    }
}

TEST(RhiFormats, IndexTypes) {
    EXPECT_EQ(vkconv::toIndexType(RenderFormat::R16_UINT), VK_INDEX_TYPE_UINT16);
    EXPECT_EQ(vkconv::toIndexType(RenderFormat::R32_UINT), VK_INDEX_TYPE_UINT32);
    // 1000265000 is Vulkan's 8-bit index type, which comes from an extension and so lies far
    // outside the core values 0 and 1.
    EXPECT_EQ(uint32_t(vkconv::toIndexType(RenderFormat::R8_UINT)), 1000265000u);
    // Signedness counts, not only width: R16_SINT is as wide as R16_UINT but gives 0x7FFFFFFF, the
    // MAX_ENUM value of Vulkan enumerations, just as UNKNOWN does.
    EXPECT_EQ(uint32_t(vkconv::toIndexType(RenderFormat::R16_SINT)), 0x7FFFFFFFu);
    EXPECT_EQ(uint32_t(vkconv::toIndexType(RenderFormat::UNKNOWN)), 0x7FFFFFFFu);
}

// Pairs of (interface value, expected Vulkan value) per conversion.
template <typename E, typename F>
void expectMapping(F convert, std::initializer_list<std::pair<uint32_t, uint32_t>> rows) {
    // The caller names E, while F is deduced from the conversion function. Casting the raw number
    // to E lets rows hold values without an enumerator, and casting the result to uint32_t lets
    // one row type serve every target enumeration.
    for (auto [value, expected] : rows) {
        EXPECT_EQ(uint32_t(convert(E(value))), expected) << "value " << value;
    }
}

TEST(RhiConversions, Enumerations) {
    // Equals the MAX_ENUM member that Vulkan enumerations carry. Many interface enumerations below
    // start at 1 where Vulkan starts at 0, so an expected value is often the input minus one, and
    // input 0 is then outside the range.
    constexpr uint32_t invalid = 0x7FFFFFFF;
    expectMapping<RenderTextureDimension>(vkconv::toImageType, {{1, 0}, {2, 1}, {3, 2}, {0, invalid}, {4, invalid}});
    expectMapping<RenderTextureArrangement>(vkconv::toImageTiling, {{0, 0}, {1, 1}});
    // Not a one-to-one mapping: 8 and 9 share Vulkan's transfer source (6) and transfer
    // destination (7) layouts with 6 and 7, so an interface layout cannot be recovered from the
    // Vulkan one. 1000001002 is the present layout of the swap-chain extension.
    expectMapping<RenderTextureLayout>(vkconv::toImageLayout, {{0, 0}, {1, 1}, {2, 5}, {3, 2}, {4, 3}, {5, 4}, {6, 6}, {7, 7},
                                                               {8, 6}, {9, 7}, {10, 1000001002}});
    expectMapping<RenderFilter>(vkconv::toFilter, {{1, 0}, {2, 1}});
    expectMapping<RenderMipmapMode>(vkconv::toMipmapMode, {{1, 0}, {2, 1}});
    expectMapping<RenderTextureAddressMode>(vkconv::toAddressMode, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}});
    // The results go up in steps of two because Vulkan interleaves float and integer border
    // colours. 0, 2 and 4 are the float variants.
    expectMapping<RenderBorderColor>(vkconv::toBorderColor, {{1, 0}, {2, 2}, {3, 4}});
    expectMapping<RenderComparisonFunction>(vkconv::toCompareOp,
                                            {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {0, invalid}});
    // Both enumerations start at 0 with the identity swizzle, so there is no shift by one here.
    expectMapping<RenderSwizzle>(vkconv::toComponentSwizzle, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
    expectMapping<RenderCullMode>(vkconv::toCullMode, {{1, 0}, {2, 1}, {3, 2}, {0, invalid}, {4, invalid}});
    // Only 2 gives counter-clockwise (0). Any other value tested, including the out-of-range 0 and
    // 7, gives clockwise (1) and not the invalid marker that the cull mode uses.
    expectMapping<RenderFrontFace>(vkconv::toFrontFace, {{2, 0}, {1, 1}, {0, 1}, {7, 1}});
    expectMapping<RenderPrimitiveTopology>(vkconv::toTopology, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}});
    expectMapping<RenderInputSlotClassification>(vkconv::toInputRate, {{1, 0}, {2, 1}});
    // The order differs from Vulkan's from the fifth value on, so subtracting one is not enough: 5
    // gives source alpha (6), while 9 gives destination colour (4). Vulkan's constant-alpha
    // factors 12 and 13 are not produced by any row.
    expectMapping<RenderBlend>(vkconv::toBlendFactor, {{1, 0},  {2, 1},   {3, 2},   {4, 3},   {5, 6},   {6, 7},
                                                       {7, 8},  {8, 9},   {9, 4},   {10, 5},  {11, 14}, {12, 10},
                                                       {13, 11}, {14, 15}, {15, 16}, {16, 17}, {17, 18}});
    expectMapping<RenderBlendOperation>(vkconv::toBlendOp, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}});
    // The results are a permutation of 0 to 15, each code appearing once. Two entries swapped by
    // mistake would still be valid Vulkan values, so only a full listing like this one detects it.
    expectMapping<RenderLogicOperation>(vkconv::toLogicOp, {{1, 0},  {2, 15}, {3, 3},  {4, 12}, {5, 5},   {6, 10},
                                                            {7, 1},  {8, 14}, {9, 7},  {10, 8}, {11, 6},  {12, 9},
                                                            {13, 2}, {14, 4}, {15, 11}, {16, 13}});
    expectMapping<RenderStencilOp>(vkconv::toStencilOp, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, 7}});
    // 7 to 10 all become a storage buffer (7), since Vulkan does not separate read-only from
    // writable or structured from raw buffers in the descriptor type. 11 is the acceleration
    // structure type from its extension.
    expectMapping<RenderDescriptorRangeType>(vkconv::toDescriptorType, {{1, 6}, {2, 4}, {3, 5}, {4, 2}, {5, 3}, {6, 0}, {7, 7},
                                                                        {8, 7}, {9, 7}, {10, 7}, {11, 1000150000}});
    expectMapping<RenderAccelerationStructureType>(vkconv::toAccelerationStructureType, {{1, 0}, {2, 1}});
    // These results are single stage bits, not consecutive numbers, and their order differs from
    // the interface's: 2 gives the miss bit 0x800, while 4 gives the any-hit bit 0x200.
    expectMapping<RenderRaytracingPipelineLibrarySymbolType>(
        vkconv::toShaderStage, {{1, 0x100}, {2, 0x800}, {3, 0x400}, {4, 0x200}, {5, 0x1000}, {6, 0x2000}});
}

TEST(RhiConversions, ViewTypesFollowTheLayerCount) {
    using D = RenderTextureViewDimension;
    // The layer count picks between the plain and the array type. 1D and 2D switch above one layer
    // and cubes above six, so 7 layers already give a cube array although 7 is not a multiple of
    // 6. Dimension 0 gives the MAX_ENUM marker.
    struct Row {
        D dimension;
        uint32_t layers;
        VkImageViewType expected;
    } rows[] = {
        {D::TEXTURE_1D, 1, VK_IMAGE_VIEW_TYPE_1D},     {D::TEXTURE_1D, 2, VK_IMAGE_VIEW_TYPE_1D_ARRAY},
        {D::TEXTURE_2D, 1, VK_IMAGE_VIEW_TYPE_2D},     {D::TEXTURE_2D, 3, VK_IMAGE_VIEW_TYPE_2D_ARRAY},
        {D::TEXTURE_3D, 1, VK_IMAGE_VIEW_TYPE_3D},     {D::TEXTURE_CUBE, 6, VK_IMAGE_VIEW_TYPE_CUBE},
        {D::TEXTURE_CUBE, 7, VK_IMAGE_VIEW_TYPE_CUBE_ARRAY}, {D::TEXTURE_CUBE, 12, VK_IMAGE_VIEW_TYPE_CUBE_ARRAY},
        {D(0), 1, VK_IMAGE_VIEW_TYPE_MAX_ENUM},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(vkconv::toImageViewType(row.dimension, uint16_t(row.layers)), row.expected)
            << uint32_t(row.dimension) << " x" << row.layers;
    }
    // The layer count takes part as 16 bits: 65536 + 6 layers read as 6.
    EXPECT_EQ(vkconv::toImageViewType(D::TEXTURE_CUBE, uint16_t(65536 + 6)), VK_IMAGE_VIEW_TYPE_CUBE);
}

TEST(RhiConversions, StageMasks) {
    using S = RenderBarrierStage;
    // 0x78E joins indirect draw (0x2), vertex input (0x4), vertex shader (0x8), fragment shader
    // (0x80), early and late depth tests (0x100, 0x200) and colour output (0x400).
    EXPECT_EQ(vkconv::toStageFlags(S::GRAPHICS, false, false), 0x78Eu);
    // The second argument adds the geometry shader stage 0x40. Vulkan accepts that bit only when
    // the feature is enabled, so it cannot be part of the fixed mask.
    EXPECT_EQ(vkconv::toStageFlags(S::GRAPHICS, true, false), 0x78Eu | 0x40u);
    EXPECT_EQ(vkconv::toStageFlags(S::COMPUTE, false, false), 0x800u);
    // The third argument adds ray-tracing shaders (0x200000) and acceleration structure builds
    // (0x2000000) to the compute stage.
    EXPECT_EQ(vkconv::toStageFlags(S::COMPUTE, false, true), 0x800u | 0x2200000u);
    // 0x5000 is transfer (0x1000) plus host (0x4000). Both feature arguments are true here to show
    // that they leave the copy stage alone.
    EXPECT_EQ(vkconv::toStageFlags(S::COPY, true, true), 0x5000u);
    EXPECT_EQ(vkconv::toStageFlags(S::NONE, true, true), 0u);
    EXPECT_EQ(vkconv::toStageFlags(S::ALL, false, false), 0x78Eu | 0x800u | 0x5000u);
}

TEST(RhiConversions, ShaderStageFlagsDropTheBitWithoutAStage) {
    // Each interface bit is translated separately and the results are joined: 0x5 is 0x1 and 0x4,
    // giving vertex 0x1 and fragment 0x10, so 0x11. Bit 0x100 has no Vulkan stage and vanishes,
    // which is why 0x108 gives the same 0x20 as 0x8. Bits from 0x400 up are ignored as well.
    struct Row {
        uint32_t flags;
        uint32_t expected;
    } rows[] = {
        {0x8, 0x20}, {0x5, 0x11}, {0x1, 0x1},       {0x2, 0x8},      {0x4, 0x10},  {0x10, 0x100}, {0x20, 0x200},
        {0x40, 0x400}, {0x80, 0x800}, {0x200, 0x2000}, {0x100, 0x0}, {0x108, 0x20}, {0xFFFFFC00, 0x0},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(vkconv::toShaderStageFlags(row.flags), row.expected) << std::hex << row.flags;
    }
}

TEST(RhiConversions, BufferUsage) {
    using B = RenderBufferFlag::Bits;
    using H = RenderHeapType;
    const uint32_t src = VK_BUFFER_USAGE_TRANSFER_SRC_BIT, dst = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    const uint32_t address = VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    // The heap decides the transfer bits: UPLOAD gives source, READBACK gives destination, DEFAULT
    // and GPU_UPLOAD give both. UNORDERED_ACCESS adds no usage of its own. FORMATTED alone gives a
    // uniform texel buffer and gains the storage texel usage only together with STORAGE. The
    // address bit needs both deviceAddress and a suitable flag: CONSTANT gets it, VERTEX and INDEX
    // do not.
    struct Row {
        uint32_t flags;
        H heap;
        bool deviceAddress;
        uint32_t expected;
    } rows[] = {
        {B::STORAGE | B::FORMATTED, H::DEFAULT, false,
         VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT |
             src | dst},
        {B::FORMATTED, H::DEFAULT, false, VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT | src | dst},
        {B::UNORDERED_ACCESS, H::DEFAULT, true, src | dst},
        {B::UNORDERED_ACCESS, H::UPLOAD, true, src},
        {B::UNORDERED_ACCESS, H::READBACK, true, dst},
        {B::UNORDERED_ACCESS, H::GPU_UPLOAD, true, src | dst},
        {B::VERTEX | B::INDEX, H::UPLOAD, true, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT | src},
        {B::CONSTANT, H::UPLOAD, true, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | address | src},
        {B::CONSTANT, H::UPLOAD, false, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | src},
        {B::ACCELERATION_STRUCTURE_SCRATCH, H::DEFAULT, true, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | address | src | dst},
        {B::ACCELERATION_STRUCTURE, H::DEFAULT, false, VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR | src | dst},
        {B::ACCELERATION_STRUCTURE_INPUT, H::DEFAULT, true,
         VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR | address | src | dst},
        {B::SHADER_BINDING_TABLE, H::UPLOAD, true, VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR | address | src},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(vkconv::toBufferUsage(row.flags, row.heap, row.deviceAddress), row.expected)
            << std::hex << row.flags << " heap " << uint32_t(row.heap);
    }
}

TEST(RhiConversions, ImageUsageAspectsAndCreateFlags) {
    using T = RenderTextureFlag::Bits;
    // Every texture checked here can be copied from, copied to and sampled, whatever its flags;
    // the flags only add to this set.
    const uint32_t base = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    EXPECT_EQ(vkconv::toImageUsage(T::NONE), base);
    // UNORDERED_ACCESS by itself adds nothing. The storage usage comes from STORAGE, as the next
    // row shows.
    EXPECT_EQ(vkconv::toImageUsage(T::UNORDERED_ACCESS), base);
    EXPECT_EQ(vkconv::toImageUsage(T::STORAGE | T::UNORDERED_ACCESS), base | VK_IMAGE_USAGE_STORAGE_BIT);
    EXPECT_EQ(vkconv::toImageUsage(T::RENDER_TARGET), base | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    EXPECT_EQ(vkconv::toImageUsage(T::DEPTH_TARGET), base | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT);

    EXPECT_EQ(vkconv::toImageAspect(T::DEPTH_TARGET), VK_IMAGE_ASPECT_DEPTH_BIT);
    EXPECT_EQ(vkconv::toImageAspect(T::RENDER_TARGET), VK_IMAGE_ASPECT_COLOR_BIT);
    // The transfer aspect takes in stencil for the combined format, whereas toImageAspect above
    // reports depth alone for a depth target.
    EXPECT_EQ(vkconv::toTransferAspect(T::DEPTH_TARGET, RenderFormat::D32_FLOAT_S8X24_UINT),
              VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT));
    EXPECT_EQ(vkconv::toTransferAspect(T::DEPTH_TARGET, RenderFormat::D32_FLOAT), VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT));
    // The DEPTH_TARGET flag is looked at before the format: without it, even a depth-stencil
    // format is treated as colour.
    EXPECT_EQ(vkconv::toTransferAspect(T::NONE, RenderFormat::D32_FLOAT_S8X24_UINT), VkImageAspectFlags(VK_IMAGE_ASPECT_COLOR_BIT));

    EXPECT_EQ(vkconv::toImageCreateFlags(T::CUBE, false), VkImageCreateFlags(VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT));
    // The second argument asks for sample-location support, which takes effect on depth targets
    // only. The same request for a render target yields no flags.
    EXPECT_EQ(vkconv::toImageCreateFlags(T::DEPTH_TARGET, true),
              VkImageCreateFlags(VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT));
    EXPECT_EQ(vkconv::toImageCreateFlags(T::RENDER_TARGET, true), 0u);
}

TEST(RhiConversions, TimestampsBecomeNanoseconds) {
    struct Row {
        float period;
        uint64_t factor;
        uint64_t ticks;
        uint64_t nanoseconds;
    } rows[] = {
        {1.0f, 65536, 100, 100},
        {52.08f, 3413115, 1000, 52080},
        {83.333f, 5461311, 1000, 83332},
        // The 128-bit product keeps large tick counts exact.
        {1.0f, 65536, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const Row &row : rows) {
        // The factor is the period in 16.16 fixed point with the fraction dropped: 83.333 * 65536
        // is about 5461311.5 and becomes 5461311. Callers compute it once per period and pass it
        // to each tick conversion.
        const uint64_t factor = vkconv::timestampFactor(row.period);
        EXPECT_EQ(factor, row.factor) << row.period;
        // Ticks times factor, divided by 65536 and rounded down. For 1000 ticks, 5461311000 /
        // 65536 is just under 83333, hence 83332.
        EXPECT_EQ(vkconv::timestampToNanoseconds(row.ticks, factor), row.nanoseconds) << row.period;
    }
}

TEST(RhiD3D12Conversions, Enumerations) {
    // The marker for unknown command list types. The other conversions below that are given
    // out-of-range input fall back to an ordinary value instead, such as the default heap (1) or
    // the wrap address mode (1).
    constexpr uint32_t invalid = 0xFFFFFFFF;
    expectMapping<RenderCommandListType>(d3d12conv::toCommandListType, {{1, 0}, {2, 2}, {3, 3}, {0, invalid}, {4, invalid}});
    // 4 becomes 5 because D3D12 reserves heap type 4 for custom heaps.
    expectMapping<RenderHeapType>(d3d12conv::toHeapType, {{1, 1}, {2, 2}, {3, 3}, {4, 5}, {0, 1}, {9, 1}});
    expectMapping<RenderTextureDimension>(d3d12conv::toResourceDimension, {{1, 2}, {2, 3}, {3, 4}, {0, 0}, {5, 0}});
    expectMapping<RenderTextureArrangement>(d3d12conv::toTextureLayout, {{0, 0}, {1, 1}});
    expectMapping<RenderTextureAddressMode>(d3d12conv::toAddressMode, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 1}, {6, 1}});
    expectMapping<RenderBorderColor>(d3d12conv::toStaticBorderColor, {{1, 0}, {2, 1}, {3, 2}});
    expectMapping<RenderComparisonFunction>(d3d12conv::toComparisonFunc, {{1, 1}, {4, 4}, {8, 8}, {0, 1}, {9, 1}});
    // D3D12 numbers the hull and domain stages 2 and 3, so the results jump from vertex (1) to
    // geometry (4) and pixel (5).
    expectMapping<RenderShaderVisibility>(d3d12conv::toShaderVisibility, {{1, 0}, {2, 1}, {3, 4}, {4, 5}, {0, 0}});
    expectMapping<RenderResolveMode>(d3d12conv::toResolveMode, {{0, 1}, {1, 2}, {2, 3}});
    expectMapping<RenderCullMode>(d3d12conv::toCullMode, {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {4, 0}});
    // 6, the triangle fan, has no counterpart here and gives the undefined topology 0, yet the
    // next conversion still classes it as a triangle type (3).
    expectMapping<RenderPrimitiveTopology>(d3d12conv::toPrimitiveTopology, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}});
    expectMapping<RenderPrimitiveTopology>(d3d12conv::toPrimitiveTopologyType, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}});
    expectMapping<RenderPrimitiveTopology>(d3d12conv::toStripCutValue, {{1, 0}, {2, 0}, {3, 0xFFFF}, {4, 0}, {5, 0xFFFF}, {6, 0}});
    expectMapping<RenderInputSlotClassification>(d3d12conv::toInputClassification, {{1, 0}, {2, 1}});
    // D3D12 has no blend codes 12 and 13, so values up to 11 stay as they are and those from 12 on
    // move up by two. The rows test both sides of that gap and both ends of the range.
    expectMapping<RenderBlend>(d3d12conv::toBlend, {{1, 1}, {11, 11}, {12, 14}, {17, 19}, {0, 1}, {18, 1}});
    expectMapping<RenderBlendOperation>(d3d12conv::toBlendOp, {{1, 1}, {5, 5}, {0, 1}, {6, 1}});
    expectMapping<RenderLogicOperation>(d3d12conv::toLogicOp, {{1, 0}, {2, 1}, {16, 15}, {0, 0}, {17, 0}});
    expectMapping<RenderStencilOp>(d3d12conv::toStencilOp, {{1, 1}, {8, 8}, {0, 1}, {9, 1}});
    // 7 to 10, which Vulkan folds into one type, alternate between shader resource (0) and
    // unordered access (1) here. The acceleration structure, 11, is bound as a shader resource.
    expectMapping<RenderDescriptorRangeType>(d3d12conv::toDescriptorRangeType, {{1, 2}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 3},
                                                                                {7, 0}, {8, 1}, {9, 0}, {10, 1}, {11, 0}});
    expectMapping<RenderRootDescriptorType>(d3d12conv::toRootParameterType, {{1, 2}, {2, 3}, {3, 4}});
    EXPECT_TRUE(d3d12conv::isFrontCounterClockwise(RenderFrontFace::COUNTER_CLOCKWISE));
    EXPECT_FALSE(d3d12conv::isFrontCounterClockwise(RenderFrontFace::CLOCKWISE));

    // One array serves all three calls. White leaves every component at 1, so the transparent
    // black check passes only if the call writes all four.
    float rgba[4];
    d3d12conv::toBorderColorValue(RenderBorderColor::OPAQUE_BLACK, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{0, 0, 0, 1}));
    d3d12conv::toBorderColorValue(RenderBorderColor::OPAQUE_WHITE, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{1, 1, 1, 1}));
    d3d12conv::toBorderColorValue(RenderBorderColor::TRANSPARENT_BLACK, rgba);
    EXPECT_EQ(std::vector<float>(rgba, rgba + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST(RhiD3D12Conversions, ComponentMappingAndFilters) {
    RenderTextureViewDesc identity;
    // An untouched view description must give D3D12's default mapping. Each channel has three
    // bits: 0, 1 << 3, 2 << 6 and 3 << 9, plus the marker bit 1 << 12, which add up to 0x1688.
    EXPECT_EQ(d3d12conv::toComponentMapping(identity.componentMapping), 0x1688u);
    const RenderSwizzle swizzled[4] = {RenderSwizzle::B, RenderSwizzle::ZERO, RenderSwizzle::R, RenderSwizzle::ONE};
    // Red reads source component 2 (blue), green is forced to zero (4), blue reads component 0
    // (red) and alpha is forced to one (5).
    EXPECT_EQ(d3d12conv::toComponentMapping(swizzled), (1u << 12) | 2u | (4u << 3) | (0u << 6) | (5u << 9));

    // The code is a bit set: linear mip adds 0x1, linear mag 0x4, linear min 0x10 and comparison
    // 0x80. Linear min with comparison is therefore 0x90. Anisotropy gives 0x55 even when all
    // three filters are NEAREST, and 0xD5 with comparison.
    struct Row {
        RenderFilter min, mag;
        RenderMipmapMode mip;
        bool anisotropy, comparison;
        uint32_t expected;
    } rows[] = {
        {RenderFilter::NEAREST, RenderFilter::NEAREST, RenderMipmapMode::NEAREST, false, false, 0x00},
        {RenderFilter::LINEAR, RenderFilter::LINEAR, RenderMipmapMode::LINEAR, false, false, 0x15},
        {RenderFilter::LINEAR, RenderFilter::NEAREST, RenderMipmapMode::NEAREST, false, true, 0x90},
        {RenderFilter::NEAREST, RenderFilter::LINEAR, RenderMipmapMode::LINEAR, false, false, 0x05},
        {RenderFilter::NEAREST, RenderFilter::NEAREST, RenderMipmapMode::NEAREST, true, false, 0x55},
        {RenderFilter::NEAREST, RenderFilter::NEAREST, RenderMipmapMode::NEAREST, true, true, 0xD5},
    };
    for (const Row &row : rows) {
        RenderSamplerDesc desc;
        desc.minFilter = row.min;
        desc.magFilter = row.mag;
        desc.mipmapMode = row.mip;
        desc.anisotropyEnabled = row.anisotropy;
        desc.comparisonEnabled = row.comparison;
        EXPECT_EQ(d3d12conv::toFilter(desc), row.expected) << std::hex << row.expected;
    }
}

TEST(RhiD3D12Conversions, BarrierStates) {
    using L = RenderTextureLayout;
    using S = RenderBarrierStage;
    using A = RenderBufferAccess;
    using B = RenderBufferFlag::Bits;
    const RenderTextureFlags ua = RenderTextureFlag::UNORDERED_ACCESS;
    // SHADER_READ depends on the stages: graphics gives the pixel state 0x80, compute the
    // non-pixel state 0x40, and a stage set with neither gives both. DEPTH_READ adds both to its
    // own 0x20, making 0xE0. GENERAL becomes the unordered access state 0x8 only if the texture
    // carries that flag; otherwise it stays common (0).
    struct TextureRow {
        L layout;
        S stages;
        RenderTextureFlags flags;
        uint32_t expected;
    } textureRows[] = {
        {L::GENERAL, S::COMPUTE, ua, 0x8},        {L::GENERAL, S::COMPUTE, 0, 0x0},
        {L::SHADER_READ, S::GRAPHICS, 0, 0x80},   {L::SHADER_READ, S::COMPUTE, 0, 0x40},
        {L::SHADER_READ, S::GRAPHICS_AND_COMPUTE, 0, 0xC0}, {L::SHADER_READ, S::COPY, 0, 0xC0},
        {L::COLOR_WRITE, S::GRAPHICS, 0, 0x4},    {L::DEPTH_WRITE, S::GRAPHICS, 0, 0x10},
        {L::DEPTH_READ, S::GRAPHICS, 0, 0xE0},    {L::COPY_SOURCE, S::COPY, 0, 0x800},
        {L::COPY_DEST, S::COPY, 0, 0x400},        {L::RESOLVE_SOURCE, S::COPY, 0, 0x2000},
        {L::RESOLVE_DEST, S::COPY, 0, 0x1000},    {L::PRESENT, S::GRAPHICS, 0, 0x0},
        {L::UNKNOWN, S::GRAPHICS, ua, 0x0},
    };
    for (const TextureRow &row : textureRows) {
        EXPECT_EQ(d3d12conv::toTextureState(row.layout, row.stages, row.flags), row.expected) << uint32_t(row.layout);
    }
    // The rows show which rule wins. An acceleration structure keeps its state 0x400000 even in a
    // copy stage. A copy stage with only one access gives copy source or destination, but read and
    // write together give unordered access. CONSTANT takes precedence over INDEX, so both flags
    // give 0x1.
    struct BufferRow {
        S stages;
        A access;
        RenderBufferFlags flags;
        uint32_t expected;
    } bufferRows[] = {
        {S::COPY, A::READ, B::ACCELERATION_STRUCTURE, 0x400000},
        {S::COPY, A::WRITE, B::UNORDERED_ACCESS, 0x400},
        {S::COPY, A::READ, 0, 0x800},
        {S::COPY, A::READ | A::WRITE, B::UNORDERED_ACCESS, 0x8},
        {S::COMPUTE, A::WRITE, B::UNORDERED_ACCESS, 0x8},
        {S::GRAPHICS_AND_COMPUTE, A::READ, 0, 0xC0},
        {S::GRAPHICS_AND_COMPUTE, A::WRITE, 0, 0x0},
        {S::GRAPHICS, A::READ, B::VERTEX, 0x1},
        {S::GRAPHICS, A::READ, B::CONSTANT | B::INDEX, 0x1},
        {S::GRAPHICS, A::READ, B::INDEX, 0x2},
        {S::GRAPHICS, A::READ, B::STORAGE, 0x80},
        {S::COMPUTE, A::READ, B::STORAGE, 0x0},
    };
    for (const BufferRow &row : bufferRows) {
        EXPECT_EQ(d3d12conv::toBufferState(row.stages, row.access, row.flags), row.expected)
            << uint32_t(row.stages) << " " << uint32_t(row.access) << " " << row.flags;
    }
}
