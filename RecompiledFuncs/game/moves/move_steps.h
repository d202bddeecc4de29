#pragma once
// The steps the fighters' move routines are written in: the current
// process and its fighters, the state code, the start and end of an
// action, a wait, animations and sounds, stamps, a move's hit test, and
// the effect object made from an animation frame.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "recompiled/funcs.h"

namespace recompiled::game::steps {

inline constexpr uint32_t kYes = 0x8000;
inline constexpr uint32_t kNo = 0x4000;

inline gpr current(uint8_t* rdram) { return MEM_W(0, data::process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(data::GameProcess::owner, current(rdram)); }
inline gpr opponent_object(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent, current(rdram)); }
inline gpr opponent_process(uint8_t* rdram) { return MEM_W(data::GameProcess::opponent_process, current(rdram)); }
// The opponent has broken free of a hold (bit 0x40 of its process flags).
inline bool opponent_broke_free(uint8_t* rdram) {
    return (MEM_HU(data::GameProcess::control_bits, opponent_process(rdram)) & 0x40) != 0;
}

inline void set_state(uint8_t* rdram, int32_t state) { MEM_H(data::GameProcess::action_code, current(rdram)) = state; }

// func_80050420 with the own object: the action starts on the floor line.
inline void start_action(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_80050420(rdram, ctx);
}
// func_8004C13C with the own object; never returns.
inline void end_action(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}
inline void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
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
// Set-1 animation `number` played to its end at `ticks` per frame.
inline void play_set1(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, int32_t number) {
    ctx->r4 = ticks;
    ctx->r5 = number;
    func_8000D9CC(rdram, ctx);
}
inline void own_sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_80005760(rdram, ctx);
}
// The own player's stamp in the pair at `pair`.
inline void stamp(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    ctx->r4 = pair;
    ctx->r5 = own_object(rdram);
    func_8006D010(rdram, ctx);
}
// The word at `offset` of the move property array of `object`'s character
// (move n is at 4n).
inline gpr move_entry(uint8_t* rdram, gpr object, int32_t offset) {
    return MEM_W(offset, MEM_W(0, ADD32(data::cpu_move_tables, MEM_HU(data::GameObject::character, object) * 4)));
}
// v0 of func_8003E620 for move `move` of the own character.
inline void hit_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t move) {
    ctx->r4 = move_entry(rdram, own_object(rdram), move * 4);
    ctx->r5 = 0;
    func_8003E620(rdram, ctx);
}

// A held opponent's routine: the hold countdown (0x802575E4) kept at 4,
// two ticks at a time, while the holder's state code is `state`; then the
// end of its action. Never returns.
inline void held_while_holder_in(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t state) {
    while (MEM_HU(data::GameProcess::action_code, opponent_process(rdram)) == state) {
        MEM_H(0, data::hold_countdown) = 4;
        sleep(rdram, ctx, 2);
    }
    end_action(rdram, ctx);
}

// A new object made from the frame record at `frame`: its width and height
// from the record's and its image slot taken for the frame's image at
// `base`. v0 = the object.
inline void take_frame_image(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, gpr frame, gpr base) {
    MEM_H(data::GameObject::width, object) = MEM_HU(data::SpriteFrame::width, frame);
    MEM_H(data::GameObject::height, object) = MEM_HU(data::SpriteFrame::height, frame);
    ctx->r4 = MEM_W(data::GameObject::create_param, object);
    ctx->r5 = ADD32(base, MEM_W(data::SpriteFrame::image, frame));
    ctx->r6 = MEM_HU(data::GameObject::resource, object);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(data::GameObject::resource, object) = S32(ctx->r2);
    ctx->r2 = object;
}

// An effect object from the animation frame record at `frame` of
// `source`'s graphics (func_8006DBC8 with flag 1: it takes a palette slot,
// which the effect releases when it ends; the object also becomes the
// current process's own object): its +0x28 and +0x2A from the record's
// halfwords 6 and 4 and its graphics slot taken for the frame's image.
// Needs the caller's frame for the stack word. v0 = the object.
inline void effect_from_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr source, gpr frame) {
    ctx->r4 = frame;
    ctx->r5 = MEM_W(0x5C, source);
    ctx->r6 = MEM_W(0x58, source);
    ctx->r7 = 0;
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    take_frame_image(rdram, ctx, ctx->r2, frame, MEM_W(0x58, ctx->r2));
}

// ---- Steps of the shot moves: objects sent at the opponent ----

inline constexpr int32_t kWindingDownState = 0x604;
inline constexpr int32_t kHitState = 0x500;

// The last hit test found the opponent guarding.
inline bool guarded(uint8_t* rdram) { return MEM_HU(0, data::alt_sound_switch) != 0; }

// func_8007EEB4(mode, state, 0, own object): the start of a move.
inline void begin_move(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t mode, int32_t state) {
    ctx->r4 = mode;
    ctx->r5 = state;
    ctx->r6 = 0;
    ctx->r7 = own_object(rdram);
    func_8007EEB4(rdram, ctx);
}
// func_8007F014: v0 = a child that drives the object in +0x440.
inline void spawn_driver(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    ctx->r4 = routine;
    func_8007F014(rdram, ctx);
}
inline void wind_down(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8007EFDC(rdram, ctx);
}
// Animation `number` of `set` at its segment `k`.
inline void select_segment(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t set, int32_t number, int32_t k) {
    select_animation(rdram, ctx, set, number);
    ctx->r4 = k;
    func_8000D1F4(rdram, ctx);
}
// Set-0 animation `number`, its first segment played at `ticks`.
inline void play_set0(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, int32_t number) {
    ctx->r4 = ticks;
    ctx->r5 = number;
    func_8000D98C(rdram, ctx);
}
inline void property(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t move) {
    ctx->r4 = move;
    func_8007F7A8(rdram, ctx);
}
inline void push(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t speed, int32_t delay) {
    ctx->r4 = object;
    ctx->r5 = speed;
    ctx->r6 = delay;
    func_8007F27C(rdram, ctx);
}
inline void frame_delay(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t delay) {
    ctx->r4 = delay;
    func_8000E13C(rdram, ctx);
}
// The flight loop with no per-tick routine of its own (+0x438 = 0 unless
// `routine` is given); returns at the hit.
inline void fly(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t move, int32_t routine = 0) {
    MEM_W(data::GameProcess::tick_hook, current(rdram)) = routine;
    ctx->r4 = object;
    ctx->r5 = move;
    func_8007F2C8(rdram, ctx);
}
// Destroys the object with its process and ends the current one.
inline void destroy(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8007F75C(rdram, ctx);
}
inline void move_by(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy) {
    ctx->r4 = object;
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
}
inline void to_draw_list(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    ctx->r5 = S64(data::object_list);
    func_8000126C(rdram, ctx);
}
inline void one_step(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8000D408(rdram, ctx);
}
inline void turn(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8000E374(rdram, ctx);
}
inline void stop_object(uint8_t* rdram, gpr object) {
    MEM_W(0x0C, object) = 0;
    MEM_W(0x10, object) = 0;
}
// Onto the opponent's object with its facing, turned, then dx in the new
// facing direction.
inline void onto_opponent_turned(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx) {
    func_8006D9E8(rdram, ctx);
    turn(rdram, ctx, object);
    move_by(rdram, ctx, object, dx, 0);
}
// Animation ticks, a tick apart, until the object has left the screen.
inline void tick_until_off_screen(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    do {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
        ctx->r4 = object;
        func_8007F8F4(rdram, ctx);
    } while (U32(ctx->r2) != kNo);
}
// A process hit test a move at a time: v0 of func_8007F878.
inline void move_hits(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t move) {
    ctx->r4 = object;
    ctx->r5 = move;
    func_8007F878(rdram, ctx);
}
inline gpr opponent_state(uint8_t* rdram) { return MEM_HU(data::GameProcess::action_code, opponent_process(rdram)); }
inline bool has_broken_free(uint8_t* rdram, gpr process) { return (MEM_HU(data::GameProcess::control_bits, process) & 0x40) != 0; }
// The sprite's palette slot freed and its place in the draw list given up.
inline void remove_sprite(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = MEM_HU(0x40, object);
    func_80002C14(rdram, ctx);
    ctx->r4 = object;
    ctx->r5 = S64(data::object_list);
    func_80001730(rdram, ctx);
}

// The box (x, y, width, height) of a0-a3 kept in s0-s3 across the calls
// of a box step.
inline void keep_box(zrv_context* ctx) {
    ctx->r16 = int16_t(ctx->r4);
    ctx->r17 = int16_t(ctx->r5);
    ctx->r18 = int16_t(ctx->r6);
    ctx->r19 = int16_t(ctx->r7);
}
// The kept box as the box arguments of func_8007FB7C for `move` (the
// height goes to the caller's stack word).
inline void box_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr move) {
    ctx->r4 = move;
    ctx->r5 = ctx->r16;
    ctx->r6 = ctx->r17;
    ctx->r7 = ctx->r18;
    MEM_W(0x10, ctx->r29) = S32(ctx->r19);
    func_8007FB7C(rdram, ctx);
}

// Effect 5 started 76 pixels ahead of the object (+0x440 = that x, +0x444
// = its y + 54), the object put back to its own x first; then the object
// and the process end.
inline void effect5_ahead_then_destroy(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r8 = current(rdram);
    MEM_W(data::GameProcess::last_step, ctx->r8) = MEM_H(0x14, object);
    move_by(rdram, ctx, object, 76, 0);
    ctx->r8 = current(rdram);
    MEM_W(data::GameProcess::budget, ctx->r8) = MEM_H(0x14, object);
    MEM_H(0x14, object) = MEM_W(data::GameProcess::last_step, ctx->r8);
    MEM_W(data::GameProcess::param_table, ctx->r8) = ADD32(MEM_H(0x18, object), 54);
    ctx->r4 = 5;
    func_8002A820(rdram, ctx);
    destroy(rdram, ctx, object);
}
// The reaching strike's start after its animation: the attached effect
// object moved by (38, 47), then the process restarts at the reach.
inline void reach_on(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_by(rdram, ctx, MEM_W(data::GameProcess::attached, current(rdram)), 38, 47);
    restart_current_process(rdram, ctx, int32_t(0x8007AE38));
}

// The routine steps the fighter actions are written in: a plain sound, a
// frame script stepped to its end word every `ticks` (past that word, and
// `ticks` more), the view shake, a helper process, a process start, the
// opponent handed a routine, a voice group, and the loaded block of the own
// side. A script run to its section end is play_to_end.
inline void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
}
inline void to_marker(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8000E59C(rdram, ctx);
}
inline void view_shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t steps) {
    ctx->r4 = amplitude;
    ctx->r5 = steps;
    func_8002A750(rdram, ctx);
}
inline void helper(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_8002A820(rdram, ctx);
}
// v0 of func_8005A380: the new process, or 0.
inline gpr start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    ctx->r4 = id;
    ctx->r5 = entry;
    func_8005A380(rdram, ctx);
    return ctx->r2;
}
inline void opponent_runs(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    ctx->r4 = 0;
    ctx->r5 = routine;
    func_8006D730(rdram, ctx);
}
inline void voice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t group) {
    ctx->r4 = group;
    func_80004FE4(rdram, ctx);
}
// 0 when `object` is player 1's object, else 1.
inline int32_t side_of(uint8_t* rdram, gpr object) {
    return S32(object) == MEM_W(0, data::fighter_object_p1) ? 0 : 1;
}
// Data block n of the own side: its address (v0 of func_80006138).
inline gpr load_block(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    ctx->r5 = side_of(rdram, own_object(rdram));
    func_80006138(rdram, ctx);
    return ctx->r2;
}
// The frame record at the script position of the own object's animation.
inline gpr script_frame(uint8_t* rdram) {
    const gpr object = own_object(rdram);
    return ADD32(MEM_W(0x58, object), MEM_W(0, MEM_W(data::GameProcess::anim_cursor, current(rdram))));
}

// The special moves' motion and script steps.
inline constexpr int32_t kKeepScript = -1;
inline constexpr int32_t kKeep = 13;  // the arc keeps that value
inline uint32_t guard_flag(uint8_t* rdram) { return MEM_HU(0, data::alt_sound_switch); }
inline bool connected(zrv_context* ctx) { return U32(ctx->r2) == kYes; }
// The address of the speed word of `object`'s side (player 2 unless it is
// player 1's object).
inline gpr side_speed_word(uint8_t* rdram, gpr object) {
    return U32(object) == U32(MEM_W(0, data::fighter_object_p1)) ? S64(data::fighter_speed_p1) : S64(data::fighter_speed_p2);
}
// func_8006EC00: side speed `speed` toward the opponent.
inline void toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    ctx->r4 = current(rdram);
    ctx->r5 = own_object(rdram);
    ctx->r6 = speed;
    func_8006EC00(rdram, ctx);
}
// func_8006EBB0: side speed `speed` away from the opponent.
inline void away(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    ctx->r4 = current(rdram);
    ctx->r5 = own_object(rdram);
    ctx->r6 = speed;
    func_8006EBB0(rdram, ctx);
}
// func_8003DB80: `object`'s side speed word = `speed`.
inline void side_speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t speed) {
    ctx->r4 = object;
    ctx->r5 = speed;
    func_8003DB80(rdram, ctx);
}
// The side speed word of `object` = seven eighths of its velocity.
inline void decay_side_speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    const int32_t v = S32(MEM_W(0x0C, object));
    side_speed(rdram, ctx, object, v - (v >> 3));
}
// func_8003DB54: `object`'s motion cleared.
inline void clear_motion(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    ctx->r4 = object;
    func_8003DB54(rdram, ctx);
}
// func_8006D1CC: the own object turned toward the opponent.
inline void face_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8006D1CC(rdram, ctx);
}
// func_8000D408: the frame at the cursor shown on the own object.
inline void show_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}
inline void anim_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { func_8000E184(rdram, ctx); }
inline void frame_ticks(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    ctx->r4 = ticks;
    func_8000E13C(rdram, ctx);
}
// Script `number` of bank `set` with its first word skipped.
inline void select_past_first(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t set, int32_t number) {
    select_animation(rdram, ctx, set, number);
    MEM_W(data::GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(data::GameProcess::anim_cursor, current(rdram)), 4);
}
// The current process's word at `offset` less one; true while not 0.
inline bool ticks_left(uint8_t* rdram, int32_t offset) {
    const gpr left = ADD32(MEM_W(offset, current(rdram)), -1);
    MEM_W(offset, current(rdram)) = S32(left);
    return left != 0;
}
// func_8006EC50 on `object` (stack words: period and script selector);
// the caller's frame is at least 0x18 bytes. Returns once it has landed.
inline void arc(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t h, int32_t v, int32_t g, int32_t period,
                int32_t script = kKeepScript) {
    MEM_W(0x10, ctx->r29) = period;
    MEM_W(0x14, ctx->r29) = script;
    ctx->r4 = object;
    ctx->r5 = h;
    ctx->r6 = v;
    ctx->r7 = g;
    func_8006EC50(rdram, ctx);
}
// The same on the own object with the per-tick hook cleared first.
inline void own_arc(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t h, int32_t v, int32_t g, int32_t period,
                    int32_t script = kKeepScript) {
    MEM_W(data::GameProcess::tick_hook, current(rdram)) = 0;
    arc(rdram, ctx, own_object(rdram), h, v, g, period, script);
}

// 67 when the opponent stands within 102 pixels of a stage wall (the right
// one at 0x802576F0 + 319 or the left one at 0x802576EC), else -67: the
// offset at which a fighter reappears beside it.
inline int32_t reappear_offset(uint8_t* rdram) {
    const int32_t x = MEM_H(0x14, opponent_object(rdram));
    const auto near = [](int32_t d) { return int16_t(d < 0 ? -d : d) < 103; };
    return near(MEM_H(0, data::arena_right) + 319 - x) || near(MEM_H(0, data::arena_left) - x) ? 67 : -67;
}

}  // namespace recompiled::game::steps
