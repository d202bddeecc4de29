// Sliding text pages: a page printed below its place slides up at 8 pixels
// per tick for its slide ticks, stops, and joins the main display list.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kPageStyle = int32_t(0x800B4CC8);
constexpr int32_t kPage = 0x420;        // page string (page number before func_80035D5C)
constexpr int32_t kSlideTicks = 0x424;  // for func_80035D5C
constexpr int32_t kSlideWord = 0x3CC;   // its low half is slept
constexpr int32_t kUpward = -0x80000;
constexpr int32_t kVelY = 0x10;

using Frame = StackFrame<0x18, 0>;

void set_glyph_speed(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t speed) {
    MEM_H(0, countdown_done) = 1;
    call1(rdram, ctx, func_80035E5C, speed);
}

void show_page(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t page, int32_t slide) {
    const int32_t p = current_process(rdram);
    MEM_W(kPage, p) = page;
    MEM_W(kSlideTicks, p) = slide;
    func_80035D5C(rdram, ctx);
}

}  // namespace

// Three pages: the winner's text (25 slide ticks), then pages 0 and 1 of
// the table (19 and 14), staying 160, 160 and 240 ticks.
ZRV_FUNC void func_80035CC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    func_80010640(rdram, ctx);
    const int32_t p = current_process(rdram);
    MEM_W(kPage, p) = S32(ctx->r2);
    MEM_W(kSlideWord, p) = 25;
    func_80035DA8(rdram, ctx);
    sleep_ticks(rdram, ctx, 160);
    show_page(rdram, ctx, 0, 19);
    sleep_ticks(rdram, ctx, 160);
    show_page(rdram, ctx, 1, 14);
    sleep_ticks(rdram, ctx, 240);
    Frame::leave(rdram, ctx);
}

// The page whose number is the process word +0x420, with +0x424 slide ticks.
ZRV_FUNC void func_80035D5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    const int32_t p = current_process(rdram);
    MEM_W(kSlideWord, p) = MEM_W(kSlideTicks, p);
    MEM_W(kPage, p) = MEM_W(0, ADD32(page_strings, MEM_W(kPage, p) * 4));
    func_80035DA8(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Prints the page string +0x420, slides its glyphs up for the low half of
// +0x3CC ticks, stops them and puts the chain in front of the main list.
// The motion switch stays 1 afterwards.
ZRV_FUNC void func_80035DA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    Frame::enter(rdram, ctx);
    call3(rdram, ctx, func_80093D50, text_style, kPageStyle, 16);
    call1(rdram, ctx, func_80004808, MEM_W(kPage, current_process(rdram)));
    set_glyph_speed(rdram, ctx, kUpward);
    MEM_H(0, countdown_done) = 0;
    sleep_ticks(rdram, ctx, MEM_HU(kSlideWord + 2, current_process(rdram)));
    set_glyph_speed(rdram, ctx, 0);
    // A page that printed no glyph leaves both lists as they are.
    const int32_t head = MEM_W(0, text_list);
    if (head != 0) {
        int32_t last = head;
        while (MEM_W(0, last) != 0) {
            last = MEM_W(0, last);
        }
        MEM_W(0, last) = MEM_W(0, object_list);
        MEM_W(0, object_list) = head;
        MEM_W(0, text_list) = 0;
    }
    Frame::leave(rdram, ctx);
}

// Every object of the glyph list gets vertical speed a0 (16.16).
ZRV_FUNC void func_80035E5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t o = MEM_W(0, text_list); o != 0; o = MEM_W(0, o)) {
        MEM_W(kVelY, o) = S32(ctx->r4);
    }
}
