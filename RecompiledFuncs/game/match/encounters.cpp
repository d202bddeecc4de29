// The fight-start announcement (a random character and line), the
// screen-swap effect, and the hidden encounter: its staging, the other
// side borrowed as character 27 until a side has won twice, then the
// versus flow from its start.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

// The hidden encounter's trigger: a playing side during a fight on this
// stage holds this button within this many frames of announcement 27.
constexpr uint32_t kHiddenStage = 7;
constexpr uint32_t kHiddenWindow = 180;
constexpr uint16_t kHiddenButton = 0x0004;

constexpr int32_t kAnnouncements = int32_t(0x800A7D14);
constexpr int32_t kSwapBackdrop = int32_t(0x800F9698);
constexpr int32_t kPicture = int32_t(0x803E4114);
constexpr int32_t kWins1 = rounds_won_p1, kWins2 = rounds_won_p2;
constexpr int32_t kEncounterCounter = int32_t(0x802576F2);
constexpr int32_t kShineEntry = int32_t(0x8003B684);
constexpr int32_t kHidden = 27;
constexpr int32_t kCompanion = 54;
constexpr int32_t kFightTagged = 0x100;

// Process words.
constexpr int32_t kHeight = 0x440;
constexpr int32_t kWidth = 0x444;
constexpr int32_t kPage = 0x420;
constexpr int32_t kSlide = 0x424;

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

void sound_and_flash(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    sound(rdram, ctx, n);
    func_8002FDD4(rdram, ctx);
}

bool triggered(uint8_t* rdram, uint32_t player) {
    const int32_t state = player == 0 ? side_state_p1 : side_state_p2;
    const int32_t buttons = player == 0 ? input_p1 : input_p2;
    const uint32_t since = uint16_t(MEM_HU(0, frame_stamp) - MEM_HU(0, back_loaded));
    return MEM_HU(0, state) == kPlaying && MEM_HU(0, game_state) == 2 && MEM_HU(0, arena_id) == kHiddenStage &&
           since < kHiddenWindow && (MEM_HU(0, buttons) & kHiddenButton) != 0;
}

// The picture (s1)'s colour word steps by 0x00100010 a tick to `end`.
void fade_picture(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t end) {
    const int32_t step = MEM_W(0x4C, S32(ctx->r17)) > end ? -0x00100010 : 0x00100010;
    while (MEM_W(0x4C, S32(ctx->r17)) != end) {
        MEM_W(0x4C, S32(ctx->r17)) = ADD32(MEM_W(0x4C, S32(ctx->r17)), step);
        call2(rdram, ctx, func_8002DF2C, S32(ctx->r17), MEM_W(0x4C, S32(ctx->r17)));
        sleep_ticks(rdram, ctx, 1);
    }
}

struct Page {
    int32_t page, slide, wait;
};
constexpr Page kPages[5] = {{2, 26, 112}, {3, 21, 272}, {4, 28, 160}, {5, 16, 96}, {6, 11, 96}};

}  // namespace

// The announcement: one of four characters and one of its ten lines, two
// shine processes (and companion 54 for character 27), then the music.
ZRV_FUNC void func_8003B6AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the entry, s1 = its character, s2 = the portrait.
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 24);
    call1(rdram, ctx, func_8006E490, 4);
    ctx->r16 = ADD32(S32(ctx->r2), -1);
    MEM_HU(0, announcing) += 0x100;
    MEM_HU(GameProcess::control_bits, current_process(rdram)) &= ~0x0800;
    ctx->r17 = MEM_HU(8 * S32(ctx->r16), kAnnouncements);
    call3(rdram, ctx, func_8000EC54, S32(ctx->r17), 159, 6);
    ctx->r18 = ctx->r2;
    // The portrait, now the process's own object, is put on the list it is
    // taken from at the end (taking an object from a list that does not
    // hold it halts the game). Without a free object there is none (read:
    // then nothing is linked, run or released; the process's object may be
    // a released one).
    if (ctx->r18 != 0) {
        call2(rdram, ctx, func_8000126C, S32(ctx->r18), object_list);
    }
    call2(rdram, ctx, func_8005A380, kFightTagged, kShineEntry);
    call1(rdram, ctx, func_8002A820, 30);
    if (ctx->r17 == kHidden) {
        call2(rdram, ctx, func_8005A380, kCompanion, colour_process_entry);
        MEM_W(0x444, S32(ctx->r2)) = 1;
    }
    if (ctx->r18 != 0) {
        call2(rdram, ctx, func_8000F910, 0, 13);
        call1(rdram, ctx, func_8000DB98, 4);
    }
    call1(rdram, ctx, func_8006E490, 10);
    const int32_t line = MEM_W(4 * (S32(ctx->r2) - 1), MEM_W(8 * S32(ctx->r16) + 4, kAnnouncements));
    call3(rdram, ctx, func_800043EC, line, 160, 160);
    sleep_ticks(rdram, ctx, 112);
    call2(rdram, ctx, func_8006D45C, kNewTextTag, 0xFFFF);
    MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r18);
    sleep_ticks(rdram, ctx, 32);
    call2(rdram, ctx, func_8005A380, kFightTagged, kShineEntry);
    call1(rdram, ctx, func_8002A820, 30);
    sleep_ticks(rdram, ctx, 10);
    if (ctx->r18 != 0) {
        call1(rdram, ctx, func_80002C14, MEM_HU(0x40, S32(ctx->r18)));
        call2(rdram, ctx, func_80001730, S32(ctx->r18), object_list);
    }
    if (ctx->r17 == kHidden) {
        call2(rdram, ctx, func_8005A570, kCompanion, 0xFFFF);
    }
    MEM_HU(0, announcing) -= 0x100;
    if ((MEM_HU(0, announcing) >> 8) == 0) {
        ctx->r4 = MEM_HU(0, choice_p2);
        ctx->r5 = 0;
        ctx->r6 = colour_area;
        ctx->r7 = 0;
        func_80005E94(rdram, ctx);
    }
    sleep_ticks(rdram, ctx, 48);
    func_8003B270(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The swap effect: a white flash over the swap backdrop for 6 ticks, then
// 6 ticks more with both put back.
ZRV_FUNC void func_8003B8B4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_HU(0, fade_colour);
    ctx->r17 = MEM_W(0, backdrop);
    MEM_HU(0, fade_colour) = 0xFFFF;
    MEM_W(0, backdrop) = kSwapBackdrop;
    sleep_ticks(rdram, ctx, 6);
    MEM_HU(0, fade_colour) = uint16_t(ctx->r16);
    MEM_W(0, backdrop) = S32(ctx->r17);
    sleep_ticks(rdram, ctx, 6);
    Frame::leave(rdram, ctx);
}

// a0 = player: when the trigger holds, the hidden encounter (never
// returns); otherwise returns at once.
ZRV_FUNC void func_8003B928(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t player = ctx->r4 & 0xFFFF;
    if (!triggered(rdram, player)) {
        return;
    }
    // s0 = the player, s1 = the picture, s2 = the page, s3/s4 = the
    // borrowed side's character and state.
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = player;
    MEM_HU(GameProcess::kind, current_process(rdram)) = 7;
    MEM_HU(0, game_state) = 15;
    if (player != 0) {
        call3(rdram, ctx, func_80004220, int32_t(0x800A7D4C), 216, 64);
    } else {
        call3(rdram, ctx, func_80004220, int32_t(0x800A7D34), 104, 64);
    }
    func_8000AEE4(rdram, ctx);
    MEM_HU(0, countdown_done) = 1;
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 1);
    sound_and_flash(rdram, ctx, 0);
    sleep_ticks(rdram, ctx, 8);
    sound_and_flash(rdram, ctx, 1);
    sleep_ticks(rdram, ctx, 8);
    sound_and_flash(rdram, ctx, 0);
    sleep_ticks(rdram, ctx, 112);
    func_8006D2FC(rdram, ctx);
    sound_and_flash(rdram, ctx, 140);
    call1(rdram, ctx, func_80008E30, 23);
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    call2(rdram, ctx, func_8002A750, 3, 48);
    sound(rdram, ctx, 135);
    sleep_ticks(rdram, ctx, 160);
    call2(rdram, ctx, func_8005A570, 0x0103, 0xFFFF);
    sound_and_flash(rdram, ctx, 1);
    call1(rdram, ctx, func_800061DC, 8);

    // The picture: centred, faded in and out around three swaps.
    int32_t p = current_process(rdram);
    MEM_W(kHeight, p) = MEM_HU(SpriteFrame::height, kPicture) << 8;
    MEM_W(kWidth, p) = MEM_HU(SpriteFrame::width, kPicture) << 8;
    ctx->r29 = ADD32(ctx->r29, -0x18);
    MEM_W(0x10, ctx->r29) = 0;
    ctx->r4 = kPicture;
    ctx->r5 = 0;
    ctx->r6 = 0;
    ctx->r7 = 0;
    func_8006DBC8(rdram, ctx);
    ctx->r29 = ADD32(ctx->r29, 0x18);
    ctx->r17 = ctx->r2;
    const int32_t picture = S32(ctx->r17);
    MEM_H(0x14, picture) = 160 - (MEM_HU(0x4A, picture) >> 1);
    MEM_H(0x18, picture) = 112;
    call2(rdram, ctx, func_8000126C, picture, object_list);
    MEM_W(0x4C, picture) = 0x03000300;
    fade_picture(rdram, ctx, 0x00700070);
    call1(rdram, ctx, func_80005A90, 608);
    for (int i = 0; i < 3; ++i) {
        func_8003B8B4(rdram, ctx);
    }
    fade_picture(rdram, ctx, 0x02F002F0);
    call2(rdram, ctx, func_80001730, S32(ctx->r17), object_list);

    // Five text pages.
    for (ctx->r18 = 0; ctx->r18 < 5; ctx->r18 += 1) {
        const Page& page = kPages[ctx->r18];
        p = current_process(rdram);
        MEM_W(kPage, p) = page.page;
        MEM_W(kSlide, p) = page.slide;
        func_80035D5C(rdram, ctx);
        sleep_ticks(rdram, ctx, kPages[ctx->r18].wait);
        if (ctx->r18 == 1) {
            call1(rdram, ctx, func_8006DFC4, object_list);
            sleep_ticks(rdram, ctx, 32);
        }
    }
    func_80005630(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    sound(rdram, ctx, 140);
    func_80002234(rdram, ctx);
    sleep_ticks(rdram, ctx, 96);
    func_8006D2FC(rdram, ctx);
    func_8006C810(rdram, ctx);

    // The other side plays the hidden character until a side has won twice.
    const bool first_borrowed = ctx->r16 == 1;
    const int32_t character = first_borrowed ? choice_p1 : choice_p2;
    const int32_t state = first_borrowed ? side_state_p1 : side_state_p2;
    ctx->r19 = MEM_HU(0, character);
    ctx->r20 = MEM_HU(0, state);
    MEM_HU(0, character) = kHidden;
    MEM_HU(0, state) = 0;
    MEM_HU(0, kWins1) = 0;
    MEM_HU(0, kWins2) = 0;
    MEM_HU(0, round_counter) = 0;
    MEM_HU(0, kEncounterCounter) = 0;
    do {
        func_8006D2FC(rdram, ctx);
        func_80038A48(rdram, ctx);
        ctx->r4 = ctx->r2;
        func_80038ED4(rdram, ctx);
        func_8003A240(rdram, ctx);
        func_80003238(rdram, ctx);
        MEM_HU(0, round_over) = 1;
        func_80010160(rdram, ctx);
    } while (MEM_HU(0, kWins1) != 2 && MEM_HU(0, kWins2) != 2);
    MEM_HU(0, ctx->r16 == 1 ? choice_p1 : choice_p2) = uint16_t(ctx->r19);
    MEM_HU(0, ctx->r16 == 1 ? side_state_p1 : side_state_p2) = uint16_t(ctx->r20);
    call1(rdram, ctx, func_8006DFC4, text_list);
    call3(rdram, ctx, func_80004220, int32_t(0x800A7D64), 160, 64);
    sound(rdram, ctx, 176);
    sleep_ticks(rdram, ctx, 128);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    func_80002234(rdram, ctx);
    sleep_ticks(rdram, ctx, 64);
    call1(rdram, ctx, func_8006E490, 29);
    MEM_HU(0, arena_id) = uint16_t(ctx->r2 - 1);
    MEM_HU(0, round_counter) = 0;
    restart_current_process(rdram, ctx, match_start_entry);
}
