// Fighter routines that hold and shake the opponent: a lockstep pose of the
// opponent from its own animation table with two restarts of its process,
// a long vertical shake that only an outside end stops, and the copy image
// that turns into kind 24 with a printed message.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Two signed halfwords per character, so 4 bytes each: character 3 reads its pair at 0x800A5350
// and 0x800A5352.
constexpr int32_t kKindOffsets = int32_t(0x800A5344);
constexpr int32_t kCopyPalette = int32_t(0x800B9B04);
constexpr int32_t kKind24Palette = int32_t(0x800B9A24);
constexpr int32_t kMessage = int32_t(0x800B41B0);
constexpr int32_t kPaletteParams = int32_t(0x800A532C);

// Aims at the process tied to the opponent, not the current one, so each routine given here sees
// the opponent's fighter as its own object.
void restart_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t routine) {
    call2(rdram, ctx, func_8006D3B4, opp_proc(rdram), routine);
}

}  // namespace

// Attacker's side of the lockstep hold. The opponent is first put into idle_entry so that its own
// routine doesn't compete while this process poses it. Two restarts then hand it back control:
// func_800262DC for the shared shake, func_8002626C for the closing pose. The routine ends in
// idle, not at base_routine.
ZRV_FUNC void func_800260FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    select(rdram, ctx, 1, 4);
    run(rdram, ctx, 6);
    react(rdram, ctx, idle_entry);
    func_800270D4(rdram, ctx);
    pieces::for_opponent(rdram, ctx, func_8000F9B0);
    call2(rdram, ctx, func_8006D8D0, 0, 84);
    // Both words are set before func_8000E3CC. This one is also read again further down, when the
    // opponent takes over its script.
    set_word(rdram, kProcWord444, ctx->r2);
    set_word(rdram, kProcWord440, opp_obj(rdram));
    func_8000E3CC(rdram, ctx);
    call1(rdram, ctx, func_80005140, 2);
    char_sound(rdram, ctx, 7);
    shake_object(rdram, ctx, opp_obj(rdram), 3, 0, 4, 3);
    sleep(rdram, ctx, 11);
    char_sound(rdram, ctx, 7);
    // From here the opponent shakes itself in func_800262DC with the same values that this process
    // uses on its own object, so both fighters shake together.
    restart_opponent(rdram, ctx, int32_t(0x800262DC));
    shake_object(rdram, ctx, obj(rdram), 3, 0, 4, 3);
    char_sound(rdram, ctx, 7);
    call1(rdram, ctx, func_80005140, 9);
    view_shake(rdram, ctx, 8, 8);
    restart_opponent(rdram, ctx, int32_t(0x8002626C));
    // Must follow the restart and be in place before the opponent's process runs, because
    // func_8002626C takes its script from this word in its first step.
    MEM_W(kProcWord444, opp_proc(rdram)) = word(rdram, kProcWord444);
    run(rdram, ctx, 8);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}

// Target of the first restart in func_800260FC; runs in the opponent's process, where obj is the
// opponent itself.
ZRV_FUNC void func_800262DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shake_object(rdram, ctx, obj(rdram), 3, 0, 4, 3);
    idle(rdram, ctx);
}

// Target of the second restart; depends on func_800260FC having stored a script position in this
// process's kProcWord444.
ZRV_FUNC void func_8002626C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_script(rdram, word(rdram, kProcWord444));
    call2(rdram, ctx, func_8000E0C0, 8, 2);
    shake_object(rdram, ctx, obj(rdram), 3, 0, 10, 3);
    call1(rdram, ctx, func_80005810, 8);
    run(rdram, ctx, 8);
    idle(rdram, ctx);
}

// Attacker's side of the long shake: func_80026480 runs in the opponent's process until this
// routine sends it to idle_entry.
ZRV_FUNC void func_80026320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0: k
    func_80026E34(rdram, ctx);
    char_sound(rdram, ctx, 5);
    select(rdram, ctx, 1, 3);
    run(rdram, ctx, 4);
    char_sound(rdram, ctx, 6);
    react(rdram, ctx, int32_t(0x80026480));
    // Keeps the position reached after the first run, so that the loop can rewind to it and play
    // the same stretch four times.
    set_word(rdram, kProcWord444, script(rdram));
    for (ctx->r17 = 4; ctx->r17 != 0; ctx->r17 = ctx->r17 - 1) {  // s1 counts the passes
        set_script(rdram, word(rdram, kProcWord444));
        run(rdram, ctx, 6);
    }
    // The process borrows the opponent's object while the helper is created; the fighter's own
    // object, kept in s0, must be put back before the next run.
    set_obj(rdram, opp_obj(rdram));
    hide(rdram, opp_obj(rdram));
    const gpr effect = helper(rdram, ctx, 21);
    // The helper's opponent links are pointed at this fighter and its process.
    MEM_W(GameProcess::opponent, effect) = ctx->r16;
    MEM_W(GameProcess::opponent_process, effect) = self(rdram);
    set_obj(rdram, ctx->r16);
    // Ends the endless shake of func_80026480.
    react(rdram, ctx, idle_entry);
    run(rdram, ctx, 4);
    func_8006D288(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 256, 0xFFFF);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// The opponent's long shake: posed on its attacker with a palette process,
// then shaken vertically in cycles of 6 ticks until its process is ended
// or restarted from outside.
ZRV_FUNC void func_80026480(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0
    voice(rdram, ctx, 9);
    set_flags(rdram, ctx->r16, 0, 0x400);
    ctx->r4 = MEM_HU(GameObject::palette, ctx->r16);
    ctx->r5 = 6;
    ctx->r6 = 1;
    ctx->r7 = kPaletteParams;
    func_80001DA0(rdram, ctx);
    select(rdram, ctx, 0, 76);
    func_8006D9E8(rdram, ctx);
    turn_around(rdram, ctx, ctx->r16);
    // Indexes the offset table by the opponent's character; the pair shifts it from the attacker's
    // position.
    const gpr entry = ADD32(kKindOffsets, MEM_HU(GameObject::character, ctx->r16) * 4);
    move_by(rdram, ctx, ctx->r16, MEM_H(0, entry), MEM_H(2, entry));
    run(rdram, ctx, 4);
    func_8006E0EC(rdram, ctx);
    shake_object(rdram, ctx, ctx->r16, 0, 3, 5, 3);
    // The number goes into the new helper's own word, not this process's; the second helper gets
    // 3.
    MEM_W(kProcWord440, helper(rdram, ctx, 20)) = 2;
    shake_object(rdram, ctx, ctx->r16, 0, 5, 10, 3);
    MEM_W(kProcWord440, helper(rdram, ctx, 20)) = 3;
    // No exit condition: only a change of this process's routine from outside ends it.
    for (;;) {
        shake_object(rdram, ctx, ctx->r16, 0, 5, 40, 3);
    }
}

// Fighter's side of the copy image: prepares the copy, starts func_80027230 for it and waits.
ZRV_FUNC void func_800272F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0: k
    select(rdram, ctx, 1, 4);
    run(rdram, ctx, 4);
    ctx->r17 = script(rdram);  // s1: the kept position
    // Animation 6 is selected only to obtain its script position for the child; the fighter itself
    // resumes at the position kept in s1.
    select(rdram, ctx, 1, 6);
    set_word(rdram, kProcWord444, script(rdram));
    call1(rdram, ctx, func_8007F9E8, ctx->r16);
    // Read after func_8007F9E8, which leaves the copy's object in this word.
    const gpr copy = word(rdram, kProcWord440);
    call2(rdram, ctx, func_8006D5DC, kCopyPalette, copy);
    insert(rdram, ctx, copy);
    const gpr child = start(rdram, ctx, 273, int32_t(0x80027230));
    MEM_W(GameProcess::anim_cursor, child) = word(rdram, kProcWord444);
    // Restores the fighter's object and script before sleeping, so the wait doesn't continue with
    // animation 6.
    set_obj(rdram, ctx->r16);
    set_script(rdram, ctx->r17);
    sleep(rdram, ctx, 120);
    call2(rdram, ctx, func_8006D45C, 2049, 0xFFFF);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    sleep(rdram, ctx, 16);
    restart(rdram, ctx, base_routine);
}

// The copy image's process: kind 24 with its palette, the message and a
// sound of character 24.
ZRV_FUNC void func_80027230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = word(rdram, kProcWord440);  // s0: the copy
    set_obj(rdram, ctx->r16);
    main_sound(rdram, ctx, 1);
    // Steps one 4-byte entry past the script position handed over by func_800272F0.
    set_script(rdram, ADD32(script(rdram), 4));
    run(rdram, ctx, 3);
    // The kind changes between the two runs, together with its palette, so the first run still
    // shows the copy's earlier kind.
    MEM_H(GameObject::character, ctx->r16) = 24;
    call2(rdram, ctx, func_8006D5DC, kKind24Palette, ctx->r16);
    run(rdram, ctx, 4);
    call1(rdram, ctx, func_80004614, kMessage);
    set_obj(rdram, ctx->r16);
    call2(rdram, ctx, func_800058B0, 14, 24);
    sleep(rdram, ctx, 64);
    idle(rdram, ctx);
}
