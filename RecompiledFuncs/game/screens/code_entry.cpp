// Code entry on the match intro screen: the panel and its six digits, the
// players' steps each tick, the step direction and the panel's insertion.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/common/match_globals.h"
#include "game/screens/code_digits.h"
#include "game/screens/screen_sprites.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kStep = 0x42C;
constexpr int32_t kPositionFlags = int32_t(0x800A618C);  // flag address per position
constexpr int32_t kDigit = 0x04;                         // digit object's word
constexpr int32_t kDigitBlock = int32_t(0x803F196C);
constexpr int32_t kLastFlag = int32_t(0x8025773A);
// The position flags cleared every tick (all but 0x8025773A).
constexpr int32_t kTickFlags[9] = {frame_countdown, int32_t(0x80257742), second_stamps,
                                   int32_t(0x8025774A), stamps_a, int32_t(0x8025775A),
                                   stamps_b, int32_t(0x80257752), int32_t(0x80257750)};

// Process words.
constexpr int32_t kDigitObjects = 0x3CC;  // six words
constexpr int32_t kPanel = 0x41C;
constexpr int32_t kNextOffset = 0x438;
constexpr int32_t kToBuild = 0x43C;

// Steps the next three positions (the position counter goes on).
void step_three(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int k = 0; k < 3; ++k) {
        const int32_t p = current_process(rdram);
        call1(rdram, ctx, func_800334E8, MEM_W(kDigitObjects + 4 * MEM_W(code_digits::kPosition, p), p));
    }
}

}  // namespace

// Process 0x22: the panel with six digits at 0; outside the title
// sequence each tick steps the positions whose flags are up, player 1 the
// first three, player 2 the last three.
ZRV_FUNC void func_8003312C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t panel = screen_sprites::create(rdram, ctx, panel_block, panel_graphics);
    MEM_H(0x1C, panel) = 1;
    MEM_H(0x18, panel) = 210;
    call2(rdram, ctx, func_8006C9F8, panel, 159);
    call1(rdram, ctx, func_800334C4, panel);
    int32_t p = current_process(rdram);
    MEM_W(kPanel, p) = panel;
    MEM_W(kNextOffset, p) = 3;
    for (MEM_W(kToBuild, p) = 6; MEM_W(kToBuild, p) > 0; MEM_W(kToBuild, p) -= 1) {
        const int32_t digit = screen_sprites::create(rdram, ctx, kDigitBlock, digit_graphics);
        p = current_process(rdram);
        const int32_t shown = MEM_W(kPanel, p);
        MEM_H(0x14, digit) = MEM_H(0x14, shown) + MEM_W(kNextOffset, p);
        MEM_H(0x18, digit) = MEM_H(0x18, shown) + 2;
        MEM_W(kDigit, digit) = 0;
        MEM_H(0x1C, digit) = 2;
        call2(rdram, ctx, func_8000126C, digit, object_list);
        p = current_process(rdram);
        MEM_W(kDigitObjects + 4 * (6 - MEM_W(kToBuild, p)), p) = digit;
        MEM_W(kNextOffset, p) += 19;
    }
    if (MEM_HU(0, game_state) == 1) {
        func_8005A69C(rdram, ctx);
        return;
    }
    MEM_HU(0, countdown_done) = 0;
    for (int32_t d = 0; d < 10; ++d) {
        MEM_HU(0, code_digits::marker(d, "func_800334E8", 0x8003357C, 0x800F8F50)) = 0;
    }
    sleep_ticks(rdram, ctx, 10);
    MEM_HU(0, kLastFlag) = 0;
    for (;;) {
        for (int32_t flag : kTickFlags) {
            MEM_HU(0, flag) = 0;
        }
        sleep_ticks(rdram, ctx, 1);
        call1(rdram, ctx, func_80033480, 0x1000);
        MEM_W(code_digits::kPosition, current_process(rdram)) = 0;
        step_three(rdram, ctx);
        call1(rdram, ctx, func_80033480, 0x10000000);
        step_three(rdram, ctx);
        MEM_HU(0, kLastFlag) = 0;
    }
}

// Process word +0x42C = -1 when the buttons word has a bit of a0, else +1.
ZRV_FUNC void func_80033480(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool back = (MEM_W(0, input_p2) & S32(ctx->r4)) != 0;
    MEM_W(kStep, current_process(rdram)) = back ? -1 : 1;
}

// Inserts display object a0 into the main display list.
ZRV_FUNC void func_800334C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = object_list;
    func_8000126C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = the digit object of position +0x420: when that position's flag is
// up its digit steps by +0x42C (wrapping 9 and 0), is stored and gets its
// image; the position advances either way.
ZRV_FUNC void func_800334E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = current_process(rdram);
    MEM_W(code_digits::kOwn, ctx->r17) = S32(ctx->r16);
    const int32_t i = MEM_W(code_digits::kPosition, ctx->r17);
    if (MEM_H(0, MEM_W(4 * i, kPositionFlags)) != 0) {
        const int32_t d = code_digits::wrap(MEM_W(kDigit, ctx->r16) + MEM_W(kStep, ctx->r17));
        MEM_W(kDigit, ctx->r16) = d;
        code_digits::take(rdram, ctx, S32(ctx->r16), i, d,
                          code_digits::marker(d, "func_800334E8", 0x8003357C, 0x800F8F50));
    }
    MEM_W(code_digits::kPosition, ctx->r17) = ADD32(MEM_W(code_digits::kPosition, ctx->r17), 1);
    Frame::leave(rdram, ctx);
}
