#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Texture memory decoded to an RGBA image, one texel per thread.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform TextureDecodeCB {
    uvec2 Resolution;
    uint fmt;
    uint siz;
    uint address;
    uint stride;
    uint tlut;
    uint palette;
} cb;

layout(set = 0, binding = 1) uniform utexture1D TMEM;
layout(set = 0, binding = 2, rgba32f) uniform writeonly image2D RGBA32;

uint tmemByte(uint address) {
    return texelFetch(TMEM, int(address), 0).r & 0xFFu;
}

#include "tmem_common.glsl"

void main() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (id.x >= cb.Resolution.x || id.y >= cb.Resolution.y) {
        return;
    }
    imageStore(RGBA32, ivec2(id),
               decodeTMEMTexel(id.x, id.y, cb.fmt, cb.siz, cb.address, cb.stride, cb.tlut, cb.palette));
}
