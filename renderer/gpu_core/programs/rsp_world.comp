#version 450
#extension GL_GOOGLE_include_directive : require
// World-space position, normal and velocity of every vertex.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "rsp_common.glsl"

layout(push_constant) uniform RSPWorldCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
} cb;

layout(set = 0, binding = 1) uniform samplerBuffer srcPos;
layout(set = 0, binding = 2) uniform samplerBuffer srcVel;
layout(set = 0, binding = 3) uniform isamplerBuffer srcNorm;
layout(set = 0, binding = 4) uniform usamplerBuffer srcIndices;
layout(set = 0, binding = 5, row_major) readonly buffer WorldMats { mat4 worldMats[]; };
layout(set = 0, binding = 6, row_major) readonly buffer InvTWorldMats { mat4 invTWorldMats[]; };
layout(set = 0, binding = 7, row_major) readonly buffer PrevWorldMats { mat4 prevWorldMats[]; };
layout(set = 0, binding = 8) writeonly buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 9) writeonly buffer DstNorm { vec4 dstNorm[]; };
layout(set = 0, binding = 10) writeonly buffer DstVel { vec4 dstVel[]; };

void main() {
    uint t = gl_GlobalInvocationID.x;
    if (t >= cb.vertexCount) {
        return;
    }
    uint i = cb.vertexStart + t;
    uint m = texelFetch(srcIndices, int(i)).r;
    vec3 n = fetchNormal(srcNorm, i);
    vec3 position = fetch3(srcPos, i);
    vec3 velocity = fetch3(srcVel, i);
    vec4 cur = vec4(position - velocity * (1.0 - cb.curFrameWeight), 1.0) * worldMats[m];
    vec4 normal = vec4(0.0, 0.0, 0.0, 1.0);
    if (n != vec3(0.0)) {
        normal = vec4(normalize((vec4(n, 0.0) * invTWorldMats[m]).xyz), 1.0);
    }
    vec4 prev = vec4(position - velocity * (1.0 - cb.prevFrameWeight), 1.0) * prevWorldMats[m];
    dstPos[i] = cur;
    dstNorm[i] = normal;
    dstVel[i] = cur - prev;
}
