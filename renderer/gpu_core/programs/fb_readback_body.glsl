// The readback programs: render-target texels to guest words. DEPTH encodes
// depth words; MULTISAMPLED reads sample 0 of a multisampled target.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 1) writeonly uniform uimageBuffer gOutput;
#ifdef MULTISAMPLED
layout(set = 1, binding = 0) uniform texture2DMS gInput;
#else
layout(set = 1, binding = 0) uniform texture2D gInput;
#endif

#ifndef DEPTH
uint Float4ToUINT(vec4 c, uvec2 p, uint index) {
    if (cb.siz == 1) {
        if (cb.fmt == FmtI || cb.fmt == FmtCI) {
            return FloatToUINT8((p.x & 1u) != 0u ? c.g : c.r);
        }
    } else if (cb.siz == 2) {
        if (cb.fmt == FmtRGBA) {
            uint dither = DitherPatternValue(p, cb.ditherPattern, cb.ditherRandomSeed, index);
            return Float4ToRGBA16(c, dither, cb.usesHDR != 0u);
        }
    } else if (cb.siz == 3) {
        if (cb.fmt == FmtRGBA) {
            return Float4ToRGBA32(c);
        }
    }
    return 0u;
}
#endif

void main() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (outsideResolution(id)) {
        return;
    }
    uvec2 p = cb.offset + id;
    uint index = p.y * cb.resolution.x + p.x;
    // Level 0, or sample 0 of a multisampled target.
    vec4 c = texelFetch(gInput, ivec2(p), 0);
#ifdef DEPTH
    uint word = FloatToDepth16Swapped(c.r);
#else
    uint word = EndianSwapUINT(Float4ToUINT(c, p, index), cb.siz);
#endif
    // 4-bit images have fewer elements than pixels.
    if (int(index) < imageSize(gOutput)) {
        imageStore(gOutput, int(index), uvec4(word));
    }
}
