// Direct3D 12 values of the interface's formats (DXGI_FORMAT numbers). Data
// only: the Direct3D 12 back end is not built here.
#pragma once

#include <cstdint>

#include "rhi/rhi.h"

namespace rhi::d3d12conv {

constexpr uint32_t DXGI_FORMAT_INVALID = 0xFFFFFFFFu;

uint32_t toDXGI(RenderFormat format);

} // namespace rhi::d3d12conv
