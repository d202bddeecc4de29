// The common tail of reactions that knock a fighter down: the fall, the
// two knockdown forms, the get-up with the player's quick get-up, the
// landing replay and the backward player.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kFallAnimation = 30;
constexpr int32_t kGetUpPeriods = int32_t(0x800A8D9C);  // u16 per character
constexpr int32_t kQuickGetUp = 4;
constexpr int32_t kFirmGetUp = 34;  // cannot be cut short
constexpr uint32_t kButtonDown = 0x4000;
constexpr uint32_t kButtonUp = 0x1000;
constexpr int32_t kComputerGetUp = int32_t(0x80060D8C);

inline void sleep_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    ctx->r4 = n;
    func_8005A88C(rdram, ctx);
}

inline gpr buttons(uint8_t* rdram) {
    return MEM_HU(0, MEM_W(GameProcess::input_ptr, current_process(rdram)));
}

inline void select_animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr animation) {
    ctx->r4 = 0;
    ctx->r5 = animation;
    func_8000F910(rdram, ctx);
}

// Back to the player's routine with the resume code; never returns.
inline void resume_player(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t code) {
    MEM_H(GameProcess::resume_code, current_process(rdram)) = code;
    restart_current_process(rdram, ctx, player_routine);
}

}  // namespace

// Straight down to the floor, then the plain knockdown.
ZRV_FUNC void func_80058728(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 0>::enter(rdram, ctx);
    MEM_W(GameProcess::tick_hook, current_process(rdram)) = 0;
    ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
    ctx->r5 = 0;
    ctx->r6 = 0;
    ctx->r7 = 0x6CCC;
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = kFallAnimation;
    func_8006EC50(rdram, ctx);
    func_80058780(rdram, ctx);
}

// Impact, the landing segment at 4 ticks a frame, 3 passes, get-up 33.
ZRV_FUNC void func_80058780(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80058BA0(rdram, ctx);
    ctx->r4 = kFallAnimation;
    func_8000D12C(rdram, ctx);
    ctx->r4 = 4;
    func_8000DB98(rdram, ctx);
    sleep_frames(rdram, ctx, 3);
    ctx->r4 = 33;
    func_800587FC(rdram, ctx);
}

// Impact, the landing once at 3 ticks a frame, 4 passes, get-up 33.
ZRV_FUNC void func_800587C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80058BA0(rdram, ctx);
    ctx->r4 = 3;
    ctx->r5 = 1;
    func_80058C78(rdram, ctx);
    sleep_frames(rdram, ctx, 4);
    ctx->r4 = 33;
    func_800587FC(rdram, ctx);
}

// a0 = ticks a frame, a1 = repeats (0: 65536): the landing segment of
// animation 30 played a1 times.
ZRV_FUNC void func_80058C78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r4 = kFallAnimation;
    func_8000D12C(rdram, ctx);
    MEM_W(GameProcess::param_table, current_process(rdram)) = MEM_W(GameProcess::anim_cursor, current_process(rdram));
    do {
        MEM_W(GameProcess::anim_cursor, current_process(rdram)) = MEM_W(GameProcess::param_table, current_process(rdram));
        ctx->r4 = ctx->r16;
        func_8000DB98(rdram, ctx);
        ctx->r17 = SUB32(ctx->r17, 1) & 0xFFFF;
    } while (ctx->r17 != 0);
    Frame::leave(rdram, ctx);
}

// a0 = the get-up animation (33, or 34 that no button cuts short). A
// computer fighter goes to its own get-up; a player holding down rises at
// once; else the animation plays, cut short by down or up.
ZRV_FUNC void func_800587FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    MEM_W(GameProcess::param_table, current_process(rdram)) = kGetUpPeriods;
    func_80058B18(rdram, ctx);
    func_8003DACC(rdram, ctx);
    func_8006C3B0(rdram, ctx);
    func_8006CD44(rdram, ctx);
    if (ctx->r2 == 0x4000) {
        restart_current_process(rdram, ctx, kComputerGetUp);
        return;
    }
    if ((buttons(rdram) & kButtonDown) != 0) {
        func_8006C3B0(rdram, ctx);
        select_animation(rdram, ctx, kQuickGetUp);
        func_8000D244(rdram, ctx);
        ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
        func_8000D408(rdram, ctx);
        resume_player(rdram, ctx, 18);
        return;
    }
    func_80053AE8(rdram, ctx);
    select_animation(rdram, ctx, ctx->r16);
    ctx->r8 = MEM_HU(GameObject::character, MEM_W(GameProcess::owner, current_process(rdram)));
    ctx->r4 = MEM_HU(0, ADD32(kGetUpPeriods, S32(ctx->r8 << 1)));
    func_8000E13C(rdram, ctx);
    for (;;) {
        func_8000E184(rdram, ctx);
        if (MEM_W(0, MEM_W(GameProcess::anim_cursor, current_process(rdram))) == 0) {
            sleep_frames(rdram, ctx, 2);
            ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
            func_8004C13C(rdram, ctx);
            return;
        }
        if (ctx->r16 != kFirmGetUp) {
            ctx->r8 = buttons(rdram);
            if ((ctx->r8 & (kButtonDown | kButtonUp)) != 0) {
                ctx->r17 = (ctx->r8 & kButtonDown) != 0 ? 17 : 16;
                func_8000F9B0(rdram, ctx);
                resume_player(rdram, ctx, S32(ctx->r17));
                return;
            }
        }
        sleep_frames(rdram, ctx, 1);
    }
}

// a0 = ticks a frame, a1 = animation: its first segment played backwards
// from the second-to-last frame to the first.
ZRV_FUNC void func_80058BCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r5 = S32(int16_t(ctx->r5));
    ctx->r4 = 0;
    func_8000F910(rdram, ctx);
    MEM_W(GameProcess::budget, current_process(rdram)) = SUB32(MEM_W(GameProcess::anim_cursor, current_process(rdram)), 4);
    func_8000D244(rdram, ctx);
    MEM_W(GameProcess::anim_cursor, current_process(rdram)) = SUB32(MEM_W(GameProcess::anim_cursor, current_process(rdram)), 4);
    do {
        ctx->r4 = MEM_W(GameProcess::owner, current_process(rdram));
        func_8000D408(rdram, ctx);
        sleep_frames(rdram, ctx, S32(ctx->r16));
        MEM_W(GameProcess::anim_cursor, current_process(rdram)) = SUB32(MEM_W(GameProcess::anim_cursor, current_process(rdram)), 8);
    } while (MEM_W(GameProcess::anim_cursor, current_process(rdram)) != MEM_W(GameProcess::budget, current_process(rdram)));
    Frame::leave(rdram, ctx);
}
