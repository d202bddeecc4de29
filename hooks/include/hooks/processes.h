#pragma once
// The game's cooperative processes on fibers of the guest thread that runs
// them. The hooks themselves are declared in hooks/hook_points.h.
//
// A process block in guest memory holds ra, sp, fp, gp and s0-s7 as words
// (offsets 0 to 44). A switch to a block whose ra and sp still hold what its
// fiber saved resumes that fiber; otherwise a new fiber starts at the
// block's ra. Fibers of ended processes are deleted by the next fiber that
// runs, never by themselves, and without unwinding their stacks.
#include <cstddef>
#include <cstdint>

namespace hooks::processes {

inline constexpr size_t kProcessStackSize = 0x40000;

// Block layout.
inline constexpr uint32_t kBlockRa = 0;
inline constexpr uint32_t kBlockSp = 4;
inline constexpr uint32_t kBlockFp = 8;
inline constexpr uint32_t kBlockGp = 12;
inline constexpr uint32_t kBlockS0 = 16;  // s0 to s7, up to offset 44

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
