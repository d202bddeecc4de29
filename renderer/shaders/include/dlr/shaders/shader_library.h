#pragma once
// The fixed GPU programs of the renderer with their pipeline layouts and
// pipelines, read directly by the passes that bind them.
//
// Only the framebuffer upload and readback programs exist so far:
// setupCommonShaders creates those six entries and nothing else (no samplers,
// no graphics pipelines, no multisampling-dependent entries). Their programs
// are SPIR-V compiled from GLSL, whose entry point is "main".
#include <memory>

#include "rhi/rhi.h"

namespace DLR {

struct ShaderLibrary {
    struct Entry {
        std::unique_ptr<rhi::RenderPipeline> pipeline;
        std::unique_ptr<rhi::RenderPipelineLayout> layout;
    };

    // Colour targets in 16-bit channels instead of 8-bit.
    bool usesHDR = false;
    bool hardwareResolve = false;
    Entry fbUploadCountClear;
    Entry fbUploadCompare;
    Entry fbUpload;
    Entry fbReadbackColor;
    Entry fbReadbackDepth;
    Entry fbReadbackDepthMS;

    ShaderLibrary(bool usesHDR, bool hardwareResolve);
    ShaderLibrary(const ShaderLibrary &) = delete;
    ShaderLibrary &operator=(const ShaderLibrary &) = delete;

    // Creates every entry above. A device without SPIR-V programs gets none.
    void setupCommonShaders(rhi::RenderInterface *renderInterface, rhi::RenderDevice *device);
};

// The push constants of the upload and readback passes.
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

}  // namespace DLR
