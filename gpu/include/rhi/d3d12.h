// The Direct3D 12 back end of the GPU interface, written against the
// Direct3D 12 interfaces of vkd3d's headers. The library defines
// VKD3D_WIN32_WCHAR, WIDL_EXPLICIT_AGGREGATE_RETURNS and NOMINMAX for every
// file that includes this header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vkd3d.h>

#include "rhi/rhi.h"

namespace D3D12MA {
class Allocator;
class Allocation;
class Pool;
} // namespace D3D12MA

namespace rhi {

struct D3D12Buffer;
struct D3D12CommandQueue;
struct D3D12Device;
struct D3D12DescriptorHeapAllocator;
struct D3D12Factory;
struct D3D12Interface;
struct D3D12Pool;
struct D3D12PipelineLayout;
struct D3D12RaytracingSeam;
struct D3D12Texture;
struct D3D12SwapChainFactory;

// Prints "<function> failed with error code 0x%lX.\n" on the standard error stream.
void reportD3D12Error(const char *function, HRESULT result);

// UTF-8 and the 16-bit strings of the Direct3D 12 interfaces. An ill-formed
// input gives an empty result.
std::u16string Utf8ToUtf16(const std::string &utf8);
std::string Utf16ToUtf8(const std::u16string &utf16);

// Releases a COM object and empties the pointer.
template <typename T> void releaseCom(T *&object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

struct D3D12Interface : RenderInterface {
    std::unique_ptr<D3D12Factory> dxgiFactory;
    RenderInterfaceCapabilities capabilities;
    std::vector<std::string> deviceNames;
    bool tearingSupported = false;
    // What swap chains are created through.
    std::shared_ptr<D3D12SwapChainFactory> swapChainFactory;

    // A null factory makes the interface open the real one.
    explicit D3D12Interface(std::unique_ptr<D3D12Factory> factory = nullptr);
    ~D3D12Interface() override;
    std::unique_ptr<RenderDevice> createDevice(const std::string &preferredDeviceName) override;
    const std::vector<std::string> &getDeviceNames() const override;
    const RenderInterfaceCapabilities &getCapabilities() const override;
    bool isValid() const { return dxgiFactory != nullptr; }
};

struct D3D12Device : RenderDevice {
    ID3D12Device *d3d = nullptr;
    D3D12Interface *renderInterface = nullptr;
    // Index of the chosen adapter in the factory's list; -1 while none.
    int adapter = -1;
    D3D12MA::Allocator *allocator = nullptr;
    uint32_t shaderModel = 0;
    std::unique_ptr<D3D12PipelineLayout> rtDummyGlobalPipelineLayout;
    std::unique_ptr<D3D12PipelineLayout> rtDummyLocalPipelineLayout;
    std::unique_ptr<D3D12DescriptorHeapAllocator> viewHeapAllocator;
    std::unique_ptr<D3D12DescriptorHeapAllocator> samplerHeapAllocator;
    std::unique_ptr<D3D12DescriptorHeapAllocator> colorTargetHeapAllocator;
    std::unique_ptr<D3D12DescriptorHeapAllocator> depthTargetHeapAllocator;
    std::unique_ptr<D3D12Pool> customUploadPool;
    RenderDeviceCapabilities capabilities;
    RenderDeviceDescription description;
    uint64_t timestampFrequency = 1;
    bool gpuUploadHeapFallback = false;
    // Raytracing's calls; none on the devices here (tests give a fake).
    std::unique_ptr<D3D12RaytracingSeam> raytracing;

    D3D12Device(D3D12Interface *renderInterface, const std::string &preferredDeviceName);
    ~D3D12Device() override;
    RHI_RENDER_DEVICE_OVERRIDES;

    bool isValid() const { return d3d != nullptr; }
    void release();
};

struct D3D12CommandQueue : RenderCommandQueue {
    ID3D12CommandQueue *d3d = nullptr;
    D3D12Device *device = nullptr;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;

    D3D12CommandQueue(D3D12Device *device, RenderCommandListType type);
    ~D3D12CommandQueue() override;
    RHI_RENDER_COMMAND_QUEUE_OVERRIDES;
};

struct D3D12CommandFence : RenderCommandFence {
    ID3D12Fence *d3d = nullptr;
    D3D12Device *device = nullptr;
    // Auto-reset: one completed signal releases one wait.
    HANDLE fenceEvent = nullptr;
    uint64_t fenceValue = 0;

    explicit D3D12CommandFence(D3D12Device *device);
    ~D3D12CommandFence() override;
};

struct D3D12CommandSemaphore : RenderCommandSemaphore {
    ID3D12Fence *d3d = nullptr;
    D3D12Device *device = nullptr;
    uint64_t semaphoreValue = 0;

    explicit D3D12CommandSemaphore(D3D12Device *device);
    ~D3D12CommandSemaphore() override;
};

struct D3D12Buffer : RenderBuffer {
    ID3D12Resource *d3d = nullptr;
    uint32_t resourceStates = 0;
    D3D12Device *device = nullptr;
    D3D12MA::Allocation *allocation = nullptr;
    D3D12Pool *pool = nullptr;
    RenderBufferDesc desc;

    D3D12Buffer(D3D12Device *device, D3D12Pool *pool, const RenderBufferDesc &desc);
    ~D3D12Buffer() override;
    RHI_RENDER_BUFFER_OVERRIDES;
};

struct D3D12BufferFormattedView : RenderBufferFormattedView {
    RenderFormat format = RenderFormat::UNKNOWN;
    D3D12Buffer *buffer = nullptr;

    D3D12BufferFormattedView(D3D12Buffer *buffer, RenderFormat format) : format(format), buffer(buffer) {}
};

struct D3D12Texture : RenderTexture {
    ID3D12Resource *d3d = nullptr;
    uint32_t resourceStates = 0;
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
    D3D12Device *device = nullptr;
    D3D12MA::Allocation *allocation = nullptr;
    D3D12Pool *pool = nullptr;
    RenderTextureDesc desc;

    // An empty texture, to wrap a resource it does not own.
    D3D12Texture() = default;
    D3D12Texture(D3D12Device *device, D3D12Pool *pool, const RenderTextureDesc &desc);
    ~D3D12Texture() override;
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc &desc) override;
    void setName(const std::string &name) override;
};

struct D3D12TextureView : RenderTextureView {
    uint32_t format = 0;
    D3D12Texture *texture = nullptr;
    RenderTextureViewDesc desc;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    uint32_t mipLevels = 0;
    uint32_t mipSlice = 0;
    uint32_t arraySize = 0;
    uint32_t arrayIndex = 0;
    uint32_t shader4ComponentMapping = 0x1688;

    D3D12TextureView(D3D12Texture *texture, const RenderTextureViewDesc &desc);
};

struct D3D12Sampler : RenderSampler {
    D3D12_SAMPLER_DESC samplerDesc = {};
    D3D12Device *device = nullptr;
    RenderBorderColor borderColor = RenderBorderColor::UNKNOWN;
    RenderShaderVisibility shaderVisibility = RenderShaderVisibility::UNKNOWN;

    D3D12Sampler(D3D12Device *device, const RenderSamplerDesc &desc);
};

struct D3D12Shader : RenderShader {
    std::vector<uint8_t> d3d;
    std::string entryPointName;
    D3D12Device *device = nullptr;
    RenderShaderFormat format = RenderShaderFormat::UNKNOWN;

    D3D12Shader(D3D12Device *device, const void *data, uint64_t size, const char *entryPointName, RenderShaderFormat format);
    void setName(const std::string &name) override;
};

struct D3D12Pool : RenderPool {
    D3D12MA::Pool *d3d = nullptr;
    D3D12Device *device = nullptr;
    RenderPoolDesc desc;

    D3D12Pool(D3D12Device *device, const RenderPoolDesc &desc, bool gpuUploadHeapFallback);
    ~D3D12Pool() override;
    RHI_RENDER_POOL_OVERRIDES;
};

struct D3D12QueryPool : RenderQueryPool {
    D3D12Device *device = nullptr;
    ID3D12QueryHeap *d3d = nullptr;
    std::vector<uint64_t> results;
    std::unique_ptr<RenderBuffer> readbackBuffer;

    D3D12QueryPool(D3D12Device *device, uint32_t queryCount);
    ~D3D12QueryPool() override;
    RHI_RENDER_QUERY_POOL_OVERRIDES;
};

// A range of a buffer that holds an acceleration structure; it creates no
// Direct3D 12 object of its own.
struct D3D12AccelerationStructure : RenderAccelerationStructure {
    D3D12Device *device = nullptr;
    const D3D12Buffer *buffer = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
    RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;

    D3D12AccelerationStructure(D3D12Device *device, const RenderAccelerationStructureDesc &desc);
};

struct D3D12Framebuffer : RenderFramebuffer {
    static constexpr uint32_t NoHandle = 0xFFFFFFFFu;

    D3D12Device *device = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<const D3D12Texture *> colorTargets;
    const D3D12Texture *depthTarget = nullptr;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> colorHandles;
    std::vector<uint32_t> colorHandleIndices;
    D3D12_CPU_DESCRIPTOR_HANDLE depthHandle = {};
    uint32_t depthHandleIndex = NoHandle;

    D3D12Framebuffer(D3D12Device *device, const RenderFramebufferDesc &desc);
    ~D3D12Framebuffer() override;
    uint32_t getWidth() const override;
    uint32_t getHeight() const override;

    // The view descriptions of one attachment (a null view: the whole texture).
    static D3D12_RENDER_TARGET_VIEW_DESC renderTargetView(const D3D12Texture *texture, const D3D12TextureView *view);
    static D3D12_DEPTH_STENCIL_VIEW_DESC depthStencilView(const D3D12Texture *texture, const D3D12TextureView *view,
                                                          bool readOnly);

private:
    void addColorTarget(const D3D12Texture *texture, const D3D12TextureView *view);
    void addDepthTarget(const D3D12Texture *texture, const D3D12TextureView *view, bool readOnly);
};

struct D3D12Pipeline : RenderBackendPipeline<D3D12Device> {
    using RenderBackendPipeline::RenderBackendPipeline;
};

struct D3D12ComputePipeline : D3D12Pipeline {
    ID3D12PipelineState *d3d = nullptr;

    D3D12ComputePipeline(D3D12Device *device, const RenderComputePipelineDesc &desc);
    ~D3D12ComputePipeline() override;
    void setName(const std::string &name) override;
    RenderPipelineProgram getProgram(const std::string &name) const override;

    static D3D12_COMPUTE_PIPELINE_STATE_DESC describe(const RenderComputePipelineDesc &desc);
};

struct D3D12GraphicsPipeline : D3D12Pipeline {
    ID3D12PipelineState *d3d = nullptr;
    std::vector<RenderInputSlot> inputSlots;
    uint32_t topology = 0;  // D3D_PRIMITIVE_TOPOLOGY
    uint32_t stencilReference = 0;

    D3D12GraphicsPipeline(D3D12Device *device, const RenderGraphicsPipelineDesc &desc);
    ~D3D12GraphicsPipeline() override;
    void setName(const std::string &name) override;
    RenderPipelineProgram getProgram(const std::string &name) const override;

    // The native description (its input layout points into inputElements);
    // false for a cull mode no pipeline state can have.
    static bool describe(const RenderGraphicsPipelineDesc &desc, D3D12_GRAPHICS_PIPELINE_STATE_DESC &native,
                         std::vector<D3D12_INPUT_ELEMENT_DESC> &inputElements);
};

// Raytracing records in the native layout, which these Direct3D 12 headers
// lack, and the calls of ID3D12Device5/7 and ID3D12GraphicsCommandList4
// that raytracing makes, as a seam: no device here has raytracing, so the
// device holds none unless a test gives it one.
struct D3D12RaytracingGeometryDesc {
    uint32_t type = 0;  // triangles
    uint32_t flags = 0;
    uint64_t transform3x4 = 0;
    uint32_t indexFormat = 0;
    uint32_t vertexFormat = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint64_t indexBuffer = 0;
    uint64_t vertexBufferStart = 0;
    uint64_t vertexBufferStride = 0;
};
static_assert(sizeof(D3D12RaytracingGeometryDesc) == 56);

struct D3D12RaytracingInstanceDesc {
    float transform[3][4] = {};
    uint32_t instanceIDAndMask = 0;          // ID in the low 24 bits, mask in the top byte
    uint32_t hitGroupIndexAndFlags = 0;      // contribution in the low 24 bits, flags in the top byte
    uint64_t accelerationStructure = 0;
};
static_assert(sizeof(D3D12RaytracingInstanceDesc) == 64);

struct D3D12RaytracingInputs {
    enum Type : uint32_t { TopLevel = 0, BottomLevel = 1 };
    uint32_t type = TopLevel;
    uint32_t flags = 0;
    uint32_t count = 0;
    uint32_t layout = 0;  // array
    const void *geometries = nullptr;  // bottom level
    uint64_t instances = 0;            // top level
};

struct D3D12RaytracingPrebuildInfo {
    uint64_t resultDataMaxSize = 0;
    uint64_t scratchDataSize = 0;
    uint64_t updateScratchDataSize = 0;
};

struct D3D12RaytracingBuild {
    uint64_t destination = 0;
    D3D12RaytracingInputs inputs;
    uint64_t source = 0;
    uint64_t scratch = 0;
};

struct D3D12GpuAddressRange {
    uint64_t startAddress = 0;
    uint64_t sizeInBytes = 0;
    uint64_t strideInBytes = 0;
};

struct D3D12DispatchRaysDesc {
    struct {
        uint64_t startAddress = 0;
        uint64_t sizeInBytes = 0;
    } rayGeneration;
    D3D12GpuAddressRange miss;
    D3D12GpuAddressRange hitGroup;
    D3D12GpuAddressRange callable;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

// State-object subobjects (D3D12_STATE_SUBOBJECT_TYPE) and their records.
enum class D3D12SubobjectType : uint32_t {
    StateObjectConfig = 0,
    GlobalRootSignature = 1,
    LocalRootSignature = 2,
    DxilLibrary = 5,
    SubobjectToExportsAssociation = 7,
    RaytracingShaderConfig = 9,
    RaytracingPipelineConfig = 10,
    HitGroup = 11,
};

struct D3D12ExportDesc {
    std::u16string name;
    std::u16string exportToRename;
    uint32_t flags = 0;
};

struct D3D12DxilLibraryDesc {
    const void *bytecode = nullptr;
    uint64_t bytecodeLength = 0;
    std::vector<D3D12ExportDesc> exports;
};

struct D3D12HitGroupDesc {
    std::u16string hitGroupExport;
    uint32_t type = 0;  // triangles
    // Empty for none.
    std::u16string anyHitShaderImport;
    std::u16string closestHitShaderImport;
    std::u16string intersectionShaderImport;
};

struct D3D12StateSubobject {
    D3D12SubobjectType type = D3D12SubobjectType::StateObjectConfig;
    // One of these by type.
    uint32_t flags = 0;                        // state object config
    ID3D12RootSignature *rootSignature = nullptr;  // root signatures
    uint32_t maxPayloadSize = 0, maxAttributeSize = 0;  // shader config
    uint32_t maxTraceRecursionDepth = 0;       // pipeline config
    D3D12DxilLibraryDesc library;
    D3D12HitGroupDesc hitGroup;
    // An association: the index of the associated subobject and the exports.
    uint32_t associatedSubobject = 0;
    std::vector<std::u16string> associationExports;
};

struct D3D12StateObjectDesc {
    static constexpr uint32_t RaytracingPipeline = 3;
    uint32_t type = RaytracingPipeline;
    std::vector<D3D12StateSubobject> subobjects;
};

// A created state object with its properties.
struct D3D12StateObject {
    virtual ~D3D12StateObject() = default;
    // The 32-byte identifier of an export, owned by the state object; null for an unknown name.
    virtual const void *getShaderIdentifier(const std::u16string &name) = 0;
    virtual void setName(const std::u16string &name) = 0;
};

struct D3D12RaytracingSeam {
    virtual ~D3D12RaytracingSeam() = default;
    virtual void getPrebuildInfo(const D3D12RaytracingInputs &inputs, D3D12RaytracingPrebuildInfo &info) = 0;
    virtual HRESULT createStateObject(const D3D12StateObjectDesc &desc, std::unique_ptr<D3D12StateObject> &stateObject) = 0;
    virtual HRESULT addToStateObject(const D3D12StateObjectDesc &desc, D3D12StateObject *previous,
                                     std::unique_ptr<D3D12StateObject> &stateObject) = 0;
    virtual void buildAccelerationStructure(ID3D12GraphicsCommandList *list, const D3D12RaytracingBuild &build) = 0;
    virtual void dispatchRays(ID3D12GraphicsCommandList *list, const D3D12DispatchRaysDesc &rays) = 0;
    virtual void setPipelineState1(ID3D12GraphicsCommandList *list, D3D12StateObject *stateObject) = 0;
};

namespace d3d12rt {
// Rounds up to the 256-byte alignment of acceleration structures.
constexpr uint64_t roundUp(uint64_t x) { return (x + 255) & ~uint64_t(255); }
// D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS.
constexpr uint32_t buildFlags(bool preferFastBuild, bool preferFastTrace) {
    return (preferFastBuild ? 8u : 0u) | (preferFastTrace ? 4u : 0u);
}
} // namespace d3d12rt

struct D3D12RaytracingPipeline : D3D12Pipeline {
    std::unique_ptr<D3D12StateObject> stateObject;
    std::vector<const void *> programShaderIdentifiers;
    std::unordered_map<std::string, uint32_t> nameProgramMap;
    const RenderPipelineLayout *pipelineLayout = nullptr;

    D3D12RaytracingPipeline(D3D12Device *device, const RenderRaytracingPipelineDesc &desc, const RenderPipeline *previousPipeline);
    void setName(const std::string &name) override;
    RenderPipelineProgram getProgram(const std::string &name) const override;

    // The state-object description of a pipeline and the names of its programs.
    static D3D12StateObjectDesc describe(const D3D12Device &device, const RenderRaytracingPipelineDesc &desc,
                                         std::set<std::u16string> &programNames);
};

struct D3D12CommandList : RenderCommandList {
    ID3D12GraphicsCommandList *d3d = nullptr;
    ID3D12GraphicsCommandList1 *d3d1 = nullptr;
    ID3D12CommandAllocator *commandAllocator = nullptr;
    D3D12CommandQueue *queue = nullptr;
    const D3D12Framebuffer *targetFramebuffer = nullptr;
    bool targetFramebufferSamplePositionsSet = false;
    bool open = false;
    const D3D12PipelineLayout *activeComputePipelineLayout = nullptr;
    const D3D12PipelineLayout *activeGraphicsPipelineLayout = nullptr;
    const D3D12GraphicsPipeline *activeGraphicsPipeline = nullptr;
    bool descriptorHeapsSet = false;
    uint32_t activeTopology = 0;
    uint32_t activeStencilRef = 0;
    bool activeSamplePositions = false;

    explicit D3D12CommandList(D3D12CommandQueue *queue);
    // Records on a list made elsewhere (tests' recording lists), which it
    // holds a reference to; there is no allocator to reset.
    D3D12CommandList(D3D12CommandQueue *queue, ID3D12GraphicsCommandList1 *list);
    ~D3D12CommandList() override;
    bool isValid() const { return d3d != nullptr; }

    RHI_RENDER_COMMAND_LIST_OVERRIDES;

    // Binds the device's shader-visible view and sampler heaps, once per recording.
    void setDescriptorHeaps();

    // A copy location of the interface as the native list takes it.
    static D3D12_TEXTURE_COPY_LOCATION copyLocation(const RenderTextureCopyLocation &location);

private:
    bool isCopyQueue() const;
    void prepareDraw();
    void applySamplePositions(const D3D12Texture *texture);
    void resetSamplePositions();
    void applyFramebufferSamplePositions();
    void setPushConstants(bool graphics, const D3D12PipelineLayout *layout, uint32_t rangeIndex, const void *data,
                          uint32_t offset, uint32_t size);
    void setDescriptorSet(bool graphics, const D3D12PipelineLayout *layout, RenderDescriptorSet *descriptorSet,
                          uint32_t setIndex);
    void buildAccelerationStructure(const RenderAccelerationStructure *dstAccelerationStructure,
                                    RenderBufferReference scratchBuffer, const D3D12RaytracingInputs &inputs);
};

// Hands out contiguous runs of one descriptor heap, best fit first.
struct D3D12DescriptorHeapAllocator {
    static constexpr uint32_t INVALID_OFFSET = 0xFFFFFFFFu;

    struct FreeBlock;
    using OffsetFreeBlockMap = std::map<uint32_t, FreeBlock>;
    using SizeFreeBlockMap = std::multimap<uint32_t, OffsetFreeBlockMap::iterator>;
    struct FreeBlock {
        uint32_t size = 0;
        SizeFreeBlockMap::iterator sizeIterator;
    };

    ID3D12DescriptorHeap *heap = nullptr;
    uint32_t capacity = 0;
    uint32_t freeCount = 0;
    D3D12Device *device = nullptr;
    uint64_t cpuDescriptorHandle = 0;
    uint64_t gpuDescriptorHandle = 0;
    uint32_t descriptorHandleIncrement = 0;
    OffsetFreeBlockMap offsetFreeBlockMap;
    SizeFreeBlockMap sizeFreeBlockMap;
    std::mutex allocationMutex;

    D3D12DescriptorHeapAllocator(D3D12Device *device, uint32_t capacity, D3D12_DESCRIPTOR_HEAP_TYPE heapType);
    // Bookkeeping only, without a heap: the free block (0, capacity).
    explicit D3D12DescriptorHeapAllocator(uint32_t capacity);
    ~D3D12DescriptorHeapAllocator();
    uint32_t allocate(uint32_t size);
    void free(uint32_t offset, uint32_t size);
    D3D12_CPU_DESCRIPTOR_HANDLE getCPUHandleAt(uint32_t index) const;
    D3D12_GPU_DESCRIPTOR_HANDLE getGPUHandleAt(uint32_t index) const;

private:
    void addFreeBlock(uint32_t offset, uint32_t size);
};

struct D3D12DescriptorSet : RenderDescriptorSet {
    struct Run {
        uint32_t offset = D3D12DescriptorHeapAllocator::INVALID_OFFSET;
        uint32_t count = 0;
    };

    D3D12Device *device = nullptr;
    Run viewAllocation;
    Run samplerAllocation;
    std::vector<RenderDescriptorRangeType> descriptorTypes;
    std::vector<uint32_t> descriptorHeapIndices;
    uint32_t descriptorTypeMaxIndex = 0;
    // The last range is boundless: indices past the last entry run on in it.
    bool boundless = false;

    D3D12DescriptorSet(D3D12Device *device, const RenderDescriptorSetDesc &desc);
    ~D3D12DescriptorSet() override;
    RHI_RENDER_DESCRIPTOR_SET_OVERRIDES;

    // A constant-buffer view covers whole 256-byte units.
    static D3D12_CONSTANT_BUFFER_VIEW_DESC constantBufferView(const D3D12Buffer *buffer, uint64_t size);

    // The type and the slot inside its run of a descriptor index; false
    // when the index names no descriptor of a run that exists.
    bool locate(uint32_t descriptorIndex, RenderDescriptorRangeType &type, uint32_t &slot) const;
};

struct D3D12PipelineLayout : RenderPipelineLayout {
    ID3D12RootSignature *rootSignature = nullptr;
    D3D12Device *device = nullptr;
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<uint32_t> setViewRootIndices;
    std::vector<uint32_t> setSamplerRootIndices;
    std::vector<std::pair<uint32_t, RenderRootDescriptorType>> rootDescriptorRootIndicesAndTypes;
    uint32_t setCount = 0;
    uint32_t rootCount = 0;

    D3D12PipelineLayout(D3D12Device *device, const RenderPipelineLayoutDesc &desc);
    ~D3D12PipelineLayout() override;
    // Fills the root indices and returns the root-signature description,
    // whose arrays are per-thread storage valid until the next call on this
    // thread.
    const D3D12_ROOT_SIGNATURE_DESC &describeRootSignature(const RenderPipelineLayoutDesc &desc);
};

// The DXGI flip-model calls a swap chain makes, as a seam: this platform has
// no DXGI, so the default one fails to create (E_NOTIMPL); tests put a fake
// in its place.
struct D3D12SwapChainSurface {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;  // DXGI_FORMAT
    uint32_t bufferCount = 0;
    uint32_t bufferUsage = 0;
    uint32_t scaling = 0;
    uint32_t swapEffect = 0;
    uint32_t alphaMode = 0;
    uint32_t flags = 0;
};

struct D3D12NativeSwapChain {
    virtual ~D3D12NativeSwapChain() = default;
    virtual HRESULT setMaximumFrameLatency(uint32_t latency) = 0;
    virtual HANDLE getFrameLatencyWaitableObject() = 0;
    // A new reference to back buffer index.
    virtual HRESULT getBuffer(uint32_t index, ID3D12Resource **resource) = 0;
    virtual uint32_t getCurrentBackBufferIndex() = 0;
    virtual HRESULT present(uint32_t syncInterval, uint32_t flags) = 0;
    // A count or format of 0 keeps the buffers' own.
    virtual HRESULT resizeBuffers(uint32_t count, uint32_t width, uint32_t height, uint32_t format, uint32_t flags) = 0;
};

struct D3D12SwapChainFactory {
    virtual ~D3D12SwapChainFactory() = default;
    virtual HRESULT createSwapChainForWindow(ID3D12CommandQueue *queue, const RenderWindow &window,
                                             const D3D12SwapChainSurface &surface,
                                             std::unique_ptr<D3D12NativeSwapChain> &swapChain) = 0;
    virtual HRESULT makeWindowAssociation(const RenderWindow &window, uint32_t flags) = 0;
    // The window's client rectangle.
    virtual void getClientSize(const RenderWindow &window, uint32_t &width, uint32_t &height) = 0;
    // Waits on a waitable object without time-out, and closes one.
    virtual void waitForObject(HANDLE object) = 0;
    virtual void closeObject(HANDLE object) = 0;
};

// The seam of this platform: creation fails with E_NOTIMPL, windows have no size.
std::shared_ptr<D3D12SwapChainFactory> createD3D12SwapChainFactory();

struct D3D12SwapChain : RenderSwapChain {
    static constexpr uint32_t FlagFrameLatencyWaitableObject = 0x40;
    static constexpr uint32_t FlagAllowTearing = 0x800;
    static constexpr uint32_t PresentAllowTearing = 0x200;

    RenderSwapChainDesc desc;
    std::unique_ptr<D3D12NativeSwapChain> d3d;
    std::shared_ptr<D3D12SwapChainFactory> factory;
    HANDLE waitableObject = nullptr;
    D3D12CommandQueue *commandQueue = nullptr;
    std::vector<std::unique_ptr<D3D12Texture>> textures;
    uint32_t nativeFormat = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool vsyncEnabled = true;
    uint32_t flags = 0;

    D3D12SwapChain(D3D12CommandQueue *commandQueue, const RenderSwapChainDesc &desc);
    ~D3D12SwapChain() override;
    RHI_RENDER_SWAP_CHAIN_OVERRIDES;

private:
    void getBackBuffers();
    void releaseBackBuffers();
};

// Opens the Direct3D 12 back end; an empty pointer when it cannot start.
std::unique_ptr<RenderInterface> createD3D12Interface();

} // namespace rhi
