#pragma once
// A small game in the translated form: a scheduler and three processes that
// sleep for different lengths, end, and restart themselves by exec. Shared
// by the scheduler test and the synthetic game program.
#include <cstdint>
#include <string>

#include "zrv/context.h"

namespace scheduler_game {

// Guest addresses of the translated functions (inside the main section of
// the synthetic game).
inline constexpr uint32_t kFuncA = 0x80001400;
inline constexpr uint32_t kFuncB = 0x80001500;
inline constexpr uint32_t kFuncC = 0x80001600;
inline constexpr uint32_t kFuncScheduler = 0x80001700;
inline constexpr uint32_t kSchedulerBlock = 0x8014C338;
inline constexpr int kFrames = 600;

extern "C" {
void sg_proc_a(uint8_t* rdram, zrv_context* ctx);
void sg_proc_b(uint8_t* rdram, zrv_context* ctx);
void sg_proc_c(uint8_t* rdram, zrv_context* ctx);
// One pass: every process whose frame counter runs down to 0 runs.
void sg_scheduler(uint8_t* rdram, zrv_context* ctx);
}

// The process records, blocks and active list in guest memory.
void set_up(uint8_t* rdram);

// What the processes did: "A<n>", "B<n>", "S0" (C starts), "C<n>", and what
// the caller adds between frames.
std::string& run_log();

// The same rules without fibers, for `frames` passes with "| " after each;
// `restarts` counts C's restarts by exec.
std::string model_log(int frames, int* restarts);

// Frames on which C restarts (and one fiber is created).
inline bool is_restart_frame(int frame) {
    return frame > 0 && frame % 15 == 0;
}

}  // namespace scheduler_game
