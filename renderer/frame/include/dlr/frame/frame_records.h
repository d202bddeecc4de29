#pragma once
// The frame records: what the display-list code writes into a workload while
// it walks one frame's display lists (draw calls grouped into projections and
// framebuffer pairs, the per-vertex, per-transform and per-call arrays), and
// what the workload and present threads read back. Defined here once; every
// part of the renderer that passes them includes this header.
//
// Records that the GPU reads keep the exact byte layout of the shaders'
// structures (checked below).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dlr/common/records.h"
#include "dlr/common/vector_types.h"
#include "dlr/frame/framebuffer_change_pool.h"
#include "dlr/frame/framebuffer_operation.h"
#include "dlr/frame/ram_snapshot.h"
#include "dlr/frame/transform_group.h"
#include "dlr/gpu_core/buffer_uploader.h"
#include "dlr/shaders/shader_description.h"
#include "rhi/rhi.h"

namespace DLR {

struct Workload;

// Colours and constants of the display processor, one per draw call
// (`instanceRDPParams` of the raster shaders, 128 bytes).
struct RDPParams {
    float4 primColor;
    float primLOD[2] = {};
    float primDepth[2] = {};
    float4 envColor;
    float4 fogColor;
    float4 blendColor;
    float keyCenter[3] = {};
    float keyScale[3] = {};
    int32_t convertK[6] = {};
};

// A tile descriptor of the display processor; coordinates in 10.2.
struct TileDescriptor {
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t line = 0;
    uint16_t tmem = 0;
    uint8_t palette = 0;
    uint8_t cms = 0;
    uint8_t cmt = 0;
    uint8_t masks = 0;
    uint8_t maskt = 0;
    uint8_t shifts = 0;
    uint8_t shiftt = 0;
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};

// A SetTextureImage or SetColorImage; the address is RDRAM-relative.
struct TextureImage {
    uint32_t address = 0;
    uint8_t fmt = 0;
    uint8_t siz = 0;
    uint16_t width = 0;

    friend bool operator==(const TextureImage &, const TextureImage &) = default;
};

// A texture-memory load as the display processor recorded it, replayed
// into texture memory when the frame's draw calls are prepared.
struct LoadOperation {
    enum Type : uint32_t { Tile = 0, Block = 1, TLUT = 2 };

    uint32_t type = Tile;
    // The load tile's descriptor after the command stored its coordinates.
    TileDescriptor tile;
    TextureImage texture;
    uint8_t tileIndex = 0;
    // The command's coordinates; a block load's fourth is its dxt.
    uint16_t uls = 0;
    uint16_t ult = 0;
    uint16_t lrs = 0;
    uint16_t lrt = 0;
};

// The per-tile record the raster shaders read (`RDPTiles`, 64 bytes).
struct RDPTile {
    int32_t fmt = 0;
    int32_t siz = 0;
    int32_t stride = 0;   // bytes per texture-memory row
    int32_t address = 0;  // byte address in texture memory
    int32_t palette = 0;
    int32_t masks = 0;    // 1 << mask, or 0
    int32_t maskt = 0;
    float shifts = 0.0f;  // shift factors
    float shiftt = 0.0f;
    float uls = 0.0f;     // tile bounds in 10.2 units
    float ult = 0.0f;
    float lrs = 0.0f;
    float lrt = 0.0f;
    int32_t cms = 0;      // bit 0 mirror, bit 1 clamp
    int32_t cmt = 0;
    uint32_t nativeSampler = 0;  // 0 none, 1-9 the shaders' sampler numbers
};

// The per-tile record the framebuffer renderer fills for the shaders
// (`GPUTiles`, 52 bytes).
struct GPUTile {
    float ulScale[2] = {};
    float tcScale[2] = {};
    uint32_t texelShift[2] = {};
    uint32_t texelMask[2] = {};
    uint32_t textureIndex = 0;
    float textureDimensions[3] = {};  // width, height, mip levels
    uint32_t flags = 0;
};

// The frame's constants of the raster shaders (`FrParams`, 12 bytes).
struct FrameParams {
    uint32_t frameCount = 0;
    uint32_t viewUbershaders = 0;  // 0 or 1
    float ditherNoiseStrength = 1.0f;
};

// What a raster draw reads of its draw call (`instanceRenderIndices`, 20
// bytes), one per render instance.
struct RenderIndices {
    uint32_t instanceIndex = 0;  // the draw call's uid
    uint32_t faceIndicesStart = 0;
    uint32_t rdpTileIndex = 0;
    uint32_t rdpTileCount = 0;
    uint32_t highlightColor = 0;
};

// The constants of the framebuffer being drawn (`FbParams`, 20 bytes).
struct FramebufferParams {
    float resolution[2] = {};  // target pixels over the resolution scale
    float resolutionScale[2] = {1.0f, 1.0f};
    float horizontalMisalignment = 0.0f;
};

// A sampled tile of a draw call with what was derived from it.
struct DrawTile {
    TileDescriptor tile;
    uint64_t tileCopyId = 0;
    uint16_t sampleWidth = 0;
    uint16_t sampleHeight = 0;
    uint32_t lineTexels = 0;
    uint32_t tlutMode = 0;
    int32_t minTexcoord[2] = {INT32_MAX, INT32_MAX};
    int32_t maxTexcoord[2] = {INT32_MIN, INT32_MIN};
    uint8_t readsFramebuffer = 0;
    uint8_t fromTileCopy = 0;
    uint16_t copyWidth = 0;
    uint16_t copyHeight = 0;
    uint8_t reinterpret = 0;
    uint8_t copySiz = 0;
    uint8_t copyFmt = 0;
    uint8_t exceedsTMEM = 0;
    uint8_t valid = 0;
};

// Geometry-processor records as the shaders read them.
struct RSPViewport {
    float scale[3] = {};
    float translate[3] = {};

    // The 10.2 rectangle the clip ratios (negative x, negative y, positive x,
    // positive y) cut out of the viewport; edges saturate to 32 bits.
    FixedRect getClipRatioRect(const int16_t (&ratios)[4]) const;
};

struct RSPFog {
    float mul = 0.0f;
    float offset = 0.0f;
};

struct RSPLight {
    float posDir[3] = {};
    float col[3] = {};
    float colc[3] = {};
    uint32_t kc = 0;
    uint32_t kl = 0;
    uint32_t kq = 0;
};

struct RSPLookAt {
    float x[3] = {};
    float y[3] = {};
};

// A light of the scene as the renderer's light lists hold it (80 bytes); the
// fields after the first colour keep the values their producer writes.
struct LightRecord {
    float position[3] = {};
    float direction[3] = {};
    float color[3] = {};
    float attenuation = 0.0f;
    float range = 0.0f;
    float factors[2] = {};
    float secondColor[3] = {};
    uint32_t word16 = 0;
    float word17 = 0.0f;
    uint32_t word18 = 0;
    uint32_t word19 = 0;
};

// The RSP lights the draw calls of one projection were drawn with, summed by
// direction, from which one far-away light of the scene is estimated.
struct LightAccumulator {
    struct DirectionalLight {
        float4 direction;
        float4 colorSum;
        float weight = 0.0f;
    };

    std::vector<DirectionalLight> directionalLights;
    std::vector<DirectionalLight> pointLights;  // stays empty
    float4 ambientSum;
    uint32_t ambientCount = 0;

    // A light of the geometry processor as the console stores it (16 bytes
    // in console order: colour in bytes 0-2, direction in bytes 8-10).
    void addDirectionalLight(const uint8_t (&light)[16]);
    // Ignored when it is positional and positional lights are on.
    void addLight(const uint8_t (&light)[16], bool positional);
    void addAmbientLight(const uint8_t (&light)[16]);
    void reset();
    // The dominant light as a point light `distance` away.
    LightRecord estimateLight(float intensity, float distance) const;
};

// Lights of one projection: records in use first; the vector may hold more.
struct LightList {
    std::vector<LightRecord> records;
    uint32_t count = 0;

    void push(const LightRecord &light);
    void reset() { count = 0; }
};

// The material of a draw call for the ray-traced and matching stages: 27
// values, set from the defaults and the matching draw-call presets. Material
// presets carry the same record with the mask of the values they set.
struct DrawMaterial {
    float rspLightDiffuseMix = 0.0f;
    uint32_t reserved0 = 0;
    float ignoreNormalFactor = 0.0f;
    float uvDetailScale = 1.0f;
    float reflectionFactor = 0.0f;
    float reflectionFresnelFactor = 1.0f;
    float roughnessFactor = 0.0f;
    float refractionFactor = 0.0f;
    float shadowCatcherFactor = 0.0f;
    float specularColor[3] = {0.5f, 0.5f, 0.5f};
    float specularExponent = 5.0f;
    float solidAlphaMultiplier = 1.0f;
    float shadowAlphaMultiplier = 1.0f;
    float depthOrderBias = 0.0f;
    float depthDecalBias = 0.0f;
    float shadowRayBias = 1.0f;
    float selfLight[3] = {0.0f, 0.0f, 0.0f};
    uint32_t lightGroupMaskBits = 0xFFFFFFFFu;
    float diffuseColorMix[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t enabledAttributes = 0;  // of a material preset: the attributes it sets
};

// The other-mode words of the display processor.
struct OtherMode {
    uint32_t L = 0;
    uint32_t H = 0;

    uint32_t cycleType() const { return (H >> 20) & 3; }
    friend bool operator==(const OtherMode &, const OtherMode &) = default;
};

// One run of triangles or rectangles drawn with one set of processor state.
// The renderer state assembles the fields up to `status`; the rest are
// filled at full synchronisation.
struct DrawCall {
    static constexpr uint16_t NoOrigin = 0x800;

    uint32_t vertexStart = 0;
    uint32_t uid = 0;  // number within the workload; index of the per-call arrays
    uint16_t minWorldMatrix = 0xFFFF;
    uint16_t maxWorldMatrix = 0;
    uint32_t triangleCount = 0;  // a rectangle counts 2
    FixedRect rect;
    int16_t rectDsdx = 0;  // 5.10
    int16_t rectDtdy = 0;
    uint16_t rectLeftOrigin = NoOrigin;
    uint16_t rectRightOrigin = NoOrigin;
    FixedRect scissorRect;
    uint16_t scissorLeftOrigin = NoOrigin;
    uint16_t scissorRightOrigin = NoOrigin;
    uint64_t colorCombiner = 0;
    OtherMode otherMode;
    RDPParams rdpParams;
    uint32_t fillColor = 0;
    uint32_t tileIndex = 0;
    uint32_t tileCount = 0;
    int32_t loadIndex = 0;
    int32_t loadCount = 0;
    uint8_t rectAspectMode = 0;     // 0 automatic, 1 never squeezed, 2 squeezed
    uint8_t scissorAspectMode = 0;
    uint8_t scissorMode = 0;
    uint8_t textureOn = 0;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t noN = 0;  // near clipping off
    uint32_t geometryMode = 0;
    uint32_t objRenderMode = 0;
    uint32_t cullBothMask = 0;
    uint32_t smoothShadingMask = 0;
    uint8_t vertexTestZ = 0;  // 1 starts, 2 ends the counted range
    uint32_t testZVertexIndex = 0;
    uint32_t rdpExtended = 0;
    uint32_t status = 0;  // the draw status at flush
    DrawMaterial material;
    ShaderDescription renderParams;
    uint32_t rectVertexStart = 0;
    uint32_t faceIndicesStart = 0;
    uint32_t highlightColor = 0;  // RGBA8; 0 = none
    uint32_t syncMarker = 0;
    // Frame interpolation may blend this call; a draw-call preset can say no.
    bool interpolationEnabled = true;
};

// A run of draw calls of one pair sharing a transform.
struct Projection {
    enum Type : uint32_t { None = 0, Perspective = 1, Orthographic = 2, Rectangle = 3, Triangle = 4 };

    uint32_t type = None;
    uint32_t transformIndex = 0;
    std::vector<DrawCall> drawCalls;
    uint32_t drawCallCount = 0;  // calls in use; the vector may hold more
    LightList lights;
    LightAccumulator lightAccumulator;
    // The lights the workload made itself, counted when the frame's lights
    // were first added to the list; NoLightCount until then.
    static constexpr uint32_t NoLightCount = 0xFFFFFFFF;
    uint32_t ownLightCount = NoLightCount;
    FixedRect scissorRect;
    uint8_t flag = 0;

    // Keeps the storage of the calls.
    void reset();
    // Copies the call whole and merges its scissor.
    void addDrawCall(const DrawCall &call);
    // Triangles of the geometry processor, indexed into the transformed vertices.
    bool usesIndexedTriangles() const { return type == Perspective || type == Orthographic; }
};

// The draw calls that write one colour image and one depth image.
struct FramebufferPair {
    enum class FlushReason : uint32_t {
        None = 0,
        SamplingFromColorImage = 1,
        SamplingFromDepthImage = 2,
        ColorImageChanged = 3,
        DepthImageChanged = 4,
        ProcessedAllDisplayLists = 5,
    };

    uint32_t colorAddress = 0;
    uint8_t colorFormat = 0;
    uint8_t colorSiz = 0;
    uint16_t colorWidth = 0;
    uint8_t colorChanged = 0;
    uint32_t depthAddress = 0;
    uint8_t depthChanged = 0;
    uint32_t flags = 0;  // bit 0: the next pair uses this fill-only colour image as depth
    uint32_t displayListAddress = 0;
    uint64_t displayListCounter = 0;
    std::vector<Projection> projections;
    uint32_t projectionCount = 0;
    uint32_t drawCallCount = 0;
    uint8_t depthRead = 0;
    uint8_t depthWrite = 0;
    uint8_t resetsTrackedRanges = 0;
    uint8_t fillOnly = 1;
    // A call samples a framebuffer an earlier pair drew without a tile copy.
    uint8_t needsEarlierPairs = 0;
    std::vector<uint32_t> discardedFramebuffers;
    std::vector<FramebufferOperation> startOperations;
    std::vector<FramebufferOperation> endOperations;
    uint32_t ditherCounts[4] = {};
    FixedRect scissorRect;
    FixedRect drawColorArea;
    FixedRect drawDepthArea;
    FlushReason flushReason = FlushReason::None;

    // Keeps the storage of the projections, discards and operations.
    void reset();
    bool isEmpty() const { return drawCallCount == 0 && startOperations.empty() && endOperations.empty(); }
    // Returns the new projection's index.
    uint32_t addProjection(uint32_t transformIndex, uint32_t type);
    bool matchesLastProjection(uint32_t transformIndex, uint32_t type) const;
    // Files the call under the last projection, which must exist.
    void addDrawCall(const DrawCall &call);
    // False only for a pair whose one call is a rectangle painting the blend
    // colour: the pair that is shown or tracked is never such a pair.
    bool isPresentationCandidate() const;
};

// What the developer tools print after "Flush Reason:".
const char *flushReasonText(FramebufferPair::FlushReason reason);

// A consecutive run of draw calls the renderer state groups, keyed by the
// address of the background command that drew them; identifier 0 is none.
struct CallGroup {
    uint32_t framebufferPairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
    uint32_t callCount = 0;
    uint64_t identifier = 0;
};

// The calls drawn for one background that a single texture stands for.
struct DrawCallRange {
    uint32_t framebufferPairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
    uint32_t callCount = 0;
    uint64_t textureHash = 0;  // the texture's cache hash, offered by the debugger's replacement panel
};

// A warning about the game's display lists, kept for the developer tools.
struct Message {
    uint32_t kind = 0;
    std::string message;
    uint32_t framebufferPairIndex = 0;
    uint32_t projectionIndex = 0;
    uint32_t callIndex = 0;
    uint32_t loadIndex = 0;  // the load operation a load warning concerns
};

// Element range of an uploaded draw-data array still to copy.
struct DataRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// The draw-data arrays with an upload range, in table order.
enum class DrawData : uint32_t {
    PosFloats, VelFloats, TcFloats, TcVelFloats, NormColBytes, ViewProjIndices, WorldIndices, FogIndices, LightIndices,
    LightCounts, LookAtIndices, FaceIndices, ModifyPosUints, RdpParams, Materials, RenderParams, ViewProjTransforms,
    WorldTransforms, RdpTiles, GpuTiles, DrawTiles, RspViewports, RspFog, RspLights, RspLookAt, LoadOperations,
    RectPositions, RectTexcoords, RectColors,
    Count,
};

// One array of a workload's upload: elements [range.begin, range.end) of
// stride bytes each, into GPU buffer `destination` with these usages and
// formatted views (UNKNOWN for none).
struct DrawDataUpload {
    DrawData array = DrawData::PosFloats;
    const void *data = nullptr;
    DataRange range;
    uint32_t stride = 0;
    rhi::RenderBufferFlags usage = 0;
    rhi::RenderFormat viewFormats[2] = {rhi::RenderFormat::UNKNOWN, rhi::RenderFormat::UNKNOWN};
    uint32_t destination = 0;
};

// What the renderer state needs of the workload queue, which lives with the
// application's threads: the workload at the write cursor, and handing it
// over (which waits while the ring is full).
struct WorkloadProducer {
    virtual ~WorkloadProducer() = default;
    virtual Workload &writeWorkload() = 0;
    // The ring index of the slot writeWorkload gives (a ring of one: 0).
    virtual uint32_t writeCursor() const { return 0; }
    virtual void advanceWriteCursor() = 0;
    // A paused frame shown again: once the consumer has finished the
    // workload of id lastId and is between two, the slot handed over last,
    // which repeatPrevious hands over once more; null where there is none.
    virtual Workload *finishedPrevious(uint64_t lastId) { return nullptr; }
    // Whether the consumer is done with the workload of the id, without
    // waiting.
    virtual bool finished(uint64_t id) { return true; }
    virtual void repeatPrevious() {}
};

// One screen update for the present thread.
struct PresentRecord {
    VI vi;
    std::vector<uint8_t> ramImage;  // the guest image the VI shows, when captured
    std::vector<FramebufferOperation> operations;
    uint32_t overrideAddress = 0;
    bool hasOverride = false;
    bool paused = false;
    uint64_t presentId = 0;
    uint64_t workloadId = 0;
};

// What the renderer state needs of the present queue: the record at the
// write cursor, handing it over, the pool its operations' changes live in
// (guarded by changePoolMutex) and whether the picture comes from RDRAM.
struct PresentProducer {
    std::mutex changePoolMutex;
    FramebufferChangePool operationsChangePool;
    std::atomic<bool> presentFromRAM{false};

    virtual ~PresentProducer() = default;
    virtual PresentRecord &writePresent() = 0;
    virtual void advanceWriteCursor() = 0;
    // A record handed over still waits to be taken.
    virtual bool hasWaitingPresent() { return false; }
    // As for workloads: the record handed over last, once present lastId
    // was shown.
    virtual PresentRecord *finishedPrevious(uint64_t lastId) { return nullptr; }
    virtual bool finished(uint64_t id) { return true; }
    virtual void repeatPrevious() {}
};

// A GPU output of the transform passes, kept and grown across frames.
struct ProcessBuffer {
    std::unique_ptr<rhi::RenderBuffer> buffer;
    uint64_t capacity = 0;   // bytes
    uint64_t processed = 0;  // bytes processed
};

// The workload's GPU copies, by position in `gpuBuffers`: the uploaded
// draw-data arrays in upload order, then the arrays other stages upload.
enum class Destination : uint32_t {
    PosFloats, VelFloats, TcFloats, TcVelFloats, NormColBytes, ViewProjIndices, WorldIndices, FogIndices, LightIndices,
    LightCounts, LookAtIndices, FaceIndices, ModifyPosUints, RdpParams, RenderParams, RdpTiles, RspViewports, RspFog,
    RspLights, RspLookAt, RectPositions, RectTexcoords, RectColors,
    // Uploaded at full synchronisation, overwritten by the interpolation stages.
    ViewProjTransforms, WorldTransforms,
    // Filled by the world interpolation stage only.
    PrevWorldTransforms, InvTWorldTransforms,
    // Filled by the framebuffer renderer's owner.
    GpuTiles,
};

// One slot of the workload ring: everything one frame's display lists
// produced. Storage of every array is kept across resets, so a steady game
// allocates nothing per frame once the arrays have grown.
struct Workload {
    static constexpr uint32_t DataRangeCount = static_cast<uint32_t>(DrawData::Count);
    static constexpr uint32_t ProcessBufferCount = 7;
    static constexpr uint32_t UploadCount = 23;
    static constexpr uint32_t GPUBufferCount = 30;

    uint64_t id = 0;

    // Per vertex the geometry processor loaded.
    std::vector<float> posFloats;        // 3 per vertex
    std::vector<float> velFloats;        // 3 per vertex
    std::vector<float> tcFloats;         // 2 per vertex
    std::vector<float> tcVelFloats;      // 2 per vertex
    std::vector<uint8_t> normColBytes;   // 4 per vertex
    std::vector<uint16_t> viewProjIndices;
    std::vector<uint16_t> worldIndices;
    std::vector<uint16_t> fogIndices;
    std::vector<uint16_t> lightIndices;
    std::vector<uint8_t> lightCounts;
    std::vector<uint16_t> lookAtIndices;
    std::vector<uint32_t> faceIndices;     // 3 per triangle
    std::vector<uint32_t> modifyPosUints;  // pairs of screen-position changes
    std::vector<float4> posTransformed;
    std::vector<float4> posScreen;
    // Per draw call.
    std::vector<RDPParams> rdpParams;
    std::vector<DrawMaterial> materials;
    std::vector<ShaderDescription> renderParams;
    // Per transform.
    std::vector<float4x4> viewTransforms;
    std::vector<float4x4> projTransforms;
    std::vector<float4x4> viewProjTransforms;
    std::vector<float4x4> interpolatedViewTransforms;
    std::vector<float4x4> interpolatedProjTransforms;
    std::vector<float4x4> interpolatedViewProjTransforms;
    std::vector<float4x4> prevViewTransforms;
    std::vector<float4x4> prevProjTransforms;
    std::vector<float4x4> prevViewProjTransforms;
    // Per world transform.
    std::vector<float4x4> worldTransforms;
    std::vector<float4x4> prevWorldTransforms;
    std::vector<float4x4> invTWorldTransforms;
    std::vector<float4x4> interpolatedWorldTransforms;
    // Per draw-call tile.
    std::vector<RDPTile> rdpTiles;
    std::vector<RDPTile> interpolatedRdpTiles;
    std::vector<GPUTile> gpuTiles;
    std::vector<DrawTile> drawTiles;
    // Per transform, fog setting, light and look-at.
    std::vector<RSPViewport> rspViewports;
    std::vector<int16_t> viewportClipRatios;  // 4 per transform
    std::vector<uint16_t> viewportValues;     // alignment origin per transform
    std::vector<RSPFog> rspFog;
    std::vector<RSPLight> rspLights;
    std::vector<RSPLookAt> rspLookAt;
    std::vector<RSPLookAt> interpolatedRspLookAt;
    // Per vertex of rectangles and screen-space triangles.
    std::vector<float> rectPositions;  // 4 per vertex
    std::vector<float> rectTexcoords;  // 2 per vertex
    std::vector<float> rectColors;     // 4 per vertex
    // Matrix groups and what each world transform came from.
    std::vector<TransformGroup> transformGroups;
    std::vector<uint32_t> worldGroupIndices;
    std::vector<uint32_t> transformGroupIndices;
    std::vector<uint32_t> worldMatrixSegmentedAddresses;
    std::vector<uint32_t> worldMatrixAddresses;
    std::vector<uint32_t> worldVertexStarts;

    std::array<DataRange, DataRangeCount> dataRanges = {};
    std::array<BufferUploadTarget, GPUBufferCount> gpuBuffers;
    std::array<ProcessBuffer, ProcessBufferCount> processBuffers;
    std::vector<FramebufferPair> framebufferPairs;
    std::vector<Message> warnings;
    std::vector<DrawCallRange> drawCallRanges;
    std::vector<CallGroup> callGroups;
    // Lights added to every perspective projection of the frame.
    std::vector<LightRecord> sceneLights;
    // The frame's texture-memory loads in command order.
    std::vector<LoadOperation> loadOperations;
    uint32_t framebufferPairCount = 0;
    uint32_t submittedPairCount = 0;
    uint32_t drawCallCounter = 0;  // next uid
    FramebufferChangePool changePool;
    RAMSnapshot ramSnapshot;
    // Resolved matrix address to transform index: the first read by frame
    // matching, the second holding every projection and world transform.
    std::map<int32_t, uint32_t> transformIndexByAddress;
    std::multimap<int32_t, uint32_t> transformsByAddress;
    // Frame matching's world transforms by explicit group id, sorted by id
    // (equal ids in index order), and those never matched; rebuilt while the
    // workload is current, read again one frame later.
    std::vector<std::pair<uint32_t, uint32_t>> transformIdMap;
    std::vector<uint32_t> unmatchedTransforms;
    uint32_t testZIndexCount = 0;
    uint32_t accumulatedVertexCount = 0;
    float scale = 1.0f;

    // Filled at full synchronisation.
    float4 texcoordPeriod;
    uint32_t gameRate = 0;
    uint2 viewRect;  // the visible VI's picture, else as reset
    uint64_t workloadId = 0;
    uint64_t presentId = 0;
    bool paused = false;
    float ditherNoiseStrength = 1.0f;
    float debuggerViewState = 1.0f;  // the current weight of a paused workload
    // The debugger's limits of what is drawn: the last framebuffer pair and
    // the last draw call, -1 for none.
    int32_t debuggerLastPairIndex = -1;
    int32_t debuggerLastDrawIndex = -1;
    // The developer tools' free camera for the perspective projections of
    // one projection list.
    bool freeCameraEnabled = false;
    uint32_t freeCameraListIndex = 0;
    float4x4 freeCameraView = float4x4::identity();
    float4x4 freeCameraProj = float4x4::identity();

    Workload();
    Workload(const Workload &) = delete;
    Workload &operator=(const Workload &) = delete;

    // Resets the workload and stamps it with the state's frame counter.
    void begin(uint64_t frameId);
    // Back to one empty pair and the default transforms; storage is kept.
    void reset();
    uint32_t currentFramebufferPairIndex() const { return framebufferPairCount > 0 ? framebufferPairCount - 1 : 0; }
    // Reuses the last pair when it is empty, else appends one (true); the
    // pair is reset and takes the images.
    bool addFramebufferPair(uint32_t colorAddress, uint8_t colorFormat, uint8_t colorSiz, uint16_t colorWidth,
                            uint32_t depthAddress);
    // Each range ends at its array's element count.
    void updateDataRanges();
    // The arrays the buffer uploader copies, each over its range; the index
    // buffer is also an acceleration-structure input with raytracing.
    std::vector<DrawDataUpload> drawDataUploads(bool raytracing) const;
    // Grows the outputs of the transform passes to the vertex count of this
    // workload (capacity 1.5 x need rounded up to 256 bytes).
    void ensureProcessBuffers(rhi::RenderDevice *device);
    // Every range is uploaded: the next upload starts where this one ended.
    void markDataUploaded();
    void resetVertexProcessRanges();
    void resetWorldProcessRanges();
    DataRange &dataRange(DrawData array) { return dataRanges[static_cast<uint32_t>(array)]; }
    const DataRange &dataRange(DrawData array) const { return dataRanges[static_cast<uint32_t>(array)]; }
    BufferUploadTarget &gpuBuffer(Destination destination) { return gpuBuffers[static_cast<uint32_t>(destination)]; }
    const BufferUploadTarget &gpuBuffer(Destination destination) const {
        return gpuBuffers[static_cast<uint32_t>(destination)];
    }
};

static_assert(sizeof(RDPParams) == 128 && offsetof(RDPParams, primLOD) == 16 && offsetof(RDPParams, primDepth) == 24 &&
                  offsetof(RDPParams, envColor) == 32 && offsetof(RDPParams, fogColor) == 48 &&
                  offsetof(RDPParams, blendColor) == 64 && offsetof(RDPParams, keyCenter) == 80 &&
                  offsetof(RDPParams, keyScale) == 92 && offsetof(RDPParams, convertK) == 104,
              "RDPParams must match the shaders' layout");
static_assert(sizeof(RDPTile) == 64 && offsetof(RDPTile, nativeSampler) == 60, "RDPTile must match the shaders' layout");
static_assert(sizeof(GPUTile) == 52 && offsetof(GPUTile, textureDimensions) == 36, "GPUTile must match the shaders' layout");
static_assert(sizeof(LightRecord) == 80, "light records are 80 bytes");
static_assert(sizeof(DrawMaterial) == 27 * 4, "a material is 27 values");
static_assert(sizeof(FrameParams) == 12, "FrameParams must match the shaders' layout");
static_assert(sizeof(RenderIndices) == 20 && offsetof(RenderIndices, highlightColor) == 16,
              "RenderIndices must match the shaders' layout");
static_assert(sizeof(FramebufferParams) == 20 && offsetof(FramebufferParams, horizontalMisalignment) == 16,
              "FramebufferParams must match the shaders' layout");
static_assert(static_cast<uint32_t>(Destination::RectColors) + 1 == Workload::UploadCount &&
                  static_cast<uint32_t>(Destination::GpuTiles) < Workload::GPUBufferCount,
              "the uploads go to the first destinations, in order");
static_assert(sizeof(RSPViewport) == 24 && sizeof(RSPFog) == 8 && sizeof(RSPLight) == 48 && sizeof(RSPLookAt) == 24,
              "RSP records must match the shaders' layout");
static_assert(sizeof(ShaderDescription) == 20, "RenderParams are 20 bytes");

}  // namespace DLR
