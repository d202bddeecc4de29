#pragma once
// The steps the scripted fighter actions are written in: animations and
// runs, sounds and voices, the opponent's reaction, loaded image tables,
// the copy object made from a script's first entry, moves, pushes, shakes
// and helper processes. Calls that pass a stack word need the caller's
// frame of at least 0x18 bytes.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

namespace recompiled::game::act {

inline constexpr int32_t kSideId = 513;
inline constexpr int32_t kWord440 = 0x440;
inline constexpr int32_t kWord444 = 0x444;
inline constexpr int32_t kKeep = 0x3CC;
inline constexpr int32_t kFirstPiece = 0x3D0;

inline gpr self(uint8_t* rdram) { return MEM_W(0, data::process_current); }
inline gpr object(uint8_t* rdram) { return MEM_W(data::GameProcess::owner, self(rdram)); }
inline void set_object(uint8_t* rdram, gpr o) { MEM_W(data::GameProcess::owner, self(rdram)) = S32(o); }
inline gpr opponent(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent, self(rdram)); }
inline gpr opponent_process(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent_process, self(rdram)); }

inline void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_8005A88C, n); }
inline void animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t half, int32_t n) {
    call2(rdram, ctx, func_8000F910, half, n);
}
// The selected script to its next section end, k ticks a frame.
inline void run(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t k) { call1(rdram, ctx, func_8000DB98, k); }
inline void to_marker(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t k) { call1(rdram, ctx, func_8000E59C, k); }
inline void skip(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t k) { call1(rdram, ctx, func_8000D1F4, k); }
inline void period(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t k) { call1(rdram, ctx, func_8000E13C, k); }
inline void step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { call1(rdram, ctx, func_8000D408, S32(o)); }
inline void frame_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { call1(rdram, ctx, func_8000E20C, S32(o)); }
inline void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) { call2(rdram, ctx, func_800054A8, s, 0); }
inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t g) { call1(rdram, ctx, func_80004FE4, g); }
inline void character_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s, int32_t c) {
    call2(rdram, ctx, func_800058B0, s, c);
}
inline void opponent_runs(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    call2(rdram, ctx, func_8006D730, 0, routine);
}
inline void view_shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t a, int32_t n) {
    call2(rdram, ctx, func_8002A750, a, n);
}
// v0 = the helper's process.
inline gpr helper(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8002A820, n);
    return ctx->r2;
}
inline void particle(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) { call1(rdram, ctx, func_80042934, n); }
inline void stop(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { call1(rdram, ctx, func_8003DB54, S32(o)); }
inline void move_by(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o, int32_t dx, int32_t dy) {
    call3(rdram, ctx, func_8000DD3C, S32(o), dx, dy);
}
inline void flip(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { call1(rdram, ctx, func_8000E374, S32(o)); }
inline void mirror(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { call1(rdram, ctx, func_8000E564, S32(o)); }
inline void turn_to_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) {
    call1(rdram, ctx, func_8006D1CC, S32(o));
}
inline void push_toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr process, gpr o, int32_t amount) {
    call3(rdram, ctx, func_8006EC00, S32(process), S32(o), amount);
}
inline void push_away(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr process, gpr o, int32_t amount) {
    call3(rdram, ctx, func_8006EBB0, S32(process), S32(o), amount);
}
// Horizontal speed v signed by the object's facing, frame period k.
inline void speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o, int32_t v, int32_t k) {
    call3(rdram, ctx, func_8007F27C, S32(o), v, k);
}
inline void place_on(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o, gpr reference) {
    call2(rdram, ctx, func_8006E02C, S32(o), S32(reference));
}
inline void set_speeds(uint8_t* rdram, gpr o, int32_t vx, int32_t vy) {
    MEM_W(0x0C, o) = vx;
    MEM_W(0x10, o) = vy;
}
inline void sort_key(uint8_t* rdram, gpr o, int32_t key) { MEM_H(0x1C, o) = key; }
inline void mark_hit(uint8_t* rdram, gpr o) { pieces::set_flags(rdram, o, 0x10, 0x20); }
inline void floor_placement(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8001A08C(rdram, ctx); }
// The opponent's object and process given to a new process.
inline void link(uint8_t* rdram, gpr process) {
    if (process != 0) {
        MEM_W(data::GameProcess::opponent, process) = S32(opponent(rdram));
        MEM_W(data::GameProcess::opponent_process, process) = S32(opponent_process(rdram));
    }
}
// v0 of starting a process of `id` at `entry`.
inline gpr start(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    call2(rdram, ctx, func_8005A380, id, entry);
    return ctx->r2;
}
inline gpr start_linked(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    const gpr p = start(rdram, ctx, id, entry);
    link(rdram, p);
    return p;
}
// 0 for player 1's object, else 1.
inline int32_t side(uint8_t* rdram, gpr o) { return MEM_W(0, data::fighter_object_p1) == S32(o) ? 0 : 1; }
// ROM file n loaded for the object's side; its address becomes the
// object's animation base.
inline void load_file(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    const gpr o = object(rdram);
    call2(rdram, ctx, func_80006138, n, side(rdram, o));
    MEM_W(0x58, object(rdram)) = S32(ctx->r2);
}
// A copy of the object from the first entry of the current script: it
// becomes the process's object. v0 = the copy.
inline gpr copy_from_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = object(rdram);
    const gpr frame = ADD32(MEM_W(0x58, o), MEM_W(0, MEM_W(data::GameProcess::anim_cursor, self(rdram))));
    steps::effect_from_frame(rdram, ctx, o, frame);
    return ctx->r2;
}
inline void add_to_list(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { pieces::insert(rdram, ctx, o); }
inline void remove(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o) { pieces::release(rdram, ctx, o); }
inline void idle(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8006D628(rdram, ctx); }
inline void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8005A69C(rdram, ctx); }
inline void restart_base(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { restart_current_process(rdram, ctx, data::base_routine); }
inline void close_and_stay(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_80019F60, 1); }
inline void close_and_restart(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_80019F60, 0); }
inline void song(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_80019F40(rdram, ctx); }
inline void lead_in(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t final_ticks) {
    call1(rdram, ctx, func_80019D94, final_ticks);
}
// `f` called with the opponent's process as the current process.
inline void for_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) { pieces::for_opponent(rdram, ctx, f); }
inline void voice_for_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t g) {
    ctx->r4 = g;
    pieces::for_opponent(rdram, ctx, func_80004FE4);
}
// The leap loop (func_8006EC50); 13 keeps a value.
inline void leap(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr o, int32_t h, int32_t v, int32_t a, int32_t ticks,
                 int32_t anim) {
    ctx->r4 = S32(o);
    ctx->r5 = h;
    ctx->r6 = v;
    ctx->r7 = a;
    MEM_W(0x10, ctx->r29) = ticks;
    MEM_W(0x14, ctx->r29) = anim;
    func_8006EC50(rdram, ctx);
}
inline void push_self_toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amount) {
    push_toward(rdram, ctx, self(rdram), object(rdram), amount);
}
// The animation base kept in s0 and ROM file `file` loaded in its place.
inline void load_keeping_base(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t file) {
    ctx->r16 = MEM_W(0x58, object(rdram));
    load_file(rdram, ctx, file);
}
inline void put_base_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { MEM_W(0x58, object(rdram)) = S32(ctx->r16); }
// n shakes of the process's object by (dx, dy), 3 ticks each way.
inline void shake_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy, int32_t n) {
    pieces::shake(rdram, ctx, object(rdram), dx, dy, n, 3);
}
// `n` runs of `tick`, counted down in the process word at `offset`.
inline void count_down(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t offset, int32_t n,
                       void (*tick)(uint8_t*, zrv_context*)) {
    for (MEM_W(offset, self(rdram)) = n; MEM_W(offset, self(rdram)) != 0;
         MEM_W(offset, self(rdram)) = ADD32(MEM_W(offset, self(rdram)), -1)) {
        tick(rdram, ctx);
    }
}
// The frame that never-returning routines take on entry: room for two
// stack words and s0-s3.
using Frame = StackFrame<0x30, 4>;
// |a.x - b.x| of the two objects' integer x.
inline int32_t abs_dx(uint8_t* rdram, gpr a, gpr b) {
    const int32_t d = int32_t(MEM_H(0x14, a)) - int32_t(MEM_H(0x14, b));
    return d < 0 ? -d : d;
}

}  // namespace recompiled::game::act
