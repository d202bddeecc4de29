// The behaviour set's attack actions: attacks that announce a code, play
// an animation and test a move for a hit frame by frame, with their hit
// branches and follow-ups; the repeated strike, the guarded advance, the
// jump onto the opponent, the walk, the pauses and the two parking ends.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/behaviour_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::cpu::behaviour;
using namespace recompiled::game::data;

namespace {

using Frame = StackFrame<0x20, 0>;

constexpr int32_t kAttackRecord = int32_t(0x800A9F34);
constexpr int32_t kWalkWord = 0x424;
constexpr uint32_t kInAir = 0x100;
constexpr uint32_t kFlag10 = 0x10;
constexpr uint32_t kFlag20 = 0x20;

inline bool person_plays(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { return yes(rdram, ctx, func_8006CD44); }

// An attack of the table: code, then the attack step; true on a hit.
inline bool coded_attack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code, int32_t pause, int32_t animation,
                         int32_t frames, int32_t slot) {
    set_action(rdram, code);
    return attack_step(rdram, ctx, pause, animation, frames, slot);
}

// Set-up and sound group 0 with code, animation and slot; on a hit the
// signal and 14 frames; then the common end.
inline void grouped_attack(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code, int32_t pause, int32_t animation,
                           int32_t frames, int32_t slot) {
    if (coded_attack(rdram, ctx, code, pause, animation, frames, slot)) {
        signal(rdram, ctx);
        sleep(rdram, ctx, 14);
    }
    func_8006A660(rdram, ctx);
}

// The 0x10D attack (animation 20, slot 2) after its sound.
inline bool attack_10d(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    own_sound(rdram, ctx, 2);
    return coded_attack(rdram, ctx, 0x10D, 3, 20, 2, 2);
}

inline void missed_10d(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    play_to_end(rdram, ctx, 4);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80069380(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_up(rdram, ctx);
    call2(rdram, ctx, func_8006D010, decoy_stamps, S32(current_owner(rdram)));
    voice(rdram, ctx, 0);
    grouped_attack(rdram, ctx, 0x11E, 1, 26, 2, 2);
}

ZRV_FUNC void func_80069430(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_up(rdram, ctx);
    voice(rdram, ctx, 0);
    grouped_attack(rdram, ctx, 0x103, 2, 17, 2, 1);
}

ZRV_FUNC void func_800694C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_up(rdram, ctx);
    voice(rdram, ctx, 0);
    grouped_attack(rdram, ctx, 0x101, 3, 14, 1, 0);
}

// The attack of the record at 0x800A9F34 (animation, slot, pause).
ZRV_FUNC void func_8006A5E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    own_sound(rdram, ctx, 2);
    if (coded_attack(rdram, ctx, 0x101, MEM_HU(4, kAttackRecord), MEM_HU(0, kAttackRecord), 3,
                     MEM_HU(2, kAttackRecord))) {
        signal(rdram, ctx);
        sleep(rdram, ctx, 8);
    }
    func_8006A660(rdram, ctx);
}

ZRV_FUNC void func_80069CAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!attack_10d(rdram, ctx)) {
        missed_10d(rdram, ctx);
        return;
    }
    sleep(rdram, ctx, 8);
    play_to_end(rdram, ctx, 4);
    sleep(rdram, ctx, 10);
    play_to_end(rdram, ctx, 4);
    end_action(rdram, ctx);
}

// The 0x10D attack with a leap after a hit: the short one near the edge in
// front (or by chance), else the long one.
ZRV_FUNC void func_80069BC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!attack_10d(rdram, ctx)) {
        missed_10d(rdram, ctx);
        return;
    }
    signal(rdram, ctx);
    sleep(rdram, ctx, 8);
    play_to_end(rdram, ctx, 4);
    sleep(rdram, ctx, 10);
    play_to_end(rdram, ctx, 4);
    func_8006152C(rdram, ctx);
    if (U32(ctx->r2) < 230 || draw(rdram, ctx, 500)) {
        func_8006A06C(rdram, ctx);
        return;
    }
    call3(rdram, ctx, func_80069FF0, int32_t(0xFFF80000), int32_t(0xFFF6A667), 26);
}

ZRV_FUNC void func_8006A660(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    sleep(rdram, ctx, 8);
    play_to_end(rdram, ctx, 3);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80069148(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_action(rdram, 0x30D);
    set_up(rdram, ctx);
    signal(rdram, ctx);
    random_sound(rdram, ctx, 3, 4);
    select_animation(rdram, ctx, 0, 11);
    call2(rdram, ctx, func_8000E0C0, 5, 12);
    end_action(rdram, ctx);
}

// Animation 24 struck twice with random pauses, then its second part.
ZRV_FUNC void func_80069AA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (person_plays(rdram, ctx)) {
        set_action(rdram, 0x30D);
        set_up(rdram, ctx);
        signal(rdram, ctx);
    }
    random_sound(rdram, ctx, 3, 8);
    select_animation(rdram, ctx, 0, 24);
    MEM_W(GameProcess::budget, current_process(rdram)) = 2;
    do {
        play_to_end(rdram, ctx, 3);
        sleep(rdram, ctx, 10 + random_upto(rdram, ctx, 6));
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
    } while (MEM_W(GameProcess::budget, current_process(rdram)) != 0);
    call1(rdram, ctx, func_8000D12C, 24);
    func_8000D1A4(rdram, ctx);
    play_to_end(rdram, ctx, 3);
    if (!person_plays(rdram, ctx)) {
        stand(rdram, ctx, 15 + random_upto(rdram, ctx, 16));
    }
    end_action(rdram, ctx);
}

// The guarded advance: code 0x103, animation 17, slot 1 tested 4 frames.
ZRV_FUNC void func_8006A128(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_action(rdram, 0x103);
    select_animation(rdram, ctx, 0, 17);
    own_sound(rdram, ctx, 1);
    if (yes(rdram, ctx, func_8006CD70)) {
        play_to_end(rdram, ctx, 1);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::anim_cursor, p) = ADD32(MEM_W(GameProcess::anim_cursor, p), -16);
    }
    func_8000D1A4(rdram, ctx);
    play_to_end(rdram, ctx, 2);
    MEM_W(GameProcess::budget, current_process(rdram)) = 4;
    while (!hit_test(rdram, ctx, 1)) {
        sleep(rdram, ctx, 1);
        const gpr p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
        if (MEM_W(GameProcess::budget, p) == 0) {
            break;
        }
    }
    // The budget runs out only when every test missed.
    if (MEM_W(GameProcess::budget, current_process(rdram)) != 0) {
        signal(rdram, ctx);
        sleep(rdram, ctx, 10);
    }
    play_to_end(rdram, ctx, 3);
    // The stance animation follows either way; only the turn is for a
    // fighter facing away.
    if (faces_away(rdram, ctx)) {
        call2(rdram, ctx, func_8000D98C, 3, 17);
    }
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    end_action(rdram, ctx);
}

// Code 0x21D: the owner jumps onto the opponent and lands 89 behind.
ZRV_FUNC void func_80068D34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_action(rdram, 0x21D);
    set_up(rdram, ctx);
    if (person_plays(rdram, ctx)) {
        call2(rdram, ctx, func_8006D010, leap_stamps, S32(current_owner(rdram)));
    }
    call2(rdram, ctx, func_800054A8, 39, 0);
    owner_flags(rdram, kInAir, 0);
    select_animation(rdram, ctx, 0, 5);
    play_to_end(rdram, ctx, 3);
    owner_flags(rdram, kFlag20, kFlag10);
    func_8006D9E8(rdram, ctx);
    if (yes(rdram, ctx, func_80061A7C)) {
        call1(rdram, ctx, func_8000E374, S32(current_owner(rdram)));
    }
    call3(rdram, ctx, func_8000DD3C, S32(current_owner(rdram)), -89, 0);
    sleep(rdram, ctx, 3);
    const gpr p = current_process(rdram);
    MEM_H(GameObject::pos_y, MEM_W(GameProcess::owner, p)) = MEM_H(GameProcess::floor, p);
    owner_flags(rdram, 0, kFlag20);
    play_to_end(rdram, ctx, 3);
    owner_flags(rdram, 0, kInAir);
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80069350(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 0);
    func_8007A570(rdram, ctx);
    end_action(rdram, ctx);
}

// Walks toward the opponent for up to 96 frames while within 204.
ZRV_FUNC void func_80069DE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8000FC90(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = S32(ctx->r2);
    gpr p = current_process(rdram);
    call2(rdram, ctx, func_8003DB80, S32(MEM_W(GameProcess::owner, p)), S32(MEM_W(kWalkWord, p)));
    select_animation(rdram, ctx, 0, MEM_H(GameProcess::anim_cursor + 2, current_process(rdram)));
    call1(rdram, ctx, func_8000E13C, MEM_HU(GameProcess::scratch_value + 2, current_process(rdram)));
    MEM_W(GameProcess::budget, current_process(rdram)) = 96;
    for (;;) {
        if (faces_away(rdram, ctx)) {
            continue_as(rdram, ctx, turn_around_entry);
            return;
        }
        sleep(rdram, ctx, 1);
        if (distance(rdram) > 204) {
            break;
        }
        func_8003DACC(rdram, ctx);
        step_and_tick(rdram, ctx);
        p = current_process(rdram);
        MEM_W(GameProcess::budget, p) = ADD32(MEM_W(GameProcess::budget, p), -1);
        if (MEM_W(GameProcess::budget, p) == 0) {
            break;
        }
    }
    func_80069F20(rdram, ctx);
}

ZRV_FUNC void func_80069F20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stand(rdram, ctx, 15 + random_upto(rdram, ctx, 16));
    end_action(rdram, ctx);
}

ZRV_FUNC void func_80068718(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8005EC4C, 64, 51);
    func_8006028C(rdram, ctx);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_8006874C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    select_animation(rdram, ctx, 0, 37);
    play_to_end(rdram, ctx, 6);
    func_8006D628(rdram, ctx);
}
