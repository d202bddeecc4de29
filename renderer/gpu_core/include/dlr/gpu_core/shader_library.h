#pragma once
// The fixed GPU programs of the renderer with their pipeline layouts and
// pipelines, and the two sampler sets, read directly by the passes that bind
// them.
//
// Programs are SPIR-V compiled from GLSL, entered at "main"; a device of
// another shader format gets none. An entry whose program does not exist yet
// (the video-interface output), or that no pass binds (bicubicScaling,
// rtCompose, rtDebugView, textureFilter, the histogram entries,
// luminanceHistogram, rspSmoothNormal, rtPostProcess), stays null.
#include <array>
#include <memory>

#include "rhi/rhi.h"

namespace DLR {

// Ten samplers named by their U and V address modes.
struct SamplerSet {
    static constexpr uint32_t Count = 10;

    std::unique_ptr<rhi::RenderSampler> wrapWrap;
    std::unique_ptr<rhi::RenderSampler> wrapMirror;
    std::unique_ptr<rhi::RenderSampler> wrapClamp;
    std::unique_ptr<rhi::RenderSampler> mirrorWrap;
    std::unique_ptr<rhi::RenderSampler> mirrorMirror;
    std::unique_ptr<rhi::RenderSampler> mirrorClamp;
    std::unique_ptr<rhi::RenderSampler> clampWrap;
    std::unique_ptr<rhi::RenderSampler> clampMirror;
    std::unique_ptr<rhi::RenderSampler> clampClamp;
    std::unique_ptr<rhi::RenderSampler> borderBorder;

    // The descriptions of the members in order; linear filtering comes with
    // 16x anisotropy, point filtering without.
    static std::array<rhi::RenderSamplerDesc, Count> descriptions(bool linear);
    void create(rhi::RenderDevice *device, bool linear);
    // The members in order.
    std::array<const rhi::RenderSampler *, Count> members() const;
};

struct ShaderLibrary {
    struct Entry {
        std::unique_ptr<rhi::RenderPipeline> pipeline;
        std::unique_ptr<rhi::RenderPipelineLayout> layout;
    };

    SamplerSet linearSamplers;
    SamplerSet nearestSamplers;
    // Colour targets in 16-bit channels instead of 8-bit.
    bool usesHDR = false;
    bool hardwareResolve = false;
    Entry bicubicScaling;
    Entry boxFilter;
    Entry rtCompose;
    Entry rtDebugView;
    Entry fbUploadCountClear;
    Entry fbChangesDrawColor;
    Entry fbChangesDrawDepth;
    Entry fbUploadCompare;
    Entry fbUpload;
    Entry fbReinterpret;
    Entry fbReadbackColor;
    Entry fbReadbackDepth;
    Entry fbReadbackDepthMS;
    Entry textureFilter;
    Entry histogramAverage;
    Entry histogramClear;
    Entry histogramSet;
    Entry idle;
    Entry luminanceHistogram;
    Entry rtPostProcess;
    Entry rspModify;
    Entry rspProcess;
    Entry rspSmoothNormal;
    Entry rspVertexTestZ;
    Entry rspVertexTestZMS;
    Entry rspWorld;
    Entry colorToDepthCopy;
    Entry depthToColorCopy;
    Entry colorToDepthCopyMS;
    Entry depthToColorCopyMS;
    Entry textureDecode;
    Entry textureCopy;
    Entry textureResolve;
    Entry videoInterfaceLinear;
    Entry videoInterfaceNearest;
    Entry videoInterfacePixelScaling;

    ShaderLibrary(bool usesHDR, bool hardwareResolve);
    ShaderLibrary(const ShaderLibrary &) = delete;
    ShaderLibrary &operator=(const ShaderLibrary &) = delete;

    // Both sampler sets and every entry that does not depend on
    // multisampling. Called once, right after construction.
    void setupCommonShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device);
    // Creates or replaces the entries that depend on the multisampling
    // record; an entry of a sample count without a program keeps what it held.
    void setupMultisamplingShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device,
                                   const rhi::RenderMultisampling &multisampling);
};

// Push-constant blocks shared with the programs.

// The upload and readback passes.
struct FbCommonCB {
    uint32_t offset[2] = {};
    uint32_t resolution[2] = {};
    uint32_t fmt = 0;
    uint32_t siz = 0;
    uint32_t ditherPattern = 0;
    uint32_t ditherRandomSeed = 0;
    uint32_t usesHDR = 0;
};
static_assert(sizeof(FbCommonCB) == 36);

struct FbReinterpretCB {
    uint32_t resolution[2] = {};
    float sampleScale = 1.0f;
    uint32_t srcSiz = 0;
    uint32_t srcFmt = 0;
    uint32_t dstSiz = 0;
    uint32_t dstFmt = 0;
    // The palette type + 1, or 0 without a palette.
    uint32_t tlutFormat = 0;
    uint32_t ditherPattern = 0;
    uint32_t ditherRandomSeed = 0;
    uint32_t ditherOffset[2] = {};
    uint32_t usesHDR = 0;
};
static_assert(sizeof(FbReinterpretCB) == 52);

struct TextureDecodeCB {
    uint32_t Resolution[2] = {};
    uint32_t fmt = 0;
    uint32_t siz = 0;
    // Byte address of the first row in texture memory.
    uint32_t address = 0;
    // Bytes per row.
    uint32_t stride = 0;
    // Palette type, 0 for none.
    uint32_t tlut = 0;
    // Palette number of 4-bit colour-index textures.
    uint32_t palette = 0;
};
static_assert(sizeof(TextureDecodeCB) == 32);

struct TextureCopyCB {
    float uvScroll[2] = {};
    float uvScale[2] = {};
};
static_assert(sizeof(TextureCopyCB) == 16);

// The video-interface output (gConstants of its pixel programs).
struct VideoInterfaceCB {
    float videoResolution[2] = {};
    float textureResolution[2] = {};
    float gamma = 1.0f;
};
static_assert(sizeof(VideoInterfaceCB) == 20);

struct RenderTargetCopyCB {
    uint32_t usesHDR = 0;
};

struct FbChangesDrawCommonCB {
    uint32_t Resolution[2] = {};
};

struct BoxFilterCB {
    int32_t Resolution[2] = {};
    int32_t ResolutionScale[2] = {};
    int32_t Misalignment[2] = {};
};
static_assert(sizeof(BoxFilterCB) == 24);

struct RSPModifyCB {
    uint32_t modifyCount = 0;
};

struct RSPProcessCB {
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    float prevFrameWeight = 0.0f;
    float curFrameWeight = 1.0f;
};
static_assert(sizeof(RSPProcessCB) == 16);

// The world pass's block has the same members.
using RSPWorldCB = RSPProcessCB;

struct RSPVertexTestZCB {
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t vertexIndex = 0;
    uint32_t srcIndexStart = 0;
    uint32_t dstIndexStart = 0;
    uint32_t indexCount = 0;
};
static_assert(sizeof(RSPVertexTestZCB) == 24);

}  // namespace DLR
