// The initials entry: a grid of 26 letters and a back cell "-", a cursor
// box moved by the entering player, three letters picked (the back cell
// takes one back), a time limit with default initials, and the entry
// stored in the ranking table.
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

constexpr int32_t kRect = int32_t(0x80257780);  // x, y, width, height (u16)
constexpr int32_t kInputs[] = {input_p1, input_p2};
constexpr int32_t kBackCell = 26;
constexpr int32_t kBackCode = 45;
constexpr int32_t kCursorKind = 20;
constexpr int32_t kCursorDone = 21;
constexpr int32_t kLetterStep = 15;
constexpr int32_t kBoxKind = 0x802;

// Screen process.
constexpr int32_t kEntryScore = 0x3C8;
constexpr int32_t kPlayer = 0x3FA;
constexpr int32_t kChosen = 0x420;  // three words
constexpr int32_t kScore = 0x42C;
constexpr int32_t kColumn = 0x430;
constexpr int32_t kCursor = 0x440;
constexpr int32_t kTimeLeft = 0x444;
// Cursor process.
constexpr int32_t kInputAddress = 0x3B8;
constexpr int32_t kPicked = 0x3D8;  // three words
constexpr int32_t kSelectMask = 0x3E8;
constexpr int32_t kCell = 0x444;

constexpr int32_t kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;

int32_t input(uint8_t* rdram) {
    return MEM_HU(0, MEM_W(kInputAddress, current_process(rdram)));
}

int32_t cell(uint8_t* rdram) {
    return MEM_W(kCell, current_process(rdram));
}

// One cursor move: the box taken away (with sound 12), the rectangle and
// the cell moved, the box drawn again.
void move_cursor(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t dx, int32_t dy, int32_t dcell) {
    func_8005B4A0(rdram, ctx);
    MEM_H(0, kRect) = ADD32(MEM_HU(0, kRect), dx);
    MEM_H(2, kRect) = ADD32(MEM_HU(2, kRect), dy);
    MEM_W(kCell, current_process(rdram)) = cell(rdram) + dcell;
    call1(rdram, ctx, func_8005B2E0, kRect);
}

// Takes a shown letter away (palette and object).
void remove_letter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t letter) {
    call1(rdram, ctx, func_80002C14, MEM_HU(GameObject::palette, letter));
    call2(rdram, ctx, func_80001730, letter, object_list);
}

}  // namespace

// Draws character a0 at (a1, a2) as a one-character text.
ZRV_FUNC void func_8005AC10(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    MEM_B(0x18, ctx->r29) = S32(ctx->r4);
    MEM_B(0x19, ctx->r29) = 0;
    call3(rdram, ctx, func_800042D8, ADD32(ctx->r29, 0x18), S32(ctx->r5), S32(ctx->r6));
    Frame::leave(rdram, ctx);
}

// Removes the cursor box: the objects chained from the owner through +0x4.
ZRV_FUNC void func_8005B4CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    for (ctx->r16 = MEM_W(GameProcess::owner, current_process(rdram)); ctx->r16 != 0;) {
        const int32_t o = S32(ctx->r16);
        ctx->r16 = MEM_W(GameObject::owner, o);
        call2(rdram, ctx, func_80001730, o, object_list);
    }
    Frame::leave(rdram, ctx);
}

// Sound 12 and the box removed.
ZRV_FUNC void func_8005B4A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_800054A8, 12, 0);
    func_8005B4CC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Draws the cursor box of the rectangle a0: four edges 3 wide, chained
// from the owner. An edge is left out when no object is free.
ZRV_FUNC void func_8005B2E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the rectangle, s1 the last edge made, s2 the edge number.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = 0;
    MEM_W(GameProcess::owner, current_process(rdram)) = 0;
    for (ctx->r18 = 0; ctx->r18 < 4; ctx->r18 = ctx->r18 + 1) {
        func_80001208(rdram, ctx);
        const int32_t o = S32(ctx->r2);
        if (o == 0) {
            continue;
        }
        const int32_t x = MEM_HU(0, ctx->r16), y = MEM_HU(2, ctx->r16);
        const int32_t w = MEM_HU(4, ctx->r16), h = MEM_HU(6, ctx->r16);
        const int32_t edges[4][4] = {{x, y, w, 3}, {x, y + h, w, 3}, {x + w, y, 3, h + 3}, {x, y, 3, h}};
        const int32_t* e = edges[ctx->r18];
        MEM_H(GameObject::id, o) = kBoxKind;
        MEM_H(0x42, o) = 255;
        MEM_H(GameObject::draw_flags, o) = MEM_HU(GameObject::draw_flags, o) | 0x2;
        MEM_H(GameObject::pos_x, o) = e[0];
        MEM_H(GameObject::pos_y, o) = e[1];
        MEM_H(GameObject::frame_w, o) = e[2];
        MEM_H(GameObject::frame_h, o) = e[3];
        MEM_W(GameObject::owner, o) = 0;
        if (ctx->r17 == 0) {
            MEM_W(GameProcess::owner, current_process(rdram)) = o;
        } else {
            MEM_W(GameObject::owner, ctx->r17) = o;
        }
        ctx->r17 = o;
        call2(rdram, ctx, func_8000126C, o, object_list);
    }
    Frame::leave(rdram, ctx);
}

// v0 0x8000 (with sound 28) when the cursor is on the back cell, else
// 0x4000.
ZRV_FUNC void func_8005AF8C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    if (cell(rdram) == kBackCell) {
        call2(rdram, ctx, func_800054A8, 28, 0);
        ctx->r2 = 0x8000;
    } else {
        ctx->r2 = 0x4000;
    }
    Frame::leave(rdram, ctx);
}

// Waits out a held select button, then removes the box.
ZRV_FUNC void func_8005AF38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    while ((input(rdram) & MEM_W(kSelectMask, current_process(rdram))) != 0) {
        sleep_ticks(rdram, ctx, 1);
    }
    func_8005B4CC(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Moves the cursor until a cell is picked; a held direction repeats every
// 8 passes.
ZRV_FUNC void func_8005AFD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 the repeat delay.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    call1(rdram, ctx, func_8005B2E0, kRect);
    ctx->r16 = 0;
    for (;;) {
        sleep_ticks(rdram, ctx, 1);
        if (ctx->r16 > 0) {
            ctx->r16 = ctx->r16 - 1;
        }
        if ((input(rdram) & (kUp | kRight | kDown | kLeft)) != 0) {
            if (ctx->r16 != 0) {
                continue;
            }
            ctx->r16 = 8;
            if ((input(rdram) & kUp) != 0 && cell(rdram) / 9 != 0) {
                move_cursor(rdram, ctx, 0, -21, -9);
            }
            if ((input(rdram) & kDown) != 0 && cell(rdram) / 9 < 2) {
                move_cursor(rdram, ctx, 0, 21, 9);
            }
            if ((input(rdram) & kLeft) != 0 && cell(rdram) % 9 != 0) {
                move_cursor(rdram, ctx, -20, 0, -1);
            }
            if ((input(rdram) & kRight) != 0 && cell(rdram) % 9 != 8) {
                move_cursor(rdram, ctx, 20, 0, 1);
            }
        } else if ((input(rdram) & MEM_W(kSelectMask, current_process(rdram))) != 0) {
            func_8005B4A0(rdram, ctx);
            call1(rdram, ctx, func_8005B2E0, kRect);
            break;
        }
    }
    Frame::leave(rdram, ctx);
}

// Picks one cell for letter slot a2 and draws its letter at the s16 x and y
// at a0 and a1; the back cell draws nothing and, past slot 0, moves x back
// by one letter. v0 the letter's object, 0 for the back cell or when no
// object is free for the letter.
ZRV_FUNC void func_8005AE70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 &x, s1 &y, s2 the slot, s3 the owner kept, s4 the letter.
    using Frame = StackFrame<0x30, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    func_8005AFD4(rdram, ctx);
    ctx->r20 = 0;
    if (cell(rdram) == kBackCell) {
        if (ctx->r18 != 0) {
            MEM_H(0, ctx->r16) = SUB32(MEM_H(0, ctx->r16), kLetterStep);
        }
    } else if (MEM_W(0, object_free_list) != 0) {
        ctx->r19 = MEM_W(GameProcess::owner, current_process(rdram));
        call3(rdram, ctx, func_8005AC10, 65 + cell(rdram), MEM_H(0, ctx->r16), MEM_H(0, ctx->r17));
        MEM_W(GameProcess::owner, current_process(rdram)) = S32(ctx->r19);
        ctx->r20 = MEM_W(0, text_list);
        call2(rdram, ctx, func_8006DF8C, text_list, object_list);
    }
    func_8005AF38(rdram, ctx);
    ctx->r2 = ctx->r20;
    Frame::leave(rdram, ctx);
}

namespace {
using CursorFrame = StackFrame<0x28, 2>;
constexpr int32_t kLetterX = 0x18, kLetterY = 0x1A;  // s16 on the cursor's frame
}  // namespace

// The cursor process: three letters picked, the back cell taking the one
// before back; then it waits with its tag at 21 until it is freed.
ZRV_FUNC void func_8005AC58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 letter 1's object, s1 letter 2's.
    CursorFrame::enter(rdram, ctx);
    int32_t cur = current_process(rdram);
    MEM_W(kSelectMask, cur) = 0xFC;
    MEM_W(kInputAddress, cur) = MEM_HU(kPlayer, cur) != 0 ? kInputs[1] : kInputs[0];
    MEM_W(kCell, cur) = 0;
    ctx->r16 = 0;
    ctx->r17 = 0;
    MEM_W(GameProcess::owner, cur) = 0;
    MEM_H(0, kRect) = 62;
    MEM_H(2, kRect) = 74;
    MEM_H(4, kRect) = 20;
    MEM_H(6, kRect) = 21;
    MEM_H(kLetterX, ctx->r29) = 128;
    MEM_H(kLetterY, ctx->r29) = 148;
    const int32_t x = ADD32(ctx->r29, kLetterX), y = ADD32(ctx->r29, kLetterY);
    int32_t letter = 0;
    while (letter < 3) {
        if (letter < 2) {
            gpr& shown = letter == 0 ? ctx->r16 : ctx->r17;
            if (shown != 0) {
                remove_letter(rdram, ctx, S32(shown));
            }
        }
        call3(rdram, ctx, func_8005AE70, x, y, letter);
        if (letter == 0) {
            ctx->r16 = ctx->r2;
        } else if (letter == 1) {
            ctx->r17 = ctx->r2;
        }
        func_8005AF8C(rdram, ctx);
        if (ctx->r2 == 0x8000) {
            letter = letter == 0 ? 0 : letter - 1;
            continue;
        }
        MEM_W(kPicked + 4 * letter, current_process(rdram)) = cell(rdram);
        if (letter < 2) {
            MEM_H(kLetterX, ctx->r29) = ADD32(MEM_H(kLetterX, ctx->r29), kLetterStep);
        }
        ++letter;
    }
    for (;;) {
        cur = current_process(rdram);
        MEM_H(GameProcess::wait_tag, cur) = kCursorDone;
        sleep_ticks(rdram, ctx, 64);
    }
}

// The return path of the cursor process's frame; the process never
// returns, so nothing reaches it.
ZRV_FUNC void func_8005AE50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    CursorFrame::leave(rdram, ctx);
}

// The initials entry of the current process's player (+0x3FA) for its
// score (+0x3C8); returns once the entry is in the ranking table.
ZRV_FUNC void func_8005A910(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 x, s1 y, s2 the letter code.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    MEM_H(0, game_state) = 10;
    MEM_H(0, hud_ready) = 0;
    MEM_H(0, draw_setting) = 1;
    func_8006C810(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    sleep_ticks(rdram, ctx, 2);
    MEM_W(0, backdrop) = plain_backdrop;
    MEM_H(0, screen_ready) = 1;
    call1(rdram, ctx, func_80093DF0, 0);
    sleep_ticks(rdram, ctx, 3);
    call1(rdram, ctx, func_80071024, 0);
    call1(rdram, ctx, func_80005A90, 589);
    const bool second = MEM_HU(kPlayer, current_process(rdram)) != 0;
    call3(rdram, ctx, func_800043EC, second ? int32_t(0x800B8C30) : int32_t(0x800B8C0C), 160, 23);
    call3(rdram, ctx, func_800043EC, int32_t(0x800B8C54), 160, 200);

    MEM_W(kColumn, current_process(rdram)) = 9;
    ctx->r16 = 74;
    ctx->r17 = 80;
    for (ctx->r18 = 65; ctx->r18 <= 90; ctx->r18 = ctx->r18 + 1) {
        call3(rdram, ctx, func_8005AC10, S32(ctx->r18), S32(ctx->r16), S32(ctx->r17));
        const int32_t cur = current_process(rdram);
        MEM_W(kColumn, cur) = MEM_W(kColumn, cur) - 1;
        if (MEM_W(kColumn, cur) == 0) {
            MEM_W(kColumn, cur) = 9;
            ctx->r17 = ctx->r17 + 21;
            ctx->r16 = ctx->r16 - 180;
        }
        ctx->r16 = ctx->r16 + 20;
    }
    call3(rdram, ctx, func_8005AC10, kBackCode, S32(ctx->r16), S32(ctx->r17));
    sleep_ticks(rdram, ctx, 3);
    call2(rdram, ctx, func_8006DF8C, text_list, object_list);

    call2(rdram, ctx, func_8005A380, kCursorKind, int32_t(0x8005AC58));
    MEM_H(kPlayer, ctx->r2) = MEM_HU(kPlayer, current_process(rdram));
    MEM_W(kCursor, current_process(rdram)) = S32(ctx->r2);
    MEM_W(kTimeLeft, current_process(rdram)) = 640;
    bool picked = false;
    for (;;) {
        sleep_ticks(rdram, ctx, 2);
        const int32_t cur = current_process(rdram);
        const int32_t cursor = MEM_W(kCursor, cur);
        if (MEM_HU(GameProcess::wait_tag, cursor) == kCursorDone) {
            for (int32_t i = 0; i < 3; ++i) {
                MEM_W(kChosen + 4 * i, cur) = MEM_W(kPicked + 4 * i, cursor);
            }
            picked = true;
            break;
        }
        MEM_W(kTimeLeft, cur) = MEM_W(kTimeLeft, cur) - 1;
        if (MEM_W(kTimeLeft, cur) == 0) {
            break;
        }
    }
    if (!picked) {
        call1(rdram, ctx, func_8005A488, MEM_W(kCursor, current_process(rdram)));
        const int32_t cur = current_process(rdram);
        MEM_W(kChosen, cur) = 2;
        MEM_W(kChosen + 4, cur) = 17;
        MEM_W(kChosen + 8, cur) = 11;
    }
    const int32_t cur = current_process(rdram);
    MEM_W(kScore, cur) = MEM_W(kEntryScore, cur);
    func_8005B7D4(rdram, ctx);
    if (MEM_HU(kPlayer, current_process(rdram)) != 0) {
        MEM_H(0, side_counter_p2) = 0;
    } else {
        MEM_H(0, side_counter_p1) = 0;
    }
    MEM_H(0, second_mode) = 0;
    func_8006C810(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    MEM_H(0, fade_colour) = 0;
    Frame::leave(rdram, ctx);
}
