// The selectors of the selection screen (ids 13-18): a two-object cursor
// over the grid, moved by the side's input with a repeat delay and past
// the two cells that may be disabled; two hidden inputs; the confirm that
// flashes the chosen cell, has it announced and marks the side done (in
// mode 2 it goes on to the next pick); the random walk; the announcer.
#include <cstdio>

#include "game/common/display_object.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/screens/selection_screen.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::selection;
using namespace recompiled::game::data;

namespace {

// The SpriteFrame that gives the cursor object its width, height and image.
constexpr int32_t kCursorFrame = int32_t(0x803F4050);
constexpr int32_t kCursorWord = int32_t(0x803F3EE0);
constexpr int32_t kCursorDepth = 5555;

// The four move tables hold one u16 per cell index: the index of the cell that a step in that
// direction leads to.
constexpr int32_t kMoveUp = int32_t(0x800A2DCC);
constexpr int32_t kMoveDown = int32_t(0x800A2E04);
constexpr int32_t kMoveLeft = int32_t(0x800A2E3C);
constexpr int32_t kMoveRight = int32_t(0x800A2E74);
// The edge lists hold u16 cell indices, not cell values, and 0xFFFF ends each one. A cell in the
// list cannot be left in that direction.
constexpr int32_t kEdgeUp = int32_t(0x800A2D94);
constexpr int32_t kEdgeDown = int32_t(0x800A2DA4);
constexpr int32_t kEdgeLeft = int32_t(0x800A2DB4);
constexpr int32_t kEdgeRight = int32_t(0x800A2DC0);

// Indexed by the process id itself, so selector 13 reads the u16 26 bytes past this address.
constexpr int32_t kAnnounceBits = int32_t(0x800A2F0E);  // u16 per id
constexpr int32_t kChosenPalettes = int32_t(0x800A2EAC);  // word per value
constexpr int32_t kPreviewConfirmed = int32_t(0x8005C190);

constexpr int32_t kCycler = int32_t(0x8006C850);
constexpr int32_t kWalkCycle = int32_t(0x800B4368);
constexpr int32_t kWalkText23 = int32_t(0x800B4374);
constexpr int32_t kWalkText = int32_t(0x800B4394);
constexpr int32_t kWalkScripts23 = int32_t(0x800A3118);
constexpr int32_t kWalkScripts = int32_t(0x800A3190);

constexpr int32_t kAnnouncer = 264;
// The value is stored here as a word and read back as the u16 at +0x442, the low half in the
// guest's big-endian order.
constexpr int32_t kAnnouncerValue = 0x440;
constexpr int32_t kWhole = 0xFFFF;
// The two answers of func_80007DE0: kYes lets the move go ahead, kNo means the cell is on that
// edge.
constexpr int32_t kYes = 0x8000;
constexpr int32_t kNo = 0x4000;

// The value under the cursor.
uint32_t choice(uint8_t* rdram) {
    // kSelChoice holds the address of a u16, not the value, so a write through it changes what
    // each later call here returns.
    return MEM_HU(0, MEM_W(kSelChoice, current_process(rdram)));
}
int32_t mode(uint8_t* rdram) {
    return MEM_H(0, selection_mode);
}
bool quick_modes(uint8_t* rdram) {
    return mode(rdram) == 1 || mode(rdram) == 4;
}

void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}

// The selector stops for good: something it must find is not there.
void stop_missing(uint8_t* __restrict rdram, zrv_context* __restrict ctx, const char* where, uint32_t value) {
    std::fprintf(stderr, "selection screen: value %u is not in the %s; the selector stops\n", value, where);
    func_8006D628(rdram, ctx);
}

// The cursor's two objects at column c, row r of the start record.
void place_cursor(uint8_t* rdram, gpr object, gpr start, int32_t dx, int32_t dy) {
    // One column is 34 wide and one row 45 high, the same steps the moves use. Column 2, row 1
    // with offsets 57 and 14 gives x = 68 + 57 = 125 and y = 45 + 14 = 59.
    MEM_H(GameObject::pos_x, object) = 34 * MEM_H(4, start) + dx;
    MEM_H(GameObject::pos_y, object) = 45 * MEM_H(6, start) + dy;
}

void tagged_grid_objects_shown(uint8_t* rdram, bool also_front) {
    // Matching is by tag, so the walk takes in the selector's own cursor objects too, as they
    // carry the same id.
    const uint32_t tag = U32(MEM_W(kSelTag, current_process(rdram)));
    for (gpr o = MEM_W(0, object_list_b0); o != 0; o = MEM_W(0, o)) {
        if (MEM_HU(GameObject::id, o) == tag) {
            uint32_t f = U32(MEM_W(GameObject::flags, o));
            if (also_front) {
                // With also_front, bit 0x10 is cleared and 0x20 set; without it only 0x20 is
                // cleared and 0x10 stays as it was.
                f &= ~0x10u;
                f |= 0x20u;
            } else {
                f &= ~0x20u;
            }
            MEM_W(GameObject::flags, o) = S32(f);
        }
    }
}

// v0 of a lookup of the other process of that id.
void find(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id) {
    call2(rdram, ctx, func_8005A614, id, kWhole);
}

// A move through table a0 by (a1, a2), unless the side's edge list a3
// holds the current cell.
bool try_move(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t edge, int32_t table, int32_t dx, int32_t dy) {
    // The edge test looks at kSelBefore, so the caller must have stored the current value there
    // first.
    call1(rdram, ctx, func_80007DE0, edge);
    if (S32(ctx->r2) == kNo) {
        return false;
    }
    ctx->r4 = table;
    ctx->r5 = dx;
    ctx->r6 = dy;
    // With a3 = 0 the move jumps over cells 8 and 9 while they are disabled.
    ctx->r7 = 0;
    func_80007EA8(rdram, ctx);
    return true;
}

void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

using LoopFrame = StackFrame<0x30, 2>;

}  // namespace

// Selector entry: its preview and palette cycler, its input, choice and
// slot, then the main loop afresh.
ZRV_FUNC void func_80007180(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    // There is no matching leave, because this routine ends by restarting the process at the main
    // loop instead of returning.
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(kSelEntry, ctx->r16);
    call2(rdram, ctx, func_8005A380, MEM_HU(kEntryPreviewId, ctx->r17), MEM_W(kEntryPreviewRoutine, ctx->r17));
    MEM_W(kSelPreview, ctx->r16) = S32(ctx->r2);
    // The preview process gets the same entry record, at the same offset as in the selector.
    MEM_W(kSelEntry, ctx->r2) = S32(ctx->r17);
    // Input and choice are copied as addresses; the main loop reads the current u16 through them
    // at each step.
    MEM_W(kSelInput, ctx->r16) = MEM_W(kEntryInput, ctx->r17);
    MEM_W(kSelChoice, ctx->r16) = MEM_W(kEntryChoice, ctx->r17);
    MEM_W(kSel3C0, ctx->r16) = MEM_W(kEntry3C0, ctx->r17);
    call2(rdram, ctx, func_8005A380, 256, kCycler);
    MEM_W(GameProcess::palette, ctx->r2) = MEM_W(kEntryCycle, ctx->r17);
    MEM_W(kSelCycler, ctx->r16) = S32(ctx->r2);
    // The confirm uses this second copy when it deals with the cycler in modes other than 0 and 2.
    MEM_W(kSelCycler2, ctx->r16) = S32(ctx->r2);
    call1(rdram, ctx, func_80007D74, MEM_HU(kSelSide, ctx->r16));
    restart_current_process(rdram, ctx, kSelectorLoop);
}

ZRV_FUNC void func_80007D74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The slot counts from 1: side 0 becomes slot 1. The main loop uses it to pick the mark's
    // image, so it must be refreshed whenever kSelSide changes.
    MEM_W(kSelSlot, current_process(rdram)) = ADD32(ctx->r4 & 0xFFFF, 1);
}

// Selector main loop: the cursor on the start cell, the wait for the
// screen (and in modes 1 and 4 for the selector before it), then the
// side's input every step.
ZRV_FUNC void func_800072F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    LoopFrame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = MEM_W(kSelEntry, ctx->r16);
    MEM_W(kSelTag, ctx->r16) = MEM_HU(kEntryTag, ctx->r17);
    {
        const gpr start = MEM_W(kEntryStart, ctx->r17);
        // The start record's value is written through the choice address, so a restart of this
        // loop puts the choice back on the start cell.
        MEM_H(0, MEM_W(kSelChoice, ctx->r16)) = MEM_HU(8, start);
    }
    MEM_W(kGridTail, ctx->r16) = MEM_W(0, object_free_list);
    MEM_W(kSelRepeat, ctx->r16) = MEM_W(0, object_free_list);

    // The cursor's frame.
    ctx->r4 = kCursorFrame;
    ctx->r5 = kCursorWord;
    ctx->r6 = 0;
    ctx->r7 = MEM_W(kEntryCursorArg, ctx->r17);
    // The fifth argument goes on the guest stack at sp + 0x10, after the four in registers.
    MEM_W(0x10, ctx->r29) = 1;
    func_8006DBC8(rdram, ctx);
    {
        const gpr a = ctx->r2;
        MEM_H(GameObject::width, a) = MEM_H(SpriteFrame::width, kCursorFrame);
        MEM_H(GameObject::height, a) = MEM_H(SpriteFrame::height, kCursorFrame);
        ctx->r4 = MEM_W(GameObject::create_param, a);
        ctx->r5 = MEM_W(SpriteFrame::image, kCursorFrame);
        ctx->r6 = MEM_HU(GameObject::resource, a);
        ctx->r7 = 1;
        func_80080538(rdram, ctx);
        MEM_H(GameObject::resource, a) = S32(ctx->r2);
        MEM_W(GameObject::scale, a) = 0x01000100;
        // The id is the selector's tag, which is how the confirm later picks out the cursor's
        // objects in object_list_b0.
        MEM_H(GameObject::id, a) = MEM_W(kSelTag, ctx->r16);
        MEM_H(GameObject::sort_key, a) = kCursorDepth;
        place_cursor(rdram, a, MEM_W(kEntryStart, ctx->r17), 57, 14);
        call2(rdram, ctx, func_8000126C, S32(a), object_list_b0);
        // On a selector process this offset holds the first cursor object.
        MEM_W(kGridTail, ctx->r16) = S32(a);
    }

    // The cursor's mark.
    func_80001208(rdram, ctx);
    if (ctx->r2 == 0) {
        call1(rdram, ctx, func_80082B24, kStopNoObject);
        return;
    }
    {
        const gpr b = ctx->r2;
        MEM_W(GameObject::frame_size, b) = 0x000A000A;
        call1(rdram, ctx, func_80002AD8, digit_palette);
        MEM_H(GameObject::palette, b) = S32(ctx->r2);
        MEM_H(GameObject::sort_key, b) = 3;
        MEM_H(GameObject::id, b) = MEM_W(kSelTag, ctx->r16);
        // Stored relative to the cursor: an entry value of 20 gives 14, and the mark is then
        // placed at a y offset of 14 + 14 = 28 against the cursor's 14.
        MEM_W(kSelMarkDy, ctx->r16) = SUB32(MEM_HU(kEntryCursorDy, ctx->r17), 6);
        MEM_W(GameObject::anim_base, b) = 0;
        MEM_W(GameObject::create_param, b) = digit_param;
        // Slot 1 reads the word at byte 64 of the font table, slot 2 the one at 68, so each slot
        // shows its own image.
        const int32_t mark = MEM_W(ADD32(4 * S32(MEM_W(kSelSlot, ctx->r16)), 60), MEM_W(0, font_table));
        MEM_W(GameObject::image, b) = mark;
        MEM_W(GameObject::frame, b) = mark;
        MEM_W(GameProcess::owner, ctx->r16) = S32(b);
        call3(rdram, ctx, func_8000E61C, 0, mark, MEM_HU(GameObject::draw_flags, b));
        // The owner field chains the cursor to its mark. func_80007EA8 follows this chain to move
        // both, and the zero owner set on the mark below ends it.
        MEM_W(GameObject::owner, MEM_W(kGridTail, ctx->r16)) = S32(b);
        place_cursor(rdram, b, MEM_W(kEntryStart, ctx->r17), 69,
                     S32(MEM_W(kSelMarkDy, ctx->r16)) + 14);
        call2(rdram, ctx, func_8000126C, S32(b), object_list_b0);
        MEM_W(GameObject::owner, b) = 0;
    }
    // From here until the confirm, kSelCursor is the cursor. The confirm points it at the chosen
    // cell instead.
    MEM_W(kSelCursor, ctx->r16) = MEM_W(kGridTail, ctx->r16);
    tagged_grid_objects_shown(rdram, true);

    // In modes 1 and 4 a selector waits for the one before it.
    int32_t before = 0;
    // The waits form two chains, 13 then 14 then 17, and 15 then 16 then 18. Selectors 13 and 15
    // head them and keep 0, which means no wait.
    if (quick_modes(rdram)) {
        switch (MEM_HU(GameProcess::kind, ctx->r16)) {
            case 14: before = 13; break;
            case 17: before = 14; break;
            case 16: before = 15; break;
            case 18: before = 16; break;
            default: break;
        }
    }
    // The repeat counter doubles as storage for the id to wait for, so that it lasts across the
    // sleeps.
    MEM_W(kSelRepeat, ctx->r16) = before;
    func_8000725C(rdram, ctx);
    if (MEM_W(kSelRepeat, ctx->r16) != 0) {
        for (;;) {
            // The earlier selector is finished when the lookup no longer finds its process.
            find(rdram, ctx, MEM_W(kSelRepeat, ctx->r16));
            if (ctx->r2 == 0) {
                break;
            }
            sleep_ticks(rdram, ctx, 1);
        }
    }
    sleep_ticks(rdram, ctx, 32);
    // This clears the id before the field becomes a counter; a leftover 13 would hold back the
    // first moves for that many steps.
    MEM_W(kSelRepeat, ctx->r16) = 0;

    for (;;) {
        // State 14 stands only while this loop sleeps; it is 0 again while the input is handled.
        MEM_H(kScreenState, ctx->r16) = 14;
        sleep_ticks(rdram, ctx, 1);
        MEM_H(kScreenState, ctx->r16) = 0;
        if (MEM_W(kSelRepeat, ctx->r16) != 0) {
            MEM_W(kSelRepeat, ctx->r16) = SUB32(MEM_W(kSelRepeat, ctx->r16), 1);
        }
        ctx->r17 = MEM_HU(0, MEM_W(kSelInput, ctx->r16));
        // The confirm is tested before the repeat counter, so it acts at once even when a move has
        // just been made.
        if ((U32(ctx->r17) & MEM_HU(kEntryConfirm, MEM_W(kSelEntry, ctx->r16))) != 0) {
            func_80007928(rdram, ctx);
            return;
        }
        // The counter runs down whether or not the input is held, so releasing and pressing again
        // does not shorten the delay.
        if (ctx->r17 == 0 || MEM_W(kSelRepeat, ctx->r16) != 0) {
            continue;
        }
        // The counter drops by one on each pass, so after 12 is set the next input is taken on the
        // twelfth pass. It is set for input of any kind, even if no move follows.
        MEM_W(kSelRepeat, ctx->r16) = quick_modes(rdram) ? 10 : 12;
        // Both the edge test and the move look up the current cell from this copy, so it has to be
        // written before either runs.
        MEM_W(kSelBefore, ctx->r16) = S32(choice(rdram));
        const uint32_t in = U32(ctx->r17);
        // Both bits must be down together on value 1. The pair includes the up bit 0x1000, so the
        // same press still goes through the up test below.
        if ((in & 0x1800) == 0x1800 && MEM_H(0, extra_screen_flag) == 0 && choice(rdram) == 1) {
            // Setting the flag here as well as in the started process closes this branch from the
            // very next pass.
            MEM_H(0, extra_screen_flag) = 1;
            call2(rdram, ctx, func_8005A380, 12, int32_t(0x80006320));
        }
        // This pair includes the down bit 0x4000, so the down test still follows. The flag is set
        // by the started process, not here.
        if ((U32(ctx->r17) & 0x4800) == 0x4800 && MEM_H(0, second_extra_flag) == 0 && choice(rdram) == 0) {
            call2(rdram, ctx, func_8005A380, 12, int32_t(0x80006364));
        }
        // At most one direction moves per step, tried in the order up, down, left, right. A
        // direction blocked by its edge falls through to the next: up and left held on a top-edge
        // cell moves left.
        if ((U32(ctx->r17) & 0x1000) != 0 && try_move(rdram, ctx, kEdgeUp, kMoveUp, 0, -45)) {
            continue;
        }
        if ((U32(ctx->r17) & 0x4000) != 0 && try_move(rdram, ctx, kEdgeDown, kMoveDown, 0, 45)) {
            continue;
        }
        if ((U32(ctx->r17) & 0x8000) != 0 && try_move(rdram, ctx, kEdgeLeft, kMoveLeft, -34, 0)) {
            continue;
        }
        if ((U32(ctx->r17) & 0x2000) != 0) {
            try_move(rdram, ctx, kEdgeRight, kMoveRight, 34, 0);
        }
    }
}

// The main loop's epilogue, which no path reaches.
ZRV_FUNC void func_80007900(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    LoopFrame::leave(rdram, ctx);
}

// Confirm: the choice is announced, the chosen cell flashes and takes its
// palette, the cursor goes, and the side is done (mode 2: the next pick).
ZRV_FUNC void func_80007928(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = current_process(rdram);
    ctx->r17 = choice(rdram);
    ctx->r18 = MEM_HU(0, ADD32(kAnnounceBits, 2 * MEM_HU(GameProcess::kind, ctx->r16)));
    // Each selector has its own bit in the mask, and a set bit means its choice has been announced
    // already, so no second announcer starts.
    if ((MEM_HU(0, announced_mask) & U32(ctx->r18)) == 0) {
        call2(rdram, ctx, func_8005A380, kAnnouncer, int32_t(0x800085C8));
        // The announcer sleeps 8 ticks before it reads this value, so storing it after the process
        // is created is in time.
        MEM_W(kAnnouncerValue, ctx->r2) = S32(ctx->r17);
        MEM_H(0, announced_mask) = MEM_HU(0, announced_mask) | U32(ctx->r18);
    }

    // The chosen cell's grid object.
    call1(rdram, ctx, func_8006CA1C, kScreenProcess);
    // The screen's grid objects are chained through their owner fields, and each carries its
    // cell's value.
    gpr o = MEM_W(kGridHead, ctx->r2);
    while (o != 0 && U32(MEM_W(kObjCellValue, o)) != U32(ctx->r17)) {
        o = MEM_W(GameObject::owner, o);
    }
    if (o == 0) {
        stop_missing(rdram, ctx, "grid", U32(ctx->r17));
        return;
    }
    // From here func_80007D98 acts on the grid cell instead of the cursor, because it takes its
    // object from kSelCursor.
    MEM_W(kSelCursor, ctx->r16) = S32(o);
    // The value is saved because r17 becomes the counter of the flash loop.
    MEM_W(kSelChosen, ctx->r16) = S32(ctx->r17);

    call2(rdram, ctx, func_80008698, 12, 13);
    MEM_W(kSelConfirmed, ctx->r16) = S32(choice(rdram));
    call1(rdram, ctx, func_8006CA1C, MEM_HU(kEntryPreviewId, MEM_W(kSelEntry, ctx->r16)));
    // A preview without an object of its own idles.
    if (preview_object(rdram, ctx->r2) != 0) {
        call2(rdram, ctx, func_8006D3B4, S32(ctx->r2), kPreviewConfirmed);
    }

    // Each pass shows the flash palette and then the cell's own, two ticks each, so six passes
    // take 24 ticks.
    for (ctx->r17 = 0; S32(ctx->r17) < 6; ctx->r17 = ADD32(ctx->r17, 1)) {
        call1(rdram, ctx, func_80007D98, flash_palette);
        const gpr cell = MEM_W(kSelCursor, ctx->r16);
        call1(rdram, ctx, func_80007D98, MEM_W(SpriteFrame::palette_source, MEM_W(GameObject::frame, cell)));
    }
    ctx->r17 = MEM_W(kSelChosen, ctx->r16);
    call2(rdram, ctx, func_8006D5DC, MEM_W(0, ADD32(kChosenPalettes, 4 * S32(ctx->r17))),
          MEM_W(kSelCursor, ctx->r16));
    call3(rdram, ctx, func_8006D4B8, object_list_b0, MEM_W(kSelTag, ctx->r16), kWhole);
    // In mode 2 the cycler must be kept for the next pick: the restart goes to the main loop,
    // which creates no cycler.
    if (mode(rdram) != 0 && mode(rdram) != 2) {
        call1(rdram, ctx, func_8005A488, MEM_W(kSelCycler2, ctx->r16));
    }

    const uint32_t id = MEM_HU(GameProcess::kind, ctx->r16);
    switch (mode(rdram)) {
        case 0:
            MEM_H(0, id == 13 ? side_state_p1 : side_state_p2) = 4;
            break;
        case 1:
            // Only the last selector of each chain marks its side done. Selectors 13 and 15 just
            // end, which lets the one waiting for them go on.
            if (id == 14) MEM_H(0, side_state_p1) = 4;
            if (id == 16) MEM_H(0, side_state_p2) = 4;
            break;
        case 2: {
            // Clearing the selector's bit lets its next pick be announced too.
            MEM_H(0, announced_mask) = MEM_HU(0, announced_mask) & ~U32(ctx->r18);
            const uint32_t slot = MEM_HU(kSelSide, ctx->r16);
            MEM_H(0, ADD32(entrants, 2 * slot)) = choice(rdram);
            // The two sides share the entrants array in alternate places. Side 0 fills 0, 2, 4 and
            // 6 and stops when next is 8; side 1 fills 1, 3, 5 and 7 and stops at 9.
            const uint32_t next = slot + 2;
            if (next != 8 && next != 9) {
                MEM_H(kSelSide, ctx->r16) = next;
                call1(rdram, ctx, func_80007D74, next);
                func_800081A8(rdram, ctx);
                restart_current_process(rdram, ctx, kSelectorLoop);
                return;
            }
            break;
        }
        case 4:
            // The chains are one selector longer in mode 4, so 17 and 18 are the ones that finish
            // a side.
            if (id == 17) MEM_H(0, side_state_p1) = 4;
            if (id == 18) MEM_H(0, side_state_p2) = 4;
            break;
        default:
            break;
    }
    end_process(rdram, ctx);
}

// One cursor move through table a0 by (a1, a2); a3 = 1 moves onto cells 8
// and 9 even when they are disabled.
ZRV_FUNC void func_80007EA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;  // dx
    ctx->r18 = ctx->r6;  // dy
    ctx->r19 = ctx->r7;
    const int32_t dx = int16_t(ctx->r17), dy = int16_t(ctx->r18);
    // The move tables work on cell indices while the choice is a cell value, so the value is
    // turned into an index first.
    call1(rdram, ctx, func_80007E44, MEM_HU(kSelBefore + 2, current_process(rdram)));
    int32_t n = MEM_HU(0, ADD32(ctx->r16, 2 * S32(ctx->r2 & 0xFFFF)));
    // kSelBefore now holds the new cell's index, no longer a value. Callers must store the current
    // value again before the next move.
    MEM_W(kSelBefore, current_process(rdram)) = n;
    int32_t mx = dx, my = dy;
    // Cell 8 is disabled while code_flag_c is 0, cell 9 while code_flag_b is 0.
    const bool off8 = MEM_H(0, code_flag_c) == 0, off9 = MEM_H(0, code_flag_b) == 0;
    if (S32(ctx->r19) != 1 && ((n == 8 && off8) || (n == 9 && off9))) {
        // Rows are six indices apart. A downward step that lands on a disabled 8 goes on to 14,
        // and the cursor travels 90 instead of 45.
        if (dy < 0) {
            n -= 6;
            my = 2 * dy;
        } else if (dy > 0) {
            n += 6;
            my = 2 * dy;
        } else if (dx < 0) {
            // The order matters going left, since skipping 9 can land on a disabled 8. With both
            // off, a step onto 9 ends on 7 and mx is -68 - 34 = -102; with only 9 off it ends on 8
            // with -68.
            if (n == 9 && off9) {
                n = 8;
                mx = 2 * dx;
            }
            if (n == 8 && off8) {
                n -= 1;
                mx += dx;
            }
        } else {
            // The mirror case to the right tests 8 before 9: with both off, a step onto 8 ends on
            // 10 with mx = 102.
            if (n == 8 && off8) {
                n = 9;
                mx = 2 * dx;
            }
            if (n == 9 && off9) {
                n += 1;
                mx += dx;
            }
        }
    }
    // The index is kept in r19 across the sound call and read back after the objects have moved.
    ctx->r19 = n;
    // Here the index becomes a value again: index 3 reads the u16 at byte 3 * 12 + 8 = 44 of the
    // cell table.
    MEM_H(0, MEM_W(kSelChoice, current_process(rdram))) = MEM_HU(CellEntry::value, ADD32(cell_table, CellEntry::size * n));
    ctx->r17 = mx;
    ctx->r18 = my;
    call2(rdram, ctx, func_80008698, 12, 13);
    // The objects move by the distance worked out above, so they stay in step with the choice only
    // if mx and my match the cells skipped.
    for (gpr o = MEM_W(kSelCursor, current_process(rdram)); o != 0; o = MEM_W(GameObject::owner, o)) {
        MEM_H(GameObject::pos_x, o) = MEM_H(GameObject::pos_x, o) + S32(ctx->r17);
        MEM_H(GameObject::pos_y, o) = MEM_H(GameObject::pos_y, o) + S32(ctx->r18);
    }
    n = S32(ctx->r19);
    // A walk step may stop on cell 8 or 9 while its flag is not 1; func_800081A8 is left out
    // there.
    if (!((n == 8 && MEM_H(0, code_flag_c) != 1) || (n == 9 && MEM_H(0, code_flag_b) != 1))) {
        func_800081A8(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

// v0 = the index of the cell of value a0. A value that is not in the table
// stops the calling process.
ZRV_FUNC void func_80007E44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t value = U32(ctx->r4) & 0xFFFF;
    for (int32_t i = 0;; ++i) {
        const int32_t e = cell_table + CellEntry::size * i;
        // The end is a zero first word of a cell, not a zero value, so the value 0 can be looked
        // up like any other.
        if (MEM_W(0, e) == 0) {
            stop_missing(rdram, ctx, "cell table", value);
            return;
        }
        if (MEM_HU(CellEntry::value, e) == value) {
            ctx->r2 = i & 0xFFFF;
            return;
        }
    }
}

// v0 = 0x4000 when the cell under the cursor is in the edge list a0.
ZRV_FUNC void func_80007DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    // The list is compared with the cell's index, so the value from before the move is converted
    // first.
    call1(rdram, ctx, func_80007E44, MEM_HU(kSelBefore + 2, current_process(rdram)));
    const uint32_t k = U32(ctx->r2) & 0xFFFF;
    int32_t v = kYes;
    // An empty list, one that starts with 0xFFFF, leaves the answer at kYes.
    for (gpr at = ctx->r16; MEM_HU(0, at) != 0xFFFF; at = ADD32(at, 2)) {
        if (MEM_HU(0, at) == k) {
            v = kNo;
            break;
        }
    }
    ctx->r2 = v;
    Frame::leave(rdram, ctx);
}

// The selector's object takes palette a0 for two ticks (state 6).
ZRV_FUNC void func_80007D98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8006D5DC, S32(ctx->r4), MEM_W(kSelCursor, current_process(rdram)));
    // State 6 covers just the two-tick sleep and is cleared afterwards.
    MEM_H(kScreenState, current_process(rdram)) = 6;
    sleep_ticks(rdram, ctx, 2);
    MEM_H(kScreenState, current_process(rdram)) = 0;
    Frame::leave(rdram, ctx);
}

// Sound a0 for selector 13, a1 for the others.
ZRV_FUNC void func_80008698(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    sound(rdram, ctx, MEM_HU(GameProcess::kind, current_process(rdram)) == 13 ? S32(ctx->r4) : S32(ctx->r5));
    Frame::leave(rdram, ctx);
}

// Waits for the screen's wait loop, then brings the selector's tagged grid
// objects to the front.
ZRV_FUNC void func_8000725C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    while (MEM_H(0, entering) == 0) {
        sleep_ticks(rdram, ctx, 1);
    }
    tagged_grid_objects_shown(rdram, false);
    Frame::leave(rdram, ctx);
}

// Announcer (id 264, value in +0x440): after the announcers before it, the
// value's voice of the second table, to its end.
ZRV_FUNC void func_800085C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = current_process(rdram);
    // State 7 marks an announcer still in its first 8 ticks, which the wait loop below relies on.
    MEM_H(kScreenState, ctx->r16) = 7;
    sleep_ticks(rdram, ctx, 8);
    MEM_H(kScreenState, ctx->r16) = 0;
    for (;;) {
        find(rdram, ctx, kAnnouncer);
        // An announcer in state 7 is newer and is not waited for. If B starts 3 ticks after A, A
        // finds B in state 7 at tick 8 and speaks; B, at tick 11, finds A in state 0 and waits
        // until A has ended.
        if (ctx->r2 == 0 || MEM_H(kScreenState, ctx->r2) == 7) {
            break;
        }
        sleep_ticks(rdram, ctx, 1);
    }
    // The second argument is 1 here, where the sound helper passes 0, and the result is kept to
    // poll the voice.
    call2(rdram, ctx, func_800054A8, MEM_HU(kAnnouncerValue + 2, ctx->r16), 1);
    ctx->r17 = ctx->r2;
    sleep_ticks(rdram, ctx, 8);
    for (;;) {
        call1(rdram, ctx, func_8008AAA0, S32(ctx->r17));
        // The voice counts as running for as long as the poll gives 3; any other result ends the
        // process.
        if (S32(ctx->r2) != 3) {
            break;
        }
        sleep_ticks(rdram, ctx, 1);
    }
    end_process(rdram, ctx);
}

// Random walk of a selector: the screen's timeout held, a palette cycler,
// a message, then a walk script of the game data to a random cell and a
// confirm.
ZRV_FUNC void func_800086F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = current_process(rdram);
    find(rdram, ctx, kScreenProcess);
    if (ctx->r2 != 0 && MEM_HU(kScreenState, ctx->r2) == 13) {
        MEM_W(kTimeout, ctx->r2) = 320;
    }
    // The walk's cycler has the fixed id 32 and is created only when none is found, so two walking
    // selectors share one.
    find(rdram, ctx, 32);
    if (ctx->r2 == 0) {
        call2(rdram, ctx, func_8005A380, 32, kCycler);
        MEM_W(GameProcess::palette, ctx->r2) = kWalkCycle;
    }
    // The owner is saved around the message call and put back, so it still names the cursor's mark
    // afterwards.
    ctx->r17 = MEM_W(GameProcess::owner, ctx->r16);
    call1(rdram, ctx, func_80004614, choice(rdram) == 23 ? kWalkText23 : kWalkText);
    MEM_W(GameProcess::owner, ctx->r16) = S32(ctx->r17);
    sleep_ticks(rdram, ctx, 4);
    for (;;) {
        call1(rdram, ctx, func_8006E490, 28);
        const int32_t r = S32(ctx->r2) - 1;
        // Scripts 22 and 27 are drawn again while code_flag_c or code_flag_b, respectively, is 0.
        if ((r == 22 && MEM_H(0, code_flag_c) == 0) || (r == 27 && MEM_H(0, code_flag_b) == 0)) {
            continue;
        }
        // A script is a list of relative steps, so its end depends on where it starts; a start on
        // value 23 has its own set. Script 5 is the word at byte 20.
        ctx->r17 = MEM_W(0, ADD32(choice(rdram) == 23 ? kWalkScripts23 : kWalkScripts, 4 * r));
        break;
    }
    // Each byte is one step: 1 up, 2 down, 3 left, 4 right. A 0 ends the script, and 5 or more is
    // passed over without a move or a wait. No edge list is checked, so the script itself must
    // stay on the grid.
    for (;; ctx->r17 = ADD32(ctx->r17, 1)) {
        const uint32_t step = MEM_BU(0, ctx->r17);
        if (step == 0) {
            break;
        }
        if (step >= 5) {
            continue;
        }
        const int32_t tables[] = {kMoveUp, kMoveDown, kMoveLeft, kMoveRight};
        const int32_t dxs[] = {0, 0, -34, 34}, dys[] = {-45, 45, 0, 0};
        // Step 3, for example, takes entry 2 of each array: the left table with dx = -34 and dy =
        // 0.
        call3(rdram, ctx, func_80008958, tables[step - 1], dxs[step - 1], dys[step - 1]);
    }
    sleep_ticks(rdram, ctx, 9);
    // The walk ends as a player's pick does, in the same confirm routine, which reads the cell
    // reached through the choice address.
    restart_current_process(rdram, ctx, kSelectorConfirm);
}

// One walk step (table a0, a1 dx, a2 dy), onto disabled cells too.
ZRV_FUNC void func_80008958(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    // This has to be stored again for each step, because the move before it left a cell index in
    // the field.
    MEM_W(kSelBefore, current_process(rdram)) = S32(choice(rdram));
    ctx->r7 = 1;
    func_80007EA8(rdram, ctx);
    // The wait sets the pace of the walk: 7 ticks a step in modes 1 and 4, otherwise 10.
    sleep_ticks(rdram, ctx, quick_modes(rdram) ? 7 : 10);
    Frame::leave(rdram, ctx);
}

// Hidden input 1 (process 12): the extra screen is on.
ZRV_FUNC void func_80006320(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(0, extra_screen_flag) = 1;
    sound(rdram, ctx, 1);
    call2(rdram, ctx, func_8002A750, 8, 8);
    end_process(rdram, ctx);
}

// Hidden input 2 (process 12).
ZRV_FUNC void func_80006364(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // This is what closes the main loop's test for the second input, which starts this process
    // only while the flag is 0.
    MEM_H(0, second_extra_flag) = 1;
    sound(rdram, ctx, 125);
    call2(rdram, ctx, func_8002A750, 7, 6);
    end_process(rdram, ctx);
}
