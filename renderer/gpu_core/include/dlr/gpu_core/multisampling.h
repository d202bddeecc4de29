#pragma once
// The multisampling record of every raster pipeline and render target.
#include "rhi/rhi.h"

namespace DLR {

// The sample count asked for with its standard locations; one sample without
// custom locations where the device cannot place samples.
rhi::RenderMultisampling createMultisampling(uint32_t sampleCount, bool sampleLocationsSupported);

}  // namespace DLR
