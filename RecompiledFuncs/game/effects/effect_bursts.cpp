// Effect routines of the burst family: bursts of two pieces and particle
// pairs, the burst emitters, the shower of falling pieces and the effect
// and sound sequences.
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/effects/effect_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::effects;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPieceScript = int32_t(0x800DB88C);
constexpr int32_t kShowerAirScript = int32_t(0x800DB958);
constexpr int32_t kShowerOffsets = int32_t(0x800A80B4);
constexpr int32_t kCounter = 0x444;

int32_t offset_word(int32_t dx, int32_t dy) {
    return int32_t((uint32_t(dy) << 16) | (uint32_t(dx) & 0xFFFF));
}

// The low halfword of +0x440: how far a burst of func_80043120 is raised.
int32_t raise(uint8_t* rdram) {
    return MEM_H(kGravity + 2, current_process(rdram));
}

// A burst piece: the piece object placed at (dx, dy) from the source,
// mirrored for the burst's own piece, then the piece routine.
void piece(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy, bool toggle, int32_t routine) {
    call1(rdram, ctx, func_80044A84, kPieceTemplate);
    call2(rdram, ctx, func_80043FE0, int16_t(dx), int16_t(dy));
    if (toggle) {
        ctx->r4 = own_object(rdram);
        func_8000E564(rdram, ctx);
    }
    restart_current_process(rdram, ctx, routine);
}

struct Burst {
    int32_t pairs;
    int32_t child_dx, child_dy;
    int32_t own_dx, own_dy;
    int32_t partner;
    int32_t routine;
};

// A burst: its particle pairs, the partner piece if the budget allows,
// and its own mirrored piece. `keep_raise` stores the raise again before
// the partner is spawned.
void burst(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const Burst& b, bool keep_raise) {
    gpr p = current_process(rdram);
    MEM_W(kSource, p) = MEM_W(GameProcess::owner, p);
    MEM_W(0x420, p) = 0x19999;
    MEM_W(0x424, p) = 0xCCCC;
    MEM_W(0x428, p) = 0x28CCC;
    MEM_W(0x42C, p) = 0x44000;
    MEM_W(0x430, p) = offset_word(b.child_dx, b.child_dy);
    MEM_W(0x434, p) = 0x00040000;
    const int32_t e = raise(rdram);
    call1(rdram, ctx, func_800446DC, b.pairs);
    if (keep_raise) {
        MEM_W(kGravity, current_process(rdram)) = e;
    }
    if (budget_allows(rdram, ctx)) {
        spawn(rdram, ctx, b.partner);
    }
    piece(rdram, ctx, b.own_dx, b.own_dy, true, b.routine);
}

// The burst piece routine: linked, its frames at 3 ticks a step, removed.
void burst_piece(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8000126C, S32(own_object(rdram)), object_list);
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = kPieceScript;
    call1(rdram, ctx, func_8000E59C, 3);
    remove_particle(rdram, ctx);
}

// A burst emitter: `count` bursts of func_80043120, budget permitting,
// `gap` ticks apart; +0x440 (the raise) cleared before each when `clear`.
void burst_emitter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t count, int32_t gap, bool clear) {
    MEM_W(kCounter, current_process(rdram)) = count;
    do {
        if (clear) {
            MEM_W(kGravity, current_process(rdram)) = 0;
        }
        if (budget_allows(rdram, ctx)) {
            spawn(rdram, ctx, int32_t(0x80043120));
        }
        sleep_ticks(rdram, ctx, gap);
        const gpr p = current_process(rdram);
        MEM_W(kCounter, p) = SUB32(MEM_W(kCounter, p), 1);
    } while (MEM_W(kCounter, current_process(rdram)) != 0);
}

}  // namespace

// Burst emitter: three bursts 10 ticks apart, then a fourth as itself.
ZRV_FUNC void func_80043064(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_emitter(rdram, ctx, 3, 10, true);
    MEM_W(kGravity, current_process(rdram)) = 0;
    restart_current_process(rdram, ctx, int32_t(0x80043120));
}

// Burst raised by e (the low halfword of +0x440): pieces at dy 115 - e,
// particles from dy 129 - e, two pairs.
ZRV_FUNC void func_80043120(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t e = raise(rdram);
    burst(rdram, ctx, {2, 1, 0x81 - e, 4, 0x73 - e, int32_t(0x80043250), int32_t(0x80043F60)}, true);
}

// Unmirrored piece of that burst.
ZRV_FUNC void func_80043250(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    piece(rdram, ctx, 0, 0x73 - raise(rdram), false, int32_t(0x80043F60));
}

// Spawns the burst func_8004335C, waits 8 ticks and becomes that burst.
ZRV_FUNC void func_800432DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (budget_allows(rdram, ctx)) {
        spawn(rdram, ctx, int32_t(0x8004335C));
    }
    sleep_ticks(rdram, ctx, 8);
    restart_current_process(rdram, ctx, int32_t(0x8004335C));
}

// Burst with pieces at dy 61, three pairs.
ZRV_FUNC void func_8004335C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst(rdram, ctx, {3, 1, 0x41, 4, 61, int32_t(0x80043464), int32_t(0x80043F60)}, false);
}

ZRV_FUNC void func_80043464(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    piece(rdram, ctx, 0, 61, false, int32_t(0x80043F60));
}

// Burst with pieces at dy 102, three pairs.
ZRV_FUNC void func_800434CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst(rdram, ctx, {3, 1, 0x71, 4, 102, int32_t(0x800435D4), int32_t(0x80043F60)}, false);
}

ZRV_FUNC void func_800435D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    piece(rdram, ctx, 0, 102, false, int32_t(0x80043F60));
}

// Four bursts at e = 0, 8 ticks apart.
ZRV_FUNC void func_80043CB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_emitter(rdram, ctx, 4, 8, true);
    func_8005A69C(rdram, ctx);
}

// Four bursts raised by 43, 8 ticks apart.
ZRV_FUNC void func_80043D50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kGravity, current_process(rdram)) = 43;
    burst_emitter(rdram, ctx, 4, 8, false);
    func_8005A69C(rdram, ctx);
}

// Burst with pieces at dy 20, three pairs.
ZRV_FUNC void func_80043DF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst(rdram, ctx, {3, 1, 1, 4, 20, int32_t(0x80043EF8), int32_t(0x80043F60)}, false);
}

ZRV_FUNC void func_80043EF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    piece(rdram, ctx, 0, 20, false, int32_t(0x80043F60));
}

ZRV_FUNC void func_80043F60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_piece(rdram, ctx);
}

// Burst with pieces at (-8, 20) and (-12, 20), three pairs.
ZRV_FUNC void func_8004402C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst(rdram, ctx, {3, 0, -13, -8, 20, int32_t(0x80044148), int32_t(0x800441B0)}, false);
}

ZRV_FUNC void func_80044148(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    piece(rdram, ctx, -12, 20, false, int32_t(0x800441B0));
}

ZRV_FUNC void func_800441B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_piece(rdram, ctx);
}

// Sequence: effects 0, 1 and 5 four times, 28 ticks apart, with its sound
// process; characters 14 and 22 get effect 0 only on odd counts.
ZRV_FUNC void func_8004363C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005A380, 0x100, int32_t(0x80043730));
    MEM_W(kCounter, current_process(rdram)) = 4;
    do {
        const gpr p = current_process(rdram);
        const uint32_t k = MEM_HU(0x38, MEM_W(GameProcess::opponent, p));
        if ((k != 14 && k != 22) || (MEM_W(kCounter, p) & 1) != 0) {
            call1(rdram, ctx, func_80042934, 0);
        }
        call1(rdram, ctx, func_80042934, 1);
        call1(rdram, ctx, func_80042934, 5);
        sleep_ticks(rdram, ctx, 28);
        MEM_W(kCounter, current_process(rdram)) = SUB32(MEM_W(kCounter, current_process(rdram)), 1);
    } while (MEM_W(kCounter, current_process(rdram)) != 0);
    func_8005A69C(rdram, ctx);
}

// Sound sequence: a sound of group 9, then sounds 36 and 37, 16 ticks
// apart, four times.
ZRV_FUNC void func_80043730(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80004FE4, 9);
    MEM_W(kCounter, current_process(rdram)) = 4;
    for (;;) {
        call2(rdram, ctx, func_800054A8, 36, 0);
        sleep_ticks(rdram, ctx, 16);
        call2(rdram, ctx, func_800054A8, 37, 0);
        const gpr p = current_process(rdram);
        MEM_W(kCounter, p) = SUB32(MEM_W(kCounter, p), 1);
        if (MEM_W(kCounter, p) == 0) {
            func_8005A69C(rdram, ctx);
            return;
        }
    }
}

// Shower: after 64 ticks one falling piece per entry of the offset list
// up to its first 0, 10 ticks apart.
ZRV_FUNC void func_80044DC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep_ticks(rdram, ctx, 64);
    for (int32_t at = kShowerOffsets; MEM_H(0, at) != 0; at = ADD32(at, 2)) {
        const gpr child = spawn(rdram, ctx, int32_t(0x80044E3C));
        if (child != 0) {
            MEM_W(kGravity, child) = MEM_H(0, at);
        }
        sleep_ticks(rdram, ctx, 10);
    }
    func_8005A69C(rdram, ctx);
}

// Shower piece: appears 115 below the source at x offset +0x440, plays
// its air frames, falls to the floor line and lands with a sound.
ZRV_FUNC void func_80044E3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr p = current_process(rdram);
    const gpr s = MEM_W(GameProcess::owner, p);
    MEM_W(kSource, p) = S32(s);
    create_coloured_object(rdram, ctx, kPieceTemplate);
    p = current_process(rdram);
    const gpr o = MEM_W(GameProcess::owner, p);
    MEM_H(0x18, o) = MEM_H(0x18, s) + 115;
    MEM_H(0x14, o) = S32(ADD32(MEM_H(0x14, s), MEM_W(kGravity, p)));
    call2(rdram, ctx, func_8000126C, S32(o), object_list);
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = kShowerAirScript;
    call1(rdram, ctx, func_8000E59C, 4);
    const gpr landing = ADD32(MEM_H(0, floor_y), random(rdram, ctx, 7));
    p = current_process(rdram);
    MEM_H(GameProcess::floor, p) = S32(landing);
    MEM_W(kFlightPeriod, p) = 8;
    MEM_W(GameProcess::anim_cursor, p) = kLandingScript;
    func_8000D244(rdram, ctx);
    p = current_process(rdram);
    MEM_W(kGravity, p) = 0x28CC;
    MEM_W(0x10, own_object(rdram)) = 0x28CCC;
    func_800449EC(rdram, ctx);
    func_800053BC(rdram, ctx);
    MEM_H(0x1C, own_object(rdram)) = 180;
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = shower_landing_script;
    call1(rdram, ctx, func_8000E59C, 6);
    remove_particle(rdram, ctx);
}
