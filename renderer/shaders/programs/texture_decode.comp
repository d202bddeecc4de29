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

#define TMEM_IMAGE TMEM
#include "tmem_common.glsl"

uint oddRow;
uint addressMask;

// The byte at offset o from the texture's start; odd rows swap the two
// 32-bit words of every 8 bytes.
uint texelByte(uint o, uint upperHalf) {
    uint e;
    if (oddRow == 0u) {
        e = cb.address + o;
    } else {
        uint r = cb.stride == 0u ? 0u : o - (o % cb.stride);
        e = cb.address + r + ((((o - r) / 4u) ^ 1u) * 4u) + (o & 3u);
    }
    return tmemByte(((e & addressMask) | upperHalf) & 0xFFFu);
}

vec4 decode(uint x, uint y) {
    bool rgba32 = cb.fmt == 0u && cb.siz == 3u;
    bool hasPalette = cb.tlut > 0u;
    uint a = rgba32 ? 2u : cb.siz;
    addressMask = (rgba32 || hasPalette) ? 0x7FFu : 0xFFFu;
    oddRow = y & 1u;
    uint t = y * cb.stride + ((x << a) >> 1);
    uint b0 = texelByte(t, 0u);
    uint b1 = texelByte(t + 1u, 0u);
    uint n = (x & 1u) == 0u ? (b0 >> 4) : (b0 & 15u);
    if (hasPalette) {
        uint entry = cb.siz == 0u ? 0x800u + (cb.palette << 7) + (n << 3) : 0x800u + (b0 << 3);
        uint v = (tmemByte(entry) << 8) | tmemByte(entry + 1u);
        return decodePalette(v, cb.tlut);
    }
    uint t2 = rgba32 ? t : t + 2u;
    uint h = rgba32 ? 0x800u : 0u;
    uint b2 = texelByte(t2, h);
    uint b3 = texelByte(t2 + 1u, h);
    if (cb.fmt == 1u || cb.fmt > 4u) {
        return vec4(0.0, 0.0, 0.0, 1.0);
    }
    switch (cb.siz) {
    case 0u:
        if (cb.fmt == 3u) {
            return decodeIA4(n);
        } else if (cb.fmt == 2u) {
            return vec4(float((cb.palette << 4) | n) / 255.0);
        }
        return vec4(float((n << 4) | n) / 255.0);
    case 1u:
        if (cb.fmt == 3u) {
            return decodeIA8(b0);
        }
        return vec4(float(b0) / 255.0);
    case 2u:
        if (cb.fmt == 0u) {
            return RGBA16ToFloat4((b0 << 8) | b1);
        } else if (cb.fmt == 3u) {
            return decodeIA16((b0 << 8) | b1);
        }
        return vec4(b0, b1, b0, b1) / 255.0;
    case 3u:
        if (cb.fmt == 0u) {
            return vec4(b0, b1, b2, b3) / 255.0;
        }
        return (x & 1u) != 0u ? vec4(b0, b1, b0, b1) / 255.0 : vec4(b2, b3, b2, b3) / 255.0;
    }
    return vec4(0.0, 0.0, 0.0, 1.0);
}

void main() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (id.x >= cb.Resolution.x || id.y >= cb.Resolution.y) {
        return;
    }
    imageStore(RGBA32, ivec2(id), decode(id.x, id.y));
}
