#pragma once
// Virtual memory: stands for VirtualAlloc/VirtualProtect/VirtualFree/VirtualQuery.
#include <cstddef>
#include <cstdint>

namespace platform {

// Reserves (and, as on Windows' MEM_RESERVE|MEM_COMMIT with PAGE_NOACCESS,
// commits lazily) a range with no access. Null on failure.
void* reserve_no_access(size_t size);

// VirtualProtect(PAGE_READWRITE) / PAGE_NOACCESS over a page-aligned range.
bool protect_read_write(void* base, size_t size);
bool protect_no_access(void* base, size_t size);

// Overwrites bytes of loaded code (VirtualProtect to PAGE_EXECUTE_READWRITE
// and back): the pages holding them are made read-write-execute, since
// other threads may be running code there, written, then made
// read-execute again. False when the protection can't be changed.
bool write_code(void* address, const void* bytes, size_t size);

// VirtualFree(MEM_RELEASE), except that the address range stays reserved with
// no access: a late access from a thread still running faults (and is
// recognised by the fault handler) instead of touching memory reused by a
// later allocation. The pages themselves are given back to the system.
bool release(void* base, size_t size);

// A range that reads as zeros and takes no writes, holding no memory until
// parts of it are made writable with protect_read_write. Unlike the ranges
// above it is not known to query_region. Null on failure.
void* reserve_zeroed(size_t size);
// Gives back the pages of a page-aligned part of such a range, which reads
// as zeros and takes no writes again.
bool reset_zeroed(void* base, size_t size);
// Frees the addresses of a range from reserve_zeroed.
bool unreserve(void* base, size_t size);

enum class RegionState : uint32_t {
    Free = 0x10000,      // MEM_FREE: released (or never ours)
    Reserved = 0x2000,   // MEM_RESERVE
    Committed = 0x1000,  // MEM_COMMIT
};

enum class RegionProtect : uint32_t {
    NoAccess = 0x01,   // PAGE_NOACCESS
    ReadOnly = 0x02,   // PAGE_READONLY
    ReadWrite = 0x04,  // PAGE_READWRITE
};

struct RegionInfo {
    RegionState state;
    RegionProtect protect;
};

// VirtualQuery for ranges made by this layer. Safe to call from a signal
// handler (no allocation, no locks). False when the address is in no range
// this layer reserved.
bool query_region(const void* address, RegionInfo* out);

size_t page_size();

}  // namespace platform
