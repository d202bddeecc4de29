// Tests of the fighter's situation that the game's data tables name by
// address: the buttons its player holds, the time since a move was last
// stamped, the opponent's character and hits, and a jump-over position.
// Each answers 0x8000 (holds) or 0x4000.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Both answers are nonzero, so a caller has to compare v0 with one of them; testing it as true or
// false would take 0x4000 for a yes.
constexpr uint32_t kYes = 0x8000;
constexpr uint32_t kNo = 0x4000;

inline gpr opponent(uint8_t* rdram) {
    return MEM_W(GameProcess::opponent, current_process(rdram));
}

// The hit count is kept in the opponent's process block, while the character below is read from
// its object, so the two helpers follow different pointers.
inline gpr opponent_hits(uint8_t* rdram) {
    return MEM_HU(GameProcess::combo_hits, MEM_W(GameProcess::opponent_process, current_process(rdram)));
}

inline gpr opponent_character(uint8_t* rdram) {
    return MEM_HU(GameObject::character, opponent(rdram));
}

// Ticks since the owner's player stamped the pair.
inline gpr ticks_since(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t pair) {
    // Overwrites a0, a1 and v0, so a caller must have read what it needs from them first. The
    // result is taken as unsigned: a negative one would count as a very long time and meet every
    // minimum.
    ctx->r4 = pair;
    ctx->r5 = current_owner(rdram);
    func_8006D7E0(rdram, ctx);
    return U32(ctx->r2);
}

inline bool holds_exactly(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t buttons) {
    ctx->r4 = current_owner(rdram);
    ctx->r5 = buttons;
    ctx->r6 = buttons;
    func_8004EA64(rdram, ctx);
    return ctx->r2 == kYes;
}

inline bool yes_from(zrv_context* ctx) {
    return ctx->r2 == kYes;
}

// The frame around a test; v0 from `holds`.
template <typename F>
inline void test(uint8_t* __restrict rdram, zrv_context* __restrict ctx, F holds) {
    // A `return false` in a test leaves only the lambda, so the stack frame is still popped. v0 is
    // set after the lambda because the calls inside leave their own answers there.
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const bool r = holds();
    ctx->r2 = r ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80052908(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] { return holds_exactly(rdram, ctx, 0x90); });
}

ZRV_FUNC void func_80052978(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] { return holds_exactly(rdram, ctx, 0xC8); });
}

ZRV_FUNC void func_80052938(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] {
        ctx->r4 = current_process(rdram);
        func_8003E0F8(rdram, ctx);
        if (!yes_from(ctx)) {
            return false;
        }
        func_80052978(rdram, ctx);
        return yes_from(ctx);
    });
}

ZRV_FUNC void func_80052780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] {
        func_80052908(rdram, ctx);
        // The button answer is read before ticks_since replaces v0. With the buttons held, 159
        // ticks fail and 160 pass.
        return yes_from(ctx) && ticks_since(rdram, ctx, cling_stamps) >= 160;
    });
}

// a0 = a stamp pair.
ZRV_FUNC void func_8005281C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] {
        // The pair is still in a0 here and must be used before another call reloads that register.
        // At 96 ticks, 3 hits go on to the button test and 4 refuse.
        if (ticks_since(rdram, ctx, S32(ctx->r4)) < 96 || opponent_character(rdram) == 31 ||
            opponent_hits(rdram) > 3) {
            return false;
        }
        func_80052908(rdram, ctx);
        return yes_from(ctx);
    });
}

// Only supplies the pair; the v0 of func_8005281C passes through unchanged as the answer.
ZRV_FUNC void func_800527D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = fast_stamps;
    func_8005281C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800527F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = slow_stamps;
    func_8005281C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80052894(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] {
        // Unlike func_8005281C this asks for no buttons, and it refuses at the third hit.
        const gpr c = opponent_character(rdram);
        return c != 30 && c != 31 && opponent_hits(rdram) <= 2 && ticks_since(rdram, ctx, shot_stamps) >= 112;
    });
}

// High above the ground, close under an airborne opponent.
ZRV_FUNC void func_80052690(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    test(rdram, ctx, [&] {
        func_80061654(rdram, ctx);
        if (yes_from(ctx)) {
            return false;
        }
        const gpr own = current_owner(rdram);
        // y grows downwards, so this difference is the height: with the floor at 200, a y of 64
        // gives 136 and passes, 65 gives 135 and fails.
        if (MEM_H(0, floor_y) - MEM_H(GameObject::pos_y, own) < 136) {
            return false;
        }
        func_8006CDCC(rdram, ctx);
        if (ctx->r2 == kNo) {
            return false;
        }
        const gpr opp = opponent(rdram);
        const int32_t dx = MEM_H(GameObject::pos_x, own) - MEM_H(GameObject::pos_x, opp);
        const int32_t dy = MEM_H(GameObject::pos_y, own) - MEM_H(GameObject::pos_y, opp);
        // Signs are dropped, so the opponent may be on either side, above or below. Both limits
        // are inclusive: 64 across and 68 down pass, 65 or 69 fail.
        if ((dx < 0 ? -dx : dx) > 64 || (dy < 0 ? -dy : dy) > 68) {
            return false;
        }
        // 1287 is the action code that reaction_entries.cpp names kLandedCode; an opponent in it
        // rules the position out.
        return MEM_HU(GameProcess::action_code, MEM_W(GameProcess::opponent_process, current_process(rdram))) != 1287;
    });
}
