// Fighter routines that play sections of the fighter's own animations and
// at fixed moments make the opponent's process run a reaction of their
// choice, between the opening and the closing step.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Shared ending for the routines here that never change the animation base. func_800244D0 spells
// out the same two calls because it has to put its base back between them.
void close_and_restart(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

}  // namespace

// Drives the opponent through two reactions. The second react restarts the opponent's process at
// the new routine, so the waits before it decide how much of the first one is seen.
ZRV_FUNC void func_80023FF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    char_sound(rdram, ctx, 7);
    call2(rdram, ctx, func_8000D9CC, 5, 3);
    sleep(rdram, ctx, 48);
    react(rdram, ctx, int32_t(0x800240EC));
    call2(rdram, ctx, func_8000E0C0, 3, 32);
    // Animation 3 is entered afresh and two skips reach its third section, of which one step is
    // taken and held for 16 ticks. The later entry skips once and plays the second section.
    call1(rdram, ctx, func_8000D0B4, 3);
    skip_section(rdram, ctx);
    skip_section(rdram, ctx);
    step(rdram, ctx);
    sleep(rdram, ctx, 16);
    func_8006D288(rdram, ctx);
    react(rdram, ctx, int32_t(0x80024240));
    call1(rdram, ctx, func_8000D0B4, 3);
    skip_section(rdram, ctx);
    run(rdram, ctx, 5);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_800245D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    select(rdram, ctx, 1, 10);
    react(rdram, ctx, int32_t(0x80024680));
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
    // This replaces the first reaction wherever it has got to. The section at 4 ticks a frame plus
    // the 48 ticks of sleep are the time that one is given.
    react(rdram, ctx, int32_t(0x80024708));
    run(rdram, ctx, 3);
    sleep(rdram, ctx, 64);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_80024824(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 4, 0);
    char_sound(rdram, ctx, 8);
    char_sound(rdram, ctx, 1);
    react(rdram, ctx, int32_t(0x80024910));
    call2(rdram, ctx, func_8000E0C0, 5, 12);
    sleep(rdram, ctx, 64);
    call2(rdram, ctx, func_8000DFA8, 5, 0);
    close_and_restart(rdram, ctx);
}

// Eighteen passes of sound 6 and animation 3 from its second section,
// counted down in +0x440.
ZRV_FUNC void func_80025044(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    select(rdram, ctx, 1, 3);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 16);
    char_sound(rdram, ctx, 7);
    run(rdram, ctx, 5);
    react(rdram, ctx, int32_t(0x80025134));
    // The count is tested after the decrement, so 18 gives exactly 18 passes; a start of 0 would
    // step to -1 and keep looping.
    set_word(rdram, kProcWord440, 18);
    do {
        char_sound(rdram, ctx, 6);
        call1(rdram, ctx, func_8000D0B4, 3);
        skip_section(rdram, ctx);
        run(rdram, ctx, 4);
        set_word(rdram, kProcWord440, SUB32(word(rdram, kProcWord440), 1));
    } while (word(rdram, kProcWord440) != 0);
    close_and_restart(rdram, ctx);
}

ZRV_FUNC void func_800251D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    select(rdram, ctx, 1, 7);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 6);
    run(rdram, ctx, 3);
    func_8006D288(rdram, ctx);
    react(rdram, ctx, int32_t(0x80025278));
    sleep(rdram, ctx, 64);
    close_and_restart(rdram, ctx);
}

// With file 5 as the animation base until just before the restart.
ZRV_FUNC void func_800244D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    // Must be read before load_file, which overwrites the object's animation base. s0 holds it
    // across the sleeps.
    ctx->r16 = MEM_W(GameObject::anim_base, obj(rdram));  // s0: the kept base
    load_file(rdram, ctx, 5);
    call2(rdram, ctx, func_8000D98C, 5, 0);
    react(rdram, ctx, int32_t(0x80025DDC));
    // The reaction begins on the opponent's next turn, so this tick lets it start before the
    // routine goes on.
    sleep(rdram, ctx, 1);
    func_8006D288(rdram, ctx);
    sleep(rdram, ctx, 32);
    call1(rdram, ctx, func_8000D12C, 0);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 128);
    func_80026FC4(rdram, ctx);
    // Without this the base routine would go on reading its animations from file 5.
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    restart(rdram, ctx, base_routine);
}
