// Shared by the framebuffer upload and readback programs: the push constants
// and the pixel conversions.
#extension GL_EXT_samplerless_texture_functions : require
#include "fb_pixels.glsl"

layout(push_constant) uniform FbCommonCB {
    uvec2 offset;
    uvec2 resolution;
    uint fmt;
    uint siz;
    uint ditherPattern;
    uint ditherRandomSeed;
    uint usesHDR;
} cb;

bool outsideResolution(uvec2 id) {
    return id.x >= cb.resolution.x || id.y >= cb.resolution.y;
}
