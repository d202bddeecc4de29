// Matrices are stored row after row and multiply row vectors from the left
// (p' = p x M): with row_major, GLSL's p * M is that product.
#extension GL_EXT_scalar_block_layout : require
#extension GL_EXT_samplerless_texture_functions : require

// Three floats of a stream at 3i.
vec3 fetch3(samplerBuffer stream, uint i) {
    int b = int(3u * i);
    return vec3(texelFetch(stream, b).r, texelFetch(stream, b + 1).r, texelFetch(stream, b + 2).r);
}

// The three signed normal bytes at 4i.
vec3 fetchNormal(isamplerBuffer stream, uint i) {
    int b = int(4u * i);
    return vec3(texelFetch(stream, b).r, texelFetch(stream, b + 1).r, texelFetch(stream, b + 2).r);
}

// d carried into model space: each of M's first three rows dotted with d.
vec3 toModel(mat4 m, vec3 d) {
    return mat3(m) * d;
}
