#version 450
// A loop inside a branch that a specialisation constant decides: folding the
// branch away must take the whole loop with it.
layout(constant_id = 0) const uint MODE = 0u;
layout(location = 0) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
    uint mode = MODE;
    vec4 c = inColor;
    if ((mode & 1u) != 0u) {
        int count = int(mode >> 1);
        for (int k = 0; k < count; k++) {
            c = c * 0.5 + vec4(float(k));
        }
    }
    outColor = c;
}
