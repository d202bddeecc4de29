// The title loop: its restart point with the scrolling title text, the
// scrolling text of a script with its holds and waits, the caption screen,
// and the show entries that the loop and other screens jump to. Every show
// entry ends back at the restart point.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kTitleShown = int32_t(0x800A7424);
constexpr int32_t kTitleList = int32_t(0x800A7428);
constexpr int32_t kClosingTexts = int32_t(0x800B50C0);
constexpr int32_t kShowTable = int32_t(0x800A6820);
constexpr int32_t kOverlayCaption = int32_t(0x800A62CC);
constexpr int32_t kSweeper = int32_t(0x80035FD4);
constexpr int32_t kPageFirst = 0x3E8;  // first object of the page of scrolling text
constexpr int32_t kCounter = 0x440;
constexpr int32_t kShowProcess = 0x100;
constexpr int32_t kTitlePhase = 11;
constexpr int32_t kCaptionStage = 37;
constexpr int32_t kTitleStage = 9;
constexpr int32_t kHoldY = 27;
constexpr int32_t kGoneY = -12;
constexpr int32_t kScrollUp = -0x10000;

constexpr uint8_t kHold = 0xFE;
constexpr uint8_t kWait = 0xFD;
constexpr uint8_t kEnd = 0xFF;

void print_line(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text, int32_t x, int32_t y) {
    call3(rdram, ctx, func_80004448, text, x, y);
    func_80035F54(rdram, ctx);
}

// The restart of this module: the third block word is the v0 of the call
// before it.
void restart_with_v0(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry) {
    restart_current_process(rdram, ctx, entry, S32(ctx->r2));
}

}  // namespace

// Show entry: a character's closing picture, fixed on screen, with its
// scrolling closing text.
ZRV_FUNC void func_800342CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    func_800106B8(rdram, ctx);
    ctx->r16 = S32(ctx->r2);
    call1(rdram, ctx, func_80005A90, 608);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80008E30, kCaptionStage);
    call1(rdram, ctx, func_80070F9C, S32(ctx->r16));
    for (int32_t o = MEM_W(0, object_list); o != 0; o = MEM_W(0, o)) {
        MEM_W(0x0C, o) = 0;
    }
    call2(rdram, ctx, func_8006DF8C, object_list, object_list_b8);
    sleep_ticks(rdram, ctx, 2);
    func_800106B8(rdram, ctx);
    call1(rdram, ctx, func_8003436C, MEM_W(0, ADD32(kClosingTexts, S32(ctx->r2) * 4)));
    sleep_ticks(rdram, ctx, 192);
    func_80034528(rdram, ctx);
}

// a0 = text script: lines that scroll up from the bottom, with holds of a
// page and waits; returns at the end byte.
ZRV_FUNC void func_8003436C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4);  // the script cursor
    call2(rdram, ctx, func_8005A380, kShowProcess, kSweeper);
    MEM_W(kPageFirst, current_process(rdram)) = MEM_W(0, object_free_list);
    for (;;) {
        print_line(rdram, ctx, S32(ctx->r16), 160, 216);
        sleep_ticks(rdram, ctx, 19);
        while (MEM_BU(0, ctx->r16) != 0) {
            ctx->r16 = ADD32(ctx->r16, 1);
        }
        ctx->r16 = ADD32(ctx->r16, 1);
        for (;;) {
            const uint8_t control = MEM_BU(0, ctx->r16);
            if (control == kEnd) {
                Frame::leave(rdram, ctx);
                return;
            }
            if (control == kHold) {
                ctx->r16 = ADD32(ctx->r16, 1);
                int32_t p = current_process(rdram);
                MEM_W(GameProcess::owner, p) = MEM_W(kPageFirst, p);
                while (MEM_H(GameObject::pos_y, MEM_W(GameProcess::owner, current_process(rdram))) > kHoldY) {
                    sleep_ticks(rdram, ctx, 1);
                }
                MEM_H(0, countdown_done) = 1;
                sleep_ticks(rdram, ctx, 384);
                MEM_H(0, countdown_done) = 0;
                MEM_W(kPageFirst, current_process(rdram)) = MEM_W(0, object_free_list);
            } else if (control == kWait) {
                const uint32_t n = MEM_BU(1, ctx->r16);
                ctx->r16 = ADD32(ctx->r16, 2);
                sleep_ticks(rdram, ctx, n);
            } else {
                break;  // the next line starts here
            }
        }
    }
}

// The title loop's restart point: the title text, then the match reset.
ZRV_FUNC void func_800344C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8003A770(rdram, ctx);
    MEM_H(0, game_state) = kTitlePhase;
    func_80035E7C(rdram, ctx);
    restart_with_v0(rdram, ctx, match_over_entry);
}

// Scene reset and back to the title loop.
ZRV_FUNC void func_80034528(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D2FC(rdram, ctx);
    restart_with_v0(rdram, ctx, title_restart_entry);
}

// Show entry: one of the twelve entries of the table at random.
ZRV_FUNC void func_80034B68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_8006E490, 12);
    restart_with_v0(rdram, ctx, MEM_W(0, ADD32(kShowTable, S32(ctx->r2) * 4)));
}

namespace {

// The special-mode starts: a pause, the fighter objects forgotten, the
// mode, then the title loop.
void special_mode_show(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* start) {
    sleep_ticks(rdram, ctx, 128);
    MEM_W(0, fighter_object_p1) = 0;
    MEM_W(0, fighter_object_p2) = 0;
    start(rdram, ctx);
    func_80034528(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80034C5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    special_mode_show(rdram, ctx, func_8003B498);
}

ZRV_FUNC void func_80034C9C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    special_mode_show(rdram, ctx, func_8003B5D4);
}

namespace {

void start_player_mode(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8003B518, MEM_HU(0, side_state_p1) == match::kPlaying ? 0 : 1, 1);
}

}  // namespace

ZRV_FUNC void func_80034CDC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    special_mode_show(rdram, ctx, start_player_mode);
}

namespace {

void caption(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text1, int32_t text2, int32_t x, int32_t y) {
    MEM_W(0x10, ctx->r29) = kCaptionStage;
    ctx->r7 = y;
    call3(rdram, ctx, func_800357D0, text1, text2, x);
}

}  // namespace

// Show entry: a caption, then the routine of overlay section 24.
ZRV_FUNC void func_80034D3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_W(0, player_data1) = held_hit_areas;
    MEM_W(0, player_data2) = held_hit_areas;
    caption(rdram, ctx, kOverlayCaption, 0, 160, 40);
    call1(rdram, ctx, func_80005BD0, 30);
    call2(rdram, ctx, func_803E3588_s24, 5, 23);
    func_80034528(rdram, ctx);
}

// Show entry: 32 ticks of the owner's animation, then its end routine.
ZRV_FUNC void func_80034DB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_8000FAC0(rdram, ctx);
    MEM_W(kCounter, current_process(rdram)) = 0;
    while (MEM_W(kCounter, current_process(rdram)) < 32) {
        sleep_ticks(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
        const int32_t p = current_process(rdram);
        MEM_W(kCounter, p) = ADD32(MEM_W(kCounter, p), 1);
    }
    const int32_t p = current_process(rdram);
    ctx->r3 = ADD32(p, GameProcess::stack_top);
    restart_current_process(rdram, ctx, beaten_entry, S32(ctx->r3));
}

// The caption screen: a0 = text 1, a1 = text 2 or 0 (printed above it),
// a2 = x, a3 = y, sp+0x10 = stage; shown for 192 ticks.
ZRV_FUNC void func_800357D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S32(ctx->r4);
    ctx->r17 = S32(ctx->r5);
    ctx->r18 = S32(ctx->r6);
    ctx->r19 = S32(ctx->r7);
    call1(rdram, ctx, func_80008E30, MEM_W(0x28 + 0x10, ctx->r29));
    if (S32(ctx->r17) != 0) {
        call3(rdram, ctx, func_800043EC, S32(ctx->r17), S32(ctx->r18), S32(ctx->r19));
        ctx->r19 = ADD32(MEM_H(0, text_y), 27);
    }
    call3(rdram, ctx, func_800043EC, S32(ctx->r16), S32(ctx->r18), S32(ctx->r19));
    call1(rdram, ctx, func_80005650, 387);
    sleep_ticks(rdram, ctx, 192);
    call1(rdram, ctx, func_80002094, 32);
    func_8006D2FC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The title text: the lines of the title list scroll up on stage 9.
ZRV_FUNC void func_80035E7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    func_8006C810(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80005A90, 617);
    sleep_ticks(rdram, ctx, 4);
    MEM_H(0, kTitleShown) = 1;
    call1(rdram, ctx, func_80008E30, kTitleStage);
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    call2(rdram, ctx, func_8005A380, kShowProcess, kSweeper);
    for (ctx->r16 = kTitleList; MEM_W(0, ctx->r16) != -1; ctx->r16 = ADD32(ctx->r16, 8)) {
        const int32_t text = MEM_W(0, ctx->r16);
        if (text != 0) {
            print_line(rdram, ctx, text, 160, 255);
        }
        sleep_ticks(rdram, ctx, MEM_HU(4, ctx->r16));
    }
    sleep_ticks(rdram, ctx, 192);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    call1(rdram, ctx, func_800020E0, 10);
    Frame::leave(rdram, ctx);
}

// The new text glyphs scroll up, 1 pixel a tick, at the end of the main
// list; nothing moves while they are handed over.
ZRV_FUNC void func_80035F54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, countdown_done) = 1;
    const int32_t head = MEM_W(0, text_list);
    if (head != 0) {
        for (int32_t o = head; o != 0; o = MEM_W(0, o)) {
            MEM_W(GameObject::vel_y, o) = kScrollUp;
            MEM_H(GameObject::sort_key, o) = 100;
        }
        MEM_W(0, text_list) = 0;
        int32_t link = object_list;
        while (MEM_W(0, link) != 0) {
            link = MEM_W(0, link);
        }
        MEM_W(0, link) = head;
    }
    MEM_H(0, countdown_done) = 0;
}

// Process 0x100: every 8 ticks the objects of the main list that left the
// top of the screen are released with their palettes.
ZRV_FUNC void func_80035FD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        sleep_ticks(rdram, ctx, 8);
        for (ctx->r16 = MEM_W(0, object_list); ctx->r16 != 0;) {
            const int32_t o = S32(ctx->r16);
            ctx->r16 = MEM_W(0, o);
            if (MEM_H(GameObject::pos_y, o) < kGoneY) {
                call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, o));
                call2(rdram, ctx, func_80001730, o, object_list);
            }
        }
    }
}
