#version 450
#extension GL_GOOGLE_include_directive : require
// Post-blend noise: per pixel three values of the TEA-seeded linear
// congruential generator, up to 7/255 x ditherNoiseStrength. ADD outputs the
// noise less half its range (the add pipeline), SUBTRACT the same negated
// (drawn with reverse subtraction), NEGATIVE the full range less the noise.
#include "fb_pixels.glsl"

layout(push_constant) uniform RasterParams {
    uint renderIndex;
    uint padding0;
    uint padding1;
    uint padding2;
    vec2 screenScale;
    vec2 screenOffset;
} raster;

layout(set = 0, binding = 1) uniform FrameParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
} FrParams;

// The raster vertex program's outputs, consumed only to match it.
layout(location = 0) in vec2 inTexcoord;
layout(location = 1) in vec4 inColor0;
layout(location = 2) flat in vec4 inColor1;

layout(location = 0) out vec4 outColor;

void main() {
    uvec2 p = uvec2(floor(gl_FragCoord.xy));
    uint key = p.y * 65536u + p.x;
    uint state = initRand(FrParams.frameCount, raster.renderIndex * key, 16u);
    float strength = FrParams.ditherNoiseStrength;
    vec3 noise;
    for (int k = 0; k < 3; k++) {
        state = state * 1664525u + 1013904223u;
        noise[k] = float(state & 0xFFFFFFu) / 16777216.0 * (7.0 / 255.0) * strength;
    }
#if defined(ADD)
    outColor = max(vec4(noise - 3.5 / 255.0 * strength, 0.0), vec4(0.0));
#elif defined(SUBTRACT)
    outColor = max(vec4(-(noise - 3.5 / 255.0 * strength), 0.0), vec4(0.0));
#else
    outColor = vec4(7.0 / 255.0 * strength - noise, 0.0);
#endif
}
