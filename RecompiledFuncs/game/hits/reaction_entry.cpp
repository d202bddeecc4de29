// The common entry of every hit reaction with its set-up, the per-player
// move history, the corner push and the push split, the freeze check and
// the impact effect.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kFrozen = 0x8000;
constexpr int32_t kReactionRoutines = int32_t(0x800A8D94);
constexpr int32_t kHistoryLength = 6;

inline void call_at(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr routine) {
    LOOKUP_FUNC(routine)(rdram, ctx);
}

}  // namespace

// ---- The entry ----

// a0 = kind (0 and 1 run the set-up), a1 = airborne routine or 0, a2 =
// reaction index, a3 = pre-routine or 0. A frozen fighter parks for good.
ZRV_FUNC void func_80057538(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6 & 0xFFFF;
    ctx->r19 = ctx->r7;
    if ((MEM_W(GameObject::flags, current_owner(rdram)) & kFrozen) != 0) {
        func_8006D628(rdram, ctx);
        return;
    }
    if (ctx->r16 == 0) {
        MEM_H(GameProcess::action_code, current_process(rdram)) = 0x503;
        func_80058014(rdram, ctx);
    } else if (ctx->r16 == 1) {
        func_80058014(rdram, ctx);
        MEM_H(GameProcess::combo_hits, current_process(rdram)) = 0;
        func_8006C740(rdram, ctx);
        ctx->r17 = 0;
    }
    func_800704D8(rdram, ctx);
    if (ctx->r17 != 0) {
        ctx->r4 = current_owner(rdram);
        func_8003E07C(rdram, ctx);
        if (ctx->r2 == 0x8000) {
            call_at(rdram, ctx, ctx->r17);
        }
    }
    if (ctx->r19 != 0) {
        call_at(rdram, ctx, ctx->r19);
    }
    if (ctx->r18 != 0) {
        ctx->r8 = S32(ctx->r18 << 2);
        if (MEM_HU(GameObject::character, current_owner(rdram)) == 30) {
            call_at(rdram, ctx, MEM_W(0, ADD32(specials30, ctx->r8)));
        }
        if (MEM_HU(GameObject::character, current_owner(rdram)) == 31) {
            call_at(rdram, ctx, MEM_W(0, ADD32(specials31, S32(ctx->r18 << 2))));
        }
    }
    Frame::leave(rdram, ctx);
}

// The reaction set-up: the hit counted, the fighter stopped, turned to its
// opponent and its move pushed into its history.
ZRV_FUNC void func_80058014(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    func_8006C684(rdram, ctx);
    ctx->r16 = current_process(rdram);
    MEM_W(GameObject::accel_y, MEM_W(GameProcess::owner, ctx->r16)) = 0;
    if ((MEM_HU(GameProcess::control_bits, ctx->r16) & 0x8) != 0 && MEM_H(0, sequence_cue) != 6) {
        MEM_H(0, round_over) = 1;
    }
    MEM_H(GameProcess::control_bits, ctx->r16) = S32(MEM_HU(GameProcess::control_bits, ctx->r16) | 0x4);
    func_8006D288(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::owner, ctx->r16);
    MEM_W(GameObject::flags, ctx->r8) = S32((U32(MEM_W(GameObject::flags, ctx->r8)) & ~0x1A4u) | 0x18);
    MEM_H(GameProcess::move_slot, ctx->r16) = 0;
    MEM_H(GameProcess::hits_404, ctx->r16) = 0;
    func_8000F9B0(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8006D1CC(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8003DB54(rdram, ctx);
    func_800580D8(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// ---- Move history ----

// The current move_id pushed into its fighter's history, newest first.
ZRV_FUNC void func_800580D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::owner, p) == MEM_W(0, fighter_object_p1) ? S64(move_history_p1) : S64(move_history_p2);
    for (int32_t i = kHistoryLength - 1; i > 0; --i) {
        MEM_H(2 * i, ctx->r8) = MEM_HU(2 * (i - 1), ctx->r8);
    }
    MEM_H(0, ctx->r8) = MEM_HU(GameProcess::move_id, p);
}

// a0 = a move code, recorded as the opponent's move and in its history.
ZRV_FUNC void func_8005769C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::opponent_process, ctx->r16);
    MEM_W(0, process_current) = S32(ctx->r8);
    MEM_H(GameProcess::move_id, ctx->r8) = S32(ctx->r4);
    func_800580D8(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// The reaction routine of the table at 0x800A8D94 that +0x440 names.
ZRV_FUNC void func_800571D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_W(GameProcess::budget, current_process(rdram));
    call_at(rdram, ctx, MEM_W(0, ADD32(kReactionRoutines, S32(ctx->r8 << 2))));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Corner push and push split ----

// a0 = threshold: cornered with at least that many hits in the sequence,
// the attacker slides back.
ZRV_FUNC void func_80056C24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r4 = current_process(rdram);
    func_8006D0AC(rdram, ctx);
    if (ctx->r2 == 0x8000 && MEM_HU(GameProcess::combo_hits, current_process(rdram)) >= ctx->r16) {
        ctx->r4 = MEM_W(GameProcess::opponent_process, current_process(rdram));
        ctx->r5 = S64(slide_back_entry);
        func_8006D3B4(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80057350(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80056C24(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80057370(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    func_80056C24(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The corner push, then the airborne reaction; never returns.
ZRV_FUNC void func_80057768(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_80056C24(rdram, ctx);
    func_80057790(rdram, ctx);
}

ZRV_FUNC void func_80057330(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 1;
    func_8005A16C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = the victim's speed, a1 = the attacker's, a2 = attacker routine or
// 0: cornered, the attacker (reset into a2 when given) is pushed instead.
ZRV_FUNC void func_80058A94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r4 = current_process(rdram);
    func_8006D0AC(rdram, ctx);
    if (ctx->r2 == 0x8000) {
        if (ctx->r18 != 0) {
            ctx->r4 = 0;
            ctx->r5 = ctx->r18;
            func_8006D730(rdram, ctx);
        }
        ctx->r4 = MEM_W(GameProcess::opponent_process, current_process(rdram));
        ctx->r5 = MEM_W(GameProcess::opponent, current_process(rdram));
        ctx->r6 = ctx->r17;
    } else {
        ctx->r4 = current_process(rdram);
        ctx->r5 = current_owner(rdram);
        ctx->r6 = ctx->r16;
    }
    func_8006EBB0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80057308(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0x30000;
    ctx->r5 = 0x30000;
    ctx->r6 = 0;
    func_80058A94(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Freeze check and impact ----

// Returns while the round goes on (result 0 or 3, or this fighter's own
// kind) and bit 0x40 of control_bits is clear; else the fighter freezes
// and parks for good.
ZRV_FUNC void func_80058B18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    if ((MEM_HU(GameProcess::control_bits, p) & 0x40) == 0) {
        ctx->r8 = MEM_HU(0, round_result);
        if (ctx->r8 == 0 || ctx->r8 == 3 || ctx->r8 == MEM_HU(GameProcess::kind, p)) {
            StackFrame<0x18, 0>::leave(rdram, ctx);
            return;
        }
    }
    ctx->r8 = MEM_W(GameProcess::owner, p);
    MEM_W(GameObject::flags, ctx->r8) = S32((U32(MEM_W(GameObject::flags, ctx->r8)) & ~0x10u) | kFrozen);
    func_8006D628(rdram, ctx);
}

ZRV_FUNC void func_80058BA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 6;
    ctx->r5 = 6;
    func_8002A750(rdram, ctx);
    func_8000531C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
