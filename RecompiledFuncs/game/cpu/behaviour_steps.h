#pragma once
// The steps the behaviour set of the computer fighter is written in: its
// chances and random lengths, standing, the attack step and hit test, the
// owner's sounds, set-up and the hit signal, the leap and the opponent's
// restart.
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/cpu/cpu_steps.h"

namespace recompiled::game::cpu::behaviour {

// Draw(p): 0x8000 with the chance p per mille.
inline bool draw(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t per_mille) {
    call1(rdram, ctx, func_8006E50C, per_mille);
    return U32(ctx->r2) == kYes;
}

// 1 + random mod n.
inline int32_t random_upto(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return S32(ctx->r2);
}

// The random word of the generator.
inline int32_t random_word(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006E454(rdram, ctx);
    return S32(ctx->r2);
}

inline void clear_last_reaction(uint8_t* rdram) {
    MEM_H(data::GameProcess::last_reaction_code, current_process(rdram)) = 0;
}

inline void stand(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) { call1(rdram, ctx, func_8005FD70, frames); }

// v0 of a wait primitive (func_8005FE30, func_8005FEB4) on a test routine.
inline uint32_t wait_on(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* wait, int32_t frames, int32_t test) {
    call2(rdram, ctx, wait, frames, test);
    return U32(ctx->r2);
}

inline void set_action(uint8_t* rdram, int32_t code) { MEM_H(data::GameProcess::action_code, current_process(rdram)) = code; }

inline gpr opponent_process_of(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent_process, current_process(rdram)); }
inline gpr opponent_object(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent, current_process(rdram)); }

// The owner stopped on its floor, facing the opponent, ready for an action.
inline void set_up(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_80050420, S32(current_owner(rdram))); }

inline void signal(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_800704D8(rdram, ctx); }
inline void own_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80005760, n); }
inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group) { call1(rdram, ctx, func_80004FE4, group); }
inline void random_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t base, int32_t range) {
    call2(rdram, ctx, func_80005868, base, range);
}

// The attack step in mode 2 with code 0: the owner's animation played out
// at `pause`, then the move of `slot` tested for up to `frames` frames.
// Needs the caller's frame (0x18 bytes or more). True on a hit.
inline bool attack_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pause, int32_t animation, int32_t frames,
                        int32_t slot) {
    ctx->r4 = 2;
    ctx->r5 = pause;
    ctx->r6 = 0;
    ctx->r7 = animation;
    MEM_W(0x10, ctx->r29) = frames;
    MEM_W(0x14, ctx->r29) = slot;
    func_8003F298(rdram, ctx);
    return U32(ctx->r2) == kYes;
}

// The move of slot k of the owner's character.
inline gpr own_move(uint8_t* rdram, int32_t slot) {
    return MEM_W(4 * slot, MEM_W(0, ADD32(data::cpu_move_tables, S32(own_character(rdram) << 2))));
}

// v0 of the hit test with the owner's move of `slot`: true when it connected.
inline bool hit_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t slot) {
    call2(rdram, ctx, func_8003E620, S32(own_move(rdram, slot)), 0);
    return U32(ctx->r2) == kYes;
}

// func_8006D730(0, routine): the opponent reset and restarted there.
inline void opponent_restarts(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    call2(rdram, ctx, func_8006D730, 0, routine);
}

// func_8006EBB0(process, object, speed): the object's speed away from the
// opponent of `process`.
inline void away(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr process, gpr object, int32_t speed) {
    call3(rdram, ctx, func_8006EBB0, S32(process), S32(object), speed);
}
inline void toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    call3(rdram, ctx, func_8006EC00, S32(current_process(rdram)), S32(current_owner(rdram)), speed);
}

// func_8006EC50 on the owner (frame period and animation on the stack):
// returns once it has landed. Needs the caller's frame.
inline void leap(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t h, int32_t v, int32_t g, int32_t period,
                 int32_t animation) {
    MEM_W(data::GameProcess::tick_hook, current_process(rdram)) = 0;
    MEM_W(0x10, ctx->r29) = period;
    MEM_W(0x14, ctx->r29) = animation;
    ctx->r4 = current_owner(rdram);
    ctx->r5 = h;
    ctx->r6 = v;
    ctx->r7 = g;
    func_8006EC50(rdram, ctx);
}

// The owner's flags word with `set` bits set and `clear` bits cleared.
inline void owner_flags(uint8_t* rdram, uint32_t set, uint32_t clear) {
    const gpr o = current_owner(rdram);
    MEM_W(data::GameObject::flags, o) = S32((U32(MEM_W(data::GameObject::flags, o)) & ~clear) | set);
}

// Health and rounds won of the player an object belongs to.
inline gpr health_of(uint8_t* rdram, gpr object) {
    return MEM_HU(0, S32(object) == MEM_W(0, data::fighter_object_p1) ? data::player_health_p1 : data::player_health_p2);
}

}  // namespace recompiled::game::cpu::behaviour
