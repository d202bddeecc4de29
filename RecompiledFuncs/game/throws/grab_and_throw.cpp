// The grab-and-throw move (state code 272): a reach that seizes the
// opponent, a held pair of animations while it shakes, and a throw into a
// short flight that deals the damage; a miss, characters 30 and 31 or a
// guarded grab recoil. With the thrown fighter's routine.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcFlightHook = 0x438;
constexpr int32_t kProcHeldObject = 0x440;
constexpr int32_t kProcHeldScript = 0x444;
constexpr uint32_t kHidden = 0x20;
constexpr int32_t kThrown = int32_t(0x80074B90);
constexpr uint32_t kState = 272;
constexpr uint32_t kMove = 16;

void recoil(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_80074B24(rdram, ctx);
}

}  // namespace

// The move. Never returns.
ZRV_FUNC void func_8007494C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = kState;
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    func_8000536C(rdram, ctx);
    MEM_H(GameProcess::move_slot, current(rdram)) = kMove;
    ctx->r4 = 1;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = 2;
    ctx->r5 = 3;
    func_8000E0C0(rdram, ctx);
    ctx->r4 = 1;
    func_8000DB98(rdram, ctx);

    func_80061654(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        recoil(rdram, ctx, 16);
        return;
    }
    ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, own_object(rdram)) * 4));
    ctx->r4 = MEM_W(kMove * 4, ctx->r8);
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        recoil(rdram, ctx, 16);
        return;
    }

    MEM_H(GameProcess::action_code, current(rdram)) = 1544;
    ctx->r8 = opponent_object(rdram);
    MEM_W(GameObject::flags, ctx->r8) = MEM_W(GameObject::flags, ctx->r8) & ~kHidden;
    if (MEM_HU(0, alt_sound_switch) != 0) {
        func_800051DC(rdram, ctx);
        recoil(rdram, ctx, 24);
        return;
    }

    ctx->r4 = kState;
    func_8005769C(rdram, ctx);
    ctx->r16 = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    ctx->r4 = MEM_W(GameProcess::owner, current(rdram));
    func_8006D1CC(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);

    func_800051DC(rdram, ctx);
    ctx->r4 = 2;
    func_80005140(rdram, ctx);
    MEM_H(0, hold_countdown) = 96;
    ctx->r4 = kState;
    func_800425B4(rdram, ctx);
    func_8006C5C0(rdram, ctx);

    ctx->r4 = 0;
    ctx->r5 = 66;
    func_8006D8D0(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcHeldScript, ctx->r8) = S32(ctx->r2);
    MEM_W(kProcHeldObject, ctx->r8) = MEM_W(GameProcess::opponent, ctx->r8);

    ctx->r4 = 1;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    func_8000E3CC(rdram, ctx);

    ctx->r4 = opponent_object(rdram);
    ctx->r5 = 0;
    ctx->r6 = 3;
    ctx->r7 = 5;
    MEM_W(0x10, ctx->r29) = 3;
    func_8006D674(rdram, ctx);

    ctx->r4 = 4;
    func_8000DC24(rdram, ctx);
    ctx->r4 = 0;  // reading: the throw keeps its own hold countdown of 96
    ctx->r5 = S64(kThrown);
    func_8006D730(rdram, ctx);
    ctx->r4 = 5;
    func_8000DB98(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// a0 = ticks: the recoil (state code 1544), the wait, set-1 animation 0
// after its first segment played to its end twice at 5 ticks per frame;
// then the end of the action. Never returns.
ZRV_FUNC void func_80074B24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = 1544;
    func_8005A88C(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    ctx->r4 = 5;
    func_8000DB98(rdram, ctx);
    ctx->r4 = 5;
    func_8000DB98(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// The thrown fighter (state code 1286): on its floor line, the impact,
// 35 damage (8 from its fourth combo hit on) to its own player and its
// combo damage, then the flight away from the thrower and the knock-down.
ZRV_FUNC void func_80074B90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 1>;
    Frame::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(GameProcess::action_code, ctx->r8) = 1286;
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, ctx->r8);
    ctx->r4 = 30;
    func_8000D12C(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
    ctx->r4 = 2;
    func_80004FE4(rdram, ctx);
    func_80058BA0(rdram, ctx);

    ctx->r8 = current(rdram);
    ctx->r16 = MEM_HU(GameProcess::combo_hits, ctx->r8) < 4 ? 35 : 8;
    MEM_H(0x18, ctx->r29) = S32(ctx->r16);
    ctx->r4 = MEM_W(GameProcess::owner, ctx->r8) == MEM_W(0, fighter_object_p1) ? 0 : 1;
    ctx->r5 = ADD32(ctx->r29, 0x18);
    func_8003EB54(rdram, ctx);
    // Reading: the combo damage takes the amount as the damage routine left
    // it in the halfword whose address it was given.
    ctx->r8 = current(rdram);
    MEM_H(GameProcess::combo_damage, ctx->r8) = ADD32(MEM_HU(GameProcess::combo_damage, ctx->r8), MEM_HU(0x18, ctx->r29));

    MEM_W(kProcFlightHook, ctx->r8) = 0;
    ctx->r4 = own_object(rdram);
    ctx->r5 = 0x26666;
    ctx->r6 = S32(0xFFFAE667);
    ctx->r7 = 0x6CCC;
    MEM_W(0x10, ctx->r29) = 4;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    func_800587C0(rdram, ctx);
    Frame::leave(rdram, ctx);
}
