// The ranking table: ten entries of three initials and a score, best
// first; the qualifying test, the insertion of a new entry and the ranking
// screen.
#include <cstdio>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t ranking_table = int32_t(0x800A7530);
constexpr int32_t kEntrySize = 6;
constexpr int32_t kEntries = 10;
constexpr int32_t kLastScore = ranking_table + 9 * kEntrySize + 4;
constexpr int32_t kNumberStyle = int32_t(0x800B42BC);
constexpr int32_t kInitialsStyle = int32_t(0x800B42D0);

// Cells and score of the entering process.
constexpr int32_t kCells[] = {0x420, 0x424, 0x428};
constexpr int32_t kScore = 0x42C;

int32_t entry(int32_t n) {
    return ranking_table + kEntrySize * n;
}

void set_style(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t style, int32_t x, int32_t y) {
    call3(rdram, ctx, func_80093D50, text_style, style, 16);
    MEM_H(0, text_x) = x;
    MEM_H(0, text_y) = y;
}

}  // namespace

// v0 0x8000 when the score a0 is at least the last entry's, else 0x4000.
ZRV_FUNC void func_8005B7A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = (ctx->r4 & 0xFFFF) >= MEM_HU(0, kLastScore) ? 0x8000 : 0x4000;
}

// Inserts the current process's initials and score in front of the first
// entry whose score is not above it; the last entry drops out. A score
// below every entry is not inserted (the search stops at the table's end).
ZRV_FUNC void func_8005B7D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t cur = current_process(rdram);
    const uint32_t s = U32(MEM_W(kScore, cur));
    int32_t i = 0;
    while (i < kEntries && MEM_HU(4, entry(i)) > s) {
        ++i;
    }
    if (i == kEntries) {
        std::fprintf(stderr, "ranking table: score %u does not qualify; not inserted\n", s);
        return;
    }
    for (int32_t k = kEntries - 2; k >= i; --k) {
        for (int32_t b = 0; b < kEntrySize; ++b) {
            MEM_B(b, entry(k + 1)) = MEM_B(b, entry(k));
        }
    }
    for (int32_t b = 0; b < 3; ++b) {
        MEM_B(b, entry(i)) = 65 + MEM_BU(kCells[b] + 3, cur);
    }
    MEM_H(4, entry(i)) = s;
}

// Scene 33.
ZRV_FUNC void func_8005B5C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    MEM_H(0, scene_number) = 33;
    call1(rdram, ctx, func_800090CC, MEM_W(0, int32_t(0x800F9524)));
    func_800097A4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Row a0: its rank, initials and score.
ZRV_FUNC void func_8005B66C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the row, s1 y.
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = (40 + S32(ctx->r16) * (MEM_HU(0, line_height) + 4)) & 0xFFFF;
    set_style(rdram, ctx, kNumberStyle, 40, S32(ctx->r17));
    call2(rdram, ctx, func_80004790, int32_t(0x800A8E0C), ADD32(ctx->r16, 1));
    set_style(rdram, ctx, kInitialsStyle, 60, S32(ctx->r17));
    call2(rdram, ctx, func_800047D0, int32_t(0x800A8E10), entry(S32(ctx->r16)));
    set_style(rdram, ctx, kNumberStyle, 264, S32(ctx->r17));
    call2(rdram, ctx, func_80004790, int32_t(0x800B8C80), MEM_HU(4, entry(S32(ctx->r16))));
    Frame::leave(rdram, ctx);
}

// The title and the ten rows.
ZRV_FUNC void func_8005B60C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    call3(rdram, ctx, func_80004448, int32_t(0x800A8DF0), 160, 16);
    sleep_ticks(rdram, ctx, 2);
    for (ctx->r16 = 0; ctx->r16 < U64(kEntries); ctx->r16 = ctx->r16 + 1) {
        call1(rdram, ctx, func_8005B66C, S32(ctx->r16));
    }
    Frame::leave(rdram, ctx);
}

// The ranking screen, shown for 640 passes.
ZRV_FUNC void func_8005B520(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    func_8006C810(rdram, ctx);
    MEM_H(0, screen_ready) = 0;
    call1(rdram, ctx, func_80093DF0, 1);
    func_8005B5C4(rdram, ctx);
    sleep_ticks(rdram, ctx, 4);
    func_8006EE58(rdram, ctx);
    func_80008E94(rdram, ctx);
    MEM_H(0, draw_setting) = 0;
    func_8005B60C(rdram, ctx);
    sleep_ticks(rdram, ctx, 1);
    MEM_H(0, second_mode) = 1;
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    sleep_ticks(rdram, ctx, 640);
    MEM_H(0, second_mode) = 0;
    MEM_H(0, draw_setting) = 1;
    Frame::leave(rdram, ctx);
}
