// Records and parameters shared by the raster vertex and pixel programs.
//
// SPECIALIZED: RenderParams come from specialisation constants (ids 0-4,
// the vertex modules 0, 1 and 4 only) instead of DynamicRenderParams.
// BOUNDLESS: the texture arrays are runtime arrays indexed non-uniformly;
// otherwise they hold TEXTURE_ARRAY_SIZE images reached through switches.
#extension GL_EXT_scalar_block_layout : require
#extension GL_EXT_samplerless_texture_functions : require
#ifdef BOUNDLESS
#extension GL_EXT_nonuniform_qualifier : require
#endif

struct RenderParams {
    uint ccL;
    uint ccH;
    uint omL;
    uint omH;
    uint flags;
};

struct RDPParams {
    vec4 primColor;
    vec2 primLOD;
    vec2 primDepth;
    vec4 envColor;
    vec4 fogColor;
    vec4 blendColor;
    vec3 keyCenter;
    vec3 keyScale;
    int convertK[6];
};

struct RDPTile {
    int fmt;
    int siz;
    int stride;
    int address;
    int palette;
    int masks;
    int maskt;
    float shifts;
    float shiftt;
    float uls;
    float ult;
    float lrs;
    float lrt;
    int cms;
    int cmt;
    uint nativeSampler;
};

struct GPUTile {
    vec2 ulScale;
    vec2 tcScale;
    uvec2 texelShift;
    uvec2 texelMask;
    uint textureIndex;
    vec3 textureDimensions;
    uint flags;
};

struct RenderIndices {
    uint instanceIndex;
    uint faceIndicesStart;
    uint rdpTileIndex;
    uint rdpTileCount;
    uint highlightColor;
};

layout(push_constant) uniform RasterParams {
    uint renderIndex;
    uint padding0;
    uint padding1;
    uint padding2;
    vec2 screenScale;
    vec2 screenOffset;
} raster;

layout(set = 0, binding = 1) uniform FrameParams {
    uint frameCount;
    uint viewUbershaders;
    float ditherNoiseStrength;
} FrParams;
layout(set = 0, binding = 2, scalar) readonly buffer InstanceRDPParams { RDPParams instanceRDPParams[]; };
layout(set = 0, binding = 3, scalar) readonly buffer RDPTilesBuffer { RDPTile RDPTiles[]; };
layout(set = 0, binding = 4, scalar) readonly buffer GPUTilesBuffer { GPUTile GPUTiles[]; };
layout(set = 0, binding = 5, scalar) readonly buffer InstanceRenderIndices { RenderIndices instanceRenderIndices[]; };
layout(set = 0, binding = 6, scalar) readonly buffer DynamicRenderParamsBuffer { RenderParams DynamicRenderParams[]; };

layout(set = 3, binding = 0) uniform FramebufferParams {
    vec2 resolution;
    vec2 resolutionScale;
    float horizontalMisalignment;
} FbParams;

// Other-mode and flag fields.
const uint CycleOne = 0u, CycleTwo = 1u, CycleCopy = 2u, CycleFill = 3u;
const uint FlagRect = 1u << 0, FlagNoDepthClip = 1u << 1, FlagCullFront = 1u << 2, FlagSmoothShade = 1u << 3,
           FlagLinearFiltering = 1u << 4, FlagDynamicTiles = 1u << 7, FlagTmemOverflow = 1u << 8,
           FlagUsesTexel0 = 1u << 17, FlagUsesTexel1 = 1u << 18, FlagUpscale = 1u << 27, FlagScaleLOD = 1u << 28,
           FlagUsesHDR = 1u << 29;

uint cycleType(RenderParams rp) {
    return (rp.omH >> 20) & 3u;
}

bool primitiveDepth(RenderParams rp) {
    return (rp.omL & 4u) != 0u;
}

bool hasFlag(RenderParams rp, uint flag) {
    return (rp.flags & flag) != 0u;
}

#ifdef SPECIALIZED
layout(constant_id = 0) const uint rpOtherModeL = 0u;
layout(constant_id = 1) const uint rpOtherModeH = 0u;
#ifndef VERTEX_PROGRAM
layout(constant_id = 2) const uint rpColorCombinerL = 0u;
layout(constant_id = 3) const uint rpColorCombinerH = 0u;
#endif
layout(constant_id = 4) const uint rpFlagsValue = 0u;

RenderParams getRenderParams(uint instanceIndex) {
    RenderParams rp;
#ifdef VERTEX_PROGRAM
    rp.ccL = 0u;
    rp.ccH = 0u;
#else
    rp.ccL = rpColorCombinerL;
    rp.ccH = rpColorCombinerH;
#endif
    rp.omL = rpOtherModeL;
    rp.omH = rpOtherModeH;
    rp.flags = rpFlagsValue;
    return rp;
}
#else
RenderParams getRenderParams(uint instanceIndex) {
    return DynamicRenderParams[instanceIndex];
}
#endif
