#pragma once
// The framebuffer renderer: turns the framebuffer pairs of one workload into
// GPU work. Per frame it builds the render instances of every drawn pair,
// the records the raster shaders index (frame constants, render indices,
// GPU tiles), the texture descriptor array and the copies of its own
// buffers, then records the preamble and each pair's draws.
//
// Frame protocol, on the owner's thread: startFrame; addFramebufferPair per
// drawn pair in pair order; copyTextureCacheState before setupGPUTiles;
// setupGPUTiles (the owner then uploads the GPU tiles itself); uploadBuffers;
// recordSetup; per pair its framebuffer operations and recordFramebuffer;
// waitForUploaders before the command list executes; unlockTextureCache once
// it has executed; advanceFrame once per frame.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dlr/frame/scene_preset.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/frame_records.h"
#include "dlr/framebuffers/framebuffer_manager.h"
#include "dlr/framebuffers/render_target_manager.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/gpu_core/render_worker.h"
#include "dlr/rendering/transform_passes.h"
#include "dlr/gpu_core/pass_descriptor_sets.h"
#include "dlr/gpu_core/raster_descriptor_sets.h"
#include "dlr/gpu_core/raster_shader_cache.h"
#include "dlr/shaders/shader_description.h"
#include "dlr/gpu_core/shader_library.h"
#include "dlr/textures/texture.h"
#include "dlr/textures/texture_cache.h"

namespace DLR {

struct FramebufferRenderer {
    enum class InstanceType : uint32_t {
        None = 0,         // end of a vertex-test-Z group
        Triangles = 2,    // indexed draw of the transformed vertices
        RawTriangles = 3, // plain draw of the rectangle streams
        Rectangles = 4,   // plain draw of the rectangle streams
        Fill = 5,         // colour or depth clear
        VertexTestZ = 6,  // start of a vertex-test-Z group: a dispatch
    };

    // Bits of RenderInstance::flags.
    static constexpr uint8_t UseTestZIndices = 1 << 0;
    static constexpr uint8_t PostBlendNoise = 1 << 1;
    static constexpr uint8_t PostBlendNoiseNegative = 1 << 2;

    struct RenderInstance {
        InstanceType type = InstanceType::None;
        // Draws.
        ShaderDescription shaderDescription;
        const rhi::RenderPipeline *pipeline = nullptr;
        float2 screenScale = {1.0f, 1.0f};
        float2 screenOffset = {0.0f, 0.0f};
        rhi::RenderRect scissor;
        uint32_t start = 0;  // first index (Triangles) or vertex
        uint32_t triangleCount = 0;
        uint8_t flags = 0;
        // Fills: the rectangle and the colour, or the depth of a pair
        // without colour target.
        rhi::RenderRect clearRect;
        float4 clearColor;
        float clearDepth = 0.0f;
        // Vertex-test-Z groups.
        RSPVertexTestZCB testZ;
    };

    struct PairParams {
        RenderWorker *worker = nullptr;
        // Colour target may be null; the depth target never is.
        RenderFramebufferStorage *framebufferStorage = nullptr;
        Workload *workload = nullptr;
        uint32_t pairIndex = 0;
        uint32_t fbWidth = 0;  // console pixels
        uint32_t targetWidth = 0;
        uint32_t targetHeight = 0;
        RasterShaderCache *rasterShaderCache = nullptr;
        float4 resolutionScale = {1.0f, 1.0f, 1.0f, 1.0f};
        float sourceAspectRatio = 4.0f / 3.0f;
        float targetAspectRatio = 4.0f / 3.0f;
        float extendedOriginWeight = 0.0f;
        float horizontalMisalignment = 0.0f;
        bool ubershadersOnly = false;
        bool postBlendNoise = false;
        bool postBlendNoiseNegative = false;
        uint32_t maxDrawCalls = UINT32_MAX;
        // The pair's scene preset; nothing here reads it.
        PresetScene presetScene;
    };

    struct FramebufferEntry {
        std::unique_ptr<rhi::RenderBuffer> paramsBuffer;
        std::unique_ptr<RasterFramebufferDescriptorSet> depthReadSet;
        std::unique_ptr<RasterFramebufferDescriptorSet> depthWriteSet;
        RenderFramebufferStorage *framebufferStorage = nullptr;
        std::vector<std::vector<uint32_t>> groups;
        std::vector<uint32_t> groupOrder;
        rhi::RenderViewport viewport;
    };

    struct ExtraTextureDescriptor {
        const rhi::RenderTexture *texture = nullptr;
        uint32_t slot = 0;
        const rhi::RenderTextureView *view = nullptr;
    };

    // Without descriptor indexing the arrays hold SmallArraySize slots, all
    // written: the frame's textures take slots in order of first use.
    struct SmallSlot {
        enum Kind : uint32_t { Empty, Cache, Extra };
        Kind kind = Empty;
        uint32_t index = 0;    // cache slot, or extraTextureDescriptors entry
        uint32_t version = 0;  // of the cache slot when written
    };

    std::vector<uint32_t> textureVersions;
    std::vector<Texture *> textures;
    std::vector<Texture *> textureReplacements;
    std::vector<uint32_t> freeTextureIndices;
    uint32_t textureCount = 0;
    uint32_t textureMapVersion = 0;
    bool replacementsEnabled = false;
    std::vector<RenderInstance> instances;
    std::vector<RenderIndices> renderIndices;
    std::vector<ExtraTextureDescriptor> extraTextureDescriptors;
    std::vector<rhi::RenderTextureBarrier> tileCopyBarriers;
    std::unique_ptr<BufferUploader> bufferUploader;
    rhi::RenderInputSlot inputSlots[3];
    rhi::RenderVertexBufferView triangleVertexViews[3];
    rhi::RenderVertexBufferView rectVertexViews[3];
    rhi::RenderIndexBufferView faceIndexView;
    rhi::RenderBuffer *testZIndexBuffer = nullptr;
    rhi::RenderIndexBufferView testZIndexView;
    BufferUploadTarget renderIndicesDestination;
    BufferUploadTarget frameParamsDestination;
    const rhi::RenderPipelineLayout *rasterPipelineLayout = nullptr;
    const rhi::RenderPipeline *postBlendNoiseAddPipeline = nullptr;
    const rhi::RenderPipeline *postBlendNoiseSubtractPipeline = nullptr;
    const rhi::RenderPipeline *postBlendNoiseNegativePipeline = nullptr;
    std::unique_ptr<RasterCommonDescriptorSet> rasterCommonSet;
    // Sets 1 and 2 with descriptor indexing; set 1 (2D textures) only
    // without it, where tmemArraySet holds the 1D TMEM textures of set 2.
    std::unique_ptr<TextureArrayDescriptorSet> textureArraySet;
    std::unique_ptr<TextureArrayDescriptorSet> tmemArraySet;
    // Bound where a workload has none of an array (no tiles, say).
    std::unique_ptr<rhi::RenderBuffer> dummyBuffer;
    std::unique_ptr<rhi::RenderTexture> dummyColorTexture;
    std::unique_ptr<rhi::RenderTexture> dummyDepthTexture;
    std::unique_ptr<rhi::RenderTextureView> dummyColorView;
    std::unique_ptr<rhi::RenderTextureView> dummyDepthView;
    bool dummyColorReady = false;
    bool dummyDepthReady = false;
    std::vector<uint32_t> descriptorVersions;
    uint32_t descriptorMapVersion = 0;
    bool descriptorReplacementsEnabled = false;
    std::unique_ptr<FramebufferRendererAuxDescriptorSet> vertexTestZSet;
    FrameParams frameParams;
    const ShaderLibrary *shaderLibrary = nullptr;
    std::vector<FramebufferEntry> entries;
    std::vector<BufferUploader *> extraUploaders;
    uint32_t entryCount = 0;

    // The small form: its slots, the frame's map of texture slots onto them,
    // and the sampled dummies of the slots left empty.
    bool descriptorIndexing = false;
    std::array<SmallSlot, TextureArrayDescriptorSet::SmallArraySize> smallSlots;
    std::array<SmallSlot, TextureArrayDescriptorSet::SmallArraySize> writtenSmallSlots;
    uint32_t smallSlotCount = 0;
    bool smallSlotsOverflowed = false;
    std::vector<uint32_t> smallSlotOfTexture;  // by texture slot; UINT32_MAX for none
    std::unique_ptr<rhi::RenderTexture> dummyArrayTexture;
    std::unique_ptr<rhi::RenderTexture> dummyTMEMTexture;
    bool dummyArrayTexturesReady = false;
    // The cache whose lock the frame holds.
    TextureCache *lockedTextureCache = nullptr;

    FramebufferRenderer(RenderWorker *worker, const ShaderLibrary *shaderLibrary);
    ~FramebufferRenderer();
    FramebufferRenderer(const FramebufferRenderer &) = delete;
    FramebufferRenderer &operator=(const FramebufferRenderer &) = delete;

    void startFrame(RenderWorker *worker, bool viewUbershaders, float ditherNoiseStrength,
                    const rhi::RenderMultisampling &multisampling);
    // Takes the cache's lock for the frame (released by unlockTextureCache)
    // and copies its slots under its mutex.
    void copyTextureCacheState(TextureCache &textureCache);
    void unlockTextureCache();
    void addFramebufferPair(const PairParams &params);
    void setupGPUTiles(const DrawTile *drawTiles, uint32_t count, GPUTile *gpuTiles,
                       const FramebufferManager &framebufferManager, TextureCache &textureCache, uint64_t useFrame);
    void uploadBuffers(RenderWorker *worker, const GPUBuffers &drawBuffers, const ProcessBuffers &outputBuffers);
    void recordSetup(RenderWorker *worker, std::vector<BufferUploader *> uploaders, VertexTransformPass *vertexPass,
                     WorldTransformPass *worldPass, ProcessBuffers &outputBuffers);
    void recordFramebuffer(RenderWorker *worker, uint32_t entryIndex);
    void waitForUploaders();
    void advanceFrame(uint64_t ignored);
    void resetDummyTargets();
    uint32_t allocateTextureIndex();
    uint32_t addTileCopyTexture(const TileCopy &tileCopy);

    // Placement of console rectangles in the target (10.2 edges taken in
    // whole pixels rounded up).
    static rhi::RenderRect fixedRectToScissor(const FixedRect &rect, float2 scale, uint32_t width, float squeeze,
                                              float weight, int32_t misalignment, uint16_t leftOrigin,
                                              uint16_t rightOrigin);
    static rhi::RenderViewport fixedRectToViewport(const FixedRect &rect, float2 scale, uint32_t width, float squeeze,
                                                   float weight, float misalignment, uint16_t leftOrigin,
                                                   uint16_t rightOrigin);
    static rhi::RenderRect clampScissorToViewport(const rhi::RenderViewport &viewport, const rhi::RenderRect &rect);

    // Changes the depth attachment between writable (0) and read-only (1);
    // true when it changed.
    bool switchDepthMode(RenderWorker *worker, const RenderFramebufferStorage &storage, uint8_t mode, uint8_t &depthMode);
    void recordDrawGroup(RenderWorker *worker, const FramebufferEntry &entry, const RenderFramebufferStorage &storage,
                         const std::vector<uint32_t> &group, uint8_t &depthMode);

private:
    void updateRasterDescriptorSets(RenderWorker *worker, const GPUBuffers &drawBuffers);
    void updateSmallTextureArrays();
    void updateVertexTestZDescriptorSet(RenderWorker *worker, const GPUBuffers &drawBuffers,
                                        const ProcessBuffers &outputBuffers);
    // The array slot a texture slot's GPU tile reads in the small form.
    uint32_t smallSlotFor(SmallSlot::Kind kind, uint32_t textureSlot, uint32_t index);
    void bindRasterState(RenderWorker *worker, const FramebufferEntry &entry, uint8_t depthMode);
};

}  // namespace DLR
