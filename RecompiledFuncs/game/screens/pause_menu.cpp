// The pause a player opens during a fight: the banner and title, the menu
// of two lines with its confirmation screen, and quitting to the title.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kLine1Tag = 2050;
constexpr int32_t kLine2Tag = 2051;
constexpr int32_t kTitleTag = 2052;
constexpr int32_t kBannerTag = 2053;
constexpr int32_t kHighlight = int32_t(0x800B1E00);
constexpr int32_t kTextProcess = 0x0101;
constexpr int32_t kPausedProcess = 0x0400;
constexpr int32_t kPausedText = 0x0401;

constexpr uint16_t kClose = 0x0800;
constexpr uint16_t kUp = 0x1000;
constexpr uint16_t kDown = 0x4000;
constexpr uint16_t kConfirm = 0x0100;

// The menu's state in its guest frame, across its sleeps.
constexpr int32_t kFrame = 0x28;
constexpr int32_t kPlayer = 0x10;
constexpr int32_t kSelection = 0x14;
constexpr int32_t kScreen = 0x18;
constexpr int32_t kWaitTicks = 0x1C;

void show_text(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t text, int32_t y, int32_t tag) {
    ctx->r4 = text;
    ctx->r5 = 160;
    ctx->r6 = y;
    func_80004220(rdram, ctx);
    call1(rdram, ctx, func_8003AE74, tag);
}

void select_line(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t line) {
    call2(rdram, ctx, func_8003AE00, line == 1 ? kLine1Tag : kLine2Tag, kHighlight);
    call2(rdram, ctx, func_8003AE00, line == 1 ? kLine2Tag : kLine1Tag, digit_palette);
    MEM_W(kSelection, ctx->r29) = line;
}

// Title and two lines (line 1 highlighted) on a screen of the menu.
void show_screen(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t title, int32_t line1, int32_t line2) {
    if (title != 0) {
        show_text(rdram, ctx, title, 65, kTitleTag);
    } else {
        call1(rdram, ctx, func_8003AE74, kTitleTag);
    }
    show_text(rdram, ctx, line1, 85, kLine1Tag);
    show_text(rdram, ctx, line2, 100, kLine2Tag);
    select_line(rdram, ctx, 1);
}

uint16_t buttons(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return MEM_HU(0, MEM_W(kPlayer, ctx->r29) != 0 ? input_p2 : input_p1);
}

}  // namespace

// Gives every object of the text list tagged a0 the palette a1.
ZRV_FUNC void func_8003AE00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint16_t tag = uint16_t(ctx->r4);
    const int32_t palette = S32(ctx->r5);
    for (int32_t o = MEM_W(0, text_list); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(0x30, o) == tag) {
            call2(rdram, ctx, func_8006D5DC, palette, o);
        }
    }
}

// Re-tags the new texts (2049) of the text list with a0.
ZRV_FUNC void func_8003AE74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t o = MEM_W(0, text_list); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(0x30, o) == kNewTextTag) {
            MEM_HU(0x30, o) = uint16_t(ctx->r4);
        }
    }
}

// Opens the pause: level 6 (player 2) or 5, the caller keeps running as
// 0x0400, the banner and the title, and the text processes run on as 0x0401.
ZRV_FUNC void func_8003ACD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, freeze_level) = (ctx->r4 & 0xFFFF) != 0 ? 6 : 5;
    call2(rdram, ctx, func_8005A570, kTextProcess, 0xFFFF);
    MEM_HU(GameProcess::kind, current_process(rdram)) = kPausedProcess;
    ctx->r4 = 1;
    ctx->r5 = 160;
    ctx->r6 = 56;
    func_8006EFA0(rdram, ctx);
    const int32_t banner = S32(ctx->r2);
    call1(rdram, ctx, func_80002AD8, digit_palette);
    MEM_HU(0x40, banner) = uint16_t(ctx->r2);
    MEM_H(0x14, banner) = int16_t(MEM_H(0, view_x) + 80);
    MEM_H(0x18, banner) = int16_t(MEM_H(0, view_y) + 60);
    MEM_HU(0x50, banner) |= 0xA001;
    MEM_HU(0x30, banner) = kBannerTag;
    MEM_H(0x1C, banner) = 0;
    call2(rdram, ctx, func_8000126C, banner, text_list);
    ctx->r4 = int32_t(0x800A76E4);
    ctx->r5 = 160;
    ctx->r6 = 65;
    func_80004220(rdram, ctx);
    for (int32_t p = MEM_W(0, process_active_list); p != 0; p = MEM_W(0, p)) {
        if (MEM_HU(GameProcess::kind, p) == kTextProcess) {
            MEM_HU(GameProcess::kind, p) = kPausedText;
        }
    }
}

// The pause menu of player a0: returns when it closes (level lowered by 2
// twice in all), or restarts the caller at the title sequence on quit.
ZRV_FUNC void func_8003AEB8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r29 = ADD32(ctx->r29, -kFrame);
    MEM_W(kPlayer, ctx->r29) = S32(ctx->r4 & 0xFFFF);
    func_800704D8(rdram, ctx);
    call2(rdram, ctx, func_8008BFD4, 1, 3);
    MEM_H(0, freeze_level) -= 2;
    show_screen(rdram, ctx, 0, int32_t(0x800A76F4), int32_t(0x800A76EC));
    MEM_W(kScreen, ctx->r29) = 0;
    MEM_W(kWaitTicks, ctx->r29) = 24;
    for (;;) {
        const int32_t wait = MEM_W(kWaitTicks, ctx->r29);
        sleep_ticks(rdram, ctx, wait < 1 ? 1 : wait);
        MEM_W(kWaitTicks, ctx->r29) = 1;
        if (buttons(rdram, ctx) & kClose) {
            break;
        }
        if ((buttons(rdram, ctx) & kUp) && MEM_W(kSelection, ctx->r29) == 2) {
            select_line(rdram, ctx, 1);
        }
        if ((buttons(rdram, ctx) & kDown) && MEM_W(kSelection, ctx->r29) == 1) {
            select_line(rdram, ctx, 2);
        }
        if (buttons(rdram, ctx) & kConfirm) {
            // Read: one confirm acts on the screen it was given on.
            sleep_ticks(rdram, ctx, 12);
            MEM_W(kWaitTicks, ctx->r29) = 0;
            if (MEM_W(kSelection, ctx->r29) == 1) {
                break;
            }
            if (MEM_W(kScreen, ctx->r29) != 0) {
                // Quit to the title sequence.
                MEM_H(0, freeze_level) = 0;
                leave_match(rdram, ctx);
                func_8006C810(rdram, ctx);
                func_8006D2FC(rdram, ctx);
                restart_current_process(rdram, ctx, title_sequence_entry);
                return;
            }
            for (int32_t tag : {kLine1Tag, kLine2Tag, kTitleTag}) {
                call2(rdram, ctx, func_8006D45C, tag, kWholeTag);
            }
            show_screen(rdram, ctx, int32_t(0x800A7708), int32_t(0x800A7704), int32_t(0x800A7700));
            MEM_W(kScreen, ctx->r29) = 1;
        }
    }
    for (int32_t tag : {kLine1Tag, kLine2Tag, kTitleTag, kBannerTag}) {
        call2(rdram, ctx, func_8006D45C, tag, kWholeTag);
    }
    MEM_H(0, freeze_level) -= 2;
    call1(rdram, ctx, func_8008C2B4, 1);
    ctx->r29 = ADD32(ctx->r29, kFrame);
}
