// The fighters' data-block cache: 20 entries from 0x80257530 (halfword
// value, halfword reference count, word block address). Two values whose
// group bytes (table at 0x800A3770) are equal share one block.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kEntries = int32_t(0x80257530);
constexpr int32_t kEntryCount = 20;
constexpr int32_t kGroups = int32_t(0x800A3770);
constexpr int32_t kLargeSlot = 0x1C400;
constexpr int32_t kSmallSlot = 0xB400;
constexpr uint32_t kNoValue = 0xFFFF;

inline int32_t entry(int32_t i) { return kEntries + 8 * i; }
inline uint32_t group(uint8_t* rdram, uint32_t value) { return MEM_BU(0, ADD32(kGroups, int32_t(value))); }

// The entry in use whose value shares a0's group, or -1. An entry without
// a block (as the cache stands from power on, before it is first emptied)
// holds nothing.
inline int32_t find_group(uint8_t* rdram, int32_t slots, uint32_t value) {
    const uint32_t g = group(rdram, value);
    for (int32_t i = 0; i < slots; ++i) {
        const uint32_t v = MEM_HU(0, entry(i));
        if (v != kNoValue && MEM_W(4, entry(i)) != 0 && group(rdram, v) == g) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Empties the cache and selects the 8 large slots.
ZRV_FUNC void func_8000F318(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t i = 0; i < kEntryCount; ++i) {
        ctx->r8 = entry(i);
        MEM_H(0, ctx->r8) = kNoValue;
        MEM_H(2, ctx->r8) = 0;
        MEM_W(4, ctx->r8) = 0;
    }
    MEM_H(0, small_slots) = 0;
}

// Drops one reference of the block of a0's group; the entry keeps its
// value, so the block is found again while it is not overwritten.
ZRV_FUNC void func_8000F3D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t i = find_group(rdram, kEntryCount, U32(ctx->r4) & 0xFFFF);
    if (i >= 0 && MEM_HU(2, entry(i)) != 0) {
        MEM_H(2, entry(i)) = MEM_HU(2, entry(i)) - 1;
    }
}

// v0 = the block of value a0: a loaded block of its group gains a
// reference; otherwise a free slot (slot a1 first when it is free, read:
// the hint names the slot to try first) is loaded from the cartridge with
// class 1 (large slots) or 4 (small slots). v0 = 0 when every slot is held.
ZRV_FUNC void func_8000F52C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x20, 1>::enter(rdram, ctx);
    const bool small = MEM_HU(0, small_slots) != 0;
    const int32_t slots = small ? 20 : 8;
    const uint32_t value = U32(ctx->r4) & 0xFFFF;
    int32_t i = find_group(rdram, slots, value);
    if (i >= 0) {
        MEM_H(2, entry(i)) = MEM_HU(2, entry(i)) + 1;
        ctx->r2 = MEM_W(4, entry(i));
        StackFrame<0x20, 1>::leave(rdram, ctx);
        return;
    }
    const int32_t hint = S32(ctx->r5);
    if (hint >= 0 && hint < slots && MEM_HU(2, entry(hint)) == 0) {
        i = hint;
    } else {
        for (int32_t k = 0; k < slots && i < 0; ++k) {
            if (MEM_HU(2, entry(k)) == 0) {
                i = k;
            }
        }
    }
    if (i < 0) {
        ctx->r2 = 0;
        StackFrame<0x20, 1>::leave(rdram, ctx);
        return;
    }
    ctx->r16 = ADD32(staging, i * (small ? kSmallSlot : kLargeSlot));
    MEM_H(0, entry(i)) = value;
    MEM_H(2, entry(i)) = 1;
    MEM_W(4, entry(i)) = S32(ctx->r16);
    ctx->r4 = value;
    ctx->r5 = small ? 4 : 1;
    ctx->r6 = ctx->r16;
    ctx->r7 = 0;
    func_80005E94(rdram, ctx);
    ctx->r2 = ctx->r16;
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// Loads character a0's graphics for player a1 (0 or 1) into the player's
// small slot of the area from 0x80326060 (read: one 0xB400-byte slot per
// player, class 4).
ZRV_FUNC void func_8000F6DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = ADD32(colour_area, S32(ctx->r5 & 1) * kSmallSlot);
    ctx->r4 = U32(ctx->r4) & 0xFFFF;
    ctx->r5 = 4;
    ctx->r7 = 0;
    func_80005E94(rdram, ctx);
}
