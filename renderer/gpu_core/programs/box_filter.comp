#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Downsampling: each output pixel is the plain average of the
// ResolutionScale block of input texels it covers, moved by Misalignment and
// clamped to the input.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform BoxFilterCB {
    ivec2 Resolution;
    ivec2 ResolutionScale;
    ivec2 Misalignment;
} cb;

layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2) writeonly uniform image2D gOutput;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, imageSize(gOutput)))) {
        return;
    }
    uvec2 last = uvec2(max(cb.Resolution - 1, ivec2(0)));
    vec4 sum = vec4(0.0);
    for (int j = 0; j < cb.ResolutionScale.y; j++) {
        for (int i = 0; i < cb.ResolutionScale.x; i++) {
            uvec2 q = min(uvec2(p * cb.ResolutionScale + ivec2(i, j) + cb.Misalignment), last);
            sum += texelFetch(gInput, ivec2(q), 0);
        }
    }
    imageStore(gOutput, p, sum / float(max(cb.ResolutionScale.x * cb.ResolutionScale.y, 1)));
}
