// Push-back, stagger and get-up reactions: fixed openings ending in the
// common push-back, standing hit, stagger or get-up, the lying shake, the
// slide with friction, the recoil while close, the stagger held by the
// opponent, the reaction index and the character-24 get-up variant.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::reaction;
using namespace recompiled::game::data;

namespace {

// Both words sit in the process record, so the counts outlast the sleeps without a saved register.
// The first is not always a count: func_80055238 keeps an animation cursor in it and counts in the
// second.
constexpr int32_t kCounter = 0x440;
constexpr int32_t kCounter2 = 0x444;
constexpr uint16_t kOpponentFlurry = 527;
constexpr uint16_t kOpponentHolds = 288;
constexpr int32_t kCloseRange = 90;

inline void push_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t s) {
    // Speeds are 16.16 fixed point: 0x26666 is 2.4 and 0x33333 is 3.2. The value goes into the
    // process record, not an argument register, so it must be stored before the call.
    MEM_W(GameProcess::push_speed, current_process(rdram)) = s;
    func_80057F94(rdram, ctx);
}

// With 33 a player can cut the animation short by down or up; 34 would lock the buttons out until
// it ends. A computer fighter leaves for its own get-up inside the call.
inline void get_up(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { call1(rdram, ctx, func_800587FC, 33); }

// Plays the selected animation's first segment twice at `ticks` a frame.
inline void play_twice(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) {
    // The cursor is not set back between the two calls, so the second plays on from where the
    // first leaves it. func_80058C78 is the one that rewinds for each repeat.
    call1(rdram, ctx, func_8000DB98, ticks);
    call1(rdram, ctx, func_8000DB98, ticks);
}

// The get-up, after the opponent's flurry (action 527) has changed.
inline void get_up_after_flurry(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (opponent_action(rdram) == kOpponentFlurry) {
        func_8005A1E8(rdram, ctx);
    }
    get_up(rdram, ctx);
}

inline void standing_hit(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint16_t move) {
    set_move(rdram, move);
    func_80057BEC(rdram, ctx);
}

// The two-way choice of the ending animation: 7 when `close`, else 29.
inline void recoil_by(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks, bool close) {
    call2(rdram, ctx, func_8000D98C, ticks, close ? 7 : 29);
}

using Frame = StackFrame<0x18, 0>;

}  // namespace

// ---- Standing hits and push-backs (none returns) ----

ZRV_FUNC void func_8005331C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The frame is entered but not left in the sections marked as not returning, because those
    // functions end by handing the process on. func_80053AE8 does return, and so it leaves its
    // frame.
    Frame::enter(rdram, ctx);
    standing_hit(rdram, ctx, 42);
}

ZRV_FUNC void func_80053348(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    standing_hit(rdram, ctx, 48);
}

ZRV_FUNC void func_80054CB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    push_back(rdram, ctx, 0x33333);
}

ZRV_FUNC void func_80054630(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 536);
    func_8000527C(rdram, ctx);
    // The second number is the routine an airborne fighter is sent to instead. In the air nothing
    // below this line runs, while the move number above it has already been set.
    entry(rdram, ctx, 0, airborne_a_entry, 0, 0);
    voice(rdram, ctx, 6);
    shake(rdram, ctx, 4, 4);
    push_back(rdram, ctx, 0x26666);
}

ZRV_FUNC void func_8005474C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8000527C(rdram, ctx);
    set_flags(rdram, 0x800);
    entry(rdram, ctx, 0, airborne_a_entry, 0, 0);
    shake(rdram, ctx, 3, 3);
    voice(rdram, ctx, 2);
    push_back(rdram, ctx, 0x26666);
}

ZRV_FUNC void func_800547C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 1574);
    opponent_sound(rdram, ctx, 16);
    entry(rdram, ctx, 0, airborne_a_entry, 0, 0);
    voice(rdram, ctx, 2);
    push_back(rdram, ctx, 0x26666);
}

ZRV_FUNC void func_800548E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    shake(rdram, ctx, 4, 6);
    voice(rdram, ctx, 2);
    opponent_sound(rdram, ctx, 5);
    effect(rdram, ctx, 11);
    // The shake, voice, sound and effect stand before the entry, so an airborne fighter gets them
    // too before it is sent to airborne_b_entry. Moving the entry up would take them away from it.
    entry(rdram, ctx, 0, airborne_b_entry, 0, 0);
    push_back(rdram, ctx, 0x33333);
}

// A push-back on the floor, a fall from the air.
ZRV_FUNC void func_800554B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    if (!airborne(rdram, ctx)) {
        push_back(rdram, ctx, 0x26666);
        return;
    }
    // This path sets no push speed: the fall starts with zero speeds, then goes through the
    // landing to get-up 33.
    func_80058728(rdram, ctx);
}

ZRV_FUNC void func_80055460(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    sleep(rdram, ctx, 128);
    // The address is that of func_800554B8 above. Its test for the air is made after the 128-tick
    // wait, so the fighter's state at that moment decides between push-back and fall.
    restart_current_process(rdram, ctx, int32_t(0x800554B8));
}

// ---- Recoils handing back control (none returns) ----

ZRV_FUNC void func_800534C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 287);
    effect(rdram, ctx, 2);
    opponent_sound(rdram, ctx, 1);
    entry(rdram, ctx, 0, airborne_b_entry, 2, 0);
    voice(rdram, ctx, 2);
    speed(rdram, ctx, 0x33333);
    call2(rdram, ctx, func_8000D98C, 4, 32);
    control(rdram, ctx);
}

ZRV_FUNC void func_80055AB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_800052F4(rdram, ctx);
    voice(rdram, ctx, 6);
    entry(rdram, ctx, 0, airborne_a_entry, 1, 0);
    speed(rdram, ctx, 0x33333);
    func_8006D038(rdram, ctx);
    // The answer of func_8006D038 is in r2 and must be read before another call can overwrite it.
    // It is compared here, while the arguments are formed, before recoil_by makes its own call.
    recoil_by(rdram, ctx, 4, uint32_t(ctx->r2) == kYes);
    control(rdram, ctx);
}

ZRV_FUNC void func_80055CC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, airborne_a_entry, 1, corner_push_entry);
    func_8000522C(rdram, ctx);
    voice(rdram, ctx, 6);
    speed(rdram, ctx, 0x39999);
    func_8006CE9C(rdram, ctx);
    // A result of 108 or less picks animation 7, and 109 or more picks 29. The limit differs from
    // func_80055B48, where 108 already picks 29.
    recoil_by(rdram, ctx, 3, S32(ctx->r2) < 109);
    stop(rdram, ctx);
    control(rdram, ctx);
}

ZRV_FUNC void func_80054DF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    effect(rdram, ctx, 9);
    voice(rdram, ctx, 2);
    call1(rdram, ctx, func_8000D12C, 32);
    shake(rdram, ctx, 3, 12);
    call2(rdram, ctx, func_8000E0C0, 4, 13);
    control(rdram, ctx);
}

// Twenty animation ticks on the spot; an airborne owner only hands back.
ZRV_FUNC void func_800546A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // Tested before the entry, so an airborne fighter gets control back with no part of the
    // reaction applied.
    if (airborne(rdram, ctx)) {
        control(rdram, ctx);
        return;
    }
    entry(rdram, ctx, 0, 0, 0, 0);
    func_8000FAC0(rdram, ctx);
    // The count is tested after each pass, so 20 gives exactly 20 one-tick sleeps, each followed
    // by an animation step. The start value must not be 0, which would wrap on the first
    // subtraction.
    MEM_W(kCounter, current_process(rdram)) = 20;
    do {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        MEM_W(kCounter, current_process(rdram)) = SUB32(MEM_W(kCounter, current_process(rdram)), 1);
    } while (MEM_W(kCounter, current_process(rdram)) != 0);
    control(rdram, ctx);
}

ZRV_FUNC void func_80054E64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 1, 0);
    restart_current_process(rdram, ctx, int32_t(0x8005A1B8));
}

ZRV_FUNC void func_80054C98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006D628(rdram, ctx);
}

// ---- Get-ups (none returns) ----

ZRV_FUNC void func_80053424(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, airborne_a_entry, 1, 0);
    func_8000527C(rdram, ctx);
    voice(rdram, ctx, 2);
    shake(rdram, ctx, 4, 4);
    speed(rdram, ctx, 0x4CCCC);
    call2(rdram, ctx, func_8000D98C, 4, 30);
    // The fighter slides at 4.8 during the fall animation and is stopped before the second shake
    // and the landing, so it lies still through them and the ten-tick wait.
    stop(rdram, ctx);
    shake(rdram, ctx, 4, 4);
    call1(rdram, ctx, func_8000DB98, 4);
    sleep(rdram, ctx, 10);
    get_up(rdram, ctx);
}

ZRV_FUNC void func_8005391C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    stop(rdram, ctx);
    // No airborne test is made here: the height is simply set to the floor, so the lying animation
    // starts on the ground from whatever height the fighter had.
    MEM_H(GameObject::pos_y, current_owner(rdram)) = MEM_H(GameProcess::floor, current_process(rdram));
    func_8000F9B0(rdram, ctx);
    call2(rdram, ctx, func_8003DA3C, S32(current_owner(rdram)), held_hit_areas);
    owner_call(rdram, ctx, func_8006D1CC);
    call2(rdram, ctx, func_8000F910, 0, 30);
    play_twice(rdram, ctx, 5);
    get_up(rdram, ctx);
}

ZRV_FUNC void func_80055334(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80055154, 1);
    // r2 is the result of func_80055154: 1, or 0 when the character is 31. It has to be used at
    // once, as the next call may change it.
    entry(rdram, ctx, 0, 0, S32(ctx->r2), 0);
    set_action(rdram, 779);
    voice(rdram, ctx, 2);
    call2(rdram, ctx, func_8000F910, 0, 30);
    play_twice(rdram, ctx, 2);
    get_up_after_flurry(rdram, ctx);
}

// Three shakes of the lying fighter between the end of animation 30 and
// the frame before it, stood on the ground for the first.
ZRV_FUNC void func_80055238(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    voice(rdram, ctx, 2);
    MEM_W(kCounter2, current_process(rdram)) = 3;
    do {
        call1(rdram, ctx, func_8000D12C, 30);
        // Let E be the cursor after func_8000D12C. The two poses are read at E-8 and E+4, one
        // frame being a 4-byte word. The second address is saved before the cursor moves, and each
        // pass finds E afresh, so nothing drifts. Three passes of 3 + 3 ticks take 18 ticks.
        MEM_W(kCounter, current_process(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current_process(rdram)), 4);
        move_cursor(rdram, -8);
        show(rdram, ctx);
        owner_call(rdram, ctx, func_8000DD04);
        sleep(rdram, ctx, 3);
        func_8000F978(rdram, ctx);
        MEM_W(GameProcess::anim_cursor, current_process(rdram)) = MEM_W(kCounter, current_process(rdram));
        show(rdram, ctx);
        sleep(rdram, ctx, 3);
        MEM_W(kCounter2, current_process(rdram)) = SUB32(MEM_W(kCounter2, current_process(rdram)), 1);
    } while (MEM_W(kCounter2, current_process(rdram)) != 0);
    get_up_after_flurry(rdram, ctx);
}

// A slide at 3.6 that loses 1/64 of its speed each of ten ticks.
ZRV_FUNC void func_8005596C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Slide = StackFrame<0x20, 1>;
    Slide::enter(rdram, ctx);
    effect(rdram, ctx, 3);
    voice(rdram, ctx, 2);
    func_8000527C(rdram, ctx);
    entry(rdram, ctx, 0, airborne_a_entry, 1, 0);
    speed(rdram, ctx, 0x39999);
    call2(rdram, ctx, func_8000F910, 0, 28);
    show(rdram, ctx);
    sleep(rdram, ctx, 2);
    show(rdram, ctx);
    sleep(rdram, ctx, 6);
    // r16 holds the count across the sleeps and calls, which is why this function uses a frame
    // with one saved register.
    for (ctx->r16 = 10; ctx->r16 != 0; ctx->r16 = ctx->r16 - 1) {
        sleep(rdram, ctx, 1);
        // The velocity is signed by direction, so its size is taken before the loss is worked out.
        // The first tick turns 0x39999 (235929) into 235929 - 3686 = 232243. After ten ticks about
        // 3.1 of the 3.6 is left, and the stop below removes it.
        const uint32_t s = uint32_t(abs32(MEM_W(GameObject::vel_x, current_owner(rdram))));
        speed(rdram, ctx, S32(s - (s >> 6)));
    }
    stop(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 0, 28);
    // The animation was selected again from its start; one word on skips the first frame, so the
    // recovery plays from the second.
    move_cursor(rdram, 4);
    call1(rdram, ctx, func_8000DB98, 4);
    control(rdram, ctx);
}

// ---- Staggers (none returns) ----

ZRV_FUNC void func_80053C2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 1, 0, 0, 0);
    func_80005204(rdram, ctx);
    func_80058554(rdram, ctx);
    call2(rdram, ctx, func_800583F8, 1, 2);
}

// Rocks between the second and third frames of animation 12 while the
// opponent stays closer than 90, for at most 12 rocks.
ZRV_FUNC void func_80053C74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 1, 0, 0, 0);
    speed(rdram, ctx, 0x19999);
    call2(rdram, ctx, func_8000F910, 0, 12);
    move_cursor(rdram, 4);
    MEM_W(kCounter, current_process(rdram)) = 12;
    for (;;) {
        show(rdram, ctx);
        sleep(rdram, ctx, 2);
        show(rdram, ctx);
        sleep(rdram, ctx, 2);
        // The distance is read once per rock, after both poses: 89 goes on and 90 ends it. A rock
        // takes 4 ticks, so twelve last 48 at most.
        if (S32(fighter_distance(rdram)) >= kCloseRange) {
            break;
        }
        // Each show moves the cursor on by one 4-byte frame, so going back 8 returns to the second
        // frame for the next rock.
        move_cursor(rdram, -8);
        MEM_W(kCounter, current_process(rdram)) = SUB32(MEM_W(kCounter, current_process(rdram)), 1);
        if (MEM_W(kCounter, current_process(rdram)) == 0) {
            break;
        }
    }
    stop(rdram, ctx);
    func_80058438(rdram, ctx);
}

// Three points of damage, then rocks while the opponent holds on (action
// 288), then the slide back.
ZRV_FUNC void func_80053D8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 1, 0, 2, 0);
    // Dealt once, ahead of the loop, so the length of the hold does not change the damage.
    call2(rdram, ctx, func_8006D824, 3, S32(current_owner(rdram)));
    do {
        func_800051DC(rdram, ctx);
        ctx->r4 = 12;
        ctx->r5 = 2;
        ctx->r6 = 2;
        func_80058628(rdram, ctx);
        sleep(rdram, ctx, 2);
        func_8000E184(rdram, ctx);
    } while (opponent_action(rdram) == kOpponentHolds);
    func_80057390(rdram, ctx);
}

// ---- Shared pieces (both return) ----

// v0 = a0 (low 16 bits), or 0 for character 31.
ZRV_FUNC void func_80055154(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Only r2 is written and nothing is called, so no stack frame is needed. An argument of
    // 0x12345 would give 0x2345.
    ctx->r2 = character(rdram) == 31 ? 0 : (ctx->r4 & 0xFFFF);
}

// The character-24 get-up variant: its own animation, palette and sound.
ZRV_FUNC void func_80053AE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    // func_800587FC calls this only for a player who is not holding down, then selects its own
    // animation. Other characters pass through unchanged.
    if (character(rdram) == 24) {
        call2(rdram, ctx, func_8000F910, 0, 33);
        call2(rdram, ctx, func_8006D5DC, int32_t(0x800B9B04), S32(current_owner(rdram)));
        const gpr p = current_process(rdram);
        // The bit is added with an OR so that the other control bits stay as they are.
        // func_800249EC sets the same bit after loading a palette its frame names.
        MEM_HU(GameProcess::control_bits, p) = uint16_t(MEM_HU(GameProcess::control_bits, p) | 0x20);
        call1(rdram, ctx, func_80005760, 7);
    }
    // The caller goes on after this call and still needs its stack pointer, so the frame must be
    // left on both paths.
    Frame::leave(rdram, ctx);
}
