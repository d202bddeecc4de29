// Source text of specialised raster shaders.
#pragma once

#include "dlr/shaders/shader_description.h"

#include <string>

namespace DLR {

struct RasterShaderText {
    std::string vertexShader;
    std::string pixelShader;
};

struct RasterShader {
    // The vertex and pixel entry texts that fix the description's
    // RenderParams as constants and forward to RasterVS and RasterPS.
    static RasterShaderText generateShaderText(const ShaderDescription &description);
};

} // namespace DLR
