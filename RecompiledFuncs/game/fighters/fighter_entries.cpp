// The entries at which a fighter's process starts: the start of a
// controller-steered fighter, the pre-fight wait turned away from the
// opponent, and the change into a random other character. Each ends in the
// control routine with command 0.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

void to_control_routine(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::resume_code, current_process(rdram)) = 0;
    restart_current_process(rdram, ctx, player_routine);
}

// Whether an active process of `id` has `object` as its own object.
bool process_of(uint8_t* rdram, uint32_t id, gpr object) {
    for (gpr r = MEM_W(0, process_active_list); r != 0; r = MEM_W(0, r)) {
        if (MEM_HU(GameProcess::kind, r) == id && MEM_W(GameProcess::owner, r) == S32(object)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Start of a controller-steered fighter's process.
ZRV_FUNC void func_8003C010(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | kControlPlayer;
    func_8003F6A0(rdram, ctx);
    to_control_routine(rdram, ctx);
}

// The pre-fight wait: turned away from the opponent until control is on.
ZRV_FUNC void func_8003C084(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006C3B0(rdram, ctx);
    call2(rdram, ctx, func_8003DA3C, current_owner(rdram), held_hit_areas);
    for (;;) {
        func_8000FAC0(rdram, ctx);
        for (;;) {
            call1(rdram, ctx, func_8005A88C, 1);
            func_8006CD70(rdram, ctx);
            if (uint32_t(ctx->r2) == 0x8000) {
                func_80076414(rdram, ctx);
                break;
            }
            func_8000E184(rdram, ctx);
            if (MEM_HU(0, selection_active) != 0) {
                to_control_routine(rdram, ctx);
                return;
            }
        }
    }
}

// The change into a random other character (0-25).
ZRV_FUNC void func_8003C16C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr own = current_owner(rdram);
    uint32_t n;
    do {
        call1(rdram, ctx, func_8006E490, 26);
        n = uint32_t(ctx->r2 - 1) & 0xFFFF;
    } while (n == MEM_HU(0x38, own));
    MEM_H(0x38, own) = n;
    const bool player1 = MEM_W(0, fighter_object_p1) == S32(own);
    MEM_H(0, player1 ? int32_t(0x80169980) : int32_t(0x80169C50)) = n;
    MEM_H(0, player1 ? choice_p1 : choice_p2) = n;
    call2(rdram, ctx, func_8003FBDC, n, 0);
    const gpr p = current_process(rdram);
    uint32_t flags = MEM_HU(GameProcess::control_bits, p) & ~0x0A00u;
    MEM_H(GameProcess::control_bits, p) = flags | (n == 12 ? 0x0200 : 0);
    if ((n == 14 || n == 22) && !process_of(rdram, 28, own)) {
        call1(rdram, ctx, func_8002A820, 31);
    }
    func_8000419C(rdram, ctx);
    ctx->r4 = int32_t(0x80169B72);
    ctx->r5 = 160;
    ctx->r6 = 23;
    ctx->r7 = MEM_HU(0, clock_units);
    func_800034BC(rdram, ctx);
    ctx->r4 = int32_t(0x80169B6C);
    ctx->r5 = 149;
    ctx->r6 = 23;
    ctx->r7 = MEM_HU(0, round_stage);
    func_800034BC(rdram, ctx);
    call2(rdram, ctx, func_800054A8, n, 1);
    MEM_W(0x24, own) = MEM_W(0x24, own) & ~0x20;
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) | 0x0020;
    func_8000F9B0(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    func_8000F978(rdram, ctx);
    MEM_H(GameProcess::floor, p) = MEM_H(0x18, own);
    to_control_routine(rdram, ctx);
}
