// Two fighter actions: a push of the opponent by its kind's distance with
// an overlay image shown beside it; and a partner object stepped alongside
// the fighter while the opponent reacts with a copy of itself that slides
// away across the stage.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/fighters/fighter_access.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

// One signed halfword for each kind, so the byte offset is twice the kind: kind 3 is read at +6.
constexpr int32_t kPushTable = int32_t(0x800A51CC);
// One word for each kind, so the byte offset is four times the kind.
constexpr int32_t kCopyPalettes = int32_t(0x800A5274);
// These two words belong to the fighter's process and hold the partner's object and script
// position between steps. Other routines here use +0x440 of their own processes for the object
// they copy from.
constexpr int32_t kProcPartner = 0x440;
constexpr int32_t kProcPartnerScript = 0x444;

gpr word(uint8_t* rdram, int32_t offset) { return MEM_W(offset, st::current(rdram)); }
void set_word(uint8_t* rdram, int32_t offset, gpr value) { MEM_W(offset, st::current(rdram)) = S32(value); }

// Partner N stepped with `step` on its own script position; s0 and s1 keep
// the current object and script position across the step's sleeps.
void step_partner(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* step, int32_t a0) {
    using Frame = StackFrame<0x20, 2>;
    // The frame saves the caller's s0 and s1, which this function uses for itself.
    Frame::enter(rdram, ctx);
    ctx->r16 = word(rdram, GameProcess::owner);
    ctx->r17 = word(rdram, GameProcess::anim_cursor);
    // The step works on the process's current object and position, so the partner's are swapped in
    // for the call. With the fighter at position 100 and N at 200, a step that ends at 208 leaves
    // 208 in +0x444 and the fighter at 100 again.
    set_word(rdram, GameProcess::owner, word(rdram, kProcPartner));
    set_word(rdram, GameProcess::anim_cursor, word(rdram, kProcPartnerScript));
    call1(rdram, ctx, step, a0);
    // Both words are copied back before the fighter's are restored; otherwise the partner would
    // repeat the same frame at the next step.
    set_word(rdram, kProcPartner, word(rdram, GameProcess::owner));
    set_word(rdram, kProcPartnerScript, word(rdram, GameProcess::anim_cursor));
    set_word(rdram, GameProcess::owner, ctx->r16);
    set_word(rdram, GameProcess::anim_cursor, ctx->r17);
    Frame::leave(rdram, ctx);
}

void three_steps(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800222C8(rdram, ctx);
    func_800222C8(rdram, ctx);
    func_800222C8(rdram, ctx);
}

}  // namespace

// The fighter's side of the push. The opponent is given two reactions in turn: a held pose while
// it is moved, then, 32 ticks later, the hit with the overlay image.
ZRV_FUNC void func_80021C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::opponent_runs(rdram, ctx, int32_t(0x80021D70));
    func_80026E20(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 3);
    st::play_to_end(rdram, ctx, 4);
    const uint32_t kind = MEM_HU(0x38, st::opponent_object(rdram));
    // The table entry is signed, so a kind can be pushed either way; the vertical part is 0.
    call2(rdram, ctx, func_8006D940, MEM_H(0, ADD32(kPushTable, 2 * kind)), 0);
    func_800270D4(rdram, ctx);
    st::sleep(rdram, ctx, 32);
    st::opponent_runs(rdram, ctx, int32_t(0x80021DC4));
    st::sound(rdram, ctx, 112);
    st::view_shake(rdram, ctx, 5, 7);
    st::play_to_end(rdram, ctx, 4);
    st::sleep(rdram, ctx, 64);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The first reaction: a pose from animation 37, after which the opponent idles until func_80021C74
// sends it to func_80021DC4.
ZRV_FUNC void func_80021D70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8006D1CC, st::own_object(rdram));
    func_8006C3B0(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 37);
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    func_8006D628(rdram, ctx);
}

// The second reaction: the overlay gets a process of its own, so it runs beside the opponent's
// animation 84.
ZRV_FUNC void func_80021DC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    st::voice(rdram, ctx, 9);
    call1(rdram, ctx, func_8006D1CC, st::own_object(rdram));
    st::start_process(rdram, ctx, 513, int32_t(0x80021E34));
    st::select_animation(rdram, ctx, 0, 84);
    // Moves 8 bytes into the script, so play starts past its beginning.
    set_word(rdram, GameProcess::anim_cursor, ADD32(word(rdram, GameProcess::anim_cursor), 8));
    st::play_to_end(rdram, ctx, 3);
    func_8006D628(rdram, ctx);
}

// The overlay image beside the opponent: script 0x803EB6E0 for kind 11,
// 0x803EB6D0 for the others; then the sparks; idle.
ZRV_FUNC void func_80021E34(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_800061DC, 11);
    const gpr p = st::own_object(rdram);
    const uint32_t kind = MEM_HU(0x38, p);
    // Each kind has two halfwords, x then y: kind 3 has its x at +12 and its y at +14.
    const gpr offsets = ADD32(kind_offsets, 4 * kind);
    const int32_t dx = MEM_H(0, offsets), dy = MEM_H(2, offsets);
    set_word(rdram, 0x440, p);
    set_word(rdram, GameProcess::anim_cursor, kind == 11 ? int32_t(0x803EB6E0) : pose_script);
    call2(rdram, ctx, func_8006DA14, int32_t(0x803EEED4), 0);
    // The object is read again because the process now owns the new image; p still names the
    // opponent, whose kind and place the image takes.
    const gpr image = st::own_object(rdram);
    pieces::insert(rdram, ctx, image);
    MEM_H(0x38, image) = kind;
    call2(rdram, ctx, func_8000DD94, p, image);
    st::move_by(rdram, ctx, image, dx, dy);
    func_8000D244(rdram, ctx);
    call1(rdram, ctx, func_8000D408, image);
    for (int i = 0; i < 4; ++i) {
        func_80024C50(rdram, ctx);
    }
    func_8006D628(rdram, ctx);
}

// The fighter makes a partner image N, steps it through animation 7 beside its own frames, and
// sets off the opponent's reaction midway. N lives in this process's two partner words until it is
// released at the end.
ZRV_FUNC void func_80021F68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 6);
    st::play_to_end(rdram, ctx, 5);
    st::sleep(rdram, ctx, 10);

    // Partner N from the first frame of animation 7, placed on the fighter.
    const gpr f = st::own_object(rdram);
    // Selecting animation 7 for the partner overwrites the script position, so the fighter's own
    // is kept and put back once N is ready.
    const gpr kept = word(rdram, GameProcess::anim_cursor);
    set_word(rdram, kProcPartner, f);
    st::select_animation(rdram, ctx, 1, 7);
    set_word(rdram, kProcPartnerScript, word(rdram, GameProcess::anim_cursor));
    st::effect_from_frame(rdram, ctx, f, st::script_frame(rdram));
    // The new object comes back in v0, which has to be read before the next call can overwrite it.
    const gpr n = ctx->r2;
    MEM_H(0x1C, n) = 81;
    call2(rdram, ctx, func_8006E02C, n, f);
    pieces::insert(rdram, ctx, n);
    set_word(rdram, kProcPartner, n);
    // From here the process's own object and position are the fighter's again, as step_partner
    // expects when it swaps.
    set_word(rdram, GameProcess::owner, f);
    set_word(rdram, GameProcess::anim_cursor, kept);

    three_steps(rdram, ctx);
    st::own_sound(rdram, ctx, 9);
    call1(rdram, ctx, func_80022300, 5);
    const gpr s2 = word(rdram, GameProcess::anim_cursor);
    // func_8000D408 is called with the position one 8-byte step back, and the real position
    // returns right after, so the fighter's script neither repeats nor skips.
    set_word(rdram, GameProcess::anim_cursor, ADD32(s2, -8));
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    set_word(rdram, GameProcess::anim_cursor, s2);
    call1(rdram, ctx, func_80022300, 5);
    st::sleep(rdram, ctx, 6);
    three_steps(rdram, ctx);

    // All four words are held in locals across the start of the reaction and written back after
    // it, so both scripts go on from exactly where they stood.
    const gpr script = word(rdram, GameProcess::anim_cursor), object = word(rdram, GameProcess::owner);
    const gpr partner = word(rdram, kProcPartner), partner_script = word(rdram, kProcPartnerScript);
    st::opponent_runs(rdram, ctx, int32_t(0x800221E4));
    set_word(rdram, GameProcess::anim_cursor, script);
    set_word(rdram, GameProcess::owner, object);
    set_word(rdram, kProcPartner, partner);
    set_word(rdram, kProcPartnerScript, partner_script);

    st::own_sound(rdram, ctx, 9);
    call1(rdram, ctx, func_80022300, 3);
    three_steps(rdram, ctx);
    // N is released before the restart, while +0x440 still names it.
    pieces::release(rdram, ctx, word(rdram, kProcPartner));
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent's reaction: the sliding copy started, pushed back and
// shaken; restarts at the flash sequences' routine.
ZRV_FUNC void func_800221E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    const gpr copy = st::start_process(rdram, ctx, 10, int32_t(0x80022414));
    // With no process for the copy the reaction simply goes on without it. Otherwise the copy's
    // opponent is set to the fighter, from which func_80022414 measures its distance.
    if (copy != 0) {
        MEM_W(GameProcess::opponent, copy) = st::opponent_object(rdram);
    }
    const gpr o = st::own_object(rdram);
    call1(rdram, ctx, func_8006D1CC, o);
    st::voice(rdram, ctx, 9);
    ctx->r4 = st::current(rdram);
    ctx->r5 = o;
    ctx->r6 = 52428;
    ctx->r7 = st::current(rdram);
    func_8006EBB0(rdram, ctx);
    pieces::shake(rdram, ctx, st::own_object(rdram), 0, 4, 12, 3);
    call1(rdram, ctx, func_8003DB54, st::own_object(rdram));
    st::sleep(rdram, ctx, 10);
    restart_current_process(rdram, ctx, stand_routine);
}

// One joint step: the partner moves first, then func_8000D408 gets the fighter's object, which
// step_partner has put back, and both hold for 4 ticks.
ZRV_FUNC void func_800222C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002238C(rdram, ctx);
    call1(rdram, ctx, func_8000D408, st::own_object(rdram));
    st::sleep(rdram, ctx, 4);
}

// a0 = t: N's script run to its end at t ticks a frame.
ZRV_FUNC void func_80022300(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // N stays the process's current object for the whole run, sleeps included, so the fighter's
    // own script stands still meanwhile.
    step_partner(rdram, ctx, func_8000E59C, S32(ctx->r4));
}

// Moves N on by a single step. Its object is read as the argument before the swap, and is the same
// one that the swap makes current.
ZRV_FUNC void func_8002238C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    step_partner(rdram, ctx, func_8000E20C, word(rdram, kProcPartner));
}

// The sliding copy of the opponent in its kind's palette: shaken, then
// sliding at 8 a tick; it stops once more than 700 pixels from the fighter
// either way and ticks its animation until its process is ended.
ZRV_FUNC void func_80022414(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr o = st::own_object(rdram);
    set_word(rdram, 0x440, o);
    st::select_animation(rdram, ctx, 0, 0);
    call2(rdram, ctx, func_8006DA14, MEM_W(0x5C, o), MEM_W(0x58, o));
    // The process now owns the new copy y, while o remains the opponent that it is modelled on.
    const gpr y = st::own_object(rdram);
    call2(rdram, ctx, func_8000DD94, o, y);
    // The kind must be copied before the palette lookup below, which takes its index from y: kind
    // 2 reads the word at +8.
    MEM_H(0x38, y) = MEM_HU(0x38, o);
    MEM_H(0x50, y) = MEM_HU(0x50, y) | 0x0001;
    MEM_H(0x50, y) = MEM_HU(0x50, y) | 0x8000;
    call2(rdram, ctx, func_8006D5DC, MEM_W(0, ADD32(kCopyPalettes, 4 * MEM_HU(0x38, y))), y);
    pieces::insert(rdram, ctx, y);
    call2(rdram, ctx, func_8000DA0C, 0, 76);
    // The speed is about -1.6 where 0x80000 is 8, so its sign is opposite to that of the later
    // slide. Both speed words are cleared after the shake, and the copy stands for 10 ticks.
    call3(rdram, ctx, func_8007F27C, st::own_object(rdram), -104857, 3);
    pieces::shake(rdram, ctx, st::own_object(rdram), 0, 4, 12, 3);
    gpr copy = st::own_object(rdram);
    MEM_W(0x10, copy) = 0;
    MEM_W(0x0C, copy) = 0;
    st::sleep(rdram, ctx, 10);
    call3(rdram, ctx, func_8007F27C, st::own_object(rdram), 0x80000, 3);
    st::select_animation(rdram, ctx, 0, 74);
    call1(rdram, ctx, func_8000E13C, 3);
    for (;;) {
        func_8000E184(rdram, ctx);
        st::sleep(rdram, ctx, 1);
        copy = st::own_object(rdram);
        // The whole-pixel x positions are compared: 850 against 150 is exactly 700 and keeps
        // sliding, 858 stops. The speed is not set again, so a fighter who comes closer does not
        // restart the slide.
        if (abs32(SUB32(MEM_H(0x14, copy), MEM_H(0x14, st::opponent_object(rdram)))) > 700) {
            MEM_W(0x10, copy) = 0;
            MEM_W(0x0C, copy) = 0;
        }
    }
}
