// The effect particle toolkit: a particle's object made from a template and
// coloured for its source's character, placed on the source, falling under
// gravity to the floor line, landing and removed; and the parameterised
// particle pairs that bursts throw.
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/effects/effect_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::effects;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kParticleScripts = int32_t(0x800A8024);
constexpr int32_t kChildEntry = 0x43C;
constexpr int32_t kChildParams = 0x3CC;  // +0x3CC..+0x3E0: the spawner's +0x420..+0x434

void move_by(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object, int32_t dx, int32_t dy) {
    ctx->r4 = object;
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
}

// A child of a pair: its object set up from the parameter block, its drawn
// speed (negated for `reverse`) set, then its flight.
void pair_child(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool reverse) {
    func_80044954(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r4 = own_object(rdram);
    const gpr speed = MEM_W(kFlightPeriod, p);
    ctx->r5 = reverse ? SUB32(0, speed) : speed;
    ctx->r6 = MEM_HU(0x426, p);
    func_8007F27C(rdram, ctx);
    restart_current_process(rdram, ctx, int32_t(0x800448D4));
}

}  // namespace

// Places the particle on the source object, frame-corrected, then moves it
// by (a0, a1).
ZRV_FUNC void func_80043FE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t dx = int16_t(ctx->r4);
    const int32_t dy = int16_t(ctx->r5);
    const gpr p = current_process(rdram);
    call2(rdram, ctx, func_8006E02C, MEM_W(GameProcess::owner, p), MEM_W(kSource, p));
    move_by(rdram, ctx, own_object(rdram), dx, dy);
}

// Places the particle on the source's integer position (fractions and
// mirror bit untouched), then moves it by (a0, a1).
ZRV_FUNC void func_80044CD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t dx = int16_t(ctx->r4);
    const int32_t dy = int16_t(ctx->r5);
    const gpr p = current_process(rdram);
    const gpr o = MEM_W(GameProcess::owner, p);
    const gpr s = MEM_W(kSource, p);
    MEM_H(0x14, o) = MEM_H(0x14, s);
    MEM_H(0x18, o) = MEM_H(0x18, s);
    move_by(rdram, ctx, o, dx, dy);
}

// Falls under the process's gravity, one animation tick a pass, until the
// particle no longer rises and has reached the floor line (floor - 17).
ZRV_FUNC void func_800449EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_8000E13C, MEM_HU(0x422, current_process(rdram)));
    gpr o;
    do {
        const gpr p = current_process(rdram);
        o = MEM_W(GameProcess::owner, p);
        MEM_W(0x10, o) = ADD32(MEM_W(0x10, o), MEM_W(kGravity, p));
        func_8000E184(rdram, ctx);
        sleep_ticks(rdram, ctx, 1);
        o = own_object(rdram);
    } while (!(MEM_W(0x10, o) >= 0 && int32_t(MEM_H(0x18, o)) >= int32_t(MEM_H(0, floor_y)) - 17));
    MEM_W(0x10, o) = 0;
    MEM_W(0x0C, o) = 0;
}

// Creates the particle's object from template a0 as the process's own
// object, coloured after the character of the object it replaces and
// mirrored like the source object.
ZRV_FUNC void func_80044A84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    create_coloured_object(rdram, ctx, ctx->r4);
    const gpr p = current_process(rdram);
    const gpr o = MEM_W(GameProcess::owner, p);
    MEM_H(0x1C, o) = 81;
    MEM_H(0x50, o) = (MEM_HU(0x50, o) & ~0x10u) | (MEM_HU(0x50, MEM_W(kSource, p)) & 0x10u);
}

// Flight period 6, the landing script and gravity 0x5199, then the landing.
ZRV_FUNC void func_80044BAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_W(kFlightPeriod, p) = 6;
    MEM_W(GameProcess::anim_cursor, p) = kLandingScript;
    MEM_W(kGravity, p) = 0x5199;
    restart_current_process(rdram, ctx, int32_t(0x80044C24));
}

// Falls, lands (order 78), plays the landing frames and, with a source
// object, rests 12 ticks and is removed; without one the object stays.
ZRV_FUNC void func_80044C24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800449EC(rdram, ctx);
    MEM_H(0x1C, own_object(rdram)) = 78;
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = kLandingScript;
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 6);
    if (MEM_W(kSource, current_process(rdram)) != 0) {
        sleep_ticks(rdram, ctx, 12);
        remove_particle(rdram, ctx);
        return;
    }
    func_8005A69C(rdram, ctx);
}

// Falls, lands with a random landing sound, plays the landing frames,
// rests 12 ticks and is removed.
ZRV_FUNC void func_80044D3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800449EC(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = kLandingScript;
    func_8000D1A4(rdram, ctx);
    func_800053BC(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 6);
    sleep_ticks(rdram, ctx, 12);
    remove_particle(rdram, ctx);
}

// One child at the entry +0x43C, budget permitting, with a copy of the
// parameter block +0x420..+0x434 in its +0x3CC..+0x3E0.
ZRV_FUNC void func_80044758(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (!budget_allows(rdram, ctx)) {
        return;
    }
    const gpr p = current_process(rdram);
    const gpr child = spawn(rdram, ctx, MEM_W(kChildEntry, p));
    if (child == 0) {
        return;
    }
    for (int32_t k = 0; k < 6; ++k) {
        MEM_W(kChildParams + 4 * k, child) = MEM_W(0x420 + 4 * k, p);
    }
}

// a0 pairs of children, one flying each way; each child is budgeted alone.
ZRV_FUNC void func_800446DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint16_t n = uint16_t(ctx->r4);
    do {
        MEM_W(kChildEntry, current_process(rdram)) = int32_t(0x80044860);
        func_80044758(rdram, ctx);
        MEM_W(kChildEntry, current_process(rdram)) = int32_t(0x800447E8);
        func_80044758(rdram, ctx);
        n = uint16_t(n - 1);
    } while (n != 0);
}

// A child's object from its parameter block: placed at (dx, dy) of
// +0x3DC, rising at base + random, its horizontal speed drawn into +0x420.
ZRV_FUNC void func_80044954(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80044A84, kPieceTemplate);
    gpr p = current_process(rdram);
    call2(rdram, ctx, func_80043FE0, MEM_H(0x3DE, p), MEM_H(0x3DC, p));
    p = current_process(rdram);
    const gpr rise = ADD32(random(rdram, ctx, MEM_W(0x3D4, p)), MEM_W(0x3D8, p));
    MEM_W(0x10, own_object(rdram)) = SUB32(0, rise);
    p = current_process(rdram);
    MEM_W(kFlightPeriod, p) = ADD32(random(rdram, ctx, MEM_W(0x3CC, p)), MEM_W(0x3D0, p));
}

// A child flying toward +x when unmirrored.
ZRV_FUNC void func_80044860(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pair_child(rdram, ctx, false);
}

// A child flying the other way.
ZRV_FUNC void func_800447E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    pair_child(rdram, ctx, true);
}

// A child's flight: linked into the main list, its period and script from
// +0x3E0, gravity 0x3666, then the landing.
ZRV_FUNC void func_800448D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    call2(rdram, ctx, func_8000126C, MEM_W(GameProcess::owner, p), object_list);
    MEM_W(kFlightPeriod, p) = MEM_HU(0x3E0, p);
    MEM_W(GameProcess::anim_cursor, p) = MEM_W(0, ADD32(kParticleScripts, 4 * MEM_HU(0x3E2, p)));
    MEM_W(kGravity, p) = 0x3666;
    func_80044C24(rdram, ctx);
}
