#pragma once
// The game's restart of its own process: the block (record + 8) takes the
// entry as its return address and the empty stack (record + 0x3A0) as sp
// and fp, and the process exec starts it afresh; the caller's run ends.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

namespace recompiled::game {

inline void restart_current_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    const gpr record = MEM_W(0, data::process_current);
    MEM_W(data::GameProcess::block_ra, record) = entry;
    MEM_W(data::GameProcess::block_sp, record) = ADD32(record, data::GameProcess::stack_top);
    MEM_W(data::GameProcess::block_fp, record) = ADD32(record, data::GameProcess::stack_top);
    ctx->r4 = ADD32(record, data::GameProcess::block);
    process_exec(rdram, ctx);
}

// The same with the block's third word (saved fp) set to `fp`, as a few
// screens do with a value a call left in a register.
inline void restart_current_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry, int32_t fp) {
    const gpr record = MEM_W(0, data::process_current);
    MEM_W(data::GameProcess::block_ra, record) = entry;
    MEM_W(data::GameProcess::block_sp, record) = ADD32(record, data::GameProcess::stack_top);
    MEM_W(data::GameProcess::block_fp, record) = fp;
    ctx->r4 = ADD32(record, data::GameProcess::block);
    process_exec(rdram, ctx);
}

}  // namespace recompiled::game
