/*
 * Brings up the Direct3D 12 back end and hands out its objects. The interface owns the DXGI
 * factory and collects adapter names; its device walks the same adapters, keeps one, and records
 * that adapter's features as capabilities. The device constructor then builds the memory
 * allocator, descriptor heaps and helper objects in that order, since they all hang on the chosen
 * ID3D12Device. Constructors report failure by leaving the object invalid, which
 * createD3D12Interface and createDevice turn into a null pointer. The remaining create methods
 * wrap a new object around the device pointer.
 */
#include <cstdio>

#include "platform/utf8.h"

#include "d3d12_adapters.h"
#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "d3d12_memory_allocator.h"

namespace rhi {

// HRESULT is signed, so it passes through uint32_t before widening. Where unsigned long has 64
// bits, E_FAIL still prints as 0x80004005 and not as 0xFFFFFFFF80004005.
void reportD3D12Error(const char *function, HRESULT result) {
    std::fprintf(stderr, "%s failed with error code 0x%lX.\n", function, static_cast<unsigned long>(static_cast<uint32_t>(result)));
}

// A failed conversion gives an empty string, with any partial output cleared, so callers cannot
// tell it from empty input.
std::u16string Utf8ToUtf16(const std::string &utf8) {
    std::u16string utf16;
    if (!platform::utf8_to_utf16(utf8, utf16)) {
        utf16.clear();
    }
    return utf16;
}

// Decodes surrogate pairs by hand and appends one code point at a time. Malformed input yields an
// empty string, never a truncated one.
std::string Utf16ToUtf8(const std::u16string &utf16) {
    std::string utf8;
    utf8.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); i++) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Each half of a pair carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600. The extra increment steps over the low half, which would otherwise be
            // read as an unpaired surrogate on the next pass.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            i++;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate discards everything converted so far.
            return {};
        }
        platform::append_utf8(utf8, cp);
    }
    return utf8;
}

// Interface.

D3D12Interface::D3D12Interface(std::unique_ptr<D3D12Factory> factory) : swapChainFactory(createD3D12SwapChainFactory()) {
    // A factory passed in by the caller is adopted; one is created only when none is given.
    if (factory == nullptr) {
        HRESULT hr = D3D12Factory::create(factory);
        if (FAILED(hr)) {
            reportD3D12Error("CreateDXGIFactory2", hr);
            // Leaves dxgiFactory unset and the name list empty.
            return;
        }
    }
    dxgiFactory = std::move(factory);
    BOOL allowTearing = FALSE;
    // Tearing counts as supported only if the query itself succeeds and also reports it.
    tearingSupported = SUCCEEDED(dxgiFactory->checkTearingSupport(allowTearing)) && allowTearing != FALSE;
    capabilities.shaderFormat = RenderShaderFormat::DXIL;
    D3D12AdapterDesc desc;
    for (uint32_t i = 0; dxgiFactory->enumAdapter(i, desc) != DXGI_ERROR_NOT_FOUND; i++) {
        if (!isD3D12AdapterSkipped(desc.flags)) {
            // Skipped adapters leave no gap, so a position in this list is not an adapter index.
            // Names go through the same conversion as in the device constructor, so an entry can
            // be passed back as the preferred device name. Identical adapters appear once each.
            deviceNames.push_back(Utf16ToUtf8(desc.description));
        }
    }
}

D3D12Interface::~D3D12Interface() = default;

std::unique_ptr<RenderDevice> D3D12Interface::createDevice(const std::string &preferredDeviceName) {
    // The device constructor dereferences dxgiFactory straight away, so this interface must have
    // been set up successfully before a device is requested.
    auto device = std::make_unique<D3D12Device>(this, preferredDeviceName);
    if (!device->isValid()) {
        return nullptr;
    }
    return device;
}

const std::vector<std::string> &D3D12Interface::getDeviceNames() const {
    return deviceNames;
}

const RenderInterfaceCapabilities &D3D12Interface::getCapabilities() const {
    return capabilities;
}

std::unique_ptr<RenderInterface> createD3D12Interface() {
    auto renderInterface = std::make_unique<D3D12Interface>();
    if (!renderInterface->isValid()) {
        return nullptr;
    }
    return renderInterface;
}

// Device.

namespace {

// Everything defaults to unsupported, so a feature query that fails reads the same as a missing
// feature.
struct AdapterFeatures {
    uint32_t shaderModel = 0;
    bool options2Supported = false;
    bool samplePositions = false;
    bool raytracing = false;
    bool raytracingStateUpdate = false;
    bool uma = false;
};

// False when the device cannot be used.
bool queryFeatures(ID3D12Device *device, AdapterFeatures &features) {
    // The field is both input and output: it goes in as the highest model asked about, and the
    // runtime lowers it to what the adapter supports. The result therefore does not exceed 6.0.
    D3D12_FEATURE_DATA_SHADER_MODEL shaderModel = {D3D_SHADER_MODEL_6_0};
    HRESULT hr = device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModel, sizeof(shaderModel));
    // E_INVALIDARG is what a runtime returns for a shader model it does not know, so it does not
    // disqualify the adapter. Any other failure does.
    if (FAILED(hr) && hr != E_INVALIDARG) {
        return false;
    }
    features.shaderModel = shaderModel.HighestShaderModel;

    D3D12_FEATURE_DATA_D3D12_OPTIONS2 options2 = {};
    features.options2Supported = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS2, &options2, sizeof(options2)));
    features.samplePositions = features.options2Supported &&
                               options2.ProgrammableSamplePositionsTier >= D3D12_PROGRAMMABLE_SAMPLE_POSITIONS_TIER_1;

    D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {};
    if (SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5, sizeof(options5)))) {
        // The tier enum encodes 1.0 as 10 and 1.1 as 11. An adapter at 10 gets raytracing without
        // state updates; one at 11 gets both.
        features.raytracing = uint32_t(options5.RaytracingTier) >= 10;
        features.raytracingStateUpdate = uint32_t(options5.RaytracingTier) >= 11;
    }

    D3D12_FEATURE_DATA_ARCHITECTURE1 architecture = {};
    features.uma = SUCCEEDED(device->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE1, &architecture, sizeof(architecture))) &&
                   architecture.UMA != FALSE;
    return true;
}

// CheckFeatureSupport is given the structure size along with the pointer, so these sizes must
// match what the runtime expects. OPTIONS2, for example, is one BOOL plus one enum, 4 + 4 = 8
// bytes.
static_assert(sizeof(D3D12_FEATURE_DATA_D3D12_OPTIONS2) == 8);
static_assert(sizeof(D3D12_FEATURE_DATA_D3D12_OPTIONS5) == 12);
static_assert(sizeof(D3D12_FEATURE_DATA_ARCHITECTURE1) == 20);
static_assert(sizeof(D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS) == 16);

// Default pools skip zeroing, so new resources may hold old contents until written. The three
// flags are 0x4, 0x8 and 0x10, which the assertion below pins to 0x1C.
constexpr uint32_t AllocatorFlags = D3D12MA::ALLOCATOR_FLAG_DEFAULT_POOLS_NOT_ZEROED |
                                    D3D12MA::ALLOCATOR_FLAG_MSAA_TEXTURES_ALWAYS_COMMITTED |
                                    D3D12MA::ALLOCATOR_FLAG_DONT_PREFER_SMALL_BUFFERS_COMMITTED;
static_assert(AllocatorFlags == 0x1C);

} // namespace

D3D12Device::D3D12Device(D3D12Interface *renderInterface, const std::string &preferredDeviceName)
    : renderInterface(renderInterface) {
    const D3D12Factory &factory = *renderInterface->dxgiFactory;
    D3D12AdapterChoice choice(preferredDeviceName);
    D3D12AdapterDesc adapterDesc;
    // The index advances past skipped and rejected adapters too, so it stays the factory's own
    // index, which createDevice and the allocator both need. The walk ends early once the choice
    // reports done.
    for (uint32_t i = 0; !choice.done && factory.enumAdapter(i, adapterDesc) != DXGI_ERROR_NOT_FOUND; i++) {
        if (isD3D12AdapterSkipped(adapterDesc.flags)) {
            continue;
        }
        ID3D12Device *candidate = nullptr;
        if (FAILED(factory.createDevice(i, D3D_FEATURE_LEVEL_11_0, &candidate))) {
            continue;
        }
        AdapterFeatures features;
        if (!queryFeatures(candidate, features)) {
            // A candidate that is not kept must be released on each path that leaves the loop
            // body.
            releaseCom(candidate);
            continue;
        }
        const std::string name = Utf16ToUtf8(adapterDesc.description);
        if (!choice.offer(int(i), name, adapterDesc.dedicatedVideoMemory)) {
            releaseCom(candidate);
            continue;
        }
        // A later adapter can displace an earlier one. The previous device is released first, and
        // the fields below are all overwritten so that they describe the same adapter as d3d.
        releaseCom(d3d);
        d3d = candidate;
        adapter = int(i);
        shaderModel = features.shaderModel;
        capabilities.geometryShader = true;
        capabilities.raytracing = features.raytracing;
        capabilities.raytracingStateUpdate = features.raytracingStateUpdate;
        capabilities.sampleLocations = features.samplePositions;
        capabilities.programmableSamplePositions = features.samplePositions;
        capabilities.resolveModes = features.options2Supported;
        capabilities.reservedFlagA = false;
        capabilities.reservedFlagB = false;
        capabilities.uma = features.uma;
        capabilities.reservedFlagC = features.uma;
        // On unified memory, GPU_UPLOAD buffers are routed to the custom pool created further
        // down.
        gpuUploadHeapFallback = features.uma;
        description.name = name;
        description.dedicatedVideoMemory = adapterDesc.dedicatedVideoMemory;
        description.vendor = adapterDesc.vendorId;
        description.driverVersion = adapterDesc.driverVersion;
    }
    if (d3d == nullptr) {
        std::fprintf(stderr, "Unable to create a D3D12 device with the required features.\n");
        return;
    }

    D3D12MA::ALLOCATOR_DESC allocatorDesc;
    allocatorDesc.Flags = AllocatorFlags;
    allocatorDesc.pDevice = d3d;
    allocatorDesc.Adapter = adapter;
    HRESULT hr = D3D12MA::CreateAllocator(&allocatorDesc, &allocator);
    if (FAILED(hr)) {
        reportD3D12Error("D3D12MA::CreateAllocator", hr);
        // Dropping the device again leaves d3d null, the same state as when no adapter was
        // accepted.
        release();
        return;
    }

    // Empty global and local layouts, built only when the adapter can trace rays.
    if (capabilities.raytracing) {
        rtDummyGlobalPipelineLayout = std::make_unique<D3D12PipelineLayout>(this, RenderPipelineLayoutDesc());
        RenderPipelineLayoutDesc localDesc;
        localDesc.isLocal = true;
        rtDummyLocalPipelineLayout = std::make_unique<D3D12PipelineLayout>(this, localDesc);
    }

    capabilities.descriptorIndexing = true;
    capabilities.scalarBlockLayout = true;
    capabilities.bufferDeviceAddress = true;
    capabilities.samplerMirrorClampToEdge = true;
    capabilities.presentWait = true;
    capabilities.reservedFlagD = true;
    capabilities.displayTiming = false;
    capabilities.maxTextureSize = 16384;
    // The threshold is 512 MiB and the comparison is strict, so exactly 512 MiB gives false.
    capabilities.preferHDR = description.dedicatedVideoMemory > 0x20000000ull;

    // A D3D12 descriptor heap holds a single heap type, hence one allocator each for views,
    // samplers, render targets and depth targets.
    viewHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 65536, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    samplerHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 1024, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
    colorTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    depthTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

    if (gpuUploadHeapFallback) {
        RenderPoolDesc poolDesc;
        poolDesc.heapType = RenderHeapType::GPU_UPLOAD;
        poolDesc.minBlockCount = 0;
        poolDesc.maxBlockCount = 0;
        customUploadPool = std::make_unique<D3D12Pool>(this, poolDesc, true);
    }

    // Timestamp frequency can only be read from a queue, so a temporary direct queue is made for
    // it and destroyed when the constructor ends. Failure here is not fatal: timestampFrequency
    // keeps its earlier value and the device stays usable.
    D3D12CommandQueue queue(this, RenderCommandListType::DIRECT);
    if (queue.d3d != nullptr) {
        UINT64 frequency = 0;
        hr = queue.d3d->GetTimestampFrequency(&frequency);
        if (FAILED(hr)) {
            std::fprintf(stderr, "GetTimestampFrequency failed with error code 0x%lX. Timestamps will be inaccurate.\n",
                         static_cast<unsigned long>(static_cast<uint32_t>(hr)));
        } else {
            timestampFrequency = frequency;
        }
    }
}

D3D12Device::~D3D12Device() {
    // These resets come before release() so that the objects are destroyed while d3d and the
    // allocator still exist. Left to implicit member destruction, they would go after both.
    viewHeapAllocator.reset();
    samplerHeapAllocator.reset();
    rtDummyGlobalPipelineLayout.reset();
    rtDummyLocalPipelineLayout.reset();
    customUploadPool.reset();
    release();
    colorTargetHeapAllocator.reset();
    depthTargetHeapAllocator.reset();
}

// The allocator was created on d3d, so it goes first. Nulling it lets the destructor call this
// again after a failed constructor already has.
void D3D12Device::release() {
    if (allocator != nullptr) {
        allocator->Release();
        allocator = nullptr;
    }
    releaseCom(d3d);
    adapter = -1;
}

std::unique_ptr<RenderDescriptorSet> D3D12Device::createDescriptorSet(const RenderDescriptorSetDesc &desc) {
    // make_unique never returns null, so unlike createDevice, a problem inside the new object's
    // constructor does not show up as a null result. The same holds for the create methods below,
    // whose objects also receive this device as a raw pointer.
    return std::make_unique<D3D12DescriptorSet>(this, desc);
}

std::unique_ptr<RenderShader> D3D12Device::createShader(const void *data, uint64_t size, const char *entryPointName,
                                                        RenderShaderFormat format) {
    return std::make_unique<D3D12Shader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderSampler> D3D12Device::createSampler(const RenderSamplerDesc &desc) {
    return std::make_unique<D3D12Sampler>(this, desc);
}

// Pipelines, framebuffers, command lists, swap chains and the raytracing
// builds come with the command-recording half of this back end; until then
// these operations make nothing.
std::unique_ptr<RenderPipeline> D3D12Device::createComputePipeline(const RenderComputePipelineDesc &desc) {
    return std::make_unique<D3D12ComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createGraphicsPipeline(const RenderGraphicsPipelineDesc &desc) {
    return std::make_unique<D3D12GraphicsPipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createRaytracingPipeline(const RenderRaytracingPipelineDesc &desc,
                                                                      const RenderPipeline *previousPipeline) {
    return std::make_unique<D3D12RaytracingPipeline>(this, desc, previousPipeline);
}

std::unique_ptr<RenderFramebuffer> D3D12Device::createFramebuffer(const RenderFramebufferDesc &desc) {
    return std::make_unique<D3D12Framebuffer>(this, desc);
}


std::unique_ptr<RenderCommandQueue> D3D12Device::createCommandQueue(RenderCommandListType type) {
    return std::make_unique<D3D12CommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> D3D12Device::createBuffer(const RenderBufferDesc &desc) {
    // Only GPU_UPLOAD buffers on a unified memory adapter use the custom pool; all other buffers
    // pass a null pool.
    D3D12Pool *pool = desc.heapType == RenderHeapType::GPU_UPLOAD && gpuUploadHeapFallback ? customUploadPool.get() : nullptr;
    return std::make_unique<D3D12Buffer>(this, pool, desc);
}

std::unique_ptr<RenderTexture> D3D12Device::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<D3D12Texture>(this, nullptr, desc);
}

std::unique_ptr<RenderAccelerationStructure> D3D12Device::createAccelerationStructure(const RenderAccelerationStructureDesc &desc) {
    return std::make_unique<D3D12AccelerationStructure>(this, desc);
}

std::unique_ptr<RenderPool> D3D12Device::createPool(const RenderPoolDesc &desc) {
    return std::make_unique<D3D12Pool>(this, desc, gpuUploadHeapFallback);
}

std::unique_ptr<RenderPipelineLayout> D3D12Device::createPipelineLayout(const RenderPipelineLayoutDesc &desc) {
    return std::make_unique<D3D12PipelineLayout>(this, desc);
}

std::unique_ptr<RenderCommandFence> D3D12Device::createCommandFence() {
    return std::make_unique<D3D12CommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> D3D12Device::createCommandSemaphore() {
    return std::make_unique<D3D12CommandSemaphore>(this);
}

std::unique_ptr<RenderQueryPool> D3D12Device::createQueryPool(uint32_t queryCount) {
    return std::make_unique<D3D12QueryPool>(this, queryCount);
}

const RenderDeviceCapabilities &D3D12Device::getCapabilities() const {
    return capabilities;
}

const RenderDeviceDescription &D3D12Device::getDescription() const {
    return description;
}

// Probes 1, 2, 4 and so on up to 64 samples, and uses each count directly as its bit in the mask.
// A format that supports 1, 2, 4 and 8 samples sets bits 1 + 2 + 4 + 8 = 15. Needs a valid d3d.
RenderSampleCounts D3D12Device::getSampleCountsSupported(RenderFormat format) const {
    RenderSampleCounts counts = RenderSampleCount::COUNT_0;
    for (uint32_t sampleCount = 1; sampleCount <= 64; sampleCount <<= 1) {
        D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS levels = {};
        levels.Format = DXGI_FORMAT(d3d12conv::toDXGI(format));
        levels.SampleCount = sampleCount;
        levels.Flags = D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE;
        // The query can succeed and still report zero quality levels, which means the count is
        // unsupported for this format.
        if (SUCCEEDED(d3d->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &levels, sizeof(levels))) &&
            levels.NumQualityLevels > 0) {
            counts |= sampleCount;
        }
    }
    return counts;
}

bool D3D12Device::queryReservedA() const {
    return false;
}

bool D3D12Device::queryReservedB() const {
    return false;
}

} // namespace rhi
