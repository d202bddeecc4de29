#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Depth test of one vertex against the depth image: when the depth drawn
// there is not farther than the vertex, every index of the group becomes the
// test vertex, so that its triangles draw nothing; otherwise the group's
// indices are copied. A vertex off the image (or past screenPos) is not
// tested: the group is copied. MULTISAMPLED reads sample 0.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(push_constant) uniform RSPVertexTestZCB {
    vec2 resolutionScale;
    uint vertexIndex;
    uint srcIndexStart;
    uint dstIndexStart;
    uint indexCount;
} cb;

layout(set = 0, binding = 1) readonly buffer ScreenPos { vec4 screenPos[]; };
layout(set = 0, binding = 2) readonly buffer SrcFaceIndices { uint srcFaceIndices[]; };
layout(set = 0, binding = 3) writeonly buffer DstFaceIndices { uint dstFaceIndices[]; };
#ifdef MULTISAMPLED
layout(set = 1, binding = 2) uniform texture2DMS gBackgroundDepth;
#else
layout(set = 1, binding = 2) uniform texture2D gBackgroundDepth;
#endif

bool hidden() {
    if (cb.vertexIndex >= uint(screenPos.length())) {
        return false;
    }
    vec4 s = screenPos[cb.vertexIndex];
    ivec2 pixel = ivec2(s.xy * cb.resolutionScale);
#ifdef MULTISAMPLED
    ivec2 size = textureSize(gBackgroundDepth);
#else
    ivec2 size = textureSize(gBackgroundDepth, 0);
#endif
    if (any(lessThan(pixel, ivec2(0))) || any(greaterThanEqual(pixel, size))) {
        return false;
    }
    float d = texelFetch(gBackgroundDepth, pixel, 0).r;
    return d <= s.z;
}

void main() {
    if (hidden()) {
        for (uint k = 0u; k < cb.indexCount; k++) {
            dstFaceIndices[cb.dstIndexStart + k] = cb.vertexIndex;
        }
    } else {
        for (uint k = 0u; k < cb.indexCount; k++) {
            dstFaceIndices[cb.dstIndexStart + k] = srcFaceIndices[cb.srcIndexStart + k];
        }
    }
}
