// Landing, launch and pose routines of a fighter's process: the end of an
// action, fixed poses of the base routines, the landing pose, the bounce
// on landing, the launch into a fall and the upward launch.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcState = 0x3F6;
constexpr int32_t kProcHookToInstall = 0x438;
constexpr int32_t kProcKeptScript = 0x440;
constexpr int32_t kGravity = 0x6CCC;
constexpr int32_t kLaunch = int32_t(0xFFF78000);
constexpr int32_t kFrozen = 0xFFF;
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kLandingState = 772;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr own_object(uint8_t* rdram) { return MEM_W(GameProcess::owner, current(rdram)); }
inline void set_state(uint8_t* rdram, uint32_t state) { MEM_H(kProcState, current(rdram)) = int32_t(state); }

inline void select_animation(zrv_context* ctx, uint8_t* rdram, int32_t set, int32_t number) {
    ctx->r4 = set;
    ctx->r5 = number;
    func_8000F910(rdram, ctx);
}
inline void play_to_end(zrv_context* ctx, uint8_t* rdram, int32_t ticks) {
    ctx->r4 = ticks;
    func_8000DB98(rdram, ctx);
}
inline void draw_frame(zrv_context* ctx, uint8_t* rdram) {
    ctx->r4 = own_object(rdram);
    func_8000D408(rdram, ctx);
}
inline void sleep(zrv_context* ctx, uint8_t* rdram, int32_t ticks) {
    ctx->r4 = ticks;
    func_8005A88C(rdram, ctx);
}
inline void stop_own_object(zrv_context* ctx, uint8_t* rdram) {
    ctx->r4 = own_object(rdram);
    func_8003DB54(rdram, ctx);
}
inline void move_script(uint8_t* rdram, int32_t by) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), by);
}

// The own object's flight from `velocity` with the landing gravity, the
// frame delay given and the animation kept (func_8006EC50).
void launch(zrv_context* ctx, uint8_t* rdram, int32_t velocity, int32_t delay) {
    ctx->r4 = own_object(rdram);
    ctx->r5 = 0;
    ctx->r6 = velocity;
    ctx->r7 = kGravity;
    MEM_W(0x10, ctx->r29) = delay;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
}

}  // namespace

// a0 = state code, a1 = ticks per frame: the state code, the current
// animation played to its end, the combo state cleared.
ZRV_FUNC void func_800762E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(kProcState, current(rdram)) = S32(ctx->r4);
    ctx->r4 = ctx->r5;
    func_8000DB98(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The pose of animation 12: the frame before the last of its first
// segment, then the one before that, 4 ticks each (state code 0).
ZRV_FUNC void func_80076328(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    set_state(rdram, 0);
    select_animation(ctx, rdram, 0, 12);
    func_8000D244(rdram, ctx);
    move_script(rdram, -4);
    ctx->r16 = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), -4);
    draw_frame(ctx, rdram);
    sleep(ctx, rdram, 4);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r16);
    draw_frame(ctx, rdram);
    sleep(ctx, rdram, 4);
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// Stopped, animation 12 in the own graphics, state code 1792, played to
// its end at 3 ticks per frame.
ZRV_FUNC void func_800763C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    stop_own_object(ctx, rdram);
    select_animation(ctx, rdram, 0, 12);
    func_8000F9B0(rdram, ctx);
    set_state(rdram, 1792);
    play_to_end(ctx, rdram, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The turn: stopped, the ground hit table, animation 3 in the own
// graphics, played to its end at 2 ticks per frame.
ZRV_FUNC void func_80076414(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    stop_own_object(ctx, rdram);
    ctx->r4 = own_object(rdram);
    ctx->r5 = S64(held_hit_areas);
    func_8003DA3C(rdram, ctx);
    select_animation(ctx, rdram, 0, 3);
    func_8000F9B0(rdram, ctx);
    play_to_end(ctx, rdram, 2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Animation 5 in the own graphics, played to its end at 2 ticks per frame.
ZRV_FUNC void func_80076470(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    select_animation(ctx, rdram, 0, 5);
    func_8000F9B0(rdram, ctx);
    play_to_end(ctx, rdram, 2);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The landing pose: state code 772, facing the opponent, sound 24,
// animation 26 shown for 3 ticks.
ZRV_FUNC void func_80076C78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, kLandingState);
    func_8006D1CC(rdram, ctx);
    ctx->r4 = 24;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    select_animation(ctx, rdram, 0, 26);
    func_80076F30(rdram, ctx);
    draw_frame(ctx, rdram);
    sleep(ctx, rdram, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A fall from rest at the present height, the frame held; the process
// then starts afresh in the bounce-and-land routine. Never returns.
ZRV_FUNC void func_80076CE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    MEM_W(kProcHookToInstall, current(rdram)) = 0;
    launch(ctx, rdram, 0, kFrozen);
    restart_current_process(rdram, ctx, landing_and_end_entry);
}

// The bounce on landing, then the end of the action. Never returns.
ZRV_FUNC void func_80076D70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80076E48(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// a0 = per-tick routine of the flight (or 0): the upward launch at -8.5
// with voice 1 and animation 22, the bounce on landing and the end of the
// action. Never returns.
ZRV_FUNC void func_80076DA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = 1;
    func_80004FE4(rdram, ctx);
    set_state(rdram, 778);
    select_animation(ctx, rdram, 0, 22);
    move_script(rdram, 4);
    MEM_W(kProcHookToInstall, current(rdram)) = S32(ctx->r16);
    launch(ctx, rdram, kLaunch, 4);
    func_80076E48(rdram, ctx);
    ctx->r4 = own_object(rdram);
    func_8004C13C(rdram, ctx);
}

// The bounce on landing (state code 772, sound 24, animation 22): two
// frames 3 ticks each for a player-driven fighter, the script pointer put
// back; a computer-driven fighter's process continues at 0x80068278.
ZRV_FUNC void func_80076E48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    set_state(rdram, kLandingState);
    ctx->r4 = 24;
    ctx->r5 = 0;
    func_800054A8(rdram, ctx);
    select_animation(ctx, rdram, 0, 22);
    func_8006CD44(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        restart_current_process(rdram, ctx, move_end_entry);
        return;
    }
    func_80076F30(rdram, ctx);
    MEM_W(kProcKeptScript, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    move_script(rdram, 4);
    draw_frame(ctx, rdram);
    sleep(ctx, rdram, 3);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = MEM_W(kProcKeptScript, current(rdram));
    draw_frame(ctx, rdram);
    sleep(ctx, rdram, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The standing hit table for the own fighter, then the combo state
// cleared.
ZRV_FUNC void func_80076F30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    ctx->r5 = S64(stand_table);
    func_8003DA3C(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
