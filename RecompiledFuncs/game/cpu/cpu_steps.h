#pragma once
// The steps the computer fighter's decisions and actions are written in:
// hand-overs (continue as, a random routine of a list, the end of the
// action), chances by level, facing, the frame's sleep, step and tick, and
// the distance to the opponent.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

namespace recompiled::game::cpu {

inline constexpr uint32_t kYes = 0x8000;
inline constexpr uint32_t kNo = 0x4000;
inline constexpr uint32_t kFacesLeft = 0x10;

inline int32_t level(uint8_t* rdram) {
    return MEM_H(0, data::cpu_level);
}

inline gpr own_character(uint8_t* rdram) {
    return MEM_HU(data::GameObject::character, current_owner(rdram));
}

inline int32_t distance(uint8_t* rdram) {
    return S32(fighter_distance(rdram));
}

// The process continues as `entry`; never returns.
inline void continue_as(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    restart_current_process(rdram, ctx, entry);
}

// One routine of the list at random, then the end of the action; never
// returns.
inline void pick(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t list) {
    ctx->r4 = list;
    func_8006097C(rdram, ctx);
}

// The action ends and the process goes back to its default decision.
inline void end_action(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80068628(rdram, ctx);
}

// The draw of a chance table at the current level.
inline bool chance(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    ctx->r4 = table;
    func_80060930(rdram, ctx);
    return ctx->r2 == kYes;
}

// v0 of a test without arguments is 0x8000.
inline bool yes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* test) {
    test(rdram, ctx);
    return ctx->r2 == kYes;
}

inline void face_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_owner(rdram);
    func_8006D1CC(rdram, ctx);
}

inline bool faces_away(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006CD70(rdram, ctx);
    return ctx->r2 == kNo;
}

inline void stop_owner(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_owner(rdram);
    func_8003DB54(rdram, ctx);
}

inline void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t passes) {
    ctx->r4 = passes;
    func_8005A88C(rdram, ctx);
}

inline void select_animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t set, int32_t number) {
    ctx->r4 = set;
    ctx->r5 = number;
    func_8000F910(rdram, ctx);
}

inline void play_to_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8000DB98(rdram, ctx);
}

// One step of the owner's script at once.
inline void step_owner(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = current_owner(rdram);
    func_8000D408(rdram, ctx);
}

// The sequence step and the per-frame tick.
inline void step_and_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000E184(rdram, ctx);
    func_80062714(rdram, ctx);
}

inline gpr anim_cursor_word(uint8_t* rdram) {
    return MEM_W(0, MEM_W(data::GameProcess::anim_cursor, current_process(rdram)));
}

// The code the opponent process announces.
inline gpr opponent_code(uint8_t* rdram) {
    return MEM_HU(data::GameProcess::action_code, MEM_W(data::GameProcess::opponent_process, current_process(rdram)));
}

// A reaction declined: the interrupted action's budget and parameter
// table back as the tick saved them.
inline void decline(uint8_t* rdram) {
    const gpr p = current_process(rdram);
    MEM_W(data::GameProcess::budget, p) = MEM_W(data::GameProcess::saved_budget, p);
    MEM_W(data::GameProcess::param_table, p) = MEM_W(data::GameProcess::saved_param_table, p);
}

// The reaction declined and the routine's frame (without saved registers)
// left: the routine returns next.
inline void decline_and_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    decline(rdram);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The same for a frame of its own kind.
template <typename Frame>
inline void decline_and_leave(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    decline(rdram);
    Frame::leave(rdram, ctx);
}

// How far the opponent's y lies above its floor line.
inline int32_t opponent_rise(uint8_t* rdram) {
    const gpr p = current_process(rdram);
    return MEM_H(data::GameProcess::floor, MEM_W(data::GameProcess::opponent_process, p)) - MEM_H(0x18, MEM_W(data::GameProcess::opponent, p));
}

// The move record at `slot` of the character's move list.
inline gpr move_record(uint8_t* rdram, gpr character, gpr slot) {
    const gpr list = MEM_W(0, ADD32(data::cpu_move_tables, S32(character << 2)));
    return MEM_W(0, ADD32(list, S32((slot & 0xFFFF) << 2)));
}

// A routine made of two calls in a frame of its own.
inline void two_calls(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* first, zrv_func_t* second) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    first(rdram, ctx);
    second(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The reaction choice between the routines of `pair` for the opponent's
// code.
inline void choose(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    ctx->r4 = opponent_code(rdram);
    ctx->r5 = pair;
    func_8006844C(rdram, ctx);
}

// A budget of `frames` in the frame's word at sp+0x18 for the approach
// with the limit; true when the budget ran out.
inline bool approach_with_budget(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames, int32_t limit) {
    MEM_H(0x18, ctx->r29) = frames;
    ctx->r4 = ADD32(ctx->r29, 0x18);
    ctx->r5 = limit;
    func_8005EB2C(rdram, ctx);
    return MEM_HU(0x18, ctx->r29) == 0;
}

}  // namespace recompiled::game::cpu
