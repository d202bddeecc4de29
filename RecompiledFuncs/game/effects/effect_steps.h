#pragma once
// Steps that every effect routine shares: its own and source objects, a
// random draw, an effect process spawned at an entry, and the removal that
// ends every particle.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "recompiled/funcs.h"

namespace recompiled::game::effects {

inline constexpr int32_t kFlightPeriod = 0x420;
inline constexpr int32_t kGravity = 0x440;
inline constexpr int32_t kSource = 0x444;
inline constexpr int32_t kLandingScript = int32_t(0x800DB914);
inline constexpr int32_t kParticleTemplate = int32_t(0x800DB96C);
inline constexpr int32_t kPieceTemplate = int32_t(0x800DB97C);

inline gpr own_object(uint8_t* rdram) {
    return MEM_W(data::GameProcess::owner, current_process(rdram));
}

// Random 1..n.
inline gpr random(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return ctx->r2;
}

// Whether the effect budget allows one more process.
inline bool budget_allows(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800428C0(rdram, ctx);
    return uint32_t(ctx->r2) == 0x8000;
}

// A new process of id 0x201 at `entry`; its record or 0.
inline gpr spawn(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    call2(rdram, ctx, func_8005A380, 0x201, entry);
    return ctx->r2;
}

// Releases the particle's palette slot, unlinks and frees its object and
// ends the process.
inline void remove_particle(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = own_object(rdram);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, o));
    call2(rdram, ctx, func_80001730, S32(o), data::object_list);
    func_8005A69C(rdram, ctx);
}

// The particle's object from template `t` as the process's own object:
// template halfwords, image slot, flags 0xA001, and the palette of the
// replaced object's character (entry 0 past 31; the keep word leaves the
// template's), whose address stays in +0x420.
inline void create_coloured_object(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr t) {
    constexpr int32_t kCharacterPalettes = int32_t(0x800A8034);
    constexpr int32_t kKeepPalette = int32_t(0x800B971C);
    const gpr p = current_process(rdram);
    const gpr previous = MEM_W(data::GameProcess::owner, p);
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = 1;
    ctx->r4 = t;
    ctx->r5 = data::scatter_image_word;
    ctx->r6 = 0;
    ctx->r7 = 0;
    func_8006DBC8(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
    const gpr o = MEM_W(data::GameProcess::owner, p);
    MEM_H(data::GameObject::width, o) = MEM_HU(data::SpriteFrame::width, t);
    MEM_H(data::GameObject::height, o) = MEM_HU(data::SpriteFrame::height, t);
    ctx->r4 = MEM_W(data::GameObject::create_param, o);
    ctx->r5 = MEM_W(data::SpriteFrame::image, t);
    ctx->r6 = MEM_HU(data::GameObject::resource, o);
    ctx->r7 = 1;
    func_80080538(rdram, ctx);
    MEM_H(data::GameObject::resource, o) = S32(ctx->r2);
    MEM_H(data::GameObject::draw_flags, o) = MEM_HU(data::GameObject::draw_flags, o) | 0x0001;
    MEM_H(data::GameObject::draw_flags, o) = MEM_HU(data::GameObject::draw_flags, o) | 0xA000;
    const uint32_t c = MEM_HU(data::GameObject::character, previous);
    const int32_t palette = MEM_W(0, ADD32(kCharacterPalettes, c < 32 ? 4 * c : 0));
    MEM_W(kFlightPeriod, p) = palette;
    if (palette != kKeepPalette) {
        call2(rdram, ctx, func_8006D5DC, palette, S32(o));
    }
}

}  // namespace recompiled::game::effects
