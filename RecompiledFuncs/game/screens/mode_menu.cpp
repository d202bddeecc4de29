// The select menu of the match kind: four item pictures and a fifth text
// item, a cursor frame in cycled colour, the polls under a 960-tick limit,
// the confirmation's shake; and the animation-table entry shown on an
// object.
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
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kCycledKey = int32_t(0x800B90D0);
constexpr int32_t kSlotColours = int32_t(0x8015DD04);  // 512 bytes per slot
constexpr int32_t kItemKinds = int32_t(0x800A5E58);
constexpr int32_t kAnnouncements = int32_t(0x800A5E64);
constexpr int32_t kCursorFrame = int32_t(0x800A5E34);
constexpr int32_t kHighlight = int32_t(0x800C72F8);
constexpr int32_t kNormal = int32_t(0x800C7300);
constexpr int32_t kCycleRecord = int32_t(0x800B41D0);
constexpr int32_t kFifthItemText = int32_t(0x800B41DC);
constexpr int32_t kGraphics = int32_t(0x803F1348);
constexpr int32_t kItemPicture = int32_t(0x803F10B8);

constexpr int32_t kCursorTag = 0x80A;
constexpr int32_t kMenuPhase = 20;
constexpr int32_t kMenuStage = 42;
constexpr int32_t kMusic = 626;
constexpr int32_t kMoveSound = 110;
constexpr int32_t kChosenSound = 111;
constexpr int32_t kTimeLimit = 960;
constexpr int32_t kLastItem = 3;
constexpr int32_t kComboItem = 4;
constexpr int32_t kStep = 73;

constexpr uint16_t kRight = 0x2000;
constexpr uint16_t kLeft = 0x8000;
constexpr uint16_t kConfirm = 0x0800;
constexpr uint16_t kCombo = 0x1000;

// Process fields.
constexpr int32_t kTimeLeft = 0x3F4;
constexpr int32_t kOwn = 0x418;
constexpr int32_t kCounter = 0x440;
constexpr int32_t kCursor = 0x444;
constexpr int32_t kSavedText = 0x448;

constexpr int32_t kChain = 0x04;

// The list head of the item group the cursor is on, through the guarded
// jump table of `func`.
int32_t group_list(uint8_t* rdram, const char* func, uint32_t at, uint32_t table) {
    const uint32_t k = U32(MEM_W(kCursor, current_process(rdram)));
    if (k >= 5) {
        switch_error(func, at, table);
    }
    return int32_t(0x80156AC0 - 8 * k);
}

void tick(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800315F0(rdram, ctx);
    sleep_ticks(rdram, ctx, 1);
}

void move_cursor(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t by) {
    call1(rdram, ctx, func_80031A74, kNormal);
    MEM_W(kCursor, current_process(rdram)) += by;
    call1(rdram, ctx, func_80031A74, kHighlight);
    call2(rdram, ctx, func_80031A1C, by * kStep, 0);
}

void hide_text_list(uint8_t* rdram) {
    MEM_W(kSavedText, current_process(rdram)) = MEM_W(0, text_list);
    MEM_W(0, text_list) = 0;
}

}  // namespace

// a0 = entry, a1 = object: the object shows entry a0 of the animation
// table, made the process's owner for the call.
ZRV_FUNC void func_80031578(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    const int32_t object = S32(ctx->r5);
    const int32_t entry = MEM_W(ADD32(0x3C, S32(4 * (ctx->r4 & 0xFFFF))), MEM_W(0, font_table));
    MEM_W(GameObject::anim_base, object) = 0;
    MEM_W(GameObject::image, object) = entry;
    MEM_W(GameObject::frame, object) = entry;
    const int32_t p = current_process(rdram);
    ctx->r16 = MEM_W(kOwn, p);
    MEM_W(kOwn, p) = object;
    call3(rdram, ctx, func_8000E61C, 0, entry, MEM_HU(GameObject::draw_flags, object));
    MEM_W(kOwn, current_process(rdram)) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// The cursor frame (own object and its chain) takes the colour that
// process 0x15 cycles in its palette slot.
ZRV_FUNC void func_800315F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_800029A4, kCycledKey);
    const int32_t slot = S32(ctx->r2 & 0xFFFF);
    const uint16_t colour = MEM_HU(2, ADD32(kSlotColours, S32(U32(slot) << 9)));
    for (int32_t o = MEM_W(kOwn, current_process(rdram)); o != 0; o = MEM_W(kChain, o)) {
        MEM_HU(0x42, o) = colour;
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The menu: returns with the choice in +0x444 and its match kind in
// 0x8015D610; the time limit leaves through func_800319C0 instead.
ZRV_FUNC void func_80031644(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the state halfword of the side that confirmed.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    MEM_HU(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    MEM_HU(0, game_state) = kMenuPhase;
    func_80031DA8(rdram, ctx);
    call2(rdram, ctx, func_8005A380, 0x31, int32_t(0x80031C7C));
    call2(rdram, ctx, func_8005A380, 0x15, int32_t(0x8006C850));
    MEM_W(kCursor, S32(ctx->r2)) = kCycleRecord;
    call3(rdram, ctx, func_8006EFF8, kCursorFrame, kCursorTag, 0x7801);
    int32_t p = current_process(rdram);
    MEM_W(kOwn, p) = MEM_W(kCounter, p);
    MEM_W(kCursor, p) = 0;
    call1(rdram, ctx, func_80031A74, kHighlight);
    MEM_HU(kTimeLeft, current_process(rdram)) = kTimeLimit;
    for (MEM_W(kCounter, current_process(rdram)) = 20; MEM_W(kCounter, current_process(rdram)) > 0;
         MEM_W(kCounter, current_process(rdram)) -= 1) {
        tick(rdram, ctx);
    }
    for (;;) {
        for (MEM_W(kCounter, current_process(rdram)) = 12; MEM_W(kCounter, current_process(rdram)) > 0;
             MEM_W(kCounter, current_process(rdram)) -= 1) {
            tick(rdram, ctx);
            p = current_process(rdram);
            MEM_HU(kTimeLeft, p) -= 1;
            if (MEM_HU(kTimeLeft, p) == 0) {
                func_800319C0(rdram, ctx);
                return;
            }
        }
        const uint16_t b = MEM_HU(0, input_p2) | MEM_HU(0, input_p1);
        if ((b & kRight) && MEM_W(kCursor, current_process(rdram)) != kLastItem) {
            move_cursor(rdram, ctx, 1);
        }
        if ((b & kLeft) && MEM_W(kCursor, current_process(rdram)) != 0) {
            move_cursor(rdram, ctx, -1);
        }
        const int32_t side = (MEM_HU(0, input_p1) & kConfirm) ? input_p1
                             : (MEM_HU(0, input_p2) & kConfirm) ? input_p2
                                                                 : 0;
        if (side != 0) {
            if (MEM_HU(0, side) & kCombo) {
                MEM_W(kCursor, current_process(rdram)) = kComboItem;
            }
            ctx->r16 = side == input_p1 ? side_state_p1 : side_state_p2;
            break;
        }
    }
    MEM_HU(0, selection_mode) = MEM_HU(2 * MEM_W(kCursor, current_process(rdram)), kItemKinds);
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    call2(rdram, ctx, func_8006D45C, kCursorTag, 0xFFFF);
    MEM_HU(0, sound_off) = 0;
    call2(rdram, ctx, func_800054A8, kChosenSound, 0);
    MEM_HU(0, S32(ctx->r16)) = 3;
    call2(rdram, ctx, func_8005A380, 0x31, int32_t(0x80031C50));
    if (MEM_W(kCursor, current_process(rdram)) != kComboItem) {
        for (MEM_W(kCounter, current_process(rdram)) = 8; MEM_W(kCounter, current_process(rdram)) > 0;
             MEM_W(kCounter, current_process(rdram)) -= 1) {
            call1(rdram, ctx, func_80031B70, -4);
            sleep_ticks(rdram, ctx, 3);
            call1(rdram, ctx, func_80031B70, 4);
            sleep_ticks(rdram, ctx, 3);
        }
        sleep_ticks(rdram, ctx, 48);
    }
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
    MEM_W(kCounter, current_process(rdram)) = 0;
    Frame::leave(rdram, ctx);
}

// Time limit: no ladder, the scene reset, and the process starts afresh
// at 0x800713F0 (its third block word is the reset's v0).
ZRV_FUNC void func_800319C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ladder_table) = 0;
    func_8006D2FC(rdram, ctx);
    restart_current_process(rdram, ctx, after_screen_entry, S32(ctx->r2));
}

// a0 = dx, a1 = sound table: the cursor frame moves by dx; sound 110.
ZRV_FUNC void func_80031A1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const int16_t dx = int16_t(ctx->r4);
    for (int32_t o = MEM_W(kOwn, current_process(rdram)); o != 0; o = MEM_W(kChain, o)) {
        MEM_H(0x14, o) = int16_t(MEM_H(0x14, o) + dx);
    }
    ctx->r4 = kMoveSound;
    func_800054A8(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// a0 = palette: every object of the cursor's item group loads it.
ZRV_FUNC void func_80031A74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = palette, s1 = the saved owner, s2 = the object.
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = MEM_W(kOwn, current_process(rdram));
    for (ctx->r18 = MEM_W(0, group_list(rdram, "func_80031A74", 0x80031ABC, 0x800F8F20)); ctx->r18 != 0;
         ctx->r18 = MEM_W(0, S32(ctx->r18))) {
        MEM_W(kOwn, current_process(rdram)) = S32(ctx->r18);
        call2(rdram, ctx, func_8006D5DC, S32(ctx->r16), S32(ctx->r18));
    }
    MEM_W(kOwn, current_process(rdram)) = S32(ctx->r17);
    Frame::leave(rdram, ctx);
}

// a0 = dx: every object of the cursor's item group moves by dx.
ZRV_FUNC void func_80031B70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int16_t dx = int16_t(ctx->r4);
    const int32_t p = current_process(rdram);
    const int32_t owner = MEM_W(kOwn, p);
    for (int32_t o = MEM_W(0, group_list(rdram, "func_80031B70", 0x80031BB0, 0x800F8F34)); o != 0; o = MEM_W(0, o)) {
        MEM_W(kOwn, p) = o;
        MEM_H(0x14, o) = int16_t(MEM_H(0x14, o) + dx);
    }
    MEM_W(kOwn, p) = owner;
}

// Process 0x31 after the choice: a screen shake, then the end.
ZRV_FUNC void func_80031C50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8002A750, 8, 8);
    func_8005A69C(rdram, ctx);
}

// Process 0x31 while the menu waits: its music, and one of the four
// announcements in turn every 192 ticks.
ZRV_FUNC void func_80031C7C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80005A90, kMusic);
    MEM_W(kCounter, current_process(rdram)) = 0;
    for (;;) {
        sleep_ticks(rdram, ctx, 192);
        const int32_t p = current_process(rdram);
        call2(rdram, ctx, func_800054A8, MEM_HU(2 * MEM_W(kCounter, p), kAnnouncements), 0);
        MEM_W(kCounter, p) += 1;
        if (MEM_W(kCounter, p) == 4) {
            MEM_W(kCounter, p) = 0;
        }
    }
}

// a0 = list head to receive the glyphs, a1 = string, a2 = x, a3 = y: the
// string drawn in the default style, its glyphs moved to that list.
ZRV_FUNC void func_80031D1C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the receiving head, s1 = the string, s2 = x, s3 = y, s4 = the
    // text list's saved head.
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    ctx->r19 = ctx->r7;
    ctx->r20 = MEM_W(0, text_list);
    MEM_W(0, text_list) = 0;
    call3(rdram, ctx, func_80093D50, text_style, default_style, 16);
    MEM_H(4, text_style) = S32(ctx->r18);
    MEM_H(6, text_style) = S32(ctx->r19);
    call1(rdram, ctx, func_80004808, S32(ctx->r17));
    MEM_W(0, S32(ctx->r16)) = MEM_W(0, text_list);
    MEM_W(0, text_list) = S32(ctx->r20);
    Frame::leave(rdram, ctx);
}

// The menu screen: no music, the scene reset, stage 42, two pictures for
// each of items 0 to 3 and the fifth item's text.
ZRV_FUNC void func_80031DA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    call1(rdram, ctx, func_80005650, 0);
    func_8006D2FC(rdram, ctx);
    call1(rdram, ctx, func_80008E30, kMenuStage);
    struct Picture {
        int32_t block, x, y;
    };
    static constexpr Picture pictures[4][2] = {
        {{int32_t(0x803F1078), 24, 102}, {kItemPicture, 24, 114}},
        {{int32_t(0x803F1088), 102, 102}, {kItemPicture, 97, 114}},
        {{int32_t(0x803F1098), 175, 102}, {kItemPicture, 170, 114}},
        {{int32_t(0x803F10A8), 242, 102}, {kItemPicture, 243, 114}},
    };
    for (int32_t item = 0; item < 4; ++item) {
        if (item >= 2) {
            hide_text_list(rdram);
        }
        for (const Picture& pic : pictures[item]) {
            screen_sprites::place(rdram, ctx, pic.block, kGraphics, pic.x, pic.y, int32_t(0x80156AC0 - 8 * item));
        }
    }
    hide_text_list(rdram);
    ctx->r4 = object_list_a0;
    ctx->r5 = kFifthItemText;
    ctx->r6 = 154;
    ctx->r7 = 218;
    func_80031D1C(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
