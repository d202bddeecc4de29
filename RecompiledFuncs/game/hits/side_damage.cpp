// Damage to a player side: the amount adjusted by the character, the
// defender's guard, the side's halving and boost flags, taken from the
// side's health, and the low-health warning started once per side.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

struct Side {
    int32_t fighter, health, character, halving, boost;
};
// The boost flags are swapped relative to the rest of the row.
constexpr Side kSides[2] = {
    {fighter_object_p1, player_health_p1, choice_p1, int32_t(0x80169F98), int32_t(0x8016999A)},
    {fighter_object_p2, player_health_p2, choice_p2, int32_t(0x80169FA0), meter_busy},
};
constexpr int32_t kWarningBits = int32_t(0x802575FC);
constexpr int32_t kWarningEntry = 39;
constexpr uint32_t kStrongGuard = 0x1000;
constexpr uint32_t kGuard = 0x0800;
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

// amount >> shift, with amounts below 1 << shift raised to 1.
inline gpr reduce(gpr amount, int shift) {
    return U32(amount) < (1u << shift) ? 1 : amount >> shift;
}

}  // namespace

// Applies the damage at a1 (u16, rewritten with the adjusted amount) to
// side a0 (0: player 1, else player 2). v0 = 0x8000 when a health was
// already 0 (nothing changes) or the damage took the health below 0 (then
// 0); else 0x4000.
ZRV_FUNC void func_8003EB54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    if (MEM_HU(0, kSides[0].health) == 0 || MEM_HU(0, kSides[1].health) == 0) {
        ctx->r2 = kYes;
        return;
    }
    Frame::enter(rdram, ctx);
    ctx->r16 = (ctx->r4 & 0xFFFF) != 0 ? 1 : 0;
    ctx->r17 = ctx->r5;
    const Side& side = kSides[ctx->r16];
    ctx->r4 = MEM_HU(0, side.character);
    ctx->r5 = ctx->r17;
    func_8003ED38(rdram, ctx);
    ctx->r8 = MEM_HU(0, ctx->r17);
    ctx->r9 = MEM_W(0x24, MEM_W(0, side.fighter));
    if ((ctx->r9 & kStrongGuard) != 0) {
        ctx->r8 = reduce(ctx->r8, 2);
    } else if ((ctx->r9 & kGuard) != 0) {
        ctx->r8 = reduce(ctx->r8, 1);
    }
    if (MEM_HU(0, side.halving) != 0) {
        ctx->r8 = reduce(ctx->r8, 1);
    }
    if (MEM_H(0, side.boost) != 0) {
        ctx->r8 = ADD32(ctx->r8, ctx->r8 >> 1) & 0xFFFF;
    }
    MEM_H(0, ctx->r17) = S32(ctx->r8);
    ctx->r10 = SUB32(MEM_HU(0, side.health), ctx->r8) & 0xFFFF;
    if (int16_t(ctx->r10) < 0) {
        MEM_H(0, side.health) = 0;
        ctx->r2 = kYes;
    } else {
        MEM_H(0, side.health) = S32(ctx->r10);
        ctx->r11 = ADD32(ctx->r16, 1);
        if (ctx->r10 >= 1 && ctx->r10 <= 6 && (MEM_HU(0, kWarningBits) & ctx->r11) == 0) {
            MEM_H(0, kWarningBits) = S32(MEM_HU(0, kWarningBits) | ctx->r11);
            ctx->r4 = kWarningEntry;
            func_8002A820(rdram, ctx);
            MEM_W(0x444, ctx->r2) = ADD32(ctx->r16, 1);
        }
        ctx->r2 = kNo;
    }
    Frame::leave(rdram, ctx);
}

// Characters 30 and 31 take 3/4 of the damage at a1: (amount >> 1) +
// (amount >> 2); other characters all of it.
ZRV_FUNC void func_8003ED38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r4 & 0xFFFF;
    if (ctx->r8 == 30 || ctx->r8 == 31) {
        ctx->r9 = MEM_HU(0, ctx->r5);
        MEM_H(0, ctx->r5) = S32((ctx->r9 >> 1) + (ctx->r9 >> 2));
    }
}
