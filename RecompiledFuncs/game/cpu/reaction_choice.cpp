// The computer fighter's reaction choice from its move history and skill
// level, the alternative chance, the end of an action and the routines
// that finish one first, the hand-over of characters 30 and 31 to their
// own routines, the distance test and the opponent-button watch.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kHistoryMatches = 0x42C;
constexpr int32_t repeat_limits = int32_t(0x800A9BF8);
constexpr int32_t reaction_chances = int32_t(0x800A9BE4);
constexpr int32_t kHistoryLength = 6;
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

inline gpr level_entry(uint8_t* rdram, int32_t table) {
    return MEM_HU(0, ADD32(table, S32(MEM_H(0, cpu_level) << 1)));
}

}  // namespace

// ---- The reaction choice ----

// a0 = the opponent's code, a1 = a choice pair {A, B}: B when the history
// holds the code at least the level's limit; else, with the level's
// chance, B or A by the alternative chance, or a decline.
ZRV_FUNC void func_8006844C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    ctx->r4 = ctx->r16;
    func_80068520(rdram, ctx);
    ctx->r16 = MEM_W(kHistoryMatches, current_process(rdram));
    if (U32(ctx->r16) < U32(level_entry(rdram, repeat_limits))) {
        ctx->r4 = level_entry(rdram, reaction_chances);
        func_8006E50C(rdram, ctx);
        if (ctx->r2 == kNo) {
            cpu::decline(rdram);
            Frame::leave(rdram, ctx);
            return;
        }
        ctx->r4 = S64(alternative_chances);
        func_80060930(rdram, ctx);
        ctx->r8 = ctx->r2 == kYes ? MEM_W(4, ctx->r17) : MEM_W(0, ctx->r17);
    } else {
        ctx->r8 = MEM_W(4, ctx->r17);
    }
    LOOKUP_FUNC(ctx->r8)(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// a0 = a code: v0 = 1 when the owner's history holds it, 2 when not; the
// number of entries that do is left in +0x42C.
ZRV_FUNC void func_80068520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r4 = current_owner(rdram);
    func_8005A260(rdram, ctx);
    MEM_W(kHistoryMatches, current_process(rdram)) = 0;
    for (ctx->r17 = 0; SIGNED(ctx->r17) < kHistoryLength; ctx->r17 = ADD32(ctx->r17, 1)) {
        ctx->r4 = ctx->r16;
        func_800685B0(rdram, ctx);
    }
    ctx->r2 = MEM_W(kHistoryMatches, current_process(rdram)) != 0 ? 1 : 2;
    Frame::leave(rdram, ctx);
}

// One step of the scan at scratch_value.
ZRV_FUNC void func_800685B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    ctx->r8 = MEM_W(GameProcess::scratch_value, p);
    if (MEM_HU(0, ctx->r8) == (ctx->r4 & 0xFFFF)) {
        MEM_W(kHistoryMatches, p) = ADD32(MEM_W(kHistoryMatches, p), 1);
    }
    MEM_W(GameProcess::scratch_value, p) = ADD32(ctx->r8, 2);
}

ZRV_FUNC void func_80068428(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = S64(alternative_chances);
    func_80060930(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- The end of an action ----

ZRV_FUNC void func_80068628(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

ZRV_FUNC void func_800685FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80076608(rdram, ctx);
    func_80068628(rdram, ctx);
}

ZRV_FUNC void func_80068278(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 2;
    func_800682A0(rdram, ctx);
}

// a0 = frame period: the owner's animation played to its end marker with
// the per-frame tick (at least one frame), then the action ends.
ZRV_FUNC void func_800682A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameProcess::last_reaction_code, current_process(rdram)) = 0;
    ctx->r4 = ctx->r4 & 0xFFFF;
    func_8000E13C(rdram, ctx);
    do {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        func_8000E184(rdram, ctx);
        func_80062714(rdram, ctx);
    } while (MEM_W(0, MEM_W(GameProcess::anim_cursor, current_process(rdram))) != 0);
    ctx->r4 = current_owner(rdram);
    func_8004C13C(rdram, ctx);
}

// a0 = an index: characters 30 and 31 continue as their own routine there;
// any other character returns.
ZRV_FUNC void func_80068650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_H(GameObject::character, current_owner(rdram));
    ctx->r9 = S32((ctx->r4 & 0xFFFF) << 2);
    if (SIGNED(ctx->r8) == 30) {
        restart_current_process(rdram, ctx, MEM_W(0, ADD32(specials30, ctx->r9)));
    } else if (SIGNED(ctx->r8) == 31) {
        restart_current_process(rdram, ctx, MEM_W(0, ADD32(specials31, ctx->r9)));
    }
}

// ---- Tests ----

// 0x4000 within 128 of the opponent, else 0x8000.
ZRV_FUNC void func_800679E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = SIGNED(fighter_distance(rdram)) <= 128 ? kNo : kYes;
}

// 0x8000 when the opponent is character 0, the owner's player holds button
// 0x40 and the opponent's stamp is at least 72 passes old.
ZRV_FUNC void func_8006835C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current_process(rdram);
    ctx->r2 = kNo;
    if (MEM_HU(GameObject::character, MEM_W(GameProcess::opponent, p)) == 0) {
        ctx->r8 = MEM_HU(GameObject::id, MEM_W(GameProcess::owner, p)) == 1 ? S64(input_p1) : S64(input_p2);
        if ((MEM_HU(0, ctx->r8) & 0x40) != 0) {
            ctx->r4 = MEM_W(GameProcess::opponent, p);
            func_80068400(rdram, ctx);
            ctx->r2 = SIGNED(S32(ctx->r2)) >= 72 ? kYes : kNo;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = a fighter object: v0 = the age of its stamp in the pair 0x80257758.
ZRV_FUNC void func_80068400(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = ctx->r4;
    ctx->r4 = S64(stamps_b);
    func_8006D7E0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80068314(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006835C(rdram, ctx);
    if (ctx->r2 == kYes) {
        ctx->r4 = S64(second_chance);
        func_80060930(rdram, ctx);
        if (ctx->r2 == kYes) {
            func_800601F4(rdram, ctx);
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
