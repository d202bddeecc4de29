// The shared steps of the fighter routines: the opening and closing steps
// with the posted cue and its two cue processes, the entry that posts cue
// 2, turns and poses on the opponent's behalf, the view shake, helper
// process starts, the closing routine and processes, and the entry that
// dispatches by object kind.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;
using recompiled::game::steps::own_object;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kCueMarker = int32_t(0x80002708);
constexpr int32_t kCueMarkerScript = int32_t(0x800A1730);
constexpr int32_t helper_routine_table = int32_t(0x800A5590);
constexpr int32_t kind_routine_table = int32_t(0x800A53C0);
constexpr int32_t kProcParam = 0x440;
constexpr int32_t kProcAmplitude = 0x444;

void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t entry) {
    ctx->r4 = id;
    ctx->r5 = entry;
    func_8005A380(rdram, ctx);
}
void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// The still pose with the vertical shake of two endings.
void shaken_pose(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800271E8(rdram, ctx);
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = own_object(rdram);
    ctx->r5 = 0;
    ctx->r6 = 4;
    ctx->r7 = 12;
    MEM_W(0x10, ctx->r29) = 3;
    func_8006D674(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// A closing process: a pause, the closing step, the end.
void close_after(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    sleep(rdram, ctx, ticks);
    func_80026FC4(rdram, ctx);
    end_process(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80026E20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, hold_countdown) = 0x500;
}

// The opening step: cue 1, frame 0 of animation 0, a pause of 32; in game
// state 1 only the floor images are turned off.
ZRV_FUNC void func_80026E34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, game_state) == 1) {
        MEM_H(0, floor_images) = 0;
        return;
    }
    call1(rdram, ctx, func_80026E84, 1);
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    sleep(rdram, ctx, 32);
}

// a0 = code: posts it and starts the cue processes (257 not for 2 and 6).
ZRV_FUNC void func_80026E84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t code = S32(ctx->r4);
    MEM_H(0, comeback_flag) = code;
    MEM_H(0, sequence_cue) = code;
    call1(rdram, ctx, func_80050420, own_object(rdram));
    start_process(rdram, ctx, 256, int32_t(0x80026F7C));
    const int32_t cue = MEM_H(0, sequence_cue);
    if (cue != 2 && cue != 6) {
        start_process(rdram, ctx, 257, int32_t(0x80026F08));
    }
    MEM_H(0, gfx_heap_end) = 0;
}

// Cue process 257: the cue marker shown for seven ticks.
ZRV_FUNC void func_80026F08(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005A570, 22, 0xFFFF);
    MEM_H(0, cue_shown) = 1;
    start_process(rdram, ctx, 257, kCueMarker);
    MEM_W(GameProcess::anim_cursor, ctx->r2) = 0x800;
    call1(rdram, ctx, func_80002474, kCueMarkerScript);
    sleep(rdram, ctx, 7);
    call2(rdram, ctx, func_8005A570, 257, 0xFFFF);
    MEM_H(0, floor_images) = 0;
    end_process(rdram, ctx);
}

// Cue process 256: the song stopped and the cue sound after two ticks.
ZRV_FUNC void func_80026F7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 2);
    func_80005AF4(rdram, ctx);
    if (MEM_HU(0, sound_off) == 0) {
        call1(rdram, ctx, func_8008AA30, 582);
    }
    end_process(rdram, ctx);
}

// The closing step: the posted cue taken and its music call made.
ZRV_FUNC void func_80026FC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t cue = MEM_HU(0, sequence_cue);
    MEM_H(0, sequence_cue) = 0xFFFF;
    if (cue == 4) {
        return;
    }
    if (cue == 3) {
        call1(rdram, ctx, func_80005A90, 585);
    } else {
        call1(rdram, ctx, func_80005650, 581);
    }
}

// Entered by a restart: cue 2, the opponent's parameter set, animation 11
// from its second section, then the base routine.
ZRV_FUNC void func_8002701C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80050420, own_object(rdram));
    start_process(rdram, ctx, 256, int32_t(0x80026F7C));
    MEM_H(0, sequence_cue) = 2;
    MEM_W(kProcParam, MEM_W(GameProcess::opponent_process, current(rdram))) = 0xEDB00;
    func_8003DCC4(rdram, ctx);
    sleep(rdram, ctx, 8);
    func_800745C4(rdram, ctx);
    call1(rdram, ctx, func_8000D12C, 11);
    call1(rdram, ctx, func_8000DB98, 5);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent turned toward its own opponent, on the opponent's process.
ZRV_FUNC void func_800270D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr kept = current(rdram);
    const gpr opponent = MEM_W(GameProcess::opponent_process, kept);
    MEM_W(0, process_current) = opponent;
    call1(rdram, ctx, func_8006D1CC, MEM_W(GameProcess::owner, opponent));
    MEM_W(0, process_current) = kept;
}

ZRV_FUNC void func_8002711C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shaken_pose(rdram, ctx);
    restart_current_process(rdram, ctx, stand_routine);
}

ZRV_FUNC void func_8002719C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shaken_pose(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// Frame 0 of animation 76 facing the opponent, with voice group 9.
ZRV_FUNC void func_800271E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    call1(rdram, ctx, func_8006D1CC, own_object(rdram));
    call1(rdram, ctx, func_80004FE4, 9);
}

ZRV_FUNC void func_80028B84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    close_after(rdram, ctx, 160);
}

// Entered from the process system: cue 4 and song 588, then the routine
// of the object's kind.
ZRV_FUNC void func_80028ED8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80028F30(rdram, ctx);
    call1(rdram, ctx, func_80050420, own_object(rdram));
    const gpr routine = MEM_W(0, ADD32(kind_routine_table, MEM_HU(GameObject::character, own_object(rdram)) * 4));
    LOOKUP_FUNC(routine)(rdram, ctx);
}

ZRV_FUNC void func_80028F30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80026E84, 4);
    sleep(rdram, ctx, 32);
    func_80005630(rdram, ctx);
    call1(rdram, ctx, func_80005A90, 588);
}

// The common closing routine: the closing step, then idle.
ZRV_FUNC void func_80028F68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_8002926C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    close_after(rdram, ctx, 128);
}

ZRV_FUNC void func_80029688(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    close_after(rdram, ctx, 160);
}

// a0 = amplitude, a1 = steps: the running shake ended and a new one
// started; v0 = its process.
ZRV_FUNC void func_8002A750(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t amplitude = S32(ctx->r4) & 0xFFFF;
    const int32_t steps = S32(ctx->r5) & 0xFFFF;
    call2(rdram, ctx, func_8006D3D8, 259, int32_t(0x8002A78C));
    MEM_W(kProcAmplitude, ctx->r2) = amplitude;
    MEM_W(kProcParam, ctx->r2) = steps;
}

// The view-shake process: view_y moved by -A, +A, ... every 3 ticks.
ZRV_FUNC void func_8002A78C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        MEM_H(0, view_y) = SUB32(MEM_H(0, view_y), MEM_W(kProcAmplitude, current(rdram)));
        sleep(rdram, ctx, 3);
        const gpr self = current(rdram);
        MEM_W(kProcAmplitude, self) = SUB32(0, MEM_W(kProcAmplitude, self));
        MEM_W(kProcParam, self) = SUB32(MEM_W(kProcParam, self), 1);
        if (MEM_W(kProcParam, self) == 0) {
            end_process(rdram, ctx);
            return;
        }
    }
}

// a0 = helper number: a process of id 256 at the helper table's routine,
// with the caller's opponent words; v0 = the process.
ZRV_FUNC void func_8002A820(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr entry = MEM_W(0, ADD32(helper_routine_table, (S32(ctx->r4) & 0xFFFF) * 4));
    start_process(rdram, ctx, 256, S32(entry));
    const gpr self = current(rdram);
    MEM_W(GameProcess::opponent_process, ctx->r2) = MEM_W(GameProcess::opponent_process, self);
    MEM_W(GameProcess::opponent, ctx->r2) = MEM_W(GameProcess::opponent, self);
}
