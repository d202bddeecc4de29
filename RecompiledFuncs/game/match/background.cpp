// The scrolling background: the scroll step and its per-frame routine, and
// the rows copied from the source image into the row buffer.
#include "game/common/game_addresses.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;

namespace {

constexpr int32_t kScrollOn = int32_t(0x80257736);
constexpr int32_t kScrollOffset = int32_t(0x80257744);  // 16.16
constexpr int32_t kSpeedPointer = int32_t(0x8012C65C);
constexpr int32_t kScrollRoutine = int32_t(0x8025776C);
constexpr int32_t kTop = int32_t(0x8025774C);
constexpr int32_t kRows = int32_t(0x80257754);
constexpr int32_t kRowStep = int32_t(0x8025773C);
constexpr int32_t kSourceImage = int32_t(0x8012C650);
constexpr int32_t kRowBuffer = int32_t(0x80156D10);
constexpr int32_t kRowBytes = 320;
constexpr int32_t kSourceRowBytes = 960;

}  // namespace

// Scrolling background. "While the halfword at 0x80257736 is set" is read
// as a test once per frame: the step runs when it is set. No rows are
// copied while no background image is loaded (source word 0, as from power
// on until the first scene set-up): they would be read through address 0.
ZRV_FUNC void func_80001B40(uint8_t* rdram, zrv_context* ctx) {
    using Frame = StackFrame<0x30, 5>;
    Frame::enter(rdram, ctx);
    if (MEM_H(0, kScrollOn) != 0) {
        ctx->r8 = MEM_W(0, MEM_W(0, kSpeedPointer));
        MEM_W(0, kScrollOffset) = SUB32(MEM_W(0, kScrollOffset), ctx->r8);
        ctx->r9 = MEM_W(0, kScrollRoutine);
        LOOKUP_FUNC(ctx->r9)(rdram, ctx);
    }
    if (SUB32(MEM_H(0, kTop), MEM_H(0, kCameraY)) <= 240 && MEM_W(0, kSourceImage) != 0) {
        ctx->r16 = MEM_W(0, kScrollOffset);                 // offset of row k
        ctx->r17 = MEM_W(0, kSourceImage);                  // source row k
        ctx->r18 = S64(kRowBuffer);                         // buffer row k
        ctx->r19 = ADD32(MEM_H(0, kRows), 12);              // rows left
        for (; SIGNED(ctx->r19) > 0; ctx->r19 = ADD32(ctx->r19, -1)) {
            ctx->r4 = ctx->r18;
            ctx->r5 = SUB32(ctx->r17, S32(SIGNED(ctx->r16) >> 16));
            ctx->r6 = kRowBytes;
            func_80093D50(rdram, ctx);
            ctx->r16 = ADD32(ctx->r16, MEM_W(0, kRowStep));
            ctx->r17 = ADD32(ctx->r17, kSourceRowBytes);
            ctx->r18 = ADD32(ctx->r18, kRowBytes);
        }
    }
    Frame::leave(rdram, ctx);
}
