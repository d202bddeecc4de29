// Camera processes: scrolling toward a target, following the two players,
// the vertical follow, and following a watched object.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kBlkFollowed = 0x3CC;
// The watching camera hands over when the action code of the process in
// +0x3D0 is no longer its word +0x3D4.
constexpr int32_t kBlkWatched = 0x3D0;
constexpr int32_t kBlkWatchedCode = 0x3D4;
constexpr int32_t kBlkY1 = 0x438;
constexpr int32_t kBlkY2 = 0x43C;
constexpr int32_t kNear = 6;
constexpr int32_t kLeftMargin = 32;
constexpr int32_t kRightMargin = 287;

inline gpr current_block(uint8_t* rdram) {
    return MEM_W(0, process_current);
}

inline void sleep_frame(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
}

// Scrolls toward the x a0; within 6 pixels stops and gives v0 = 1.
void scroll_toward(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = SUB32(ctx->r4, MEM_H(0, view_x));
    if (SIGNED(ctx->r8) >= -kNear && SIGNED(ctx->r8) <= kNear) {
        func_8000AEE4(rdram, ctx);
        ctx->r2 = 1;
        return;
    }
    if (SIGNED(ctx->r8) > 0) {
        func_8000B1AC(rdram, ctx);
    } else {
        func_8000B14C(rdram, ctx);
    }
    ctx->r2 = 0;
}

// Scrolls so that the screen x range [a0, a1] stays between the margins:
// one way while a0 is less than 32 pixels right of the camera and the
// camera is above its left limit, the other while a1 is more than 287
// pixels right of it and the camera is below its right limit, else stops.
void follow(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_H(0, view_x);
    if (SIGNED(SUB32(ctx->r4, ctx->r8)) < kLeftMargin && SIGNED(ctx->r8) > SIGNED(MEM_H(0, arena_left))) {
        ctx->r4 = 1;
        func_8000BA94(rdram, ctx);
    } else if (SIGNED(SUB32(ctx->r5, ctx->r8)) > kRightMargin && SIGNED(ctx->r8) < SIGNED(MEM_H(0, arena_right))) {
        ctx->r4 = 0;
        func_8000BA94(rdram, ctx);
    } else {
        func_8000AEE4(rdram, ctx);
    }
}

// A target camera's start: the camera's y at the stage's base line, no
// vertical speed; then for ever a sleep of one frame and `step`.
template <typename Step>
void run_for_ever(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Step step) {
    MEM_W(0, view_y) = S32(U32(MEM_H(0, second_line)) << 16);
    MEM_W(0, scroll_speeds) = 0;
    for (;;) {
        sleep_frame(rdram, ctx);
        step(rdram, ctx);
    }
}

}  // namespace

// Camera process: scrolls toward the x the starter left in its block
// (+0x41C, low half), stopping within 6 pixels of it; never returns.
ZRV_FUNC void func_8000AF50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    run_for_ever(rdram, ctx, [](uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
        ctx->r4 = MEM_H(GameProcess::anim_cursor + 2, current_block(rdram));
        func_8000AFBC(rdram, ctx);
    });
}

// One step toward the x a0; v0 = 1 when reached.
ZRV_FUNC void func_8000AFBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    scroll_toward(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Camera process (the view control): scrolls back toward the left limit,
// stopping within 6 pixels of it; never returns. Reading: its camera step
// is func_8000B0AC, which scrolls or stops.
ZRV_FUNC void func_8000B058(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    run_for_ever(rdram, ctx, func_8000B0AC);
}

// One step toward the left limit (halfword at 0x802576EC); v0 = 1 when
// reached.
ZRV_FUNC void func_8000B0AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r4 = MEM_H(0, arena_left);
    scroll_toward(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Scrolls toward smaller x while the camera is above its left limit,
// otherwise stops.
ZRV_FUNC void func_8000B14C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if (SIGNED(MEM_H(0, view_x)) > SIGNED(MEM_H(0, arena_left))) {
        ctx->r4 = 1;
        func_8000BA94(rdram, ctx);
    } else {
        func_8000AEE4(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Scrolls toward larger x while the camera is below its right limit,
// otherwise stops.
ZRV_FUNC void func_8000B1AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if (SIGNED(MEM_H(0, view_x)) < SIGNED(MEM_H(0, arena_right))) {
        ctx->r4 = 0;
        func_8000BA94(rdram, ctx);
    } else {
        func_8000AEE4(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// Camera process: every frame sleeps one frame, keeps the two players
// between the margins (the leftmost against the left one, the rightmost
// against the right one) and runs the vertical follow.
ZRV_FUNC void func_8000B20C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::enter(rdram, ctx);
    for (;;) {
        sleep_frame(rdram, ctx);
        ctx->r16 = MEM_H(0x14, MEM_W(0, fighter_object_p1));
        ctx->r17 = MEM_H(0x14, MEM_W(0, fighter_object_p2));
        ctx->r4 = SIGNED(ctx->r16) < SIGNED(ctx->r17) ? ctx->r16 : ctx->r17;
        ctx->r5 = SIGNED(ctx->r16) < SIGNED(ctx->r17) ? ctx->r17 : ctx->r16;
        follow(rdram, ctx);
        func_8000B488(rdram, ctx);
    }
}

// The epilogue after func_8000B20C's endless loop.
ZRV_FUNC void func_8000B470(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 2>::leave(rdram, ctx);
}

// Vertical follow: the camera's y moves by the mean change of the two
// players' y since the last frame (kept at +0x438 and +0x43C).
ZRV_FUNC void func_8000B488(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = current_block(rdram);
    ctx->r9 = MEM_W(0x18, MEM_W(0, fighter_object_p1));
    ctx->r10 = MEM_W(0x18, MEM_W(0, fighter_object_p2));
    ctx->r11 = ADD32(SUB32(ctx->r9, MEM_W(kBlkY1, ctx->r8)), SUB32(ctx->r10, MEM_W(kBlkY2, ctx->r8)));
    ctx->r11 = S32(SIGNED(ctx->r11) >> 1);
    MEM_W(0, view_y) = ADD32(MEM_W(0, view_y), ctx->r11);
    MEM_W(kBlkY1, ctx->r8) = S32(ctx->r9);
    MEM_W(kBlkY2, ctx->r8) = S32(ctx->r10);
}

// Camera process following the object at +0x3CC. When the action code of
// the process in +0x3D0 differs from the word +0x3D4, the process continues
// as the players' camera process func_8000B20C: its block (record + 8) is
// set for a fresh start and handed to the process exec.
ZRV_FUNC void func_8000B600(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        ctx->r8 = current_block(rdram);
        ctx->r9 = MEM_HU(GameProcess::action_code, MEM_W(kBlkWatched, ctx->r8));
        if (U32(ctx->r9) != U32(MEM_W(kBlkWatchedCode, ctx->r8))) {
            restart_current_process(rdram, ctx, int32_t(0x8000B20C));
            return;
        }
        ctx->r4 = MEM_H(0x14, MEM_W(kBlkFollowed, ctx->r8));
        ctx->r5 = ctx->r4;
        follow(rdram, ctx);
        sleep_frame(rdram, ctx);
    }
}
