// Held reactions: the victim held while the opponent's move holds it
// (action codes 288, 289, 282, wait tag 24), or for a number of ticks with
// something repeating inside: palette flashes, a ground spin, a shaking
// hover, a slowing push and a pinned shake. Counters live in the process
// words +0x440 and +0x444.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "game/hits/reaction_steps.h"
#include "recompiled/funcs.h"

using recompiled::game::data::airborne_b_entry;
using recompiled::game::data::alt_palettes;
using recompiled::game::data::GameObject;
using recompiled::game::data::GameProcess;

using namespace recompiled::game;
using namespace recompiled::game::reaction;

namespace {

constexpr int32_t kCounter = 0x440;
constexpr int32_t kCounter2 = 0x444;
constexpr int32_t kPinned = 0x3CC;
constexpr int32_t kLeft = 0x438;
constexpr int32_t kRight = 0x43C;
constexpr int32_t kDown = 0xD999;
constexpr int32_t kUp = int32_t(0xFFFF2667);
constexpr int32_t kHeldFlightVx = 0x4CCCC;
constexpr int32_t kHeldFlightVy = int32_t(0xFFFBC000);

inline gpr owner(uint8_t* rdram) { return current_owner(rdram); }
inline gpr opponent(uint8_t* rdram) { return MEM_W(GameProcess::opponent, current_process(rdram)); }
inline uint16_t opponent_tag(uint8_t* rdram) {
    return MEM_HU(GameProcess::wait_tag, MEM_W(GameProcess::opponent_process, current_process(rdram)));
}
inline void set_tag(uint8_t* rdram, uint16_t tag) { MEM_HU(GameProcess::wait_tag, current_process(rdram)) = tag; }
inline uint16_t floor_y(uint8_t* rdram) { return MEM_HU(GameProcess::floor, current_process(rdram)); }
// The ground line less the owner's integer y.
inline int32_t height(uint8_t* rdram) { return MEM_H(0, recompiled::game::data::floor_y) - MEM_H(GameObject::pos_y, owner(rdram)); }
inline void set_vel_y(uint8_t* rdram, int32_t v) { MEM_W(GameObject::vel_y, owner(rdram)) = v; }
inline void owner_moved(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy) {
    call3(rdram, ctx, func_8000DD3C, S32(owner(rdram)), dx, dy);
}
inline void damage(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t d) {
    call2(rdram, ctx, func_8006D824, d, S32(owner(rdram)));
}
// The animation of the held fighter: 7 for character 31, else 89.
inline void held_animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8000F910, 0, character(rdram) == 31 ? 7 : 89);
}
// The flight at the end of both holds, into the bounce knockdown.
inline void let_go(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    plain_flight(rdram, ctx, kHeldFlightVx, kHeldFlightVy, 0x6CCC, 5, 30);
    func_800587C0(rdram, ctx);
}

using Frame = StackFrame<0x20, 0>;

}  // namespace

// ---- Held while the opponent holds on (none returns) ----

// Damage 1 every two ticks while the opponent's action is 288; the effect
// and sounds on the first pass and every eighth after it.
ZRV_FUNC void func_80053554(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 288);
    entry(rdram, ctx, 0, 0, 0, 0);
    set_action(rdram, 1579);
    mark(rdram);
    held_animation(rdram, ctx);
    frame_period(rdram, ctx, 2);
    set_word(rdram, kCounter, 1);
    do {
        if (count_down(rdram, kCounter) == 0) {
            effect(rdram, ctx, 2);
            call2(rdram, ctx, func_800058B0, 0, 25);
            call1(rdram, ctx, func_80005140, 2);
            set_word(rdram, kCounter, 8);
        }
        sleep(rdram, ctx, 2);
        damage(rdram, ctx, 1);
        tick(rdram, ctx);
    } while (opponent_action(rdram) == 288);
    let_go(rdram, ctx);
}

// Carried down to height 150 while the opponent's action is 289, turned
// and set off when it started closer than 64.
ZRV_FUNC void func_800536D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80058014(rdram, ctx);
    func_8006168C(rdram, ctx);
    if (uint32_t(ctx->r2) != kYes) {
        voice(rdram, ctx, 2);
    }
    set_action(rdram, 0);
    if (S32(fighter_distance(rdram)) < 64) {
        func_8006D9E8(rdram, ctx);
        owner_call(rdram, ctx, func_8000E374);
        owner_moved(rdram, ctx, -38, -27);
    }
    held_animation(rdram, ctx);
    frame_period(rdram, ctx, 2);
    set_word(rdram, kCounter, 5);
    do {
        sleep(rdram, ctx, 2);
        owner_call(rdram, ctx, func_8006D1CC);
        set_vel_y(rdram, height(rdram) >= 150 ? kDown : 0);
        tick(rdram, ctx);
    } while (opponent_action(rdram) == 289);
    let_go(rdram, ctx);
}

// Held at most 96 checks of two ticks while the opponent's tag is 24.
ZRV_FUNC void func_80053884(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_8006C684(rdram, ctx);
    func_8006D288(rdram, ctx);
    set_move(rdram, 542);
    set_word(rdram, kCounter2, 96);
    do {
        sleep(rdram, ctx, 2);
        if (opponent_tag(rdram) != 24) {
            break;
        }
    } while (count_down(rdram, kCounter2) != 0);
    control(rdram, ctx);
}

// a0 = the opponent's sound; waits with tag 27 while the opponent's action
// is 282.
ZRV_FUNC void func_80054D3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    opponent_sound(rdram, ctx, S32(ctx->r4 & 0xFFFF));
    set_move(rdram, 29);
    entry(rdram, ctx, 0, 0, 0, 0);
    voice(rdram, ctx, 2);
    effect(rdram, ctx, 12);
    do {
        set_tag(rdram, 27);
        sleep(rdram, ctx, 2);
        set_tag(rdram, 0);
    } while (opponent_action(rdram) == 282);
    control(rdram, ctx);
}

ZRV_FUNC void func_80054CFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80054D3C, 17);
}

ZRV_FUNC void func_80054D1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80054D3C, 31);
}

// ---- Timed holds (none returns but the shared pieces) ----

namespace {

// The flash reaction pushed away (or toward) the opponent: the character's
// alternate palette kept in +0x440, two flashing animations.
inline void palette_flashes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool away) {
    set_move(rdram, 43);
    entry(rdram, ctx, 0, airborne_b_entry, 2, 0);
    if (away) {
        speed(rdram, ctx, 0x26666);
    } else {
        toward(rdram, ctx, 0x26666);
    }
    voice(rdram, ctx, 2);
    set_word(rdram, kCounter, MEM_W(alt_palettes + 4 * character(rdram), 0));
    func_80053B5C(rdram, ctx);
    func_80053B5C(rdram, ctx);
    control(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_800539A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    palette_flashes(rdram, ctx, true);
}

ZRV_FUNC void func_80053A48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    palette_flashes(rdram, ctx, false);
}

// Animation 32 to its end (a zero word at the cursor), the palette
// swapped after 3 ticks and then every 5; the own palette at the end.
ZRV_FUNC void func_80053B5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 0, 32);
    frame_period(rdram, ctx, 2);
    set_word(rdram, kCounter2, 3);
    for (;;) {
        sleep(rdram, ctx, 1);
        tick(rdram, ctx);
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current_process(rdram))) == 0) {
            break;
        }
        if (count_down(rdram, kCounter2) == 0) {
            set_word(rdram, kCounter2, 5);
            if ((MEM_HU(GameProcess::control_bits, current_process(rdram)) & 0x20) != 0) {
                func_8000F9B0(rdram, ctx);
            } else {
                func_8000FD28(rdram, ctx);
            }
        }
    }
    func_8000F9B0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// 48 ticks of spin with an effect and a sound every 6.
ZRV_FUNC void func_80054200(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    func_80054320(rdram, ctx);
    mark(rdram);
    shake(rdram, ctx, 5, 10);
    speed(rdram, ctx, 0x26666);
    voice(rdram, ctx, 9);
    call1(rdram, ctx, func_8000D12C, 32);
    frame_period(rdram, ctx, 3);
    set_word(rdram, kCounter2, 48);
    set_word(rdram, kCounter, 6);
    do {
        sleep(rdram, ctx, 1);
        if (count_down(rdram, kCounter) == 0) {
            effect(rdram, ctx, 5);
            func_800053E4(rdram, ctx);
            set_word(rdram, kCounter, 6);
        }
        tick(rdram, ctx);
    } while (count_down(rdram, kCounter2) != 0);
    control(rdram, ctx);
}

// The owner no lower than its floor.
ZRV_FUNC void func_80054320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = owner(rdram);
    if (int32_t(floor_y(rdram)) < MEM_H(GameObject::pos_y, o)) {
        MEM_H(GameObject::pos_y, o) = floor_y(rdram);
    }
}

// Rises to height 205 shaking, drifts 1.6 the way the opponent faces, and
// jitters by (-4, -4) and (4, 4) every 3 ticks for 64 ticks.
ZRV_FUNC void func_8005494C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Hover = StackFrame<0x20, 1>;
    Hover::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    call1(rdram, ctx, func_8000D3C8, 32);
    set_action(rdram, 1572);
    mark(rdram);
    set_vel_y(rdram, height(rdram) <= 142 ? kUp : 0);
    MEM_W(0x10, ctx->r29) = 3;
    ctx->r4 = S64(S32(owner(rdram)));
    ctx->r5 = 4;
    ctx->r6 = 0;
    ctx->r7 = 8;
    func_8006D674(rdram, ctx);
    set_vel_y(rdram, height(rdram) < 205 ? kUp : 0);
    func_80054B58(rdram, ctx);
    call2(rdram, ctx, func_8003DB80, S32(owner(rdram)), uint32_t(ctx->r2) == kYes ? int32_t(0xFFFE6667) : 0x19999);
    set_word(rdram, kCounter, 3);
    set_word(rdram, kCounter2, 64);
    ctx->r16 = 4;
    do {
        sleep(rdram, ctx, 1);
        if (count_down(rdram, kCounter) == 0) {
            ctx->r16 = SUB32(0, ctx->r16);
            set_word(rdram, kCounter, 3);
            owner_moved(rdram, ctx, S32(ctx->r16), S32(ctx->r16));
        }
        if (height(rdram) > 204) {
            set_vel_y(rdram, 0);
        }
    } while (count_down(rdram, kCounter2) != 0);
    control(rdram, ctx);
}

// 0x8000 when the opponent is drawn mirrored.
ZRV_FUNC void func_80054B58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = (MEM_HU(GameObject::draw_flags, opponent(rdram)) & 0x10) != 0 ? kYes : kNo;
}

// Pushed away on animation 32 at 6 ticks a frame for 36 ticks, tag 12
// while it sleeps; an effect each time a frame is due.
ZRV_FUNC void func_80054B88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_80055154, 1);
    entry(rdram, ctx, 0, 0, S32(ctx->r2), 0);
    mark(rdram);
    voice(rdram, ctx, 2);
    opponent_sound(rdram, ctx, 1);
    call1(rdram, ctx, func_8000D12C, 32);
    speed(rdram, ctx, 0x26666);
    frame_period(rdram, ctx, 6);
    set_word(rdram, kCounter, 36);
    set_tag(rdram, 12);
    for (;;) {
        sleep(rdram, ctx, 1);
        set_tag(rdram, 0);
        if (MEM_HU(GameProcess::frame_countdown, current_process(rdram)) == 1) {
            effect(rdram, ctx, 5);
        }
        tick(rdram, ctx);
        if (count_down(rdram, kCounter) == 0) {
            break;
        }
        set_tag(rdram, 12);
    }
    control(rdram, ctx);
}

// A push away from 2.3 that loses 0.1 a tick (turning toward the opponent
// after 23), for at most 80 ticks; from the 42nd on it stops as soon as the
// opponent is closer than 53. The counter is +0x440, the speed +0x444.
ZRV_FUNC void func_80054F7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_move(rdram, 10);
    call1(rdram, ctx, func_80055154, 1);
    entry(rdram, ctx, 0, 0, S32(ctx->r2), 0);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    voice(rdram, ctx, 8);
    clear_flags(rdram, 0x8);
    set_flags(rdram, 0x4);
    set_action(rdram, 1543);
    call1(rdram, ctx, func_8000D12C, 32);
    frame_period(rdram, ctx, 4);
    set_word(rdram, kCounter, 80);
    set_word(rdram, kCounter2, 0x24CCD);
    for (;;) {
        speed(rdram, ctx, S32(word(rdram, kCounter2)));
        func_80055114(rdram, ctx);
        const gpr n = word(rdram, kCounter);
        set_word(rdram, kCounter, S32(SUB32(n, 1)));
        if (SIGNED(n) < 40 && S32(fighter_distance(rdram)) < 53) {
            set_word(rdram, kCounter, 0);
        }
        if (word(rdram, kCounter) == 0) {
            break;
        }
        set_word(rdram, kCounter2, S32(SUB32(word(rdram, kCounter2), 0x1999)));
    }
    stop(rdram, ctx);
    for (set_word(rdram, kCounter, 32); word(rdram, kCounter) != 0; count_down(rdram, kCounter)) {
        func_80055114(rdram, ctx);
    }
    if (airborne(rdram, ctx)) {
        plain_flight(rdram, ctx, 0, 0, 0x6CCC, 5, 30);
    }
    control(rdram, ctx);
}

// One tick with wait tag 9.
ZRV_FUNC void func_80055114(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    set_tag(rdram, 9);
    sleep(rdram, ctx, 1);
    set_tag(rdram, 0);
    tick(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Pinned against the opponent and shaken by 4 for 42 passes of 3 ticks,
// moving toward it along the floor until they touch; ends as soon as the
// opponent leaves the floor or is pinned itself.
ZRV_FUNC void func_8005559C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    entry(rdram, ctx, 0, 0, 0, 0);
    set_flags(rdram, 0x4);
    set_action(rdram, 1557);
    call1(rdram, ctx, func_8006C568, S32(current_process(rdram)));
    set_word(rdram, kPinned, 0);
    stop(rdram, ctx);
    call2(rdram, ctx, func_8000DA0C, 0, 32);
    const int32_t opp_x = MEM_H(GameObject::pos_x, opponent(rdram));
    const int32_t own_x = MEM_H(GameObject::pos_x, owner(rdram));
    if ((MEM_HU(GameObject::draw_flags, opponent(rdram)) & 0x10) != 0) {
        set_word(rdram, kLeft, opp_x);
        set_word(rdram, kRight, own_x);
    } else {
        set_word(rdram, kRight, opp_x);
        set_word(rdram, kLeft, own_x);
    }
    if (uint32_t(word(rdram, kRight)) >= uint32_t(word(rdram, kLeft))) {
        const int16_t y = MEM_H(GameObject::pos_y, owner(rdram));
        call2(rdram, ctx, func_8000DD94, S32(opponent(rdram)), S32(owner(rdram)));
        owner_call(rdram, ctx, func_8000E374);
        owner_moved(rdram, ctx, -25, 0);
        MEM_H(GameObject::pos_y, owner(rdram)) = y;
    }
    if (airborne(rdram, ctx)) {
        set_vel_y(rdram, kDown);
    }
    set_word(rdram, kCounter2, 4);
    set_word(rdram, kCounter, 42);
    do {
        sleep(rdram, ctx, 3);
        func_8006CDCC(rdram, ctx);
        if (uint32_t(ctx->r2) == kYes || opponent_action(rdram) == 1557) {
            stop(rdram, ctx);
            MEM_H(GameObject::pos_y, owner(rdram)) = floor_y(rdram);
            control(rdram, ctx);
            return;
        }
        const gpr o = owner(rdram);
        MEM_H(GameObject::pos_x, o) = ADD32(MEM_H(GameObject::pos_x, o), word(rdram, kCounter2));
        set_word(rdram, kCounter2, S32(SUB32(0, word(rdram, kCounter2))));
        if (MEM_H(GameObject::pos_y, o) >= int16_t(floor_y(rdram))) {
            set_vel_y(rdram, 0);
            MEM_H(GameObject::pos_y, o) = floor_y(rdram);
            if (S32(fighter_distance(rdram)) <= 64) {
                set_word(rdram, kPinned, 1);
                stop(rdram, ctx);
            } else if (word(rdram, kPinned) == 0) {
                toward(rdram, ctx, 0x19999);
            }
        }
    } while (count_down(rdram, kCounter) != 0);
    control(rdram, ctx);
}
