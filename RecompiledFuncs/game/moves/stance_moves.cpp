// The stance moves: an attacking stance held while the player's tick stamp
// stays fresh, walking by the move's flags, with a periodic sound and a hit
// test each tick (state code 288, with its hold-on and closing move), and
// the stance of state code 281 with its timed end phase.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcMoveEntry = 0x3B8;
constexpr int32_t kProcSoundTicks = 0x440;
constexpr int32_t kProcPhaseTicks = 0x444;
constexpr uint32_t kInStance = 0x4;
constexpr int32_t kStance281Stamps = int32_t(0x8012C660);
constexpr int32_t kClosedStamps = int32_t(0x8012C66C);
constexpr int32_t kPlayer1Tested = int32_t(0x8012C6A0);
constexpr int32_t kPlayer2Tested = int32_t(0x8012C6A2);
constexpr int32_t kClosingMove = int32_t(0x8007309C);
constexpr int32_t kWalkSpeed = 0x33333;

void frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, int32_t limit) {
    ctx->r4 = ticks;
    ctx->r5 = limit;
    func_8000E0C0(rdram, ctx);
}
// v0 of the hit test of move `move` of the own character.
void set_in_stance(uint8_t* rdram) {
    MEM_W(GameObject::flags, own_object(rdram)) = MEM_W(GameObject::flags, own_object(rdram)) | kInStance;
}
// One pass of the stance of state code 281: a tick, the walk, the tick's
// animation and sound.
void stance_pass(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 1);
    func_80075CA0(rdram, ctx);
    func_80075C18(rdram, ctx);
}

}  // namespace

// The stance of state code 288. Never returns.
ZRV_FUNC void func_80072E9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = 288;
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    stamp(rdram, ctx, stamps_a);
    ctx->r4 = 1;
    ctx->r5 = 3;
    func_8000F910(rdram, ctx);
    frames(rdram, ctx, 2, 5);
    frame_delay(rdram, ctx, 2);
    set_in_stance(rdram);
    MEM_W(kProcSoundTicks, current(rdram)) = 1;
    for (;;) {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, 21);
        if (U32(ctx->r2) == kYes) {
            func_80072FEC(rdram, ctx);
            return;
        }
        func_80075C18(rdram, ctx);
        func_8006CD44(rdram, ctx);
        if (U32(ctx->r2) != kYes) {
            continue;  // the computer holds the stance until it hits
        }
        func_80073128(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            restart_current_process(rdram, ctx, kClosingMove);
            return;
        }
        func_80075CA0(rdram, ctx);
    }
}

// The hold-on after a hit: at most 64 more ticks of stance, fewer when the
// stamp goes stale; then the closing move. Never returns.
ZRV_FUNC void func_80072FEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcPhaseTicks, current(rdram)) = 64;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_80075C18(rdram, ctx);
        func_80073128(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            break;
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcPhaseTicks, ctx->r8) = ADD32(MEM_W(kProcPhaseTicks, ctx->r8), -1);
        if (MEM_W(kProcPhaseTicks, ctx->r8) == 0) {
            break;
        }
    }
    restart_current_process(rdram, ctx, kClosingMove);
}

// The closing move (state code 1549): stopped, the animation run out at 2,
// 3 and 4 ticks per frame, the sound request 295, the closing stamp, the
// end of the action. Never returns.
ZRV_FUNC void func_8007309C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = 1549;
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
    frames(rdram, ctx, 2, 3);
    frames(rdram, ctx, 3, 3);
    frames(rdram, ctx, 4, 3);
    ctx->r4 = 295;
    func_8008AC9C(rdram, ctx);
    stamp(rdram, ctx, kClosedStamps);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// v0 = 0x4000 while the own stamp in 0x80257748 is at most 10 ticks old,
// else 0x8000; the player's tested halfword is cleared.
ZRV_FUNC void func_80073128(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = own_object(rdram);
    MEM_H(0, ctx->r5 == gpr(S64(MEM_W(0, fighter_object_p1))) ? kPlayer1Tested : kPlayer2Tested) = 0;
    ctx->r4 = S64(stamps_a);
    func_8006D7E0(rdram, ctx);
    ctx->r2 = S32(ctx->r2) < 11 ? 0x4000 : 0x8000;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The stance of state code 281: six passes, then passes while its stamp is
// at most 14 ticks old and move 19 misses, then 32 (48 when guarded) more
// passes; the end of the action. Never returns.
ZRV_FUNC void func_80075A74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    MEM_H(GameProcess::action_code, current(rdram)) = 281;
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
    ctx->r4 = 1;
    ctx->r5 = 2;
    func_8000F910(rdram, ctx);
    frame_delay(rdram, ctx, 1);
    MEM_W(kProcPhaseTicks, current(rdram)) = 1;
    MEM_W(kProcSoundTicks, current(rdram)) = 1;
    for (ctx->r16 = 0; S32(ctx->r16) < 6; ctx->r16 = ADD32(ctx->r16, 1)) {
        stance_pass(rdram, ctx);
    }
    for (;;) {
        stance_pass(rdram, ctx);
        ctx->r4 = S64(kStance281Stamps);
        ctx->r5 = own_object(rdram);
        func_8006D7E0(rdram, ctx);
        if (S32(ctx->r2) > 14) {
            break;
        }
        hit_test(rdram, ctx, 19);
        if (U32(ctx->r2) == kYes) {
            break;
        }
    }
    if (MEM_HU(0, alt_sound_switch) != 0) {
        set_in_stance(rdram);
        MEM_W(kProcPhaseTicks, current(rdram)) = 48;
    } else {
        MEM_W(kProcPhaseTicks, current(rdram)) = 32;
    }
    frame_delay(rdram, ctx, 3);
    do {
        stance_pass(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kProcPhaseTicks, ctx->r8) = ADD32(MEM_W(kProcPhaseTicks, ctx->r8), -1);
    } while (MEM_W(kProcPhaseTicks, current(rdram)) != 0);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// The stance tick: one animation tick; every 50 ticks for character 9,
// every 30 for the others, sound 6 of character 9.
ZRV_FUNC void func_80075C18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000E184(rdram, ctx);
    ctx->r8 = current(rdram);
    MEM_W(kProcSoundTicks, ctx->r8) = ADD32(MEM_W(kProcSoundTicks, ctx->r8), -1);
    if (MEM_W(kProcSoundTicks, ctx->r8) == 0) {
        ctx->r4 = 6;
        ctx->r5 = 9;
        func_800058B0(rdram, ctx);
        MEM_W(kProcSoundTicks, current(rdram)) = MEM_HU(GameObject::character, own_object(rdram)) == 9 ? 50 : 30;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The stance walk of a player-driven fighter: 3.2 in +x with the move's
// flag 0x2000, in -x with 0x8000 (0x2000 wins), else standing.
ZRV_FUNC void func_80075CA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006CD44(rdram, ctx);
    if (U32(ctx->r2) == kYes) {
        ctx->r8 = MEM_HU(0, MEM_W(kProcMoveEntry, current(rdram)));
        ctx->r4 = own_object(rdram);
        ctx->r5 = (ctx->r8 & 0x2000) != 0 ? kWalkSpeed : (ctx->r8 & 0x8000) != 0 ? -kWalkSpeed : 0;
        func_8003DB80(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
