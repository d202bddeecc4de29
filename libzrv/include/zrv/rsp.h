#pragma once
// Signal-processor tasks other than graphics run as native microcode
// functions over an emulated data memory; this is the bridge from the task
// thread to them, and the vector unit's reciprocal tables.
#include <cstdint>

#include "guestos/os_task.h"

namespace zrv::rsp {

enum class RspExitReason : int32_t {
    NormalEnd = 1,
    UnhandledJumpTarget = 3,
};

// A translated microcode: guest memory and the task's ucode address.
using RspUcodeFunc = RspExitReason(uint8_t* rdram, uint32_t ucode);

struct callbacks_t {
    using get_rsp_microcode_t = RspUcodeFunc*(const guestos::OSTask* task);
    get_rsp_microcode_t* get_rsp_microcode = nullptr;
};

inline constexpr uint32_t kDmemSize = 0x1000;
inline constexpr uint32_t kDmemTaskOffset = 0xFC0;  // the task record
inline constexpr uint32_t kDmemDataSize = 0xF80;    // the microcode data, from 0

// DMEM byte address a lives at index a ^ 3, so aligned words are host words.
alignas(16) extern uint8_t dmem[kDmemSize];
extern uint16_t rcp_table[512];
extern uint16_t rsq_table[512];

void set_callbacks(const callbacks_t& callbacks);
// Builds the two tables.
void init();
// Loads the task record and its microcode data into DMEM and runs the
// host's microcode for it; false (with a line on stderr) when there is none
// or it did not end normally.
bool run_task(uint8_t* rdram, const guestos::OSTask* task);

}  // namespace zrv::rsp
