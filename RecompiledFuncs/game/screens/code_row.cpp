// The code screen's row of six symbol slots: building it, raising the
// slots' press flags from the input words and stepping the symbols.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/screens/code_digits.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlotMasks = int32_t(0x800A7518);    // word per slot
constexpr int32_t kSlotFlags = int32_t(0x800A74F0);    // flag address per slot
constexpr int32_t kSlotCount = 6;
constexpr int32_t kStepButton = 0x10001000;  // bit 0x1000 of either player

// Process words.
constexpr int32_t kOwn = 0x418;
constexpr int32_t kLast = 0x41C;
constexpr int32_t kSlotIndex = 0x420;
constexpr int32_t kStep = 0x42C;
constexpr int32_t kCountdown = 0x440;  // the row's frame while it is built
constexpr int32_t kNextX = 0x444;
constexpr int32_t kToCreate = 0x3F4;

// Slot objects.
constexpr int32_t kRowNext = 0x04;
constexpr int32_t kSymbol = 0x42;

}  // namespace

// Shows the low half of the current process's countdown word on object a0.
ZRV_FUNC void func_800365B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_80031578, MEM_HU(kCountdown + 2, current_process(rdram)), S32(ctx->r4));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = current input word, a1 = previous: slot i's flag is raised when its
// masked bits changed and were set in the previous word.
ZRV_FUNC void func_800365E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t now = S32(ctx->r4), before = S32(ctx->r5);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const int32_t mask = MEM_W(4 * i, kSlotMasks);
        if (((now ^ before) & mask) != 0 && (before & mask) != 0) {
            MEM_H(0, MEM_W(4 * i, kSlotFlags)) = 1;
        }
    }
}

// a0 = slot object: when the flag of slot +0x420 is up, its symbol steps by
// +0x42C (wrapping 9 and 0), is stored and gets its image; the slot index
// advances either way.
ZRV_FUNC void func_800366F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = current_process(rdram);
    MEM_W(kOwn, ctx->r17) = S32(ctx->r16);
    const int32_t i = MEM_W(kSlotIndex, ctx->r17);
    if (MEM_H(0, MEM_W(4 * i, kSlotFlags)) != 0) {
        const int32_t n = code_digits::wrap(MEM_H(kSymbol, ctx->r16) + MEM_W(kStep, ctx->r17));
        MEM_H(kSymbol, ctx->r16) = n;
        code_digits::take(rdram, ctx, S32(ctx->r16), i, n,
                          code_digits::marker(n, "func_800366F4", 0x80036788, 0x800F8F80));
    }
    MEM_W(kSlotIndex, ctx->r17) = ADD32(MEM_W(kSlotIndex, ctx->r17), 1);
    Frame::leave(rdram, ctx);
}

// a0 = y: the row's frame (kind 31, 116 x 18, centred on x 159) and six
// slots of symbol 0 behind it, 2 apart; v0 = the frame.
ZRV_FUNC void func_80036878(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r17 = ctx->r4;  // y
    call3(rdram, ctx, func_8006EFA0, 31, 116, 18);
    ctx->r16 = ctx->r2;  // the frame
    MEM_H(GameObject::pos_y, ctx->r16) = S32(ctx->r17);
    call2(rdram, ctx, func_8006C9F8, S32(ctx->r16), 159);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    int32_t p = current_process(rdram);
    MEM_W(kCountdown, p) = S32(ctx->r16);
    MEM_W(kLast, p) = S32(ctx->r16);
    MEM_W(kNextX, p) = ADD32(MEM_H(GameObject::pos_x, ctx->r16), 2);
    MEM_H(kToCreate, p) = kSlotCount;
    do {
        const int32_t record = MEM_W(0, digit_images);
        ctx->r4 = record;
        ctx->r5 = digit_graphics;
        ctx->r6 = 0;
        ctx->r7 = 0;
        MEM_W(0x10, ctx->r29) = 1;
        func_8006DBC8(rdram, ctx);
        ctx->r18 = ctx->r2;  // the slot
        const int32_t image = MEM_W(0, digit_images);
        MEM_W(GameObject::flags, ctx->r18) = MEM_W(GameObject::flags, ctx->r18) | 1;
        MEM_H(GameObject::width, ctx->r18) = MEM_H(SpriteFrame::width, image);
        MEM_H(GameObject::height, ctx->r18) = MEM_H(SpriteFrame::height, image);
        ctx->r4 = MEM_W(GameObject::create_param, ctx->r18);
        ctx->r5 = MEM_W(SpriteFrame::image, image);
        ctx->r6 = MEM_HU(GameObject::resource, ctx->r18);
        ctx->r7 = 1;
        func_80080538(rdram, ctx);
        MEM_H(GameObject::resource, ctx->r18) = S32(ctx->r2);
        call2(rdram, ctx, func_8000126C, S32(ctx->r18), object_list);
        p = current_process(rdram);
        MEM_H(GameObject::pos_x, ctx->r18) = MEM_W(kNextX, p);
        MEM_W(kRowNext, MEM_W(kLast, p)) = S32(ctx->r18);
        MEM_W(kLast, p) = S32(ctx->r18);
        MEM_W(kRowNext, ctx->r18) = 0;
        MEM_W(kNextX, p) = ADD32(MEM_W(kNextX, p), MEM_H(GameObject::frame_w, ctx->r18) + 2);
        MEM_H(kSymbol, ctx->r18) = 0;
        MEM_H(kToCreate, p) = MEM_HU(kToCreate, p) - 1;
    } while (MEM_H(kToCreate, current_process(rdram)) != 0);
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}

// a0 = the row's frame or 0: the step from bit 0x1000 of either player,
// then the six slots behind the frame in order.
ZRV_FUNC void func_80036A2C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ctx->r4 == 0) {
        return;
    }
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    call1(rdram, ctx, func_80033480, kStepButton);
    MEM_W(kSlotIndex, current_process(rdram)) = 0;
    for (ctx->r17 = 0; ctx->r17 < kSlotCount; ctx->r17 = ctx->r17 + 1) {
        ctx->r16 = MEM_W(kRowNext, ctx->r16);
        call1(rdram, ctx, func_800366F4, S32(ctx->r16));
    }
    Frame::leave(rdram, ctx);
}

// Empty.
ZRV_FUNC void func_80036AB0(uint8_t*, zrv_context*) {}
