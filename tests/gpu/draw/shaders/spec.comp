#version 450
layout(local_size_x = 64) in;
layout(constant_id = 3) const uint A = 0;
layout(constant_id = 9) const uint B = 0;
layout(std430, set = 0, binding = 0) buffer Output { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = A * 1000u + B; }
