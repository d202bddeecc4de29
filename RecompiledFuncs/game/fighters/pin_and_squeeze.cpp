// Fighter actions that pin the opponent: two copies of a frame put around
// the scene while the opponent falls into a pose; and two squeezes that
// stand the opponent on the floor in front of the fighter with a frame of
// their own and press it down from the top three times.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kProcCopyFlag = 0x440;
constexpr int32_t kProcRef = 0x444;

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

// The opponent's object given the first frame of its animation 83, placed
// in front of the fighter F and stood on the floor; v0 = its kind.
uint32_t take_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr f, gpr kept_script) {
    const gpr o = st::opponent_object(rdram);
    set_word(rdram, GameProcess::owner, o);
    st::select_animation(rdram, ctx, 0, 83);
    MEM_W(0x24, o) = MEM_W(0x24, o) & ~2;
    const gpr frame = ADD32(MEM_W(0x58, o), MEM_W(0, word(rdram, GameProcess::anim_cursor)));
    set_word(rdram, GameProcess::anim_cursor, frame);
    call3(rdram, ctx, func_8000E61C, 0, frame, MEM_HU(0x50, o));
    call2(rdram, ctx, func_8006E02C, o, f);
    st::move_by(rdram, ctx, o, 10, 0);
    set_word(rdram, GameProcess::anim_cursor, kept_script);
    set_word(rdram, GameProcess::owner, f);
    MEM_H(0x18, o) = MEM_H(0, floor_y) - MEM_H(0x48, o);
    const uint32_t kind = MEM_HU(0x38, o);
    ctx->r4 = o;
    pieces::for_opponent(rdram, ctx, func_8000E564);
    return kind;
}

void move_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx) {
    call2(rdram, ctx, func_8006D940, dx, 0);
}

}  // namespace

ZRV_FUNC void func_80021360(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::opponent_runs(rdram, ctx, idle_entry);
    st::select_animation(rdram, ctx, 1, 32);
    st::play_to_end(rdram, ctx, 4);
    for (int32_t flag : {0, 1}) {
        const gpr copy = st::start_process(rdram, ctx, 256, int32_t(0x8002157C));
        if (copy != 0) {
            MEM_W(kProcCopyFlag, copy) = flag;
        }
    }
    st::sleep(rdram, ctx, 16);
    st::play_to_end(rdram, ctx, 5);
    st::sleep(rdram, ctx, 16);
    const gpr kept = word(rdram, GameProcess::anim_cursor);
    call2(rdram, ctx, func_8006D8D0, 0, 50);
    set_word(rdram, GameProcess::anim_cursor, ADD32(ctx->r2, 108));
    set_word(rdram, kProcRef, word(rdram, GameProcess::anim_cursor));
    set_word(rdram, kProcCopyFlag, st::opponent_object(rdram));
    set_word(rdram, GameProcess::anim_cursor, kept);
    func_800270D4(rdram, ctx);
    call1(rdram, ctx, func_8000DC24, 4);
    st::opponent_runs(rdram, ctx, int32_t(0x800214C8));
    st::sleep(rdram, ctx, 32);
    call1(rdram, ctx, func_8000E374, st::own_object(rdram));
    call2(rdram, ctx, func_8000DF4C, 4, 4);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// A copy of frame 33 around the scene, at depth 1111 with flag 1, else 0.
ZRV_FUNC void func_8002157C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    st::view_shake(rdram, ctx, 3, 3);
    st::own_sound(rdram, ctx, 7);
    const gpr f = st::own_object(rdram);
    set_word(rdram, kProcRef, f);
    st::select_animation(rdram, ctx, 1, 33);
    st::effect_from_frame(rdram, ctx, f, st::script_frame(rdram));
    const gpr n = ctx->r2;
    call2(rdram, ctx, func_8006E02C, n, f);
    st::move_by(rdram, ctx, n, -128, 68);
    MEM_H(0x1C, n) = word(rdram, kProcCopyFlag) != 0 ? 1111 : 0;
    pieces::insert(rdram, ctx, n);
    func_8005A69C(rdram, ctx);
}

// The opponent's pose on its landing line, at the last frame; idle.
ZRV_FUNC void func_800214C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::helper(rdram, ctx, 40);
    st::view_shake(rdram, ctx, 6, 6);
    st::voice(rdram, ctx, 9);
    func_800053E4(rdram, ctx);
    const gpr o = st::own_object(rdram);
    MEM_H(0x18, o) = MEM_H(GameProcess::floor, st::current(rdram));
    call1(rdram, ctx, func_8000D12C, 30);
    func_8000D244(rdram, ctx);
    call1(rdram, ctx, func_8000D408, o);
    st::move_by(rdram, ctx, o, MEM_HU(0x38, o) == 4 ? 50 : 0, -13);
    func_8006D628(rdram, ctx);
}

// The first squeeze: the opponent moved by -24 for kinds 18 to 26, else -40.
ZRV_FUNC void func_800216C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the fighter's object, s1 = the kept script position.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = st::own_object(rdram);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 2);
    st::play_to_end(rdram, ctx, 3);
    st::opponent_runs(rdram, ctx, idle_entry);
    ctx->r17 = word(rdram, GameProcess::anim_cursor);
    const uint32_t kind = take_opponent(rdram, ctx, ctx->r16, ctx->r17);
    // The table's guest address is not known: the guard names the function's.
    if (kind - 18 < 9) {
        switch (kind) {
            case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26:
                move_opponent(rdram, ctx, -24);
                break;
            default: switch_error("func_800216C4", 0x800216C4, 0);
        }
    } else {
        move_opponent(rdram, ctx, -40);
    }
    call1(rdram, ctx, func_80021BD4, 30);
    set_word(rdram, GameProcess::anim_cursor, ctx->r17);
    st::play_to_end(rdram, ctx, 3);
    call1(rdram, ctx, func_80021BD4, 27);
    st::play_to_end(rdram, ctx, 3);
    call1(rdram, ctx, func_80021BD4, 27);
    st::play_to_end(rdram, ctx, 3);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The second squeeze: the opponent moved by -100 for kind 4 and kinds 18
// to 26, else -76; it ends with the opponent's reaction.
ZRV_FUNC void func_80021980(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the fighter's object, s1 = the kept script position.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = st::own_object(rdram);
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    st::opponent_runs(rdram, ctx, idle_entry);
    st::select_animation(rdram, ctx, 0, 26);
    ctx->r17 = word(rdram, GameProcess::anim_cursor);
    st::play_to_end(rdram, ctx, 3);
    const uint32_t kind = take_opponent(rdram, ctx, ctx->r16, ctx->r17);
    // The table's guest address is not known: the guard names the function's.
    if (kind - 4 < 23) {
        switch (kind) {
            case 4: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26:
                move_opponent(rdram, ctx, -100);
                break;
            case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
            case 16: case 17:
                move_opponent(rdram, ctx, -76);
                break;
            default: switch_error("func_80021980", 0x80021980, 0);
        }
    } else {
        move_opponent(rdram, ctx, -76);
    }
    call1(rdram, ctx, func_80021BD4, 30);
    st::sleep(rdram, ctx, 8);
    call2(rdram, ctx, func_80005868, 3, 4);
    st::select_animation(rdram, ctx, 0, 11);
    call2(rdram, ctx, func_8000E0C0, 5, 12);
    st::sleep(rdram, ctx, 64);
    set_word(rdram, GameProcess::anim_cursor, ctx->r17);
    st::play_to_end(rdram, ctx, 3);
    st::opponent_runs(rdram, ctx, int32_t(0x800218E8));
    st::play_to_end(rdram, ctx, 3);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// a0 = n: the opponent pressed down by n from the top; 16 ticks.
ZRV_FUNC void func_80021BD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t n = int16_t(ctx->r4);
    const gpr o = st::opponent_object(rdram);
    MEM_H(0x18, o) = MEM_H(0x18, o) + n;
    MEM_H(0x48, o) = MEM_H(0x48, o) - n;
    MEM_H(0x2A, o) = MEM_H(0x2A, o) - n;
    st::view_shake(rdram, ctx, 6, 8);
    st::own_sound(rdram, ctx, 5);
    call1(rdram, ctx, func_80005140, 2);
    ctx->r4 = 1;
    pieces::for_opponent(rdram, ctx, func_80042934);
    st::sleep(rdram, ctx, 16);
}

// The squeezed opponent's end: sounds, a view shake, helper 36 with the
// packed offset (16, 16), shown; idle.
ZRV_FUNC void func_800218E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::sound(rdram, ctx, 0);
    st::sound(rdram, ctx, 1);
    st::view_shake(rdram, ctx, 6, 8);
    set_word(rdram, kProcCopyFlag, 0x00100010);
    st::helper(rdram, ctx, 36);
    st::sleep(rdram, ctx, 1);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    func_8006D628(rdram, ctx);
}
