// The column screen: its entries, each held by a process, the two-player
// selection over them with one cursor process per player, and the
// selection's process routines reached by address.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kEntryKind = 52;
constexpr int32_t kEntryProcess = int32_t(0x80011014);
constexpr int32_t kCursorKind = 0xA02;  // player 1; 0xA03 player 2
constexpr int32_t kCursorProcess = int32_t(0x80010DAC);

// Process-local words: the kept mode (screen), the entry number and the
// number of entries (entries and cursors), the last buttons (cursors).
constexpr int32_t kKeptMode = 0x420;
constexpr int32_t kEntryNumber = 0x420;
constexpr int32_t kEntryCount = 0x424;
constexpr int32_t kLastButtons = 0x428;
constexpr int32_t kButtonMask = 0x3E4;

constexpr int32_t kSelectRequest = 584;  // plus the entry's number

constexpr uint32_t kButtonUp = 0x1000;
constexpr uint32_t kButtonDown = 0x4000;
constexpr uint32_t kButtonSelect = 0xFC;

// Starts the cursor of player a1 (0 or 1) over a0 entries; the new block
// comes back in v0.
inline void start_cursor(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r4 = ADD32(kCursorKind, ctx->r17);
    ctx->r5 = S64(kCursorProcess);
    func_8005A380(rdram, ctx);
    MEM_W(kButtonMask, ctx->r2) = ctx->r17 == 0 ? 0x0000FFFF : S32(0xFFFF0000);
    MEM_W(kEntryNumber, ctx->r2) = 0;
    MEM_W(kEntryCount, ctx->r2) = S32(ctx->r16);
    MEM_W(kLastButtons, ctx->r2) = 0;
}

// Sleeps a frame at a time while a cursor of kind a0 is running.
inline void wait_for_cursor(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r18 = ctx->r4;
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        ctx->r4 = ctx->r18;
        ctx->r5 = 0xFFFF;
        func_8005A614(rdram, ctx);
        if (ctx->r2 == 0) {
            return;
        }
    }
}

}  // namespace

// The column screen: keeps the mode in the calling process while it runs
// in mode 21, requests 594, sets the arena to 37 and starts one entry
// process per entry (5, 6 or 7 by the halfword at 0x8016A020), then runs
// the two-player selection over them and ends the entries.
ZRV_FUNC void func_80010830(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    gpr jr_addend_80010890;
    (void)hi, (void)lo, (void)result, (void)c1cs;
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, process_current);
    MEM_W(kKeptMode, ctx->r16) = MEM_H(0, game_state);
    MEM_H(0, game_state) = 21;
    ctx->r4 = 594;
    func_80005A90(rdram, ctx);
    MEM_H(0, scene_number) = 37;
    // The jump's and the table's guest addresses are not known; the switch
    // error names the function's own entry and no table.
    jr_addend_80010890 = S32(MEM_H(0, code_level) << 2);
    switch (jr_addend_80010890 >> 2) {
        case 0:
        case 1: ctx->r17 = 5; break;
        case 2: ctx->r17 = 6; break;
        case 3:
        case 4: ctx->r17 = 7; break;
        default: switch_error(__func__, 0x80010830, 0);
    }
    for (ctx->r18 = 0; SIGNED(ctx->r18) < SIGNED(ctx->r17); ctx->r18 = ADD32(ctx->r18, 1)) {
        ctx->r4 = kEntryKind;
        ctx->r5 = S64(kEntryProcess);
        func_8005A380(rdram, ctx);
        MEM_W(kEntryNumber, ctx->r2) = S32(ctx->r18);
        MEM_W(kEntryCount, ctx->r2) = S32(ctx->r17);
    }
    ctx->r4 = ctx->r17;
    func_8001126C(rdram, ctx);
    ctx->r4 = kEntryKind;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    MEM_H(0, game_state) = MEM_W(kKeptMode, ctx->r16);
    Frame::leave(rdram, ctx);
}

// Entry process (kind 52): holds its entry, a frame at a time, until the
// screen ends it.
ZRV_FUNC void func_80011014(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// Cursor process: the player's buttons are the input word under the mask
// at +0x3E4, folded to 16 bits. A newly pressed down or up moves the cursor
// round the entries (the count at +0x424 divides); a select button requests
// 584 plus the entry's number and ends the process.
ZRV_FUNC void func_80010DAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint64_t hi = 0, lo = 0, result = 0;
    int c1cs = 0;
    (void)lo, (void)result, (void)c1cs;
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = MEM_W(0, process_current);
    for (;;) {
        ctx->r8 = S32(MEM_W(0, input_p2) & MEM_W(kButtonMask, ctx->r16));
        ctx->r8 = (ctx->r8 | (U32(ctx->r8) >> 16)) & 0xFFFF;
        ctx->r9 = ctx->r8 & ~U32(MEM_W(kLastButtons, ctx->r16));
        MEM_W(kLastButtons, ctx->r16) = S32(ctx->r8);
        ctx->r10 = MEM_W(kEntryNumber, ctx->r16);
        ctx->r11 = MEM_W(kEntryCount, ctx->r16);
        if ((ctx->r9 & (kButtonUp | kButtonDown)) != 0) {
            ctx->r10 = ADD32(ctx->r10, (ctx->r9 & kButtonDown) != 0 ? 1 : ADD32(ctx->r11, -1));
            DIV(ctx->r10, ctx->r11, &lo, &hi);
            // The break's guest address is not known; the function's entry
            // stands for it.
            if (S32(ctx->r11) == 0) {
                do_break(0x80010DAC);
            }
            ctx->r10 = hi;
            MEM_W(kEntryNumber, ctx->r16) = S32(ctx->r10);
        }
        if ((ctx->r9 & kButtonSelect) != 0) {
            ctx->r4 = ADD32(kSelectRequest, ctx->r10);
            func_80005A90(rdram, ctx);
            func_8005A69C(rdram, ctx);
            return;
        }
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// Two-player selection over a0 entries: a cursor for each player, then a
// frame at a time until both have ended.
ZRV_FUNC void func_8001126C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 4>;
    Frame::enter(rdram, ctx);
    ctx->r19 = ctx->r4;
    ctx->r5 = 0;
    start_cursor(rdram, ctx);
    ctx->r4 = ctx->r19;
    ctx->r5 = 1;
    start_cursor(rdram, ctx);
    ctx->r4 = kCursorKind;
    wait_for_cursor(rdram, ctx);
    ctx->r4 = ADD32(kCursorKind, 1);
    wait_for_cursor(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// One player's selection: a0 entries, a1 the player (0 or 1); a frame at
// a time until the cursor has ended.
ZRV_FUNC void func_80011680(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    start_cursor(rdram, ctx);
    ctx->r4 = ADD32(kCursorKind, ctx->r17);
    wait_for_cursor(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// The process routines below are reached by address only, and only their
// role is known: each is a reading built from the screen's own kinds,
// process-local words and requests.

// Selection process (a reading): the two-player selection over the number
// of entries at +0x424, then the process ends.
ZRV_FUNC void func_8001137C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r4 = MEM_W(kEntryCount, ctx->r8);
    func_8001126C(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// Column end process (a reading): ends every entry process, then itself.
ZRV_FUNC void func_800119E8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r4 = kEntryKind;
    ctx->r5 = 0xFFFF;
    func_8005A570(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// Selection in turns (a reading): player 1's selection, then player 2's,
// over the number of entries at +0x424; then the process ends.
ZRV_FUNC void func_80011A24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r16 = MEM_W(kEntryCount, ctx->r8);
    ctx->r4 = ctx->r16;
    ctx->r5 = 0;
    func_80011680(rdram, ctx);
    ctx->r4 = ctx->r16;
    ctx->r5 = 1;
    func_80011680(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// Entry request process (a reading): requests 584 plus the entry's number
// at +0x420, as a selection does, and ends.
ZRV_FUNC void func_80011D28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    ctx->r4 = ADD32(kSelectRequest, MEM_W(kEntryNumber, ctx->r8));
    func_80005A90(rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// The cursor process of player a0 (0 or 1) in v0 (a reading); the game
// stops in the pause when that cursor is not running.
ZRV_FUNC void func_80011D50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r4 = ADD32(kCursorKind, ctx->r4);
    ctx->r5 = 0xFFFF;
    func_8005A614(rdram, ctx);
    if (ctx->r2 == 0) {
        pause_self(rdram);
    }
    Frame::leave(rdram, ctx);
}

// Selection watch process (a reading): a frame at a time until both
// cursors have ended, then the process ends.
ZRV_FUNC void func_80011E74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 3>::enter(rdram, ctx);
    ctx->r4 = kCursorKind;
    wait_for_cursor(rdram, ctx);
    ctx->r4 = ADD32(kCursorKind, 1);
    wait_for_cursor(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
