// The current fighter's graphics banks and its return to the standing
// animation.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcOldCursor = 0x434;
constexpr int32_t kProcScan = 0x43C;
constexpr int32_t kFlagBank = int32_t(0x800A36CC);
constexpr int32_t kStepPeriods = int32_t(0x800A3790);  // byte per character
constexpr uint32_t kBankChosen = 0x20;

inline gpr block(uint8_t* rdram) { return MEM_W(0, process_current); }
inline gpr owner(uint8_t* rdram) { return MEM_W(GameProcess::owner, block(rdram)); }
inline int32_t character(uint8_t* rdram, gpr object) { return MEM_HU(0x38, object); }

// func_8006D5DC(the owner's entry of `table`, owner).
inline void give_bank(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    ctx->r5 = owner(rdram);
    ctx->r4 = MEM_W(0, ADD32(table, character(rdram, ctx->r5) * 4));
    func_8006D5DC(rdram, ctx);
}

inline void clear_bank_flag(uint8_t* rdram) {
    MEM_H(GameProcess::control_bits, block(rdram)) = MEM_HU(GameProcess::control_bits, block(rdram)) & ~kBankChosen;
}

}  // namespace

// Flag 0x200 of object a0's word +0x24 is set for characters above 10.
ZRV_FUNC void func_8000F8D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(0x24, ctx->r4);
    if (MEM_HU(0x38, ctx->r4) > 10) {
        MEM_W(0x24, ctx->r4) = S32(ctx->r8 | 0x200);
    } else {
        MEM_W(0x24, ctx->r4) = S32(ctx->r8 & ~gpr(0x200));
    }
}

// While flag 0x20 is set: the bank at 0x800A36CC for flag 0x800 (flag 0x20
// kept); otherwise the bank that func_8000FD74 chooses (0x4000: the other
// bank, func_8000FA5C), else the base bank with +0x24 bit 0x40 cleared.
ZRV_FUNC void func_8000F9B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t flags = MEM_HU(GameProcess::control_bits, block(rdram));
    if ((flags & kBankChosen) == 0) {
        return;
    }
    StackFrame<0x18, 0>::enter(rdram, ctx);
    if ((flags & 0x800) != 0) {
        ctx->r4 = MEM_W(0, kFlagBank);
        ctx->r5 = owner(rdram);
        func_8006D5DC(rdram, ctx);
    } else {
        func_8000FD74(rdram, ctx);
        if (ctx->r2 == 0x4000) {
            func_8000FA5C(rdram, ctx);
        } else {
            ctx->r8 = owner(rdram);
            MEM_W(0x24, ctx->r8) = S32(MEM_W(0x24, ctx->r8) & ~gpr(0x40));
            give_bank(rdram, ctx, normal_palettes);
            clear_bank_flag(rdram);
        }
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// The other bank (0x800A36E0) with +0x24 bit 0x40 set; flag 0x20 cleared.
ZRV_FUNC void func_8000FA5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = owner(rdram);
    MEM_W(0x24, ctx->r8) = S32(MEM_W(0x24, ctx->r8) | 0x40);
    give_bank(rdram, ctx, other_banks);
    clear_bank_flag(rdram);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Back to the standing script 0 of set 0 with the character's step
// period. The scan at +0x43C passes command 8 with its two operands and
// stops on the jump (1) or the end word (0) (read: other words are one
// word each). The old cursor is kept when it lies between the new one and
// the end of the scan.
ZRV_FUNC void func_8000FAC0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    ctx->r8 = block(rdram);
    MEM_H(GameProcess::action_code, ctx->r8) = 771;
    MEM_W(kProcOldCursor, ctx->r8) = MEM_W(GameProcess::anim_cursor, ctx->r8);
    ctx->r4 = 0;
    ctx->r5 = 0;
    func_8000F910(rdram, ctx);
    ctx->r4 = MEM_BU(0, ADD32(kStepPeriods, character(rdram, owner(rdram))));
    func_8000E13C(rdram, ctx);
    ctx->r8 = block(rdram);
    const uint32_t start = U32(MEM_W(GameProcess::anim_cursor, ctx->r8));
    uint32_t p = start;
    for (;;) {
        const uint32_t word = U32(MEM_W(0, S32(p)));
        if (word == 0 || word == 1) {
            break;
        }
        p += word == 8 ? 12 : 4;
    }
    MEM_W(kProcScan, ctx->r8) = S32(p);
    const uint32_t old = U32(MEM_W(kProcOldCursor, ctx->r8));
    if (p >= old && old >= start) {
        MEM_W(GameProcess::anim_cursor, ctx->r8) = S32(old);
    }
    StackFrame<0x18, 0>::leave(rdram, ctx);
}
