#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A framebuffer read back as a texture of another pixel size or format.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform FbReinterpretCB {
    uvec2 resolution;
    float sampleScale;
    uint srcSiz;
    uint srcFmt;
    uint dstSiz;
    uint dstFmt;
    uint tlutFormat;
    uint ditherPattern;
    uint ditherRandomSeed;
    uvec2 ditherOffset;
    uint usesHDR;
} cb;

layout(set = 0, binding = 1) uniform texture2D gInputColor;
layout(set = 0, binding = 2) uniform utexture1D gInputTLUT;
layout(set = 0, binding = 3, rgba32f) uniform writeonly image2D gOutput;

uint tmemByte(uint address) {
    return texelFetch(gInputTLUT, int(address), 0).r & 0xFFu;
}

#include "tmem_common.glsl"

vec4 reinterpret(uvec2 id) {
    uvec2 s = uvec2(uint(floor(float(id.x) * cb.sampleScale)), id.y);
    vec4 c = texelFetch(gInputColor, ivec2(s), 0);
    if (cb.srcFmt == 0u && cb.srcSiz == 2u && cb.dstSiz == 1u && cb.tlutFormat > 0u) {
        // 16-bit colour read as 8-bit indices into a palette.
        uvec2 p = s + cb.ditherOffset;
        uint d = DitherPatternValue(p, cb.ditherPattern, cb.ditherRandomSeed, p.y * cb.resolution.x + p.x);
        uint w = Float4ToRGBA16(c, d, cb.usesHDR != 0u);
        uint index = (id.x & 1u) == 0u ? (w >> 8) & 0xFFu : w & 0xFFu;
        return decodePalette(paletteEntry(index), cb.tlutFormat - 1u);
    }
    if (cb.srcSiz == 1u && cb.dstSiz == 1u && (cb.dstFmt == 2u || cb.dstFmt == 3u || cb.dstFmt == 4u)) {
        float b = (s.x & 1u) != 0u ? c.g : c.r;
        uint q = FloatToUINT8(b);
        return cb.dstFmt == 3u ? decodeIA8(q) : vec4(float(q) / 255.0);
    }
    if (cb.srcFmt == 0u && cb.srcSiz == 2u && cb.dstFmt == 3u && cb.dstSiz == 2u) {
        // 16-bit colour read as IA16 at 10 bits per channel.
        uvec4 q = uvec4(roundEven(clamp(c * 1023.0, 0.0, 1023.0)));
        uint w = (q.r << 22) | (q.g << 12) | (q.b << 2) | (q.a > 0u ? 3u : 0u);
        return vec4(vec3(float(w >> 16) / 65535.0), float(w & 0xFFFFu) / 65535.0);
    }
    return c;
}

void main() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (id.x >= cb.resolution.x || id.y >= cb.resolution.y) {
        return;
    }
    imageStore(gOutput, ivec2(id), reinterpret(id));
}
