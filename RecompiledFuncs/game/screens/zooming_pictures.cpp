// Pictures kept in an overlay: once the shared overlay area is free, the
// overlay is loaded and its picture grows from a third of its size in the
// middle of the screen, flashes between two palettes, plays its closing
// animation and frees the area again.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/game_addresses.h"
#include "game/screens/overlay_area.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "game/effects/spark_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kPictureFrame = int32_t(0x803E1568);
constexpr int32_t kPictureProcess = 258;
constexpr int32_t kFlashPalettes[2] = {int32_t(0x800BDA60), int32_t(0x800BDAA4)};
constexpr int32_t kProcHeight = 0x440;
constexpr int32_t kProcWidth = 0x444;
constexpr uint32_t kThirdSize = 0x03000300;
constexpr uint32_t kFullSize = 0x01000100;
constexpr uint32_t kZoomStep = 0x00200020;
constexpr uint32_t kCentringBreak = 0x8002DF2C;  // no address of its own: the function's

void show_when_free(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t overlay, int32_t sound, int32_t object_word) {
    wait_and_load_overlay(rdram, ctx, overlay);
    ctx->r4 = sound;
    ctx->r5 = kPictureFrame;
    ctx->r6 = framebuffer_end;
    ctx->r7 = object_word;
    func_8002DD38(rdram, ctx);
}

// The guest's signed division, truncated to 16 bits; a zero divisor or
// -2^31 / -1 reaches the break.
int16_t centring_quotient(gpr dividend, int16_t divisor) {
    uint64_t lo = 0, hi = 0;
    DIV(dividend, gpr(int64_t(divisor)), &lo, &hi);
    if (divisor == 0 || (S32(dividend) == INT32_MIN && divisor == -1)) {
        do_break(kCentringBreak);
    }
    return int16_t(lo);
}

}  // namespace

ZRV_FUNC void func_8002DBAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    show_when_free(rdram, ctx, 4, 0, int32_t(0x803E3554));
}

ZRV_FUNC void func_8002DC30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    show_when_free(rdram, ctx, 5, 21, int32_t(0x803E461C));
}

ZRV_FUNC void func_8002DCB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    show_when_free(rdram, ctx, 6, 22, int32_t(0x803E489C));
}

// a0 = sound (0: none), a1 = frame record, a2 = closing script, a3 = word
// for the picture's +0x5C: the zoom in 16 passes from 0x300 to 0x120, six
// palette flashes, the closing animation; then the area is free. Never
// returns.
ZRV_FUNC void func_8002DD38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The closing script, the picture, the scale and the flash count are
    // kept in s0-s3 across the sleeps.
    StackFrame<0x30, 4>::enter(rdram, ctx);
    const int32_t sound = S32(ctx->r4);
    const gpr frame = ctx->r5;
    ctx->r16 = S32(ctx->r6);
    const gpr object_word = ctx->r7;
    MEM_H(GameProcess::kind, current(rdram)) = kPictureProcess;
    MEM_W(kProcWidth, current(rdram)) = MEM_HU(SpriteFrame::width, frame) << 8;
    MEM_W(kProcHeight, current(rdram)) = MEM_HU(SpriteFrame::height, frame) << 8;
    ctx->r17 = object_from_frame(rdram, ctx, frame, object_word, 0);
    MEM_W(0x24, ctx->r17) = MEM_W(0x24, ctx->r17) | 1;
    MEM_H(0x18, ctx->r17) = 61;
    call2(rdram, ctx, func_8006C9F8, ctx->r17, 159);
    ctx->r18 = S32(kThirdSize);
    MEM_W(0x4C, ctx->r17) = S32(ctx->r18);
    call2(rdram, ctx, func_8000126C, ctx->r17, object_list);
    if (sound != 0) {
        call2(rdram, ctx, func_800054A8, sound, 0);
    }
    do {
        MEM_W(0x4C, ctx->r17) = S32(ctx->r18);
        call2(rdram, ctx, func_8002DF2C, ctx->r17, ctx->r18);
        sleep(rdram, ctx, 1);
        ctx->r18 = SUB32(ctx->r18, kZoomStep);
    } while (U32(ctx->r18) != kFullSize);
    // Six rounds of the two flash palettes.
    for (ctx->r19 = 0; ctx->r19 < 12; ctx->r19 = ctx->r19 + 1) {
        call2(rdram, ctx, func_8006D5DC, kFlashPalettes[ctx->r19 & 1], ctx->r17);
        sleep(rdram, ctx, 4);
    }
    MEM_H(0, fighters_ready) = 1;
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r16);
    call1(rdram, ctx, func_8000E59C, 3);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, ctx->r17));
    call2(rdram, ctx, func_80001730, ctx->r17, object_list);
    free_overlay_area(rdram);
    end_process(rdram, ctx);
}

// a0 = object, a1 = scale word: the object centred on (159, 79) for the
// picture size in +0x440 (height) and +0x444 (width).
ZRV_FUNC void func_8002DF2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = ctx->r4;
    const uint32_t scale = uint32_t(ctx->r5);
    const int16_t qx = centring_quotient(MEM_W(kProcWidth, current(rdram)), int16_t(scale));
    MEM_H(0x14, object) = 159 - (qx >> 1);
    const int16_t qy = centring_quotient(MEM_W(kProcHeight, current(rdram)), int16_t(scale >> 16));
    MEM_H(0x18, object) = 79 - (qy >> 1);
}
