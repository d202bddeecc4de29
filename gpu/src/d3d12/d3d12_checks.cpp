// The conversion numbers, checked against the Direct3D 12 headers.
#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "rhi/d3d12.h"

namespace rhi::d3d12conv {

namespace {

// Each assertion runs toDXGI in the compiler and compares the result with the enumerator of the
// Direct3D headers, so a wrong number stops the build and nothing is left to run. This also
// obliges toDXGI to stay constexpr. A format without a line in this list is unchecked, so a new
// format needs its own line beside the case in the conversion.
static_assert(toDXGI(RenderFormat::UNKNOWN) == DXGI_FORMAT_UNKNOWN);
static_assert(toDXGI(RenderFormat::R32G32B32A32_TYPELESS) == DXGI_FORMAT_R32G32B32A32_TYPELESS);
static_assert(toDXGI(RenderFormat::R32G32B32A32_FLOAT) == DXGI_FORMAT_R32G32B32A32_FLOAT);
static_assert(toDXGI(RenderFormat::R32G32B32A32_UINT) == DXGI_FORMAT_R32G32B32A32_UINT);
static_assert(toDXGI(RenderFormat::R32G32B32A32_SINT) == DXGI_FORMAT_R32G32B32A32_SINT);
static_assert(toDXGI(RenderFormat::R32G32B32_TYPELESS) == DXGI_FORMAT_R32G32B32_TYPELESS);
static_assert(toDXGI(RenderFormat::R32G32B32_FLOAT) == DXGI_FORMAT_R32G32B32_FLOAT);
static_assert(toDXGI(RenderFormat::R32G32B32_UINT) == DXGI_FORMAT_R32G32B32_UINT);
static_assert(toDXGI(RenderFormat::R32G32B32_SINT) == DXGI_FORMAT_R32G32B32_SINT);
static_assert(toDXGI(RenderFormat::R16G16B16A16_TYPELESS) == DXGI_FORMAT_R16G16B16A16_TYPELESS);
static_assert(toDXGI(RenderFormat::R16G16B16A16_FLOAT) == DXGI_FORMAT_R16G16B16A16_FLOAT);
static_assert(toDXGI(RenderFormat::R16G16B16A16_UNORM) == DXGI_FORMAT_R16G16B16A16_UNORM);
static_assert(toDXGI(RenderFormat::R16G16B16A16_UINT) == DXGI_FORMAT_R16G16B16A16_UINT);
static_assert(toDXGI(RenderFormat::R16G16B16A16_SNORM) == DXGI_FORMAT_R16G16B16A16_SNORM);
static_assert(toDXGI(RenderFormat::R16G16B16A16_SINT) == DXGI_FORMAT_R16G16B16A16_SINT);
static_assert(toDXGI(RenderFormat::R32G32_TYPELESS) == DXGI_FORMAT_R32G32_TYPELESS);
static_assert(toDXGI(RenderFormat::R32G32_FLOAT) == DXGI_FORMAT_R32G32_FLOAT);
static_assert(toDXGI(RenderFormat::R32G32_UINT) == DXGI_FORMAT_R32G32_UINT);
static_assert(toDXGI(RenderFormat::R32G32_SINT) == DXGI_FORMAT_R32G32_SINT);
static_assert(toDXGI(RenderFormat::R8G8B8A8_TYPELESS) == DXGI_FORMAT_R8G8B8A8_TYPELESS);
static_assert(toDXGI(RenderFormat::R8G8B8A8_UNORM) == DXGI_FORMAT_R8G8B8A8_UNORM);
static_assert(toDXGI(RenderFormat::R8G8B8A8_UINT) == DXGI_FORMAT_R8G8B8A8_UINT);
static_assert(toDXGI(RenderFormat::R8G8B8A8_SNORM) == DXGI_FORMAT_R8G8B8A8_SNORM);
static_assert(toDXGI(RenderFormat::R8G8B8A8_SINT) == DXGI_FORMAT_R8G8B8A8_SINT);
// Blue comes first in memory here. A mix-up with R8G8B8A8_UNORM would still be a valid format of
// the same size, so it would show as swapped red and blue rather than as an error.
static_assert(toDXGI(RenderFormat::B8G8R8A8_UNORM) == DXGI_FORMAT_B8G8R8A8_UNORM);
static_assert(toDXGI(RenderFormat::R16G16_TYPELESS) == DXGI_FORMAT_R16G16_TYPELESS);
static_assert(toDXGI(RenderFormat::R16G16_FLOAT) == DXGI_FORMAT_R16G16_FLOAT);
static_assert(toDXGI(RenderFormat::R16G16_UNORM) == DXGI_FORMAT_R16G16_UNORM);
static_assert(toDXGI(RenderFormat::R16G16_UINT) == DXGI_FORMAT_R16G16_UINT);
static_assert(toDXGI(RenderFormat::R16G16_SNORM) == DXGI_FORMAT_R16G16_SNORM);
static_assert(toDXGI(RenderFormat::R16G16_SINT) == DXGI_FORMAT_R16G16_SINT);
static_assert(toDXGI(RenderFormat::R32_TYPELESS) == DXGI_FORMAT_R32_TYPELESS);
// The depth-only formats, this one and D16_UNORM below, map to the typed depth format of the same
// name.
static_assert(toDXGI(RenderFormat::D32_FLOAT) == DXGI_FORMAT_D32_FLOAT);
// The one pair whose names differ: the combined depth and stencil format becomes the typeless
// member of its family. A typeless resource can be viewed both as a depth-stencil target and as a
// shader resource, but a view needs a typed format, so code that makes views can't use this result
// as it stands.
static_assert(toDXGI(RenderFormat::D32_FLOAT_S8X24_UINT) == DXGI_FORMAT_R32G8X24_TYPELESS);
static_assert(toDXGI(RenderFormat::R32_FLOAT) == DXGI_FORMAT_R32_FLOAT);
static_assert(toDXGI(RenderFormat::R32_UINT) == DXGI_FORMAT_R32_UINT);
static_assert(toDXGI(RenderFormat::R32_SINT) == DXGI_FORMAT_R32_SINT);
static_assert(toDXGI(RenderFormat::R8G8_TYPELESS) == DXGI_FORMAT_R8G8_TYPELESS);
static_assert(toDXGI(RenderFormat::R8G8_UNORM) == DXGI_FORMAT_R8G8_UNORM);
static_assert(toDXGI(RenderFormat::R8G8_UINT) == DXGI_FORMAT_R8G8_UINT);
static_assert(toDXGI(RenderFormat::R8G8_SNORM) == DXGI_FORMAT_R8G8_SNORM);
static_assert(toDXGI(RenderFormat::R8G8_SINT) == DXGI_FORMAT_R8G8_SINT);
static_assert(toDXGI(RenderFormat::R16_TYPELESS) == DXGI_FORMAT_R16_TYPELESS);
static_assert(toDXGI(RenderFormat::R16_FLOAT) == DXGI_FORMAT_R16_FLOAT);
static_assert(toDXGI(RenderFormat::D16_UNORM) == DXGI_FORMAT_D16_UNORM);
static_assert(toDXGI(RenderFormat::R16_UNORM) == DXGI_FORMAT_R16_UNORM);
static_assert(toDXGI(RenderFormat::R16_UINT) == DXGI_FORMAT_R16_UINT);
static_assert(toDXGI(RenderFormat::R16_SNORM) == DXGI_FORMAT_R16_SNORM);
static_assert(toDXGI(RenderFormat::R16_SINT) == DXGI_FORMAT_R16_SINT);
static_assert(toDXGI(RenderFormat::R8_TYPELESS) == DXGI_FORMAT_R8_TYPELESS);
static_assert(toDXGI(RenderFormat::R8_UNORM) == DXGI_FORMAT_R8_UNORM);
static_assert(toDXGI(RenderFormat::R8_UINT) == DXGI_FORMAT_R8_UINT);
static_assert(toDXGI(RenderFormat::R8_SNORM) == DXGI_FORMAT_R8_SNORM);
static_assert(toDXGI(RenderFormat::R8_SINT) == DXGI_FORMAT_R8_SINT);
// The BC formats store blocks of 4 by 4 texels. The plain and the _SRGB variants have the same
// layout and differ in how colours are decoded, so a swapped pair would load without complaint and
// look too dark or too bright.
static_assert(toDXGI(RenderFormat::BC1_TYPELESS) == DXGI_FORMAT_BC1_TYPELESS);
static_assert(toDXGI(RenderFormat::BC1_UNORM) == DXGI_FORMAT_BC1_UNORM);
static_assert(toDXGI(RenderFormat::BC1_UNORM_SRGB) == DXGI_FORMAT_BC1_UNORM_SRGB);
static_assert(toDXGI(RenderFormat::BC2_TYPELESS) == DXGI_FORMAT_BC2_TYPELESS);
static_assert(toDXGI(RenderFormat::BC2_UNORM) == DXGI_FORMAT_BC2_UNORM);
static_assert(toDXGI(RenderFormat::BC2_UNORM_SRGB) == DXGI_FORMAT_BC2_UNORM_SRGB);
static_assert(toDXGI(RenderFormat::BC3_TYPELESS) == DXGI_FORMAT_BC3_TYPELESS);
static_assert(toDXGI(RenderFormat::BC3_UNORM) == DXGI_FORMAT_BC3_UNORM);
static_assert(toDXGI(RenderFormat::BC3_UNORM_SRGB) == DXGI_FORMAT_BC3_UNORM_SRGB);
static_assert(toDXGI(RenderFormat::BC4_TYPELESS) == DXGI_FORMAT_BC4_TYPELESS);
static_assert(toDXGI(RenderFormat::BC4_UNORM) == DXGI_FORMAT_BC4_UNORM);
static_assert(toDXGI(RenderFormat::BC4_SNORM) == DXGI_FORMAT_BC4_SNORM);
static_assert(toDXGI(RenderFormat::BC5_TYPELESS) == DXGI_FORMAT_BC5_TYPELESS);
static_assert(toDXGI(RenderFormat::BC5_UNORM) == DXGI_FORMAT_BC5_UNORM);
static_assert(toDXGI(RenderFormat::BC5_SNORM) == DXGI_FORMAT_BC5_SNORM);
static_assert(toDXGI(RenderFormat::BC6H_TYPELESS) == DXGI_FORMAT_BC6H_TYPELESS);
// UF16 holds unsigned half floats and SF16 signed ones. The same block bits decode to different
// colours under each, which is why both are pinned.
static_assert(toDXGI(RenderFormat::BC6H_UF16) == DXGI_FORMAT_BC6H_UF16);
static_assert(toDXGI(RenderFormat::BC6H_SF16) == DXGI_FORMAT_BC6H_SF16);
static_assert(toDXGI(RenderFormat::BC7_TYPELESS) == DXGI_FORMAT_BC7_TYPELESS);
static_assert(toDXGI(RenderFormat::BC7_UNORM) == DXGI_FORMAT_BC7_UNORM);
static_assert(toDXGI(RenderFormat::BC7_UNORM_SRGB) == DXGI_FORMAT_BC7_UNORM_SRGB);

// Direct3D 12 numbers DIRECT 0, BUNDLE 1, COMPUTE 2 and COPY 3. With no bundle among the types
// checked here, numbering them 0, 1, 2 and casting would turn COMPUTE into BUNDLE.
static_assert(toCommandListType(RenderCommandListType::DIRECT) == D3D12_COMMAND_LIST_TYPE_DIRECT);
static_assert(toCommandListType(RenderCommandListType::COMPUTE) == D3D12_COMMAND_LIST_TYPE_COMPUTE);
static_assert(toCommandListType(RenderCommandListType::COPY) == D3D12_COMMAND_LIST_TYPE_COPY);

// The native heap types start at 1 for DEFAULT and run through 2 for UPLOAD and 3 for READBACK to
// 4 for CUSTOM, which makes the expected number of the GPU-upload heap 5.
static_assert(toHeapType(RenderHeapType::DEFAULT) == D3D12_HEAP_TYPE_DEFAULT);
static_assert(toHeapType(RenderHeapType::UPLOAD) == D3D12_HEAP_TYPE_UPLOAD);
static_assert(toHeapType(RenderHeapType::READBACK) == D3D12_HEAP_TYPE_READBACK);
// The headers name no GPU-upload heap; its number is the one after CUSTOM.
static_assert(toHeapType(RenderHeapType::GPU_UPLOAD) == D3D12_HEAP_TYPE_CUSTOM + 1);

// Number 1 is the buffer dimension, so the textures are 2, 3 and 4 for one, two and three
// dimensions. A cast that counted textures from 1 would describe a 1D texture as a buffer.
static_assert(toResourceDimension(RenderTextureDimension::UNKNOWN) == D3D12_RESOURCE_DIMENSION_UNKNOWN);
static_assert(toResourceDimension(RenderTextureDimension::TEXTURE_1D) == D3D12_RESOURCE_DIMENSION_TEXTURE1D);
static_assert(toResourceDimension(RenderTextureDimension::TEXTURE_2D) == D3D12_RESOURCE_DIMENSION_TEXTURE2D);
static_assert(toResourceDimension(RenderTextureDimension::TEXTURE_3D) == D3D12_RESOURCE_DIMENSION_TEXTURE3D);

// UNKNOWN leaves the texel order to the driver, while ROW_MAJOR fixes it to plain rows.
static_assert(toTextureLayout(RenderTextureArrangement::UNKNOWN) == D3D12_TEXTURE_LAYOUT_UNKNOWN);
static_assert(toTextureLayout(RenderTextureArrangement::ROW_MAJOR) == D3D12_TEXTURE_LAYOUT_ROW_MAJOR);

// The native address modes run from WRAP at 1 to MIRROR_ONCE at 5. Zero is no valid mode, so a
// sampler description left zeroed is not the same as WRAP.
static_assert(toAddressMode(RenderTextureAddressMode::WRAP) == D3D12_TEXTURE_ADDRESS_MODE_WRAP);
static_assert(toAddressMode(RenderTextureAddressMode::MIRROR) == D3D12_TEXTURE_ADDRESS_MODE_MIRROR);
static_assert(toAddressMode(RenderTextureAddressMode::CLAMP) == D3D12_TEXTURE_ADDRESS_MODE_CLAMP);
static_assert(toAddressMode(RenderTextureAddressMode::BORDER) == D3D12_TEXTURE_ADDRESS_MODE_BORDER);
static_assert(toAddressMode(RenderTextureAddressMode::MIRROR_ONCE) == D3D12_TEXTURE_ADDRESS_MODE_MIRROR_ONCE);

// Static samplers are baked into the root signature and can take just these three border colours,
// numbered 0 to 2. They have no field for a free RGBA value.
static_assert(toStaticBorderColor(RenderBorderColor::TRANSPARENT_BLACK) == D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK);
static_assert(toStaticBorderColor(RenderBorderColor::OPAQUE_BLACK) == D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK);
static_assert(toStaticBorderColor(RenderBorderColor::OPAQUE_WHITE) == D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE);

// The native functions count from NEVER at 1 to ALWAYS at 8. An offset of one would still give a
// valid function in most cases, for example EQUAL (3) in place of LESS_EQUAL (4), and depth tests
// would go wrong without an error.
static_assert(toComparisonFunc(RenderComparisonFunction::NEVER) == D3D12_COMPARISON_FUNC_NEVER);
static_assert(toComparisonFunc(RenderComparisonFunction::LESS) == D3D12_COMPARISON_FUNC_LESS);
static_assert(toComparisonFunc(RenderComparisonFunction::EQUAL) == D3D12_COMPARISON_FUNC_EQUAL);
static_assert(toComparisonFunc(RenderComparisonFunction::LESS_EQUAL) == D3D12_COMPARISON_FUNC_LESS_EQUAL);
static_assert(toComparisonFunc(RenderComparisonFunction::GREATER) == D3D12_COMPARISON_FUNC_GREATER);
static_assert(toComparisonFunc(RenderComparisonFunction::NOT_EQUAL) == D3D12_COMPARISON_FUNC_NOT_EQUAL);
static_assert(toComparisonFunc(RenderComparisonFunction::GREATER_EQUAL) == D3D12_COMPARISON_FUNC_GREATER_EQUAL);
static_assert(toComparisonFunc(RenderComparisonFunction::ALWAYS) == D3D12_COMPARISON_FUNC_ALWAYS);

// The hull and domain stages hold 2 and 3, so GEOMETRY is 4 and PIXEL is 5. The gap rules out
// counting the four checked values in sequence.
static_assert(toShaderVisibility(RenderShaderVisibility::ALL) == D3D12_SHADER_VISIBILITY_ALL);
static_assert(toShaderVisibility(RenderShaderVisibility::VERTEX) == D3D12_SHADER_VISIBILITY_VERTEX);
static_assert(toShaderVisibility(RenderShaderVisibility::GEOMETRY) == D3D12_SHADER_VISIBILITY_GEOMETRY);
static_assert(toShaderVisibility(RenderShaderVisibility::PIXEL) == D3D12_SHADER_VISIBILITY_PIXEL);

// IDENTITY stands for the channel of its own position, so the same value has to encode differently
// in each of the four slots.
constexpr RenderSwizzle Identity[4] = {RenderSwizzle::IDENTITY, RenderSwizzle::IDENTITY, RenderSwizzle::IDENTITY,
                                       RenderSwizzle::IDENTITY};
// Each slot takes three bits, lowest first, and bit 12 marks the mapping as set: 0 + (1 << 3) + (2
// << 6) + (3 << 9) + (1 << 12) = 0x1688.
static_assert(toComponentMapping(Identity) == D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING);
// This mixes both constants with channels taken out of their place, which catches a conversion
// that passes the identity case but ignores the value or the order of the slots.
constexpr RenderSwizzle Constants[4] = {RenderSwizzle::ZERO, RenderSwizzle::ONE, RenderSwizzle::A, RenderSwizzle::R};
// The sources encode as 4 for zero, 5 for one, 3 for alpha and 0 for red: 4 + (5 << 3) + (3 << 6)
// + (0 << 9) + (1 << 12) = 0x10EC.
static_assert(toComponentMapping(Constants) ==
              D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0,
                                                      D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1,
                                                      D3D12_SHADER_COMPONENT_MAPPING_FROM_MEMORY_COMPONENT_3,
                                                      D3D12_SHADER_COMPONENT_MAPPING_FROM_MEMORY_COMPONENT_0));

// Native range types put SRV at 0, UAV at 1, CBV at 2 and SAMPLER at 3, so a zeroed range is a
// shader resource range and not a constant buffer range.
static_assert(toDescriptorRangeType(RenderDescriptorRangeType::CONSTANT_BUFFER) == D3D12_DESCRIPTOR_RANGE_TYPE_CBV);
static_assert(toDescriptorRangeType(RenderDescriptorRangeType::TEXTURE) == D3D12_DESCRIPTOR_RANGE_TYPE_SRV);
static_assert(toDescriptorRangeType(RenderDescriptorRangeType::READ_WRITE_TEXTURE) == D3D12_DESCRIPTOR_RANGE_TYPE_UAV);
static_assert(toDescriptorRangeType(RenderDescriptorRangeType::SAMPLER) == D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER);

// Root parameters use another numbering than descriptor ranges: CBV is 2 in both, but SRV is 3
// here against 0 there, and UAV is 4 against 1. The two conversions can't stand in for each other,
// and 0 here means a descriptor table.
static_assert(toRootParameterType(RenderRootDescriptorType::CONSTANT_BUFFER) == D3D12_ROOT_PARAMETER_TYPE_CBV);
static_assert(toRootParameterType(RenderRootDescriptorType::SHADER_RESOURCE) == D3D12_ROOT_PARAMETER_TYPE_SRV);
static_assert(toRootParameterType(RenderRootDescriptorType::UNORDERED_ACCESS) == D3D12_ROOT_PARAMETER_TYPE_UAV);

// Each line pins one layout at one stage with no texture flags; other combinations are not
// covered. Equality is the right test because states are bit masks: a write state such as
// COPY_DEST may not be combined with another state, so one extra bit would make the barrier
// invalid.
static_assert(toTextureState(RenderTextureLayout::COPY_DEST, RenderBarrierStage::COPY, 0) == D3D12_RESOURCE_STATE_COPY_DEST);
static_assert(toTextureState(RenderTextureLayout::COPY_SOURCE, RenderBarrierStage::COPY, 0) == D3D12_RESOURCE_STATE_COPY_SOURCE);
static_assert(toTextureState(RenderTextureLayout::COLOR_WRITE, RenderBarrierStage::GRAPHICS, 0) == D3D12_RESOURCE_STATE_RENDER_TARGET);
static_assert(toTextureState(RenderTextureLayout::DEPTH_WRITE, RenderBarrierStage::GRAPHICS, 0) == D3D12_RESOURCE_STATE_DEPTH_WRITE);
static_assert(toTextureState(RenderTextureLayout::RESOLVE_SOURCE, RenderBarrierStage::COPY, 0) == D3D12_RESOURCE_STATE_RESOLVE_SOURCE);
static_assert(toTextureState(RenderTextureLayout::RESOLVE_DEST, RenderBarrierStage::COPY, 0) == D3D12_RESOURCE_STATE_RESOLVE_DEST);

} // namespace

} // namespace rhi::d3d12conv
