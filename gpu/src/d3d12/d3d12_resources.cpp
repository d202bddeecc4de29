/*
 * Creates the memory resources of the D3D12 backend and the small objects that describe them.
 * Buffers and textures translate their description into a native one and get their memory from the
 * device's allocator, or from a pool when one is passed in. A failed native call is reported and
 * leaves null pointers in an object that still exists. Views, samplers and shaders create no
 * native object here; they work out and store values for later use. The query pool pairs a
 * timestamp heap with a readback buffer, from which queryResults produces nanoseconds.
 */
#include <algorithm>
#include <cstring>

#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "d3d12_memory_allocator.h"

namespace rhi {

namespace {

constexpr uint32_t UnorderedAccessBufferFlags =
    RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH | RenderBufferFlag::UNORDERED_ACCESS;
// Stops the build if one of the flags is renumbered, so that the mask cannot change unnoticed.
static_assert(UnorderedAccessBufferFlags == 0x2A0);

constexpr uint32_t RaytracingAccelerationStructureState = 0x400000;

D3D12_RANGE toRange(const RenderRange &range) {
    return {SIZE_T(range.begin), SIZE_T(range.end)};
}

void setResourceName(ID3D12Resource *resource, const std::string &name) {
    const std::u16string wide = Utf8ToUtf16(name);
    resource->SetName(reinterpret_cast<const WCHAR *>(wide.c_str()));
}

void releaseAllocation(ID3D12Resource *&resource, D3D12MA::Allocation *&allocation) {
    // The allocation decides whether there is anything to release: a constructor that failed has
    // set both pointers to null. The resource reference goes first, then the memory behind it, and
    // clearing the pointer makes a second call harmless.
    if (allocation == nullptr) {
        return;
    }
    releaseCom(resource);
    allocation->Release();
    allocation = nullptr;
}

} // namespace

// Buffer.

D3D12Buffer::D3D12Buffer(D3D12Device *device, D3D12Pool *pool, const RenderBufferDesc &desc)
    : device(device), pool(pool), desc(desc) {
    D3D12_RESOURCE_DESC resourceDesc = {};
    resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    resourceDesc.Alignment = 0;
    // D3D12 requires constant buffer views to be a multiple of 256 bytes in size, so a constant
    // buffer of 300 bytes gets 512 and one of 256 stays as it is. The stored description keeps the
    // requested size.
    resourceDesc.Width = (desc.flags & RenderBufferFlag::CONSTANT) ? (desc.size + 255) / 256 * 256 : desc.size;
    resourceDesc.Height = 1;
    resourceDesc.DepthOrArraySize = 1;
    resourceDesc.MipLevels = 1;
    resourceDesc.Format = DXGI_FORMAT_UNKNOWN;
    resourceDesc.SampleDesc.Count = 1;
    resourceDesc.SampleDesc.Quality = 0;
    resourceDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    resourceDesc.Flags = (desc.flags & UnorderedAccessBufferFlags) ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE;

    // The initial state follows from use and heap. D3D12 demands GENERIC_READ for resources on an
    // upload heap and COPY_DEST on a readback heap; other heap types add nothing, which leaves 0,
    // the common state, for a plain buffer.
    resourceStates = (desc.flags & RenderBufferFlag::ACCELERATION_STRUCTURE) ? RaytracingAccelerationStructureState : 0;
    if (desc.heapType == RenderHeapType::UPLOAD) {
        resourceStates |= D3D12_RESOURCE_STATE_GENERIC_READ;
    } else if (desc.heapType == RenderHeapType::READBACK) {
        resourceStates |= D3D12_RESOURCE_STATE_COPY_DEST;
    }

    D3D12MA::ALLOCATION_DESC allocationDesc;
    allocationDesc.Flags = desc.committed ? D3D12MA::ALLOCATION_FLAG_COMMITTED : D3D12MA::ALLOCATION_FLAG_NONE;
    allocationDesc.HeapType = D3D12_HEAP_TYPE(d3d12conv::toHeapType(desc.heapType));
    allocationDesc.CustomPool = pool != nullptr ? pool->d3d : nullptr;
    HRESULT hr = device->allocator->CreateResource(&allocationDesc, &resourceDesc, D3D12_RESOURCE_STATES(resourceStates), nullptr,
                                                   &allocation, __uuidof(ID3D12Resource), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateResource", hr);
        d3d = nullptr;
        allocation = nullptr;
    }
}

D3D12Buffer::~D3D12Buffer() {
    releaseAllocation(d3d, allocation);
}

void *D3D12Buffer::map(uint32_t subresource, const RenderRange *readRange) {
    D3D12_RANGE range;
    if (readRange != nullptr) {
        range = toRange(*readRange);
    }
    void *data = nullptr;
    // A null range is passed on as null, which tells D3D12 that the CPU may read the whole
    // subresource; an empty range would instead say that it reads nothing.
    if (FAILED(d3d->Map(subresource, readRange != nullptr ? &range : nullptr, &data))) {
        return nullptr;
    }
    return data;
}

void D3D12Buffer::unmap(uint32_t subresource, const RenderRange *writtenRange) {
    D3D12_RANGE range;
    if (writtenRange != nullptr) {
        range = toRange(*writtenRange);
    }
    // Null here means that the whole subresource may have been written.
    d3d->Unmap(subresource, writtenRange != nullptr ? &range : nullptr);
}

std::unique_ptr<RenderBufferFormattedView> D3D12Buffer::createBufferFormattedView(RenderFormat format) {
    return std::make_unique<D3D12BufferFormattedView>(this, format);
}

void D3D12Buffer::setName(const std::string &name) {
    setResourceName(d3d, name);
}

uint64_t D3D12Buffer::getDeviceAddress() const {
    return d3d->GetGPUVirtualAddress();
}

// Texture.

D3D12Texture::D3D12Texture(D3D12Device *device, D3D12Pool *pool, const RenderTextureDesc &desc)
    : device(device), pool(pool), desc(desc) {
    D3D12_RESOURCE_DESC resourceDesc = {};
    resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION(d3d12conv::toResourceDimension(desc.dimension));
    resourceDesc.Alignment = 0;
    resourceDesc.Width = desc.width;
    resourceDesc.Height = desc.height;
    // D3D12 keeps depth and layer count in one 16 bit field, so the dimension decides which of the
    // two is stored.
    resourceDesc.DepthOrArraySize = UINT16(desc.dimension == RenderTextureDimension::TEXTURE_3D ? desc.depth : desc.arraySize);
    resourceDesc.MipLevels = UINT16(desc.mipLevels);
    resourceDesc.Format = DXGI_FORMAT(d3d12conv::toDXGI(desc.format));
    resourceDesc.SampleDesc.Count = desc.multisampling.sampleCount;
    resourceDesc.SampleDesc.Quality = 0;
    resourceDesc.Layout = D3D12_TEXTURE_LAYOUT(d3d12conv::toTextureLayout(desc.textureArrangement));
    uint32_t flags = D3D12_RESOURCE_FLAG_NONE;
    if (desc.flags & RenderTextureFlag::RENDER_TARGET) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    }
    if (desc.flags & RenderTextureFlag::DEPTH_TARGET) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    }
    if (desc.flags & RenderTextureFlag::UNORDERED_ACCESS) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    }
    resourceDesc.Flags = D3D12_RESOURCE_FLAGS(flags);

    D3D12_CLEAR_VALUE clearValue = {};
    if (desc.optimizedClearValue != nullptr) {
        clearValue.Format = DXGI_FORMAT(d3d12conv::toDXGI(desc.optimizedClearValue->format));
        // The copy takes the colour as raw bytes, so both sides must have the same size.
        static_assert(sizeof(clearValue.Color) == sizeof(desc.optimizedClearValue->color));
        std::memcpy(clearValue.Color, &desc.optimizedClearValue->color, sizeof(clearValue.Color));
    }
    // The description keeps the clear value only while it is being read.
    this->desc.optimizedClearValue = nullptr;

    D3D12MA::ALLOCATION_DESC allocationDesc;
    allocationDesc.Flags = desc.committed ? D3D12MA::ALLOCATION_FLAG_COMMITTED : D3D12MA::ALLOCATION_FLAG_NONE;
    allocationDesc.HeapType = D3D12_HEAP_TYPE_DEFAULT;
    allocationDesc.CustomPool = pool != nullptr ? pool->d3d : nullptr;
    // In this call desc is the constructor's parameter, not the member whose pointer was just
    // cleared, so the test still sees the caller's clear value. Without one, null is passed
    // instead of the zeroed struct, which would otherwise count as a real clear value.
    HRESULT hr = device->allocator->CreateResource(&allocationDesc, &resourceDesc, D3D12_RESOURCE_STATE_COMMON,
                                                   desc.optimizedClearValue != nullptr ? &clearValue : nullptr, &allocation,
                                                   __uuidof(ID3D12Resource), reinterpret_cast<void **>(&d3d));
    if (FAILED(hr)) {
        reportD3D12Error("CreateResource", hr);
        d3d = nullptr;
        allocation = nullptr;
    }
}

D3D12Texture::~D3D12Texture() {
    releaseAllocation(d3d, allocation);
}

std::unique_ptr<RenderTextureView> D3D12Texture::createTextureView(const RenderTextureViewDesc &desc) {
    return std::make_unique<D3D12TextureView>(this, desc);
}

void D3D12Texture::setName(const std::string &name) {
    setResourceName(d3d, name);
}

// Views, samplers and shaders keep descriptions for later use.

D3D12TextureView::D3D12TextureView(D3D12Texture *texture, const RenderTextureViewDesc &desc)
    : texture(texture), desc(desc), dimension(desc.dimension), mipSlice(desc.mipSlice), arrayIndex(desc.arrayIndex) {
    format = d3d12conv::toDXGI(desc.format);
    // Shaders cannot read a depth format directly, so the view uses the matching colour format:
    // plain 32 bit depth becomes R32_FLOAT, and the format with stencil becomes the one that
    // exposes only its depth part.
    if (format == DXGI_FORMAT_D32_FLOAT) {
        format = DXGI_FORMAT_R32_FLOAT;
    } else if (format == DXGI_FORMAT_R32G8X24_TYPELESS) {
        format = DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    }
    const RenderTextureDesc &textureDesc = texture->desc;
    // The depth slices of a 3D texture are not array layers, so it counts as having one layer.
    const uint32_t textureLayers = textureDesc.dimension == RenderTextureDimension::TEXTURE_3D ? 1 : textureDesc.arraySize;
    // Limits the request to what is left after the first mip or layer: with 10 mips and mipSlice
    // 3, a request for 20 gives 7. mipSlice and arrayIndex must lie inside the texture for the
    // subtraction to make sense.
    mipLevels = std::min(desc.mipLevels, textureDesc.mipLevels - desc.mipSlice);
    arraySize = std::min(desc.arraySize, textureLayers - desc.arrayIndex);
    shader4ComponentMapping = d3d12conv::toComponentMapping(desc.componentMapping);
}

D3D12Sampler::D3D12Sampler(D3D12Device *device, const RenderSamplerDesc &desc)
    : device(device), borderColor(desc.borderColor), shaderVisibility(desc.shaderVisibility) {
    // Assembles a D3D12_FILTER value from its bits: 0x80 for comparison, 0x10, 0x04 and 0x01 for
    // linear min, mag and mip. Linear min and mag with nearest mip give 0x14, and with comparison
    // 0x94. Anisotropy sets 0x55 and ignores the three filter modes.
    uint32_t filter = desc.comparisonEnabled ? 0x80 : 0x0;
    if (desc.anisotropyEnabled) {
        filter |= 0x55;
    } else {
        filter |= desc.minFilter == RenderFilter::LINEAR ? 0x10 : 0x0;
        filter |= desc.magFilter == RenderFilter::LINEAR ? 0x04 : 0x0;
        filter |= desc.mipmapMode == RenderMipmapMode::LINEAR ? 0x01 : 0x0;
    }
    samplerDesc.Filter = D3D12_FILTER(filter);
    samplerDesc.AddressU = D3D12_TEXTURE_ADDRESS_MODE(d3d12conv::toAddressMode(desc.addressU));
    samplerDesc.AddressV = D3D12_TEXTURE_ADDRESS_MODE(d3d12conv::toAddressMode(desc.addressV));
    samplerDesc.AddressW = D3D12_TEXTURE_ADDRESS_MODE(d3d12conv::toAddressMode(desc.addressW));
    samplerDesc.MipLODBias = desc.mipLODBias;
    samplerDesc.MaxAnisotropy = desc.anisotropyEnabled ? desc.maxAnisotropy : 1;
    samplerDesc.ComparisonFunc =
        desc.comparisonEnabled ? D3D12_COMPARISON_FUNC(d3d12conv::toComparisonFunc(desc.comparisonFunc)) : D3D12_COMPARISON_FUNC_NEVER;
    d3d12conv::toBorderColorValue(desc.borderColor, samplerDesc.BorderColor);
    samplerDesc.MinLOD = desc.minLOD;
    samplerDesc.MaxLOD = desc.maxLOD;
}

D3D12Shader::D3D12Shader(D3D12Device *device, const void *data, uint64_t size, const char *entryPointName, RenderShaderFormat format)
    : device(device), format(format) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    // The bytecode is copied, so the caller may free its data afterwards. With null data the
    // vector stays empty and size is not used.
    if (bytes != nullptr) {
        d3d.assign(bytes, bytes + size);
    }
    if (entryPointName != nullptr) {
        this->entryPointName = entryPointName;
    }
}

// The shader holds only bytes and has no D3D12 object that could carry a name.
void D3D12Shader::setName(const std::string &) {}

// Pool.

D3D12Pool::D3D12Pool(D3D12Device *device, const RenderPoolDesc &desc, bool gpuUploadHeapFallback) : device(device), desc(desc) {
    D3D12MA::POOL_DESC poolDesc;
    // When the fallback is requested, a GPU upload pool takes the custom heap properties that
    // match an upload heap, so the CPU can still write to its memory.
    if (desc.heapType == RenderHeapType::GPU_UPLOAD && gpuUploadHeapFallback) {
        poolDesc.HeapProperties = device->d3d->GetCustomHeapProperties(0, D3D12_HEAP_TYPE_UPLOAD);
    } else {
        poolDesc.HeapProperties.Type = D3D12_HEAP_TYPE(d3d12conv::toHeapType(desc.heapType));
    }
    poolDesc.MinBlockCount = desc.minBlockCount;
    poolDesc.MaxBlockCount = desc.maxBlockCount;
    poolDesc.Flags = desc.useLinearAlgorithm ? D3D12MA::POOL_FLAG_ALGORITHM_LINEAR : D3D12MA::POOL_FLAG_NONE;
    poolDesc.HeapFlags = desc.allowOnlyBuffers ? D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS : D3D12_HEAP_FLAG_NONE;
    HRESULT hr = device->allocator->CreatePool(&poolDesc, &d3d);
    if (FAILED(hr)) {
        reportD3D12Error("CreatePool", hr);
        d3d = nullptr;
    }
}

D3D12Pool::~D3D12Pool() {
    if (d3d != nullptr) {
        d3d->Release();
    }
}

std::unique_ptr<RenderBuffer> D3D12Pool::createBuffer(const RenderBufferDesc &desc) {
    return std::make_unique<D3D12Buffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> D3D12Pool::createTexture(const RenderTextureDesc &desc) {
    return std::make_unique<D3D12Texture>(device, this, desc);
}

// Query pool.

D3D12QueryPool::D3D12QueryPool(D3D12Device *device, uint32_t queryCount) : device(device) {
    D3D12_QUERY_HEAP_DESC desc = {};
    desc.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    desc.Count = queryCount;
    desc.NodeMask = 0;
    // A failure injected here skips the real call and then takes the same error path as a native
    // one.
    HRESULT hr = D3D12MA::takeInjectedFailure(D3D12MA::Call::CreateQueryHeap);
    if (SUCCEEDED(hr)) {
        hr = device->d3d->CreateQueryHeap(&desc, __uuidof(ID3D12QueryHeap), reinterpret_cast<void **>(&d3d));
    }
    if (FAILED(hr)) {
        reportD3D12Error("CreateQueryHeap", hr);
        d3d = nullptr;
        return;
    }
    RenderBufferDesc bufferDesc;
    // Each timestamp is a 64 bit tick count, so 128 queries need 1024 bytes. Buffer and results
    // are sized from the same count, which the copy in queryResults relies on.
    bufferDesc.size = uint64_t(queryCount) * sizeof(uint64_t);
    bufferDesc.heapType = RenderHeapType::READBACK;
    readbackBuffer = device->createBuffer(bufferDesc);
    results.resize(queryCount, 0);
}

D3D12QueryPool::~D3D12QueryPool() {
    releaseCom(d3d);
    readbackBuffer.reset();
}

// Copies the raw ticks out of the readback buffer and converts them in place, so the GPU must have
// finished writing them before the call.
void D3D12QueryPool::queryResults() {
    void *data = readbackBuffer->map(0, nullptr);
    if (data != nullptr) {
        std::memcpy(results.data(), data, results.size() * sizeof(uint64_t));
        readbackBuffer->unmap(0, nullptr);
    }
    // The frequency is in ticks per second: at 10,000,000, a value of 5,000,000 becomes 0.5
    // seconds and is stored as 500,000,000 nanoseconds.
    const double frequency = double(device->timestampFrequency);
    for (uint64_t &value : results) {
        // Truncated; an unsigned conversion keeps values of 2^63 and above.
        const double nanoseconds = double(value) / frequency * 1000000000.0;
        // As a double, this limit rounds to 2^64, so the test catches exactly the results too
        // large for 64 bits. Converting those would be undefined behaviour, so they become
        // UINT64_MAX.
        value = nanoseconds >= 18446744073709551615.0 ? UINT64_MAX : uint64_t(nanoseconds);
    }
}

const uint64_t *D3D12QueryPool::getResults() const {
    // The pointer belongs to the pool. The vector is sized only in the constructor, so later
    // queryResults calls change the values behind the pointer but do not move them.
    return results.data();
}

uint32_t D3D12QueryPool::getCount() const {
    return uint32_t(results.size());
}

// Records only where the structure lies within an existing buffer. It does not own that buffer,
// which must outlive any use of the stored pointer.
D3D12AccelerationStructure::D3D12AccelerationStructure(D3D12Device *device, const RenderAccelerationStructureDesc &desc)
    : device(device), buffer(static_cast<const D3D12Buffer *>(desc.buffer.ref)), offset(desc.buffer.offset), size(desc.size),
      type(desc.type) {}

} // namespace rhi
