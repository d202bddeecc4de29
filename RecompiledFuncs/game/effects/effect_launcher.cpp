// The effect launcher: effects are processes of id 0x201 started by number
// from the routine table 0x800A7FE0, within a budget of 39 live effect
// processes (ids 0x201 and 0x114) counted on the active list.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kEffectRoutines = int32_t(0x800A7FE0);
constexpr int32_t kDoubling1 = int32_t(0x80169F48);
constexpr int32_t kDoubling2 = int32_t(0x80257666);
constexpr uint32_t kEffectCount = 17;
constexpr int32_t kBudget = 39;

// One effect process at `entry`; the new record takes the caller's +0x3BC.
void create_effect(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    call2(rdram, ctx, func_8005A380, 0x201, entry);
    if (ctx->r2 != 0) {
        MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, MEM_W(0, process_current));
    }
}

}  // namespace

// v0 = 0x8000 while fewer than 39 effect processes are active, else 0x4000.
ZRV_FUNC void func_800428C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int16_t count = 0;
    for (gpr r = MEM_W(0, process_active_list); r != 0; r = MEM_W(0, r)) {
        const uint32_t id = MEM_HU(GameProcess::kind, r);
        if (id == 0x201 || id == 0x114) {
            count = int16_t(count + 1);
        }
    }
    ctx->r2 = count < kBudget ? 0x8000 : 0x4000;
}

// Starts effect a0 (low halfword, 0-16), twice while a doubling halfword is
// 1; the second copy is not budgeted.
ZRV_FUNC void func_80042934(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
    if (MEM_H(0, effects_off) != 0 || n >= kEffectCount) {
        return;
    }
    func_800428C0(rdram, ctx);
    if (uint32_t(ctx->r2) != 0x8000) {
        return;
    }
    const int32_t entry = MEM_W(0, ADD32(kEffectRoutines, 4 * n));
    create_effect(rdram, ctx, entry);
    if (MEM_H(0, kDoubling1) == 1 || MEM_H(0, kDoubling2) == 1) {
        create_effect(rdram, ctx, entry);
    }
}
