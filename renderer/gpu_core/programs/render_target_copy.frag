#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Colour-to-depth (TO_DEPTH) and depth-to-colour copies between render
// targets: the console's 16-bit colour and depth words share their bits.
// SAMPLES reads every sample of a multisampled source and keeps the smallest
// depth.
#include "fb_pixels.glsl"

layout(push_constant) uniform RenderTargetCopyCB {
    uint usesHDR;
} cb;

#ifdef SAMPLES
layout(set = 0, binding = 1) uniform texture2DMS gInput;
#else
layout(set = 0, binding = 1) uniform texture2D gInput;
#define SAMPLES 1
#endif

// The full-screen coordinate; the copy reads by pixel position instead.
layout(location = 0) in vec2 inCoord;
layout(location = 0) out vec4 outColor;

vec4 fetchSample(ivec2 p, int s) {
#if SAMPLES > 1
    return texelFetch(gInput, p, s);
#else
    return texelFetch(gInput, p, 0);
#endif
}

#ifdef TO_DEPTH
// The colour word read as a depth word, in 0..1.
float colorToDepth(vec4 c) {
    uvec3 rgb = min(uvec3(roundEven(clamp(c.rgb * 255.0, 0.0, 255.0))), uvec3(255u)) >> 3;
    float alphaScale = cb.usesHDR != 0u ? 65535.0 : 255.0;
    uint alpha = (uint(roundEven(clamp(c.a, 0.0, 1.0) * alphaScale)) >> 2) & 1u;
    uint word = (rgb.r << 11) | (rgb.g << 6) | (rgb.b << 1) | alpha;
    return Depth16ToFloat(word);
}
#else
// The depth word read as a colour word.
vec4 depthToColor(float depth) {
    uint z = uint(roundEven(clamp(depth, 0.0, 1.0) * 262143.0));
    int top = findMSB(~(z << 14));
    uint e = min(uint(31 - top), 7u);
    uint m = (z >> (6u - min(6u, e))) & 0x7FFu;
    return RGBA16ToFloat4((e << 13) | (m << 2));
}
#endif

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
#ifdef TO_DEPTH
    float depth = 1.0;
    for (int s = 0; s < SAMPLES; s++) {
        depth = min(depth, colorToDepth(fetchSample(p, s)));
    }
    gl_FragDepth = depth;
    outColor = vec4(0.0);
#else
    float depth = 1.0;
    for (int s = 0; s < SAMPLES; s++) {
        depth = min(depth, fetchSample(p, s).r);
    }
    outColor = depthToColor(depth);
#endif
}
