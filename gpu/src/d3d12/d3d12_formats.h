// Direct3D 12 values of the interface's formats (DXGI_FORMAT numbers).
#pragma once

#include <cstdint>

#include "rhi/rhi.h"

namespace rhi::d3d12conv {

constexpr uint32_t DXGI_FORMAT_INVALID = 0xFFFFFFFFu;

inline constexpr uint8_t dxgiFormats[uint32_t(RenderFormat::COUNT)] = {
    0,                      // UNKNOWN
    1, 2, 3, 4,             // R32G32B32A32 TYPELESS, FLOAT, UINT, SINT
    5, 6, 7, 8,             // R32G32B32
    9, 10, 11, 12, 13, 14,  // R16G16B16A16 TYPELESS, FLOAT, UNORM, UINT, SNORM, SINT
    15, 16, 17, 18,         // R32G32
    27, 28, 30, 31, 32,     // R8G8B8A8 TYPELESS, UNORM, UINT, SNORM, SINT
    87,                     // B8G8R8A8_UNORM
    33, 34, 35, 36, 37, 38, // R16G16 TYPELESS, FLOAT, UNORM, UINT, SNORM, SINT
    39,                     // R32_TYPELESS
    40,                     // D32_FLOAT
    19,                     // D32_FLOAT_S8X24_UINT: the texture is R32G8X24_TYPELESS
    41, 42, 43,             // R32 FLOAT, UINT, SINT
    48, 49, 50, 51, 52,     // R8G8 TYPELESS, UNORM, UINT, SNORM, SINT
    53, 54,                 // R16 TYPELESS, FLOAT
    55,                     // D16_UNORM
    56, 57, 58, 59,         // R16 UNORM, UINT, SNORM, SINT
    60, 61, 62, 63, 64,     // R8 TYPELESS, UNORM, UINT, SNORM, SINT
    70, 71, 72,             // BC1
    73, 74, 75,             // BC2
    76, 77, 78,             // BC3
    79, 80, 81,             // BC4
    82, 83, 84,             // BC5
    94, 95, 96,             // BC6H
    97, 98, 99,             // BC7
};

constexpr uint32_t toDXGI(RenderFormat format) {
    uint32_t index = uint32_t(format);
    return index < uint32_t(RenderFormat::COUNT) ? dxgiFormats[index] : DXGI_FORMAT_INVALID;
}

// The format of a depth-stencil view or a pipeline's depth target: the
// depth-stencil format's resource is typeless.
constexpr uint32_t toDepthStencilViewFormat(RenderFormat format) {
    const uint32_t dxgi = toDXGI(format);
    return dxgi == 19 ? 20 : dxgi; // R32G8X24_TYPELESS: D32_FLOAT_S8X24_UINT
}

} // namespace rhi::d3d12conv
