#version 450
// One triangle over the whole viewport; the coordinate runs from (0, 0) at
// the top-left corner to (1, 1) at the bottom-right one.
layout(location = 0) out vec2 outCoord;

void main() {
    float u = gl_VertexIndex == 2 ? 2.0 : 0.0;
    float v = gl_VertexIndex == 1 ? 2.0 : 0.0;
    outCoord = vec2(u, v);
    // Clip y points up; Vulkan's points down.
    gl_Position = vec4(2.0 * u - 1.0, -(1.0 - 2.0 * v), 1.0, 1.0);
}
