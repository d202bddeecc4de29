// The abstract GPU interface the renderer and the UI draw through. Creating
// operations return unique ownership; created objects keep a plain pointer to
// their creator, which must outlive them. A failed native call prints one line
// and leaves a half-built object whose native handle is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rhi/rhi_enums.h"

namespace rhi {

// Splits the GPU interface into plain records that describe work and abstract structs that a back
// end implements. Control runs from RenderInterface to a RenderDevice, which builds resources,
// pipelines and queues; a queue makes the command lists and the swap chain. A frame acquires a
// swap chain texture, records a list between begin and end, submits it with semaphores and a
// fence, then presents. Records refer to objects and arrays through plain pointers and own
// neither, so what they point at must stay alive while a call reads it. Macros at the end repeat
// the interface signatures as overrides and must change together with them.
struct RenderBuffer;
struct RenderBufferFormattedView;
struct RenderTexture;
struct RenderTextureView;
struct RenderSampler;
struct RenderShader;
struct RenderPipeline;
struct RenderPipelineLayout;
struct RenderDescriptorSet;
struct RenderFramebuffer;
struct RenderPool;
struct RenderQueryPool;
struct RenderAccelerationStructure;
struct RenderCommandList;
struct RenderCommandQueue;
struct RenderCommandFence;
struct RenderCommandSemaphore;
struct RenderSwapChain;
struct RenderDevice;

// Bytes of one texel, or of one 4x4 block for the block-compressed formats.
inline uint32_t getRenderFormatBlockSize(RenderFormat format) {
    // Indexed by the numeric value of RenderFormat, so the rows must follow the order of the enum
    // exactly. Too many entries for COUNT stop the build, but too few leave the tail at zero, so a
    // format added to the enum needs its entry here at the same position. The rows hold 75
    // entries.
    static constexpr uint8_t sizes[uint32_t(RenderFormat::COUNT)] = {
        1,                              // UNKNOWN
        16, 16, 16, 16,                 // R32G32B32A32
        12, 12, 12, 12,                 // R32G32B32
        8, 8, 8, 8, 8, 8,               // R16G16B16A16
        8, 8, 8, 8,                     // R32G32
        4, 4, 4, 4, 4, 4,               // R8G8B8A8, B8G8R8A8
        4, 4, 4, 4, 4, 4,               // R16G16
        4, 4, 8, 4, 4, 4,               // R32_TYPELESS, D32, D32S8, R32
        2, 2, 2, 2, 2,                  // R8G8
        2, 2, 2, 2, 2, 2, 2,            // R16, D16
        1, 1, 1, 1, 1,                  // R8
        8, 8, 8,                        // BC1
        16, 16, 16, 16, 16, 16,         // BC2, BC3
        8, 8, 8,                        // BC4
        16, 16, 16, 16, 16, 16, 16, 16, 16 // BC5, BC6H, BC7
    };
    // The unsigned cast lets one comparison catch every value outside the table. Such a value
    // yields 1, the same as UNKNOWN, so a caller that divides by the result never divides by zero
    // on that path.
    uint32_t index = uint32_t(format);
    return index < uint32_t(RenderFormat::COUNT) ? sizes[index] : 1;
}

// Works by an inclusive range test, so the block-compressed formats must stay contiguous in the
// enum, from BC1_TYPELESS to BC7_UNORM_SRGB. When it returns true, sizes have to be counted in 4x4
// blocks, rounded up: a BC1 image 10 texels wide and 8 high takes 3 by 2 blocks of 8 bytes, 48
// bytes in all.
inline bool isRenderFormatBlockCompressed(RenderFormat format) {
    return format >= RenderFormat::BC1_TYPELESS && format <= RenderFormat::BC7_UNORM_SRGB;
}

// Shared small records.

struct RenderBufferReference {
    // Borrowed: the reference does not keep the buffer alive.
    const RenderBuffer *ref = nullptr;
    uint64_t offset = 0;

    RenderBufferReference() = default;
    // Not explicit on purpose of use: a plain buffer pointer converts by itself wherever a
    // reference is expected, with offset 0, so copyBufferRegion can be called with two buffer
    // pointers and a size.
    RenderBufferReference(const RenderBuffer *ref, uint64_t offset = 0) : ref(ref), offset(offset) {}
};

// A span given by its two ends, not by start and length. map takes one for what will be read and
// unmap one for what was written; both accept a null pointer by default.
struct RenderRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

// Stores edges, not a size, so the width is right minus left: left 10 and right 110 span 100. The
// edges are signed, unlike those of RenderBox, and a default rectangle has no area.
struct RenderRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Gives position and size, where RenderRect gives edges, so the two cannot be filled with the same
// four numbers unless the origin is zero. The depth range defaults to 0 to 1, while width and
// height start at zero and have to be set.
struct RenderViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

// The three-dimensional source region of copyTextureRegion, again as edges: front and back bound
// the depth axis. A region of a flat texture needs back one above front, since the default of 0
// for both spans no depth.
struct RenderBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 0;
};

// Defaults to opaque black, because alpha alone starts at 1.
struct RenderColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

struct RenderClearValue {
    RenderFormat format = RenderFormat::UNKNOWN;
    // Colour and depth-stencil share the same bytes: depth lies over r, and stencil over the first
    // byte of g. Writing one form therefore destroys the other, and a value serves either a colour
    // or a depth target.
    union {
        RenderColor color;
        struct {
            float depth;
            uint8_t stencil;
        };
    };

    // Needed because RenderColor has default member values, which make its constructor non-trivial
    // and would otherwise delete the default constructor of this struct. It makes color the active
    // form, set to 0, 0, 0, 1; a depth clear must write both depth and stencil itself.
    RenderClearValue() : color() {}
};

struct RenderMultisamplingLocation {
    int8_t x = 0;
    int8_t y = 0;
};

// Held by value inside the texture and pipeline descriptions. A pipeline and the targets it draws
// to normally need the same sample count, so the two copies have to be kept in step by whoever
// fills them.
struct RenderMultisampling {
    uint32_t sampleCount = 1;
    // Room for 16 positions, whatever sampleCount says; positions beyond sampleCount have no
    // sample to apply to. Filling the array does not set sampleLocationsEnabled, which stays false
    // until written.
    RenderMultisamplingLocation sampleLocations[16] = {};
    bool sampleLocationsEnabled = false;
};

// The native window a swap chain presents to: on X11 the display connection
// and the window id.
struct RenderWindow {
    // Typed as a void pointer so that this header needs no X11 include; the back end has to cast
    // it back to the display type.
    void *display = nullptr;
    uint64_t window = 0;
};

// Passed to createSwapChain on a queue, not on the device, which ties the swap chain to the queue
// that creates it. The format and the texture count have no usable default and must be filled in.
struct RenderSwapChainDesc {
    RenderWindow window;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t textureCount = 0;
    bool syncByWait = false;
    uint32_t maxFrameLatency = 0;
};

// Known before a device exists, since RenderInterface reports it. Its shader format has the type
// that createShader takes, so an application can choose the matching set of shader binaries early.
struct RenderInterfaceCapabilities {
    RenderShaderFormat shaderFormat = RenderShaderFormat::UNKNOWN;
};

// The name starts as "Unknown" and the numbers as zero, so a zero here can mean a value that was
// never filled in. The memory size has 64 bits because cards with 4 GiB or more would overflow 32.
struct RenderDeviceDescription {
    std::string name = "Unknown";
    RenderDeviceType type = RenderDeviceType::UNKNOWN;
    uint32_t vendor = 0;
    uint64_t driverVersion = 0;
    uint64_t dedicatedVideoMemory = 0;
};

// Starts with every feature off, so a feature that a back end does not fill in reads as absent.
// The field order is part of a fixed layout, checked by the asserts below; a new field shifts the
// ones after it.
struct RenderDeviceCapabilities {
    bool geometryShader = false;
    bool raytracing = false;
    bool raytracingStateUpdate = false;
    bool sampleLocations = false;
    bool resolveModes = false;
    bool programmableSamplePositions = false;
    bool descriptorIndexing = false;
    bool scalarBlockLayout = false;
    bool bufferDeviceAddress = false;
    bool samplerMirrorClampToEdge = false;
    bool presentWait = false;
    bool displayTiming = false;
    // The twelve flags before it fill bytes 0 to 11, and eight-byte alignment leaves bytes 12 to
    // 15 as padding, which puts this field at 16.
    uint64_t maxTextureSize = 0;
    bool preferHDR = false;
    bool reservedFlagA = false;
    bool reservedFlagB = false;
    bool uma = false;
    bool reservedFlagC = false;
    bool reservedFlagD = false;
};

// Twelve single-byte flags, the 64-bit size on the next eight-byte boundary,
// six more flags.
static_assert(offsetof(RenderDeviceCapabilities, maxTextureSize) == 16);
// The size field ends at byte 24, where preferHDR lies; reservedFlagA, reservedFlagB, uma,
// reservedFlagC and reservedFlagD follow at 25, 26, 27, 28 and 29. A flag inserted among them
// moves the last one and stops the build.
static_assert(offsetof(RenderDeviceCapabilities, reservedFlagD) == 29);

// Description records.

struct RenderBufferDesc {
    uint64_t size = 0;
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    RenderBufferFlags flags = RenderBufferFlag::NONE;
    bool committed = false;
};

// Sizes, mip count and array size all start at zero, and dimension and format as UNKNOWN, so a
// default description does not describe a texture yet. Both the device and a pool accept it.
struct RenderTextureDesc {
    RenderTextureDimension dimension = RenderTextureDimension::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 0;
    uint32_t arraySize = 0;
    RenderMultisampling multisampling;
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureArrangement textureArrangement = RenderTextureArrangement::UNKNOWN;
    // Null when there is no preferred clear value. The pointed-to value is borrowed and must live
    // at least until the create call returns, so a temporary from an earlier statement will not
    // do.
    const RenderClearValue *optimizedClearValue = nullptr;
    RenderTextureFlags flags = RenderTextureFlag::NONE;
    bool committed = false;
};

struct RenderTextureViewDesc {
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    // The default is the largest 32-bit value, as for arraySize below. Adding a start index to it
    // wraps round: mipSlice 1 plus 0xFFFFFFFF gives 0. Code that clamps a view to its texture must
    // therefore test for this value before it adds.
    uint32_t mipLevels = 0xFFFFFFFFu;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0xFFFFFFFFu;
    uint32_t arrayIndex = 0;
    // One entry for each of the four channels. All four are written out because entries missing
    // from a braced list would be zero-initialised, which selects IDENTITY only if that enumerator
    // happens to be zero.
    RenderSwizzle componentMapping[4] = {RenderSwizzle::IDENTITY, RenderSwizzle::IDENTITY, RenderSwizzle::IDENTITY,
                                         RenderSwizzle::IDENTITY};
};

// Describes trilinear filtering with wrapping by default. Anisotropy and comparison have a value
// and a separate switch: maxAnisotropy starts at 16 and comparisonFunc at LESS_EQUAL, yet both
// switches are off, and setting a value does not turn its switch on.
struct RenderSamplerDesc {
    RenderFilter minFilter = RenderFilter::LINEAR;
    RenderFilter magFilter = RenderFilter::LINEAR;
    RenderMipmapMode mipmapMode = RenderMipmapMode::LINEAR;
    RenderTextureAddressMode addressU = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressV = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressW = RenderTextureAddressMode::WRAP;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 16;
    bool anisotropyEnabled = false;
    RenderComparisonFunction comparisonFunc = RenderComparisonFunction::LESS_EQUAL;
    bool comparisonEnabled = false;
    RenderBorderColor borderColor = RenderBorderColor::OPAQUE_BLACK;
    float minLOD = 0.0f;
    // Leaves the mip range open in practice: a full chain for 32-bit texture sizes has at most 32
    // levels, far below 1000.
    float maxLOD = 1000.0f;
    RenderShaderVisibility shaderVisibility = RenderShaderVisibility::ALL;
};

// The value is an integer field, so assigning 1.0f stores the number 1. A constant that the shader
// declares as a float has to be given as its bit pattern, 0x3F800000 for 1.0.
struct RenderSpecConstant {
    uint32_t index = 0;
    uint32_t value = 0;
};

// Needs no thread-group size, since that is declared in the compute shader. The constants are a
// borrowed array with its length beside it; null with a count of 0 means there are none.
struct RenderComputePipelineDesc {
    const RenderPipelineLayout *pipelineLayout = nullptr;
    const RenderShader *computeShader = nullptr;
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

// The default factors reproduce the source: a source of 0.8 over a destination of 0.3 gives 0.8 *
// 1 + 0.3 * 0 = 0.8. Turning on blendEnabled without changing them therefore looks the same as no
// blending. Colour and alpha have separate factors and must both be set.
struct RenderBlendDesc {
    bool blendEnabled = false;
    RenderBlend srcBlend = RenderBlend::ONE;
    RenderBlend dstBlend = RenderBlend::ZERO;
    RenderBlendOperation blendOp = RenderBlendOperation::ADD;
    RenderBlend srcBlendAlpha = RenderBlend::ONE;
    RenderBlend dstBlendAlpha = RenderBlend::ZERO;
    RenderBlendOperation blendOpAlpha = RenderBlendOperation::ADD;
    // One bit for each colour channel; 0xF writes all four and 0 writes none, even though the
    // target stays bound.
    uint8_t renderTargetWriteMask = 0xF;
};

// Describes one vertex stream. It is given twice, in the graphics pipeline description and again
// in setVertexBuffers, because RenderVertexBufferView carries no stride; the two must agree or
// vertices are fetched from the wrong bytes.
struct RenderInputSlot {
    uint32_t index = 0;
    uint32_t stride = 0;
    RenderInputSlotClassification classification = RenderInputSlotClassification::PER_VERTEX_DATA;
};

// Carries two ways to match a shader input: Direct3D matches by semantic name and index, Vulkan by
// location. As an example, a position in a three-float format at offset 0 takes 12 bytes, so a
// two-float coordinate after it has offset 12 and the slot a stride of 20.
struct RenderInputElement {
    const char *semanticName = nullptr;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
    // Refers to a slot by the number in RenderInputSlot::index, which need not be its position in
    // the inputSlots array.
    uint32_t slotIndex = 0;
    uint32_t alignedByteOffset = 0;
};

// The defaults let every fragment pass and keep the stored stencil value. Front and back faces
// have their own copy in the pipeline description, so two-sided geometry needs both filled in.
struct RenderStencilFaceDesc {
    RenderStencilOp passOp = RenderStencilOp::KEEP;
    RenderStencilOp failOp = RenderStencilOp::KEEP;
    RenderStencilOp depthFailOp = RenderStencilOp::KEEP;
    RenderComparisonFunction compareFunction = RenderComparisonFunction::ALWAYS;
};

// Everything a draw needs that is fixed when the pipeline is built. The shader, layout, slot,
// element and constant pointers are borrowed, whereas the target formats, blend states and stencil
// faces are held by value. The formats here have to match the framebuffer the pipeline later draws
// to.
struct RenderGraphicsPipelineDesc {
    // Sizes both per-target arrays below, so renderTargetCount may not exceed 8.
    static constexpr uint32_t MaxRenderTargets = 8;

    const RenderPipelineLayout *pipelineLayout = nullptr;
    const RenderShader *vertexShader = nullptr;
    const RenderShader *geometryShader = nullptr;
    const RenderShader *pixelShader = nullptr;
    // Starts as NEVER, which rejects every fragment. Setting depthEnabled alone therefore draws
    // nothing; a comparison function has to be chosen with it, and depthWriteEnabled is a further
    // switch of its own.
    RenderComparisonFunction depthFunction = RenderComparisonFunction::NEVER;
    bool depthClipEnabled = false;
    // An integer here but a float in setDepthBias. A float holds whole numbers exactly only up to
    // 16777216, so a larger bias can change slightly when it is moved from one to the other.
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool dynamicDepthBiasEnabled = false;
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    bool stencilEnabled = false;
    // Both masks cover the full eight bits of a stencil value, so the whole value is compared and
    // written unless they are narrowed.
    uint32_t stencilReadMask = 0xFF;
    uint32_t stencilWriteMask = 0xFF;
    uint32_t stencilReference = 0;
    RenderStencilFaceDesc stencilFrontFace;
    RenderStencilFaceDesc stencilBackFace;
    RenderMultisampling multisampling;
    bool alphaToCoverageEnabled = false;
    RenderPrimitiveTopology primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    RenderCullMode cullMode = RenderCullMode::NONE;
    RenderFrontFace frontFace = RenderFrontFace::CLOCKWISE;
    // The empty braces set each entry to the enumerator with value zero, which the first row of
    // the size table labels UNKNOWN.
    RenderFormat renderTargetFormat[MaxRenderTargets] = {};
    RenderBlendDesc renderTargetBlend[MaxRenderTargets] = {};
    // Starts at zero, so filling the format and blend arrays is not enough; the count has to be
    // set too. Zero suits a depth-only pass.
    uint32_t renderTargetCount = 0;
    bool logicOpEnabled = false;
    RenderLogicOperation logicOp = RenderLogicOperation::NOOP;
    RenderFormat depthTargetFormat = RenderFormat::UNKNOWN;
    const RenderInputSlot *inputSlots = nullptr;
    uint32_t inputSlotsCount = 0;
    const RenderInputElement *inputElements = nullptr;
    uint32_t inputElementsCount = 0;
    // One set of constants for every stage.
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

// Picks one entry point out of a shader library. The import name is the one inside the shader and
// the export name the one it gets in the pipeline, so one entry point can be exported twice under
// different names, each time with its own specialization constants.
struct RenderRaytracingPipelineLibrarySymbol {
    const char *importName = nullptr;
    RenderRaytracingPipelineLibrarySymbolType type = RenderRaytracingPipelineLibrarySymbolType::UNKNOWN;
    const char *exportName = nullptr;
    const RenderSpecConstant *specConstants = nullptr;
    uint32_t specConstantsCount = 0;
};

// Pairs one shader binary with the symbols taken from it; a raytracing pipeline can combine
// several of these.
struct RenderRaytracingPipelineLibrary {
    const RenderShader *shader = nullptr;
    const RenderRaytracingPipelineLibrarySymbol *symbols = nullptr;
    uint32_t symbolsCount = 0;
};

// Joins up to three shaders under one name, and refers to them by name, not by pointer, so a
// misspelt name is not caught when compiling. Triangle geometry has a built-in intersection test,
// which is why intersectionName may stay null for it.
struct RenderRaytracingPipelineHitGroup {
    const char *hitGroupName = nullptr;
    const char *closestHitName = nullptr;
    const char *anyHitName = nullptr;
    const char *intersectionName = nullptr;
};

// Holds two arrays that depend on each other: the hit groups name shaders that the libraries
// export. Names therefore have to be unique across all libraries of one pipeline.
struct RenderRaytracingPipelineDesc {
    const RenderRaytracingPipelineLibrary *libraries = nullptr;
    uint32_t librariesCount = 0;
    const RenderRaytracingPipelineHitGroup *hitGroups = nullptr;
    uint32_t hitGroupsCount = 0;
    const RenderPipelineLayout *pipelineLayout = nullptr;
    uint32_t maxPayloadSize = 0;
    // 2 * 4 = 8 bytes, enough for the two barycentric coordinates that a built-in triangle hit
    // reports. A custom intersection shader that reports more needs a larger value.
    uint32_t maxAttributeSize = 2 * sizeof(float);
    // Depth 1 allows rays from the ray generation shader. A closest-hit shader that traces a ray
    // of its own, such as a shadow ray, needs 2.
    uint32_t maxRecursionDepth = 1;
    bool stateUpdateEnabled = false;
};

// Describes a run of descriptors of one type that starts at one binding. It becomes part of a set
// description, and several ranges make up one set.
struct RenderDescriptorRange {
    RenderDescriptorRangeType type = RenderDescriptorRangeType::UNKNOWN;
    uint32_t count = 0;
    uint32_t binding = 0;
    // Points to an array of sampler pointers, not to one sampler. Null means that no sampler is
    // fixed in the layout; otherwise both the array and the samplers are borrowed.
    const RenderSampler *const *immutableSampler = nullptr;

    RenderDescriptorRange() = default;
    // Takes binding before count, while the fields are declared with count first. Both are 32-bit
    // integers, so swapped arguments still compile: a type followed by 3 and 8 means eight
    // descriptors at binding 3.
    RenderDescriptorRange(RenderDescriptorRangeType type, uint32_t binding, uint32_t count,
                          const RenderSampler *const *immutableSampler = nullptr)
        : type(type), count(count), binding(binding), immutableSampler(immutableSampler) {}
};

// Used in two places: as an element of a pipeline layout description and as the argument of
// createDescriptorSet. A set can be bound only to a layout with a matching description, so filling
// both from the same record keeps them equal.
struct RenderDescriptorSetDesc {
    const RenderDescriptorRange *descriptorRanges = nullptr;
    uint32_t descriptorRangesCount = 0;
    // Applies to the final entry of descriptorRanges alone, so a range of open size has to be
    // placed last. Its size comes from boundlessRangeSize.
    bool lastRangeIsBoundless = false;
    uint32_t boundlessRangeSize = 0;
};

// Small constants that are recorded straight into a command list, with no buffer behind them. The
// stage flags start as NONE, so a range left at its defaults is visible to no shader stage.
struct RenderPushConstantRange {
    uint32_t binding = 0;
    uint32_t set = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    RenderShaderStageFlags stageFlags = RenderShaderStageFlag::NONE;
};

// Addresses a buffer by shader register and space, without a descriptor set. On a command list it
// is bound with setGraphicsRootDescriptor; the compute and raytracing groups have no such call.
struct RenderRootDescriptorDesc {
    uint32_t shaderRegister = 0;
    uint32_t registerSpace = 0;
    RenderRootDescriptorType type = RenderRootDescriptorType::UNKNOWN;
};

// Sits at the top of a chain of borrowed arrays: layout, set descriptions, ranges and immutable
// samplers. Each level is reached through a pointer in the one above, so all of them must stay
// valid until createPipelineLayout returns.
struct RenderPipelineLayoutDesc {
    const RenderPushConstantRange *pushConstantRanges = nullptr;
    uint32_t pushConstantRangesCount = 0;
    const RenderDescriptorSetDesc *descriptorSetDescs = nullptr;
    uint32_t descriptorSetDescsCount = 0;
    const RenderRootDescriptorDesc *rootDescriptorDescs = nullptr;
    uint32_t rootDescriptorDescsCount = 0;
    bool isLocal = false;
    bool allowInputLayout = false;
};

// Offers two ways to name an attachment, by texture or by view; a view can pick out one mip level
// or array slice. One count serves both colour arrays, so whichever array is given must hold
// colorAttachmentsCount entries.
struct RenderFramebufferDesc {
    const RenderTexture *const *colorAttachments = nullptr;
    const RenderTextureView *const *colorAttachmentViews = nullptr;
    uint32_t colorAttachmentsCount = 0;
    const RenderTexture *depthAttachment = nullptr;
    const RenderTextureView *depthAttachmentView = nullptr;
    // Lets a pass test against depth without writing it, which makes it possible to sample the
    // same depth texture in a shader meanwhile.
    bool depthAttachmentReadOnly = false;
};

// Settles the heap type once for the pool, although RenderBufferDesc has a heap type too; the two
// should agree for buffers created from it.
struct RenderPoolDesc {
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    uint32_t minBlockCount = 0;
    uint32_t maxBlockCount = 0;
    bool useLinearAlgorithm = false;
    bool allowOnlyBuffers = false;
};

// An acceleration structure has no storage of its own but lies inside a buffer, from the given
// offset on. Take the size from accelerationStructureSize in the build info, and keep the buffer
// alive as long as the structure is in use.
struct RenderAccelerationStructureDesc {
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;
    RenderBufferReference buffer;
    uint64_t size = 0;
};

// Raytracing build and shader-binding-table records.

struct RenderBottomLevelASMesh {
    RenderBufferReference indexBuffer;
    RenderBufferReference vertexBuffer;
    RenderFormat indexFormat = RenderFormat::UNKNOWN;
    RenderFormat vertexFormat = RenderFormat::UNKNOWN;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexStride = 0;
    // Marking a mesh opaque lets traversal skip any-hit shaders for it, so it must stay false for
    // alpha-tested geometry.
    bool isOpaque = false;
};

// Carries a bottom-level build from planning to recording. setBottomLevelASBuildInfo fills it, the
// caller then allocates the scratch and result buffers from the two sizes, and buildBottomLevelAS
// reads it again. It must therefore be kept, unchanged, between the two calls.
struct RenderBottomLevelASBuildInfo {
    uint32_t meshCount = 0;
    uint32_t primitiveCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
    // Raw bytes whose layout belongs to the back end, so this header can carry native build
    // records without including a native API.
    std::vector<uint8_t> buildData;
    // Triangles of each mesh, one build range each (Vulkan only).
    std::vector<uint32_t> meshPrimitiveCounts;
};

// Places one bottom-level structure in the scene. Vulkan and Direct3D 12 store both instanceID and
// the hit group contribution in 24 bits, so values above 16777215 do not fit although the fields
// have 32.
struct RenderTopLevelASInstance {
    RenderBufferReference bottomLevelAS;
    uint32_t instanceID = 0;
    // Combined with the mask of each ray by a bitwise AND; a zero result skips the instance. The
    // default of 0 hides it from all rays, so it has to be set, for example to 0xFF.
    uint8_t instanceMask = 0;
    uint32_t instanceContributionToHitGroupIndex = 0;
    bool cullDisable = false;
    // Three rows of four, with the translation in the last column. It starts as all zeros, which
    // collapses the instance to a point, so even an unmoved instance needs the identity: 1, 0, 0,
    // 0, then 0, 1, 0, 0, then 0, 0, 1, 0.
    float transform[3][4] = {};
};

// Works like the bottom-level record, with one more step: the bytes in instancesBufferData have to
// be copied into a buffer, and that buffer passed to buildTopLevelAS, before the GPU runs the
// build.
struct RenderTopLevelASBuildInfo {
    std::vector<uint8_t> instancesBufferData;
    uint32_t instanceCount = 0;
    bool preferFastBuild = false;
    bool preferFastTrace = false;
    uint64_t scratchSize = 0;
    uint64_t accelerationStructureSize = 0;
};

// Wraps an index into the programs of one raytracing pipeline, as returned by getProgram. It has
// no meaning for another pipeline.
struct RenderPipelineProgram {
    uint32_t programIndex = 0;
};

// Lists programs in the order their records take in one section of the shader binding table; the
// list is borrowed.
struct RenderShaderBindingGroup {
    const RenderPipelineProgram *pipelinePrograms = nullptr;
    uint32_t pipelineProgramsCount = 0;
};

// The input of setShaderBindingTableInfo, split into the four kinds of record that a trace
// distinguishes. The section results come back in the same four fields of
// RenderShaderBindingGroupsInfo.
struct RenderShaderBindingGroups {
    RenderShaderBindingGroup rayGen;
    RenderShaderBindingGroup miss;
    RenderShaderBindingGroup hitGroup;
    RenderShaderBindingGroup callable;
};

// Tells where one section lies in the table. The stride is reported by the back end because record
// size and alignment depend on the device: three records with a stride of 64 span 192 bytes.
struct RenderShaderBindingGroupInfo {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t stride = 0;
    uint32_t startIndex = 0;
};

struct RenderShaderBindingGroupsInfo {
    RenderShaderBindingGroupInfo rayGen;
    RenderShaderBindingGroupInfo miss;
    RenderShaderBindingGroupInfo hitGroup;
    RenderShaderBindingGroupInfo callable;
};

// The output of setShaderBindingTableInfo. Copy the bytes into a GPU buffer, then pass a reference
// to that buffer together with groups to traceRays; bytes and groups come from the same call and
// must not be mixed with those of another.
struct RenderShaderBindingTableInfo {
    std::vector<uint8_t> tableBufferData;
    RenderShaderBindingGroupsInfo groups;
};

// Command-list records.

struct RenderBufferBarrier {
    RenderBuffer *buffer = nullptr;
    RenderBufferAccessFlags accessBits = RenderBufferAccess::NONE;

    RenderBufferBarrier() = default;
    RenderBufferBarrier(RenderBuffer *buffer, RenderBufferAccessFlags accessBits) : buffer(buffer), accessBits(accessBits) {}
};

struct RenderTextureBarrier {
    // Not const, since recording the barrier updates the layout that is kept on the texture.
    RenderTexture *texture = nullptr;
    // The layout to move into; the one to leave comes from the texture itself.
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;

    RenderTextureBarrier() = default;
    RenderTextureBarrier(RenderTexture *texture, RenderTextureLayout layout) : texture(texture), layout(layout) {}
};

// The size is in bytes and not a count of indices: 100 indices of 16 bits need 200. It has 32
// bits, while the offset in the buffer reference has 64.
struct RenderIndexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
};

// Leaves out the stride, which setVertexBuffers receives through its input slots.
struct RenderVertexBufferView {
    RenderBufferReference buffer;
    uint32_t size = 0;
};

// Counts in elements, not bytes: with a stride of 48, firstElement 10 starts at byte 480.
struct RenderBufferStructuredView {
    uint32_t structureByteStride = 0;
    uint32_t firstElement = 0;
};

// Describes one side of a copy, either a texture subresource or image data laid out in a buffer.
// The type tells which union member to read, so it has to be set together with that member and the
// matching pointer.
struct RenderTextureCopyLocation {
    const RenderTexture *texture = nullptr;
    const RenderBuffer *buffer = nullptr;
    RenderTextureCopyType type = RenderTextureCopyType::UNKNOWN;
    union {
        struct {
            uint32_t index;
            uint32_t arrayIndex;
        } subresource;
        struct {
            RenderFormat format;
            uint32_t width;
            uint32_t height;
            uint32_t depth;
            uint32_t rowWidth;
            uint64_t offset;
        } placedFootprint;
    };

    // Initialises the larger member, which zeroes the bytes that subresource shares with it.
    // Without this constructor the union would start with indeterminate contents.
    RenderTextureCopyLocation() : placedFootprint() {}
};

// Interfaces, with their operations in slot order.

struct RenderInterface {
    // Virtual, as in the other interfaces, because objects are deleted through a unique_ptr to the
    // base; without it the back end's destructor would not run.
    virtual ~RenderInterface() = default;
    // The argument is a preference by name; getDeviceNames supplies the names to choose from.
    virtual std::unique_ptr<RenderDevice> createDevice(const std::string &preferredDeviceName) = 0;
    virtual const std::vector<std::string> &getDeviceNames() const = 0;
    virtual const RenderInterfaceCapabilities &getCapabilities() const = 0;
};

// Creates resources and pipelines and works out raytracing build sizes. It records no GPU work
// itself: that is done by command lists, which come from a queue.
struct RenderDevice {
    virtual ~RenderDevice() = default;
    virtual std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) = 0;
    // Takes the size explicitly because the data is binary and may contain zero bytes. The format
    // must describe the data truthfully, as a void pointer carries no type.
    virtual std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,
                                                       RenderShaderFormat format) = 0;
    virtual std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) = 0;
    // The earlier pipeline has no default argument, so a caller that builds from scratch has to
    // pass null explicitly.
    virtual std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                     const RenderPipeline *previousPipeline) = 0;
    virtual std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) = 0;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) = 0;
    virtual std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(const RenderAccelerationStructureDesc &desc) = 0;
    virtual std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) = 0;
    virtual std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) = 0;
    virtual std::unique_ptr<RenderCommandFence> createCommandFence() = 0;
    virtual std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() = 0;
    virtual std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) = 0;
    // Fills the caller's record in place and builds nothing on the GPU. Call it before allocating
    // buffers, since the sizes it reports decide how large they must be.
    virtual void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,
                                           uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) = 0;
    virtual void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,
                                        uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) = 0;
    // Needs the finished pipeline, because program indices are resolved against it. A table made
    // for one pipeline has to be made again when that pipeline is replaced.
    virtual void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups,
                                           const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets) = 0;
    virtual const RenderDeviceCapabilities &getCapabilities() const = 0;
    virtual const RenderDeviceDescription &getDescription() const = 0;
    virtual RenderSampleCounts getSampleCountsSupported(RenderFormat format) const = 0;
    virtual bool queryReservedA() const = 0;
    virtual bool queryReservedB() const = 0;
};

// Orders work between CPU and GPU. Semaphores order submissions and presentation on the GPU side,
// while the optional fence lets the CPU learn that a submission has finished.
struct RenderCommandQueue {
    virtual ~RenderCommandQueue() = default;
    virtual std::unique_ptr<RenderCommandList> createCommandList() = 0;
    virtual std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc &desc) = 0;
    // Takes arrays of pointers with counts, so null with 0 stands for no semaphores. The lists
    // must have been ended before they are submitted, and must not be recorded again until the GPU
    // has finished with them.
    virtual void executeCommandLists(const RenderCommandList **commandLists, uint32_t commandListCount,
                                     RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount,
                                     RenderCommandSemaphore **signalSemaphores, uint32_t signalSemaphoreCount,
                                     RenderCommandFence *signalFence) = 0;
    // Belongs to the queue because RenderCommandFence itself has no operations. Wait here before
    // reusing or destroying anything the submission used.
    virtual void waitForCommandFence(RenderCommandFence *fence) = 0;

    // Submits one list without semaphores.
    void executeCommandLists(const RenderCommandList *commandList, RenderCommandFence *signalFence = nullptr) {
        executeCommandLists(&commandList, 1, nullptr, 0, nullptr, 0, signalFence);
    }
};

// Records commands between begin and end for later execution; nothing runs until the list is
// submitted. Compute, graphics and raytracing each have their own calls for layout, push constants
// and descriptor sets, so binding a set for one does not bind it for the others.
struct RenderCommandList {
    virtual ~RenderCommandList() = default;
    virtual void begin() = 0;
    virtual void end() = 0;
    // Moves resources into their next use. A texture's current layout is
    // kept on the texture itself, so only one thread at a time may record
    // barriers of one texture; others receive it at a submission point.
    virtual void barriers(RenderBarrierStage stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount,
                          const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) = 0;
    // Counts thread groups, not threads. For 1920 by 1080 pixels and groups of 8 by 8 that is 240
    // by 135; sizes that do not divide evenly have to be rounded up.
    virtual void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) = 0;
    // Launches width * height * depth ray generation calls. The sections must belong to the table
    // in the given buffer.
    virtual void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                           const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) = 0;
    virtual void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                               uint32_t startInstanceLocation) = 0;
    // The base vertex is added to each index after it is read: index 5 with base 100 fetches
    // vertex 105. It is signed, so it can also shift indices downwards.
    virtual void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                      int32_t baseVertexLocation, uint32_t startInstanceLocation) = 0;
    // One call serves all three kinds of pipeline; RenderBackendPipeline records the kind, so a
    // back end can tell them apart.
    virtual void setPipeline(const RenderPipeline *pipeline) = 0;
    // Set the layout before push constants and descriptor sets: in Vulkan both commands need a
    // pipeline layout, and these calls do not take one. The graphics and raytracing groups follow
    // the same order.
    virtual void setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    // The default size of 0 reaches the override as it is. A caller may leave the size out, so an
    // override that simply copied size bytes would copy nothing.
    virtual void setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    virtual void setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) = 0;
    virtual void setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) = 0;
    virtual void setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset = 0, uint32_t size = 0) = 0;
    virtual void setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) = 0;
    virtual void setIndexBuffer(const RenderIndexBufferView *view) = 0;
    // Binds consecutive slots: startSlot 1 with two views fills slots 1 and 2. The input slots
    // supply the strides that the views lack.
    virtual void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,
                                  const RenderInputSlot *inputSlots) = 0;
    virtual void setViewports(const RenderViewport *viewports, uint32_t count) = 0;
    virtual void setScissors(const RenderRect *scissorRects, uint32_t count) = 0;
    // Selects the targets for the draws and clears that follow. clearColor and clearDepth name no
    // texture, so they depend on this call coming first.
    virtual void setFramebuffer(const RenderFramebuffer *framebuffer) = 0;
    virtual void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) = 0;
    // The index selects a colour attachment of the current framebuffer. With no rectangles the
    // whole attachment is cleared.
    virtual void clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects = nullptr,
                            uint32_t clearRectsCount = 0) = 0;
    // Depth and stencil have separate switches, so one can be cleared while the other keeps its
    // contents.
    virtual void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                            const RenderRect *clearRects = nullptr, uint32_t clearRectsCount = 0) = 0;
    virtual void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) = 0;
    // The position applies to the destination and the box to the source. A null box takes the
    // whole source; the copied size always follows from the source side, as there is no
    // destination size.
    virtual void copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,
                                   uint32_t dstX = 0, uint32_t dstY = 0, uint32_t dstZ = 0,
                                   const RenderBox *srcBox = nullptr) = 0;
    virtual void copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) = 0;
    virtual void copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) = 0;
    virtual void resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) = 0;
    // Unlike resolveTexture, this takes a source rectangle, a destination position and a choice of
    // how samples are combined.
    virtual void resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,
                                      const RenderTexture *srcTexture, const RenderRect *srcRect,
                                      RenderResolveMode resolveMode) = 0;
    // The scratch buffer needs at least scratchSize bytes from the build info and must not be used
    // by another build at the same time. A barrier has to follow before a top-level build or a
    // trace reads the result.
    virtual void buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,
                                    RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) = 0;
    virtual void buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure, RenderBufferReference scratchBuffer,
                                 RenderBufferReference instancesBuffer, const RenderTopLevelASBuildInfo &buildInfo) = 0;
    virtual void discardTexture(const RenderTexture *texture) = 0;
    // Vulkan requires a query to be reset before it is written again, so record this ahead of
    // writeTimestamp for the same index.
    virtual void resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) = 0;
    virtual void writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) = 0;
};

// Has no operations of its own, so a back end must cast it to its own type to use it. The same
// holds for the other empty interfaces, which is why objects of two back ends cannot be mixed.
struct RenderCommandFence {
    virtual ~RenderCommandFence() = default;
};

struct RenderCommandSemaphore {
    virtual ~RenderCommandSemaphore() = default;
};

// Hands out window textures in turn. Each frame calls acquireTexture, draws to the texture it
// names, and presents that same index; after a resize, framebuffers built on the old textures have
// to be rebuilt.
struct RenderSwapChain {
    virtual ~RenderSwapChain() = default;
    // The semaphores should be those signalled by the submission that drew the texture, otherwise
    // an unfinished image could be shown.
    virtual bool present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) = 0;
    virtual void wait() = 0;
    virtual bool resize() = 0;
    virtual bool needsResize() const = 0;
    virtual void setVsyncEnabled(bool vsyncEnabled) = 0;
    virtual bool isVsyncEnabled() const = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    // Returns a plain pointer: the texture stays the property of the swap chain and must not be
    // deleted by the caller.
    virtual RenderTexture *getTexture(uint32_t textureIndex) = 0;
    // Size per-texture arrays by this value and not by the requested textureCount, since Vulkan
    // may create more images than were asked for.
    virtual uint32_t getTextureCount() const = 0;
    // Reports the index through the pointer and success through the return value. The order of
    // indices is not guaranteed to be 0, 1, 2, so use the reported one. The texture may be drawn
    // to once the semaphore is signalled.
    virtual bool acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) = 0;
    virtual RenderWindow getWindow() const = 0;
    virtual bool isEmpty() const = 0;
    virtual uint32_t getRefreshRate() const = 0;
};

struct RenderBuffer {
    virtual ~RenderBuffer() = default;
    // The default arguments belong to this declaration. The override macros leave them out, so a
    // call through a back end's own type has to pass both arguments.
    virtual void *map(uint32_t subresource = 0, const RenderRange *readRange = nullptr) = 0;
    virtual void unmap(uint32_t subresource = 0, const RenderRange *writtenRange = nullptr) = 0;
    virtual std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) = 0;
    virtual void setName(const std::string &name) = 0;
    // Lets shaders reach the buffer by address instead of through a descriptor;
    // bufferDeviceAddress in the device capabilities tells whether this is available.
    virtual uint64_t getDeviceAddress() const = 0;
};

// Reads a buffer as typed elements of one format. It is handed to setBuffer beside its buffer,
// which must stay alive as long as the view.
struct RenderBufferFormattedView {
    virtual ~RenderBufferFormattedView() = default;
};

struct RenderTexture {
    virtual ~RenderTexture() = default;
    // The view depends on this texture, so destroy views first.
    virtual std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc &desc) = 0;
    virtual void setName(const std::string &name) = 0;
};

struct RenderTextureView {
    virtual ~RenderTextureView() = default;
};

struct RenderSampler {
    virtual ~RenderSampler() = default;
};

struct RenderShader {
    virtual ~RenderShader() = default;
    virtual void setName(const std::string &name) = 0;
};

// Common face of the three kinds of pipeline, which is why the kind cannot be asked for here.
struct RenderPipeline {
    virtual ~RenderPipeline() = default;
    virtual void setName(const std::string &name) = 0;
    // Looks up a raytracing program by its name in the pipeline; the result goes into the groups
    // for the shader binding table.
    virtual RenderPipelineProgram getProgram(const std::string &name) const = 0;
};

struct RenderPipelineLayout {
    virtual ~RenderPipelineLayout() = default;
};

// A set of slots that shaders read resources from. It refers to resources without owning them, so
// they must outlive the GPU work that uses the set, and a slot must not be rewritten while such
// work is running.
struct RenderDescriptorSet {
    virtual ~RenderDescriptorSet() = default;
    // Serves plain, structured and typed buffers through one call: the structured view adds a
    // stride and a first element, the formatted view a texel format, and leaving both null binds
    // raw data.
    virtual void setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize = 0,
                           const RenderBufferStructuredView *bufferStructuredView = nullptr,
                           const RenderBufferFormattedView *bufferFormattedView = nullptr) = 0;
    // The layout is stated by the caller and has to be the one the texture is in when the shader
    // reads it. This call does not move the texture there; a barrier does.
    virtual void setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,
                            const RenderTextureView *textureView = nullptr) = 0;
    virtual void setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) = 0;
    virtual void setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) = 0;
};

struct RenderFramebuffer {
    virtual ~RenderFramebuffer() = default;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
};

// Offers the same two create calls as the device but takes the memory from its own blocks. Release
// its buffers and textures before the pool.
struct RenderPool {
    virtual ~RenderPool() = default;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) = 0;
};

// Collects timestamps in steps: reset the range, record writeTimestamp, submit, wait for the
// fence, call queryResults, then read getResults.
struct RenderQueryPool {
    virtual ~RenderQueryPool() = default;
    // Refreshes the values that getResults exposes and returns nothing itself, so without this
    // call the array does not show the latest timestamps.
    virtual void queryResults() = 0;
    // Points to memory of the pool with getCount entries; do not free it or use it after the pool
    // is gone.
    virtual const uint64_t *getResults() const = 0;
    virtual uint32_t getCount() const = 0;
};

struct RenderAccelerationStructure {
    virtual ~RenderAccelerationStructure() = default;
};

// What each back end declares over the interfaces above: the overrides of
// an interface (one macro each, used inside the back end's struct) and the
// pipeline base that records the device and the kind of pipeline.

#define RHI_RENDER_DEVICE_OVERRIDES                                                                                    \
    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc &desc) override;           \
    std::unique_ptr<RenderShader> createShader(const void *data, uint64_t size, const char *entryPointName,           \
                                               RenderShaderFormat format) override;                                    \
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc &desc) override;                             \
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc &desc) override;            \
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) override;          \
    std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,                \
                                                             const RenderPipeline *previousPipeline) override;         \
    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;                      \
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;                                \
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override;                             \
    std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(                                         \
        const RenderAccelerationStructureDesc &desc) override;                                                         \
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc &desc) override;                                      \
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc &desc) override;        \
    std::unique_ptr<RenderCommandFence> createCommandFence() override;                                                \
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;                                        \
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc &desc) override;                 \
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;                                   \
    void setBottomLevelASBuildInfo(RenderBottomLevelASBuildInfo &buildInfo, const RenderBottomLevelASMesh *meshes,   \
                                   uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;           \
    void setTopLevelASBuildInfo(RenderTopLevelASBuildInfo &buildInfo, const RenderTopLevelASInstance *instances,     \
                                uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;          \
    void setShaderBindingTableInfo(RenderShaderBindingTableInfo &tableInfo, const RenderShaderBindingGroups &groups, \
                                   const RenderPipeline *pipeline, RenderDescriptorSet **descriptorSets) override;     \
    const RenderDeviceCapabilities &getCapabilities() const override;                                                  \
    const RenderDeviceDescription &getDescription() const override;                                                    \
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;                                   \
    bool queryReservedA() const override;                                                                              \
    bool queryReservedB() const override

// The using line is needed because an override hides every base function of the same name,
// including the short form that submits one list. The last line has no semicolon, so the place of
// use supplies it.
#define RHI_RENDER_COMMAND_QUEUE_OVERRIDES                                                                             \
    std::unique_ptr<RenderCommandList> createCommandList() override;                                                   \
    std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc &desc) override;                       \
    void executeCommandLists(const RenderCommandList **commandLists, uint32_t commandListCount,                       \
                             RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount,                     \
                             RenderCommandSemaphore **signalSemaphores, uint32_t signalSemaphoreCount,                 \
                             RenderCommandFence *signalFence) override;                                                \
    void waitForCommandFence(RenderCommandFence *fence) override;                                                      \
    using RenderCommandQueue::executeCommandLists

// Defaults are left out on purpose of having one place for them, the base declaration. A signature
// changed there must be changed here as well; override turns a mismatch into a compile error.
#define RHI_RENDER_COMMAND_LIST_OVERRIDES                                                                              \
    void begin() override;                                                                                             \
    void end() override;                                                                                               \
    void barriers(RenderBarrierStage stages, const RenderBufferBarrier *bufferBarriers, uint32_t bufferBarriersCount, \
                  const RenderTextureBarrier *textureBarriers, uint32_t textureBarriersCount) override;                \
    void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;       \
    void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,         \
                   const RenderShaderBindingGroupsInfo &shaderBindingGroupsInfo) override;                            \
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,        \
                       uint32_t startInstanceLocation) override;                                                       \
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,   \
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;                    \
    void setPipeline(const RenderPipeline *pipeline) override;                                                         \
    void setComputePipelineLayout(const RenderPipelineLayout *pipelineLayout) override;                                \
    void setComputePushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;     \
    void setComputeDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;                      \
    void setGraphicsPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;                               \
    void setGraphicsPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;    \
    void setGraphicsDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;                     \
    void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) override;     \
    void setRaytracingPipelineLayout(const RenderPipelineLayout *pipelineLayout) override;                             \
    void setRaytracingPushConstants(uint32_t rangeIndex, const void *data, uint32_t offset, uint32_t size) override;  \
    void setRaytracingDescriptorSet(RenderDescriptorSet *descriptorSet, uint32_t setIndex) override;                   \
    void setIndexBuffer(const RenderIndexBufferView *view) override;                                                   \
    void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView *views, uint32_t viewCount,               \
                          const RenderInputSlot *inputSlots) override;                                                 \
    void setViewports(const RenderViewport *viewports, uint32_t count) override;                                       \
    void setScissors(const RenderRect *scissorRects, uint32_t count) override;                                         \
    void setFramebuffer(const RenderFramebuffer *framebuffer) override;                                                \
    void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;                     \
    void clearColor(uint32_t attachmentIndex, RenderColor colorValue, const RenderRect *clearRects,                  \
                    uint32_t clearRectsCount) override;                                                                \
    void clearDepth(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,                     \
                    const RenderRect *clearRects, uint32_t clearRectsCount) override;                                  \
    void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) override;  \
    void copyTextureRegion(const RenderTextureCopyLocation &dstLocation, const RenderTextureCopyLocation &srcLocation,\
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox *srcBox) override;             \
    void copyBuffer(const RenderBuffer *dstBuffer, const RenderBuffer *srcBuffer) override;                            \
    void copyTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;                       \
    void resolveTexture(const RenderTexture *dstTexture, const RenderTexture *srcTexture) override;                    \
    void resolveTextureRegion(const RenderTexture *dstTexture, uint32_t dstX, uint32_t dstY,                          \
                              const RenderTexture *srcTexture, const RenderRect *srcRect,                              \
                              RenderResolveMode resolveMode) override;                                                 \
    void buildBottomLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,                              \
                            RenderBufferReference scratchBuffer, const RenderBottomLevelASBuildInfo &buildInfo) override; \
    void buildTopLevelAS(const RenderAccelerationStructure *dstAccelerationStructure,                                 \
                         RenderBufferReference scratchBuffer, RenderBufferReference instancesBuffer,                   \
                         const RenderTopLevelASBuildInfo &buildInfo) override;                                         \
    void discardTexture(const RenderTexture *texture) override;                                                        \
    void resetQueryPool(const RenderQueryPool *queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;    \
    void writeTimestamp(const RenderQueryPool *queryPool, uint32_t queryIndex) override

// Expands to declarations without bodies, so a back end that uses it must define each of these
// functions, or linking fails.
#define RHI_RENDER_SWAP_CHAIN_OVERRIDES                                                                                \
    bool present(uint32_t textureIndex, RenderCommandSemaphore **waitSemaphores, uint32_t waitSemaphoreCount) override; \
    void wait() override;                                                                                              \
    bool resize() override;                                                                                            \
    bool needsResize() const override;                                                                                 \
    void setVsyncEnabled(bool vsyncEnabled) override;                                                                  \
    bool isVsyncEnabled() const override;                                                                              \
    uint32_t getWidth() const override;                                                                                \
    uint32_t getHeight() const override;                                                                               \
    RenderTexture *getTexture(uint32_t textureIndex) override;                                                         \
    uint32_t getTextureCount() const override;                                                                         \
    bool acquireTexture(RenderCommandSemaphore *signalSemaphore, uint32_t *textureIndex) override;                     \
    RenderWindow getWindow() const override;                                                                           \
    bool isEmpty() const override;                                                                                     \
    uint32_t getRefreshRate() const override

#define RHI_RENDER_BUFFER_OVERRIDES                                                                                    \
    void *map(uint32_t subresource, const RenderRange *readRange) override;                                            \
    void unmap(uint32_t subresource, const RenderRange *writtenRange) override;                                        \
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;                \
    void setName(const std::string &name) override;                                                                    \
    uint64_t getDeviceAddress() const override

#define RHI_RENDER_DESCRIPTOR_SET_OVERRIDES                                                                            \
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,                          \
                   const RenderBufferStructuredView *bufferStructuredView,                                             \
                   const RenderBufferFormattedView *bufferFormattedView) override;                                     \
    void setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout textureLayout,        \
                    const RenderTextureView *textureView) override;                                                    \
    void setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) override;                                  \
    void setAccelerationStructure(uint32_t descriptorIndex,                                                            \
                                  const RenderAccelerationStructure *accelerationStructure) override

#define RHI_RENDER_POOL_OVERRIDES                                                                                      \
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc &desc) override;                                \
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc &desc) override

#define RHI_RENDER_QUERY_POOL_OVERRIDES                                                                                \
    void queryResults() override;                                                                                      \
    const uint64_t *getResults() const override;                                                                       \
    uint32_t getCount() const override

// The kind is stored as a fixed 32-bit number, with 0 reserved for a pipeline whose kind was never
// set.
enum class RenderPipelineType : uint32_t { Unknown = 0, Compute = 1, Graphics = 2, Raytracing = 3 };

// Templated on the back end's device so that derived pipelines reach it with its real type and
// need no cast. It leaves setName and getProgram pure, so it cannot be created by itself.
template <typename Device> struct RenderBackendPipeline : RenderPipeline {
    using Type = RenderPipelineType;

    // Not owned; the device must outlive the pipeline.
    Device *device = nullptr;
    Type type = Type::Unknown;

    // Being the sole constructor, it forces each derived pipeline to state its device and kind.
    RenderBackendPipeline(Device *device, Type type) : device(device), type(type) {}
};

// Back-end factories; an empty pointer when the back end cannot start.
std::unique_ptr<RenderInterface> createVulkanInterface();

} // namespace rhi

#include "rhi/rhi_builders.h"
