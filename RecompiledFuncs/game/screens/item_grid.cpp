// The item grid: 24 items on four panels under the playing side's
// portrait; a blinking selection moves over the first items up to a
// limit and a confirmed item's name is shown before the process restarts
// at that item's entry. A holder process that never runs keeps the item
// objects.
#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/screens/screen_sprites.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kLimitChoice = int32_t(0x802576B8);
constexpr int32_t kLimitKey = int32_t(0x800A47C0);
constexpr int32_t kLimits = int32_t(0x800A6254);
constexpr int32_t kLimitsOther = int32_t(0x800A6260);
constexpr int32_t kHeading = int32_t(0x800B1EBC);
constexpr int32_t kPortraits = int32_t(0x803E3E18);
constexpr int32_t kItemNames = int32_t(0x800A67C4);
constexpr int32_t kItemEntries = int32_t(0x800A626C);
constexpr int32_t kBlinker = int32_t(0x80035BA8);

// The screen's process words.
constexpr int32_t kHolder = 0x3EC;
constexpr int32_t kNextSlot = 0x41C;
constexpr int32_t kButtonsRead = 0x420;
constexpr int32_t kCentreX = 0x424;
constexpr int32_t kBlinking = 0x440;  // the blink process's "go on" word
constexpr int32_t kSelected = 0x444;
constexpr int32_t kHolderItems = 0x38;

constexpr int32_t kHolderKind = 0x201;
constexpr int32_t kBlinkKind = 0x32;
constexpr int32_t kNeverRuns = 16959;
constexpr int32_t kScreenKind = 7;
constexpr int32_t kBracket = 2;
constexpr int32_t kBracketLimit = 16;
constexpr int32_t kOutOfSight = 20480;

constexpr uint32_t kRight = 0x2000;
constexpr uint32_t kLeft = 0x8000;
constexpr uint32_t kConfirm = 0x00FC;

int32_t holder(uint8_t* rdram) {
    return MEM_W(kHolder, current_process(rdram));
}

int32_t own_object(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, current_process(rdram));
}

void insert(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t object) {
    call2(rdram, ctx, func_8000126C, object, object_list);
}

bool player1_plays(uint8_t* rdram) {
    return MEM_HU(0, side_state_p1) == match::kPlaying;
}

void start_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t kind, int32_t entry) {
    call2(rdram, ctx, func_8005A380, kind, entry);
}

}  // namespace

// The grid screen; it leaves through a restart at the chosen item's entry.
ZRV_FUNC void func_80034580(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    MEM_H(GameProcess::kind, current_process(rdram)) = kScreenKind;
    if (MEM_HU(0, selection_mode) == kBracket) {
        const bool first = MEM_HU(0, round_result) == 1;
        MEM_H(0, side_state_p1) = first ? 1 : 0;
        MEM_H(0, side_state_p2) = first ? 0 : 1;
    }
    func_8006D380(rdram, ctx);
    MEM_H(0, fade_colour) = 0;
    MEM_H(0, screen_ready) = 0;
    call1(rdram, ctx, func_80093DF0, 1);
    sleep_ticks(rdram, ctx, 4);
    call1(rdram, ctx, func_800061DC, 8);
    MEM_B(0, overlay_in_use) = -1;
    MEM_H(0, scene_number) = 35;
    call1(rdram, ctx, func_800090CC, stage_data);
    func_800097A4(rdram, ctx);
    MEM_W(0, backdrop) = plain_backdrop;
    call3(rdram, ctx, func_800043EC, kHeading, 159, 176);

    // The playing side's portrait on a frame.
    const int32_t character = MEM_HU(0, player1_plays(rdram) ? choice_p1 : choice_p2);
    int32_t portrait = screen_sprites::create(rdram, ctx, MEM_W(0, ADD32(kPortraits, character * 4)), 0);
    MEM_H(GameObject::pos_x, portrait) = 140;
    MEM_H(GameObject::pos_y, portrait) = 13;
    MEM_H(GameObject::sort_key, portrait) = 1;
    insert(rdram, ctx, portrait);
    ctx->r16 = portrait;
    call3(rdram, ctx, func_8006EFA0, 0xF801, 40, 51);
    const int32_t frame = S32(ctx->r2);
    MEM_H(GameObject::pos_x, frame) = SUB32(MEM_H(GameObject::pos_x, ctx->r16), 3);
    MEM_H(GameObject::pos_y, frame) = SUB32(MEM_H(GameObject::pos_y, ctx->r16), 3);
    MEM_H(GameObject::sort_key, frame) = 0;
    insert(rdram, ctx, frame);

    sleep_ticks(rdram, ctx, 1);
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    start_process(rdram, ctx, 0x100, int32_t(0x80032C18));
    start_process(rdram, ctx, 0x100, int32_t(0x80032BC8));

    for (int32_t y : {75, 139}) {
        func_80035A90(rdram, ctx);
        int32_t panel = own_object(rdram);
        MEM_H(GameObject::pos_x, panel) = SUB32(160, MEM_H(GameObject::frame_w, panel));
        MEM_H(GameObject::pos_y, panel) = y;
        func_80035A90(rdram, ctx);
        panel = own_object(rdram);
        MEM_H(GameObject::pos_x, panel) = 158;
        MEM_H(GameObject::pos_y, panel) = y;
    }

    // The holder: no entry, and a sleep count that never runs out.
    start_process(rdram, ctx, kHolderKind, 0);
    if (ctx->r2 == 0) {
        // An empty pool answers 0 for this kind: stop as for the others.
        call1(rdram, ctx, func_80082B24, kStopPoolExhausted);
        return;
    }
    MEM_H(GameProcess::wait, ctx->r2) = kNeverRuns;
    MEM_W(kHolder, current_process(rdram)) = S32(ctx->r2);
    MEM_W(kNextSlot, current_process(rdram)) = ADD32(ctx->r2, kHolderItems);

    struct Row { int32_t x, end, first, dy; };
    for (const Row& r : {Row{45, 6, 0, 0}, Row{161, 12, 6, 0}, Row{45, 18, 12, 64}, Row{161, 24, 18, 64}}) {
        ctx->r7 = r.dy;
        call3(rdram, ctx, func_8003587C, r.x, r.end, r.first);
    }

    screen_sprites::place(rdram, ctx, marker_block, marker_graphics, 271, 19, object_list);
    call1(rdram, ctx, func_80035A28, 0);

    start_process(rdram, ctx, 10, int32_t(0x80008B18));
    MEM_W(kSelected, current_process(rdram)) = 0;
    call1(rdram, ctx, func_800359E4, 0);

    if (MEM_HU(0, selection_mode) == kBracket) {
        ctx->r16 = kBracketLimit;
    } else {
        const int32_t table = MEM_W(0, kLimitChoice) == kLimitKey ? kLimitsOther : kLimits;
        ctx->r16 = MEM_H(0, ADD32(table, MEM_H(0, versus_counter) * 2));
    }

    for (;;) {
        MEM_H(GameProcess::wait, holder(rdram)) = kNeverRuns;
        sleep_ticks(rdram, ctx, 10);
        const int32_t p = current_process(rdram);
        MEM_W(kButtonsRead, p) = MEM_HU(0, player1_plays(rdram) ? input_p1 : input_p2);
        const uint32_t buttons = uint32_t(MEM_W(kButtonsRead, p));
        const int32_t selected = MEM_W(kSelected, p);
        const int32_t limit = S32(ctx->r16);
        int32_t next = selected;
        if (buttons & kRight) {
            next = selected == limit ? 0 : selected + 1;
        } else if (buttons & kLeft) {
            next = selected == 0 ? limit : selected - 1;
        } else if (buttons & kConfirm) {
            break;
        } else {
            continue;
        }
        MEM_W(kSelected, p) = next;
        call1(rdram, ctx, func_80035A28, next);
        func_80035B78(rdram, ctx);
        call1(rdram, ctx, func_800359E4, MEM_W(kSelected, current_process(rdram)));
        call2(rdram, ctx, func_800054A8, 12, 0);
    }

    call2(rdram, ctx, func_800054A8, 111, 0);
    call2(rdram, ctx, func_8002A750, 8, 8);
    func_80035B78(rdram, ctx);
    const int32_t item = MEM_W(kSelected, current_process(rdram));
    call3(rdram, ctx, func_800043EC, MEM_W(0, ADD32(kItemNames, item * 4)), 159, 163);
    sleep_ticks(rdram, ctx, 64);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    const int32_t entry = MEM_W(0, ADD32(kItemEntries, MEM_W(kSelected, current_process(rdram)) * 4));
    restart_current_process(rdram, ctx, entry, S32(ctx->r2));
}

// a0 = x of the first item, a1 = end index, a2 = first index, a3 = dy: the
// items a2 .. a1 - 1, 19 pixels apart, each into the holder's next slot.
ZRV_FUNC void func_8003587C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x30, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = int16_t(ctx->r4);
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r18 = ctx->r6 & 0xFFFF;
    ctx->r19 = int16_t(ctx->r7);
    for (int32_t i = S32(ctx->r18); i < S32(ctx->r17); ++i) {
        const int32_t item = screen_sprites::create(rdram, ctx, MEM_W(0, ADD32(digit_images, i * 4)), digit_graphics);
        MEM_H(GameObject::pos_x, item) = ADD32(ctx->r16, 19 * (i - S32(ctx->r18)));
        MEM_H(GameObject::pos_y, item) = ADD32(ctx->r19, 77);
        MEM_H(GameObject::sort_key, item) = 10;
        insert(rdram, ctx, item);
        const int32_t p = current_process(rdram);
        const int32_t slot = MEM_W(kNextSlot, p);
        MEM_W(0, slot) = item;
        MEM_W(kNextSlot, p) = ADD32(slot, 4);
    }
    Frame::leave(rdram, ctx);
}

// a0 = item: its blink process (id 0x32) and its centre.
ZRV_FUNC void func_800359E4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    start_process(rdram, ctx, kBlinkKind, kBlinker);
    const int32_t blink = S32(ctx->r2);
    MEM_W(GameProcess::owner, blink) = MEM_W(kHolderItems + 4 * S32(ctx->r16), holder(rdram));
    MEM_W(kSelected, blink) = S32(ctx->r16);
    // The blink goes on while this word is 1.
    MEM_W(kBlinking, blink) = 1;
    call1(rdram, ctx, func_80035B38, S32(ctx->r16));
    Frame::leave(rdram, ctx);
}

// a0 = item: the selection marker (the own object) beside it.
ZRV_FUNC void func_80035A28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80035B38(rdram, ctx);
    call2(rdram, ctx, func_8006E02C, own_object(rdram), S32(ctx->r2));
    const int32_t marker = own_object(rdram);
    MEM_H(GameObject::pos_x, marker) = SUB32(MEM_H(GameObject::pos_x, marker), 8);
    MEM_H(GameObject::pos_y, marker) = 102;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// One panel at y = 75 in the main list; it becomes the owner.
ZRV_FUNC void func_80035A90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int32_t panel = screen_sprites::create(rdram, ctx, panel_block, panel_graphics);
    MEM_H(GameObject::sort_key, panel) = 1;
    MEM_H(GameObject::pos_y, panel) = 75;
    insert(rdram, ctx, panel);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = item: v0 = its object; the process word +0x424 = its centre x.
ZRV_FUNC void func_80035B38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t item = MEM_W(kHolderItems + 4 * S32(ctx->r4 & 0xFFFF), holder(rdram));
    MEM_W(kCentreX, current_process(rdram)) = ADD32(MEM_H(GameObject::pos_x, item), MEM_H(GameObject::frame_w, item) >> 1);
    ctx->r2 = item;
}

// Ends the blinking: the blink process finishes its cycle and ends.
ZRV_FUNC void func_80035B78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call2(rdram, ctx, func_8005A614, kBlinkKind, 0xFFFF);
    MEM_W(kBlinking, ctx->r2) = 0;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Process 0x32: the owner item out of sight and back every 6 ticks.
ZRV_FUNC void func_80035BA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (MEM_W(kBlinking, current_process(rdram)) == 1) {
        call1(rdram, ctx, func_80035C30, kOutOfSight);
        call1(rdram, ctx, func_80035C30, MEM_W(kSelected, current_process(rdram)) < 12 ? 77 : 141);
    }
    func_8005A69C(rdram, ctx);
}

// a0 = y: the owner's y, then 6 ticks.
ZRV_FUNC void func_80035C30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(GameObject::pos_y, own_object(rdram)) = S32(ctx->r4);
    sleep_ticks(rdram, ctx, 6);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The grid, then the title loop.
ZRV_FUNC void func_80035C70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80034580(rdram, ctx);
    restart_current_process(rdram, ctx, title_restart_entry, S32(ctx->r2));
}
