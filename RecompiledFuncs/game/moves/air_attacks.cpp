// The air attacks: the fighter flies on under a new gravity while the
// attack animation plays, then its hit area is tested each tick until it
// hits, lands or runs out of ticks; after a hit it hangs in the air, where
// its player may start one of two follow-ups, and falls.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcGuardCopy = 0x3CC;
constexpr int32_t kProcGuardLimit = 0x3D0;
constexpr int32_t kProcFlightHook = 0x3D8;
constexpr int32_t kProcTickCountdown = 0x3F4;
constexpr int32_t kProcGuardHalf = 0x404;
constexpr int32_t kProcNextGuardLimit = 0x430;
constexpr int32_t kProcPause = 0x440;
constexpr int32_t kAirStamps = int32_t(0x80156AAC);
constexpr int32_t kFirstButtons = int32_t(0x8012C670);
constexpr int32_t kSecondButtons = int32_t(0x8012C680);
constexpr int32_t kGravity = 0x6CCC;

// The fall after the attack: no per-tick routine, the gravity given, to
// the floor.
void fall(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t gravity) {
    MEM_W(kProcFlightHook, current(rdram)) = 0;
    MEM_W(GameObject::accel_y, own_object(rdram)) = gravity;
    ctx->r4 = own_object(rdram);
    func_8006ED94(rdram, ctx);
}
// The common start of an attack and its flight; v0 of func_80076ABC.
// `voice_first` orders the voice and the random sound. Needs the caller's
// frame for the stack word.
void attack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool voice_first, int32_t state, int32_t move, int32_t limit,
            int32_t animation) {
    ctx->r4 = own_object(rdram);
    func_8006D1CC(rdram, ctx);
    if (voice_first) {
        ctx->r4 = 0;
        func_80004FE4(rdram, ctx);
        func_80005344(rdram, ctx);
    } else {
        func_80005344(rdram, ctx);
        ctx->r4 = 0;
        func_80004FE4(rdram, ctx);
    }
    ctx->r8 = current(rdram);
    MEM_H(GameProcess::action_code, ctx->r8) = state;
    MEM_H(GameProcess::move_slot, ctx->r8) = move;
    MEM_W(kProcNextGuardLimit, ctx->r8) = 4;
    ctx->r4 = move;
    ctx->r5 = limit;
    ctx->r6 = 3;
    ctx->r7 = kGravity;
    MEM_W(0x10, ctx->r29) = animation;
    func_80076ABC(rdram, ctx);
}

}  // namespace

// a0 = variant: air attack of state code 268 with move 9 (0) or 267 with
// move 10 (1); after a hit the pause and the fall; the bounce on landing
// and the end of the action. Never returns.
ZRV_FUNC void func_800764A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    const bool second = (U32(ctx->r4) & 0xFFFF) != 0;
    attack(rdram, ctx, true, second ? 267 : 268, second ? 10 : 9, second ? 16 : 15, second ? 23 : 24);
    if (U32(ctx->r2) == kYes) {
        ctx->r4 = 8;
        func_80076830(rdram, ctx);
        set_state(rdram, 1545);
        MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
        fall(rdram, ctx, 0xBE66);
    }
    func_80076E48(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// Air attack of state code 512 with move 11; after a hit the fighter stops
// for 8 ticks and falls; the landing pose.
ZRV_FUNC void func_80076608(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    attack(rdram, ctx, false, 512, 11, 15, 25);
    if (U32(ctx->r2) == kYes) {
        func_800767C0(rdram, ctx);
        func_8003E170(rdram, ctx);
        set_state(rdram, 1548);
        ctx->r4 = own_object(rdram);
        ctx->r5 = 8;
        func_80076C4C(rdram, ctx);
        fall(rdram, ctx, 0xA333);
    }
    func_80076C78(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

// Air attack of state code 513 with move 12; after a hit the hit pause
// with its follow-ups and the fall; state code 1548 and the landing pose.
ZRV_FUNC void func_800766E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    attack(rdram, ctx, false, 513, 12, 16, 24);
    if (U32(ctx->r2) == kYes) {
        func_800767C0(rdram, ctx);
        ctx->r4 = 8;
        func_80076830(rdram, ctx);
        set_state(rdram, 1548);
        fall(rdram, ctx, 0xA333);
    }
    set_state(rdram, 1548);
    func_80076C78(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

// A guarded hit stamps the pair 0x80156AAC for the opponent's player.
ZRV_FUNC void func_800767C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, alt_sound_switch) != 1) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = S64(kAirStamps);
    ctx->r5 = MEM_W(GameProcess::opponent, current(rdram));
    func_8006D010(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Stamps the pair 0x80156AAC for the own player.
ZRV_FUNC void func_80076800(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = S64(kAirStamps);
    ctx->r5 = own_object(rdram);
    func_8006D010(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = pause length: the fighter hangs in the air; 4 ticks on, an opponent
// off the floor ends the pause after the rest of it, a computer-driven
// fighter takes the first follow-up, a player-driven one watches its two
// follow-up buttons for the rest (at least one tick).
ZRV_FUNC void func_80076830(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r8 = current(rdram);
    MEM_W(kProcGuardCopy, ctx->r8) = MEM_HU(0, alt_sound_switch);
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
    func_8005D57C(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_H(kProcTickCountdown, ctx->r8) = S32(ctx->r16);
    MEM_W(kProcPause, ctx->r8) = S32(ctx->r16);
    sleep(rdram, ctx, 4);
    func_8006CDCC(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        func_800769F8(rdram, ctx);
        StackFrame<0x28, 3>::leave(rdram, ctx);
        return;
    }
    func_8006CD44(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        func_80076988(rdram, ctx);
        return;
    }
    // The side's button offset is kept in s2 across the sleeps.
    ctx->r18 = MEM_W(GameProcess::owner, current(rdram)) == MEM_W(0, fighter_object_p1) ? 0 : 2;
    ctx->r17 = SUB32(ctx->r16, 4);
    if (S32(ctx->r17) <= 0) {
        ctx->r17 = 1;
    }
    do {
        sleep(rdram, ctx, 1);
        if (MEM_HU(S32(ctx->r18), kFirstButtons) != 0) {
            func_80076988(rdram, ctx);
            return;
        }
        if (MEM_HU(S32(ctx->r18), kSecondButtons) != 0) {
            func_800769C0(rdram, ctx);
            return;
        }
        ctx->r17 = ADD32(ctx->r17, -1);
    } while (S32(ctx->r17) > 0);
    StackFrame<0x28, 3>::leave(rdram, ctx);
}

// The first follow-up: the set-up, the move, the end of the action.
ZRV_FUNC void func_80076988(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80076A40(rdram, ctx);
    func_8005CDBC(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// The second follow-up: the set-up, the move, the end of the action.
ZRV_FUNC void func_800769C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80076A40(rdram, ctx);
    func_8005CC80(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// The rest of the pause: the low half of +0x440 minus 4 ticks (at least
// 1), kept in +0x440.
ZRV_FUNC void func_800769F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r4 = SUB32(MEM_HU(kProcPause + 2, ctx->r8), 4);
    if (S32(ctx->r4) < 0) {
        ctx->r4 = 1;
    }
    MEM_W(kProcPause, ctx->r8) = S32(ctx->r4);
    func_8005A88C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The follow-up set-up: on the floor line at the opponent's place, turned
// around and moved by -51 in the new facing; the opponent marked (flag 0x4)
// unless the hit was guarded.
ZRV_FUNC void func_80076A40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    if (MEM_W(kProcGuardCopy, ctx->r8) == 0) {
        ctx->r9 = MEM_W(GameProcess::opponent, ctx->r8);
        MEM_W(GameObject::flags, ctx->r9) = MEM_W(GameObject::flags, ctx->r9) | 0x4;
    }
    MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, ctx->r8);
    func_8006D9E8(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8000E374(rdram, ctx);
    ctx->r4 = own_object(rdram);
    ctx->r5 = -51;
    ctx->r6 = 0;
    func_8000DD3C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = move, a1 = tick limit, a2 = frame delay, a3 = gravity, sp+0x10 =
// animation of set 0: the attack's flight. v0 = 0x8000 on a hit; 0x4000
// after landing, or after the fall that follows the tick limit.
ZRV_FUNC void func_80076ABC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = U32(ctx->r4) & 0xFFFF;
    ctx->r17 = U32(ctx->r5) & 0xFFFF;
    ctx->r8 = current(rdram);
    MEM_W(GameObject::accel_y, own_object(rdram)) = S32(ctx->r7);
    MEM_W(kProcGuardLimit, ctx->r8) = MEM_W(kProcNextGuardLimit, ctx->r8);
    ctx->r4 = ctx->r6;
    func_8000E13C(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = MEM_W(0x20 + 0x10, ctx->r29);
    func_8000F910(rdram, ctx);
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        ctx->r8 = current(rdram);
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, ctx->r8)) == 0 &&
            U32(MEM_HU(kProcGuardHalf, MEM_W(GameProcess::opponent_process, ctx->r8))) < U32(MEM_W(kProcGuardLimit, ctx->r8))) {
            ctx->r9 = MEM_W(0, ADD32(cpu_move_tables, MEM_HU(GameObject::character, own_object(rdram)) * 4));
            ctx->r4 = MEM_W(0, ADD32(ctx->r9, U32(ctx->r16) * 4));
            ctx->r5 = 0;
            func_8003E620(rdram, ctx);
            if (U32(ctx->r2) == kYes) {
                Frame::leave(rdram, ctx);
                return;
            }
        }
        ctx->r17 = ADD32(ctx->r17, -1) & 0xFFFF;
        if (ctx->r17 == 0) {
            MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), 4);
            set_state(rdram, 1290);
            MEM_W(kProcFlightHook, current(rdram)) = 0;
            ctx->r4 = own_object(rdram);
            func_8006ED94(rdram, ctx);
            ctx->r2 = kNo;
            Frame::leave(rdram, ctx);
            return;
        }
        ctx->r8 = own_object(rdram);
        if (S32(MEM_W(GameObject::vel_y, ctx->r8)) < 0 || MEM_H(GameObject::pos_y, ctx->r8) < MEM_H(GameProcess::floor, current(rdram))) {
            continue;
        }
        ctx->r4 = ctx->r8;
        func_8003DB54(rdram, ctx);
        MEM_H(GameObject::pos_y, own_object(rdram)) = MEM_H(GameProcess::floor, current(rdram));
        ctx->r2 = kNo;
        Frame::leave(rdram, ctx);
        return;
    }
}

// a0 = object, a1 = ticks: stopped, then a wait.
ZRV_FUNC void func_80076C4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    func_8003DB54(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8005A88C(rdram, ctx);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}
