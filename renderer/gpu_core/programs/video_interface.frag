#version 450
// The picture the video interface shows, fitted into the viewport: sampled
// at the picture's texels (PIXEL_SCALING snaps to texel centres with a one
// pixel wide transition), with the VI's gamma, black past the picture.
layout(push_constant) uniform VideoInterfaceCB {
    vec2 videoResolution;
    vec2 textureResolution;
    float gamma;
} gConstants;

layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2) uniform sampler gSampler;

layout(location = 0) in vec2 inCoord;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 extent = gConstants.videoResolution / gConstants.textureResolution;
#ifdef PIXEL_SCALING
    vec2 p = inCoord * gConstants.videoResolution;
    vec2 c = floor(p + 0.5);
    vec2 snapped = clamp(c + (p - c) / max(fwidth(p), vec2(1e-6)), c - 0.5, c + 0.5);
    vec2 u = snapped / gConstants.textureResolution;
#else
    vec2 u = inCoord * extent;
#endif
    vec2 halfTexel = 0.5 / gConstants.textureResolution;
    vec2 sampled = clamp(u, halfTexel, extent - halfTexel);
    vec3 color = pow(texture(sampler2D(gInput, gSampler), sampled).rgb, vec3(gConstants.gamma));
    float inside = (u.x < extent.x && u.y < extent.y) ? 1.0 : 0.0;
    outColor = vec4(color * inside, 1.0);
}
