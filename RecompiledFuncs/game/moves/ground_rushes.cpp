// Ground rush strikes: the fighter rushes at the opponent along the floor
// and strikes, with the endings of a clean hit, a guarded hit and a miss;
// and the jumping stomp that hurts an opponent standing on the ground.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcConnected = 0x3CC;
constexpr int32_t kProcCounter = 0x440;
constexpr int32_t kProcHurt = 0x444;
constexpr int32_t kRushPalette = int32_t(0x800BFF24);
constexpr int32_t kRushEndStamps = int32_t(0x80156A48);

// The guarded endings' shake: four times 4 pixels along x for 3 ticks and
// back. Needs the caller's frame for the stack word.
void guarded_shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    MEM_W(0x10, ctx->r29) = 3;
    ctx->r4 = object;
    ctx->r5 = 4;
    ctx->r6 = 0;
    ctx->r7 = 4;
    func_8006D674(rdram, ctx);
}

}  // namespace

// Move 0x217: a special palette and an effect, a rush at 6.4 pixels a tick
// with attack 16 tested once after six ticks and then on seven ticks while
// the speed decays, eight ticks of slowing down and 32 of rest. Never
// returns.
ZRV_FUNC void func_80046538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x217);
    start_action(rdram, ctx);
    ctx->r4 = kRushPalette;
    ctx->r5 = ctx->r16;
    func_8006D5DC(rdram, ctx);
    MEM_H(GameProcess::control_bits, current(rdram)) = MEM_HU(GameProcess::control_bits, current(rdram)) | 0x0020;
    own_sound(rdram, ctx, 6);
    ctx->r4 = 48;
    func_8002A820(rdram, ctx);
    select_animation(rdram, ctx, 0, 18);
    frame_ticks(rdram, ctx, 1);
    toward(rdram, ctx, 0x66666);
    MEM_W(kProcCounter, current(rdram)) = 6;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    } while (ticks_left(rdram, kProcCounter));
    hit_test(rdram, ctx, 16);
    if (connected(ctx)) {
        func_8004672C(rdram, ctx);
        return;
    }
    MEM_W(kProcCounter, current(rdram)) = 7;
    do {
        sleep(rdram, ctx, 1);
        ctx->r4 = ctx->r16;
        func_800467A8(rdram, ctx);
        hit_test(rdram, ctx, 16);
        if (connected(ctx)) {
            func_8004672C(rdram, ctx);
            return;
        }
    } while (ticks_left(rdram, kProcCounter));
    set_state(rdram, 0x605);
    MEM_W(kProcCounter, current(rdram)) = 8;
    do {
        sleep(rdram, ctx, 1);
        ctx->r4 = ctx->r16;
        func_800467A8(rdram, ctx);
    } while (ticks_left(rdram, kProcCounter));
    clear_motion(rdram, ctx, ctx->r16);
    sleep(rdram, ctx, 32);
    end_action(rdram, ctx);
}

// A connect of move 0x217: the script's last frame, motion cleared, 32
// ticks after a guarded connect or 16 after a clean one. Never returns.
ZRV_FUNC void func_8004672C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 18;
    func_8000D3C8(rdram, ctx);
    func_8000D244(rdram, ctx);
    show_frame(rdram, ctx);
    clear_motion(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, guard_flag(rdram) == 1 ? 32 : 16);
    end_action(rdram, ctx);
}

// a0 = display object: its side speed word = seven eighths of its
// velocity.
ZRV_FUNC void func_800467A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    decay_side_speed(rdram, ctx, ctx->r4);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Move 0x216: a fast rush of 16 ticks, a frame a tick, with attack 21
// tested only against an opponent on the ground; a clean hit chains into
// the second rush, a guarded one into its shake ending. Never returns.
ZRV_FUNC void func_800467D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0x216);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 0, 74);
    toward(rdram, ctx, 0xA6666);
    MEM_W(kProcCounter, current(rdram)) = 16;
    do {
        sleep(rdram, ctx, 1);
        show_frame(rdram, ctx);
        func_8006C7FC(rdram, ctx);
        func_8006CDCC(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            hit_test(rdram, ctx, 21);
            if (connected(ctx)) {
                if (guard_flag(rdram) != 0) {
                    ctx->r4 = own_object(rdram);
                    func_80047118(rdram, ctx);
                } else {
                    func_80046910(rdram, ctx);
                }
                return;
            }
        }
    } while (ticks_left(rdram, kProcCounter));
    end_action(rdram, ctx);
}

// The clean hit of move 0x216: 14 more ticks of the rush, a pause, a turn,
// script 11 of bank 1 and a second rush of up to 20 ticks of attack 22.
// Never returns.
ZRV_FUNC void func_80046910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(kProcCounter, current(rdram)) = 14;
    do {
        sleep(rdram, ctx, 1);
        show_frame(rdram, ctx);
        func_8006C7FC(rdram, ctx);
    } while (ticks_left(rdram, kProcCounter));
    clear_motion(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 6);
    face_opponent(rdram, ctx);
    select_animation(rdram, ctx, 1, 11);
    play_to_end(rdram, ctx, 2);
    toward(rdram, ctx, 0xA6666);
    MEM_W(kProcCounter, current(rdram)) = 20;
    do {
        sleep(rdram, ctx, 1);
        hit_test(rdram, ctx, 22);
        if (connected(ctx)) {
            break;
        }
    } while (ticks_left(rdram, kProcCounter));
    clear_motion(rdram, ctx, own_object(rdram));
    sleep(rdram, ctx, 20);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

// Move 0x213: a rush of 26 ticks with one connect of attack 18; a guarded
// connect leaves for the shake ending. Never returns.
ZRV_FUNC void func_80046F38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0x213);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 1);
    frame_ticks(rdram, ctx, 1);
    toward(rdram, ctx, 0xA6666);
    own_sound(rdram, ctx, 2);
    MEM_W(kProcConnected, current(rdram)) = 0;
    MEM_W(kProcCounter, current(rdram)) = 26;
    do {
        sleep(rdram, ctx, 1);
        if (MEM_W(kProcConnected, current(rdram)) == 0) {
            hit_test(rdram, ctx, 18);
            if (connected(ctx)) {
                if (guard_flag(rdram) != 0) {
                    ctx->r4 = own_object(rdram);
                    func_800470A0(rdram, ctx);
                    return;
                }
                MEM_W(kProcConnected, current(rdram)) = 1;
            }
        }
        func_8006C7FC(rdram, ctx);
        anim_tick(rdram, ctx);
    } while (ticks_left(rdram, kProcCounter));
    ctx->r4 = 1;
    func_8000D0B4(rdram, ctx);
    clear_motion(rdram, ctx, own_object(rdram));
    play_to_end(rdram, ctx, 2);
    end_action(rdram, ctx);
}

// a0 = own: the guarded ending of move 0x213: the current script and the
// second part of script 1 of bank 1 at one tick a frame, the shake, the
// end of the move. Never returns.
ZRV_FUNC void func_800470A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8004716C(rdram, ctx);
    if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))) != 0) {
        play_to_end(rdram, ctx, 1);
    }
    ctx->r4 = 1;
    func_8000D0B4(rdram, ctx);
    play_to_end(rdram, ctx, 1);
    guarded_shake(rdram, ctx, ctx->r16);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// a0 = own: the guarded ending of move 0x216: the frame 3 words into
// script 74, the shake, the end of the move. Never returns.
ZRV_FUNC void func_80047118(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_8004716C(rdram, ctx);
    ctx->r4 = 3;
    ctx->r5 = 74;
    func_8000DA0C(rdram, ctx);
    guarded_shake(rdram, ctx, ctx->r16);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// The start of a guarded ending: action code 0x61F, flag 0x0004 of the own
// object, its motion cleared.
ZRV_FUNC void func_8004716C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x61F);
    MEM_W(GameObject::flags, ctx->r16) = MEM_W(GameObject::flags, ctx->r16) | 0x0004;
    clear_motion(rdram, ctx, ctx->r16);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// Move 0x212: a slow rush that plays script 2 of bank 1 to its end and
// strikes once with attack 23; a miss or a guarded hit rests 32 ticks.
// Never returns.
ZRV_FUNC void func_800471B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, 0x212);
    start_action(rdram, ctx);
    own_sound(rdram, ctx, 3);
    toward(rdram, ctx, 0x4CCCC);
    select_animation(rdram, ctx, 1, 2);
    play_to_end(rdram, ctx, 4);
    clear_motion(rdram, ctx, own_object(rdram));
    hit_test(rdram, ctx, 23);
    if (connected(ctx) && guard_flag(rdram) == 0) {
        sleep(rdram, ctx, 6);
        show_frame(rdram, ctx);
        sleep(rdram, ctx, 4);
        end_action(rdram, ctx);
        return;
    }
    set_state(rdram, 0x614);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 32);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// Move 0x210: a rush of 28 ticks (8.8 pixels a tick for character 21,
// 6.4 for the others) with attack 16 in the last 20; a clean hit slides on
// at half speed and waits for the opponent to come down; a guarded one or
// none rests 22 ticks under the recovery code 0x613. Never returns.
ZRV_FUNC void func_8004A294(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x210);
    start_action(rdram, ctx);
    toward(rdram, ctx, MEM_HU(GameObject::character, ctx->r16) == 21 ? 0x8CCCC : 0x66666);
    select_animation(rdram, ctx, 1, 2);
    frame_ticks(rdram, ctx, 4);
    own_sound(rdram, ctx, 6);
    MEM_W(kProcCounter, current(rdram)) = 28;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        if (S32(MEM_W(kProcCounter, current(rdram))) < 21) {
            hit_test(rdram, ctx, 16);
            if (connected(ctx)) {
                if (guard_flag(rdram) != 0) {
                    break;
                }
                ctx->r4 = 2;
                ctx->r5 = 2;
                func_8000DAC4(rdram, ctx);
                side_speed(rdram, ctx, ctx->r16, S32(MEM_W(0x0C, ctx->r16)) >> 1);
                sleep(rdram, ctx, 3);
                clear_motion(rdram, ctx, ctx->r16);
                func_8006CF48(rdram, ctx);
                ctx->r4 = ctx->r16;
                func_8004A444(rdram, ctx);
                return;
            }
        }
    } while (ticks_left(rdram, kProcCounter));
    clear_motion(rdram, ctx, ctx->r16);
    MEM_W(GameObject::flags, ctx->r16) = S32((U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x0008u) | 0x0004u);
    set_state(rdram, 0x613);
    sleep(rdram, ctx, 22);
    ctx->r4 = ctx->r16;
    func_8004A444(rdram, ctx);
}

// a0 = own: the close of move 0x210: the frames 1 and 0 words into script
// 2 of bank 1, 4 ticks each, the stamp, the end of the move. Never
// returns.
ZRV_FUNC void func_8004A444(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = 1;
    ctx->r5 = 2;
    func_8000DAC4(rdram, ctx);
    sleep(rdram, ctx, 4);
    ctx->r4 = 0;
    ctx->r5 = 2;
    func_8000DAC4(rdram, ctx);
    sleep(rdram, ctx, 4);
    stamp(rdram, ctx, kRushEndStamps);
    ctx->r4 = ctx->r16;
    func_8004C13C(rdram, ctx);
}

// The jumping stomp (action code 0x118): a jump that lands with a screen
// shake; an opponent standing on its ground (not characters 30 and 31)
// takes 25 points and is knocked into its reaction; the fighter rests 16
// ticks after a hurt, 28 otherwise. Never returns.
ZRV_FUNC void func_8004A4A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    set_state(rdram, 0x118);
    start_action(rdram, ctx);
    select_animation(rdram, ctx, 1, 0);
    own_arc(rdram, ctx, 0, int32_t(0xFFF78000), 0xA333, 2);
    own_sound(rdram, ctx, 1);
    ctx->r4 = 8;
    ctx->r5 = 8;
    func_8002A750(rdram, ctx);
    MEM_W(kProcHurt, current(rdram)) = 0;
    func_8006CDCC(rdram, ctx);
    if (U32(ctx->r2) == kNo) {
        func_80061654(rdram, ctx);
        if (U32(ctx->r2) == kNo) {
            ctx->r4 = 25;
            ctx->r5 = opponent_object(rdram);
            func_8006D824(rdram, ctx);
            ctx->r4 = 0;
            ctx->r5 = stomp_reaction_entry;
            func_8006D730(rdram, ctx);
            MEM_W(kProcHurt, current(rdram)) = 1;
        }
    }
    set_state(rdram, 0x118);
    select_animation(rdram, ctx, 1, 0);
    func_8000D1A4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    sleep(rdram, ctx, MEM_W(kProcHurt, current(rdram)) == 1 ? 16 : 28);
    show_frame(rdram, ctx);
    sleep(rdram, ctx, 4);
    end_action(rdram, ctx);
}
