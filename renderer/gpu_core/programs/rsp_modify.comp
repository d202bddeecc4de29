#version 450
// The display lists' direct modifications of screen-position components.
// A modification of a vertex past the end of screenPos changes nothing.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(push_constant) uniform RSPModifyCB {
    uint modifyCount;
} cb;

layout(set = 0, binding = 1) uniform usamplerBuffer srcModifyPos;
layout(set = 0, binding = 2) buffer ScreenPos { vec4 screenPos[]; };

void main() {
    uint t = gl_GlobalInvocationID.x;
    if (t >= cb.modifyCount) {
        return;
    }
    uint e0 = texelFetch(srcModifyPos, int(2u * t)).r;
    uint e1 = texelFetch(srcModifyPos, int(2u * t + 1u)).r;
    uint v = e0 >> 1;
    if (v >= uint(screenPos.length())) {
        return;
    }
    if ((e0 & 1u) != 0u) {
        screenPos[v].z = float(e1) / 65536.0;
    } else {
        screenPos[v].x = float(int(e1) >> 16) / 4.0;
        screenPos[v].y = float(bitfieldExtract(int(e1), 0, 16)) / 4.0;
    }
}
