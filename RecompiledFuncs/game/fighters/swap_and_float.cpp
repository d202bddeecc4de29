// Three fighter actions: an object of the fighter's animation dropped from
// high above onto the opponent while the fighter hides; a swap onto the
// opponent's place and back; and the opponent floated up, slowed, given
// the fighter's tables with a rising copy of it, and dropped again.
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

constexpr int32_t kComeBack = int32_t(0x80020F48);
constexpr int32_t kProcKeptX = 0x3D8;

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

void play_backwards(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t number) {
    call2(rdram, ctx, func_8000DFA8, 4, number);
}

}  // namespace

ZRV_FUNC void func_80020BE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::own_sound(rdram, ctx, 6);
    play_backwards(rdram, ctx, 6);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    const gpr drop = st::start_process(rdram, ctx, 513, int32_t(0x80020CB8));
    if (drop != 0) {
        MEM_W(GameProcess::opponent, drop) = st::opponent_object(rdram);
        MEM_W(GameProcess::opponent_process, drop) = st::opponent_process(rdram);
    }
    st::sleep(rdram, ctx, 96);
    restart_current_process(rdram, ctx, kComeBack);
}

// The dropped object: centred on the opponent's x, 367 above the floor, it
// falls until its bottom reaches the floor.
ZRV_FUNC void func_80020CB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 10);
    st::effect_from_frame(rdram, ctx, st::own_object(rdram), st::script_frame(rdram));
    const gpr n = ctx->r2;
    MEM_H(0x1C, n) = 81;
    call2(rdram, ctx, func_8006C9F8, n, MEM_H(0x14, st::opponent_object(rdram)));
    MEM_H(0x18, n) = MEM_H(0, floor_y) - 367;
    pieces::insert(rdram, ctx, n);
    st::opponent_runs(rdram, ctx, int32_t(0x80020DDC));
    call2(rdram, ctx, func_80022F98, 111411, 20889);
    MEM_H(0x38, st::own_object(rdram)) = 13;
    st::own_sound(rdram, ctx, 8);
    st::view_shake(rdram, ctx, 8, 8);
    MEM_H(0x1C, st::own_object(rdram)) = 0;
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_80020DDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006E0EC(rdram, ctx);
    st::sleep(rdram, ctx, 20);
    st::voice(rdram, ctx, 9);
    restart_current_process(rdram, ctx, int32_t(0x80023D58));
}

// The swap: the fighter plays at the opponent's place and comes back to
// its own x (its y is not restored).
ZRV_FUNC void func_80020E44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    set_word(rdram, kProcKeptX, MEM_H(0x14, st::own_object(rdram)));
    func_80026E20(rdram, ctx);
    st::opponent_runs(rdram, ctx, idle_entry);
    st::own_sound(rdram, ctx, 7);
    st::own_sound(rdram, ctx, 6);
    play_backwards(rdram, ctx, 6);
    st::opponent_runs(rdram, ctx, int32_t(0x80020FD4));
    func_8006D9E8(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 5);
    st::play_to_end(rdram, ctx, 4);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    st::sleep(rdram, ctx, 96);
    st::own_sound(rdram, ctx, 6);
    MEM_H(0x14, st::own_object(rdram)) = S32(word(rdram, kProcKeptX));
    restart_current_process(rdram, ctx, kComeBack);
}

ZRV_FUNC void func_80020FD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006E0EC(rdram, ctx);
    st::sleep(rdram, ctx, 10);
    restart_current_process(rdram, ctx, int32_t(0x80025ED8));
}

// The fighter comes back into view with animation 6.
ZRV_FUNC void func_80020F48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = st::own_object(rdram);
    MEM_W(0x24, object) = MEM_W(0x24, object) & ~0x20;
    func_8000F9B0(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 6);
    st::play_to_end(rdram, ctx, 4);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

ZRV_FUNC void func_80021034(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 32);
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    call1(rdram, ctx, func_8000E374, st::own_object(rdram));
    st::play_to_end(rdram, ctx, 4);
    st::opponent_runs(rdram, ctx, int32_t(0x800210EC));
    st::sleep(rdram, ctx, 144);
    play_backwards(rdram, ctx, 32);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The floated opponent: lifted, its rise damped by an eighth a tick until
// its speed is at most 1740 either way, given the fighter's tables with a
// rising copy, and launched down again; idle.
ZRV_FUNC void func_800210EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 37);
    MEM_W(0x08, st::own_object(rdram)) = -3481;
    st::sleep(rdram, ctx, 45);
    MEM_W(0x08, st::own_object(rdram)) = 0;
    for (;;) {
        st::sleep(rdram, ctx, 1);
        const gpr o = st::own_object(rdram);
        const int32_t v = MEM_W(0x10, o);
        const int32_t damped = S32(SUB32(v, v >> 3));
        MEM_W(0x10, o) = damped;
        if ((damped < 0 ? -int64_t(damped) : int64_t(damped)) <= 1740) {
            break;
        }
    }
    call1(rdram, ctx, func_8003DB54, st::own_object(rdram));
    const gpr o = st::own_object(rdram), fighter = st::opponent_object(rdram);
    MEM_W(0x58, o) = MEM_W(0x58, fighter);
    MEM_W(0x5C, o) = MEM_W(0x5C, fighter);
    call2(rdram, ctx, func_8006D8D0, 1, 29);
    set_word(rdram, GameProcess::anim_cursor, ctx->r2);
    const gpr copy = st::start_process(rdram, ctx, 256, int32_t(0x80021290));
    if (copy != 0) {
        MEM_W(0x420, copy) = MEM_W(0x58, st::opponent_object(rdram));
        MEM_W(0x424, copy) = MEM_W(0x5C, st::opponent_object(rdram));
    }
    st::sleep(rdram, ctx, 5);
    call1(rdram, ctx, func_80005810, 8);
    st::sleep(rdram, ctx, 10);
    st::voice(rdram, ctx, 9);
    call2(rdram, ctx, func_8006D8D0, 1, 29);
    set_word(rdram, GameProcess::anim_cursor, ctx->r2);
    func_8000D1A4(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    st::sleep(rdram, ctx, 48);
    MEM_H(GameProcess::floor, st::current(rdram)) = MEM_H(0, floor_y) - 149;
    set_word(rdram, GameProcess::tick_hook, 0);
    ctx->r4 = st::own_object(rdram);
    ctx->r5 = 0;
    ctx->r6 = 111411;
    ctx->r7 = 27852;
    MEM_W(0x10, ctx->r29) = 4095;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    call1(rdram, ctx, func_80005810, 9);
    st::play_to_end(rdram, ctx, 4);
    func_8006D628(rdram, ctx);
}

// The rising copy of the object it was started with; ends after 64 ticks.
ZRV_FUNC void func_80021290(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = st::own_object(rdram);
    call2(rdram, ctx, func_8006DA14, MEM_W(0x5C, o), MEM_W(0x58, o));
    const gpr n = st::own_object(rdram);
    MEM_H(0x1C, n) = 81;
    pieces::insert(rdram, ctx, n);
    set_word(rdram, 0x440, n);
    set_word(rdram, GameProcess::owner, o);
    call2(rdram, ctx, func_8000DD94, o, n);
    set_word(rdram, GameProcess::owner, n);
    st::play_to_end(rdram, ctx, 5);
    MEM_W(0x10, st::own_object(rdram)) = -10444;
    st::sleep(rdram, ctx, 64);
    pieces::release(rdram, ctx, word(rdram, 0x440));
    func_8005A69C(rdram, ctx);
}
