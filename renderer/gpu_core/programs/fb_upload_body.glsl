// The upload programs: guest words to change images. COMPARE marks and counts
// only the pixels whose words differ from the previous upload.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(set = 0, binding = 1) uniform usamplerBuffer gNewInput;
#ifdef COMPARE
layout(set = 0, binding = 2) uniform usamplerBuffer gCurInput;
layout(set = 0, binding = 3) buffer OutputCount { uint gOutputCount[]; };
#endif
layout(set = 1, binding = 0) writeonly uniform image2D gOutputChangeColor;
layout(set = 1, binding = 1) writeonly uniform image2D gOutputChangeDepth;
layout(set = 1, binding = 2) writeonly uniform uimage2D gOutputChangeBoolean;

// 4-bit images decode to nothing: their words are not read.
uint fetchWord(int index, bool current) {
    if (cb.siz == 0) {
        return 0u;
    }
#ifdef COMPARE
    if (current) {
        return texelFetch(gCurInput, index).r;
    }
#endif
    return texelFetch(gNewInput, index).r;
}

void main() {
    uvec2 id = gl_GlobalInvocationID.xy;
    if (outsideResolution(id)) {
        return;
    }
    int index = int(id.y * cb.resolution.x + id.x);
    ivec2 texel = ivec2(cb.offset + id);
    uint word = fetchWord(index, false);
#ifdef COMPARE
    if (word == fetchWord(index, true)) {
        imageStore(gOutputChangeBoolean, texel, uvec4(0u));
        return;
    }
#endif
    uint v = EndianSwapUINT(word, cb.siz);
    if (cb.fmt == FmtDepth) {
        imageStore(gOutputChangeDepth, texel, vec4(Depth16ToFloat(v), 0.0, 0.0, 0.0));
    } else {
        imageStore(gOutputChangeColor, texel, cb.siz == 0 ? vec4(0.0) : UINTToFloat4(v, cb.siz, cb.fmt));
    }
    imageStore(gOutputChangeBoolean, texel, uvec4(1u));
#ifdef COMPARE
    atomicAdd(gOutputCount[0], 1u);
#endif
}
