// The lunge that seizes the opponent and rides it across the floor, its
// jump back, and the move that leaves an image of the fighter behind and
// puts the fighter 67 pixels beside the opponent.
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

constexpr int32_t kProcState = 0x414;
constexpr int32_t kProcOwnSpeedWord = 0x420;
constexpr int32_t kProcOtherSpeedWord = 0x424;
constexpr int32_t kProcSaved = 0x440;
constexpr int32_t kProcTicks = 0x444;
constexpr int32_t kSeizedPoseWords = int32_t(0x800A8170);
constexpr int32_t kSeizedOffsets = int32_t(0x800A81B8);
constexpr int32_t kJumpBack = int32_t(0x8004558C);
constexpr int32_t kReleasedOpponent = int32_t(0x8005391C);
constexpr int32_t kImageEntry = int32_t(0x80045854);

}  // namespace

// The lunge (action code 0x21E): 8 pixels a tick at the opponent after
// the lead-in script, 26 ticks of attack 20; a connect goes on to the
// seizure; a miss falls to the ground level when airborne. Never returns.
ZRV_FUNC void func_800450D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r4 = ctx->r16;
    func_800504A0(rdram, ctx);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0008;
    set_state(rdram, 0x21E);
    ctx->r4 = 3;
    func_8006E490(rdram, ctx);
    own_sound(rdram, ctx, ADD32(ctx->r2, 9));
    toward(rdram, ctx, 0x80000);
    MEM_W(kProcSaved, current(rdram)) = MEM_W(0, side_speed_word(rdram, ctx->r16));
    clear_motion(rdram, ctx, ctx->r16);
    select_animation(rdram, ctx, 1, 0);
    play_to_end(rdram, ctx, 3);
    side_speed(rdram, ctx, ctx->r16, S32(MEM_W(kProcSaved, current(rdram))));
    play_to_end(rdram, ctx, 3);
    MEM_W(kProcTicks, current(rdram)) = 26;
    do {
        sleep(rdram, ctx, 1);
        MEM_H(GameProcess::move_slot, current(rdram)) = 20;
        hit_test(rdram, ctx, 20);
        if (connected(ctx)) {
            func_800452C4(rdram, ctx);
            return;
        }
    } while (ticks_left(rdram, kProcTicks));
    clear_motion(rdram, ctx, ctx->r16);
    ctx->r4 = ctx->r16;
    func_8003E07C(rdram, ctx);
    if (connected(ctx)) {
        face_opponent(rdram, ctx);
        select_past_first(rdram, ctx, 0, 22);
        show_frame(rdram, ctx);
        own_arc(rdram, ctx, 0, 0xD999, 0x6CCC, 0xFFF);
    }
    end_action(rdram, ctx);
}

// The seizure after a connect of the lunge (s = the rush speed in +0x440):
// a guarded connect jumps back at once; otherwise the opponent is posed
// in front of the fighter and both ride at s until a speed is 0 or 32
// ticks have passed, then the opponent is let go. Never returns.
ZRV_FUNC void func_800452C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    ctx->r17 = opponent_object(rdram);
    MEM_W(GameObject::flags, ctx->r17) = MEM_W(GameObject::flags, ctx->r17) & ~0x0020;
    clear_motion(rdram, ctx, ctx->r17);
    if (guard_flag(rdram) != 0) {
        restart_current_process(rdram, ctx, kJumpBack);
        return;
    }
    own_sound(rdram, ctx, 8);
    ctx->r4 = 0;
    ctx->r5 = 30;
    func_8006D8D0(rdram, ctx);
    ctx->r8 = MEM_HU(GameObject::character, ctx->r17);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(ctx->r2, MEM_HU(0, ADD32(kSeizedPoseWords, ctx->r8 * 2)) * 4);
    ctx->r4 = ctx->r17;
    func_8000D408(rdram, ctx);
    func_8006D980(rdram, ctx);
    ctx->r8 = ADD32(kSeizedOffsets, MEM_HU(GameObject::character, ctx->r17) * 4);
    ctx->r4 = MEM_H(0, ctx->r8);
    ctx->r5 = MEM_H(2, ctx->r8);
    func_8006D940(rdram, ctx);
    ctx->r18 = MEM_W(kProcSaved, current(rdram));  // s
    ctx->r8 = current(rdram);
    MEM_W(kProcSaved, ctx->r8) = S32(ctx->r17);
    MEM_W(kProcOwnSpeedWord, ctx->r8) = S32(side_speed_word(rdram, ctx->r16));
    MEM_W(kProcOtherSpeedWord, ctx->r8) = U32(ctx->r16) == U32(MEM_W(0, fighter_object_p1)) ? fighter_speed_p2 : fighter_speed_p1;
    MEM_W(0, MEM_W(kProcOwnSpeedWord, ctx->r8)) = S32(ctx->r18);
    MEM_W(0, MEM_W(kProcOtherSpeedWord, ctx->r8)) = S32(ctx->r18);
    MEM_W(GameObject::vel_x, ctx->r16) = S32(ctx->r18);
    MEM_W(GameObject::vel_x, ctx->r17) = S32(ctx->r18);
    MEM_W(kProcTicks, ctx->r8) = 32;
    for (;;) {
        MEM_H(0, hold_countdown) = 2;
        MEM_H(kProcState, current(rdram)) = 24;
        sleep(rdram, ctx, 1);
        MEM_H(kProcState, current(rdram)) = 0;
        if (MEM_W(0, fighter_speed_p1) == 0 || MEM_W(0, fighter_speed_p2) == 0 || MEM_W(GameObject::vel_x, ctx->r16) == 0 ||
            MEM_W(GameObject::vel_x, ctx->r17) == 0 || !ticks_left(rdram, kProcTicks)) {
            break;
        }
    }
    ctx->r4 = 6;
    ctx->r5 = 6;
    func_8002A750(rdram, ctx);
    own_sound(rdram, ctx, 13);
    if ((MEM_HU(GameProcess::control_bits, opponent_process(rdram)) & 0x40) == 0) {
        ctx->r4 = opponent_process(rdram);
        ctx->r5 = kReleasedOpponent;
        func_8006D3B4(rdram, ctx);
    }
    restart_current_process(rdram, ctx, kJumpBack);
}

// The jump back (action code 0x632): 3.2 pixels a tick away from the
// opponent and 6.8 up, then the end of the move. Never returns.
ZRV_FUNC void func_8004558C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0x632);
    select_past_first(rdram, ctx, 0, 26);
    own_arc(rdram, ctx, 0x33333, -0x6CCCC, 0x5199, 3);
    end_action(rdram, ctx);
}

// The move that leaves an image (action code 0x21F): an image of the
// fighter stays where it stood and fades in a process of its own; the
// fighter reappears beside the opponent. Never returns.
ZRV_FUNC void func_80045624(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x21F);
    start_action(rdram, ctx);
    stamp(rdram, ctx, image_stamps);
    own_sound(rdram, ctx, 6);
    MEM_W(kProcTicks, current(rdram)) = S32(ctx->r16);
    select_animation(rdram, ctx, 0, 33);
    ctx->r4 = MEM_W(0x5C, ctx->r16);
    ctx->r5 = MEM_W(0x58, ctx->r16);
    func_8006DA14(rdram, ctx);
    ctx->r17 = own_object(rdram);  // the image
    MEM_H(GameObject::character, ctx->r17) = 24;
    ctx->r4 = 0;
    ctx->r5 = 1;
    func_8000DAC4(rdram, ctx);
    ctx->r4 = ctx->r17;
    ctx->r5 = S64(object_list);
    func_8000126C(rdram, ctx);
    ctx->r4 = 0x208;
    ctx->r5 = kImageEntry;
    func_8005A380(rdram, ctx);
    if (ctx->r2 != 0) {
        MEM_W(kProcTicks, ctx->r2) = S32(ctx->r17);
    }
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r16);
    ctx->r4 = ctx->r16;
    ctx->r5 = ctx->r17;
    func_8000DD94(rdram, ctx);
    func_80045780(rdram, ctx);
    MEM_H(0x18, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    face_opponent(rdram, ctx);
    func_80053AE8(rdram, ctx);
    select_animation(rdram, ctx, 0, 34);
    play_to_end(rdram, ctx, 2);
    func_8000F9B0(rdram, ctx);
    select_animation(rdram, ctx, 0, 0);
    show_frame(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    sleep(rdram, ctx, 8);
    end_action(rdram, ctx);
}

// The own object onto the opponent's place with its mirror bit and 67
// pixels to one side: +67 when the opponent is within 102 pixels of the
// right reference (0x802576F0 + 319) or of the left one, else -67.
ZRV_FUNC void func_80045780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = reappear_offset(rdram);
    func_8006D9E8(rdram, ctx);
    move_by(rdram, ctx, own_object(rdram), S32(ctx->r16), 0);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// The left image's process (id 0x208): its script 1 of bank 1 played to
// its end, then its palette and object released and the process ended.
ZRV_FUNC void func_80045854(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    play_set1(rdram, ctx, 2, 1);
    ctx->r4 = MEM_HU(0x40, ctx->r16);
    func_80002C14(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = S64(object_list);
    func_80001730(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
