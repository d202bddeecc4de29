// The hold-and-pummel move (state code 274): a grab that holds the opponent
// and lands up to five blows of 7 while the opponent plays its held
// animation, until the attacker's stamp goes stale or the opponent breaks
// free; the held opponent's routine, the per-blow shake process, the
// placing of the held pair and the push away from the edge bounds.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcStale = 0x3CC;
constexpr int32_t kProcBlows = 0x3F4;
constexpr int32_t kProcHeldScript = 0x444;
constexpr uint32_t kBrokenFree = 0x40;
constexpr int32_t kHoldOffsets = int32_t(0x800AB0C0);
constexpr int32_t kHeldRoutine = int32_t(0x800753FC);
constexpr int32_t kBlowProcess = int32_t(0x800754B0);
constexpr int32_t kPlaceHeld = int32_t(0x80075524);
constexpr int32_t kKnockDown = int32_t(0x80056920);
constexpr uint32_t kState = 274;
constexpr uint32_t kMove = 20;

void draw(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8000D408(rdram, ctx);
}
// a0 object shaken `count` times by (dx, dy), `ticks` each way; needs a
// frame for the stack word.
void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy, int32_t count, int32_t ticks) {
    ctx->r4 = object;
    ctx->r5 = dx;
    ctx->r6 = dy;
    ctx->r7 = count;
    MEM_W(0x10, ctx->r29) = ticks;
    func_8006D674(rdram, ctx);
}

}  // namespace

// The move: a grab window of 6 ticks with move 20 after animation 1 of
// set 1; a clean hit starts the series, a guarded one or none the recoil.
// Never returns.
ZRV_FUNC void func_80074EB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    MEM_H(GameProcess::move_slot, current(rdram)) = kMove;
    ctx->r4 = 1;
    func_80004FE4(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 1;
    func_8000F910(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = kState;
    ctx->r4 = 3;
    func_8000DB98(rdram, ctx);
    for (ctx->r16 = 0; S32(ctx->r16) < 6; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, own_object(rdram)) * 4));
        ctx->r4 = MEM_W(kMove * 4, ctx->r8);
        ctx->r5 = 0;
        func_8003E620(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            ctx->r4 = own_object(rdram);
            if (MEM_HU(0, alt_sound_switch) != 0) {
                func_80074FBC(rdram, ctx);
            } else {
                func_80075060(rdram, ctx);
            }
            return;
        }
        sleep(rdram, ctx, 1);
    }
    ctx->r4 = own_object(rdram);
    func_80074FBC(rdram, ctx);
}

// a0 = own object: the recoil, two frames of animation 1 of set 1 for 6
// ticks each (state code 1563), then the end of the action.
ZRV_FUNC void func_80074FBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_H(GameProcess::action_code, current(rdram)) = 1563;
    ctx->r4 = 1;
    ctx->r5 = 1;
    func_8000F910(rdram, ctx);
    draw(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 6);
    draw(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 6);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// a0 = own object: the held series. Up to five blows of 7 (combo damage,
// the player's damage, a hit, sounds, the hit effect and a shake process
// each); the last blow sends an opponent that is still held to its
// knock-down at 0x80056920. Never returns.
ZRV_FUNC void func_80075060(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;                     // own object
    ctx->r17 = opponent_process(rdram);     // the held opponent
    func_800704D8(rdram, ctx);
    ctx->r4 = 6;
    func_80005760(rdram, ctx);
    func_8003E170(rdram, ctx);
    ctx->r4 = 1;  // reading: a hold, with the spacing rules off from the start
    ctx->r5 = S64(kHeldRoutine);
    func_8006D730(rdram, ctx);

    ctx->r4 = 0;
    ctx->r5 = 28;
    func_8006D8D0(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcHeldScript, ctx->r8) = S32(ctx->r2);
    ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r8);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(ctx->r2, 4);
    draw(rdram, ctx, MEM_W(GameProcess::opponent, ctx->r8));
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r18);

    ctx->r4 = S64(kPlaceHeld);
    func_80075570(rdram, ctx);
    shake(rdram, ctx, MEM_W(GameProcess::opponent, current(rdram)), 3, 3, 3, 3);

    ctx->r4 = 9;
    ctx->r5 = 0;
    func_8006D940(rdram, ctx);
    draw(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    if (opponent_broke_free(rdram)) goto series_end;
    ctx->r4 = 9;
    ctx->r5 = 0;
    func_8006D940(rdram, ctx);
    draw(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    if (opponent_broke_free(rdram)) goto series_end;
    ctx->r4 = 28;
    func_8000DB28(rdram, ctx);
    draw(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    if (opponent_broke_free(rdram)) goto series_end;

    MEM_W(kProcStale, current(rdram)) = 0;
    MEM_H(kProcBlows, current(rdram)) = 5;
    for (;;) {
        if (opponent_broke_free(rdram)) break;
        ctx->r4 = 3;
        func_8000DB98(rdram, ctx);
        if (opponent_broke_free(rdram)) break;

        ctx->r4 = 7;
        func_8006C53C(rdram, ctx);
        ctx->r4 = 7;
        ctx->r5 = MEM_W(GameProcess::opponent, current(rdram));
        func_8006D824(rdram, ctx);
        func_8006C5C0(rdram, ctx);
        ctx->r4 = 2;
        func_80005140(rdram, ctx);
        ctx->r4 = 131;
        ctx->r5 = 0;
        func_800054A8(rdram, ctx);
        ctx->r4 = 12;
        func_80005760(rdram, ctx);
        ctx->r19 = current(rdram);
        MEM_W(0, process_current) = S32(ctx->r17);
        func_800753DC(rdram, ctx);
        MEM_W(0, process_current) = S32(ctx->r19);
        ctx->r4 = 256;
        ctx->r5 = S64(kBlowProcess);
        func_8005A380(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, ctx->r8);
        MEM_W(GameProcess::opponent_process, ctx->r2) = MEM_W(GameProcess::opponent_process, ctx->r8);

        if (MEM_HU(kProcBlows, ctx->r8) == 1 || MEM_W(kProcStale, ctx->r8) != 0) {
            if (!opponent_broke_free(rdram)) {
                ctx->r4 = ctx->r17;
                ctx->r5 = S64(kKnockDown);
                func_8006D3B4(rdram, ctx);
            }
            break;
        }

        // The opponent's held animation, a frame every 2 ticks.
        ctx->r18 = MEM_W(GameProcess::anim_cursor, ctx->r8);
        MEM_W(GameProcess::anim_cursor, ctx->r8) = MEM_W(kProcHeldScript, ctx->r8);
        bool freed = false;
        while (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) != 0) {
            draw(rdram, ctx, MEM_W(GameProcess::opponent, current(rdram)));
            sleep(rdram, ctx, 2);
            if (opponent_broke_free(rdram)) {
                freed = true;
                break;
            }
        }
        MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r18);
        if (freed) break;

        ctx->r4 = ctx->r16;
        func_80075470(rdram, ctx);
        sleep(rdram, ctx, 2);
        if (opponent_broke_free(rdram)) break;
        ctx->r4 = ctx->r16;
        func_80075470(rdram, ctx);
        sleep(rdram, ctx, 2);
        if (opponent_broke_free(rdram)) break;
        MEM_H(kProcBlows, current(rdram)) = MEM_HU(kProcBlows, current(rdram)) - 1;
    }

series_end:
    ctx->r4 = ctx->r17;
    func_8006C568(rdram, ctx);
    sleep(rdram, ctx, 16);
    ctx->r4 = 4;
    ctx->r5 = 4;
    func_8000E0C0(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// The hit effect of the current fighter.
ZRV_FUNC void func_800753DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80042934(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The held opponent: the hold countdown kept at 4, two ticks at a time,
// while the holder's state code is 274; then the end of its action.
ZRV_FUNC void func_800753FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    held_while_holder_in(rdram, ctx, kState);
}

// a0 = object: more than 7 ticks since its player's stamp in 0x80257740
// mark the series stale (+0x3CC = 1).
ZRV_FUNC void func_80075470(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = ctx->r4;
    ctx->r4 = S64(second_stamps);
    func_8006D7E0(rdram, ctx);
    if (S32(ctx->r2) > 7) {
        MEM_W(kProcStale, current(rdram)) = 1;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The process of a blow (kind 256): unless the opponent has broken free,
// the blow's effect and a shake of the opponent, 4 times by (5, 0), 3
// ticks each way; then it ends.
ZRV_FUNC void func_800754B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!opponent_broke_free(rdram)) {
        ctx->r4 = 9;
        ctx->r5 = 6;
        func_8002A750(rdram, ctx);
        shake(rdram, ctx, MEM_W(GameProcess::opponent, current(rdram)), 5, 0, 4, 3);
    }
    func_8005A69C(rdram, ctx);
}

// The held opponent onto the own object, facing the other way, moved by
// the own character's hold offsets (vertical, then horizontal halfword).
ZRV_FUNC void func_80075524(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006D980(rdram, ctx);
    ctx->r8 = ADD32(kHoldOffsets, MEM_HU(GameObject::character, own_object(rdram)) * 4);
    ctx->r4 = MEM_H(2, ctx->r8);
    ctx->r5 = MEM_H(0, ctx->r8);
    func_8006D940(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = routine: runs it once; with the opponent within 50 of an edge bound
// the attacker is pushed away from it for 8 ticks (the routine each tick),
// stopped, and the routine runs once more.
ZRV_FUNC void func_80075570(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    LOOKUP_FUNC(ctx->r16)(rdram, ctx);
    const int32_t x = MEM_H(GameObject::pos_x, MEM_W(GameProcess::opponent, current(rdram)));
    const int32_t first = x - MEM_H(0, arena_left);
    const int32_t second = x - MEM_H(0, arena_right) - 319;
    if ((first < 0 ? -first : first) <= 50 || (second < 0 ? -second : second) <= 50) {
        ctx->r4 = current(rdram);
        ctx->r5 = own_object(rdram);
        ctx->r6 = 0x4CCCC;
        func_8006EBB0(rdram, ctx);
        for (ctx->r17 = 0; S32(ctx->r17) < 8; ctx->r17 = ADD32(ctx->r17, 1)) {
            sleep(rdram, ctx, 1);
            LOOKUP_FUNC(ctx->r16)(rdram, ctx);
        }
        ctx->r4 = own_object(rdram);
        func_8003DB54(rdram, ctx);
        LOOKUP_FUNC(ctx->r16)(rdram, ctx);
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}
