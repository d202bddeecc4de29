/*
 * Hands out slots in Direct3D 12 descriptor heaps, writes views and samplers into them, and builds
 * the root signatures through which shaders reach them. A descriptor set turns its ranges into at
 * most two runs, one in the device's view heap and one in its sampler heap, and its setters
 * resolve an index to a slot through locate before creating a descriptor there. The pipeline
 * layout counts ranges the same way, so table offsets and set slots agree; a change to one side
 * needs the same change in the other. Immutable samplers bypass the heaps and become static
 * samplers.
 */
#include <cstdio>
#include <cstring>

#include <vkd3d_utils.h>

#include "d3d12_conversions.h"
#include "d3d12_formats.h"
#include "d3d12_memory_allocator.h"
#include "rhi/d3d12.h"

namespace rhi {

namespace {

constexpr UINT DefaultMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
// The same number toComponentMapping yields when each component keeps its own channel, so views
// with and without an explicit swizzle agree.
static_assert(DefaultMapping == 0x1688);

// This and the flag below are plain numbers, cast to the Direct3D type or merged into the flags
// where they are used.
constexpr uint32_t SrvDimensionRaytracingAccelerationStructure = 11;
constexpr uint32_t RootSignatureFlagLocal = 0x80;

// Direct3D 12 keeps samplers in a heap and in tables of their own, so this test decides which of
// the two runs, counters or tables a range belongs to.
bool isSamplerRun(RenderDescriptorRangeType type) {
    return type == RenderDescriptorRangeType::SAMPLER;
}

// A sampler range without an immutable array is an ordinary one with heap slots. The set and the
// layout both skip ranges by this test, which keeps their offsets in step.
bool hasImmutableSamplers(const RenderDescriptorRange &range) {
    return range.type == RenderDescriptorRangeType::SAMPLER && range.immutableSampler != nullptr;
}

} // namespace

// Descriptor-heap allocator.

D3D12DescriptorHeapAllocator::D3D12DescriptorHeapAllocator(D3D12Device *device, uint32_t capacity, D3D12_DESCRIPTOR_HEAP_TYPE heapType)
    : capacity(capacity), device(device) {
    // Direct3D 12 accepts the shader-visible flag for these two heap types alone; render target
    // and depth heaps are read by the CPU side only.
    const bool shaderVisible = heapType == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || heapType == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
    D3D12_DESCRIPTOR_HEAP_DESC desc = {};
    desc.Type = heapType;
    desc.NumDescriptors = capacity;
    desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
    desc.NodeMask = 0;
    descriptorHandleIncrement = device->d3d->GetDescriptorHandleIncrementSize(heapType);
    // An injected failure code skips the real creation and takes the same error path as a genuine
    // one.
    HRESULT hr = D3D12MA::takeInjectedFailure(D3D12MA::Call::CreateDescriptorHeap);
    if (SUCCEEDED(hr)) {
        hr = device->d3d->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), reinterpret_cast<void **>(&heap));
    }
    if (FAILED(hr)) {
        reportD3D12Error("CreateDescriptorHeap", hr);
        heap = nullptr;
        // With no free count and no free block, allocate returns INVALID_OFFSET for each request,
        // so a failed heap hands out no slots.
        freeCount = 0;
        return;
    }
    cpuDescriptorHandle = heap->GetCPUDescriptorHandleForHeapStart().ptr;
    // A GPU start address exists only for a shader-visible heap.
    if (shaderVisible) {
        gpuDescriptorHandle = heap->GetGPUDescriptorHandleForHeapStart().ptr;
    }
    freeCount = capacity;
    addFreeBlock(0, capacity);
}

// Does the bookkeeping alone, without a device or heap: allocate and free work on offsets, but
// there is no heap for the handle getters to point into.
D3D12DescriptorHeapAllocator::D3D12DescriptorHeapAllocator(uint32_t capacity) : capacity(capacity), freeCount(capacity) {
    addFreeBlock(0, capacity);
}

D3D12DescriptorHeapAllocator::~D3D12DescriptorHeapAllocator() {
    releaseCom(heap);
}

// Two maps describe the same free blocks: by offset to find neighbours, by size to find a fit.
// Each entry holds an iterator to its partner, so a block found in one map can be erased from the
// other without a search. Entries must be added and erased in pairs. The free count is left to the
// caller, and outside the constructors the caller holds the mutex.
void D3D12DescriptorHeapAllocator::addFreeBlock(uint32_t offset, uint32_t size) {
    // The offset entry goes in first with an empty iterator, because the size entry needs an
    // iterator to it; the link back follows below.
    auto offsetIt = offsetFreeBlockMap.emplace(offset, FreeBlock{size, {}}).first;
    // A multimap inserts after the equal keys already there.
    offsetIt->second.sizeIterator = sizeFreeBlockMap.emplace(size, offsetIt);
}

// Best fit: takes the smallest free block that is large enough and gives back the remainder. With
// free blocks of 4 at offset 0 and 10 at offset 20, a request for 6 returns 20 and leaves a block
// of 4 at 26. INVALID_OFFSET signals that nothing fits.
uint32_t D3D12DescriptorHeapAllocator::allocate(uint32_t size) {
    std::lock_guard lock(allocationMutex);
    if (freeCount < size) {
        return INVALID_OFFSET;
    }
    auto sizeIt = sizeFreeBlockMap.lower_bound(size);
    // The total can suffice while no single block does: two separate blocks of 4 cannot serve a
    // request for 6.
    if (sizeIt == sizeFreeBlockMap.end()) {
        return INVALID_OFFSET;
    }
    auto offsetIt = sizeIt->second;
    // Offset and size are copied out before the erasures below invalidate both iterators.
    const uint32_t offset = offsetIt->first;
    const uint32_t blockSize = offsetIt->second.size;
    sizeFreeBlockMap.erase(sizeIt);
    offsetFreeBlockMap.erase(offsetIt);
    if (blockSize > size) {
        addFreeBlock(offset + size, blockSize - size);
    }
    freeCount -= size;
    return offset;
}

// Takes back a run and merges it with free neighbours. Offset and size must be a pair that
// allocate handed out and that has not been returned since, as the count and the merging both rely
// on it.
void D3D12DescriptorHeapAllocator::free(uint32_t offset, uint32_t size) {
    std::lock_guard lock(allocationMutex);
    freeCount += size;
    // The first free block after the run. The one just before it is the only block that can end
    // where the run starts.
    auto next = offsetFreeBlockMap.upper_bound(offset);
    if (next != offsetFreeBlockMap.begin()) {
        auto previous = std::prev(next);
        // Returning 5 slots at offset 10 next to a free block of 6 at offset 4 matches, as 4 + 6 =
        // 10, and the run grows to 11 slots at offset 4.
        if (previous->first + previous->second.size == offset) {
            offset = previous->first;
            size += previous->second.size;
            sizeFreeBlockMap.erase(previous->second.sizeIterator);
            // Erasing a map entry leaves iterators to other entries valid, so next can still be
            // used below.
            offsetFreeBlockMap.erase(previous);
        }
    }
    // Uses the offset and size already widened by the left merge; their sum, the end of the run,
    // is unchanged by it.
    if (next != offsetFreeBlockMap.end() && next->first == offset + size) {
        size += next->second.size;
        sizeFreeBlockMap.erase(next->second.sizeIterator);
        offsetFreeBlockMap.erase(next);
    }
    // Added once, after both merges, so no two free blocks are left touching and the size map
    // shows the full length available.
    addFreeBlock(offset, size);
}

D3D12_CPU_DESCRIPTOR_HANDLE D3D12DescriptorHeapAllocator::getCPUHandleAt(uint32_t index) const {
    // The index counts from the start of the heap, not of a set. It is widened first so that the
    // product with the byte step is computed in 64 bits.
    return {SIZE_T(cpuDescriptorHandle + uint64_t(index) * descriptorHandleIncrement)};
}

// Meaningful for shader-visible heaps, the case in which the constructor fetches the GPU start
// address.
D3D12_GPU_DESCRIPTOR_HANDLE D3D12DescriptorHeapAllocator::getGPUHandleAt(uint32_t index) const {
    return {gpuDescriptorHandle + uint64_t(index) * descriptorHandleIncrement};
}

// Descriptor set.

D3D12DescriptorSet::D3D12DescriptorSet(D3D12Device *device, const RenderDescriptorSetDesc &desc) : device(device) {
    // Flattens the ranges into one entry per descriptor, each holding its type and its slot
    // relative to the set's run. Two textures, three samplers and a constant buffer give slots 0,
    // 1, 0, 1, 2, 2: the constant buffer continues after the textures, because views and samplers
    // count separately.
    uint32_t viewCount = 0;
    uint32_t samplerCount = 0;
    const uint32_t rangeCount = desc.descriptorRangesCount;
    boundless = desc.lastRangeIsBoundless && rangeCount > 0;
    for (uint32_t r = 0; r < rangeCount; r++) {
        const RenderDescriptorRange &range = desc.descriptorRanges[r];
        const bool isBoundless = boundless && r + 1 == rangeCount;
        // Immutable samplers live in the root signature and take no slot,
        // as in the layout's tables; their indices write nothing.
        const bool immutable = hasImmutableSamplers(range);
        uint32_t &counter = isSamplerRun(range.type) ? samplerCount : viewCount;
        // One entry stands for the whole boundless range, and locate adds the distance past it.
        // The slots reserved come from boundlessRangeSize, not from the range's own count.
        if (isBoundless) {
            descriptorTypes.push_back(range.type);
            descriptorHeapIndices.push_back(immutable ? D3D12DescriptorHeapAllocator::INVALID_OFFSET : counter);
            if (!immutable) {
                counter += desc.boundlessRangeSize;
            }
            continue;
        }
        for (uint32_t i = 0; i < range.count; i++) {
            descriptorTypes.push_back(range.type);
            // An immutable sampler still gets an entry, so the indices of later descriptors do not
            // shift; the marker makes locate refuse it.
            descriptorHeapIndices.push_back(immutable ? D3D12DescriptorHeapAllocator::INVALID_OFFSET : counter);
            if (!immutable) {
                counter++;
            }
        }
    }
    if (!descriptorTypes.empty()) {
        // For a boundless set this last entry is the boundless range itself, which is why locate
        // may clamp larger indices to it.
        descriptorTypeMaxIndex = uint32_t(descriptorTypes.size() - 1);
    }

    if (viewCount > 0) {
        // The run is contiguous, so a single table start address reaches every view of the set.
        const uint32_t offset = device->viewHeapAllocator->allocate(viewCount);
        if (offset == D3D12DescriptorHeapAllocator::INVALID_OFFSET) {
            std::fprintf(stderr, "Allocator was unable to find free space for the set.");
            // Leaves with neither run recorded; the sampler run has not been requested yet.
            return;
        }
        viewAllocation = {offset, viewCount};
    }
    if (samplerCount > 0) {
        const uint32_t offset = device->samplerHeapAllocator->allocate(samplerCount);
        if (offset == D3D12DescriptorHeapAllocator::INVALID_OFFSET) {
            std::fprintf(stderr, "Allocator was unable to find free space for the set.");
            // The view run taken above stays recorded and is returned by the destructor.
            return;
        }
        samplerAllocation = {offset, samplerCount};
    }
}

D3D12DescriptorSet::~D3D12DescriptorSet() {
    // A run is recorded only after a successful allocation, so the count tells whether there is
    // something to return. The device and its allocators must outlive the set.
    if (viewAllocation.count > 0) {
        device->viewHeapAllocator->free(viewAllocation.offset, viewAllocation.count);
    }
    if (samplerAllocation.count > 0) {
        device->samplerHeapAllocator->free(samplerAllocation.offset, samplerAllocation.count);
    }
}

D3D12_CONSTANT_BUFFER_VIEW_DESC D3D12DescriptorSet::constantBufferView(const D3D12Buffer *buffer, uint64_t size) {
    D3D12_CONSTANT_BUFFER_VIEW_DESC cbv = {};
    cbv.BufferLocation = buffer->d3d->GetGPUVirtualAddress();
    // Direct3D 12 requires constant buffer view sizes in multiples of 256, so the size is rounded
    // up: 300 becomes 512 and 256 stays 256.
    cbv.SizeInBytes = UINT((size + 255) / 256 * 256);
    return cbv;
}

// Translates a descriptor index into its type and a slot relative to the set's run. The outputs
// may be used only when it returns true; for an immutable sampler the type is written although the
// result is false.
bool D3D12DescriptorSet::locate(uint32_t descriptorIndex, RenderDescriptorRangeType &type, uint32_t &slot) const {
    if (descriptorTypes.empty() || (descriptorIndex > descriptorTypeMaxIndex && !boundless)) {
        return false;
    }
    // Indices past the end share the last entry, which is the boundless range.
    const uint32_t entry = std::min(descriptorIndex, descriptorTypeMaxIndex);
    type = descriptorTypes[entry];
    if (descriptorHeapIndices[entry] == D3D12DescriptorHeapAllocator::INVALID_OFFSET) {
        return false;
    }
    // The difference is zero except inside a boundless range. With two textures before a boundless
    // texture range, index 10 clamps to entry 2, whose slot is 2, and gives 2 + 8 = 10.
    slot = descriptorHeapIndices[entry] + (descriptorIndex - entry);
    const Run &run = isSamplerRun(type) ? samplerAllocation : viewAllocation;
    // Stops a boundless index at the slots actually reserved, and refuses a set whose run was not
    // allocated.
    return slot < run.count;
}

void D3D12DescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer *buffer, uint64_t bufferSize,
                                   const RenderBufferStructuredView *bufferStructuredView,
                                   const RenderBufferFormattedView *bufferFormattedView) {
    // The view is chosen by the type the set declared for this index, not by which view arguments
    // are passed. When a required argument is missing, the slot keeps its previous contents.
    RenderDescriptorRangeType type;
    uint32_t slot;
    if (buffer == nullptr || !locate(descriptorIndex, type, slot)) {
        return;
    }
    const auto *d3d12Buffer = static_cast<const D3D12Buffer *>(buffer);
    ID3D12Resource *resource = d3d12Buffer->d3d;
    // A size of 0 stands for the whole buffer.
    const uint64_t size = bufferSize != 0 ? bufferSize : d3d12Buffer->desc.size;
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeapAllocator->getCPUHandleAt(viewAllocation.offset + slot);
    ID3D12Device *d3d = device->d3d;
    const auto *formattedView = static_cast<const D3D12BufferFormattedView *>(bufferFormattedView);

    D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
    srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    srv.Shader4ComponentMapping = DefaultMapping;
    D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
    uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: {
        const D3D12_CONSTANT_BUFFER_VIEW_DESC cbv = constantBufferView(d3d12Buffer, size);
        d3d->CreateConstantBufferView(&cbv, handle);
        break;
    }
    case RenderDescriptorRangeType::FORMATTED_BUFFER:
        // The format supplies both the view's format and the divisor for the element count, so
        // there is nothing to build without it.
        if (formattedView == nullptr) {
            return;
        }
        srv.Format = DXGI_FORMAT(d3d12conv::toDXGI(formattedView->format));
        srv.Buffer.FirstElement = 0;
        // Typed views count elements, not bytes: 1024 bytes with a block size of 16 make 64
        // elements.
        srv.Buffer.NumElements = UINT(size / getRenderFormatBlockSize(formattedView->format));
        d3d->CreateShaderResourceView(resource, &srv, handle);
        break;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
        if (formattedView == nullptr) {
            return;
        }
        uav.Format = DXGI_FORMAT(d3d12conv::toDXGI(formattedView->format));
        uav.Buffer.FirstElement = 0;
        uav.Buffer.NumElements = UINT(size / getRenderFormatBlockSize(formattedView->format));
        // The null second argument is the counter resource; no append or consume counter is
        // attached.
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        break;
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
        // The stride divides the size below, so zero has to be turned away here.
        if (bufferStructuredView == nullptr || bufferStructuredView->structureByteStride == 0) {
            return;
        }
        // A structured view takes its layout from the stride, and Direct3D 12 expects the format
        // to be unknown.
        srv.Format = DXGI_FORMAT_UNKNOWN;
        srv.Buffer.FirstElement = bufferStructuredView->firstElement;
        srv.Buffer.StructureByteStride = bufferStructuredView->structureByteStride;
        srv.Buffer.NumElements = UINT(size / bufferStructuredView->structureByteStride);
        d3d->CreateShaderResourceView(resource, &srv, handle);
        break;
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
        if (bufferStructuredView == nullptr || bufferStructuredView->structureByteStride == 0) {
            return;
        }
        uav.Format = DXGI_FORMAT_UNKNOWN;
        uav.Buffer.FirstElement = bufferStructuredView->firstElement;
        uav.Buffer.StructureByteStride = bufferStructuredView->structureByteStride;
        uav.Buffer.NumElements = UINT(size / bufferStructuredView->structureByteStride);
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        break;
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
        // Raw views need this typeless format together with the raw flag and count 32-bit words,
        // so 1024 bytes make 256 elements.
        srv.Format = DXGI_FORMAT_R32_TYPELESS;
        srv.Buffer.NumElements = UINT(size / 4);
        srv.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_RAW;
        d3d->CreateShaderResourceView(resource, &srv, handle);
        break;
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
        // Same format and word count as the read-only raw view, with the unordered access form of
        // the flag.
        uav.Format = DXGI_FORMAT_R32_TYPELESS;
        uav.Buffer.NumElements = UINT(size / 4);
        uav.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_RAW;
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
        break;
    default:
        // Textures, samplers and acceleration structures have their own setters. Nothing is
        // written through the handle computed above.
        break;
    }
}

void D3D12DescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture *texture, RenderTextureLayout,
                                    const RenderTextureView *textureView) {
    // The declared type picks between a shader resource and an unordered access view; indices of
    // other types are left alone. The layout argument is unnamed and plays no part, as a Direct3D
    // 12 view does not record a resource state.
    RenderDescriptorRangeType type;
    uint32_t slot;
    if (!locate(descriptorIndex, type, slot)) {
        return;
    }
    const auto *d3d12Texture = static_cast<const D3D12Texture *>(texture);
    const auto *view = static_cast<const D3D12TextureView *>(textureView);
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeapAllocator->getCPUHandleAt(viewAllocation.offset + slot);
    ID3D12Device *d3d = device->d3d;
    if (type == RenderDescriptorRangeType::TEXTURE) {
        D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
        // Writes a null descriptor, from which shaders read zeros. With no resource to infer them
        // from, Direct3D 12 needs a format and dimension spelled out.
        if (d3d12Texture == nullptr) {
            srv.Format = DXGI_FORMAT_R32_FLOAT;
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
            srv.Shader4ComponentMapping = DefaultMapping;
            d3d->CreateShaderResourceView(nullptr, &srv, handle);
            return;
        }
        // Without a description Direct3D 12 derives format, dimension and range from the resource,
        // covering all its mips and slices.
        if (view == nullptr) {
            d3d->CreateShaderResourceView(d3d12Texture->d3d, nullptr, handle);
            return;
        }
        // A texture view's format is cast as it stands, whereas the buffer views above go through
        // toDXGI first.
        srv.Format = DXGI_FORMAT(view->format);
        srv.Shader4ComponentMapping = view->shader4ComponentMapping;
        // A single slice gets the plain view dimension; the array forms begin at two slices.
        const bool array = view->arraySize >= 2;
        const bool multisampled = d3d12Texture->desc.multisampling.sampleCount >= 2;
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (array) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
                srv.Texture1DArray.MostDetailedMip = view->mipSlice;
                srv.Texture1DArray.MipLevels = view->mipLevels;
                srv.Texture1DArray.FirstArraySlice = view->arrayIndex;
                srv.Texture1DArray.ArraySize = view->arraySize;
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
                srv.Texture1D.MostDetailedMip = view->mipSlice;
                srv.Texture1D.MipLevels = view->mipLevels;
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            // Multisampled textures have no mip chain, so these view structures have no mip fields
            // to fill.
            if (multisampled) {
                if (array) {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
                    srv.Texture2DMSArray.FirstArraySlice = view->arrayIndex;
                    srv.Texture2DMSArray.ArraySize = view->arraySize;
                } else {
                    srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS;
                }
            } else if (array) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
                srv.Texture2DArray.MostDetailedMip = view->mipSlice;
                srv.Texture2DArray.MipLevels = view->mipLevels;
                srv.Texture2DArray.FirstArraySlice = view->arrayIndex;
                srv.Texture2DArray.ArraySize = view->arraySize;
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
                srv.Texture2D.MostDetailedMip = view->mipSlice;
                srv.Texture2D.MipLevels = view->mipLevels;
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            srv.Texture3D.MostDetailedMip = view->mipSlice;
            srv.Texture3D.MipLevels = view->mipLevels;
            break;
        case RenderTextureViewDimension::TEXTURE_CUBE:
            // A single cube has six faces, so the array form starts above that. The count is in
            // whole cubes: 12 faces make 2.
            if (view->arraySize >= 7) {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
                srv.TextureCubeArray.MostDetailedMip = view->mipSlice;
                srv.TextureCubeArray.MipLevels = view->mipLevels;
                srv.TextureCubeArray.First2DArrayFace = view->arrayIndex;
                srv.TextureCubeArray.NumCubes = view->arraySize / 6;
            } else {
                srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
                srv.TextureCube.MostDetailedMip = view->mipSlice;
                srv.TextureCube.MipLevels = view->mipLevels;
            }
            break;
        default:
            // An unlisted view dimension returns before the create call, leaving the slot as it
            // was.
            return;
        }
        d3d->CreateShaderResourceView(d3d12Texture->d3d, &srv, handle);
    } else if (type == RenderDescriptorRangeType::READ_WRITE_TEXTURE) {
        if (d3d12Texture == nullptr) {
            return;
        }
        if (view == nullptr) {
            // The first null is the counter resource, the second the description, which again
            // leaves the view to be derived from the texture.
            d3d->CreateUnorderedAccessView(d3d12Texture->d3d, nullptr, nullptr, handle);
            return;
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
        // An unordered access view addresses one mip, so the view's mipLevels is not used, and it
        // has no component mapping to carry a swizzle.
        uav.Format = DXGI_FORMAT(view->format);
        const bool array = view->arraySize >= 2;
        switch (view->dimension) {
        case RenderTextureViewDimension::TEXTURE_1D:
            if (array) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
                uav.Texture1DArray.MipSlice = view->mipSlice;
                uav.Texture1DArray.FirstArraySlice = view->arrayIndex;
                uav.Texture1DArray.ArraySize = view->arraySize;
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D;
                uav.Texture1D.MipSlice = view->mipSlice;
            }
            break;
        case RenderTextureViewDimension::TEXTURE_2D:
            if (array) {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
                uav.Texture2DArray.MipSlice = view->mipSlice;
                uav.Texture2DArray.FirstArraySlice = view->arrayIndex;
                uav.Texture2DArray.ArraySize = view->arraySize;
            } else {
                uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
                uav.Texture2D.MipSlice = view->mipSlice;
            }
            break;
        case RenderTextureViewDimension::TEXTURE_3D:
            uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            uav.Texture3D.MipSlice = view->mipSlice;
            uav.Texture3D.FirstWSlice = 0;
            uav.Texture3D.WSize = 0;
            break;
        // Cube views end here: Direct3D 12 has no cube dimension for unordered access.
        default:
            return;
        }
        d3d->CreateUnorderedAccessView(d3d12Texture->d3d, nullptr, &uav, handle);
    }
}

void D3D12DescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler *sampler) {
    RenderDescriptorRangeType type;
    uint32_t slot;
    // The type test matters because the slot is applied to the sampler heap below, and a view's
    // slot belongs to the other heap.
    if (sampler == nullptr || !locate(descriptorIndex, type, slot) || type != RenderDescriptorRangeType::SAMPLER) {
        return;
    }
    const auto *d3d12Sampler = static_cast<const D3D12Sampler *>(sampler);
    device->d3d->CreateSampler(&d3d12Sampler->samplerDesc, device->samplerHeapAllocator->getCPUHandleAt(samplerAllocation.offset + slot));
}

void D3D12DescriptorSet::setAccelerationStructure(uint32_t descriptorIndex, const RenderAccelerationStructure *accelerationStructure) {
    RenderDescriptorRangeType type;
    uint32_t slot;
    // Samplers are refused because their slot is relative to the sampler run, while the write
    // below goes to the view heap.
    if (accelerationStructure == nullptr || !locate(descriptorIndex, type, slot) || isSamplerRun(type)) {
        return;
    }
    const auto *structure = static_cast<const D3D12AccelerationStructure *>(accelerationStructure);
    D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
    srv.Format = DXGI_FORMAT_UNKNOWN;
    srv.ViewDimension = D3D12_SRV_DIMENSION(SrvDimensionRaytracingAccelerationStructure);
    srv.Shader4ComponentMapping = DefaultMapping;
    // The structure's location is the first member of its union entry,
    // where a buffer view keeps its first element.
    srv.Buffer.FirstElement = structure->buffer->d3d->GetGPUVirtualAddress() + structure->offset;
    // The resource argument must be null for this kind of view, as the description already carries
    // the GPU address.
    device->d3d->CreateShaderResourceView(nullptr, &srv, device->viewHeapAllocator->getCPUHandleAt(viewAllocation.offset + slot));
}

// Pipeline layout.

const D3D12_ROOT_SIGNATURE_DESC &D3D12PipelineLayout::describeRootSignature(const RenderPipelineLayoutDesc &desc) {
    // The returned description points into these vectors and is itself thread-local, so it stays
    // valid until the next call on the same thread. Callers must serialize it before describing
    // another layout. Being thread-local also lets several threads build layouts at once and reuse
    // the storage.
    thread_local std::vector<D3D12_ROOT_PARAMETER> rootParameters;
    thread_local std::vector<D3D12_STATIC_SAMPLER_DESC> staticSamplers;
    thread_local std::vector<D3D12_DESCRIPTOR_RANGE> viewRanges;
    thread_local std::vector<D3D12_DESCRIPTOR_RANGE> samplerRanges;
    rootParameters.clear();
    staticSamplers.clear();
    viewRanges.clear();
    samplerRanges.clear();
    // The members are reset as well, so the recorded root indices belong to this description
    // alone.
    pushConstantRanges.clear();
    setViewRootIndices.clear();
    setSamplerRootIndices.clear();
    rootDescriptorRootIndicesAndTypes.clear();

    // Root parameters are laid out in a fixed order: push constants, then per set a view table and
    // a sampler table, then root descriptors. Push constant range i is therefore root parameter i.
    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange &range = desc.pushConstantRanges[i];
        D3D12_ROOT_PARAMETER parameter = {};
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        parameter.Constants.ShaderRegister = range.binding;
        parameter.Constants.RegisterSpace = range.set;
        // Root constants are counted in 32-bit values, rounded up: 10 bytes take 3.
        parameter.Constants.Num32BitValues = (range.size + 3) / 4;
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        rootParameters.push_back(parameter);
        pushConstantRanges.push_back(range);
    }

    // A first pass counts the ranges that go into tables. It has to skip the same ranges as the
    // filling pass below, or the indices there would run past the vectors.
    size_t viewRangeCount = 0;
    size_t samplerRangeCount = 0;
    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc &setDesc = desc.descriptorSetDescs[s];
        for (uint32_t j = 0; j < setDesc.descriptorRangesCount; j++) {
            const RenderDescriptorRange &range = setDesc.descriptorRanges[j];
            if (hasImmutableSamplers(range)) {
                continue;
            }
            (isSamplerRun(range.type) ? samplerRangeCount : viewRangeCount)++;
        }
    }
    // Sized before any table points into them.
    viewRanges.resize(viewRangeCount);
    samplerRanges.resize(samplerRangeCount);

    size_t nextViewRange = 0;
    size_t nextSamplerRange = 0;
    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc &setDesc = desc.descriptorSetDescs[s];
        // Remembers where this set's ranges begin, so its tables can point at their own part of
        // the shared vectors.
        const size_t firstViewRange = nextViewRange;
        const size_t firstSamplerRange = nextSamplerRange;
        // Offsets restart for each set, because each set's tables start at its own runs.
        uint32_t viewTotal = 0;
        uint32_t samplerTotal = 0;
        for (uint32_t j = 0; j < setDesc.descriptorRangesCount; j++) {
            const RenderDescriptorRange &range = setDesc.descriptorRanges[j];
            const bool isBoundless = setDesc.lastRangeIsBoundless && j + 1 == setDesc.descriptorRangesCount;
            if (hasImmutableSamplers(range)) {
                for (uint32_t k = 0; k < range.count; k++) {
                    const auto *sampler = static_cast<const D3D12Sampler *>(range.immutableSampler[k]);
                    const D3D12_SAMPLER_DESC &samplerDesc = sampler->samplerDesc;
                    D3D12_STATIC_SAMPLER_DESC staticSampler = {};
                    staticSampler.Filter = samplerDesc.Filter;
                    staticSampler.AddressU = samplerDesc.AddressU;
                    staticSampler.AddressV = samplerDesc.AddressV;
                    staticSampler.AddressW = samplerDesc.AddressW;
                    staticSampler.MipLODBias = samplerDesc.MipLODBias;
                    staticSampler.MaxAnisotropy = samplerDesc.MaxAnisotropy;
                    staticSampler.ComparisonFunc = samplerDesc.ComparisonFunc;
                    // A static sampler takes one of a few fixed colours rather than four floats,
                    // so the sampler's original border colour is converted here instead of copying
                    // from samplerDesc.
                    staticSampler.BorderColor = D3D12_STATIC_BORDER_COLOR(d3d12conv::toStaticBorderColor(sampler->borderColor));
                    staticSampler.MinLOD = samplerDesc.MinLOD;
                    staticSampler.MaxLOD = samplerDesc.MaxLOD;
                    // Several samplers of one range take consecutive registers.
                    staticSampler.ShaderRegister = range.binding + k;
                    // The set's position in the layout serves as its register space, here and for
                    // the table ranges below.
                    staticSampler.RegisterSpace = s;
                    staticSampler.ShaderVisibility = D3D12_SHADER_VISIBILITY(d3d12conv::toShaderVisibility(sampler->shaderVisibility));
                    staticSamplers.push_back(staticSampler);
                }
                continue;
            }
            const bool sampler = isSamplerRun(range.type);
            D3D12_DESCRIPTOR_RANGE &nativeRange = sampler ? samplerRanges[nextSamplerRange++] : viewRanges[nextViewRange++];
            uint32_t &total = sampler ? samplerTotal : viewTotal;
            nativeRange.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE(d3d12conv::toDescriptorRangeType(range.type));
            // The all-ones count is Direct3D 12's unbounded range. It has to come last in a table,
            // which holds because only a set's final range can be boundless.
            nativeRange.NumDescriptors = isBoundless ? UINT(0xFFFFFFFFu) : range.count;
            nativeRange.BaseShaderRegister = range.binding;
            nativeRange.RegisterSpace = s;
            // Matches the slots the descriptor set assigned. For three textures, two samplers and
            // a constant buffer, the textures start at 0, the constant buffer at 3 and the
            // samplers at 0 in their own table.
            nativeRange.OffsetInDescriptorsFromTableStart = total;
            total += range.count;
        }

        // Recorded even when the set has no views, so the vector can be indexed by set number. In
        // that case no table is added and the number is that of the next parameter to be pushed.
        setViewRootIndices.push_back(uint32_t(rootParameters.size()));
        if (nextViewRange > firstViewRange) {
            D3D12_ROOT_PARAMETER parameter = {};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable.NumDescriptorRanges = UINT(nextViewRange - firstViewRange);
            // Stays valid because the vectors were resized up front and do not grow while tables
            // are being built.
            parameter.DescriptorTable.pDescriptorRanges = &viewRanges[firstViewRange];
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            rootParameters.push_back(parameter);
        }
        // Taken after the view table is pushed, so it is one higher than the view index when the
        // set has views and equal to it when it has none.
        setSamplerRootIndices.push_back(uint32_t(rootParameters.size()));
        if (nextSamplerRange > firstSamplerRange) {
            D3D12_ROOT_PARAMETER parameter = {};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable.NumDescriptorRanges = UINT(nextSamplerRange - firstSamplerRange);
            parameter.DescriptorTable.pDescriptorRanges = &samplerRanges[firstSamplerRange];
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            rootParameters.push_back(parameter);
        }
    }

    for (uint32_t i = 0; i < desc.rootDescriptorDescsCount; i++) {
        const RenderRootDescriptorDesc &rootDescriptor = desc.rootDescriptorDescs[i];
        // The index is read before the push below and so names this very parameter. The type is
        // kept beside it, since constant buffer, shader resource and unordered access descriptors
        // are bound by different command list calls.
        rootDescriptorRootIndicesAndTypes.emplace_back(uint32_t(rootParameters.size()), rootDescriptor.type);
        D3D12_ROOT_PARAMETER parameter = {};
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE(d3d12conv::toRootParameterType(rootDescriptor.type));
        parameter.Descriptor.ShaderRegister = rootDescriptor.shaderRegister;
        parameter.Descriptor.RegisterSpace = rootDescriptor.registerSpace;
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        rootParameters.push_back(parameter);
    }

    rootCount = uint32_t(rootParameters.size());
    setCount = desc.descriptorSetDescsCount;

    thread_local D3D12_ROOT_SIGNATURE_DESC rootSignatureDesc;
    // Clears what an earlier call on this thread left behind.
    rootSignatureDesc = {};
    rootSignatureDesc.NumParameters = UINT(rootParameters.size());
    // The parameter pointer is taken here, after the last push_back, because growing the vector
    // would have moved its elements.
    rootSignatureDesc.pParameters = rootParameters.empty() ? nullptr : rootParameters.data();
    rootSignatureDesc.NumStaticSamplers = UINT(staticSamplers.size());
    rootSignatureDesc.pStaticSamplers = staticSamplers.empty() ? nullptr : staticSamplers.data();
    uint32_t flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
    if (desc.isLocal) {
        flags |= RootSignatureFlagLocal;
    }
    // Direct3D 12 requires this flag in the root signature of a pipeline that reads vertex data
    // through an input layout.
    if (desc.allowInputLayout) {
        flags |= D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    }
    rootSignatureDesc.Flags = D3D12_ROOT_SIGNATURE_FLAGS(flags);
    return rootSignatureDesc;
}

D3D12PipelineLayout::D3D12PipelineLayout(D3D12Device *device, const RenderPipelineLayoutDesc &desc) : device(device) {
    // Refers to thread-local storage, so it is serialized right away, before another layout can be
    // described on this thread.
    const D3D12_ROOT_SIGNATURE_DESC &rootSignatureDesc = describeRootSignature(desc);
    ID3DBlob *signatureBlob = nullptr;
    ID3DBlob *errorBlob = nullptr;
    HRESULT hr = D3D12SerializeRootSignature(&rootSignatureDesc, D3D_ROOT_SIGNATURE_VERSION_1, &signatureBlob, &errorBlob);
    // A failure is reported and construction still finishes, without a root signature being
    // created.
    if (FAILED(hr)) {
        if (errorBlob != nullptr) {
            // The serializer's message explains the fault better than the code, so it is preferred
            // when present. Its length is taken from the blob.
            const std::string text(static_cast<const char *>(errorBlob->GetBufferPointer()), errorBlob->GetBufferSize());
            std::fprintf(stderr, "%s\n", text.c_str());
        } else {
            reportD3D12Error("D3D12SerializeRootSignature", hr);
        }
        releaseCom(errorBlob);
        releaseCom(signatureBlob);
        return;
    }
    // Released on success too, since the blob may have been filled either way.
    releaseCom(errorBlob);
    hr = device->d3d->CreateRootSignature(0, signatureBlob->GetBufferPointer(), signatureBlob->GetBufferSize(),
                                          __uuidof(ID3D12RootSignature), reinterpret_cast<void **>(&rootSignature));
    // The root signature does not depend on the serialized bytes once created, so the blob goes
    // whether or not creation worked.
    releaseCom(signatureBlob);
    if (FAILED(hr)) {
        reportD3D12Error("CreateRootSignature", hr);
        // Set to null explicitly, so that the destructor does not release whatever a failed call
        // left in the pointer.
        rootSignature = nullptr;
    }
}

D3D12PipelineLayout::~D3D12PipelineLayout() {
    releaseCom(rootSignature);
}

} // namespace rhi
