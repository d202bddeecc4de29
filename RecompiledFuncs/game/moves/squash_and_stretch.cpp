// Squash and stretch: a shower of spark pieces, then the opponent's figure
// wobbles, squeezed, stretched and released in width and in height, kept
// centred and on its bottom line.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/moves/action_steps.h"

using namespace recompiled::game;
using namespace recompiled::game::act;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kScale = 0x4C;
constexpr int32_t kUnscaled = 0x01000100;
constexpr int32_t kRounds = 0x434;
constexpr int32_t kSparkId = 29;
constexpr int32_t kSparkPiece = int32_t(0x8002CF24);

// The wobble keeps x0, y0, R, the shake ticks, the depth and the increment
// in s0-s5, the step and the phase's increment in s6-s7 and the scale pair
// in a local word at sp + 0x18.
using WobbleFrame = StackFrame<0x40, 8>;
constexpr int32_t kPair = 0x18;

int16_t half_of(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool vertical) {
    const uint32_t pair = U32(MEM_W(kPair, ctx->r29));
    return int16_t(vertical ? pair >> 16 : pair);
}
void set_half(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool vertical, int32_t c) {
    const uint32_t pair = U32(MEM_W(kPair, ctx->r29));
    MEM_W(kPair, ctx->r29) = S32(vertical ? (pair & 0xFFFF) | (uint32_t(c) << 16) : (pair & 0xFFFF0000u) | (uint32_t(c) & 0xFFFF));
}

// One wobble tick: the pair stored, the image kept centred and on its
// bottom line, a sleep; then c moved by the step and the step grown.
template <bool vertical, int sign>
void wobble_tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr o = object(rdram);
    const int32_t pair = MEM_W(kPair, ctx->r29);
    MEM_W(kScale, o) = pair;
    MEM_W(GameProcess::anim_cursor, self(rdram)) = pair;
    const gpr frame = ctx->r18;
    call1(rdram, ctx, func_80023F2C, S32(frame));
    MEM_H(0x14, object(rdram)) = S32(ctx->r16) - (int16_t(ctx->r2) - MEM_H(SpriteFrame::width, frame)) / 2;
    call1(rdram, ctx, func_80023F8C, S32(frame));
    MEM_H(0x18, object(rdram)) = S32(ctx->r17) + MEM_H(SpriteFrame::height, frame) - int16_t(ctx->r2);
    sleep(rdram, ctx, 1);
    set_half(rdram, ctx, vertical, half_of(rdram, ctx, vertical) + sign * S32(ctx->r22));
    ctx->r22 = ADD32(ctx->r22, ctx->r23);
}

void shakes(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool vertical, int32_t amount, int32_t count) {
    pieces::shake(rdram, ctx, object(rdram), vertical ? 0 : amount, vertical ? amount : 0, count,
                  S32(ctx->r19) & 0xFFFF);
}

template <bool vertical>
void wobble(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    WobbleFrame::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    ctx->r17 = int16_t(ctx->r5);
    ctx->r18 = S32(ctx->r6);
    ctx->r19 = S32(ctx->r7) & 0xFFFF;
    ctx->r20 = int16_t(MEM_W(0x40 + 0x10, ctx->r29));
    ctx->r21 = int16_t(MEM_W(0x40 + 0x14, ctx->r29));
    MEM_W(kPair, ctx->r29) = kUnscaled;
    voice(rdram, ctx, 9);
    ctx->r22 = 0;
    ctx->r23 = ctx->r21;
    while (half_of(rdram, ctx, vertical) > 256 - S32(ctx->r20)) {
        wobble_tick<vertical, -1>(rdram, ctx);
    }
    sound(rdram, ctx, 36);
    shakes(rdram, ctx, vertical, 6, 2);
    ctx->r22 = 0;
    ctx->r23 = ADD32(ctx->r21, ctx->r21);
    while (half_of(rdram, ctx, vertical) < 256 + S32(ctx->r20)) {
        wobble_tick<vertical, 1>(rdram, ctx);
    }
    sound(rdram, ctx, 37);
    shakes(rdram, ctx, vertical, 5, 3);
    ctx->r22 = 0;
    ctx->r23 = vertical ? 2 : S32(ctx->r21);
    while (half_of(rdram, ctx, vertical) > 256) {
        wobble_tick<vertical, -1>(rdram, ctx);
    }
    MEM_H(0x14, object(rdram)) = S32(ctx->r16);
    MEM_H(0x18, object(rdram)) = S32(ctx->r17);
    MEM_W(kPair, ctx->r29) = kUnscaled;
    WobbleFrame::leave(rdram, ctx);
}

// A wobble of the figure kept in s0-s2 (x0, y0, R).
void wobble_call(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f, int32_t ticks, int32_t depth, int32_t increment) {
    ctx->r4 = S32(ctx->r16);
    ctx->r5 = S32(ctx->r17);
    ctx->r6 = S32(ctx->r18);
    ctx->r7 = ticks;
    MEM_W(0x10, ctx->r29) = depth;
    MEM_W(0x14, ctx->r29) = increment;
    f(rdram, ctx);
}

}  // namespace

// a0 = x0, a1 = y0, a2 = frame record, a3 = shake ticks, sp+0x10 = depth,
// sp+0x14 = increment: the wobble of the horizontal scale.
ZRV_FUNC void func_8001B604(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wobble<false>(rdram, ctx);
}

// The same for the vertical scale; its release grows the step by 2.
ZRV_FUNC void func_8001B8F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    wobble<true>(rdram, ctx);
}

// The opponent wobbles seven times with decreasing strength.
ZRV_FUNC void func_8001BBD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // x0, y0 and R are kept in s0-s2 across the wobbles.
    Frame::enter(rdram, ctx);
    func_8006E0EC(rdram, ctx);
    func_8000F9B0(rdram, ctx);
    sleep(rdram, ctx, 4);
    pieces::set_flags(rdram, object(rdram), 0, 0x80);
    ctx->r16 = MEM_H(0x14, object(rdram));
    ctx->r17 = MEM_H(0x18, object(rdram));
    const uint32_t kind = MEM_HU(0x38, object(rdram));
    if (kind == 7 || kind == 8 || kind == 14) {
        call2(rdram, ctx, func_8000DA0C, 7, 37);
        MEM_W(GameProcess::anim_cursor, self(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, self(rdram)), -4);
    } else {
        call2(rdram, ctx, func_8000DA0C, 0, 37);
    }
    ctx->r18 = ADD32(MEM_W(0x58, object(rdram)), MEM_W(0, MEM_W(GameProcess::anim_cursor, self(rdram))));
    wobble_call(rdram, ctx, func_8001B604, 2, 96, 5);
    wobble_call(rdram, ctx, func_8001B8F0, 2, 96, 5);
    wobble_call(rdram, ctx, func_8001B604, 1, 128, 12);
    wobble_call(rdram, ctx, func_8001B8F0, 1, 128, 12);
    wobble_call(rdram, ctx, func_8001B604, 1, 72, 8);
    wobble_call(rdram, ctx, func_8001B8F0, 1, 72, 8);
    wobble_call(rdram, ctx, func_8001B604, 1, 128, 11);
    sound(rdram, ctx, 36);
    sound(rdram, ctx, 37);
    helper(rdram, ctx, 24);
    mark_hit(rdram, object(rdram));
    idle(rdram, ctx);
}

// The spark shower: 30 rounds of nine spark pieces, then the opponent's
// wobble.
ZRV_FUNC void func_8001BE70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    ctx->r16 = object(rdram);  // kept in s0
    func_80026E34(rdram, ctx);
    MEM_H(0x38, ctx->r16) = 18;
    animation(rdram, ctx, 0, 13);
    run(rdram, ctx, 5);
    MEM_H(0x38, ctx->r16) = 22;
    for (MEM_W(kRounds, self(rdram)) = 30; MEM_W(kRounds, self(rdram)) != 0;
         MEM_W(kRounds, self(rdram)) = ADD32(MEM_W(kRounds, self(rdram)), -1)) {
        character_sound(rdram, ctx, 3, 2);
        for (ctx->r17 = 3; ctx->r17 != 0; ctx->r17 = ctx->r17 - 1) {  // s1 counts across the sleeps
            start(rdram, ctx, kSparkId, kSparkPiece);
            start(rdram, ctx, kSparkId, kSparkPiece);
            start(rdram, ctx, kSparkId, kSparkPiece);
            sleep(rdram, ctx, 2);
        }
    }
    helper(rdram, ctx, 30);
    sound(rdram, ctx, 0);
    sound(rdram, ctx, 1);
    sleep(rdram, ctx, 10);
    mark_hit(rdram, ctx->r16);
    call2(rdram, ctx, func_8006D45C, kSparkId, 0xFFFF);
    call2(rdram, ctx, func_8005A570, kSparkId, 0xFFFF);
    sleep(rdram, ctx, 80);
    opponent_runs(rdram, ctx, int32_t(0x8001BBD8));
    sleep(rdram, ctx, 320);
    func_80026FC4(rdram, ctx);
    idle(rdram, ctx);
}
