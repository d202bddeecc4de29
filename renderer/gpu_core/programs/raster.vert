#version 450
#extension GL_GOOGLE_include_directive : require
// The raster vertex program: native-resolution pixels (or, for rectangles,
// clip space) to the target's clip space. FLAT_COLOR adds the flat colour
// output that draws without smooth shading read.
#define VERTEX_PROGRAM
#include "raster_common.glsl"

layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inTexcoord;
layout(location = 2) in vec4 inColor;

layout(location = 0) out vec2 outTexcoord;
layout(location = 1) out vec4 outColor0;
#ifdef FLAT_COLOR
layout(location = 2) flat out vec4 outColor1;
#endif

void main() {
    uint i = instanceRenderIndices[raster.renderIndex].instanceIndex;
    RenderParams rp = getRenderParams(i);
    vec4 position = inPosition;
    if (!hasFlag(rp, FlagRect)) {
        position.xy = (position.xy - FbParams.resolution * 0.5) /
                      vec2(FbParams.resolution.x * 0.5, -FbParams.resolution.y * 0.5);
        position.xyz *= position.w;
    }
    position.xy = position.xy * raster.screenScale + raster.screenOffset * position.w;
    if (cycleType(rp) != CycleCopy && primitiveDepth(rp)) {
        position.z = instanceRDPParams[i].primDepth.x * position.w;
    }
    position.y = -position.y;
    gl_Position = position;
    outTexcoord = inTexcoord;
    outColor0 = inColor;
#ifdef FLAT_COLOR
    outColor1 = inColor;
#endif
}
