// Helpers on the current process's fighter: its flag 1, the floor level,
// the character's sequence, move set-ups, the bank choice, the winner's
// character and name, and the six entries that start the per-slot effect.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kMovesForward = int32_t(0x800A37B0);  // two halfwords per character
constexpr int32_t kMovesBack = int32_t(0x800A3830);
constexpr int32_t kModeMatchOver = 11;
constexpr int32_t kCharacters = 32;                    // pages per row
constexpr uint32_t kOtherBank = 0x4000;
constexpr uint32_t kOwnBank = 0x8000;
constexpr uint32_t kOpponentFieldsEnd = 0x3C;  // past the word that holds the opponent's character

inline gpr fighter(uint8_t* rdram) {
    return MEM_W(GameProcess::owner, MEM_W(0, process_current));
}
inline int32_t character(uint8_t* rdram, gpr object) {
    return MEM_H(0x38, object);
}

// A move from the character's two halfwords in `table`: the first to
// +0x420, 16 times the second to +0x424 (negated when the fighter faces
// the other way, by `facing_negates`), and `kind` to +0x428; v0 = `kind`,
// the walk animation its callers select.
inline void set_up_move(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table, bool facing_negates, int32_t kind) {
    const gpr block = MEM_W(0, process_current);
    const gpr f = fighter(rdram);
    const gpr entry = ADD32(table, character(rdram, f) * 4);
    MEM_W(0x420, block) = MEM_H(0, entry);
    int32_t speed = MEM_H(2, entry) * 16;
    const bool facing = (MEM_HU(0x50, f) & 0x10) != 0;
    if (facing == facing_negates) {
        speed = -speed;
    }
    MEM_W(0x424, block) = speed;
    MEM_W(0x428, block) = kind;
    ctx->r2 = kind;
}

}  // namespace

// Flag 1 of the current fighter's word +0x24: set when a0 (low 16 bits)
// is not 0, cleared when it is (read: the flag the range names, set and
// cleared by one helper).
ZRV_FUNC void func_8000F880(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = fighter(rdram);
    ctx->r9 = MEM_W(0x24, ctx->r8);
    if ((ctx->r4 & 0xFFFF) != 0) {
        MEM_W(0x24, ctx->r8) = S32(ctx->r9 | 1);
    } else {
        MEM_W(0x24, ctx->r8) = S32(ctx->r9 & ~gpr(1));
    }
}

// The current fighter stands on the floor: floor level less the
// character's offset.
ZRV_FUNC void func_8000F978(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = fighter(rdram);
    ctx->r9 = MEM_H(0, ADD32(floor_offsets, character(rdram, ctx->r8) * 2));
    MEM_H(0x18, ctx->r8) = SUB32(MEM_H(0, floor_y), ctx->r9);
}

// Starts the character's sequence (graphics data from the table at
// 0x800A38B0) and sets flag 0x20 of the current process.
ZRV_FUNC void func_8000FD28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r5 = fighter(rdram);
    ctx->r4 = MEM_W(0, ADD32(alt_palettes, character(rdram, ctx->r5) * 4));
    func_8006D5DC(rdram, ctx);
    ctx->r8 = MEM_W(0, process_current);
    MEM_H(GameProcess::control_bits, ctx->r8) = MEM_HU(GameProcess::control_bits, ctx->r8) | 0x20;
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Move set-ups from the two tables (read: one table each, two halfwords
// per character), opposite signs, kinds 1 and 2.
ZRV_FUNC void func_8000FBF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_up_move(rdram, ctx, kMovesForward, true, 1); }
ZRV_FUNC void func_8000FC90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { set_up_move(rdram, ctx, kMovesBack, false, 2); }

// v0 = 0x4000 when the current fighter is to show the other bank: its
// opponent (process word +0x3BC) is the same character and does not show
// the other bank itself (+0x24 bit 0x40 clear); 0x8000 otherwise, and with
// no opponent. Read: the choice that keeps two equal characters apart. A
// word whose fields read here (+0x24, +0x38) are not all in guest memory
// (a preview's, left from its record's last use before the preview sets
// it) is no opponent.
ZRV_FUNC void func_8000FD74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0, process_current);
    ctx->r9 = MEM_W(GameProcess::owner, ctx->r8);
    ctx->r10 = MEM_W(GameProcess::opponent, ctx->r8);
    ctx->r2 = kOwnBank;
    const bool in_memory = U32(ctx->r10) - zrv::kGuestBase <= zrv::kGuestMemorySize - kOpponentFieldsEnd;
    if (in_memory && character(rdram, ctx->r10) == character(rdram, ctx->r9) &&
        (MEM_W(0x24, ctx->r10) & 0x40) == 0) {
        ctx->r2 = kOtherBank;
    }
}

// v0 = the text that names the winner: the page string of the winner's
// character (func_800106B8) at 0x800B4CD8, in the first row of 32 pages
// (one per character) in most modes and in the second in mode 11, the
// closing sequence's. Read: one row per use.
ZRV_FUNC void func_80010640(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_800106B8(rdram, ctx);
    ctx->r8 = MEM_H(0, game_state) == kModeMatchOver ? kCharacters : 0;
    ctx->r8 = ADD32(ctx->r8, ctx->r2);
    ctx->r2 = MEM_W(0, ADD32(page_strings, ctx->r8 * 4));
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// v0 = the winning character: player 1's when 0x802576A8 is 1, else
// player 2's; 12 or 27 when that player's process has flag 0x200 or 0x800.
ZRV_FUNC void func_800106B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool first = MEM_H(0, round_result) == 1;
    ctx->r8 = MEM_W(0, first ? fighter_object_p1 : fighter_object_p2);
    ctx->r9 = MEM_W(0, first ? fighter_process_p1 : fighter_process_p2);
    ctx->r10 = MEM_HU(GameProcess::control_bits, ctx->r9);
    if ((ctx->r10 & 0x200) != 0) {
        ctx->r2 = 12;
    } else if ((ctx->r10 & 0x800) != 0) {
        ctx->r2 = 27;
    } else {
        ctx->r2 = character(rdram, ctx->r8);
    }
}

// func_8001559C(k, 0x80169A88, 0, 0) for k = 0 to 5.
#define ZRV_SLOT_ENTRY(name, k)                           \
    ZRV_FUNC void name(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { \
        StackFrame<0x18, 0>::enter(rdram, ctx);            \
        ctx->r4 = (k);                                     \
        ctx->r5 = S64(S32(0x80169A88));                    \
        ctx->r6 = 0;                                       \
        ctx->r7 = 0;                                       \
        func_8001559C(rdram, ctx);                         \
        StackFrame<0x18, 0>::leave(rdram, ctx);            \
    }
ZRV_SLOT_ENTRY(func_80014AE8, 0)
ZRV_SLOT_ENTRY(func_80014B20, 1)
ZRV_SLOT_ENTRY(func_80014B58, 2)
ZRV_SLOT_ENTRY(func_80014B90, 3)
ZRV_SLOT_ENTRY(func_80014BC8, 4)
ZRV_SLOT_ENTRY(func_80014C00, 5)
