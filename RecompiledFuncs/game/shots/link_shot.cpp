// The link shot: a head sent out on a link whose length follows it; at
// the head's hit the fighter pulls the caught opponent in on the link, and
// a late or guarded hit makes the link flash and vanish.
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

constexpr int32_t kProcFighter = 0x3DC;  // head: the fighter's process
constexpr int32_t kProcSavedY = 0x43C;
constexpr int32_t kProcLink = 0x440;
constexpr int32_t kProcSecond = 0x444;  // fighter: script, then the opponent's object; head: fighter object
constexpr int32_t kObjLength = 0x44;
constexpr uint32_t kMirrored = 0x10;
constexpr int32_t kPullStamps = int32_t(0x80156AA4);
constexpr int32_t kOwnData18 = int32_t(0x800BEC38);
constexpr int32_t kOwnData = int32_t(0x800BC46C);
constexpr int32_t kLateReaction = int32_t(0x80054CB8);
constexpr int32_t kFlashing = int32_t(0x80078FEC);
constexpr int32_t kPull = int32_t(0x80079104);
constexpr int32_t kPulled = int32_t(0x800796E0);
constexpr uint32_t kWaitingForHead = 22;
constexpr uint32_t kPullable = 27;
constexpr uint32_t kPulledState = 0x623;
constexpr int32_t kReach = 51;

inline int32_t distance(uint8_t* rdram, gpr a, gpr b) {
    const int32_t d = MEM_H(GameObject::pos_x, a) - MEM_H(GameObject::pos_x, b);
    return d < 0 ? -d : d;
}

// The pull's end: the link gone, the stamp, the fighter's default routine.
void end_pull(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    remove_sprite(rdram, ctx, MEM_W(kProcLink, current(rdram)));
    MEM_W(GameProcess::attached, current(rdram)) = 0;
    stamp(rdram, ctx, kPullStamps);
    end_action(rdram, ctx);
}

}  // namespace

// The link shot with the far head.
ZRV_FUNC void func_80078A58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = int32_t(0x80078BBC);
    func_80078AA0(rdram, ctx);
}

// The link shot with the near head.
ZRV_FUNC void func_80078A7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = int32_t(0x80078BE0);
    func_80078AA0(rdram, ctx);
}

// a0 = head routine: the link shot (state code 29); the fighter waits 48
// ticks for its head (+0x414 = 22 meanwhile). Never returns.
ZRV_FUNC void func_80078AA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = own_object(rdram);
    begin_move(rdram, ctx, 1, 29);
    select_segment(rdram, ctx, 1, 9, 3);
    MEM_W(kProcSecond, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    ctx->r8 = opponent_state(rdram);
    play_set1(rdram, ctx, ctx->r8 == 0x503 || ctx->r8 == 0x507 ? 1 : 2, 9);
    func_8007956C(rdram, ctx);
    spawn_driver(rdram, ctx, S32(ctx->r16));
    MEM_W(kProcSecond, ctx->r2) = S32(ctx->r17);
    MEM_W(kProcFighter, ctx->r2) = S32(current(rdram));
    push(rdram, ctx, MEM_W(kProcLink, current(rdram)), 0x80000, 4095);
    set_state(rdram, kWindingDownState);
    MEM_H(GameProcess::wait_tag, current(rdram)) = kWaitingForHead;
    sleep(rdram, ctx, 48);
    MEM_H(GameProcess::wait_tag, current(rdram)) = 0;
    ctx->r4 = 2;
    ctx->r5 = 9;
    func_8000DFA8(rdram, ctx);
    set_state(rdram, 0);
    end_action(rdram, ctx);
}

// The far head: offset (-73, 17).
ZRV_FUNC void func_80078BBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = -73;
    ctx->r5 = 17;
    func_80078C04(rdram, ctx);
}

// The near head: offset (-20, 0).
ZRV_FUNC void func_80078BE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = -20;
    ctx->r5 = 0;
    func_80078C04(rdram, ctx);
}

// a0 = dx, a1 = dy: the head process: the head made on the fighter, the
// link moved by (dx, dy); each tick the link's length follows the head's
// distance and move 20 is tested; off the screen both go. Never returns.
ZRV_FUNC void func_80078C04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 4>::enter(rdram, ctx);
    ctx->r18 = int16_t(ctx->r4);
    ctx->r19 = int16_t(ctx->r5);
    ctx->r16 = own_object(rdram);  // the link
    property(rdram, ctx, 20);
    MEM_W(GameProcess::owner, current(rdram)) = MEM_W(kProcSecond, current(rdram));
    select_segment(rdram, ctx, 1, 9, 4);
    ctx->r4 = MEM_W(kProcSecond, current(rdram));
    func_8007F9E8(rdram, ctx);
    ctx->r17 = ctx->r2;  // the head
    MEM_H(0x28, ctx->r17) = 0;
    MEM_H(0x2A, ctx->r17) = 0;
    to_draw_list(rdram, ctx, ctx->r17);
    ctx->r9 = MEM_W(kProcSecond, current(rdram));
    MEM_H(GameObject::character, ctx->r17) = MEM_HU(GameObject::character, ctx->r9);
    MEM_W(GameObject::vel_x, ctx->r17) = MEM_W(GameObject::vel_x, ctx->r16);
    ctx->r4 = ctx->r9;
    ctx->r5 = ctx->r17;
    func_8000DD94(rdram, ctx);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r17);
    MEM_W(kProcLink, current(rdram)) = S32(ctx->r16);
    move_by(rdram, ctx, ctx->r16, S32(ctx->r18), S32(ctx->r19));
    do {
        ctx->r9 = MEM_W(kProcSecond, current(rdram));
        const int32_t reference = MEM_HU(GameObject::character, ctx->r9) == 18 ? 234 : 250;
        int32_t n = reference - distance(rdram, ctx->r17, ctx->r9);
        n = n < 0 ? -n : n;
        move_by(rdram, ctx, ctx->r16, n - MEM_HU(kObjLength, ctx->r16), 0);
        MEM_H(kObjLength, ctx->r16) = n;
        if (opponent_state(rdram) != 0x402) {
            move_hits(rdram, ctx, ctx->r17, 20);
            if (U32(ctx->r2) == kYes) {
                func_80078E80(rdram, ctx);
                return;
            }
        }
        sleep(rdram, ctx, 1);
        ctx->r4 = ctx->r16;
        func_8007F8F4(rdram, ctx);
    } while (U32(ctx->r2) == kYes);
    remove_sprite(rdram, ctx, ctx->r16);
    destroy(rdram, ctx, ctx->r17);
}

// The head's hit: the head goes; the fighter pulls while it still waits
// and the hit was not guarded, else the link flashes. Never returns.
ZRV_FUNC void func_80078E80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, kHitState);
    ctx->r16 = own_object(rdram);  // the head
    ctx->r4 = MEM_W(0x04, ctx->r16);
    func_8005A488(rdram, ctx);
    remove_sprite(rdram, ctx, ctx->r16);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(kProcLink, ctx->r8);
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r16);
    stop_object(rdram, ctx->r16);
    ctx->r9 = MEM_W(kProcFighter, ctx->r8);
    if (MEM_HU(GameProcess::wait_tag, ctx->r9) != kWaitingForHead) {
        func_80078F6C(rdram, ctx);
        return;
    }
    if (MEM_HU(0, alt_sound_switch) == 1) {
        func_80078FEC(rdram, ctx);
        return;
    }
    ctx->r4 = ctx->r9;
    ctx->r5 = kPull;
    func_8006D3B4(rdram, ctx);
    ctx->r9 = MEM_W(kProcFighter, current(rdram));
    MEM_W(kProcLink, ctx->r9) = S32(ctx->r16);
    MEM_W(GameProcess::attached, ctx->r9) = S32(ctx->r16);
    func_8005A69C(rdram, ctx);
}

// A hit after the fighter's wait: the opponent reacts, then the link
// flashes. Never returns.
ZRV_FUNC void func_80078F6C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = kLateReaction;
    func_8006D730(rdram, ctx);
    MEM_W(kProcLink, current(rdram)) = own_object(rdram);
    restart_current_process(rdram, ctx, kFlashing);
}

// The link flashes three times (18 ticks), then goes with its process.
// Never returns.
ZRV_FUNC void func_80078FEC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    for (ctx->r16 = 0; ctx->r16 < 3; ++ctx->r16) {
        ctx->r4 = 1;
        func_80079068(rdram, ctx);
        ctx->r4 = 0;
        func_80079068(rdram, ctx);
    }
    remove_sprite(rdram, ctx, MEM_W(kProcLink, current(rdram)));
    func_8005A69C(rdram, ctx);
}

// a0 = 1: the link (+0x440) in the flash palette, 0: in its own; then 3
// ticks.
ZRV_FUNC void func_80079068(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = MEM_W(kProcLink, current(rdram));
    if ((U32(ctx->r4) & 0xFFFF) == 1) {
        ctx->r4 = flash_palette;
    } else {
        ctx->r4 = MEM_HU(GameObject::character, ctx->r5) == 18 ? kOwnData18 : kOwnData;
    }
    func_8006D5DC(rdram, ctx);
    sleep(rdram, ctx, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The fighter's pull (state code 282): the caught opponent held on the
// link, jiggled six times, then pulled in. Never returns.
ZRV_FUNC void func_80079104(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 5>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r17 = MEM_W(kProcLink, ctx->r8);
    ctx->r18 = MEM_W(GameProcess::opponent_process, ctx->r8);
    ctx->r19 = MEM_W(GameProcess::opponent, ctx->r8);
    set_state(rdram, 282);
    select_segment(rdram, ctx, 1, 9, 3);
    ctx->r8 = current(rdram);
    MEM_W(GameProcess::anim_cursor, ctx->r8) = ADD32(MEM_W(GameProcess::anim_cursor, ctx->r8), 8);
    // Reading: the link shows the frame with itself as the own object, as
    // the frame setter works on the own object.
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r17);
    ctx->r4 = 0;
    ctx->r5 = ADD32(MEM_W(GameObject::anim_base, ctx->r17), MEM_W(0, MEM_W(GameProcess::anim_cursor, ctx->r8)));
    ctx->r6 = MEM_HU(GameObject::draw_flags, ctx->r17);
    func_8000E61C(rdram, ctx);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    if (MEM_HU(GameProcess::wait_tag, ctx->r18) != kPullable || has_broken_free(rdram, ctx->r18)) {
        end_pull(rdram, ctx);
        return;
    }
    ctx->r4 = 30;
    func_8000DB28(rdram, ctx);
    MEM_W(kProcSecond, current(rdram)) = S32(ctx->r19);
    ctx->r4 = ctx->r19;
    func_8003DB54(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r19) = MEM_H(GameProcess::floor, ctx->r18);
    MEM_H(GameObject::sort_key, ctx->r19) = 78;
    MEM_H(GameObject::sort_key, ctx->r17) = 79;
    MEM_H(GameObject::sort_key, ctx->r16) = 80;
    MEM_H(GameProcess::action_code, ctx->r18) = kPulledState;
    func_800794F0(rdram, ctx);
    func_800793CC(rdram, ctx);
    sleep(rdram, ctx, 2);
    for (ctx->r20 = 0; ctx->r20 < 6; ++ctx->r20) {
        ctx->r4 = -2;
        func_8007968C(rdram, ctx);
        if (has_broken_free(rdram, ctx->r18)) {
            end_pull(rdram, ctx);
            return;
        }
        ctx->r4 = 2;
        func_8007968C(rdram, ctx);
        if (has_broken_free(rdram, ctx->r18)) {
            end_pull(rdram, ctx);
            return;
        }
    }
    ctx->r4 = 9;
    func_8000D0B4(rdram, ctx);
    one_step(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 4);
    if (has_broken_free(rdram, ctx->r18)) {
        end_pull(rdram, ctx);
        return;
    }
    ctx->r4 = ctx->r18;
    ctx->r5 = kPulled;
    func_8006D3B4(rdram, ctx);
    sleep(rdram, ctx, 3);
    if (has_broken_free(rdram, ctx->r18)) {
        end_pull(rdram, ctx);
        return;
    }
    ctx->r4 = 2;
    func_8006E490(rdram, ctx);
    own_sound(rdram, ctx, ADD32(ctx->r2, -1));
    frame_delay(rdram, ctx, 3);
    for (;;) {
        sleep(rdram, ctx, 1);
        if (has_broken_free(rdram, ctx->r18)) {
            break;
        }
        func_8000E184(rdram, ctx);
        func_800794F0(rdram, ctx);
        func_800793CC(rdram, ctx);
        if ((MEM_HU(GameObject::draw_flags, ctx->r17) & kMirrored) == 0) {
            MEM_H(GameObject::pos_x, ctx->r17) = MEM_H(GameObject::pos_x, ctx->r16);
        }
        if (MEM_W(GameObject::vel_x, ctx->r19) == 0) {
            break;
        }
    }
    end_pull(rdram, ctx);
}

// The link's length from the fighter-opponent distance less its width.
ZRV_FUNC void func_800793CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r9 = MEM_W(kProcLink, ctx->r8);
    int32_t a = distance(rdram, ctx->r16, MEM_W(GameProcess::opponent, ctx->r8)) - MEM_H(GameObject::frame_w, ctx->r9);
    a = a < 0 ? -a : a;
    MEM_W(GameProcess::owner, ctx->r8) = S32(ctx->r9);
    ctx->r4 = 0;
    ctx->r5 = a;
    func_80079484(rdram, ctx);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0, a1: the own object moved by a1 - a0 in its facing direction; its
// length (+0x44) = the low 8 bits of a1.
ZRV_FUNC void func_80079484(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = own_object(rdram);
    ctx->r9 = int16_t(ctx->r4);
    ctx->r10 = int16_t(ctx->r5);
    if ((MEM_HU(GameObject::draw_flags, ctx->r8) & kMirrored) != 0) {
        MEM_H(GameObject::pos_x, ctx->r8) = ADD32(MEM_H(GameObject::pos_x, ctx->r8), SUB32(ctx->r9, ctx->r10));
    } else {
        MEM_H(GameObject::pos_x, ctx->r8) = ADD32(MEM_H(GameObject::pos_x, ctx->r8), SUB32(ctx->r10, ctx->r9));
    }
    MEM_H(kObjLength, ctx->r8) = U32(ctx->r10) & 0xFF;
}

// The link on the opponent's object, turned away, at its own height.
ZRV_FUNC void func_800794F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r8 = current(rdram);
    ctx->r16 = MEM_W(kProcLink, ctx->r8);
    MEM_W(kProcSavedY, ctx->r8) = MEM_H(GameObject::pos_y, ctx->r16);
    ctx->r4 = ctx->r16;
    ctx->r5 = MEM_W(GameProcess::opponent, ctx->r8);
    func_8006E02C(rdram, ctx);
    ctx->r4 = ctx->r16;
    func_8000E564(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_W(kProcSavedY, current(rdram));
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The link (+0x440) made from the fighter's frame at the script of +0x444,
// in the draw list and on the fighter, moved by (-166, 15).
ZRV_FUNC void func_8007956C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    own_sound(rdram, ctx, 2);
    ctx->r16 = own_object(rdram);
    ctx->r8 = ADD32(MEM_W(GameObject::anim_base, ctx->r16), MEM_W(0, MEM_W(kProcSecond, current(rdram))));
    effect_from_frame(rdram, ctx, ctx->r16, ctx->r8);
    ctx->r17 = ctx->r2;
    // The sprite maker leaves the link as the own object: the fighter's
    // object is put back.
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    MEM_W(kProcLink, current(rdram)) = S32(ctx->r17);
    MEM_H(kObjLength, ctx->r17) = 0;
    MEM_H(GameObject::draw_flags, ctx->r17) = MEM_HU(GameObject::draw_flags, ctx->r17) | 0x80;
    to_draw_list(rdram, ctx, ctx->r17);
    ctx->r4 = ctx->r17;
    ctx->r5 = ctx->r16;
    func_8006E02C(rdram, ctx);
    move_by(rdram, ctx, ctx->r17, -166, 15);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// a0 = dy: the link and the held opponent's object moved by (0, dy), then
// 2 ticks.
ZRV_FUNC void func_8007968C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    move_by(rdram, ctx, MEM_W(kProcLink, current(rdram)), 0, S32(ctx->r16));
    move_by(rdram, ctx, MEM_W(kProcSecond, current(rdram)), 0, S32(ctx->r16));
    sleep(rdram, ctx, 2);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The pulled opponent (state code 0x623): pushed toward the fighter until
// within 51 pixels, then a stand of 64 ticks. Never returns.
ZRV_FUNC void func_800796E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r4 = current(rdram);
    ctx->r5 = ctx->r16;
    ctx->r6 = 0x66666;
    func_8006EC00(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 4;
    do {
        sleep(rdram, ctx, 1);
    } while (distance(rdram, ctx->r16, opponent_object(rdram)) > kReach);
    set_state(rdram, kPulledState);
    ctx->r4 = ctx->r16;
    func_8003DB54(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = 37;
    func_8000DA0C(rdram, ctx);
    frame_delay(rdram, ctx, 8);
    MEM_W(kProcSecond, current(rdram)) = 64;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        func_8006CDCC(rdram, ctx);
        if (U32(ctx->r2) == kYes) {
            break;
        }
        ctx->r8 = current(rdram);
        MEM_W(kProcSecond, ctx->r8) = ADD32(MEM_W(kProcSecond, ctx->r8), -1);
        if (MEM_W(kProcSecond, ctx->r8) == 0) {
            break;
        }
    }
    end_action(rdram, ctx);
}
