// The computer fighter's responses chosen without a draw: by the distance
// to the opponent, its height against its current move, an arena edge or
// another process of a kind; and the three tests that look for those
// processes.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/cpu/cpu_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::cpu;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kMoveReach = 0x2;
constexpr int32_t kMoveHeight = 0x6;
constexpr int32_t kWatcherKind = 518;
constexpr int32_t kShotKindsTest = int32_t(0x80066460);
constexpr int32_t kCloseAttack = int32_t(0x80060424);
constexpr int32_t kIdleWait = int32_t(0x800612B0);

inline void approach_then(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames, int32_t limit) {
    ctx->r4 = frames;
    ctx->r5 = limit;
    func_8005EC4C(rdram, ctx);
}

}  // namespace

// ---- Tests ----

// Another process of kind 518, left in scratch_value (0 when none).
ZRV_FUNC void func_800647E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr found = find_other_process(rdram, ctx, kWatcherKind);
    MEM_W(GameProcess::scratch_value, current_process(rdram)) = S32(found);
    ctx->r2 = found != 0 ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x4000 only when the kind-518 process watches this owner from more than
// 64 away; within 64 the parameter table is cleared.
ZRV_FUNC void func_80064824(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800647E8(rdram, ctx);
    const gpr p = current_process(rdram);
    const gpr found = MEM_W(GameProcess::scratch_value, p);
    ctx->r2 = kYes;
    if (found != 0 && MEM_W(GameProcess::opponent, found) == MEM_W(GameProcess::owner, p)) {
        const gpr apart = abs32(SUB32(MEM_H(GameObject::pos_x, current_owner(rdram)), MEM_H(GameObject::pos_x, MEM_W(GameProcess::owner, found))));
        if (SIGNED(apart) > 64) {
            ctx->r2 = kNo;
        } else {
            MEM_W(GameProcess::param_table, p) = 0;
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// 0x8000 while another process of kind 516 (player 2) or 517 exists.
ZRV_FUNC void func_80066460(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const uint32_t kind = MEM_HU(GameObject::id, current_owner(rdram)) == 2 ? 516 : 517;
    ctx->r2 = find_other_process(rdram, ctx, kind) != 0 ? kYes : kNo;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// ---- Responses ----

// The opponent's y with its current move's two offsets, as a 16-bit sum,
// against the owner's height: below it declines, else the pose.
ZRV_FUNC void func_80063CB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    const gpr opp = MEM_W(GameProcess::opponent_process, current_process(rdram));
    const gpr move = move_record(rdram, MEM_HU(GameObject::character, MEM_W(GameProcess::owner, opp)), MEM_HU(GameProcess::move_slot, opp));
    ctx->r16 = S64(int16_t(MEM_H(GameObject::pos_y, MEM_W(GameProcess::opponent, current_process(rdram))) + MEM_H(kMoveReach, move) +
                           MEM_H(kMoveHeight, move)));
    ctx->r4 = current_owner(rdram);
    func_8000DE80(rdram, ctx);
    if (SIGNED(ctx->r16) < SIGNED(ctx->r2)) {
        decline_and_leave<Frame>(rdram, ctx);
        return;
    }
    func_80061204(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80063EC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    two_calls(rdram, ctx, func_80061144, func_80063EF0);
}

ZRV_FUNC void func_80063EF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    approach_then(rdram, ctx, 64, 51);
    func_80060344(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80064060(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    continue_as(rdram, ctx, distance(rdram) < 102 ? kCloseAttack : jump_at_near_entry);
}

ZRV_FUNC void func_80064144(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006111C(rdram, ctx);
    continue_as(rdram, ctx, distance(rdram) < 153 ? kIdleWait : projectile_guard_entry);
}

ZRV_FUNC void func_80064230(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    continue_as(rdram, ctx, distance(rdram) < 102 ? kIdleWait : projectile_guard_entry);
}

// The close-guard ladder, the distance measured afresh at each step.
ZRV_FUNC void func_8006448C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 153) {
        approach_then(rdram, ctx, 64, 51);
        func_800606E4(rdram, ctx);
        return;
    }
    if (distance(rdram) > 192) {
        func_80060520(rdram, ctx);
        return;
    }
    if (!yes(rdram, ctx, func_80061B2C)) {
        func_8005F618(rdram, ctx);
        return;
    }
    func_8005FF38(rdram, ctx);
    ctx->r4 = 0;
    func_80076DA0(rdram, ctx);
}

ZRV_FUNC void func_80064610(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    two_calls(rdram, ctx, func_8006111C, func_800612B0);
}

ZRV_FUNC void func_80064748(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (distance(rdram) < 166) {
        func_8005F1C0(rdram, ctx);
    }
    if (distance(rdram) < 192) {
        func_80060520(rdram, ctx);
    }
    func_80064B2C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80065C48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    approach_with_budget(rdram, ctx, 48, 57);
    func_80061144(rdram, ctx);
    func_80060734(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80065C84(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    approach_with_budget(rdram, ctx, 48, 55);
    ctx->r4 = 48;
    ctx->r5 = air_test_entry;
    func_8005FEB4(rdram, ctx);
    func_8006028C(rdram, ctx);
    StackFrame<0x20, 0>::leave(rdram, ctx);
}

// The air-check ladder.
ZRV_FUNC void func_80065F78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    if (distance(rdram) > 88) {
        func_8005F1C0(rdram, ctx);
        return;
    }
    approach_with_budget(rdram, ctx, 48, 51);
    if (!yes(rdram, ctx, func_8006CDCC)) {
        func_8005E4D4(rdram, ctx);
        return;
    }
    if (opponent_rise(rdram) < 13) {
        func_800606E4(rdram, ctx);
        return;
    }
    func_80060608(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The character's attack code: a single attack (bit 15 clear) continues as
// its routine; none or a list waits for the shots to clear first.
ZRV_FUNC void func_800663E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = MEM_H(0, ADD32(attack_codes_a, S32(own_character(rdram) << 1)));
    if (SIGNED(ctx->r4) >= 0) {
        func_80076F70(rdram, ctx);
        return;
    }
    func_80066430(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_80066430(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = 128;
    ctx->r5 = kShotKindsTest;
    func_8005FEB4(rdram, ctx);
    func_8005F1C0(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The level ladder: from level 2 a far opponent gets attack choice B.
ZRV_FUNC void func_80067238(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if (yes(rdram, ctx, func_8005F5F0)) {
        if (distance(rdram) < 102) {
            func_80060424(rdram, ctx);
        }
        if (distance(rdram) > 166) {
            func_8005F478(rdram, ctx);
        }
    } else if (distance(rdram) < 102) {
        func_80060424(rdram, ctx);
    }
    func_80061204(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

ZRV_FUNC void func_800674E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    continue_as(rdram, ctx, yes(rdram, ctx, func_80061A7C) ? pose_entry : kCloseAttack);
}
