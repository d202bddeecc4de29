#version 450
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inColor;
layout(location = 0) flat out vec3 vColor;
void main() {
    gl_Position = vec4(inPosition, 1.0);
    vColor = inColor;
}
