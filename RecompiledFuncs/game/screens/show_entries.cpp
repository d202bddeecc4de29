// The title loop's show entries: demonstration fights from fight records
// after a caption, series of fights over a character range with drawn
// stages and opponents, and preset one-player starts; each goes back to
// the title loop.
#include <iterator>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/screens/show_entries.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kSeriesRecord = int32_t(0x800A73F4);
constexpr int32_t kSeriesHeading = int32_t(0x800A64EC);
constexpr int32_t kOut1 = int32_t(0x8016993A);
constexpr int32_t kOut2 = int32_t(0x80169BD8);
constexpr int32_t kOpponentCaption = int32_t(0x800A6630);
constexpr int32_t kCaptionStage = 37;
constexpr int32_t kStages = 29;
constexpr int32_t kOpponents = 27;
constexpr int32_t kArenas = 28;

// The caption screen on the caption stage; the frame has room for its
// stack argument.
void caption(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text1, int32_t text2, int32_t y) {
    MEM_W(0x10, ctx->r29) = kCaptionStage;
    ctx->r7 = y;
    call3(rdram, ctx, func_800357D0, text1, text2, 160);
}

void restart_at_title(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    restart_current_process(rdram, ctx, title_restart_entry, S32(ctx->r2));
}

void fight(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t record) {
    call1(rdram, ctx, func_800715A4, record);
}

// The long sequence's fights before and after its series.
constexpr int32_t kFightsBefore[] = {int32_t(0x800A6854), int32_t(0x800A692C), int32_t(0x800A69EC),
                                     int32_t(0x800A6A94), int32_t(0x800A6B3C), int32_t(0x800A6C14),
                                     int32_t(0x800A6CD4), int32_t(0x800A6D7C)};
constexpr int32_t kFightsAfter[] = {int32_t(0x800A6E24), int32_t(0x800A6EFC), int32_t(0x800A6FD4),
                                    int32_t(0x800A725C), int32_t(0x800A70F4)};

}  // namespace

// a0 = fight record, a1 = caption, a2 = heading: the caption, then the
// fight with the demonstration flag up, then the title loop.
ZRV_FUNC void func_80034BD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x28, 3>::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4);
    ctx->r17 = S32(ctx->r5);
    ctx->r18 = S32(ctx->r6);
    func_8006D2FC(rdram, ctx);
    MEM_W(0, player_data1) = held_hit_areas;
    MEM_W(0, player_data2) = held_hit_areas;
    caption(rdram, ctx, S32(ctx->r17), S32(ctx->r18), 40);
    MEM_H(0, title_shown) = 1;
    fight(rdram, ctx, S32(ctx->r16));
    MEM_H(0, title_shown) = 0;
    func_80034528(rdram, ctx);
}

#define X(name, record, text, heading)                                                  \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {        \
        StackFrame<0x18, 0>::enter(rdram, ctx);                                         \
        call3(rdram, ctx, func_80034BD8, int32_t(record), int32_t(text), int32_t(heading)); \
    }
ZRV_DEMONSTRATION_SHOWS(X)
#undef X

#define X(name, text, first, last)                                 \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {         \
        StackFrame<0x18, 0>::enter(rdram, ctx);                    \
        func_8006D2FC(rdram, ctx);                                 \
        caption(rdram, ctx, int32_t(text), kSeriesHeading, 68);    \
        call2(rdram, ctx, func_800352DC, first, last);             \
        restart_at_title(rdram, ctx);                              \
    }
ZRV_SERIES_SHOWS(X)
#undef X

// a0 = first, a1 = last character: one fight per character of the range
// against a drawn opponent on a drawn stage, both stepping by one.
ZRV_FUNC void func_800352DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;  // the character
    ctx->r17 = ctx->r5 & 0xFFFF;  // the last
    call1(rdram, ctx, func_8006E490, kStages);
    ctx->r18 = SUB32(ctx->r2, 1);  // the stage
    call1(rdram, ctx, func_8006E490, kOpponents);
    const int32_t half = (S32(ctx->r17) - S32(ctx->r16)) / 2;
    int32_t opponent = half + S32(ctx->r2) - 1;
    if (opponent > kOpponents - 1) {
        opponent -= kOpponents;
    }
    ctx->r19 = S32(opponent);
    if (S32(ctx->r17) >= S32(ctx->r16)) {
        for (; S32(ctx->r16) <= S32(ctx->r17); ctx->r16 = ADD32(ctx->r16, 1)) {
            MEM_H(0, kSeriesRecord) = S32(ctx->r18);
            MEM_H(2, kSeriesRecord) = S32(ctx->r16);
            MEM_H(4, kSeriesRecord) = S32(ctx->r19);
            fight(rdram, ctx, kSeriesRecord);
            ctx->r18 = ADD32(ctx->r18, 1);
            if (S32(ctx->r18) == kStages) {
                ctx->r18 = 0;
            }
            ctx->r19 = ADD32(ctx->r19, 1);
            if (S32(ctx->r19) == kOpponents) {
                ctx->r19 = 0;
            }
        }
    }
    Frame::leave(rdram, ctx);
}

// Show entry: the long sequence of fights with the whole series between.
ZRV_FUNC void func_800353C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    caption(rdram, ctx, int32_t(0x800A62F8), int32_t(0x800A6310), 40);
    for (ctx->r16 = 0; ctx->r16 < std::size(kFightsBefore); ctx->r16 = ctx->r16 + 1) {
        fight(rdram, ctx, kFightsBefore[ctx->r16]);
    }
    call2(rdram, ctx, func_800352DC, 0, 26);
    for (ctx->r16 = 0; ctx->r16 < std::size(kFightsAfter); ctx->r16 = ctx->r16 + 1) {
        fight(rdram, ctx, kFightsAfter[ctx->r16]);
    }
    restart_at_title(rdram, ctx);
}

// a0 = fight table of the one-player game, a1 = its start halfword.
ZRV_FUNC void func_80035858(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ladder_table) = S32(ctx->r4);
    MEM_H(0, ladder_position) = S32(ctx->r5);
}

#define X(name, table, level)                                  \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {     \
        StackFrame<0x18, 0>::enter(rdram, ctx);                \
        call2(rdram, ctx, func_80035858, int32_t(table), 0);   \
        func_8003A0E0(rdram, ctx);                             \
        MEM_H(0, cpu_level) = level;                              \
        func_8003566C(rdram, ctx);                             \
    }
ZRV_PRESET_STARTS(X)
#undef X

// The one-player game from its reset, with a drawn arena; then the title
// loop.
ZRV_FUNC void func_8003566C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800397AC(rdram, ctx);
    MEM_H(0, rounds_won_p2) = 0;
    MEM_H(0, rounds_won_p1) = 0;
    MEM_H(0, round_counter) = 0;
    MEM_H(0, kOut2) = -1;
    MEM_H(0, kOut1) = -1;
    MEM_H(0, reset_entries) = 1;
    call1(rdram, ctx, func_8006E490, kArenas);
    MEM_H(0, arena_id) = S32(ctx->r2);
    func_8003849C(rdram, ctx);
    MEM_H(0, reset_entries) = 0;
    func_80034528(rdram, ctx);
}

#define X(name, character)                                 \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        StackFrame<0x18, 0>::enter(rdram, ctx);            \
        call1(rdram, ctx, func_80035750, character);       \
    }
ZRV_FIXED_OPPONENT_STARTS(X)
#undef X

// a0 = character: the opponent of the playing side, at level 9.
ZRV_FUNC void func_80035750(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    func_8006D2FC(rdram, ctx);
    caption(rdram, ctx, kOpponentCaption, 0, 68);
    if (MEM_HU(0, side_state_p1) == match::kPlaying) {
        MEM_H(0, choice_p2) = S32(ctx->r16);
    } else {
        MEM_H(0, choice_p1) = S32(ctx->r16);
    }
    MEM_H(0, cpu_level) = 9;
    func_8003566C(rdram, ctx);
}
