// The tossed bomb that bounces twice and explodes, the single and double
// arcing throws, and the dash that sends a copy of the fighter across the
// screen leaving after-images.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::steps;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcToggle = 0x3D0;  // bomb: bounce-sound toggle; dash: after-image countdown
constexpr int32_t kProcLanding = 0x3F8;
constexpr int32_t kProcBounceSound = 0x420;
constexpr int32_t kProcBounceSoundLow = 0x422;
constexpr int32_t kProcBombCount = 0x42C;
constexpr int32_t kProcArc = 0x444;  // throws: 1 = high arc; bomb: life counter
constexpr int32_t kObjKind = 0x30;
constexpr int32_t kBombKind = 36;
constexpr int32_t kAfterImageKind = 269;
constexpr int32_t kDashScript = int32_t(0x800CC7A4);
constexpr int32_t kBombGravity = 27852;
constexpr int32_t kThrowGravity = 20889;
constexpr int32_t kSingleThrow = int32_t(0x8007B68C);
constexpr int32_t kDoubleThrow = int32_t(0x8007B5C4);
constexpr int32_t kThrownObject = int32_t(0x8007B710);
constexpr int32_t kThrownGravity = int32_t(0x8007B7D4);
constexpr int32_t kDashFlight = int32_t(0x8007B900);
constexpr int32_t kDashTick = int32_t(0x8007BA04);
constexpr int32_t kAfterImage = int32_t(0x8007BA5C);
constexpr int32_t kShortBomb = int32_t(0x8007BB90);
constexpr int32_t kLongBomb = int32_t(0x8007BBB8);

inline void toss(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t bomb_routine) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = bomb_routine;
    func_8007B1D4(rdram, ctx);
}

// One of the throws' restarts: the state code and the arc, then the
// process starts afresh at `entry`.
inline void restart_as(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t state, int32_t arc, int32_t entry) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, state);
    MEM_W(kProcArc, current(rdram)) = arc;
    restart_current_process(rdram, ctx, entry);
}

// The throws' start: set-1 animation 0 stepped three times 3 ticks apart,
// voice sequence 0 and sound 1.
inline void throw_wind_up(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_animation(rdram, ctx, 1, 0);
    call2(rdram, ctx, func_8000E0C0, 3, 3);
    voice(rdram, ctx, 0);
    own_sound(rdram, ctx, 1);
}

inline void thrown_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8007B360(rdram, ctx);
}

}  // namespace

// ---- The tossed bomb ----

// The toss at half the distance speed. Never returns.
ZRV_FUNC void func_8007B18C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { toss(rdram, ctx, kShortBomb); }

// The toss at the full distance speed. Never returns.
ZRV_FUNC void func_8007B1B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { toss(rdram, ctx, kLongBomb); }

// a0 = the bomb's routine: the toss pose, and the bomb with its process
// unless two bombs fly already or a child of the own fighter is about.
// Never returns.
ZRV_FUNC void func_8007B1D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    begin_move(rdram, ctx, 1, 13);
    func_8007CE38(rdram, ctx);
    // The walk starts at the list head word itself, tested as a record.
    MEM_W(kProcBombCount, current(rdram)) = 0;
    for (gpr p = S64(process_active_list); p != 0; p = MEM_W(0, p)) {
        if (MEM_HU(GameProcess::kind, p) == kBombKind) {
            MEM_W(kProcBombCount, current(rdram)) = ADD32(MEM_W(kProcBombCount, current(rdram)), 1);
        }
    }
    ctx->r17 = 18;
    bool blocked = S32(MEM_W(kProcBombCount, current(rdram))) >= 2;
    if (!blocked) {
        ctx->r4 = MEM_HU(kObjKind, own_object(rdram)) == 2 ? 0x800 : 0x700;
        ctx->r5 = 0xFFFF;
        func_8005A614(rdram, ctx);
        blocked = ctx->r2 != 0;
    }
    if (!blocked) {
        select_animation(rdram, ctx, 1, 4);
        MEM_W(kProcArc, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
        ctx->r4 = own_object(rdram);
        func_8007F9E8(rdram, ctx);
        const gpr bomb = ctx->r2;
        MEM_H(GameObject::sort_key, bomb) = 81;
        to_draw_list(rdram, ctx, bomb);
        move_by(rdram, ctx, bomb, 0, 34);
        spawn_driver(rdram, ctx, S32(ctx->r16));
        ctx->r17 = 22;
    }
    func_8007F860(rdram, ctx);
    sleep(rdram, ctx, S32(ctx->r17));
    func_8007CECC(rdram, ctx);
    end_action(rdram, ctx);
}

// The bomb at half the distance speed. Never returns.
ZRV_FUNC void func_8007BB90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8007BEE0(rdram, ctx);
    ctx->r4 = S32(ctx->r2) >> 1;
    func_8007BBE0(rdram, ctx);
}

// The bomb at the distance speed. Never returns.
ZRV_FUNC void func_8007BBB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8007BEE0(rdram, ctx);
    ctx->r4 = ctx->r2;
    func_8007BBE0(rdram, ctx);
}

// v0 = the speed (16.16) that covers the horizontal distance to the
// opponent in 32 ticks; the life counter +0x444 = 32.
ZRV_FUNC void func_8007BEE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t d = MEM_H(GameObject::pos_x, opponent_object(rdram)) - MEM_H(GameObject::pos_x, own_object(rdram));
    const uint32_t distance = uint32_t(d < 0 ? -d : d) & 0xFFFF;
    const int32_t scaled = int32_t(distance << 16);
    ctx->r2 = (scaled < 0 ? scaled + 31 : scaled) >> 5;
    MEM_W(kProcArc, current(rdram)) = 32;
}

// a0 = speed: the bomb's flight, a fall, two bounces, the rest and the
// explosion. Never returns.
ZRV_FUNC void func_8007BBE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r17 = ctx->r4;
    ctx->r16 = own_object(rdram);
    MEM_H(GameProcess::kind, current(rdram)) = kBombKind;
    // The push's frame delay is replaced right after.
    push(rdram, ctx, ctx->r16, S32(ctx->r17), 3);
    MEM_H(kProcLanding, current(rdram)) = MEM_H(0, floor_y) - 17;
    frame_delay(rdram, ctx, 3);
    select_animation(rdram, ctx, 1, 4);
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    call1(rdram, ctx, func_8007BCC4, S32(ctx->r16));
    call2(rdram, ctx, func_8007BC84, S32(ctx->r16), -0x44000);
    call2(rdram, ctx, func_8007BC84, S32(ctx->r16), -167116);
    call1(rdram, ctx, func_8007BD90, S32(ctx->r16));
}

// a0 = bomb, a1 = vertical velocity: the bounce, half the horizontal
// speed, the life counter doubled, then the fall.
ZRV_FUNC void func_8007BC84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(GameObject::vel_y, ctx->r4) = S32(ctx->r5);
    MEM_W(GameObject::vel_x, ctx->r4) = S32(MEM_W(GameObject::vel_x, ctx->r4)) >> 1;
    ctx->r8 = current(rdram);
    MEM_W(kProcArc, ctx->r8) = S32(U32(MEM_W(kProcArc, ctx->r8)) << 1);
    func_8007BCC4(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = bomb: falls under gravity until it is on its way down at the
// landing line, then the bounce sound (8 and 9 in turn); a spent life
// counter explodes it at once.
ZRV_FUNC void func_8007BCC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    do {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
        ctx->r8 = current(rdram);
        MEM_W(kProcArc, ctx->r8) = ADD32(MEM_W(kProcArc, ctx->r8), -1);
        MEM_W(GameObject::vel_y, ctx->r16) = ADD32(MEM_W(GameObject::vel_y, ctx->r16), kBombGravity);
    } while (S32(MEM_W(GameObject::vel_y, ctx->r16)) < 0 || MEM_H(GameObject::pos_y, ctx->r16) < MEM_H(kProcLanding, current(rdram)));
    ctx->r8 = current(rdram);
    MEM_W(kProcBounceSound, ctx->r8) = 8;
    MEM_W(kProcToggle, ctx->r8) = S32(U32(MEM_W(kProcToggle, ctx->r8)) ^ 1);
    if (MEM_W(kProcToggle, ctx->r8) == 1) {
        MEM_W(kProcBounceSound, ctx->r8) = 9;
    }
    own_sound(rdram, ctx, MEM_HU(kProcBounceSoundLow, ctx->r8));
    if (S32(MEM_W(kProcArc, current(rdram))) < 0) {
        call1(rdram, ctx, func_8007BD90, S32(ctx->r16));
        return;
    }
    StackFrame<0x18, 1>::leave(rdram, ctx);
}

// a0 = bomb: 64 ticks at rest, then the explosion (effect 10, sound 10)
// that tests move 21 of character 8 for up to 5 ticks; the bomb goes. The
// stop flag ends the process without it. Never returns.
ZRV_FUNC void func_8007BD90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    stop_object(rdram, ctx->r16);
    for (ctx->r17 = 0; S32(ctx->r17) < 64; ctx->r17 = ADD32(ctx->r17, 1)) {
        sleep(rdram, ctx, 1);
        anim_tick(rdram, ctx);
    }
    if (MEM_HU(0, sequence_cue) != 0) {
        func_8005A69C(rdram, ctx);
        return;
    }
    func_80061654(rdram, ctx);
    if (U32(ctx->r2) != kYes) {
        helper(rdram, ctx, 10);
        own_sound(rdram, ctx, 10);
        MEM_W(GameObject::flags, ctx->r16) = S32((U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x10u) | 0x20u);
        MEM_H(GameObject::character, ctx->r16) = 8;
        // Each tick: the test, then a wait.
        for (ctx->r17 = 0; S32(ctx->r17) < 5; ctx->r17 = ADD32(ctx->r17, 1)) {
            ctx->r4 = move_entry(rdram, ctx->r16, 21 * 4);
            ctx->r5 = 0;
            func_8003E620(rdram, ctx);
            if (U32(ctx->r2) == kYes || opponent_broke_free(rdram)) {
                break;
            }
            sleep(rdram, ctx, 1);
        }
    }
    destroy(rdram, ctx, ctx->r16);
}

// ---- The arcing throws ----

// Single throw, low arc (state code 25). Never returns.
ZRV_FUNC void func_8007B3DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { restart_as(rdram, ctx, 25, 0, kSingleThrow); }

// Single throw, high arc (state code 24). Never returns.
ZRV_FUNC void func_8007B454(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { restart_as(rdram, ctx, 24, 1, kSingleThrow); }

// Double throw, high arc first (state code 50). Never returns.
ZRV_FUNC void func_8007B4D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { restart_as(rdram, ctx, 50, 1, kDoubleThrow); }

// Double throw, low arc first (state code 50). Never returns.
ZRV_FUNC void func_8007B54C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { restart_as(rdram, ctx, 50, 0, kDoubleThrow); }

// One object thrown in the arc of +0x444. Never returns.
ZRV_FUNC void func_8007B68C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    throw_wind_up(rdram, ctx);
    thrown_object(rdram, ctx);
    func_8007F860(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    sleep(rdram, ctx, 16);
    call2(rdram, ctx, func_8000DFA8, 3, 0);
    end_action(rdram, ctx);
}

// Two objects, the arc of +0x444 first (10 ticks before the second when
// that is the high arc), then the other arc. Never returns.
ZRV_FUNC void func_8007B5C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    throw_wind_up(rdram, ctx);
    thrown_object(rdram, ctx);
    if (MEM_W(kProcArc, current(rdram)) == 1) {
        sleep(rdram, ctx, 10);
    }
    MEM_W(kProcArc, current(rdram)) = MEM_W(kProcArc, current(rdram)) == 0 ? 1 : 0;
    thrown_object(rdram, ctx);
    func_8007F860(rdram, ctx);
    play_to_end(rdram, ctx, 4);
    sleep(rdram, ctx, 48);
    call2(rdram, ctx, func_8000DFA8, 3, 0);
    sleep(rdram, ctx, 24);
    end_action(rdram, ctx);
}

// a0 = fighter: a thrown object at (25, 27) from it, in the draw list, and
// its driver; the fighter's script pointer is put back before the driver
// starts.
ZRV_FUNC void func_8007B360(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_W(GameProcess::anim_cursor, current(rdram));
    call1(rdram, ctx, func_8000D0B4, 0);
    ctx->r4 = ctx->r16;
    func_8007F9E8(rdram, ctx);
    ctx->r16 = ctx->r2;
    move_by(rdram, ctx, ctx->r16, 25, 27);
    to_draw_list(rdram, ctx, ctx->r16);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r17);
    spawn_driver(rdram, ctx, kThrownObject);
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// The thrown object: the arc (high when +0x444 is set) with gravity, move
// 16, and effect 16 with sound 0 at the hit. Never returns.
ZRV_FUNC void func_8007B710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r16) = MEM_W(kProcArc, current(rdram)) != 0 ? -334233 : -167116;
    MEM_W(GameProcess::tick_hook, current(rdram)) = kThrownGravity;
    push(rdram, ctx, ctx->r16, 419430, 4);
    fly(rdram, ctx, ctx->r16, 16, kThrownGravity);
    call3(rdram, ctx, func_8007B7F4, S32(ctx->r16), 0, 0);
    own_sound(rdram, ctx, 0);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick: the thrown object's gravity.
ZRV_FUNC void func_8007B7D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r8) = ADD32(MEM_W(GameObject::vel_y, ctx->r8), kThrowGravity);
}

// ---- The dash ----

// The dash move (state code 23): the pose and the dashing copy. Never
// returns.
ZRV_FUNC void func_8007B880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    begin_move(rdram, ctx, 1, 23);
    own_sound(rdram, ctx, 4);
    play_set0(rdram, ctx, 2, 36);
    own_sound(rdram, ctx, 3);
    spawn_driver(rdram, ctx, kDashFlight);
    one_step(rdram, ctx, own_object(rdram));
    wind_down(rdram, ctx, 42);
    end_action(rdram, ctx);
}

// The dashing copy: the dash sprite at 8.0 with the animation frozen,
// after-images every 4 ticks, move 17. Never returns.
ZRV_FUNC void func_8007B900(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(GameObject::flags, ctx->r16) = S32(((U32(MEM_W(GameObject::flags, ctx->r16)) & ~0x10u) | 0x20u) & ~0x2u);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = kDashScript;
    MEM_W(GameObject::create_param, ctx->r16) = spark_image_word;
    MEM_W(GameObject::anim_base, ctx->r16) = 0;
    call2(rdram, ctx, func_8006D5DC, spark_image_word, S32(ctx->r16));
    set_state(rdram, 23);
    move_by(rdram, ctx, ctx->r16, 38, 40);
    MEM_W(kProcToggle, current(rdram)) = 4;
    push(rdram, ctx, ctx->r16, 0x80000, 4095);
    fly(rdram, ctx, ctx->r16, 17, kDashTick);
    sleep(rdram, ctx, 4);
    destroy(rdram, ctx, ctx->r16);
}

// Per tick of the dash: every 4th tick an after-image process.
ZRV_FUNC void func_8007BA04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!ticks_left(rdram, kProcToggle)) {
        MEM_W(kProcToggle, current(rdram)) = 4;
        start_process(rdram, ctx, kAfterImageKind, kAfterImage);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// An after-image: a sprite of the dashing object's frame on it for 2
// ticks, then its frames played out and removed. Never returns.
ZRV_FUNC void func_8007BA5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_W(kProcArc, current(rdram)) = S32(ctx->r16);
    ctx->r17 = pieces::object_from_frame(rdram, ctx, MEM_W(GameObject::frame, ctx->r16), spark_image_word,
                                         MEM_W(GameObject::anim_base, ctx->r16));
    call2(rdram, ctx, func_8006E02C, S32(ctx->r17), S32(ctx->r16));
    MEM_H(GameObject::draw_flags, ctx->r17) = MEM_HU(GameObject::draw_flags, ctx->r17) | 0xBF01;
    MEM_H(GameObject::sort_key, ctx->r17) = 1;
    to_draw_list(rdram, ctx, ctx->r17);
    call1(rdram, ctx, func_8000E20C, S32(ctx->r17));
    sleep(rdram, ctx, 2);
    MEM_H(GameObject::sort_key, ctx->r17) = 0;
    to_marker(rdram, ctx, 2);
    remove_sprite(rdram, ctx, ctx->r17);
    func_8005A69C(rdram, ctx);
}
