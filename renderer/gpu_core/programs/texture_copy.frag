#version 450
#extension GL_EXT_samplerless_texture_functions : require
// A one-to-one copy of the rectangle of gInput that starts at uvScroll.
layout(push_constant) uniform TextureCopyCB {
    vec2 uvScroll;
    vec2 uvScale;
} cb;

layout(set = 0, binding = 1) uniform texture2D gInput;

layout(location = 0) in vec2 inCoord;
layout(location = 0) out vec4 outColor;

void main() {
    uvec2 texel = uvec2(inCoord * cb.uvScale + cb.uvScroll);
    outColor = texelFetch(gInput, ivec2(texel), 0);
}
