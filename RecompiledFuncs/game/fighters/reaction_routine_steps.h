#pragma once
// The steps the fighter routines that drive their opponent are written in:
// the running process's words and objects, animations, sounds, reactions
// started in the opponent, helper and side processes, objects made from
// frame records, and the calls that pass a stack word (each takes a small
// guest frame of its own for it).
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "recompiled/funcs.h"

namespace recompiled::game::rsteps {

using namespace recompiled::game::pieces;

inline constexpr int32_t kClosingRoutine = int32_t(0x80028F68);
inline constexpr int32_t kSideProcess = 513;
inline constexpr int32_t kObjWidthShown = 0x4A;
inline constexpr int32_t kProcWord440 = 0x440;
inline constexpr int32_t kProcWord444 = 0x444;

// A guest frame keeping the first `N` of s0-s7, with its saved slots above
// the stack words at sp+0x10 and sp+0x14.
template <int N>
using Keep = StackFrame<0x20 + 8 * ((N + 1) / 2), N>;

inline gpr self(uint8_t* rdram) { return MEM_W(0, data::process_current); }
inline gpr obj(uint8_t* rdram) { return MEM_W(data::GameProcess::owner, self(rdram)); }
inline void set_obj(uint8_t* rdram, gpr object) { MEM_W(data::GameProcess::owner, self(rdram)) = object; }
inline gpr opp_obj(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent, self(rdram)); }
inline gpr opp_proc(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent_process, self(rdram)); }
inline gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, self(rdram)); }
inline void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, self(rdram)) = value; }
inline gpr script(uint8_t* rdram) { return word(rdram, data::GameProcess::anim_cursor); }
inline void set_script(uint8_t* rdram, gpr position) { set_word(rdram, data::GameProcess::anim_cursor, position); }
inline bool mirrored(uint8_t* rdram, gpr object) { return (MEM_HU(kObjFacing, object) & 0x10) != 0; }

inline void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) { call1(rdram, ctx, func_8005A88C, ticks); }
inline void select(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t half, int32_t n) {
    call2(rdram, ctx, func_8000F910, half, n);
}
// The current section played at `ticks` a frame.
inline void run(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) { call1(rdram, ctx, func_8000DB98, ticks); }
// One animation step of the process's object.
inline void step(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_8000D408, obj(rdram)); }
inline void skip_section(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8000D1A4(rdram, ctx); }
inline void char_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80005760, n); }
inline void main_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call2(rdram, ctx, func_800054A8, n, 0); }
inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group) { call1(rdram, ctx, func_80004FE4, group); }
inline void turn_to_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_8006D1CC, obj(rdram)); }
// The opponent's process restarts at `routine` on its next turn.
inline void react(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    call2(rdram, ctx, func_8006D730, 0, routine);
}
inline void view_shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t steps) {
    call2(rdram, ctx, func_8002A750, amplitude, steps);
}
// v0 of starting process `id` at `entry`.
inline gpr start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    call2(rdram, ctx, func_8005A380, id, entry);
    return ctx->r2;
}
// v0 of helper process `n`.
inline gpr helper(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8002A820, n);
    return ctx->r2;
}
inline void move_by(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy) {
    call3(rdram, ctx, func_8000DD3C, object, dx, dy);
}
// `object` put on `source` (position, facing and frame alignment).
inline void place_on(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr source, gpr object) {
    call2(rdram, ctx, func_8000DD94, source, object);
}
// `object` with `reference`'s position and facing.
inline void place_with(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr reference) {
    call2(rdram, ctx, func_8006E02C, object, reference);
}
inline void turn_around(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) { call1(rdram, ctx, func_8000E374, object); }
inline void hide(uint8_t* rdram, gpr object) { set_flags(rdram, object, 0x10, 0x20); }
inline void restart(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    restart_current_process(rdram, ctx, routine);
}
inline void idle(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8006D628(rdram, ctx); }
inline void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8005A69C(rdram, ctx); }
inline int32_t random(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return S32(ctx->r2);
}
// 0 for player 1's object, else 1.
inline int32_t side_of(uint8_t* rdram, gpr object) { return S32(object) == MEM_W(0, data::fighter_object_p1) ? 0 : 1; }
// File `n` loaded into the fighter's load area; it becomes the object's
// animation base.
inline void load_file(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    const gpr object = obj(rdram);
    call2(rdram, ctx, func_80006138, n, side_of(rdram, object));
    MEM_W(data::GameObject::anim_base, obj(rdram)) = ctx->r2;
}
// The frame record at the script position of `object`'s animation data.
inline gpr frame_at_script(uint8_t* rdram, gpr object) {
    return ADD32(MEM_W(data::GameObject::anim_base, object), MEM_W(0, script(rdram)));
}

// count times: moved by (dx, dy) and back, `ticks` each way.
inline void shake_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy, int32_t count,
                         int32_t ticks) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    shake(rdram, ctx, object, dx, dy, count, ticks);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
// A piece made from `frame` with `source`'s image word and base (with a
// palette; it becomes the process's object), sizes and image slot set.
inline gpr piece_from(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frame, gpr source) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr piece = object_from_frame(rdram, ctx, frame, MEM_W(data::GameObject::create_param, source), MEM_W(data::GameObject::anim_base, source));
    StackFrame<0x18, 0>::leave(rdram, ctx);
    return piece;
}
// func_8006DBC8 alone, with the palette fallback `palette` and the palette
// flag set; the object becomes the process's object. v0 = the object.
inline gpr make_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frame, gpr source, int32_t palette) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = frame;
    ctx->r5 = MEM_W(data::GameObject::create_param, source);
    ctx->r6 = MEM_W(data::GameObject::anim_base, source);
    ctx->r7 = palette;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
    return ctx->r2;
}
// An image object from the frame at the script position (func_8006DA14
// with `source`'s words); it becomes the process's object, which is
// returned.
inline gpr image_from_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr source) {
    call2(rdram, ctx, func_8006DA14, MEM_W(data::GameObject::create_param, source), MEM_W(data::GameObject::anim_base, source));
    return obj(rdram);
}
// The frame object at the script position of the process's object O (a
// piece of O's data) with sort key `depth`; it becomes the process's
// object. Not yet placed or inserted.
inline gpr frame_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t depth) {
    const gpr source = obj(rdram);
    const gpr piece = piece_from(rdram, ctx, frame_at_script(rdram, source), source);
    MEM_H(data::GameObject::sort_key, piece) = depth;
    return piece;
}

// The guest's signed division of 32-bit values, quotient truncated toward
// zero; a zero divisor or -2^31 / -1 reaches the break at `trap`.
inline int32_t guarded_div(int32_t dividend, int32_t divisor, uint32_t trap) {
    if (divisor == 0 || (dividend == INT32_MIN && divisor == -1)) {
        do_break(trap);
        return 0;
    }
    return dividend / divisor;
}

}  // namespace recompiled::game::rsteps

namespace recompiled::game::rsteps {

// `f`(a0) run with the opponent's process as the current process.
inline void for_opponent1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t a0) {
    const gpr kept = self(rdram);
    MEM_W(0, data::process_current) = MEM_W(data::GameProcess::opponent_process, kept);
    call1(rdram, ctx, f, a0);
    MEM_W(0, data::process_current) = kept;
}

}  // namespace recompiled::game::rsteps
