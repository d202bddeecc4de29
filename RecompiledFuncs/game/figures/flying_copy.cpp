// Fighter routines with a flying copy that sets the hit flag of the
// waiting boulders once it reaches the opponent's starting x, and an
// opponent takeover that lifts, sways and covers the opponent.
#include "game/common/game_data.h"
#include "game/fighters/reaction_routine_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::rsteps;
using namespace recompiled::game::data;

namespace {

// Offset of a word in a process: func_80027C3C uses its own as a once-only latch and writes the
// same word in the boulders' processes.
constexpr int32_t kHitFlag = 0x3CC;
// Serves both as the id given to start and as the kind func_80027C3C searches for, so the two uses
// have to stay equal.
constexpr int32_t kBoulderProcess = 1792;

}  // namespace

// Hands the boulders to a side process and the flight to func_80027C3C, then paces itself with
// fixed sleeps; neither reports back, so changing their length means changing these sleeps too.
ZRV_FUNC void func_80027DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0: O
    const gpr child = start(rdram, ctx, kSideProcess, int32_t(0x80027B60));
    if (S32(child) != 0) {
        MEM_W(GameProcess::opponent, child) = opp_obj(rdram);
    }
    sleep(rdram, ctx, 64);
    select(rdram, ctx, 1, 22);
    skip_section(rdram, ctx);
    call1(rdram, ctx, func_8007F9E8, ctx->r16);
    // func_8007F9E8 leaves the new object in kProcWord440. It is shifted before insert, so it
    // enters the list already in place.
    const gpr copy = word(rdram, kProcWord440);
    set_word(rdram, kProcWord444, script(rdram));
    move_by(rdram, ctx, copy, 0, 81);
    insert(rdram, ctx, copy);
    select(rdram, ctx, 1, 22);
    call1(rdram, ctx, func_8000DC24, 4);
    call1(rdram, ctx, func_8007F014, int32_t(0x80027C3C));
    sleep(rdram, ctx, 96);
    main_sound(rdram, ctx, 130);
    sleep(rdram, ctx, 64);
    func_80026FC4(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    restart(rdram, ctx, base_routine);
}

// Block 11 for the object's side while ten boulders of id 1792 start at
// the opponent's x.
ZRV_FUNC void func_80027B60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);                   // s0: O
    // load_file puts the block's base on O, so the old one is kept here and put back after the
    // starts.
    ctx->r17 = MEM_W(GameObject::anim_base, ctx->r16);    // s1: O's base
    load_file(rdram, ctx, 11);
    for (int32_t i = 0; i < 10; ++i) {
        set_obj(rdram, ctx->r16);
        const gpr child = start(rdram, ctx, kBoulderProcess, int32_t(0x800278BC));
        // A failed start only leaves out that index; the loop goes on with the others.
        if (S32(child) != 0) {
            MEM_W(kProcWord440, child) = i;
            MEM_W(GameProcess::opponent, child) = opp_obj(rdram);
            MEM_W(kProcWord444, child) = MEM_H(GameObject::pos_x, opp_obj(rdram));
        }
    }
    // Keeps the block's base on O for two more ticks after the last start; restoring it at once
    // would take it away before the new processes have run.
    sleep(rdram, ctx, 2);
    MEM_W(GameObject::anim_base, ctx->r16) = ctx->r17;
    end_process(rdram, ctx);
}

// The flying copy K: across the view at 7.2 pixels a tick; the first tick
// within reach of the opponent's starting x sets the hit flag here and in
// every process of id 1792.
ZRV_FUNC void func_80027C3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<3>::enter(rdram, ctx);
    ctx->r18 = obj(rdram);                          // s2: K
    // T stays fixed for the whole flight, so an opponent that moves away does not shift the point
    // where the hit falls.
    ctx->r16 = MEM_H(GameObject::pos_x, opp_obj(rdram));        // s0: T, read once
    MEM_H(GameObject::sort_key, ctx->r18) = 191;
    func_8001A08C(rdram, ctx);
    select(rdram, ctx, 1, 22);
    call1(rdram, ctx, func_8000D1F4, 3);
    call3(rdram, ctx, func_8007F27C, ctx->r18, 0x73333, 2);
    // The distance below is measured from x + width, the right edge. Flying left, the left edge
    // leads, so the reach is doubled to let the hit come earlier. With T = 200 and width 40, a
    // copy going right hits at x = 135 (25 < 30) and one going left at x = 215 (55 < 60).
    ctx->r17 = S32(MEM_W(GameObject::vel_x, ctx->r18)) > 0 ? 30 : 60;  // s1: R
    main_sound(rdram, ctx, 0);
    set_word(rdram, kHitFlag, 0);
    do {
        func_8000E184(rdram, ctx);
        sleep(rdram, ctx, 1);
        int32_t d = MEM_H(GameObject::pos_x, ctx->r18) + MEM_H(kObjWidthShown, ctx->r18) - S32(ctx->r16);
        d = d < 0 ? -d : d;
        // The latch is needed because the copy stays within reach for several ticks: at 7.2 pixels
        // a tick, a reach of 30 on both sides lasts about eight. Without it the sounds and the
        // shake would start again on each of them.
        if (d < S32(ctx->r17) && word(rdram, kHitFlag) == 0) {
            set_word(rdram, kHitFlag, 1);
            // The first word of a process links to the next and 0 ends the list. Nothing in the
            // walk sleeps, so no other process can change the links meanwhile.
            for (gpr p = MEM_W(0, process_active_list); p != 0; p = MEM_W(0, p)) {
                // The whole halfword has to match; a process whose kind carries an extra bit is
                // passed over.
                if (MEM_HU(GameProcess::kind, p) == kBoulderProcess) {
                    MEM_W(kHitFlag, p) = 1;
                }
            }
            main_sound(rdram, ctx, 0);
            main_sound(rdram, ctx, 1);
            view_shake(rdram, ctx, 6, 8);
        }
        // The low half of the result decides: exactly 0x8000 keeps the copy flying, anything else
        // ends it, whether or not the hit has happened.
        call1(rdram, ctx, func_8007F8F4, ctx->r18);
    } while ((S32(ctx->r2) & 0xFFFF) == 0x8000);
    call1(rdram, ctx, func_8007F75C, ctx->r18);
}

// The takeover: kinds 19 and 20 for the fighter, the opponent lifted and
// swayed, then covered by the attacker's frame object.
ZRV_FUNC void func_800281EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameObject::character, obj(rdram)) = 19;
    select(rdram, ctx, 0, 13);
    view_shake(rdram, ctx, 6, 8);
    run(rdram, ctx, 5);
    MEM_H(GameObject::character, obj(rdram)) = 20;
    sleep(rdram, ctx, 16);
    char_sound(rdram, ctx, 15);
    react(rdram, ctx, int32_t(0x80027F84));
    // The opponent's sways and last pause take 6 x 24 + 10 = 154 ticks, which leaves 70 for its
    // rise before the next react gives it another routine.
    sleep(rdram, ctx, 224);
    call2(rdram, ctx, func_8000D9CC, 2, 1);
    react(rdram, ctx, int32_t(0x800280B0));
    sleep(rdram, ctx, 64);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_80027F84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0: P
    call1(rdram, ctx, func_8000D12C, 30);
    call1(rdram, ctx, func_8000D408, ctx->r16);
    // -0x5000 in 16.16 fixed point, or -0.3125 pixels a tick gained each tick; y grows downward,
    // so this lifts P.
    MEM_W(GameObject::accel_y, ctx->r16) = S32(0xFFFFB000);
    set_flags(rdram, ctx->r16, 0, 0x80);
    // Ends once P is at least 80 pixels above its floor: with the floor at 220, at y = 140 or
    // less. If P is already that high, no tick is spent.
    while (MEM_H(GameProcess::floor, self(rdram)) - MEM_H(GameObject::pos_y, ctx->r16) < 80) {
        sleep(rdram, ctx, 1);
    }
    call1(rdram, ctx, func_8003DB54, ctx->r16);
    // Half a pixel a tick for 12 ticks gives 6 pixels up, then 6 down, so each sway ends at the
    // height where it began.
    for (ctx->r17 = 6; ctx->r17 != 0; ctx->r17 = ctx->r17 - 1) {  // s1 counts the sways
        MEM_W(GameObject::vel_y, ctx->r16) = -0x8000;
        sleep(rdram, ctx, 12);
        MEM_W(GameObject::vel_y, ctx->r16) = 0x8000;
        sleep(rdram, ctx, 12);
    }
    call2(rdram, ctx, func_800058B0, 13, 7);
    // The result is not needed: the spark runs in its own process, and P stays visible for ten
    // ticks beside it before it is hidden.
    start(rdram, ctx, 256, int32_t(0x80027F04));
    sleep(rdram, ctx, 10);
    hide(rdram, ctx->r16);
    idle(rdram, ctx);
}

ZRV_FUNC void func_80027F04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kProcWord440, obj(rdram));
    call2(rdram, ctx, func_800058B0, 13, 7);
    // The current object is different after this call, which is why obj is read again for the
    // spark and the old one was stored first.
    func_8002E308(rdram, ctx);
    const gpr spark = obj(rdram);
    MEM_H(GameObject::sort_key, spark) = 999;
    move_by(rdram, ctx, spark, 0, 68);
    run(rdram, ctx, 4);
    call1(rdram, ctx, func_8007F75C, obj(rdram));
}

// Runs in the opponent's process but makes the attacker the current object, so the animation and
// the cover's frame are taken from the attacker.
ZRV_FUNC void func_800280B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr attacker = opp_obj(rdram);
    set_obj(rdram, attacker);
    main_sound(rdram, ctx, 140);
    set_word(rdram, kProcWord440, attacker);
    helper(rdram, ctx, 30);
    sleep(rdram, ctx, 8);
    // Stored before frame_object, because place_with needs this object as its reference
    // afterwards.
    set_word(rdram, kProcWord444, obj(rdram));
    select(rdram, ctx, 1, 21);
    const gpr cover = frame_object(rdram, ctx, 3233);
    place_with(rdram, ctx, cover, word(rdram, kProcWord444));
    // The shift has to follow place_with, which sets the position from the reference and would
    // otherwise overwrite it.
    move_by(rdram, ctx, cover, 18, 0);
    func_8001A08C(rdram, ctx);
    insert(rdram, ctx, cover);
    call1(rdram, ctx, func_8000E59C, 8);
    idle(rdram, ctx);
}

ZRV_FUNC void func_800282CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<2>::enter(rdram, ctx);
    ctx->r16 = obj(rdram);  // s0: O
    select(rdram, ctx, 1, 4);
    run(rdram, ctx, 4);
    sleep(rdram, ctx, 24);
    run(rdram, ctx, 8);
    // Selecting animation 5 moves the script position, so S is kept here and put back before
    // func_8000DC24 carries on with it.
    ctx->r17 = script(rdram);  // s1: S
    select(rdram, ctx, 1, 5);
    set_word(rdram, kProcWord444, script(rdram));
    call1(rdram, ctx, func_8007F9E8, ctx->r16);
    insert(rdram, ctx, word(rdram, kProcWord440));
    set_script(rdram, ctx->r17);
    call1(rdram, ctx, func_8000DC24, 8);
    sleep(rdram, ctx, 10);
    restart(rdram, ctx, kClosingRoutine);
}

ZRV_FUNC void func_800283B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Keep<1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(GameObject::anim_base, obj(rdram));  // s0: the kept base
    load_file(rdram, ctx, 15);
    select(rdram, ctx, 0, 1);
    run(rdram, ctx, 5);
    sleep(rdram, ctx, 96);
    main_sound(rdram, ctx, 1);
    view_shake(rdram, ctx, 7, 8);
    run(rdram, ctx, 4);
    main_sound(rdram, ctx, 102);
    sleep(rdram, ctx, 32);
    // Has to come before restart, or the closing routine would begin with the base of block 15.
    MEM_W(GameObject::anim_base, obj(rdram)) = ctx->r16;
    restart(rdram, ctx, kClosingRoutine);
}
