// The scene's layers: one pass culls the objects that have left a layer's
// window and lets the map code place those that have come into it; the
// arena's layer process runs the pass on a fixed beat. Also the four small
// callbacks of the command scripts that read the script's position and value.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Walks the layer table and, for each layer that is on, builds a window around the layer's
// position, unlinks the objects outside it and hands the same window to func_80009A00.
// func_80009748 repeats that pass with a sleep between turns and never returns. The script
// callbacks take no part in this; what they share with one another is script_pointer and
// script_value.
constexpr int32_t layer_table = int32_t(0x800A3280);  // 20-byte entries
struct LayerEntry { static constexpr int32_t size = 20; };
constexpr int32_t kMapEnd = -1;
constexpr int32_t kLayerOff = 1;

// Layer object fields.
constexpr int32_t kObjMask = 0x04;
constexpr int32_t kObjBits = 0x20;

constexpr int32_t script_pointer = int32_t(0x8014C3CC);
constexpr int32_t script_value = int32_t(0x8014C3C4);
constexpr int32_t kScriptJumpFlag = int32_t(0x802576CA);
constexpr int32_t kScriptJumpTarget = int32_t(0x803F7A08);

// The pass's frame: the map call's fifth argument at +0x10, the window's
// minimum {y, x} at +0x18 and maximum at +0x1C.
using PassFrame = StackFrame<0x28, 1>;
constexpr int32_t kFifthArg = 0x10;
constexpr int32_t kWindowMin = 0x18;
constexpr int32_t kWindowMax = 0x1C;

using CullFrame = StackFrame<0x28, 4>;

}  // namespace

ZRV_FUNC void func_800097A4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    PassFrame::enter(rdram, ctx);
    for (ctx->r16 = layer_table; S32(ctx->r16) != layer_table_end; ctx->r16 = ADD32(ctx->r16, LayerEntry::size)) {
        ctx->r8 = MEM_W(0, MEM_W(16, ctx->r16));
        if (S32(ctx->r8) == kMapEnd) {
            break;
        }
        if (S32(ctx->r8) == kLayerOff) {
            continue;
        }
        ctx->r9 = MEM_H(0, MEM_W(12, ctx->r16));   // x
        ctx->r10 = MEM_H(0, MEM_W(8, ctx->r16));   // y
        // The margin is 64 across but only 6 up and down. With x = 100, screen_left 0 and
        // screen_right 320 the window runs from 36 to 484.
        MEM_H(kWindowMin + 2, ctx->r29) = S32(ctx->r9) + S32(MEM_HU(0, screen_left)) - 64;
        MEM_H(kWindowMax + 2, ctx->r29) = S32(ctx->r9) + S32(MEM_HU(0, screen_right)) + 64;
        MEM_H(kWindowMin, ctx->r29) = S32(ctx->r10) + S32(MEM_HU(0, screen_top)) - 6;
        MEM_H(kWindowMax, ctx->r29) = S32(ctx->r10) + S32(MEM_HU(0, screen_bottom)) + 6;
        ctx->r4 = MEM_W(4, ctx->r16);
        ctx->r5 = ADD32(ctx->r29, kWindowMin);
        ctx->r6 = ADD32(ctx->r29, kWindowMax);
        func_800098EC(rdram, ctx);
        // func_800098EC reuses r4 for its own calls, so the list address is loaded again.
        ctx->r4 = MEM_W(4, ctx->r16);
        ctx->r5 = MEM_W(0, MEM_W(16, ctx->r16));
        ctx->r6 = MEM_W(0, ctx->r16);
        ctx->r7 = ADD32(ctx->r29, kWindowMin);
        MEM_W(kFifthArg, ctx->r29) = ADD32(ctx->r29, kWindowMax);
        func_80009A00(rdram, ctx);
    }
    PassFrame::leave(rdram, ctx);
}

ZRV_FUNC void func_800098EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    CullFrame::enter(rdram, ctx);
    // The list head stands in as the first predecessor, so unlinking the first object needs no
    // case of its own.
    ctx->r16 = ctx->r4;  // the predecessor's link word
    ctx->r18 = ctx->r5;
    ctx->r19 = ctx->r6;
    for (;;) {
        ctx->r17 = MEM_W(GameObject::link, ctx->r16);
        if (ctx->r17 == 0) {
            break;
        }
        const int32_t x = MEM_H(GameObject::pos_x, ctx->r17);
        const int32_t y = MEM_H(GameObject::pos_y, ctx->r17);
        const int32_t right = int16_t(x + MEM_HU(GameObject::width, ctx->r17));
        const int32_t bottom = int16_t(y + MEM_HU(GameObject::height, ctx->r17));
        // An object that only touches the edge stays: with a left bound of 36, a right edge of 36
        // is kept and 35 is culled.
        const bool out = x > MEM_H(2, ctx->r19) || y > MEM_H(0, ctx->r19) || right < MEM_H(2, ctx->r18) ||
                         bottom < MEM_H(0, ctx->r18);
        if (!out) {
            ctx->r16 = ctx->r17;
            continue;
        }
        ctx->r8 = MEM_W(kObjMask, ctx->r17);
        MEM_W(0, ctx->r8) = S32(MEM_W(0, ctx->r8) & ~MEM_W(kObjBits, ctx->r17));
        if (MEM_HU(GameObject::palette, ctx->r17) != 0) {
            ctx->r4 = MEM_HU(GameObject::palette, ctx->r17);
            func_80002C14(rdram, ctx);
        }
        ctx->r4 = MEM_HU(GameObject::resource, ctx->r17);
        func_800806E8(rdram, ctx);
        // The successor must be read before the object's link is reused for the free list. r16
        // does not move, so the next turn tests that successor.
        MEM_W(GameObject::link, ctx->r16) = MEM_W(GameObject::link, ctx->r17);
        MEM_W(GameObject::link, ctx->r17) = MEM_W(0, object_free_list);
        MEM_W(0, object_free_list) = S32(ctx->r17);
    }
    CullFrame::leave(rdram, ctx);
}

ZRV_FUNC void func_80009748(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // On big-endian memory this word store puts 8 in the halfword at 0x442, the sleep count used
    // below. That halfword is read again on every turn, so a changed value takes effect at the
    // next sleep.
    MEM_W(0x440, current_process(rdram)) = 8;
    for (;;) {
        func_800097A4(rdram, ctx);
        sleep_ticks(rdram, ctx, MEM_H(0x442, current_process(rdram)));
    }
}

ZRV_FUNC void func_80009688(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, script_pointer);
    // The script word holds an address, and the value is the halfword found there.
    MEM_W(0, script_pointer) = ADD32(ctx->r8, 4);
    MEM_H(0, script_value) = MEM_H(0, MEM_W(0, ctx->r8));
}

ZRV_FUNC void func_800096B4(uint8_t* rdram, zrv_context*) {
    MEM_H(0, script_value) = MEM_H(0, view_y);
}

ZRV_FUNC void func_800096CC(uint8_t* rdram, zrv_context*) {
    const int32_t s = MEM_H(0, freeze_level);
    // Levels 3, 4 and 7 upwards hold the follower still. At other levels each call adds the speed
    // once more, so the call rate sets the movement.
    if (s < 3 || s == 5 || s == 6) {
        MEM_H(0, shake_follower) = S32(MEM_H(0, shake_follower)) + S32(MEM_H(0, scroll_speeds));
    }
    MEM_H(0, script_value) = MEM_H(0, shake_follower);
}

ZRV_FUNC void func_80009724(uint8_t* rdram, zrv_context*) {
    // The flag stays set here, so each call jumps again until it is cleared elsewhere.
    if (MEM_H(0, kScriptJumpFlag) != 0) {
        MEM_W(0, script_pointer) = kScriptJumpTarget;
    }
}
