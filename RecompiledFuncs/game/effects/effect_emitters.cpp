// Effect routines of the emitter family: fountains, trails, pair emitters
// and scatters, and the drifting and falling particles they spawn, built
// from the particle toolkit.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/process_restart.h"
#include "game/effects/effect_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::effects;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kDriftScript = int32_t(0x800DB8F0);
constexpr int32_t kPieceScript = int32_t(0x800DB86C);
constexpr int32_t kCounter = 0x444;
constexpr int32_t kScatterCounter = 0x438;

void set_word(uint8_t* rdram, int32_t field, int32_t value) {
    MEM_W(field, current_process(rdram)) = value;
}

void place(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* placement, int32_t dx, int32_t dy) {
    call2(rdram, ctx, placement, dx, dy);
}

// The particle's horizontal speed, negated when it is mirrored.
void set_speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr speed) {
    ctx->r4 = own_object(rdram);
    ctx->r5 = speed;
    ctx->r6 = 0xFFFF;
    func_8007F27C(rdram, ctx);
}

void set_rise(uint8_t* rdram, gpr vy) {
    MEM_W(0x10, own_object(rdram)) = S32(vy);
}

void toggle(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = own_object(rdram);
    func_8000E564(rdram, ctx);
}

void link(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8000126C, S32(own_object(rdram)), object_list);
}

// A particle's object from the template, its source the inherited object.
void create_on_own(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kSource, MEM_W(GameProcess::owner, current_process(rdram)));
    call1(rdram, ctx, func_80044A84, kParticleTemplate);
}

// -(0x28CCC + random 1..0x36666): the falling particles' throw upwards.
gpr falling_rise(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return SUB32(0, ADD32(0x28CCC, random(rdram, ctx, 0x36666)));
}

// The drifting particles' velocities: vertical -0xD998..0xD999, horizontal
// 0xCCCC + random 1..0x19999.
void drift_speeds(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8006E4DC, 0xD999);
    set_rise(rdram, ctx->r2);
    set_speed(rdram, ctx, ADD32(0xCCCC, random(rdram, ctx, 0x19999)));
}

// The drifting particle's frames at 6 ticks a step, then its removal.
void drifting_finish(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, GameProcess::anim_cursor, kDriftScript);
    call1(rdram, ctx, func_8000E59C, 6);
    remove_particle(rdram, ctx);
}

// Period 8, the falling frames, gravity 0x5199, then the fall and landing
// with a sound.
void falling_finish(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kFlightPeriod, 8);
    set_word(rdram, GameProcess::anim_cursor, kLandingScript);
    set_word(rdram, kGravity, 0x5199);
    func_80044D3C(rdram, ctx);
}

// A pair emitter: `cycles` cycles of one tick, each spawning both entries
// when the budget allows (tested once for the pair).
void pair_emitter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t cycles, int32_t first, int32_t second) {
    set_word(rdram, kCounter, cycles);
    do {
        if (budget_allows(rdram, ctx)) {
            spawn(rdram, ctx, first);
            spawn(rdram, ctx, second);
        }
        sleep_ticks(rdram, ctx, 1);
        set_word(rdram, kCounter, SUB32(MEM_W(kCounter, current_process(rdram)), 1));
    } while (MEM_W(kCounter, current_process(rdram)) != 0);
    func_8005A69C(rdram, ctx);
}

// A scatter: `count` drifting particles at once, budget permitting, then
// `count` parameterised particles.
void scatter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t count) {
    gpr p = current_process(rdram);
    MEM_W(kSource, p) = MEM_W(GameProcess::owner, p);
    MEM_W(kScatterCounter, p) = count;
    do {
        if (budget_allows(rdram, ctx)) {
            spawn(rdram, ctx, int32_t(0x80044470));
        }
        p = current_process(rdram);
        MEM_W(kScatterCounter, p) = SUB32(MEM_W(kScatterCounter, p), 1);
    } while (MEM_W(kScatterCounter, p) != 0);
    MEM_W(0x420, p) = 0x19999;
    MEM_W(0x424, p) = 0x26666;
    MEM_W(0x428, p) = 0x36666;
    MEM_W(0x42C, p) = 0x28CCC;
    MEM_W(0x430, p) = 0x00010001;
    MEM_W(0x434, p) = 0x00060001;
    MEM_W(0x43C, p) = int32_t(0x800447E8);
    for (int32_t k = 0; k < count; ++k) {
        func_80044758(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

}  // namespace

// Fountain: two bursts of 20 falling particles, 32 ticks apart, at the
// object its creator passed in +0x440.
ZRV_FUNC void func_800429F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_W(GameProcess::owner, p) = MEM_W(kGravity, p);
    MEM_W(kSource, p) = MEM_W(kGravity, p);
    func_80042A48(rdram, ctx);
    sleep_ticks(rdram, ctx, 32);
    func_80042A48(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// One fountain burst: 20 particles, unbudgeted, 2 or 3 ticks apart.
ZRV_FUNC void func_80042A48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_word(rdram, kGravity, 20);
    do {
        spawn(rdram, ctx, int32_t(0x80042AE4));
        sleep_ticks(rdram, ctx, 2);
        func_8006E454(rdram, ctx);
        if (S32(ctx->r2) < 0) {
            sleep_ticks(rdram, ctx, 1);
        }
        set_word(rdram, kGravity, SUB32(MEM_W(kGravity, current_process(rdram)), 1));
    } while (MEM_W(kGravity, current_process(rdram)) != 0);
}

// Fountain particle: thrown up and sideways from the source, then falls
// and lands.
ZRV_FUNC void func_80042AE4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80044A84, kParticleTemplate);
    place(rdram, ctx, func_80044CD0, 0, 47);
    set_rise(rdram, SUB32(0, ADD32(0x28CCC, random(rdram, ctx, 0x28CCC))));
    set_speed(rdram, ctx, ADD32(0x19999, random(rdram, ctx, 0x19999)));
    link(rdram, ctx);
    func_80044BAC(rdram, ctx);
}

// Trail: 6 particles every 5 ticks at the object the watched process
// (+0x440) had at the start, while that process keeps action code 0x121.
ZRV_FUNC void func_80042BB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kGravity, current_process(rdram));  // watched and source in s0, s1 across the sleeps
    ctx->r17 = MEM_W(GameProcess::opponent, ctx->r16);
    do {
        for (int k = 0; k < 6; ++k) {
            set_word(rdram, GameProcess::owner, S32(ctx->r17));
            set_word(rdram, kSource, S32(ctx->r17));
            if (budget_allows(rdram, ctx)) {
                spawn(rdram, ctx, int32_t(0x80042C7C));
            }
        }
        sleep_ticks(rdram, ctx, 5);
    } while (MEM_HU(GameProcess::action_code, ctx->r16) == 0x121);
    func_8005A69C(rdram, ctx);
}

// Trail particle: 38 pixels behind the source's facing side, up to 40
// below it, thrown up and mostly forward; falls, lands and is removed.
ZRV_FUNC void func_80042C7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80044A84, kParticleTemplate);
    const gpr s = MEM_W(kSource, current_process(rdram));
    const gpr o = own_object(rdram);
    MEM_H(0x14, o) = MEM_H(0x14, s) + ((MEM_HU(0x50, s) & 0x10) != 0 ? -38 : 38);
    MEM_H(0x18, o) = S32(ADD32(ADD32(MEM_H(0x18, s), 40), random(rdram, ctx, 40)));
    set_rise(rdram, falling_rise(rdram, ctx));
    gpr speed = ADD32(0x3333, random(rdram, ctx, 0x33333));
    call1(rdram, ctx, func_8006E50C, 300);
    if (uint32_t(ctx->r2) == 0x8000) {
        speed = SUB32(0, speed);
    }
    MEM_W(0x0C, own_object(rdram)) = S32(speed);
    link(rdram, ctx);
    set_word(rdram, kFlightPeriod, 6);
    set_word(rdram, GameProcess::anim_cursor, kLandingScript);
    set_word(rdram, kGravity, 0x5199);
    func_800449EC(rdram, ctx);
    MEM_H(0x1C, own_object(rdram)) = 78;
    set_word(rdram, GameProcess::anim_cursor, shower_landing_script);
    call1(rdram, ctx, func_8000E59C, 6);
    sleep_ticks(rdram, ctx, 12);
    remove_particle(rdram, ctx);
}

// Pair emitter of 7 cycles.
ZRV_FUNC void func_80042DE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pair_emitter(rdram, ctx, 7, int32_t(0x80042E98), int32_t(0x80042F80));
}

// Drifting particle at (0, 27).
ZRV_FUNC void func_80042E98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 0, 27);
    drift_speeds(rdram, ctx);
    toggle(rdram, ctx);
    link(rdram, ctx);
    drifting_finish(rdram, ctx);
}

// Falling particle at (0, 68).
ZRV_FUNC void func_80042F80(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 0, 68);
    set_rise(rdram, falling_rise(rdram, ctx));
    set_speed(rdram, ctx, ADD32(0x19999, random(rdram, ctx, 0x4CCCC)));
    toggle(rdram, ctx);
    link(rdram, ctx);
    falling_finish(rdram, ctx);
}

// Pair emitter of 12 cycles.
ZRV_FUNC void func_800437B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pair_emitter(rdram, ctx, 12, int32_t(0x80043914), int32_t(0x80043AD0));
}

// Pair emitter of 2 cycles.
ZRV_FUNC void func_80043864(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pair_emitter(rdram, ctx, 2, int32_t(0x80043990), int32_t(0x80043B74));
}

// Drifting particle at (12, 20).
ZRV_FUNC void func_80043914(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 12, 20);
    restart_current_process(rdram, ctx, int32_t(0x80043A0C));
}

// Drifting particle at (12, 47).
ZRV_FUNC void func_80043990(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 12, 47);
    restart_current_process(rdram, ctx, int32_t(0x80043A0C));
}

// The drifting particle's velocities, toggle, link and finish.
ZRV_FUNC void func_80043A0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    drift_speeds(rdram, ctx);
    toggle(rdram, ctx);
    link(rdram, ctx);
    drifting_finish(rdram, ctx);
}

// Falling particle at (12, 40).
ZRV_FUNC void func_80043AD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 12, 40);
    set_speed(rdram, ctx, ADD32(0x19999, random(rdram, ctx, 0x4CCCC)));
    restart_current_process(rdram, ctx, int32_t(0x80043C18));
}

// Falling particle at (12, 81).
ZRV_FUNC void func_80043B74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_on_own(rdram, ctx);
    place(rdram, ctx, func_80044CD0, 12, 81);
    set_speed(rdram, ctx, ADD32(0x19999, random(rdram, ctx, 0x4CCCC)));
    restart_current_process(rdram, ctx, int32_t(0x80043C18));
}

// The falling particle's rise, toggle, link and finish.
ZRV_FUNC void func_80043C18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    set_rise(rdram, falling_rise(rdram, ctx));
    toggle(rdram, ctx);
    link(rdram, ctx);
    falling_finish(rdram, ctx);
}

// Scatter of 2.
ZRV_FUNC void func_80044230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    scatter(rdram, ctx, 2);
}

// Scatter of 4.
ZRV_FUNC void func_80044344(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    scatter(rdram, ctx, 4);
}

// Scatter particle: drifts up and backwards from (0, -13).
ZRV_FUNC void func_80044470(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80044A84, kParticleTemplate);
    place(rdram, ctx, func_80043FE0, 0, -13);
    set_rise(rdram, SUB32(0, random(rdram, ctx, 0xF4CC)));
    set_speed(rdram, ctx, SUB32(0, ADD32(0x26666, random(rdram, ctx, 0x19999))));
    link(rdram, ctx);
    drifting_finish(rdram, ctx);
}

// Single piece on the source, with a parameterised particle for a strictly
// positive random draw.
ZRV_FUNC void func_80044548(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr p = current_process(rdram);
    const gpr s = MEM_W(GameProcess::owner, p);
    MEM_W(kSource, p) = S32(s);
    func_8006E454(rdram, ctx);
    if (S32(ctx->r2) > 0) {
        p = current_process(rdram);
        MEM_W(0x420, p) = 1;
        MEM_W(0x424, p) = 0x26666;
        MEM_W(0x428, p) = 0x1B333;
        MEM_W(0x42C, p) = 0x1B333;
        MEM_W(0x430, p) = int32_t(0xFFFFFFF4);
        MEM_W(0x434, p) = 0x00040002;
        MEM_W(0x43C, p) = int32_t(0x800447E8);
        func_80044758(rdram, ctx);
    }
    call1(rdram, ctx, func_80044A84, kPieceTemplate);
    call2(rdram, ctx, func_8006E02C, S32(own_object(rdram)), S32(s));
    toggle(rdram, ctx);
    const uint32_t character = MEM_HU(0x38, s);
    set_word(rdram, kFlightPeriod, int32_t(character));
    ctx->r4 = own_object(rdram);
    ctx->r5 = character == 2 ? 9 : 6;
    ctx->r6 = character == 2 ? 17 : 13;
    func_8000DD3C(rdram, ctx);
    set_rise(rdram, gpr(-0x6CCC));
    set_speed(rdram, ctx, 0xCCCC);
    link(rdram, ctx);
    set_word(rdram, GameProcess::anim_cursor, kPieceScript);
    call1(rdram, ctx, func_8000E59C, 3);
    remove_particle(rdram, ctx);
}
