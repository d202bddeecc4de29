/*
 * Reserves address ranges, changes their access rights, and answers what state an address is in.
 * reserve_no_access enters each range in a fixed table of atomics, release marks it there, and
 * query_region looks the address up and reads its current rights from /proc/self/maps, without
 * locks or heap use. The zeroed reservations are a separate set of calls that do not use the
 * table. write_code patches bytes into executable pages.
 */
#include "platform/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace platform {
namespace {

// The ranges this layer reserved (a handful at most: guest memory, tests),
// in a fixed table that the fault handler reads without locks.
struct Range {
    // Zero marks a free slot; any other value means that the size is already filled in.
    std::atomic<uintptr_t> base{0};
    std::atomic<size_t> size{0};
    // Set once the range was given up while its addresses stay reserved.
    std::atomic<bool> released{false};
};

constexpr int kMaxRanges = 64;
Range g_ranges[kMaxRanges];

Range* find_range(const void* address) {
    auto a = reinterpret_cast<uintptr_t>(address);
    for (auto& r : g_ranges) {
        uintptr_t b = r.base.load(std::memory_order_acquire);
        // Subtracting after a >= b avoids the overflow that b + size could have at the top of the
        // address space.
        if (b != 0 && a >= b && a - b < r.size.load(std::memory_order_relaxed)) {
            return &r;
        }
    }
    return nullptr;
}

void track(void* base, size_t size) {
    for (auto& r : g_ranges) {
        uintptr_t expected = 0;
        if (r.base.load() == 0) {
            // Size and flag are stored before the base, because a reader takes a nonzero base as a
            // sign that the entry is complete.
            r.size.store(size);
            r.released.store(false);
            if (r.base.compare_exchange_strong(expected, reinterpret_cast<uintptr_t>(base))) {
                return;
            }
        }
    }
    // Table full: the range works, it is just not known to query_region.
}

// Stops at the first character that is not a lower-case hex digit and leaves p on it;
// read_protection counts on this to step over the separator.
uintptr_t parse_hex(const char*& p) {
    uintptr_t v = 0;
    for (;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') v = v * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f') v = v * 16 + uintptr_t(c - 'a' + 10);
        else return v;
    }
}

// The protection of the mapping holding the address, from /proc/self/maps,
// read with plain system calls into a fixed buffer (signal-safe).
bool read_protection(uintptr_t address, RegionProtect* out) {
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buf[8192];
    size_t have = 0;
    bool found = false;
    for (;;) {
        // One byte is kept back for the terminating zero.
        ssize_t n = read(fd, buf + have, sizeof(buf) - 1 - have);
        if (n <= 0) break;
        have += size_t(n);
        buf[have] = 0;
        char* line = buf;
        char* nl;
        while ((nl = static_cast<char*>(memchr(line, '\n', have - size_t(line - buf)))) != nullptr) {
            const char* p = line;
            uintptr_t lo = parse_hex(p);
            ++p;  // '-'
            uintptr_t hi = parse_hex(p);
            ++p;  // ' '
            if (address >= lo && address < hi) {
                // The rights read like "rw-p". Write access decides first, then read; "r-xp"
                // therefore counts as ReadOnly.
                bool r = p[0] == 'r', w = p[1] == 'w';
                *out = w ? RegionProtect::ReadWrite : r ? RegionProtect::ReadOnly : RegionProtect::NoAccess;
                found = true;
                break;
            }
            line = nl + 1;
        }
        if (found) break;
        // The unfinished last line moves to the front, and the next read continues it.
        size_t rest = have - size_t(line - buf);
        memmove(buf, line, rest);
        have = rest;
        if (have == sizeof(buf) - 1) have = 0;  // overlong line: drop it
    }
    close(fd);
    return found;
}

}  // namespace

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void* reserve_no_access(size_t size) {
    void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        return nullptr;
    }
    // Only ranges from here are known to query_region.
    track(p, size);
    return p;
}

bool protect_read_write(void* base, size_t size) {
    return mprotect(base, size, PROT_READ | PROT_WRITE) == 0;
}

bool protect_no_access(void* base, size_t size) {
    return mprotect(base, size, PROT_NONE) == 0;
}

bool release(void* base, size_t size) {
    // Keep the addresses reserved; drop the pages and every access right.
    if (mmap(base, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) == MAP_FAILED) {
        return false;
    }
    if (Range* r = find_range(base)) {
        r->released.store(true, std::memory_order_release);
    }
    return true;
}

// Read-only pages that read as zero; writing needs protect_read_write first.
void* reserve_zeroed(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool reset_zeroed(void* base, size_t size) {
    // MAP_FIXED puts a fresh mapping over the old one at the same address, so what was written is
    // dropped and the range is read-only again.
    return mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0) != MAP_FAILED;
}

bool unreserve(void* base, size_t size) {
    return munmap(base, size) == 0;
}

bool query_region(const void* address, RegionInfo* out) {
    Range* r = find_range(address);
    if (r == nullptr) {
        return false;
    }
    // Checked before the maps file, where a released range would look the same as one that is
    // merely without access.
    if (r->released.load(std::memory_order_acquire)) {
        *out = {RegionState::Free, RegionProtect::NoAccess};
        return true;
    }
    // Remains the answer if the maps file cannot be read.
    RegionProtect prot = RegionProtect::NoAccess;
    read_protection(reinterpret_cast<uintptr_t>(address), &prot);
    *out = {RegionState::Committed, prot};
    return true;
}

bool write_code(void* address, const void* bytes, size_t size) {
    const uintptr_t page = page_size();
    // Rights apply to whole pages, so the range is widened: with 4096-byte pages, 4 bytes at
    // 0x1ffe give 0x1000 to 0x3000, two pages.
    const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    void* base = reinterpret_cast<void*>(start);
    // Execution stays allowed during the write, since other code in the same pages may be running.
    if (mprotect(base, end - start, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
        return false;
    }
    std::memcpy(address, bytes, size);
    // Makes sure the processor does not run stale instructions from its cache.
    __builtin___clear_cache(static_cast<char*>(address), static_cast<char*>(address) + size);
    return mprotect(base, end - start, PROT_READ | PROT_EXEC) == 0;
}

}  // namespace platform
