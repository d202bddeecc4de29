// The table screen: lines of numbers and names from the line table, one
// line pair in a group of its own that a small process makes blink.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kTableStage = 35;
constexpr int32_t kTableStageData = int32_t(0x800F9664);
constexpr int32_t kTableMusic = 590;
constexpr int32_t kLineTable = int32_t(0x800A5E8C);  // {s16 x, s16 y, u32 value address}, x = 0 ends
constexpr int32_t kNumberFormat = int32_t(0x800A5E70);
constexpr int32_t kZeroText = int32_t(0x800A5F0C);
constexpr int32_t kHeading = int32_t(0x800A5E74);
constexpr int32_t kNameIndex = int32_t(0x8015D616);  // u16 per value
constexpr int32_t kNames = int32_t(0x800A6000);
constexpr int32_t kHighlight = 0x3FA;  // process halfword
constexpr int32_t kBlinkId = 0x100;
constexpr int32_t kBlinkEntry = int32_t(0x800324DC);

void bar(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t y) {
    call3(rdram, ctx, func_8006EFA0, 0xF800, 320, 29);
    MEM_H(GameObject::pos_x, ctx->r2) = 0;
    MEM_H(GameObject::pos_y, ctx->r2) = y;
    call2(rdram, ctx, func_8000126C, S32(ctx->r2), object_list);
}

}  // namespace

// a0 = the line pair to highlight: the table screen on stage 35 with its
// music, shown for 256 ticks; the screen stays up on return.
ZRV_FUNC void func_80032268(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the line entry, s1 its index.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    MEM_H(0, screen_ready) = 0;
    const int32_t pair = S32(ctx->r4);
    call1(rdram, ctx, func_80093DF0, 1);
    MEM_H(kHighlight, current_process(rdram)) = pair;
    func_8006D2FC(rdram, ctx);
    MEM_H(0, scene_number) = kTableStage;
    call1(rdram, ctx, func_800090CC, MEM_W(4 * kTableStage, arena_scenes));
    func_800097A4(rdram, ctx);
    MEM_W(0, backdrop) = kTableStageData;
    sleep_ticks(rdram, ctx, 2);
    call1(rdram, ctx, func_80005A90, kTableMusic);
    ctx->r16 = kLineTable;
    for (ctx->r17 = 0; MEM_H(0, ctx->r16) != 0; ctx->r17 = ctx->r17 + 1, ctx->r16 = ADD32(ctx->r16, 8)) {
        const int32_t x = MEM_H(0, ctx->r16), y = MEM_H(2, ctx->r16);
        const int32_t v = MEM_HU(0, MEM_W(4, ctx->r16));
        if (v != 0) {
            ctx->r7 = v;
            call3(rdram, ctx, func_8000471C, kNumberFormat, x, y);
            const int32_t name = MEM_W(4 * MEM_HU(2 * v, kNameIndex), kNames);
            call3(rdram, ctx, func_8000455C, name, MEM_H(0, text_x), MEM_H(0, text_y));
        } else {
            call3(rdram, ctx, func_8000455C, kZeroText, x, y);
        }
        const bool lit = (ctx->r17 >> 1) == U32(MEM_HU(kHighlight, current_process(rdram)));
        call2(rdram, ctx, func_8006DF8C, text_list, lit ? object_list_c0 : object_list_b8);
    }
    bar(rdram, ctx, 0);
    bar(rdram, ctx, 214);
    sleep_ticks(rdram, ctx, 2);
    call3(rdram, ctx, func_80004334, kHeading, 160, 12);
    MEM_H(0, shadows_off) = 0;
    sleep_ticks(rdram, ctx, 3);
    MEM_H(0, second_mode) = 1;
    call1(rdram, ctx, func_8000210C, 16);
    call2(rdram, ctx, func_8005A380, kBlinkId, kBlinkEntry);
    sleep_ticks(rdram, ctx, 256);
    MEM_H(0, second_mode) = 0;
    MEM_H(0, draw_setting) = 1;
    Frame::leave(rdram, ctx);
}

// Process 0x100: the highlighted group shown and hidden 10 ticks each.
ZRV_FUNC void func_800324DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, object_list_c0);
    for (;;) {
        call1(rdram, ctx, func_8003251C, S32(ctx->r16));
        call1(rdram, ctx, func_8003251C, 0);
    }
}

// The blinking group's head = a0, then 10 ticks.
ZRV_FUNC void func_8003251C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_W(0, object_list_c0) = S32(ctx->r4);
    sleep_ticks(rdram, ctx, 10);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
