#version 450
// Green and blue steps come from specialization constants.
layout(constant_id = 3) const uint GREEN = 0;
layout(constant_id = 9) const uint BLUE = 0;
layout(location = 0) flat in vec3 vColor;
layout(location = 0) out vec4 outColor;
void main() {
    outColor = vec4(vColor.r, vColor.g + float(GREEN) / 255.0, vColor.b + float(BLUE) / 255.0, 1.0);
}
