// The computer fighter's reaction entries: each hands the opponent's code
// and its own choice pair to the reaction choice; a few test the
// opponent's move, the distance, the skill level or the own code first,
// and decline when the test fails or the chosen routine returns.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kShortChoice = int32_t(0x800A9B50);
constexpr int32_t kMoveChoice = int32_t(0x800A9B48);
constexpr int32_t kEdgeChoice = int32_t(0x800A9B58);
constexpr int32_t kCodeChoice = int32_t(0x800A9B60);
constexpr int32_t kLateChoice = int32_t(0x800A9B7C);
constexpr int32_t kRollAway = int32_t(0x80061244);
constexpr uint32_t kThrowCode = 777;
constexpr uint32_t kLandedCode = 1287;

inline void entry(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    choose(rdram, ctx, pair);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

inline gpr own_code(uint8_t* rdram) {
    return MEM_HU(GameProcess::action_code, current_process(rdram));
}

// The opponent's current move, judged from its side, fits.
inline bool opponent_move_fits(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006191C(rdram, ctx);
    return ctx->r2 != kNo;
}

}  // namespace

// ---- Plain entries: the choice with a pair of their own ----

// Every plain entry and its choice pair.
#define ZRV_PLAIN_REACTION_ENTRIES(X)                                                                   \
    X(func_80063C84, 0x800A98C4) X(func_80063F9C, 0x800A98EC) X(func_80063FD0, 0x800A98F4)              \
    X(func_8006402C, 0x800A98FC) X(func_80064110, 0x800A9904) X(func_800641FC, 0x800A990C)              \
    X(func_800642E0, 0x800A9914) X(func_80064458, 0x800A991C) X(func_8006456C, 0x800A9924)              \
    X(func_80064638, 0x800A992C) X(func_800646DC, 0x800A9934) X(func_80064974, 0x800A993C)              \
    X(func_80064AC0, 0x800A9944) X(func_8006599C, 0x800A99FC) X(func_800665DC, 0x800A9AE0)              \
    X(func_800666B0, 0x800A9AE8) X(func_800667FC, 0x800A9AF0) X(func_800668E8, 0x800A9AF8)              \
    X(func_800669A0, 0x800A9B00) X(func_800669D4, 0x800A9B08) X(func_80066A50, 0x800A9B10)              \
    X(func_80066BFC, 0x800A9B18) X(func_80066C90, 0x800A9B20) X(func_80066D38, 0x800A9B28)              \
    X(func_80066D6C, 0x800A9B30) X(func_80066DC0, 0x800A9B38) X(func_80067204, 0x800A9B40)              \
    /* the character routines' entries */                                                            \
    X(func_800637D0, 0x800A9884) X(func_80063804, 0x800A988C) X(func_800638E4, 0x800A9894)              \
    X(func_80063A1C, 0x800A98B4) X(func_80063B44, 0x800A98BC)

#define ZRV_DEFINE_ENTRY(name, pair)                          \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        entry(rdram, ctx, int32_t(pair));                      \
    }
ZRV_PLAIN_REACTION_ENTRIES(ZRV_DEFINE_ENTRY)
#undef ZRV_DEFINE_ENTRY

// ---- Entries with a test of their own ----

ZRV_FUNC void func_80067330(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (opponent_move_fits(rdram, ctx)) {
        choose(rdram, ctx, kMoveChoice);
    } else {
        decline(rdram);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Near the opponent the choice; a choice that returns is declined too.
ZRV_FUNC void func_800673DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 77) {
        choose(rdram, ctx, kShortChoice);
    }
    decline_and_leave(rdram, ctx);
}

// An opponent with its back near an edge gets the jump at it.
ZRV_FUNC void func_8006745C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (!opponent_move_fits(rdram, ctx)) {
        decline_and_leave(rdram, ctx);
        return;
    }
    func_80061A7C(rdram, ctx);
    if (ctx->r2 == kYes) {
        func_80060424(rdram, ctx);
    }
    choose(rdram, ctx, kEdgeChoice);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80067584(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800676BC(rdram, ctx);
    choose(rdram, ctx, kCodeChoice);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Above level 1, while the own code is a throw's, the throw's answer by
// distance (neither returns); otherwise returns at once.
ZRV_FUNC void func_800676BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (level(rdram) <= 1 || own_code(rdram) != kThrowCode) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 57) {
        func_800601F4(rdram, ctx);
    } else {
        func_8006069C(rdram, ctx);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Above level 2, while landing or throwing, away from the edge; then the
// choice when the opponent's move fits; a choice that returns is declined.
ZRV_FUNC void func_80067748(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (level(rdram) > 2 && (own_code(rdram) == kLandedCode || own_code(rdram) == kThrowCode)) {
        func_800677E4(rdram, ctx);
    }
    func_8006191C(rdram, ctx);
    if (ctx->r2 == kYes) {
        choose(rdram, ctx, kLateChoice);
    }
    decline_and_leave(rdram, ctx);
}

ZRV_FUNC void func_800677E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80061B2C(rdram, ctx);
    continue_as(rdram, ctx, ctx->r2 == kYes ? kRollAway : jump_away_entry);
}
