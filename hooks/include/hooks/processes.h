#pragma once
// The game's cooperative processes on fibers of the guest thread that runs
// them. The hooks themselves are declared in hooks/hook_points.h.
//
// A process block in guest memory holds ra, sp, fp, gp and s0-s7 as words
// (offsets 0 to 44). A switch to a block whose ra and sp still hold what its
// fiber saved resumes that fiber; otherwise a new fiber starts at the
// block's ra. Fibers of ended processes are deleted by the next fiber that
// runs, never by themselves, and without unwinding their stacks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "guestmem/guest_memory.h"
#include "zrv/context.h"

namespace hooks::processes {

inline constexpr size_t kProcessStackSize = 0x40000;

// Block layout.
inline constexpr uint32_t kBlockRa = 0;
inline constexpr uint32_t kBlockSp = 4;
inline constexpr uint32_t kBlockFp = 8;
inline constexpr uint32_t kBlockGp = 12;
inline constexpr uint32_t kBlockS0 = 16;  // s0 to s7, up to offset 44

// A block whose twelve words lie in the read/write part of guest memory.
inline bool block_in_memory(uint32_t block) {
    return zrv::guest_offset(block) <= zrv::kGuestMemorySize - 48;
}

namespace detail {
using u32x4 = uint32_t __attribute__((vector_size(16)));

// The low words of two neighbouring registers and of the two after them.
inline u32x4 low_words(const gpr* first) {
    u32x4 a, b;
    std::memcpy(&a, first, sizeof(a));
    std::memcpy(&b, first + 2, sizeof(b));
    return __builtin_shufflevector(a, b, 0, 2, 4, 6);
}

static_assert(std::endian::native == std::endian::little, "a register's low word comes first");
static_assert(offsetof(zrv_context, r23) - offsetof(zrv_context, r16) == 7 * sizeof(gpr) &&
              offsetof(zrv_context, r31) - offsetof(zrv_context, r28) == 3 * sizeof(gpr));
static_assert(kBlockRa == 0 && kBlockSp == 4 && kBlockFp == 8 && kBlockGp == 12 && kBlockS0 == 16);
}  // namespace detail

// Writes ra, sp, fp, gp and s0 to s7 of ctx (low words) into a block in
// memory as three 16-byte runs: what every switch stores.
[[gnu::always_inline]] inline void store_block_runs(uint8_t* rdram, const zrv_context* ctx, uint32_t block) {
    using detail::low_words;
    using detail::u32x4;
    uint8_t* at = rdram + zrv::guest_offset(block);
    const u32x4 r28_r31 = low_words(&ctx->r28);
    const u32x4 head = __builtin_shufflevector(r28_r31, r28_r31, 3, 1, 2, 0);  // ra, sp, fp, gp
    const u32x4 s0_s3 = low_words(&ctx->r16);
    const u32x4 s4_s7 = low_words(&ctx->r20);
    std::memcpy(at, &head, 16);
    std::memcpy(at + 16, &s0_s3, 16);
    std::memcpy(at + 32, &s4_s7, 16);
}

// What the calling thread's table holds now (for diagnostics and tests).
struct ProcessStats {
    size_t fibers_created;  // on this thread, since it started
    size_t fibers_deleted;
    size_t records;         // process records alive, the thread's own one left out
    size_t finished;        // records waiting to be deleted
    uint32_t current_block; // block of the running record; 0 for none
    bool current_is_own;    // the thread's initial fiber runs
    size_t cached_blocks;   // blocks whose records the switch's block cache holds
};
ProcessStats process_stats();

// "[procs] start block" lines for every new fiber; read from
// ZRV_TRACE_PROCS when the program starts, settable for tests.
bool trace_procs_enabled();
void set_trace_procs(bool on);

}  // namespace hooks::processes
