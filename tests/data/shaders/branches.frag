#version 450
// Specialisation constants steering an if/else and a switch, as the
// ubershader's render parameters do.
layout(constant_id = 0) const uint FLAGS = 0u;
layout(constant_id = 1) const uint MODE = 0u;
layout(location = 0) in vec4 inColor;
layout(location = 0) out vec4 outColor;
layout(set = 0, binding = 0) uniform sampler2D tex;

void main() {
    uint flags = FLAGS;
    uint mode = MODE;
    vec4 c = inColor;
    if ((flags & 8u) != 0u) {
        c = texture(tex, inColor.xy) * 2.0;
    } else {
        c = c * 0.5;
    }
    switch (mode) {
    case 0u: c.x = 1.0; break;
    case 1u: c.y = 2.0; break;
    case 5u:
    case 6u: c.w = 0.25; break;
    default: c.z = 3.0; break;
    }
    outColor = c;
}
