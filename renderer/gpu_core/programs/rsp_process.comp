#version 450
#extension GL_GOOGLE_include_directive : require
// Screen position, texture coordinates and colour of every vertex, with the
// position moved back to where it was at this frame's weight.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "rsp_common.glsl"

layout(push_constant) uniform RSPProcessCB {
    uint vertexStart;
    uint vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
} cb;

struct RSPViewport {
    vec3 scale;
    vec3 translate;
};

struct RSPFog {
    float mul;
    float offset;
};

struct RSPLight {
    vec3 posDir;
    vec3 col;
    vec3 colc;
    uint kc;
    uint kl;
    uint kq;
};

struct RSPLookAt {
    vec3 x;
    vec3 y;
};

layout(set = 0, binding = 1) uniform samplerBuffer srcPos;
layout(set = 0, binding = 2) uniform samplerBuffer srcVel;
layout(set = 0, binding = 3) uniform samplerBuffer srcTc;
layout(set = 0, binding = 4) uniform samplerBuffer srcTcVel;
layout(set = 0, binding = 5) uniform usamplerBuffer srcCol;
layout(set = 0, binding = 6) uniform isamplerBuffer srcNorm;
layout(set = 0, binding = 7) uniform usamplerBuffer srcViewProjIndices;
layout(set = 0, binding = 8) uniform usamplerBuffer srcWorldIndices;
layout(set = 0, binding = 9) uniform usamplerBuffer srcFogIndices;
layout(set = 0, binding = 10) uniform usamplerBuffer srcLightIndices;
layout(set = 0, binding = 11) uniform usamplerBuffer srcLightCounts;
layout(set = 0, binding = 12) uniform usamplerBuffer srcLookAtIndices;
layout(set = 0, binding = 13, scalar) readonly buffer RspViewports { RSPViewport rspViewportVector[]; };
layout(set = 0, binding = 14, scalar) readonly buffer RspFogs { RSPFog rspFogVector[]; };
layout(set = 0, binding = 15, scalar) readonly buffer RspLights { RSPLight rspLightVector[]; };
layout(set = 0, binding = 16, scalar) readonly buffer RspLookAts { RSPLookAt rspLookAtVector[]; };
layout(set = 0, binding = 17, row_major) readonly buffer ViewProj { mat4 viewProjTransforms[]; };
layout(set = 0, binding = 18, row_major) readonly buffer World { mat4 worldTransforms[]; };
layout(set = 0, binding = 19) writeonly buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 20, scalar) writeonly buffer DstTc { vec2 dstTc[]; };
layout(set = 0, binding = 21) writeonly buffer DstCol { vec4 dstCol[]; };

vec3 normalizedOrZero(vec3 v) {
    float l = length(v);
    return l > 0.0 ? v / l : v;
}

vec2 generatedCoordinate(vec2 tc, vec3 n, uint lookAt, mat4 world) {
    RSPLookAt l = rspLookAtVector[lookAt >> 2];
    vec3 x = normalizedOrZero(toModel(world, l.x));
    vec3 y = normalizedOrZero(toModel(world, l.y));
    vec2 d = clamp(vec2(dot(n, x), dot(n, y)), -1.0, 1.0);
    vec2 g = (lookAt & 2u) != 0u ? acos(-d) * 325.9493103027344 : (d + 1.0) * 512.0;
    return tc * (1.0 / 65536.0) * g;
}

vec3 litColor(uint i, vec3 n, uint j0, uint k, mat4 world) {
    vec3 acc = rspLightVector[j0 + k - 1u].col;
    for (uint j = j0; j + 1u < j0 + k; j++) {
        RSPLight light = rspLightVector[j];
        if (light.kc > 0u) {
            vec3 q = (vec4(fetch3(srcPos, i), 1.0) * world).xyz;
            vec3 delta = light.posDir - q;
            float dist = sqrt(delta.x * delta.x + delta.y * delta.y + 2.0 * delta.z * delta.z);
            vec3 dir = dist > 0.0 ? delta / dist : delta;
            float a = 1.0 / (0.5 + float(light.kc) / 16.0 + float(light.kl) / 32768.0 * dist +
                             float(light.kq) / 524288.0 * dist * dist);
            // fmod: keeps a's sign, truncates the quotient.
            const float divisor = 1.0000009536743164;
            a = a - divisor * trunc(a / divisor);
            float intensity = clamp(4.0 * dot(n, toModel(world, dir)), 0.0, 1.0) * a;
            acc += light.col * intensity;
        } else {
            vec3 dir = normalizedOrZero(toModel(world, light.posDir));
            acc += light.col * max(dot(n, dir), 0.0);
        }
    }
    return min(acc, vec3(1.0));
}

void main() {
    uint t = gl_GlobalInvocationID.x;
    if (t >= cb.vertexCount) {
        return;
    }
    uint i = cb.vertexStart + t;
    uint viewProj = texelFetch(srcViewProjIndices, int(i)).r;
    mat4 world = worldTransforms[texelFetch(srcWorldIndices, int(i)).r];
    float f = 1.0 - cb.curFrameWeight;
    vec3 n = fetchNormal(srcNorm, i) / 127.0;
    vec3 p = fetch3(srcPos, i) - fetch3(srcVel, i) * f;
    vec4 clip = vec4(p, 1.0) * (world * viewProjTransforms[viewProj]);

    int c = int(4u * i);
    uvec4 color = uvec4(texelFetch(srcCol, c).r, texelFetch(srcCol, c + 1).r, texelFetch(srcCol, c + 2).r,
                        texelFetch(srcCol, c + 3).r);

    float alpha;
    uint fog = texelFetch(srcFogIndices, int(i)).r;
    if (fog > 0u) {
        RSPFog g = rspFogVector[fog - 1u];
        alpha = clamp((max(clip.z, 0.0) / clip.w * g.mul + g.offset) / 255.0, 0.0, 1.0);
    } else {
        alpha = float(color.a) / 255.0;
    }

    vec2 tc = vec2(texelFetch(srcTc, int(2u * i)).r, texelFetch(srcTc, int(2u * i + 1u)).r);
    uint lookAt = texelFetch(srcLookAtIndices, int(i)).r;
    if ((lookAt & 1u) == 0u) {
        tc -= vec2(texelFetch(srcTcVel, int(2u * i)).r, texelFetch(srcTcVel, int(2u * i + 1u)).r) * f;
    } else {
        tc = generatedCoordinate(tc, n, lookAt, world);
    }

    uint k = texelFetch(srcLightCounts, int(i)).r;
    vec3 rgb = k == 0u ? vec3(color.rgb) / 255.0 : litColor(i, n, texelFetch(srcLightIndices, int(i)).r, k, world);

    float w = clip.w == 0.0 ? 9.999999974752427e-07 : clip.w;
    RSPViewport v = rspViewportVector[viewProj];
    vec3 screen = vec3(clip.x / w, clip.y / -w, clip.z / w) * v.scale + v.translate;
    dstPos[i] = vec4(screen, w);
    dstTc[i] = tc;
    dstCol[i] = vec4(rgb, alpha);
}
