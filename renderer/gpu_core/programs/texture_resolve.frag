#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The plain average of the SAMPLES samples of the texel at the coordinate
// scaled by uvScale and moved by uvScroll.
layout(push_constant) uniform TextureCopyCB {
    vec2 uvScroll;
    vec2 uvScale;
} cb;

layout(set = 0, binding = 1) uniform texture2DMS gInput;

layout(location = 0) in vec2 inCoord;
layout(location = 0) out vec4 outColor;

void main() {
    ivec2 texel = ivec2(uvec2(inCoord * cb.uvScale + cb.uvScroll));
    vec4 sum = vec4(0.0);
    for (int s = 0; s < SAMPLES; s++) {
        sum += texelFetch(gInput, texel, s);
    }
    outColor = sum / float(SAMPLES);
}
