// A small memory allocator for the Direct3D 12 back end: committed resources
// for everything outside a pool, and pools of heaps into which resources are
// placed.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "rhi/d3d12.h"

namespace D3D12MA {

enum ALLOCATOR_FLAGS : uint32_t {
    ALLOCATOR_FLAG_NONE = 0x0,
    ALLOCATOR_FLAG_SINGLETHREADED = 0x1,
    ALLOCATOR_FLAG_ALWAYS_COMMITTED = 0x2,
    ALLOCATOR_FLAG_DEFAULT_POOLS_NOT_ZEROED = 0x4,
    ALLOCATOR_FLAG_MSAA_TEXTURES_ALWAYS_COMMITTED = 0x8,
    ALLOCATOR_FLAG_DONT_PREFER_SMALL_BUFFERS_COMMITTED = 0x10,
};

enum ALLOCATION_FLAGS : uint32_t {
    ALLOCATION_FLAG_NONE = 0x0,
    ALLOCATION_FLAG_COMMITTED = 0x1,
};

enum POOL_FLAGS : uint32_t {
    POOL_FLAG_NONE = 0x0,
    POOL_FLAG_ALGORITHM_LINEAR = 0x1,
};

struct ALLOCATOR_DESC {
    uint32_t Flags = ALLOCATOR_FLAG_NONE;
    ID3D12Device *pDevice = nullptr;
    // 0: 64 MiB blocks.
    UINT64 PreferredBlockSize = 0;
    const void *pAllocationCallbacks = nullptr;
    // The adapter's index in the adapter list.
    int Adapter = -1;
};

struct ALLOCATION_DESC {
    uint32_t Flags = ALLOCATION_FLAG_NONE;
    D3D12_HEAP_TYPE HeapType = D3D12_HEAP_TYPE_DEFAULT;
    D3D12_HEAP_FLAGS ExtraHeapFlags = D3D12_HEAP_FLAG_NONE;
    Pool *CustomPool = nullptr;
    void *pPrivateData = nullptr;
};

struct POOL_DESC {
    uint32_t Flags = POOL_FLAG_NONE;
    D3D12_HEAP_PROPERTIES HeapProperties = {};
    D3D12_HEAP_FLAGS HeapFlags = D3D12_HEAP_FLAG_NONE;
    // 0: the allocator's block size.
    UINT64 BlockSize = 0;
    UINT MinBlockCount = 0;
    // 0: no limit.
    UINT MaxBlockCount = 0;
};

// Native creating calls of the back end, for tests that need one to fail.
enum class Call : uint32_t { CreateCommittedResource, CreatePlacedResource, CreateHeap, CreateQueryHeap, CreateDescriptorHeap, COUNT };
// The next `count` calls of `call` fail with `result` instead of running.
void failNextCalls(Call call, HRESULT result, uint32_t count = 1);
// The failure to report in place of the call, or S_OK to make it.
HRESULT takeInjectedFailure(Call call);

class Allocation {
public:
    ID3D12Resource *GetResource() const { return resource_; }
    ID3D12Heap *GetHeap() const { return heap_; }
    UINT64 GetOffset() const { return offset_; }
    UINT64 GetSize() const { return size_; }
    // Releases the allocation's reference to the resource and returns its
    // range to the pool.
    void Release();

private:
    friend class Allocator;
    friend class Pool;
    ID3D12Resource *resource_ = nullptr;
    ID3D12Heap *heap_ = nullptr;
    Pool *pool_ = nullptr;
    uint32_t block_ = 0;
    UINT64 offset_ = 0;
    UINT64 size_ = 0;
};

class Pool {
public:
    const POOL_DESC &GetDesc() const { return desc_; }
    uint32_t GetBlockCount() const;
    void Release();

private:
    friend class Allocator;
    friend class Allocation;
    struct Block {
        ID3D12Heap *heap = nullptr;
        UINT64 size = 0;
        // Free ranges by offset; the linear algorithm only ever takes the
        // space after the last range in use.
        std::map<uint64_t, uint64_t> freeRanges;
        UINT64 linearEnd = 0;
        uint32_t used = 0;
    };

    Pool(Allocator *allocator, const POOL_DESC &desc) : allocator_(allocator), desc_(desc) {}
    ~Pool();
    HRESULT addBlock(UINT64 size);
    HRESULT allocate(const D3D12_RESOURCE_ALLOCATION_INFO &info, uint32_t &block, UINT64 &offset);
    bool allocateIn(Block &block, const D3D12_RESOURCE_ALLOCATION_INFO &info, UINT64 &offset);
    void free(uint32_t block, UINT64 offset, UINT64 size);

    Allocator *allocator_;
    POOL_DESC desc_;
    std::vector<Block> blocks_;
    std::mutex mutex_;
};

class Allocator {
public:
    HRESULT CreateResource(const ALLOCATION_DESC *allocationDesc, const D3D12_RESOURCE_DESC *resourceDesc,
                           D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE *optimizedClearValue,
                           Allocation **allocation, REFIID riidResource, void **ppvResource);
    HRESULT CreatePool(const POOL_DESC *poolDesc, Pool **pool);
    ID3D12Device *GetDevice() const { return device_; }
    void Release();

private:
    friend HRESULT CreateAllocator(const ALLOCATOR_DESC *desc, Allocator **allocator);
    friend class Pool;
    Allocator(const ALLOCATOR_DESC &desc);
    ~Allocator();

    ID3D12Device *device_;
    uint32_t flags_;
    UINT64 blockSize_;
};

HRESULT CreateAllocator(const ALLOCATOR_DESC *desc, Allocator **allocator);

} // namespace D3D12MA
