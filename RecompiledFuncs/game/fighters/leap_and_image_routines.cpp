// Fighter routines with a loaded animation file, an extra image over or
// below the opponent, and a leap toward the farther stage limit.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

// a0 = ticks: the section kept in +0x444 played again.
ZRV_FUNC void func_80023A4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t ticks = S32(ctx->r4);
    // The position is set back to +0x444 before the run, so repeated calls replay the same section
    // instead of going on to the next one. The caller must have filled +0x444 first.
    set_script(rdram, word(rdram, kProcWord444));
    run(rdram, ctx, ticks);
}

// File 6's animation 0 replayed section by section; the opponent is left
// idle.
ZRV_FUNC void func_80023878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    // The base is read before file 6 is loaded and written back just before the fighter goes idle.
    ctx->r16 = MEM_W(GameObject::anim_base, obj(rdram));  // s0: the kept base
    load_file(rdram, ctx, 6);
    char_sound(rdram, ctx, 27);
    select(rdram, ctx, 0, 0);
    run(rdram, ctx, 6);
    // The opening section has just run, so the position kept is the start of the second one; the
    // three calls below replay it at 4 ticks.
    set_word(rdram, kProcWord444, script(rdram));
    call1(rdram, ctx, func_80023A4C, 4);
    call1(rdram, ctx, func_80023A4C, 4);
    call1(rdram, ctx, func_80023A4C, 4);
    // Selecting animation 0 again goes back to its start, and the two skips pass the sections
    // already shown. The next run then plays the third, and the one after it is kept and played
    // five times at 6 ticks.
    select(rdram, ctx, 0, 0);
    skip_section(rdram, ctx);
    skip_section(rdram, ctx);
    func_8006D288(rdram, ctx);
    if (mirrored(rdram, obj(rdram))) {
        turn_around(rdram, ctx, obj(rdram));
    }
    run(rdram, ctx, 6);
    set_word(rdram, kProcWord444, script(rdram));
    call1(rdram, ctx, func_80023A4C, 6);
    call1(rdram, ctx, func_80023A4C, 6);
    call1(rdram, ctx, func_80023A4C, 6);
    call1(rdram, ctx, func_80023A4C, 6);
    call1(rdram, ctx, func_80023A4C, 6);
    helper(rdram, ctx, 34);
    react(rdram, ctx, idle_entry);
    func_8006D288(rdram, ctx);
    hide(rdram, obj(rdram));
    hide(rdram, opp_obj(rdram));
    sleep(rdram, ctx, 128);
    func_80026FC4(rdram, ctx);
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    idle(rdram, ctx);
}

// The extra image of the current frame put on the opponent (+0x440).
ZRV_FUNC void func_80024FBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The current object is noted first and put back last, so the caller still has the fighter as
    // its object afterwards.
    const gpr kept = obj(rdram);
    const gpr image = image_from_script(rdram, ctx, kept);
    place_on(rdram, ctx, opp_obj(rdram), image);
    MEM_H(GameObject::sort_key, image) = 81;
    insert(rdram, ctx, image);
    // This word is how the caller gets the image: func_80024D38 reads it right after the call.
    set_word(rdram, kProcWord440, image);
    set_obj(rdram, kept);
}

// The fighter puts an extra image on the idle opponent, leaps away toward the farther limit, then
// plays one more step on the image before releasing it and hiding the opponent behind an effect.
ZRV_FUNC void func_80024D38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r17 = obj(rdram);  // s1: the fighter's object
    func_80026E34(rdram, ctx);
    func_80026E20(rdram, ctx);
    pieces::for_opponent(rdram, ctx, func_8000F9B0);
    react(rdram, ctx, idle_entry);
    MEM_H(GameObject::sort_key, ctx->r17) = 100;
    call2(rdram, ctx, func_8000D9CC, 6, 4);
    select(rdram, ctx, 1, 4);
    call1(rdram, ctx, func_8000D1F4, 3);
    func_80024FBC(rdram, ctx);
    const gpr image = word(rdram, kProcWord440);
    MEM_H(GameObject::pos_y, image) = MEM_H(GameObject::pos_y, image) + 38;
    MEM_W(GameObject::pos_x, ctx->r17) = SUB32(MEM_W(GameObject::pos_x, opp_obj(rdram)), 6);
    func_8006CAD4(rdram, ctx);
    // The speed points away from the nearer limit: with 100 to the left and 500 to the right it is
    // 314572, about 4.8 in 16.16 fixed point. Equal distances count as not nearer left and give
    // the negative speed.
    const bool nearer_left = U32(word(rdram, GameProcess::edge_dist_left)) < U32(word(rdram, GameProcess::edge_dist_right));
    call2(rdram, ctx, func_8003DB80, ctx->r17, nearer_left ? 314572 : -314572);
    set_word(rdram, kProcWord444, 4);
    set_word(rdram, GameProcess::tick_hook, 0);
    ctx->r4 = ctx->r17;
    ctx->r5 = 13;
    ctx->r6 = -0x88000;
    ctx->r7 = 27852;
    // By the MIPS o32 convention the fifth and sixth arguments go on the stack at 0x10 and 0x14,
    // so the frame entered above must be in place.
    MEM_W(0x10, ctx->r29) = 3;
    MEM_W(0x14, ctx->r29) = 26;
    func_8006EC50(rdram, ctx);
    call1(rdram, ctx, func_8006D1CC, ctx->r17);
    main_sound(rdram, ctx, 24);
    select(rdram, ctx, 0, 26);
    step(rdram, ctx);
    sleep(rdram, ctx, 3);
    call1(rdram, ctx, func_8000D0B4, 4);
    run(rdram, ctx, 6);
    sleep(rdram, ctx, 32);
    select(rdram, ctx, 1, 4);
    call1(rdram, ctx, func_8000D1F4, 4);
    set_word(rdram, kProcWord444, ctx->r17);
    // The image becomes the current object so that the next step works on it, not on the fighter.
    // s1 still holds the fighter, which is needed because the current object changes twice before
    // it is put back.
    set_obj(rdram, word(rdram, kProcWord440));
    step(rdram, ctx);
    sleep(rdram, ctx, 2);
    // After the release +0x440 still names the image, so nothing below may use that word.
    release(rdram, ctx, obj(rdram));
    set_obj(rdram, opp_obj(rdram));
    hide(rdram, opp_obj(rdram));
    const gpr effect = helper(rdram, ctx, 24);
    // The effect is given the fighter and this process as its opponent, although it is started
    // while the opponent's object is current.
    MEM_W(GameProcess::opponent, effect) = ctx->r17;
    MEM_W(GameProcess::opponent_process, effect) = self(rdram);
    set_obj(rdram, ctx->r17);
    func_8002FDD4(rdram, ctx);
    sleep(rdram, ctx, 64);
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

ZRV_FUNC void func_80025314(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<3>::enter(rdram, ctx);
    ctx->r18 = obj(rdram);  // s2: k
    func_80026E34(rdram, ctx);
    ctx->r16 = MEM_W(GameObject::anim_base, ctx->r18);  // s0: the kept base
    load_file(rdram, ctx, 17);
    call2(rdram, ctx, func_8000D98C, 6, 0);
    sleep(rdram, ctx, 16);
    // Selecting the image's animation moves the script position, so the fighter's place is kept
    // here and put back once the image has its own process.
    ctx->r17 = script(rdram);  // s1: the kept position
    select(rdram, ctx, 0, 1);
    const gpr image = image_from_script(rdram, ctx, ctx->r18);
    MEM_H(GameObject::sort_key, image) = 81;
    insert(rdram, ctx, image);
    place_on(rdram, ctx, opp_obj(rdram), image);
    move_by(rdram, ctx, image, 0, 122);
    // The new process plays and later releases the image as its own object, so it is started
    // before the fighter's object and position are put back.
    start(rdram, ctx, 10, int32_t(0x8002550C));
    set_obj(rdram, ctx->r18);
    set_script(rdram, ctx->r17);
    char_sound(rdram, ctx, 10);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 16);
    char_sound(rdram, ctx, 11);
    sleep(rdram, ctx, 32);
    for_opponent1(rdram, ctx, func_80004FE4, 9);
    hide(rdram, opp_obj(rdram));
    char_sound(rdram, ctx, 12);
    sleep(rdram, ctx, 16);
    char_sound(rdram, ctx, 11);
    sleep(rdram, ctx, 32);
    MEM_W(GameObject::anim_base, ctx->r18) = ctx->r16;
    func_80026FC4(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// Plays the image's script at 6 ticks and removes the image. The release must come before the
// process ends, as nothing after that call would do it.
ZRV_FUNC void func_8002550C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    run(rdram, ctx, 6);
    release(rdram, ctx, obj(rdram));
    end_process(rdram, ctx);
}
