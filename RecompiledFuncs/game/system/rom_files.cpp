// ROM files and overlays by table number: a fighter side's data file at
// the top of the side's load area, an overlay at its address with the
// flags of the shared overlay area, and the pair of files of a data id.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

struct RomFileEntry {
    static constexpr int32_t size = 8;
    static constexpr int32_t rom_start = 0;
    static constexpr int32_t rom_end = 4;  // exclusive
};

struct OverlayEntry {
    static constexpr int32_t size = 24;
    static constexpr int32_t rom_start = 0;
    static constexpr int32_t rom_end = 4;
    static constexpr int32_t dest = 8;
};

constexpr int32_t kSideFiles = int32_t(0x800A270C);
constexpr int32_t kFirstFiles = int32_t(0x800A257C);
constexpr int32_t kSecondFiles = int32_t(0x800A247C);
constexpr int32_t kPackedData = int32_t(0x800A260C);
constexpr int32_t kOverlays = int32_t(0x800A27D4);  // 24 bytes: ROM start, end, destination
constexpr int32_t kSideAreaEnd[] = {colour_area, framebuffer0};
constexpr int32_t kFlag10 = int32_t(0x80257646);
constexpr int32_t kFlag11 = int32_t(0x80257650);
constexpr int32_t kSecondOffset = 0x100;
constexpr int32_t kDmaMode = 6;

inline int32_t entry(int32_t table, uint64_t index, int32_t size) {
    return ADD32(table, S32(U32(index & 0xFFFF) * U32(size)));
}

// The second file's size limited by size class c.
inline int32_t limited(int32_t size, uint32_t c) {
    const auto at_most = [size](int32_t limit) { return size < limit ? size : limit; };
    switch (c) {
        case 0: return size;
        case 1: return at_most(0x1C000);
        case 3: return 0xC800;
        case 4: return at_most(0xB000);
        default: return at_most(100000);
    }
}

// Overlay 10 or 11 after overlay 7 ends the processes of id 0x11C and
// frees the shared area.
inline void leave_overlay_7(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_BU(0, overlay_in_use) == 7) {
        ctx->r4 = 0x11C;
        ctx->r5 = 0xFFFF;
        func_8005A570(rdram, ctx);
        MEM_B(0, overlay_in_use) = 0xFF;
    }
}

}  // namespace

// Loads side file a0 to the top of side a1's area, 8-aligned; v0 = its
// address.
ZRV_FUNC void func_80006138(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r9 = S64(kSideAreaEnd[(ctx->r5 & 0xFFFF) == 0 ? 0 : 1]);
    ctx->r8 = entry(kSideFiles, ctx->r4, RomFileEntry::size);
    ctx->r4 = MEM_W(RomFileEntry::rom_start, ctx->r8);
    ctx->r5 = SUB32(MEM_W(RomFileEntry::rom_end, ctx->r8), ctx->r4);
    ctx->r16 = SUB32(ctx->r9, ctx->r5) & ~7;
    ctx->r6 = ctx->r16;
    func_80005C48(rdram, ctx);
    ctx->r2 = ctx->r16;
    Frame::leave(rdram, ctx);
}

// Loads overlay a0 at its address; overlays 7-14 keep the shared area's
// record and flags. v0 = 0.
ZRV_FUNC void func_800061DC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    bool record = true;
    switch (ctx->r16) {
        case 7:
            MEM_H(0, kFlag10) = 0;
            MEM_H(0, kFlag11) = 0;
            break;
        case 8:
        case 12:
        case 14:
            MEM_H(0, stun_sound_off) = 0;
            MEM_H(0, kFlag10) = 0;
            MEM_H(0, kFlag11) = 0;
            break;
        case 9:
            MEM_H(0, stun_sound_off) = 1;
            record = false;
            break;
        case 10:
        case 11:
            leave_overlay_7(rdram, ctx);
            MEM_H(0, ctx->r16 == 10 ? kFlag10 : kFlag11) = 1;
            MEM_H(0, stun_sound_off) = 0;
            record = false;
            break;
        default:  // 13 and the indexes outside 7-14
            break;
    }
    if (record) {
        MEM_B(0, overlay_in_use) = S32(ctx->r16);
    }
    ctx->r8 = entry(kOverlays, ctx->r16, OverlayEntry::size);
    ctx->r4 = MEM_W(OverlayEntry::rom_start, ctx->r8);
    ctx->r5 = MEM_W(OverlayEntry::dest, ctx->r8);
    ctx->r6 = SUB32(MEM_W(OverlayEntry::rom_end, ctx->r8), ctx->r4);
    ctx->r7 = kDmaMode;
    func_80082EE0(rdram, ctx);
    ctx->r2 = 0;
    Frame::leave(rdram, ctx);
}

// Loads the two files of id a0 at a2 and a2 + 0x100 (the second limited by
// size class a1), unpacks the packed data of ids 0x1E and 0x1F behind them,
// and brings in overlay 9 for id 10 when it is not in and the game is not
// in state 4 or 13. v0 = 0.
ZRV_FUNC void func_80005E94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 id, s1 class, s2 destination; sp + 0x18 the word P.
    using Frame = StackFrame<0x30, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    ctx->r17 = ctx->r5 & 0xFFFF;
    ctx->r18 = ctx->r6;
    ctx->r8 = entry(kFirstFiles, ctx->r16, RomFileEntry::size);
    ctx->r4 = MEM_W(RomFileEntry::rom_start, ctx->r8);
    ctx->r5 = SUB32(MEM_W(RomFileEntry::rom_end, ctx->r8), ctx->r4);
    ctx->r6 = ctx->r18;
    func_80005C48(rdram, ctx);
    ctx->r8 = entry(kSecondFiles, ctx->r16, RomFileEntry::size);
    ctx->r4 = MEM_W(RomFileEntry::rom_start, ctx->r8);
    ctx->r5 = limited(SUB32(MEM_W(RomFileEntry::rom_end, ctx->r8), ctx->r4), U32(ctx->r17));
    ctx->r6 = ADD32(ctx->r18, kSecondOffset);
    MEM_W(0x18, ctx->r29) = ADD32(ctx->r6, ctx->r5);
    func_80005C48(rdram, ctx);
    if (ctx->r16 == 0x1E || ctx->r16 == 0x1F) {
        ctx->r4 = MEM_W(0, entry(kPackedData, ctx->r16, 8));
        ctx->r5 = ADD32(ctx->r29, 0x18);
        ctx->r8 = MEM_W(0, ADD32(decode_buffers, S32(MEM_W(0, building_buffer) * 20)));
        if (ctx->r17 == 0) {
            ctx->r6 = ctx->r8;
            ctx->r7 = 0x16800;
            func_80088624(rdram, ctx);
        } else {
            ctx->r6 = ctx->r16 == 0x1E ? 0x17800 : 0x7800;
            ctx->r7 = ADD32(ctx->r8, 0x1E000);
            MEM_W(0x10, ctx->r29) = 0x16800;
            func_80088678(rdram, ctx);
        }
    }
    if (ctx->r16 == 10 && MEM_H(0, stun_sound_off) == 0 && MEM_H(0, game_state) != 4 && MEM_H(0, game_state) != 13) {
        ctx->r4 = 9;
        func_800061DC(rdram, ctx);
    }
    ctx->r2 = 0;
    Frame::leave(rdram, ctx);
}
