// The previews of the selection screen: each selector's preview process
// shows the value under its cursor as an object made from the value's data
// block, slides it in while the screen opens, and gives it the alternate
// palette while player 1's choice is its value.
#include <cstdio>

#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/screens/selection_screen.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::selection;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPreviewRoutine = int32_t(0x80008258);
constexpr uint32_t kAlternateOn = 0x40;
constexpr uint32_t kApplyPalette = 0x20;
constexpr int32_t kSlide = 76;
constexpr int32_t kSlideSpeed = 0x30000;
constexpr int32_t kShown = 2;

using PreviewFrame = StackFrame<0x28, 3>;

}  // namespace

// Replaces the selector's preview: the old one's object and block go, a
// new preview process starts for the selector's entry.
ZRV_FUNC void func_800081A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(kSelPreview, current_process(rdram));
    // A preview without an object of its own has nothing to free.
    ctx->r17 = preview_object(rdram, ctx->r16);
    if (ctx->r17 != 0) {
        call1(rdram, ctx, func_8000F3D8, MEM_HU(GameObject::character, ctx->r17));
    }
    ctx->r18 = current_process(rdram);
    MEM_W(0, process_current) = S32(ctx->r16);
    func_8006D288(rdram, ctx);
    MEM_W(0, process_current) = S32(ctx->r18);
    if (ctx->r17 != 0) {
        call1(rdram, ctx, func_8005A488, MEM_W(GameObject::owner, ctx->r17));
        call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, ctx->r17));
        call2(rdram, ctx, func_80001730, S32(ctx->r17), object_list);
    }
    call2(rdram, ctx, func_8005A380, 1, kPreviewRoutine);
    MEM_W(kSelEntry, ctx->r2) = MEM_W(kSelEntry, ctx->r16);
    MEM_W(kSelPreview, current_process(rdram)) = S32(ctx->r2);
    call1(rdram, ctx, func_8005A488, S32(ctx->r16));
    Frame::leave(rdram, ctx);
}

// Preview process: the object of the value under the cursor, slid in
// while the screen opens, then the palette watch.
ZRV_FUNC void func_80008258(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    PreviewFrame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r18 = MEM_W(kSelEntry, ctx->r16);
    MEM_H(GameProcess::kind, ctx->r16) = MEM_HU(kEntryPreviewId, ctx->r18);
    MEM_H(GameProcess::control_bits, ctx->r16) = MEM_HU(GameProcess::control_bits, ctx->r16) & 0xF5FF;
    call2(rdram, ctx, func_800084E8, MEM_HU(0, MEM_W(kEntryChoice, ctx->r18)), 281);
    if (ctx->r2 == 0) {
        std::fprintf(stderr, "selection screen: no data block for value %u; the preview stays empty\n",
                     unsigned(MEM_HU(0, MEM_W(kEntryChoice, ctx->r18))));
        MEM_W(GameProcess::owner, ctx->r16) = 0;
        func_8006D628(rdram, ctx);
        return;
    }
    ctx->r17 = ctx->r2;
    MEM_H(GameObject::sort_key, ctx->r17) = MEM_HU(kEntryPreviewDepth, ctx->r18);
    MEM_H(GameObject::pos_x, ctx->r17) = MEM_HU(kEntryPreviewX, ctx->r18);
    MEM_H(GameObject::id, ctx->r17) = MEM_HU(kEntryPreviewId, ctx->r18);
    if (S32(MEM_W(kEntryInput, ctx->r18)) == input_p2) {
        call1(rdram, ctx, func_8000E374, S32(ctx->r17));
    }
    MEM_W(GameProcess::attached, ctx->r16) = 0;
    MEM_W(GameProcess::opponent, ctx->r16) = S32(ctx->r17);
    MEM_W(GameProcess::opponent_process, ctx->r16) = S32(ctx->r16);
    func_8000FAC0(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r17) = MEM_H(GameObject::pos_y, ctx->r17) + MEM_H(kEntryPreviewDy, ctx->r18);
    MEM_H(GameProcess::floor, ctx->r16) = MEM_H(GameObject::pos_y, ctx->r17);
    func_8000E184(rdram, ctx);

    if (MEM_H(0, entering) == 0) {
        ctx->r18 = MEM_H(GameObject::pos_x, ctx->r17);  // where it comes to rest
        if (S32(ctx->r18) < MEM_H(0, view_x) + 159) {
            MEM_H(GameObject::pos_x, ctx->r17) = S32(ctx->r18) - kSlide;
            MEM_W(GameObject::vel_x, ctx->r17) = kSlideSpeed;
        } else {
            MEM_H(GameObject::pos_x, ctx->r17) = S32(ctx->r18) + kSlide;
            MEM_W(GameObject::vel_x, ctx->r17) = -kSlideSpeed;
        }
        for (;;) {
            sleep_ticks(rdram, ctx, 1);
            func_8000E184(rdram, ctx);
            const int32_t x = MEM_H(GameObject::pos_x, ctx->r17);
            if (MEM_W(GameObject::vel_x, ctx->r17) > 0 ? x >= S32(ctx->r18) : x <= S32(ctx->r18)) {
                break;
            }
        }
        MEM_W(GameObject::vel_x, ctx->r17) = 0;
        MEM_W(GameObject::vel_y, ctx->r17) = 0;
        MEM_H(GameObject::pos_x, ctx->r17) = S32(ctx->r18);
    }

    for (;;) {
        do {
            sleep_ticks(rdram, ctx, 1);
            func_8000E184(rdram, ctx);
        } while (MEM_HU(GameObject::id, ctx->r17) != kShown);
        const uint32_t v = MEM_HU(GameObject::character, ctx->r17);
        const uint32_t k = MEM_HU(0, choice_p1);
        const uint32_t flags = U32(MEM_W(GameObject::flags, ctx->r17));
        int32_t table = 0;
        if ((flags & kAlternateOn) == 0 && v == k) {
            MEM_W(GameObject::flags, ctx->r17) = S32(flags | kAlternateOn);
            table = other_banks;
        } else if ((flags & kAlternateOn) != 0 && v != k) {
            MEM_W(GameObject::flags, ctx->r17) = S32(flags & ~kAlternateOn);
            table = normal_palettes;
        }
        if (table != 0) {
            call2(rdram, ctx, func_8006D5DC, MEM_W(0, ADD32(table, 4 * S32(v))), S32(ctx->r17));
            MEM_H(GameProcess::control_bits, ctx->r16) = MEM_HU(GameProcess::control_bits, ctx->r16) | kApplyPalette;
        }
    }
}

// The preview process's epilogue, which no path reaches.
ZRV_FUNC void func_800084C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    PreviewFrame::leave(rdram, ctx);
}

// v0 = the preview object of value a0 at view_x + a1 (s16) in the current
// process, or 0 when the value's data block cannot be had.
ZRV_FUNC void func_800084E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5;
    call2(rdram, ctx, func_8000F52C, S32(ctx->r16), SUB32(MEM_HU(GameProcess::kind, current_process(rdram)), 1));
    if (ctx->r2 == 0) {
        Frame::leave(rdram, ctx);
        return;
    }
    call3(rdram, ctx, func_8006DA5C, S32(ctx->r2), ADD32(ctx->r2, 0x100), 1);
    ctx->r18 = current_process(rdram);
    MEM_W(GameProcess::budget, ctx->r18) = S32(ctx->r2);
    const gpr o = MEM_W(GameProcess::owner, ctx->r18);
    MEM_W(GameObject::owner, o) = MEM_W(GameProcess::budget, ctx->r18);
    MEM_H(GameObject::character, o) = S32(ctx->r16);
    func_8000F978(rdram, ctx);
    ctx->r16 = MEM_W(GameProcess::owner, ctx->r18);
    MEM_H(GameObject::pos_x, ctx->r16) = MEM_H(0, view_x) + int16_t(ctx->r17);
    MEM_H(GameProcess::control_bits, ctx->r18) = MEM_HU(GameProcess::control_bits, ctx->r18) | kApplyPalette;
    func_8000F9B0(rdram, ctx);
    call2(rdram, ctx, func_8000126C, S32(ctx->r16), object_list);
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}
