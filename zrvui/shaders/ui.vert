#version 450
// The UI's geometry: pixel positions moved by the translation, then the
// combined projection and transform. Vulkan's clip space points y down.
layout(push_constant, std430) uniform Input {
    mat4 transform;
    vec2 translation;
} gInput;

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec2 inTexCoord;

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec2 outTexCoord;

void main() {
    vec2 p = inPosition + gInput.translation;
    vec4 position = gInput.transform * vec4(p, 0.0, 1.0);
    position.y = -position.y;
    gl_Position = position;
    outColor = inColor;
    outTexCoord = inTexCoord;
}
