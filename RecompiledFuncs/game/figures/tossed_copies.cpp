// Three fighter actions: an attack repeated once or three times that
// tosses the opponent's first piece and two copies of it, one per
// repetition; a pose of the opponent with the scene's objects cleared; and
// an object from a loaded block dropped towards the floor while the
// opponent reacts twice.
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

constexpr int32_t kTossEntry = int32_t(0x8001FE0C);
constexpr int32_t kProcTossed = 0x3D0;
constexpr int32_t kProcExtended = 0x3D4;
constexpr int32_t kProcRepeats = 0x3DC;
constexpr int32_t kProcSecondCopy = 0x3E4;
constexpr int32_t kProcFirstCopy = 0x3E8;
constexpr int32_t kProcTossNumber = 0x438;
constexpr int32_t kProcInsert = 0x440;
constexpr int32_t kProcGo = 0x444;
constexpr int32_t kPoseOffsets = int32_t(0x800A5118);
constexpr int32_t kTurnOffsets = int32_t(0x800A5190);

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

// The toss process of `object`, number n; 0 when no record was free.
gpr start_toss(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t go, int32_t insert, int32_t n) {
    const gpr process = st::start_process(rdram, ctx, 513, kTossEntry);
    if (process != 0) {
        MEM_W(kProcGo, process) = go;
        MEM_W(kProcInsert, process) = insert;
        MEM_W(kProcTossNumber, process) = n;
        MEM_W(GameProcess::owner, process) = object;
    }
    return process;
}

// A copy of the first piece with its waiting toss process.
gpr copy_and_toss(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr first, int32_t n) {
    func_80001208(rdram, ctx);
    const gpr copy = ctx->r2;
    call2(rdram, ctx, func_80004F50, first, copy);
    return start_toss(rdram, ctx, copy, 0, 1, n);
}

// A waiting toss released: inserted and started.
void release_toss(uint8_t* rdram, gpr process) {
    if (process != 0) {
        MEM_W(kProcInsert, process) = 1;
        MEM_W(kProcGo, process) = 1;
    }
}

// The extension test of the first repetitions.
bool extension_test(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006CD44(rdram, ctx);
    if (U32(ctx->r2) == st::kNo) {
        call2(rdram, ctx, func_8006E50C, 30, 0x4000);
        return U32(ctx->r2) == st::kYes;
    }
    call2(rdram, ctx, func_8003E13C, st::current(rdram), 0x4000);
    if (U32(ctx->r2) != st::kYes) {
        return false;
    }
    call3(rdram, ctx, func_8004EA64, st::own_object(rdram), 200, 200);
    return U32(ctx->r2) == st::kYes;
}

}  // namespace

// The repeated attack: once, or three times after a successful extension
// test in a repetition; each repetition past the first releases a copy.
ZRV_FUNC void func_8001FBF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    set_word(rdram, kProcRepeats, 1);
    set_word(rdram, kProcExtended, 0);
    do {
        func_8003DCC4(rdram, ctx);
        st::sleep(rdram, ctx, 30);
        if (word(rdram, kProcExtended) == 0 && extension_test(rdram, ctx)) {
            set_word(rdram, kProcRepeats, 3);
            set_word(rdram, kProcExtended, 1);
        }
        call2(rdram, ctx, func_8000D98C, 2, 11);
        if (word(rdram, kProcExtended) == 1) {
            switch (word(rdram, kProcRepeats)) {
                case 3: st::opponent_runs(rdram, ctx, int32_t(0x8001FEB8)); break;
                case 2: release_toss(rdram, MEM_W(kProcFirstCopy, st::opponent_process(rdram))); break;
                case 1: release_toss(rdram, MEM_W(kProcSecondCopy, st::opponent_process(rdram))); break;
                default: break;
            }
        } else if (word(rdram, kProcExtended) == 0) {
            st::opponent_runs(rdram, ctx, int32_t(0x8001FEB8));
        }
        func_8000527C(rdram, ctx);
        st::view_shake(rdram, ctx, 8, 12);
        st::sleep(rdram, ctx, 16);
        set_word(rdram, kProcRepeats, ADD32(word(rdram, kProcRepeats), -1));
    } while (word(rdram, kProcRepeats) != 0);
    st::sleep(rdram, ctx, 32);
    st::play_to_end(rdram, ctx, 2);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent broken into pieces: the first piece tossed at once, two
// copies of it waiting for their release; idle.
ZRV_FUNC void func_8001FEB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80042934, 1);
    func_80018948(rdram, ctx);
    const gpr first = word(rdram, kProcTossed);
    start_toss(rdram, ctx, first, 1, 0, 0);
    set_word(rdram, kProcFirstCopy, copy_and_toss(rdram, ctx, first, 1));
    set_word(rdram, kProcSecondCopy, copy_and_toss(rdram, ctx, first, 2));
    func_8006D628(rdram, ctx);
}

// A toss: it waits for its go, is inserted when asked and thrown at 0.8,
// 1.1 or 1.4 a tick with a first vertical speed of -6.8; never returns.
ZRV_FUNC void func_8001FE0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (word(rdram, kProcGo) == 0) {
        st::sleep(rdram, ctx, 1);
    }
    if (word(rdram, kProcInsert) == 1) {
        pieces::insert(rdram, ctx, st::own_object(rdram));
    }
    set_word(rdram, kProcTossed, st::own_object(rdram));
    const int32_t n = S32(word(rdram, kProcTossNumber));
    call2(rdram, ctx, func_80018AF8, n * 0x4CCC + 0xCCCC, int32_t(0xFFF93334));
}

// The scene clear: the opponent posed, the scene's objects of tag 2060
// released and the scene rebuilt; idle.
ZRV_FUNC void func_8001FFB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::select_animation(rdram, ctx, 0, 14);
    st::play_to_end(rdram, ctx, 6);
    func_80026E20(rdram, ctx);
    st::opponent_runs(rdram, ctx, int32_t(0x80020124));
    st::sleep(rdram, ctx, 32);
    call1(rdram, ctx, func_80002094, 32);
    call2(rdram, ctx, func_8005A570, 10, 0xFFFF);
    call3(rdram, ctx, func_8006D4B8, object_list_88, 2060, 0xFFFF);
    func_80008E94(rdram, ctx);
    MEM_H(0, hud_ready) = 0;
    MEM_H(0, scroll_on) = 0;
    func_8006C810(rdram, ctx);
    pieces::set_flags(rdram, st::opponent_object(rdram), 0x10, 0x20);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    call1(rdram, ctx, func_8000210C, 32);
    st::sound(rdram, ctx, 36);
    st::sleep(rdram, ctx, 16);
    ctx->r4 = 9;
    pieces::for_opponent(rdram, ctx, func_80004FE4);
    st::sleep(rdram, ctx, 64);
    st::sound(rdram, ctx, 37);
    st::sound(rdram, ctx, 123);
    st::sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// The opponent's pose at the attacker, moved by its kind's offsets; idle.
ZRV_FUNC void func_80020124(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006D9E8(rdram, ctx);
    st::select_animation(rdram, ctx, 0, 37);
    const gpr o = st::own_object(rdram);
    const gpr entry = ADD32(kPoseOffsets, 4 * MEM_HU(0x38, o));
    st::move_by(rdram, ctx, o, MEM_H(0, entry), -MEM_H(2, entry));
    call1(rdram, ctx, func_8006D1CC, o);
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    st::voice(rdram, ctx, 2);
    pieces::shake(rdram, ctx, st::own_object(rdram), 2, 2, 8, 3);
    func_8006D628(rdram, ctx);
}

// The drop: an object of block 9 dropped from the fighter towards the
// floor by its own process; the opponent reacts twice.
ZRV_FUNC void func_800201D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the fighter's animation base before the block.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    ctx->r16 = MEM_W(0x58, st::own_object(rdram));
    MEM_W(0x58, st::own_object(rdram)) = S32(st::load_block(rdram, ctx, 9));
    st::own_sound(rdram, ctx, 0);
    st::select_animation(rdram, ctx, 0, 0);
    st::play_to_end(rdram, ctx, 6);
    st::opponent_runs(rdram, ctx, int32_t(0x800203EC));
    st::own_sound(rdram, ctx, 1);
    st::sleep(rdram, ctx, 8);

    // N from the first frame of animation 1; the fighter's script position
    // is put back before N is made.
    const gpr fighter = st::own_object(rdram);
    set_word(rdram, 0x440, fighter);
    set_word(rdram, 0x420, word(rdram, GameProcess::anim_cursor));
    st::select_animation(rdram, ctx, 0, 1);
    const gpr frame = st::script_frame(rdram);
    set_word(rdram, GameProcess::anim_cursor, word(rdram, 0x420));
    st::effect_from_frame(rdram, ctx, fighter, frame);
    const gpr n = ctx->r2;
    call2(rdram, ctx, func_8006E02C, n, fighter);
    st::move_by(rdram, ctx, n, 0, -13);
    pieces::insert(rdram, ctx, n);
    const gpr drop = st::start_process(rdram, ctx, 36, int32_t(0x800204A8));
    if (drop != 0) {
        MEM_W(GameProcess::opponent, drop) = st::opponent_object(rdram);
        MEM_W(GameProcess::opponent_process, drop) = st::opponent_process(rdram);
    }
    set_word(rdram, GameProcess::owner, fighter);
    st::own_sound(rdram, ctx, 2);
    st::play_to_end(rdram, ctx, 6);
    func_8006D288(rdram, ctx);
    st::sleep(rdram, ctx, 48);
    func_80026FC4(rdram, ctx);
    MEM_W(0x58, st::own_object(rdram)) = S32(ctx->r16);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent's first reaction: a frame of animation 84, turned back at
// the attacker by its kind's distance; idle.
ZRV_FUNC void func_800203EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000F9B0(rdram, ctx);
    call1(rdram, ctx, func_8006D1CC, st::own_object(rdram));
    st::select_animation(rdram, ctx, 0, 84);
    set_word(rdram, GameProcess::anim_cursor, ADD32(word(rdram, GameProcess::anim_cursor), 12));
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    st::voice(rdram, ctx, 9);
    func_8006D9E8(rdram, ctx);
    const gpr o = st::own_object(rdram);
    call1(rdram, ctx, func_8000E374, o);
    st::move_by(rdram, ctx, o, -MEM_H(0, ADD32(kTurnOffsets, 2 * MEM_HU(0x38, o))), 0);
    func_8006D628(rdram, ctx);
}

// The dropped object falls until it is within 108 pixels of floor_y on
// either side; the opponent then reacts and the object goes.
ZRV_FUNC void func_800204A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0x10, st::own_object(rdram)) = 111411;
    for (;;) {
        st::sleep(rdram, ctx, 1);
        const gpr n = st::own_object(rdram);
        MEM_W(0x10, n) = ADD32(MEM_W(0x10, n), 6963);
        const int32_t gap = MEM_H(0, floor_y) - MEM_H(0x18, n);
        if ((gap < 0 ? -gap : gap) <= 108) {
            break;
        }
    }
    st::opponent_runs(rdram, ctx, int32_t(0x80020558));
    pieces::release(rdram, ctx, st::own_object(rdram));
    func_8005A69C(rdram, ctx);
}

// The opponent's second reaction: shaken, shown, a helper and a flash; idle.
ZRV_FUNC void func_80020558(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800051DC(rdram, ctx);
    pieces::shake(rdram, ctx, st::own_object(rdram), 0, 2, 4, 2);
    st::sleep(rdram, ctx, 32);
    pieces::set_flags(rdram, st::own_object(rdram), 0x10, 0x20);
    st::helper(rdram, ctx, 24);
    func_8002FDD4(rdram, ctx);
    func_8006D628(rdram, ctx);
}
