// Fighter state services: the sides' push and status words, the controller
// tests, the short stance actions, the quick-repeat counter, the per-tick
// call by winner code, the depth order of the two fighters and the active
// window of an attack. All act for the current process's fighter.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkController = 0x3B8;  // address of the side's controller halfword
constexpr int32_t kBlkOpponent = 0x3BC;
constexpr int32_t kBlkOpponentProcess = 0x3C0;
constexpr int32_t kBlkKeptEntry = 0x3D4;
constexpr int32_t kBlkAction = 0x3F6;
constexpr int32_t kBlkGround = 0x3F8;
constexpr int32_t kBlkLatestEntry = 0x420;

constexpr int32_t kRepeatStamps = int32_t(0x80156A60);
constexpr int32_t kRepeatWindow = 65;
constexpr uint32_t kGuardBit = 0x0008;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }
// The controller halfword of process `process`.
inline gpr controller(uint8_t* rdram, gpr process) { return MEM_HU(0, MEM_W(kBlkController, process)); }
inline gpr yes_no(bool yes) { return yes ? kYes : kNo; }

inline void sleep_ticks(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_8005A88C(rdram, ctx);
}

// v0 = 1 for the 0x3000 combination, 2 for 0x9000, 0 for none, in that
// order of tests.
inline gpr jump_combination(gpr c) {
    return (c & 0x3000) == 0x3000 ? 1 : (c & 0x9000) == 0x9000 ? 2 : 0;
}

// Crouch (script 4, action 0x0302, 2 ticks) and crouch guard (script 6,
// palette back, action 0x0701, 3 ticks).
inline void crouch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t script, bool guard, int32_t action, int32_t ticks) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8006D1CC(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = script;
    func_8000F910(rdram, ctx);
    if (guard) {
        func_8000F9B0(rdram, ctx);
    }
    MEM_H(kBlkAction, current(rdram)) = action;
    ctx->r4 = ticks;
    func_8000DB98(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Process a0's controller holds `left_of` when its object lies left of its
// opponent's (func_8006D228), else `right_of`.
inline void direction_held(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t left_of, uint32_t right_of) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8006D228(rdram, ctx);
    ctx->r8 = ctx->r2 == kYes ? left_of : right_of;
    ctx->r2 = yes_no((controller(rdram, ctx->r16) & ctx->r8) != 0);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The depth order of the two fighters.
inline void depth_order(uint8_t* rdram, int32_t opponent, int32_t own) {
    MEM_H(0x1C, MEM_W(kBlkOpponent, current(rdram))) = opponent;
    MEM_H(0x1C, own_object(rdram)) = own;
}

}  // namespace

// Counts quick repeats: fewer than 65 frames since the side's last stamp
// add one to the halfword 0x80156A66; the stamp is renewed.
ZRV_FUNC void func_8003D948(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = S64(kRepeatStamps);
    ctx->r5 = own_object(rdram);
    func_8006D7E0(rdram, ctx);
    if ((ctx->r2 & 0xFFFF) < kRepeatWindow) {
        MEM_H(0, repeat_counter) = ADD32(MEM_HU(0, repeat_counter), 1);
    }
    ctx->r4 = S64(kRepeatStamps);
    ctx->r5 = own_object(rdram);
    func_8006D010(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The own fighter has the character number a0.
ZRV_FUNC void func_8003D9AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = yes_no(MEM_HU(0x38, own_object(rdram)) == (ctx->r4 & 0xFFFF));
}

// Hit test (mode 0) with attack a0 of the own character's list; v0 = -1
// when it connected, else a0.
ZRV_FUNC void func_8003D9D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r8 = MEM_W(0, ADD32(cpu_move_tables, S32(MEM_HU(0x38, own_object(rdram)) << 2)));
    ctx->r4 = MEM_W(0, ADD32(ctx->r8, S32(ctx->r16 << 2)));
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
    ctx->r2 = ctx->r2 == kYes ? gpr(S64(-1)) : ctx->r16;
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The side's status word = a1: player 1's for the player-1 object, player
// 2's for any other.
ZRV_FUNC void func_8003DA3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r4 == gpr(MEM_W(0, fighter_object_p1)) ? player_data1 : player_data2) = S32(ctx->r5);
}

// The own controller / the opponent's controller holds guard.
ZRV_FUNC void func_8003DA68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = yes_no((controller(rdram, current(rdram)) & kGuardBit) != 0);
}
ZRV_FUNC void func_8003DA98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = yes_no((controller(rdram, MEM_W(kBlkOpponentProcess, current(rdram))) & kGuardBit) != 0);
}

// The per-tick handler of the winner code; 5 or more stops the game.
ZRV_FUNC void func_8003DACC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_HU(0, round_result);
    if (U32(ctx->r8) >= 5) {
        ctx->r4 = 2;
        func_80082B24(rdram, ctx);
        return;
    }
    const uint64_t jr_addend_8003DAF4 = U32(ctx->r8 << 2);
    switch (jr_addend_8003DAF4 >> 2) {
        case 0: break;
        case 1:
        case 2:
            ctx->r4 = ctx->r8;
            func_8005C130(rdram, ctx);
            break;
        case 3: func_8005BDC4(rdram, ctx); break;
        case 4: func_8005C08C(rdram, ctx); break;
        default: switch_error("func_8003DACC", 0x8003DAF4, 0x800F9140);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Clears the fighter a0's gravity and velocities and its side's push word.
ZRV_FUNC void func_8003DB54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x08, ctx->r4) = 0;
    MEM_W(0x0C, ctx->r4) = 0;
    MEM_W(0x10, ctx->r4) = 0;
    ctx->r5 = 0;
    func_8003DB80(rdram, ctx);
}

// The push word of fighter a0's side = a1; nothing for another object.
ZRV_FUNC void func_8003DB80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ctx->r4 == gpr(MEM_W(0, fighter_object_p1))) {
        MEM_W(0, fighter_speed_p1) = S32(ctx->r5);
    } else if (ctx->r4 == gpr(MEM_W(0, fighter_object_p2))) {
        MEM_W(0, fighter_speed_p2) = S32(ctx->r5);
    }
}

// The jump combination of the own controller: 1 (0x3000), 2 (0x9000) or 0.
ZRV_FUNC void func_8003DBBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = jump_combination(controller(rdram, current(rdram)));
}

// Waits up to 3 ticks for a jump combination: the 0x3000 test at entry and
// after each sleep, the 0x9000 test before each sleep; 0 after the third.
// Reading: the 0x3000 test after the third sleep still answers 1.
ZRV_FUNC void func_8003DC00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    for (ctx->r16 = 0;; ctx->r16 = ADD32(ctx->r16, 1)) {
        ctx->r8 = controller(rdram, current(rdram));
        if ((ctx->r8 & 0x3000) == 0x3000) {
            ctx->r2 = 1;
            break;
        }
        if (ctx->r16 == 3) {
            ctx->r2 = 0;
            break;
        }
        if ((ctx->r8 & 0x9000) == 0x9000) {
            ctx->r2 = 2;
            break;
        }
        sleep_ticks(rdram, ctx, 1);
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// Stand up: action 0x0301, script 4 backwards at 2 ticks a frame.
ZRV_FUNC void func_8003DC90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(kBlkAction, current(rdram)) = 0x0301;
    ctx->r4 = 2;
    ctx->r5 = 4;
    func_8000DF4C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8003DCC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { crouch(rdram, ctx, 4, false, 0x0302, 2); }
ZRV_FUNC void func_8003DD20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { crouch(rdram, ctx, 6, true, 0x0701, 3); }

// Fighter a0 is off the ground or moving vertically: vertical velocity not
// 0, or y not the current process's ground level.
ZRV_FUNC void func_8003E07C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = yes_no(MEM_W(0x10, ctx->r4) != 0 || MEM_HU(0x18, ctx->r4) != MEM_HU(kBlkGround, current(rdram)));
}

// Process a0's controller holds the direction toward / away from its
// opponent (func_8006D228: its object left of the opponent's).
ZRV_FUNC void func_8003E0B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { direction_held(rdram, ctx, 0x2000, 0x8000); }
ZRV_FUNC void func_8003E0F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { direction_held(rdram, ctx, 0x8000, 0x2000); }

// Process a0's controller AND a1 (low 16 bits) is not 0.
ZRV_FUNC void func_8003E13C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = yes_no((controller(rdram, ctx->r4) & ctx->r5 & 0xFFFF) != 0);
}

// Depth: opponent 79 and own 80, or the reverse.
ZRV_FUNC void func_8003E170(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { depth_order(rdram, 79, 80); }
ZRV_FUNC void func_8003E1A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { depth_order(rdram, 80, 79); }

// The active window of an attack: a0 ticks (0 gives 65536), each a sleep,
// a test of attack a1 while it has not connected (negative: none), and the
// side's latest input into +0x420; a new input (not the one kept at +0x3D4)
// answers func_8006CD70 at once. After the window v0 = 0x4000.
ZRV_FUNC void func_8003E1D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        if (int16_t(ctx->r17) >= 0) {
            ctx->r4 = ctx->r17;
            func_8003D9D8(rdram, ctx);
            ctx->r17 = S32(int16_t(ctx->r2));
        }
        func_8003E270(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kBlkLatestEntry, ctx->r8) = S32(ctx->r2);
        if (U32(ctx->r2) != U32(MEM_W(kBlkKeptEntry, ctx->r8))) {
            func_8006CD70(rdram, ctx);
            break;
        }
        ctx->r16 = ADD32(ctx->r16, -1) & 0xFFFF;
        if (ctx->r16 == 0) {
            ctx->r2 = kNo;
            break;
        }
    }
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// v0 = the side's latest entry of input ring 1: func_8004FF50 names the
// ring and its write index, func_8004FF24 steps a copy of the index back
// (1 wraps to 20) and reads that entry; the ring is not changed.
ZRV_FUNC void func_8003E270(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    constexpr int32_t kRing = 0x18;
    constexpr int32_t kCursor = 0x14;
    Frame::enter(rdram, ctx);
    ctx->r4 = ADD32(ctx->r29, kRing);
    func_8004FF50(rdram, ctx);
    MEM_W(kCursor, ctx->r29) = S32(ctx->r2);
    ctx->r4 = ADD32(ctx->r29, kCursor);
    ctx->r5 = MEM_W(kRing, ctx->r29);
    func_8004FF24(rdram, ctx);
    Frame::leave(rdram, ctx);
}
