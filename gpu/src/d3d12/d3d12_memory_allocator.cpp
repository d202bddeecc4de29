/*
 * Creates Direct3D 12 resources either as committed resources or, when the caller names a pool,
 * placed inside the heaps that pool owns. CreateResource asks the pool for a block and offset,
 * places the resource there and records both in the Allocation, whose Release gives the range
 * back. A pool first tries its existing blocks and adds a heap only when none has room.
 * Allocations must be released before their pool, and the allocator must outlive its pools, since
 * they reach back through plain pointers. A process-wide table of injected failures can stand in
 * for native calls.
 */
#include "d3d12_memory_allocator.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace D3D12MA {

namespace {

constexpr UINT64 DefaultBlockSize = 64ull * 1024 * 1024;
constexpr UINT64 HeapAlignment = 64ull * 1024;

struct InjectedFailure {
    std::mutex mutex;
    HRESULT result[uint32_t(Call::COUNT)] = {};
    uint32_t count[uint32_t(Call::COUNT)] = {};
};

InjectedFailure &injected() {
    static InjectedFailure failure;
    return failure;
}

UINT64 alignUp(UINT64 value, UINT64 alignment) {
    // Rounds up by division, so the alignment need not be a power of two: 70000 at 65536 gives
    // 131072. Alignments of 0 and 1 return early, which also avoids dividing by zero.
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

} // namespace

HRESULT takeInjectedFailure(Call call) {
    InjectedFailure &failure = injected();
    std::lock_guard lock(failure.mutex);
    uint32_t &count = failure.count[uint32_t(call)];
    // After failNextCalls with a count of 2, two calls here return the stored result and the third
    // returns S_OK again.
    if (count == 0) {
        return S_OK;
    }
    count--;
    return failure.result[uint32_t(call)];
}

void failNextCalls(Call call, HRESULT result, uint32_t count) {
    InjectedFailure &failure = injected();
    std::lock_guard lock(failure.mutex);
    // A new request replaces what was left of an earlier one for the same call; counts do not add
    // up.
    failure.result[uint32_t(call)] = result;
    failure.count[uint32_t(call)] = count;
}

void Allocation::Release() {
    // The resource goes before its range, so the pool cannot hand out the space while this
    // allocation still holds its reference.
    rhi::releaseCom(resource_);
    // Committed allocations have no pool and therefore no range to return.
    if (pool_ != nullptr) {
        pool_->free(block_, offset_, size_);
    }
    delete this;
}

Pool::~Pool() {
    for (Block &block : blocks_) {
        rhi::releaseCom(block.heap);
    }
}

uint32_t Pool::GetBlockCount() const {
    return uint32_t(blocks_.size());
}

void Pool::Release() {
    delete this;
}

// Takes no lock itself: allocate calls it with the non-recursive mutex already held, and
// CreatePool calls it before anyone else has the pool.
HRESULT Pool::addBlock(UINT64 size) {
    HRESULT hr = takeInjectedFailure(Call::CreateHeap);
    if (FAILED(hr)) {
        return hr;
    }
    D3D12_HEAP_DESC heapDesc = {};
    heapDesc.SizeInBytes = size;
    heapDesc.Properties = desc_.HeapProperties;
    heapDesc.Alignment = 0;
    heapDesc.Flags = desc_.HeapFlags;
    Block block;
    block.size = size;
    hr = allocator_->device_->CreateHeap(&heapDesc, __uuidof(ID3D12Heap), reinterpret_cast<void **>(&block.heap));
    if (FAILED(hr)) {
        return hr;
    }
    // A new block starts as one free range covering the whole heap.
    block.freeRanges[0] = size;
    blocks_.push_back(std::move(block));
    return S_OK;
}

bool Pool::allocateIn(Block &block, const D3D12_RESOURCE_ALLOCATION_INFO &info, UINT64 &offset) {
    if ((desc_.Flags & POOL_FLAG_ALGORITHM_LINEAR) != 0) {
        // The linear algorithm only moves linearEnd forward. Bytes skipped for alignment are not
        // recorded and come back when the block is reset.
        const UINT64 start = alignUp(block.linearEnd, info.Alignment);
        if (start + info.SizeInBytes > block.size) {
            return false;
        }
        block.linearEnd = start + info.SizeInBytes;
        block.used++;
        offset = start;
        return true;
    }
    // First fit in offset order. With 256 KiB free from 64 KiB on, a 64 KiB request aligned to 128
    // KiB lands at 128 KiB and leaves two ranges: 64 KiB at 64 KiB and 128 KiB at 192 KiB.
    for (auto it = block.freeRanges.begin(); it != block.freeRanges.end(); ++it) {
        const UINT64 rangeStart = it->first;
        const UINT64 rangeEnd = it->first + it->second;
        const UINT64 start = alignUp(rangeStart, info.Alignment);
        if (start + info.SizeInBytes > rangeEnd) {
            continue;
        }
        // Erased before the remainders are stored, because the leading one reuses the key
        // rangeStart and would otherwise be erased with it.
        block.freeRanges.erase(it);
        if (start > rangeStart) {
            block.freeRanges[rangeStart] = start - rangeStart;
        }
        if (start + info.SizeInBytes < rangeEnd) {
            block.freeRanges[start + info.SizeInBytes] = rangeEnd - start - info.SizeInBytes;
        }
        block.used++;
        offset = start;
        return true;
    }
    return false;
}

HRESULT Pool::allocate(const D3D12_RESOURCE_ALLOCATION_INFO &info, uint32_t &blockIndex, UINT64 &offset) {
    std::lock_guard lock(mutex_);
    for (uint32_t i = 0; i < blocks_.size(); i++) {
        if (allocateIn(blocks_[i], info, offset)) {
            blockIndex = i;
            return S_OK;
        }
    }
    if (desc_.MaxBlockCount != 0 && blocks_.size() >= desc_.MaxBlockCount) {
        return E_OUTOFMEMORY;
    }
    const UINT64 blockSize = desc_.BlockSize != 0 ? desc_.BlockSize : allocator_->blockSize_;
    // A request larger than the usual block gets a heap of its own size: 100 MiB with 64 MiB
    // blocks creates a 100 MiB heap.
    HRESULT hr = addBlock(std::max(blockSize, alignUp(info.SizeInBytes, HeapAlignment)));
    if (FAILED(hr)) {
        return hr;
    }
    blockIndex = uint32_t(blocks_.size() - 1);
    return allocateIn(blocks_.back(), info, offset) ? S_OK : E_OUTOFMEMORY;
}

void Pool::free(uint32_t blockIndex, UINT64 offset, UINT64 size) {
    std::lock_guard lock(mutex_);
    Block &block = blocks_[blockIndex];
    block.used--;
    if ((desc_.Flags & POOL_FLAG_ALGORITHM_LINEAR) != 0) {
        // Freeing one linear allocation reclaims nothing while others remain; the block is reused
        // from offset 0 once the last is gone.
        if (block.used == 0) {
            block.linearEnd = 0;
        }
        return;
    }
    // The freed range is merged with its free neighbors so that large requests can fit again. With
    // 64 KiB free at 0 and at 128 KiB, freeing 64 KiB at 64 KiB leaves a single range of 192 KiB
    // at 0. Erasing the previous entry leaves the next iterator valid, as std::map guarantees.
    auto next = block.freeRanges.lower_bound(offset);
    if (next != block.freeRanges.begin()) {
        auto previous = std::prev(next);
        if (previous->first + previous->second == offset) {
            offset = previous->first;
            size += previous->second;
            block.freeRanges.erase(previous);
        }
    }
    if (next != block.freeRanges.end() && next->first == offset + size) {
        size += next->second;
        block.freeRanges.erase(next);
    }
    block.freeRanges[offset] = size;
}

Allocator::Allocator(const ALLOCATOR_DESC &desc)
    : device_(desc.pDevice), flags_(desc.Flags), blockSize_(desc.PreferredBlockSize != 0 ? desc.PreferredBlockSize : DefaultBlockSize) {
    device_->AddRef();
}

Allocator::~Allocator() {
    rhi::releaseCom(device_);
}

void Allocator::Release() {
    delete this;
}

HRESULT Allocator::CreateResource(const ALLOCATION_DESC *allocationDesc, const D3D12_RESOURCE_DESC *resourceDesc,
                                  D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE *optimizedClearValue,
                                  Allocation **allocation, REFIID riidResource, void **ppvResource) {
    *allocation = nullptr;
    if (ppvResource != nullptr) {
        *ppvResource = nullptr;
    }
    // An empty resource is invalid; vkd3d would pass it on to the driver.
    if (resourceDesc->Width == 0 || resourceDesc->Height == 0 || resourceDesc->DepthOrArraySize == 0) {
        return E_INVALIDARG;
    }
    auto *made = new (std::nothrow) Allocation();
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr;
    Pool *pool = allocationDesc->CustomPool;
    if (pool != nullptr) {
        const D3D12_RESOURCE_ALLOCATION_INFO info = device_->GetResourceAllocationInfo(0, 1, resourceDesc);
        // Direct3D 12 reports an invalid resource description through this size.
        if (info.SizeInBytes == UINT64_MAX) {
            delete made;
            return E_INVALIDARG;
        }
        hr = pool->allocate(info, made->block_, made->offset_);
        if (FAILED(hr)) {
            delete made;
            return hr;
        }
        made->pool_ = pool;
        made->size_ = info.SizeInBytes;
        // Borrowed from the pool, which keeps its heaps until it is destroyed.
        made->heap_ = pool->blocks_[made->block_].heap;
        hr = takeInjectedFailure(Call::CreatePlacedResource);
        if (SUCCEEDED(hr)) {
            hr = device_->CreatePlacedResource(made->heap_, made->offset_, resourceDesc, initialState, optimizedClearValue,
                                               __uuidof(ID3D12Resource), reinterpret_cast<void **>(&made->resource_));
        }
    } else {
        D3D12_HEAP_PROPERTIES heapProperties = {};
        heapProperties.Type = allocationDesc->HeapType;
        hr = takeInjectedFailure(Call::CreateCommittedResource);
        if (SUCCEEDED(hr)) {
            hr = device_->CreateCommittedResource(&heapProperties, allocationDesc->ExtraHeapFlags, resourceDesc, initialState,
                                                  optimizedClearValue, __uuidof(ID3D12Resource),
                                                  reinterpret_cast<void **>(&made->resource_));
        }
        if (SUCCEEDED(hr)) {
            made->size_ = resourceDesc->Width;
        }
    }
    if (FAILED(hr)) {
        // Release also undoes a half-finished placement: pool_ is already set by now, so the
        // reserved range returns to the pool.
        made->Release();
        return hr;
    }
    if (ppvResource != nullptr) {
        // Gives the caller a reference of its own, separate from the one the allocation holds.
        hr = made->resource_->QueryInterface(riidResource, ppvResource);
        if (FAILED(hr)) {
            made->Release();
            return hr;
        }
    }
    *allocation = made;
    return S_OK;
}

HRESULT Allocator::CreatePool(const POOL_DESC *poolDesc, Pool **pool) {
    *pool = nullptr;
    auto *made = new (std::nothrow) Pool(this, *poolDesc);
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    const UINT64 blockSize = poolDesc->BlockSize != 0 ? poolDesc->BlockSize : blockSize_;
    // Blocks made up front; if one fails, releasing the pool also releases the heaps created so
    // far.
    for (UINT i = 0; i < poolDesc->MinBlockCount; i++) {
        HRESULT hr = made->addBlock(blockSize);
        if (FAILED(hr)) {
            made->Release();
            return hr;
        }
    }
    *pool = made;
    return S_OK;
}

HRESULT CreateAllocator(const ALLOCATOR_DESC *desc, Allocator **allocator) {
    *allocator = nullptr;
    if (desc == nullptr || desc->pDevice == nullptr) {
        return E_INVALIDARG;
    }
    *allocator = new (std::nothrow) Allocator(*desc);
    return *allocator != nullptr ? S_OK : E_OUTOFMEMORY;
}

} // namespace D3D12MA
