// Screen fades and palette animation, run as game processes: the palette
// fade and palette-script processes, the white fade-in, the brightness and
// flicker processes, the fade-out and cross-fade sequences and the script
// starters.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSlotCount = 94;
constexpr int32_t kExceptions = int32_t(0x800A172C);
constexpr int32_t kFlickerList = int32_t(0x800A15BC);
constexpr uint32_t kEndMark = 0xFFFF;
constexpr int32_t kColours = 256;

// Process kinds: the palette processes and the other fade processes.
constexpr int32_t kKindFade = 281;
constexpr int32_t kKindPalette = 257;

// Words of a fade or palette process's block.
constexpr int32_t kFadePalette = 0x418;   // palette processes: the slot's palette address
constexpr int32_t kFadeFrames = 0x418;    // the palette fade: frames per step
constexpr int32_t kFadeSlot = 0x41C;
constexpr int32_t kFadeStep = 0x41C;      // brightness processes: the step
constexpr int32_t kFadeValue = 0x440;     // the fade's value; its low half: the colour of 0x80002868
constexpr int32_t kFadeList = 0x444;      // fade list or palette script

// The processes build a palette in their frame, in the form the update
// queue reads: the source's count word, then its 256 colours.
using ColourFrame = StackFrame<0x228, 2>;
constexpr int32_t kColourBuffer = 0x18;

inline void sleep_frames(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t frames) {
    ctx->r4 = frames;
    func_8005A88C(rdram, ctx);
}

inline void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, uint32_t routine) {
    ctx->r4 = kind;
    ctx->r5 = S64(S32(routine));
    func_8005A380(rdram, ctx);
}

// The palette script a1 over every palette in use but the listed ones.
inline void palette_script(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t exceptions, uint32_t script) {
    ctx->r4 = S64(exceptions);
    ctx->r5 = S64(S32(script));
    func_80002498(rdram, ctx);
}

inline void show_screen(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, screen_ready) = 1;
    ctx->r4 = 0;
    func_80093DF0(rdram, ctx);
}

// The brightness process with the step 2048.
inline void start_brightness(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start_process(rdram, ctx, kKindPalette, 0x80002708);
    MEM_W(kFadeStep, ctx->r2) = 2048;
}

// The process 0x80002868 with the step 2048 and the current fade colour
// as its word +0x440, whose low half is the colour it fades to.
inline void start_brightening(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    start_process(rdram, ctx, kKindPalette, 0x80002868);
    MEM_W(kFadeStep, ctx->r2) = 2048;
    MEM_W(kFadeValue, ctx->r2) = S32(MEM_HU(0, fade_colour));
}

// a0 frames, then the caller's epilogue.
inline void wait_then_return(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr frames) {
    ctx->r4 = frames;
    func_80002200(rdram, ctx);
}

inline uint32_t clamp_channel(int32_t c) {
    return c < 0 ? 0u : c > 31 ? 31u : uint32_t(c);
}

// The palette a1 (count word, then colours) into a0: the count word as it
// is, each 5-bit channel of the 256 colours through `op` and clamped to
// 0..31, the flag bit kept.
template <typename Op>
inline void map_channels(uint8_t* __restrict rdram, zrv_context* __restrict ctx, Op op) {
    MEM_W(0, ctx->r4) = MEM_W(0, ctx->r5);
    for (ctx->r10 = 4; S32(ctx->r10) < 4 + kColours * 2; ctx->r10 = ADD32(ctx->r10, 2)) {
        const uint32_t c = MEM_HU(0, ADD32(ctx->r5, ctx->r10));
        const uint32_t r = clamp_channel(op(int32_t((c >> 11) & 31)));
        const uint32_t g = clamp_channel(op(int32_t((c >> 6) & 31)));
        const uint32_t b = clamp_channel(op(int32_t((c >> 1) & 31)));
        MEM_H(0, ADD32(ctx->r4, ctx->r10)) = S32(r << 11 | g << 6 | b << 1 | (c & 1));
    }
}

}  // namespace

// Starts a palette fade for slot a0: a1 frames per step, the value a2 (all
// three low 16 bits) and the fade list a3, in the block's words +0x41C,
// +0x418, +0x440 and +0x444. v0 = the process's block.
ZRV_FUNC void func_80001DA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    start_process(rdram, ctx, kKindFade, 0x80001DF4);
    MEM_W(kFadeSlot, ctx->r2) = S32(ctx->r16 & 0xFFFF);
    MEM_W(kFadeFrames, ctx->r2) = S32(ctx->r17 & 0xFFFF);
    MEM_W(kFadeValue, ctx->r2) = S32(ctx->r18 & 0xFFFF);
    MEM_W(kFadeList, ctx->r2) = S32(ctx->r19);
    Frame::leave(rdram, ctx);
}

// Fade process: one faded copy of the slot's palette per step of its fade
// list, queued for the slot, then its frames per step; ends at the end mark.
ZRV_FUNC void func_80001DF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ColourFrame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, process_current);
    ctx->r17 = MEM_W(kFadeSlot, ctx->r16);
    if (SIGNED(ctx->r17) >= kSlotCount) {
        pause_self(rdram);
    }
    for (;;) {
        ctx->r16 = MEM_W(0, process_current);
        ctx->r8 = MEM_W(kFadeList, ctx->r16);
        if (MEM_HU(0, ctx->r8) == kEndMark) {
            break;
        }
        ctx->r4 = ADD32(ctx->r29, kColourBuffer);
        ctx->r5 = MEM_W(0, ADD32(palette_slots, S32(ctx->r17 << 3)));
        ctx->r6 = ADD32(ctx->r16, kFadeList);
        func_80001EA0(rdram, ctx);
        ctx->r4 = ctx->r17;
        ctx->r5 = ADD32(ctx->r29, kColourBuffer);
        func_80002EA8(rdram, ctx);
        ctx->r16 = MEM_W(0, process_current);
        sleep_frames(rdram, ctx, MEM_W(kFadeFrames, ctx->r16));
    }
    func_8005A69C(rdram, ctx);
    return;
}

// One fade step: a0 = destination, a1 = source palette, a2 = address of
// the fade-list pointer. Each channel of the 256 colours moves by the
// list's next (signed) amount, clamped to 0..31, the flag bit kept; the
// pointer advances.
ZRV_FUNC void func_80001EA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, ctx->r6);
    ctx->r9 = MEM_H(0, ctx->r8);
    MEM_W(0, ctx->r6) = ADD32(ctx->r8, 2);
    const int32_t amount = S32(ctx->r9);
    map_channels(rdram, ctx, [amount](int32_t c) { return c + amount; });
}

// Fade-in: the two white palette scripts with the screen shown between
// them, the white fade colour process, then 3 frames.
ZRV_FUNC void func_80001F64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    palette_script(rdram, ctx, kExceptions, 0x800A1728);
    show_screen(rdram, ctx);
    palette_script(rdram, ctx, kExceptions, 0x800A16C0);
    start_process(rdram, ctx, kKindPalette, 0x80001FC0);
    sleep_frames(rdram, ctx, 3);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Process: the fade colour white, then the greys 29, 27, ... 1, then 0,
// one per frame.
ZRV_FUNC void func_80001FC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    MEM_H(0, fade_colour) = 0x7FFF;
    sleep_frames(rdram, ctx, 1);
    for (ctx->r16 = 29; SIGNED(ctx->r16) > 0; ctx->r16 = ADD32(ctx->r16, -2)) {
        MEM_H(0, fade_colour) = S32(ctx->r16 * 0x421);
        sleep_frames(rdram, ctx, 1);
    }
    MEM_H(0, fade_colour) = 0;
    func_8005A69C(rdram, ctx);
    return;
}

// Palette processes for every slot in use whose palette is not in the
// zero-terminated list a0 (0: none), each with the script a1.
ZRV_FUNC void func_80002498(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    for (ctx->r18 = 0; SIGNED(ctx->r18) < kSlotCount; ctx->r18 = ADD32(ctx->r18, 1)) {
        ctx->r8 = ADD32(palette_slots, S32(ctx->r18 << 3));
        if (MEM_HU(4, ctx->r8) == 0) {
            continue;
        }
        ctx->r19 = MEM_W(0, ctx->r8);
        bool excepted = false;
        if (ctx->r16 != 0) {
            for (ctx->r9 = ctx->r16; MEM_W(0, ctx->r9) != 0; ctx->r9 = ADD32(ctx->r9, 4)) {
                if (MEM_W(0, ctx->r9) == S32(ctx->r19)) {
                    excepted = true;
                    break;
                }
            }
        }
        if (excepted) {
            continue;
        }
        start_process(rdram, ctx, kKindPalette, 0x80002578);
        MEM_W(kFadeSlot, ctx->r2) = S32(ctx->r18);
        MEM_W(kFadePalette, ctx->r2) = S32(ctx->r19);
        MEM_W(kFadeList, ctx->r2) = S32(ctx->r17);
    }
    Frame::leave(rdram, ctx);
}

// Palette process: the slot's palette scaled by each factor of its script,
// queued for the slot, one per frame; one more frame after the end mark.
ZRV_FUNC void func_80002578(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ColourFrame::enter(rdram, ctx);
    for (;;) {
        ctx->r16 = MEM_W(0, process_current);
        ctx->r8 = MEM_W(kFadeList, ctx->r16);
        ctx->r6 = MEM_HU(0, ctx->r8);
        if (ctx->r6 == kEndMark) {
            break;
        }
        MEM_W(kFadeList, ctx->r16) = ADD32(ctx->r8, 2);
        ctx->r4 = ADD32(ctx->r29, kColourBuffer);
        ctx->r5 = MEM_W(kFadePalette, ctx->r16);
        func_80002624(rdram, ctx);
        ctx->r16 = MEM_W(0, process_current);
        ctx->r4 = MEM_W(kFadeSlot, ctx->r16);
        ctx->r5 = ADD32(ctx->r29, kColourBuffer);
        func_80002EA8(rdram, ctx);
        sleep_frames(rdram, ctx, 1);
    }
    sleep_frames(rdram, ctx, 1);
    func_8005A69C(rdram, ctx);
    return;
}

// a0 = destination, a1 = source palette, a2 = factor (8.8, 0x100 keeps
// the colour): every channel of the 256 colours scaled and clamped to 31,
// the flag bit kept.
ZRV_FUNC void func_80002624(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t factor = int32_t(U32(ctx->r6) & 0xFFFF);
    map_channels(rdram, ctx, [factor](int32_t c) { return (c * factor) >> 8; });
}

// Brightness process: the factor falls from 0x10000 by the block's step a
// frame; half of it and the starting fade colour scaled by it are
// published; at 0 both are cleared and the process ends.
ZRV_FUNC void func_80002708(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = 0x10000;
    ctx->r17 = MEM_HU(0, fade_colour);
    for (;;) {
        ctx->r8 = MEM_W(0, process_current);
        ctx->r16 = SUB32(ctx->r16, MEM_W(kFadeStep, ctx->r8));
        if (SIGNED(ctx->r16) <= 0) {
            break;
        }
        MEM_W(0, fade_level) = S32(SIGNED(ctx->r16) >> 1);
        ctx->r4 = ctx->r17;
        ctx->r5 = ctx->r16;
        func_80002914(rdram, ctx);
        MEM_H(0, fade_colour) = S32(ctx->r2);
        sleep_frames(rdram, ctx, 1);
    }
    MEM_W(0, fade_level) = 0;
    MEM_H(0, fade_colour) = 0;
    func_8005A69C(rdram, ctx);
    return;
}

// Flicker process: for each value of the list at 0x800A15BC, one per
// frame, the starting fade colour at full (above 96), half (64) or three
// quarters (others) brightness.
ZRV_FUNC void func_800027B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S64(kFlickerList);
    ctx->r17 = MEM_HU(0, fade_colour);
    for (;;) {
        ctx->r8 = MEM_HU(0, ctx->r16);
        if (ctx->r8 == kEndMark) {
            break;
        }
        ctx->r16 = ADD32(ctx->r16, 2);
        ctx->r5 = SIGNED(ctx->r8) > 96 ? 0x10000 : ctx->r8 == 64 ? 0x8000 : 0xC000;
        ctx->r4 = ctx->r17;
        func_80002914(rdram, ctx);
        MEM_H(0, fade_colour) = S32(ctx->r2);
        sleep_frames(rdram, ctx, 1);
    }
    func_8005A69C(rdram, ctx);
    return;
}

// Fade-out: the brightness process, after 5 frames the dark palette
// script (func_8000241C), then a0 frames.
ZRV_FUNC void func_80002094(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    start_brightness(rdram, ctx);
    sleep_frames(rdram, ctx, 5);
    func_8000241C(rdram, ctx);
    wait_then_return(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// The brightness process and the palette script 0x800A1598, then a0
// frames.
ZRV_FUNC void func_800020E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    func_80002234(rdram, ctx);
    wait_then_return(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// The brightness process and the palette script 0x800A1598
// (func_80002474 with the exceptions 0x800A172C).
ZRV_FUNC void func_80002234(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    start_brightness(rdram, ctx);
    ctx->r4 = S64(kExceptions);
    func_80002474(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Cross-fade: palette script 0x800A1678 (func_8000233C), the brightening
// process, after 5 frames the script 0x800A1690 (func_800023F0) and the
// screen shown; then a0 frames.
ZRV_FUNC void func_8000210C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = S64(kExceptions);
    func_8000233C(rdram, ctx);
    start_brightening(rdram, ctx);
    sleep_frames(rdram, ctx, 5);
    func_800023F0(rdram, ctx);
    show_screen(rdram, ctx);
    wait_then_return(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// Cross-fade: palette script 0x800A1678 (func_8000233C), after 5 frames
// the screen shown, the script 0x800A1570 (func_80002384) and the
// brightening process; then a0 frames.
ZRV_FUNC void func_80002184(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r4 = S64(kExceptions);
    func_8000233C(rdram, ctx);
    sleep_frames(rdram, ctx, 5);
    show_screen(rdram, ctx);
    ctx->r4 = S64(kExceptions);
    func_80002384(rdram, ctx);
    start_brightening(rdram, ctx);
    wait_then_return(rdram, ctx, ctx->r16);
    Frame::leave(rdram, ctx);
}

// Sleeps a0 frames when a0 is not 0.
ZRV_FUNC void func_80002200(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (ctx->r4 == 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8005A88C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Script starters: one fixed palette script each, with the caller's a0 as
// the exception list unless they name their own.
#define ZRV_SCRIPT_STARTER(name, script, exceptions)          \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        ctx->r4 = (exceptions);                                \
        ctx->r5 = S64(S32(script));                            \
        func_80002498(rdram, ctx);                             \
    }
#define ZRV_CALLERS_LIST ctx->r4

ZRV_SCRIPT_STARTER(func_80002028, 0x800A16C0, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_8000204C, 0x800A1728, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_80002070, 0x800A15BC, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_80002294, 0x800A16A4, S64(S32(0x800A1730)))
ZRV_SCRIPT_STARTER(func_800022C0, 0x800A16A8, S64(S32(0x800A1730)))
ZRV_SCRIPT_STARTER(func_800022EC, 0x800A16A4, 0)
ZRV_SCRIPT_STARTER(func_80002314, 0x800A16A8, 0)
ZRV_SCRIPT_STARTER(func_8000233C, 0x800A1678, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_80002360, 0x800A1630, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_80002384, 0x800A1570, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_800023A8, 0x800A16AC, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_800023CC, 0x800A16B0, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_800023F0, 0x800A1690, S64(kExceptions))
ZRV_SCRIPT_STARTER(func_80002448, 0x800A1690, S64(kExceptions))
ZRV_SCRIPT_STARTER(func_8000241C, 0x800A167C, S64(kExceptions))
ZRV_SCRIPT_STARTER(func_80002474, 0x800A1598, ZRV_CALLERS_LIST)
ZRV_SCRIPT_STARTER(func_80002270, 0x800A1598, S64(kExceptions))
