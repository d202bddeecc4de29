// Texture reads of the raster pixel program: the decoded or replacement
// textures of set 1 (2D float), texture memory of set 2 (1D, one byte per
// texel) and the library's samplers. Without BOUNDLESS every array element is
// reached through a switch with constant cases.

layout(set = 0, binding = 7) uniform sampler gLinearWrapWrapSampler;
layout(set = 0, binding = 8) uniform sampler gLinearWrapMirrorSampler;
layout(set = 0, binding = 9) uniform sampler gLinearWrapClampSampler;
layout(set = 0, binding = 10) uniform sampler gLinearMirrorWrapSampler;
layout(set = 0, binding = 11) uniform sampler gLinearMirrorMirrorSampler;
layout(set = 0, binding = 12) uniform sampler gLinearMirrorClampSampler;
layout(set = 0, binding = 13) uniform sampler gLinearClampWrapSampler;
layout(set = 0, binding = 14) uniform sampler gLinearClampMirrorSampler;
layout(set = 0, binding = 15) uniform sampler gLinearClampClampSampler;
layout(set = 0, binding = 16) uniform sampler gNearestWrapWrapSampler;
layout(set = 0, binding = 17) uniform sampler gNearestWrapMirrorSampler;
layout(set = 0, binding = 18) uniform sampler gNearestWrapClampSampler;
layout(set = 0, binding = 19) uniform sampler gNearestMirrorWrapSampler;
layout(set = 0, binding = 20) uniform sampler gNearestMirrorMirrorSampler;
layout(set = 0, binding = 21) uniform sampler gNearestMirrorClampSampler;
layout(set = 0, binding = 22) uniform sampler gNearestClampWrapSampler;
layout(set = 0, binding = 23) uniform sampler gNearestClampMirrorSampler;
layout(set = 0, binding = 24) uniform sampler gNearestClampClampSampler;

#ifdef BOUNDLESS
layout(set = 1, binding = 0) uniform texture2D gTextures[];
layout(set = 2, binding = 0) uniform utexture1D gTMEM[];
#else
#define TEXTURE_ARRAY_SIZE 32
layout(set = 1, binding = 0) uniform texture2D gTextures[TEXTURE_ARRAY_SIZE];
layout(set = 2, binding = 0) uniform utexture1D gTMEM[TEXTURE_ARRAY_SIZE];
#endif

// A sample through the native sampler s (1-9; others clamp on both axes),
// linear or point, with explicit gradients.
vec4 sampleNative(texture2D t, uint s, bool linear, vec2 uv, vec2 gx, vec2 gy) {
    vec4 result;
    if (linear) {
        switch (s) {
        case 1u: result = textureGrad(sampler2D(t, gLinearWrapWrapSampler), uv, gx, gy); break;
        case 2u: result = textureGrad(sampler2D(t, gLinearWrapMirrorSampler), uv, gx, gy); break;
        case 3u: result = textureGrad(sampler2D(t, gLinearWrapClampSampler), uv, gx, gy); break;
        case 4u: result = textureGrad(sampler2D(t, gLinearMirrorWrapSampler), uv, gx, gy); break;
        case 5u: result = textureGrad(sampler2D(t, gLinearMirrorMirrorSampler), uv, gx, gy); break;
        case 6u: result = textureGrad(sampler2D(t, gLinearMirrorClampSampler), uv, gx, gy); break;
        case 7u: result = textureGrad(sampler2D(t, gLinearClampWrapSampler), uv, gx, gy); break;
        case 8u: result = textureGrad(sampler2D(t, gLinearClampMirrorSampler), uv, gx, gy); break;
        default: result = textureGrad(sampler2D(t, gLinearClampClampSampler), uv, gx, gy); break;
        }
    } else {
        switch (s) {
        case 1u: result = textureLod(sampler2D(t, gNearestWrapWrapSampler), uv, 0.0); break;
        case 2u: result = textureLod(sampler2D(t, gNearestWrapMirrorSampler), uv, 0.0); break;
        case 3u: result = textureLod(sampler2D(t, gNearestWrapClampSampler), uv, 0.0); break;
        case 4u: result = textureLod(sampler2D(t, gNearestMirrorWrapSampler), uv, 0.0); break;
        case 5u: result = textureLod(sampler2D(t, gNearestMirrorMirrorSampler), uv, 0.0); break;
        case 6u: result = textureLod(sampler2D(t, gNearestMirrorClampSampler), uv, 0.0); break;
        case 7u: result = textureLod(sampler2D(t, gNearestClampWrapSampler), uv, 0.0); break;
        case 8u: result = textureLod(sampler2D(t, gNearestClampMirrorSampler), uv, 0.0); break;
        default: result = textureLod(sampler2D(t, gNearestClampClampSampler), uv, 0.0); break;
        }
    }
    return result;
}

#ifdef BOUNDLESS
vec4 fetchTexel(uint slot, ivec2 c, int level) {
    return texelFetch(gTextures[nonuniformEXT(slot)], c, level);
}

vec4 sampleTexture(uint slot, uint s, bool linear, vec2 uv, vec2 gx, vec2 gy) {
    return sampleNative(gTextures[nonuniformEXT(slot)], s, linear, uv, gx, gy);
}

uint tmemSlot;
uint tmemByte(uint address) {
    return texelFetch(gTMEM[nonuniformEXT(tmemSlot)], int(address), 0).r & 0xFFu;
}
#else
#define CASES_8(M, b) M(b) M(b + 1) M(b + 2) M(b + 3) M(b + 4) M(b + 5) M(b + 6) M(b + 7)
#define CASES_32(M) CASES_8(M, 0) CASES_8(M, 8) CASES_8(M, 16) CASES_8(M, 24)

// Single-exit functions, so that the build's optimisation inlines them.
vec4 fetchTexel(uint slot, ivec2 c, int level) {
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
#define FETCH_CASE(k) case k: result = texelFetch(gTextures[k], c, level); break;
    switch (int(slot)) { CASES_32(FETCH_CASE) }
#undef FETCH_CASE
    return result;
}

vec4 sampleTexture(uint slot, uint s, bool linear, vec2 uv, vec2 gx, vec2 gy) {
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
#define SAMPLE_CASE(k) case k: result = sampleNative(gTextures[k], s, linear, uv, gx, gy); break;
    switch (int(slot)) { CASES_32(SAMPLE_CASE) }
#undef SAMPLE_CASE
    return result;
}

uint tmemSlot;
uint tmemByte(uint address) {
    uint result = 0u;
#define TMEM_CASE(k) case k: result = texelFetch(gTMEM[k], int(address), 0).r & 0xFFu; break;
    switch (int(tmemSlot)) { CASES_32(TMEM_CASE) }
#undef TMEM_CASE
    return result;
}
#endif

#include "tmem_common.glsl"
