// The throw protocol between two processes: the thrower seizes the
// opponent, whose main process waits in the hold loop while the thrower
// animates both, and releases it into a flight routine; a thrower whose
// action code changes before the release frees the opponent.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kThrowScripts = int32_t(0x800A7F98);  // u16 per thrower's character
constexpr int32_t kBonusGate = int32_t(0x80169A18);     // u16 per player
constexpr int32_t kHoldCode = 0x504;
constexpr int32_t kSeizeBonus = 1164;
constexpr int32_t kGrabScript = 35;

// +0x444 = the address of script `number` of the opponent's character,
// +0x440 = the opponent's object.
void note_opponent_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr number) {
    ctx->r4 = 0;
    ctx->r5 = number;
    func_8006D8D0(rdram, ctx);
    MEM_W(GameProcess::param_table, current(rdram)) = S32(ctx->r2);
    MEM_W(GameProcess::budget, current(rdram)) = MEM_W(GameProcess::opponent, current(rdram));
}

}  // namespace

// a0 = flight routine: the opponent's process restarts there, its script
// cursor at the noted script.
ZRV_FUNC void func_80042580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = S32(ctx->r4);
    ctx->r4 = 0;
    func_8006D730(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, opponent_process(rdram)) = MEM_W(GameProcess::param_table, current(rdram));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = action code: the caller's code, and the opponent held in the hold
// loop waiting on it.
ZRV_FUNC void func_800425B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    MEM_H(GameProcess::action_code, current(rdram)) = S32(ctx->r16);
    ctx->r4 = 1;
    ctx->r5 = S64(hold_loop_entry);
    func_8006D730(rdram, ctx);
    MEM_W(GameProcess::param_table, opponent_process(rdram)) = S32(ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The seized opponent's process: once a tick, until the thrower's action
// code is no longer the one held on; then back on its ground level and to
// its neutral state. Never returns.
ZRV_FUNC void func_80042600(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800704EC(rdram, ctx);
    do {
        sleep(rdram, ctx, 1);
    } while (MEM_HU(GameProcess::action_code, opponent_process(rdram)) == U32(MEM_W(GameProcess::param_table, current(rdram))));
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, current(rdram));
    end_action(rdram, ctx);
}

// a0 = ticks per frame: the grab script run to its end.
ZRV_FUNC void func_80042668(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    select_animation(rdram, ctx, 0, kGrabScript);
    play_to_end(rdram, ctx, S32(ctx->r16));
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = own object: the seizure with the thrower character's script for
// the opponent, the bonus, the opponent turned and its combo ended.
ZRV_FUNC void func_80042698(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4);
    func_80042878(rdram, ctx);
    ctx->r4 = S32(ctx->r16);
    func_80050420(rdram, ctx);
    func_800704EC(rdram, ctx);
    const int32_t player = U32(ctx->r16) == U32(MEM_W(0, fighter_object_p1)) ? 0 : 1;
    if (MEM_HU(0, ADD32(kBonusGate, player * 2)) == 0) {
        ctx->r4 = kSeizeBonus;
        ctx->r5 = player;
        func_8006C580(rdram, ctx);
    }
    func_8006D288(rdram, ctx);
    note_opponent_script(rdram, ctx, MEM_HU(0, ADD32(kThrowScripts, MEM_HU(GameObject::character, ctx->r16) * 2)));
    select_animation(rdram, ctx, 0, kGrabScript);
    ctx->r17 = current(rdram);
    const gpr opponent = MEM_W(GameProcess::opponent, ctx->r17);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r17);
    ctx->r4 = opponent;
    func_8006D1CC(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    MEM_W(GameObject::flags, MEM_W(GameProcess::opponent, ctx->r17)) = S32(U32(MEM_W(GameObject::flags, MEM_W(GameProcess::opponent, ctx->r17))) & ~0x20u);
    MEM_W(0, process_current) = S32(ctx->r17);
    ctx->r4 = kHoldCode;
    func_800425B4(rdram, ctx);
    if (MEM_W(0, option_flags) & 2) {
        ctx->r4 = 50;
        func_8002A820(rdram, ctx);
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// a0 = own object, a1 = own script of the second table, a2 = the
// opponent's script: the plain seizure (no sound, bonus or turn).
ZRV_FUNC void func_800427D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r5);
    ctx->r17 = int16_t(ctx->r6);
    func_800504A0(rdram, ctx);
    func_800704EC(rdram, ctx);
    func_8006D288(rdram, ctx);
    note_opponent_script(rdram, ctx, ctx->r17);
    select_animation(rdram, ctx, 1, S32(ctx->r16));
    ctx->r4 = kHoldCode;
    func_800425B4(rdram, ctx);
    MEM_H(0, hold_countdown) = 48;
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// A random sound of the own character's group 3.
ZRV_FUNC void func_80042878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 3;
    func_80004FE4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A random sound of the own character's group 4.
ZRV_FUNC void func_80042898(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 4;
    func_80004FE4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
