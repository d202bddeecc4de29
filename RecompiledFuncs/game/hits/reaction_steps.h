#pragma once
// The steps the hit reactions are written in: the reaction entry, sounds,
// shakes and effects, the speed away from the opponent, the owner's flags,
// the animation calls and the flight at frame period 5 with animation 30.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

namespace recompiled::game::reaction {

inline constexpr uint32_t kYes = 0x8000;
inline constexpr uint32_t kNo = 0x4000;

// func_80057538(kind, airborne routine, index, pre-routine).
inline void entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t airborne, int32_t index, int32_t pre) {
    ctx->r4 = kind;
    ctx->r5 = S64(airborne);
    ctx->r6 = index;
    ctx->r7 = S64(pre);
    func_80057538(rdram, ctx);
}

inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80004FE4, n); }
inline void opponent_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80005810, n); }
inline void effect(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80042934, n); }
inline void side_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_8002A820, n); }
inline void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t n) { call2(rdram, ctx, func_8002A750, a, n); }
inline void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_8005A88C, n); }

// f(owner).
inline void owner_call(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    call1(rdram, ctx, f, S32(current_owner(rdram)));
}
// The fighter's own routine; never returns.
inline void control(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { owner_call(rdram, ctx, func_8004C13C); }
// All the owner's speeds 0.
inline void stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { owner_call(rdram, ctx, func_8003DB54); }
// One step of the owner's animation.
inline void show(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { owner_call(rdram, ctx, func_8000D408); }
// v0 of func_8003E07C: 0x8000 while the owner is in the air.
inline bool airborne(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    owner_call(rdram, ctx, func_8003E07C);
    return uint32_t(ctx->r2) == kYes;
}
// func_8006CD44 answers 0x4000 for a fighter the computer plays.
inline bool computer_controlled(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006CD44(rdram, ctx);
    return uint32_t(ctx->r2) == kNo;
}

inline void set_flags(uint8_t* rdram, uint32_t bits) {
    const gpr o = current_owner(rdram);
    MEM_W(data::GameObject::flags, o) = S32(uint32_t(MEM_W(data::GameObject::flags, o)) | bits);
}
inline void clear_flags(uint8_t* rdram, uint32_t bits) {
    const gpr o = current_owner(rdram);
    MEM_W(data::GameObject::flags, o) = S32(uint32_t(MEM_W(data::GameObject::flags, o)) & ~bits);
}
inline void set_action(uint8_t* rdram, uint16_t code) { MEM_HU(data::GameProcess::action_code, current_process(rdram)) = code; }
inline void set_move(uint8_t* rdram, uint16_t id) { MEM_HU(data::GameProcess::move_id, current_process(rdram)) = id; }
inline uint16_t character(uint8_t* rdram) { return MEM_HU(data::GameObject::character, current_owner(rdram)); }
inline uint16_t opponent_action(uint8_t* rdram) {
    return MEM_HU(data::GameProcess::action_code, MEM_W(data::GameProcess::opponent_process, current_process(rdram)));
}
// The animation cursor moved by `bytes`.
inline void move_cursor(uint8_t* rdram, int32_t bytes) {
    const gpr p = current_process(rdram);
    MEM_W(data::GameProcess::anim_cursor, p) = ADD32(MEM_W(data::GameProcess::anim_cursor, p), bytes);
}

// Horizontal speed s (16.16) away from the opponent.
inline void speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    ctx->r4 = S64(S32(current_process(rdram)));
    ctx->r5 = S64(S32(current_owner(rdram)));
    ctx->r6 = S64(s);
    func_8006EBB0(rdram, ctx);
}

// Horizontal speed s (16.16) toward the opponent.
inline void toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    ctx->r4 = S64(S32(current_process(rdram)));
    ctx->r5 = S64(S32(current_owner(rdram)));
    ctx->r6 = S64(s);
    func_8006EC00(rdram, ctx);
}

// The flight (vx, vy, g) at frame period 5 with animation 30 (or the
// given ones; animation -1 keeps the current one) under whatever tick_hook
// is installed; the caller's frame (at least 0x20 bytes, ra above the
// stack arguments) holds them. Returns once the owner has landed.
inline void fly(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t vx, int32_t vy, int32_t g, int32_t period = 5,
                int32_t anim = 30) {
    MEM_W(0x10, ctx->r29) = period;
    MEM_W(0x14, ctx->r29) = anim;
    ctx->r4 = S64(S32(current_owner(rdram)));
    ctx->r5 = S64(vx);
    ctx->r6 = S64(vy);
    ctx->r7 = S64(g);
    func_8006EC50(rdram, ctx);
}
// The same with tick_hook cleared first.
inline void plain_flight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t vx, int32_t vy, int32_t g, int32_t period = 5,
                         int32_t anim = 30) {
    MEM_W(data::GameProcess::tick_hook, current_process(rdram)) = 0;
    fly(rdram, ctx, vx, vy, g, period, anim);
}

// The owner marked as hit in the air (flag 0x800).
inline void mark(uint8_t* rdram) { set_flags(rdram, 0x800); }
// One animation tick; the frame period of the current animation.
inline void tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8000E184(rdram, ctx); }
inline void frame_period(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_8000E13C, n); }
// The current process's word at `offset`, and that word less one.
inline gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, current_process(rdram)); }
inline void set_word(uint8_t* rdram, int32_t offset, int32_t v) { MEM_W(offset, current_process(rdram)) = v; }
inline gpr count_down(uint8_t* rdram, int32_t offset) {
    set_word(rdram, offset, S32(SUB32(word(rdram, offset), 1)));
    return word(rdram, offset);
}

}  // namespace recompiled::game::reaction
