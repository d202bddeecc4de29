// The source text of specialised raster shaders.
#pragma once

#include <string>

#include "dlr/shaders/shader_description.h"

namespace DLR {

struct RasterShaderText {
    std::string vertexShader;
    std::string pixelShader;
};

// The vertex and pixel entry texts that fix the description's RenderParams
// as constants and forward to RasterVS and RasterPS.
RasterShaderText generateRasterShaderText(const ShaderDescription &description);

}  // namespace DLR
