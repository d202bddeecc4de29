// Single sparks placed at packed offsets from a fighter's object, a piece
// that slides down to the floor, and rows of dropped pieces that land and
// then continue in a routine picked by number.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/effects/spark_steps.h"
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kRingProcess = 256;
constexpr int32_t kRingBurstEntry = int32_t(0x8002C320);
constexpr int32_t kRingSparkEntry = int32_t(0x8002C1F0);
constexpr int32_t kDropEntry = int32_t(0x8002B618);
constexpr int32_t kSlideScript = int32_t(0x800DB8C0);
constexpr int32_t kSlidePalettes = int32_t(0x800A5510);
constexpr int32_t kSlideOwnPalette = int32_t(0x800B96F8);
constexpr int32_t kProcRoutineIndex = 0x3CC;
constexpr int32_t kProcSecondOffset = 0x444;

void ring_spark(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t offset) {
    MEM_W(kProcOffset, current(rdram)) = offset;
    func_8002C1C0(rdram, ctx);
}

}  // namespace

// Dropped pieces: 18 pieces from three frames at the fighter, all going on
// in routine 5 once landed.
ZRV_FUNC void func_8002B458(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcOffset, current(rdram)) = own_object(rdram);
    sounds(rdram, ctx, 0, 1);
    shake(rdram, ctx, 10, 16);
    const struct {
        int32_t count, holder;
    } rows[] = {{8, int32_t(0x800EB2B8)}, {7, int32_t(0x800EB2F0)}, {3, int32_t(0x800EB328)}};
    for (const auto& row : rows) {
        ctx->r4 = row.count;
        ctx->r5 = 5;
        ctx->r6 = row.holder;
        func_8002B4E8(rdram, ctx);
    }
    end_process(rdram, ctx);
}

// a0 = count n (at least 1: it is counted down before it is tested),
// a1 = routine number, a2 = holder of the frame record: n pieces at the
// object in +0x440, each with a process 513 of its own.
ZRV_FUNC void func_8002B4E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint16_t count = uint16_t(ctx->r4);
    const int32_t routine = S32(ctx->r5) & 0xFFFF;
    const int32_t holder = S32(ctx->r6);
    do {
        const gpr piece = object_from_frame(rdram, ctx, MEM_W(0, holder), drop_object_word, 0);
        const gpr at = MEM_W(kProcOffset, current(rdram));
        MEM_H(0x14, piece) = MEM_H(0x14, at);
        MEM_H(0x18, piece) = MEM_H(0x18, at);
        call2(rdram, ctx, func_8000126C, piece, object_list);
        start(rdram, ctx, kSparkProcess, kDropEntry);
        if (S32(ctx->r2) != 0) {
            MEM_W(kProcRoutineIndex, ctx->r2) = routine;
            MEM_W(GameProcess::anim_cursor, ctx->r2) = holder;
        }
    } while (--count != 0);
}

// Dropped piece: a short wait, a drift sideways and the fall to a line a
// little above the floor, then its routine.
ZRV_FUNC void func_8002B618(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, random_up_to(rdram, ctx, 8));
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y) - random_up_to(rdram, ctx, 5) - 17;
    call1(rdram, ctx, func_8006E4DC, 0x19999);
    MEM_W(0x0C, own_object(rdram)) = S32(ctx->r2);
    MEM_W(kProcSecondOffset, current(rdram)) = 13926;
    func_8002F678(rdram, ctx);
    func_8002F61C(rdram, ctx);
}

// Spark ring: four sparks and two bursts 33 ticks apart.
ZRV_FUNC void func_8002C0F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shake(rdram, ctx, 6, 10);
    start(rdram, ctx, kRingProcess, kRingBurstEntry);
    ring_spark(rdram, ctx, 0x400000);
    ring_spark(rdram, ctx, 0x300030);
    sleep(rdram, ctx, 19);
    start(rdram, ctx, kRingProcess, kRingBurstEntry);
    ring_spark(rdram, ctx, 0x400030);
    ring_spark(rdram, ctx, 0x200000);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002C1C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start(rdram, ctx, kRingProcess, kRingSparkEntry);
    sleep(rdram, ctx, 7);
}

// The spark of the ring, made as the spark process makes its own.
ZRV_FUNC void func_8002C1F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    play_spark(rdram, ctx);
}

ZRV_FUNC void func_8002C320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    burst_at(rdram, ctx, own_object(rdram), int32_t(0x800A5B24));
    end_process(rdram, ctx);
}

// Sliding drop: after a short wait a piece placed on the object at the
// offset in +0x444 slides down until it is within 10 of the floor.
ZRV_FUNC void func_8002C368(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The piece is kept in s0 across the sleeps.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    MEM_H(GameProcess::kind, current(rdram)) = kSparkProcess;
    sleep(rdram, ctx, 15 + random_up_to(rdram, ctx, 8));
    const gpr object = own_object(rdram);
    MEM_W(kProcOffset, current(rdram)) = object;
    MEM_W(GameProcess::anim_cursor, current(rdram)) = kSlideScript;
    ctx->r16 = object_from_frame(rdram, ctx, MEM_W(0, kSlideScript), scatter_image_word, 0);
    call2(rdram, ctx, func_8006E02C, ctx->r16, object);
    const int32_t offset = MEM_W(kProcSecondOffset, current(rdram));
    ctx->r4 = ctx->r16;
    ctx->r5 = int16_t(offset);
    ctx->r6 = offset >> 16;
    func_8000DD3C(rdram, ctx);
    MEM_H(0x1C, ctx->r16) = 100;
    call2(rdram, ctx, func_8000126C, ctx->r16, object_list);
    kind_palette(rdram, ctx, object, ctx->r16, kSlidePalettes, kSlideOwnPalette);
    call1(rdram, ctx, func_8000E59C, 5);
    call1(rdram, ctx, func_8000E13C, 6);
    MEM_W(0x10, ctx->r16) = 55705;
    for (;;) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const int32_t y = MEM_H(0x18, ctx->r16);
        MEM_W(0x10, ctx->r16) = ADD32(MEM_W(0x10, ctx->r16), 20889);
        if (y >= MEM_H(0, floor_y) - 10) {
            break;
        }
    }
    func_8000D1A4(rdram, ctx);
    MEM_W(0x10, ctx->r16) = 0;
    MEM_W(0x0C, ctx->r16) = 0;
    call1(rdram, ctx, func_8000E59C, 5);
    end_process(rdram, ctx);
}
