#version 450
layout(local_size_x = 64) in;
layout(std430, set = 0, binding = 0) buffer Output { uint values[]; };
layout(push_constant) uniform Constants { uint value; };
void main() { values[gl_GlobalInvocationID.x] = value; }
