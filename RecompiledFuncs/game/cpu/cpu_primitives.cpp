// The computer fighter's decision primitives: chances by skill level,
// random routine lists, dispatch by character, the move test, the wait
// while the opponent is busy, the per-frame tick that reacts once to each
// new action the opponent announces, the end of a reaction, and tests
// judged from the opponent's side.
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

constexpr int32_t cpu_reaction_tables = int32_t(0x800A96D4);  // word per character
constexpr int32_t cpu_reaction_end_hooks = int32_t(0x800A9754);
constexpr int32_t cpu_routine_table = int32_t(0x800A9264);
constexpr int32_t cpu_level_range = int32_t(0x800A989C);      // u16 per level
constexpr int32_t kFacingTest = int32_t(0x8006CD70);
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;
constexpr uint32_t kBusyCalls = 11;

inline gpr character_of(uint8_t* rdram, gpr object) {
    return MEM_HU(GameObject::character, object);
}

inline gpr own_character(uint8_t* rdram) {
    return character_of(rdram, MEM_W(GameProcess::owner, current_process(rdram)));
}

// The move at `slot` of the character's move list.
inline gpr move_of(uint8_t* rdram, gpr character, gpr slot) {
    const gpr list = MEM_W(0, ADD32(cpu_move_tables, S32(character << 2)));
    return MEM_W(0, ADD32(list, S32((slot & 0xFFFF) << 2)));
}

// One call with the opponent's process current; process_current and the
// own owner word written back after.
template <typename F>
inline void from_opponents_side(uint8_t* __restrict rdram, zrv_context* __restrict ctx, F test) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r16);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, ctx->r16);
    test();
    MEM_W(0, process_current) = S32(ctx->r16);
    MEM_W(GameProcess::owner, ctx->r16) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

}  // namespace

// ---- Chances and lists ----

// a0 = a chance table: the draw at the current level's entry (levels of 10
// and more use entry 7).
ZRV_FUNC void func_80060930(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_H(0, cpu_level);
    if (SIGNED(ctx->r8) >= 10) {
        ctx->r8 = 7;
    }
    ctx->r4 = MEM_HU(0, ADD32(ctx->r4, S32(ctx->r8 << 1)));
    func_8006E50C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = a routine list: one of its routines at random (the first for a
// count of 0), called with a0 = its number; then the action ends.
ZRV_FUNC void func_8006097C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = MEM_HU(2, ctx->r16);
    func_8006E490(rdram, ctx);
    ctx->r4 = ctx->r2 == 0 ? 1 : ctx->r2;
    LOOKUP_FUNC(MEM_W(0, ADD32(ctx->r16, S32(ctx->r4 << 2))))(rdram, ctx);
    ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
    func_8004C13C(rdram, ctx);
}

// a0 = a routine list: with its chance the process continues as its first
// routine; returns when the draw fails.
ZRV_FUNC void func_800609E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = MEM_HU(0, ctx->r16);
    func_8006E50C(rdram, ctx);
    if (ctx->r2 == kYes) {
        restart_current_process(rdram, ctx, MEM_W(4, ctx->r16));
        return;
    }
    Frame::leave(rdram, ctx);
}

// a0 = a character dispatch list (8-byte entries, character -1 ends it).
ZRV_FUNC void func_80060A4C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (ctx->r8 = ctx->r4; MEM_H(0, ctx->r8) != -1; ctx->r8 = ADD32(ctx->r8, 8)) {
        if (MEM_H(0, ctx->r8) == S32(own_character(rdram))) {
            restart_current_process(rdram, ctx, MEM_W(4, ctx->r8));
            return;
        }
    }
}

// Sleeps at least one pass and at most a0 (0: 65536) while the opponent's
// action category is 1 or 2.
ZRV_FUNC void func_80060B0C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        ctx->r16 = SUB32(ctx->r16, 1) & 0xFFFF;
        if (ctx->r16 == 0) {
            break;
        }
        func_80061808(rdram, ctx);
        if (ctx->r2 != kYes) {
            break;
        }
    }
    Frame::leave(rdram, ctx);
}

// ---- The move test and the hand-overs ----

// a0 = a move slot, a1 = a routine: the process continues as a1 when the
// owner's move there fits.
ZRV_FUNC void func_8006116C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r5;
    ctx->r4 = move_of(rdram, own_character(rdram), ctx->r4);
    ctx->r5 = 1;
    func_8003E620(rdram, ctx);
    if (ctx->r2 != kNo) {
        restart_current_process(rdram, ctx, S32(ctx->r16));
        return;
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_800610F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 0;
    ctx->r5 = S64(close_move_entry);
    func_8006116C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006111C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 4;
    ctx->r5 = S64(throw_answer_entry);
    func_8006116C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80061144(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 8;
    ctx->r5 = S64(common_routine22_entry);
    func_8006116C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The process continues as routine a0 of the CPU routine table.
ZRV_FUNC void func_80061B5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restart_current_process(rdram, ctx, MEM_W(0, ADD32(cpu_routine_table, S32((ctx->r4 & 0xFFFF) << 2))));
}

ZRV_FUNC void func_800625FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restart_current_process(rdram, ctx, base_routine);
}

// ---- The per-frame tick and the end of a reaction ----

// Once per frame of an action: after 10 calls without a sleep the sounds
// and a sleep; then, unless the round is decided, the reaction routine of
// the opponent's newly announced action code.
ZRV_FUNC void func_80062714(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r8 = ADD32(MEM_HU(GameProcess::busy, ctx->r16), 1) & 0xFFFF;
    MEM_H(GameProcess::busy, ctx->r16) = S32(ctx->r8);
    if (ctx->r8 >= kBusyCalls) {
        for (int i = 0; i < 3; ++i) {
            ctx->r4 = 0;
            ctx->r5 = 1;
            func_800054A8(rdram, ctx);
        }
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
    ctx->r16 = current_process(rdram);
    if (MEM_HU(0, round_result) != 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    ctx->r8 = MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, ctx->r16));
    if (ctx->r8 == 0 || ctx->r8 == MEM_HU(GameProcess::last_reaction_code, ctx->r16)) {
        Frame::leave(rdram, ctx);
        return;
    }
    MEM_H(GameProcess::last_reaction_code, ctx->r16) = S32(ctx->r8);
    ctx->r9 = MEM_W(0, ADD32(cpu_reaction_tables, S32(own_character(rdram) << 2)));
    ctx->r9 = MEM_W(0, ADD32(ctx->r9, S32((ctx->r8 >> 8) << 2)));
    if (ctx->r9 == 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    ctx->r9 = MEM_W(0, ADD32(ctx->r9, S32((ctx->r8 & 0xFF) << 2)));
    if (ctx->r9 == 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    MEM_W(GameProcess::saved_budget, ctx->r16) = MEM_W(GameProcess::budget, ctx->r16);
    MEM_W(GameProcess::saved_param_table, ctx->r16) = MEM_W(GameProcess::param_table, ctx->r16);
    LOOKUP_FUNC(ctx->r9)(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The end of a reaction: the character's end hook with the alternative
// chance, and budget and param_table back as they were saved.
ZRV_FUNC void func_80062674(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80068428(rdram, ctx);
    if (ctx->r2 == kYes) {
        ctx->r8 = MEM_W(0, ADD32(cpu_reaction_end_hooks, S32(own_character(rdram) << 2)));
        if (ctx->r8 != 0) {
            LOOKUP_FUNC(ctx->r8)(rdram, ctx);
        }
    }
    cpu::decline(rdram);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_8006264C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr p = current_process(rdram);
    MEM_H(GameProcess::control_bits, p) = S32(MEM_HU(GameProcess::control_bits, p) & ~kControlPlayer);
    MEM_H(0, cpu_extra_attacks) = 2;
}

// ---- Tests from the opponent's side ----

// The opponent's current move tested as the opponent.
ZRV_FUNC void func_8006191C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    from_opponents_side(rdram, ctx, [&] {
        const gpr opp = current_process(rdram);
        ctx->r4 = move_of(rdram, character_of(rdram, MEM_W(GameProcess::owner, opp)), MEM_HU(GameProcess::move_slot, opp));
        ctx->r5 = 1;
        func_8003E620(rdram, ctx);
    });
}

ZRV_FUNC void func_80061A7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    from_opponents_side(rdram, ctx, [&] { func_80061B2C(rdram, ctx); });
}

// a0 = a test routine: its answer negated.
ZRV_FUNC void func_80061AFC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    LOOKUP_FUNC(ctx->r4)(rdram, ctx);
    ctx->r2 = ctx->r2 == kYes ? kNo : kYes;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80061604(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = S64(kFacingTest);
    func_80061AFC(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// v0 = the level's distance (the level unclamped).
ZRV_FUNC void func_800639FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = MEM_HU(0, ADD32(cpu_level_range, S32(MEM_H(0, cpu_level) << 1)));
}
