// The hold-and-squeeze move (state code 273): a grab that holds the
// opponent in a held pair of animations and squeezes it four times for 8
// damage each, then releases it; breaking free ends the hold at once. With
// the held opponent's routine and the release.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcHeldScript = 0x444;
constexpr int32_t kProcReleaseIndex = 0x440;
constexpr uint32_t kBrokenFree = 0x40;
constexpr int32_t kHeldRoutine = int32_t(0x80075A00);
constexpr int32_t kReleaseRoutine = int32_t(0x800571D4);
constexpr uint32_t kState = 273;
constexpr uint32_t kMove = 16;

// Animation 2 of set 1 run at `ticks` per frame, then the end of the action.
void close_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr own, int32_t ticks) {
    ctx->r4 = 1;
    ctx->r5 = 2;
    func_8000F910(rdram, ctx);
    ctx->r4 = ticks;
    ctx->r5 = S64(-1);
    func_8000DF4C(rdram, ctx);
    ctx->r4 = own;
    func_8004C13C(rdram, ctx);
}

}  // namespace

// The move: a grab window of 6 ticks with move 16 after animation 2 of
// set 1 (never connecting against characters 30 and 31); a clean hit
// starts the hold, a guarded one or none the recoil. Never returns.
ZRV_FUNC void func_80075650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = kState;
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    MEM_H(GameProcess::move_slot, current(rdram)) = kMove;
    ctx->r4 = 3;
    ctx->r5 = 2;
    func_8000D9CC(rdram, ctx);
    for (ctx->r16 = 0; S32(ctx->r16) < 6; ctx->r16 = ADD32(ctx->r16, 1)) {
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, own_object(rdram)) * 4));
            ctx->r4 = MEM_W(kMove * 4, ctx->r8);
            ctx->r5 = 0;
            func_8003E620(rdram, ctx);
            if (U32(ctx->r2) == kYes) {
                if (MEM_HU(0, alt_sound_switch) != 0) {
                    break;
                }
                ctx->r4 = own_object(rdram);
                func_80075810(rdram, ctx);
                return;
            }
        }
        sleep(rdram, ctx, 1);
    }
    func_800704D8(rdram, ctx);
    sleep(rdram, ctx, 10);
    close_and_end(rdram, ctx, own_object(rdram), 5);
}

// a0 = ticks per frame (a1-a3 passed on): the held pair advanced frame by
// frame until the opponent's held script ends or the opponent breaks free.
ZRV_FUNC void func_80075774(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    func_8000E3CC(rdram, ctx);
    while ((U32(ctx->r2) & 3) != 2) {
        if (opponent_broke_free(rdram)) break;
        sleep(rdram, ctx, S32(ctx->r16));
        if (opponent_broke_free(rdram)) break;
        ctx->r4 = ctx->r16;
        ctx->r5 = ctx->r17;
        ctx->r6 = ctx->r18;
        ctx->r7 = ctx->r19;
        func_8000E3CC(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// a0 = own object: the hold. Four squeezes of 8 damage, then the release
// of the opponent; breaking free ends it at once. Never returns.
ZRV_FUNC void func_80075810(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_800704D8(rdram, ctx);
    if (opponent_broke_free(rdram)) goto hold_end;
    ctx->r4 = 1;  // reading: a hold, with the spacing rules off from the start
    ctx->r5 = S64(kHeldRoutine);
    func_8006D730(rdram, ctx);
    func_8006D980(rdram, ctx);
    func_8003E170(rdram, ctx);
    ctx->r4 = 68;
    func_8006DDA8(rdram, ctx);
    ctx->r4 = 8;
    func_80005140(rdram, ctx);
    if (opponent_broke_free(rdram)) goto hold_end;
    ctx->r4 = 5;
    func_80075774(rdram, ctx);
    if (opponent_broke_free(rdram)) goto hold_end;

    for (ctx->r17 = 0; S32(ctx->r17) < 4; ctx->r17 = ADD32(ctx->r17, 1)) {
        ctx->r8 = current(rdram);
        ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r8);
        ctx->r19 = MEM_W(kProcHeldScript, ctx->r8);
        ctx->r4 = 3;
        func_80075774(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(ctx->r18);
        MEM_W(kProcHeldScript, ctx->r8) = S32(ctx->r19);
        if (opponent_broke_free(rdram)) goto hold_end;
        ctx->r4 = 8;
        ctx->r5 = MEM_W(GameProcess::opponent, current(rdram));
        func_8006D824(rdram, ctx);
    }
    func_8000E3CC(rdram, ctx);
    sleep(rdram, ctx, 3);
    func_8000E3CC(rdram, ctx);
    sleep(rdram, ctx, 3);
    func_8000E3CC(rdram, ctx);
    ctx->r4 = 0;
    func_800762A0(rdram, ctx);

hold_end:
    sleep(rdram, ctx, 8);
    close_and_end(rdram, ctx, ctx->r16, 2);
}

// The held opponent: the hold countdown kept at 4, two ticks at a time,
// while the holder's state code is 273; then the end of its action.
ZRV_FUNC void func_80075A00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    held_while_holder_in(rdram, ctx, kState);
}

// a0 = value: the opponent's +0x440 := a0 and its process forced into the
// release routine at 0x800571D4, which dispatches on it.
ZRV_FUNC void func_800762A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcReleaseIndex, opponent_process(rdram)) = U32(ctx->r4) & 0xFFFF;
    ctx->r4 = 0;
    ctx->r5 = S64(kReleaseRoutine);
    func_8006D730(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
