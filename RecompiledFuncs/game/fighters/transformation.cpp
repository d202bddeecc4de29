// Changes of what a fighter is: the three transformation moves, the
// transformation that loads the new character and restarts the control
// routine, the graphics load that records a character for its player, and
// the restarts at per-character entries.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

bool is_player1(uint8_t* rdram, gpr object) {
    return MEM_W(0, fighter_object_p1) == S32(object);
}

// The companion effect, the sound, 16 ticks, then the transformation.
void transformation_move(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t character, bool extra_sound) {
    call1(rdram, ctx, func_8002A820, 30);
    call2(rdram, ctx, func_800054A8, 129, 0);
    call1(rdram, ctx, func_8005A88C, 16);
    if (extra_sound) {
        call2(rdram, ctx, func_800054A8, 14, 1);
    }
    call1(rdram, ctx, func_8003FA04, character);
}

// Restart at the word of `table` for the own character.
void per_character_restart(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    const int32_t entry = MEM_W(0, ADD32(table, MEM_HU(0x38, current_owner(rdram)) * 4));
    restart_current_process(rdram, ctx, entry);
}

}  // namespace

ZRV_FUNC void func_8003F944(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transformation_move(rdram, ctx, 22, true);
}

ZRV_FUNC void func_8003F98C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transformation_move(rdram, ctx, 31, false);
}

ZRV_FUNC void func_8003F9C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    transformation_move(rdram, ctx, 30, false);
}

// a0 = the new character; never returns (the control routine starts again).
ZRV_FUNC void func_8003FA04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t c = uint32_t(ctx->r4) & 0xFFFF;
    const gpr p = current_process(rdram);
    const gpr own = current_owner(rdram);
    const bool player1 = is_player1(rdram, own);
    const int32_t current = player1 ? choice_p1 : choice_p2;
    if (c != 22) {
        MEM_H(0, player1 ? int32_t(0x8016993C) : int32_t(0x80169BE0)) = MEM_HU(0, current);
    }
    MEM_H(0x38, player1 ? own : gpr(MEM_W(0, fighter_object_p2))) = c;
    MEM_H(0, current) = c;
    const uint32_t variants = MEM_HU(0, announcing);
    uint32_t variant = 0;
    if (player1 && (variants & 0x00FF) != 0) {
        variant = 1;
    } else if (!player1 && (variants & 0xFF00) != 0) {
        variant = 2;
    }
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) & ~0x0200u;
    MEM_H(GameProcess::control_bits, p) = MEM_HU(GameProcess::control_bits, p) & ~0x0800u;
    if (variant != 0) {
        call2(rdram, ctx, func_8000F6DC, c, variant - 1);
    } else {
        call2(rdram, ctx, func_8003FBDC, c, 0);
    }
    func_8000FD28(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    func_8000419C(rdram, ctx);
    func_8000F978(rdram, ctx);
    MEM_H(GameProcess::floor, p) = MEM_H(0x18, own);
    call2(rdram, ctx, func_8000F910, 0, 0);
    call1(rdram, ctx, func_8000D408, own);
    MEM_W(0x24, own) = MEM_W(0x24, own) & ~0x20;
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    call1(rdram, ctx, func_8005A88C, 8);
    call2(rdram, ctx, func_8000D98C, 5, 13);
    call1(rdram, ctx, func_8005A88C, 32);
    MEM_H(GameProcess::resume_code, p) = 0;
    restart_current_process(rdram, ctx, player_routine);
}

// a0 = character, a1 = graphics variant (3: the shifted buffer): loads the
// character's graphics and records it in the player's halfwords.
ZRV_FUNC void func_8003FBDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t c = uint32_t(ctx->r4) & 0xFFFF;
    const uint32_t variant = uint32_t(ctx->r5) & 0xFFFF;
    const gpr own = current_owner(rdram);
    if (variant == 3) {
        const gpr buffer = MEM_W(0x5C, own);
        MEM_W(0x5C, own) = ADD32(buffer, 0x800);
        MEM_W(0x58, own) = ADD32(buffer, 0x900);
    }
    ctx->r4 = c;
    ctx->r5 = variant;
    ctx->r6 = MEM_W(0x5C, own);
    ctx->r7 = 0;
    func_80005E94(rdram, ctx);
    const bool player1 = is_player1(rdram, own);
    MEM_H(0, player1 ? int32_t(0x8016993A) : int32_t(0x80169BD8)) = c;
    MEM_H(0, player1 ? int32_t(0x80169980) : int32_t(0x80169C50)) = c;
}

// Restart at the own character's entry of the table 0x800A7E60. It holds
// characters 0-29; for 30 and 31 the words past it are read as they are.
ZRV_FUNC void func_8003FF30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    per_character_restart(rdram, ctx, int32_t(0x800A7E60));
}

// Restart at the own character's entry of the table 0x800A7ED8.
ZRV_FUNC void func_8003FF90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    per_character_restart(rdram, ctx, int32_t(0x800A7ED8));
}
