#pragma once
// Steps that every effect routine shares: its own and source objects, a
// random draw, an effect process spawned at an entry, and the removal that
// ends every particle.
#include "game/game_addresses.h"
#include "game/guest_calls.h"
#include "game/process_calls.h"
#include "recompiled/funcs.h"

namespace recompiled::game::effects {

inline constexpr int32_t kFlightPeriod = 0x420;
inline constexpr int32_t kGravity = 0x440;
inline constexpr int32_t kSource = 0x444;
inline constexpr int32_t kLandingScript = int32_t(0x800DB914);
inline constexpr int32_t kParticleTemplate = int32_t(0x800DB96C);
inline constexpr int32_t kPieceTemplate = int32_t(0x800DB97C);

inline gpr own_object(uint8_t* rdram) {
    return MEM_W(kProcOwner, current_process(rdram));
}

// Random 1..n.
inline gpr random(uint8_t* rdram, zrv_context* ctx, int32_t n) {
    call1(rdram, ctx, func_8006E490, n);
    return ctx->r2;
}

// Whether the effect budget allows one more process.
inline bool budget_allows(uint8_t* rdram, zrv_context* ctx) {
    func_800428C0(rdram, ctx);
    return uint32_t(ctx->r2) == 0x8000;
}

// A new process of id 0x201 at `entry`; its record or 0.
inline gpr spawn(uint8_t* rdram, zrv_context* ctx, int32_t entry) {
    call2(rdram, ctx, func_8005A380, 0x201, entry);
    return ctx->r2;
}

// Releases the particle's palette slot, unlinks and frees its object and
// ends the process.
inline void remove_particle(uint8_t* rdram, zrv_context* ctx) {
    const gpr o = own_object(rdram);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, o));
    call2(rdram, ctx, func_80001730, S32(o), kObjectLists);
    func_8005A69C(rdram, ctx);
}

}  // namespace recompiled::game::effects
