// Overlays and ROM blocks: code overlays loaded to their address with
// their zero-filled area, packed blocks unpacked into the work area, and
// images decoded into the current buffer, all by the system layer's DMA.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/system_addresses.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kOverlayRecords = int32_t(0x800A1F60);  // OverlayRecords
// One overlay's place in the cartridge and in memory (guest addresses).
struct OverlayRecord {
    static constexpr int32_t rom_start = 0x00;
    static constexpr int32_t rom_end = 0x04;
    static constexpr int32_t load = 0x08;
    static constexpr int32_t zero_start = 0x10;  // zero-filled up to zero_end
    static constexpr int32_t zero_end = 0x14;
    static constexpr int32_t size = 24;
};
constexpr int32_t overlay_of_id = int32_t(0x800A2024);  // u16 per id
constexpr int32_t kLastId = 42;
constexpr int32_t kNoOverlay = 0xFFFF;
constexpr int32_t unpack_list_table = int32_t(0x800A2378);
constexpr int32_t kUnpackArea = int32_t(0x8016A028);
constexpr int32_t unpack_dest = int32_t(0x801B3D04);
constexpr int32_t unpack_starts = int32_t(0x801B3D10);
constexpr int32_t kImageSources = int32_t(0x800A267C);  // 8 bytes per image
constexpr int32_t kDecodeSize = 0x16800;
constexpr int32_t kDmaMode = 6;

}  // namespace

// Stores a2 into the a1 words from a0 (none when a1 <= 0).
ZRV_FUNC void func_80005B50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    while (S32(ctx->r5) > 0) {
        MEM_W(0, ctx->r4) = S32(ctx->r6);
        ctx->r4 = ADD32(ctx->r4, 4);
        ctx->r5 = ADD32(ctx->r5, -1);
    }
}

// Clears the a1 words from a0.
ZRV_FUNC void func_80005BB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r6 = 0;
    func_80005B50(rdram, ctx);
}

// Keeps its three arguments in its caller's argument area; nothing else.
ZRV_FUNC void func_80005B38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, ctx->r29) = S32(ctx->r4);
    MEM_W(4, ctx->r29) = S32(ctx->r5);
    MEM_W(8, ctx->r29) = S32(ctx->r6);
}

// Cartridge DMA of a1 bytes from ROM a0 to a2.
ZRV_FUNC void func_80005C48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = ctx->r5;
    ctx->r5 = ctx->r6;
    ctx->r6 = ctx->r8;
    ctx->r7 = kDmaMode;
    func_80082EE0(rdram, ctx);
}

// Loads overlay a0 to its address and clears its zero-filled area.
ZRV_FUNC void func_80005BD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ADD32(kOverlayRecords, S32((ctx->r4 & 0xFFFF) * OverlayRecord::size));
    ctx->r4 = MEM_W(OverlayRecord::rom_start, ctx->r16);
    ctx->r5 = MEM_W(OverlayRecord::load, ctx->r16);
    ctx->r6 = SUB32(MEM_W(OverlayRecord::rom_end, ctx->r16), ctx->r4);
    ctx->r7 = kDmaMode;
    func_80082EE0(rdram, ctx);
    ctx->r4 = MEM_W(OverlayRecord::zero_start, ctx->r16);
    ctx->r5 = S32(SUB32(MEM_W(OverlayRecord::zero_end, ctx->r16), ctx->r4)) >> 2;
    func_80005BB0(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// v0 = -1 for an id past 42; else 0, with the id's overlay loaded when it
// has one.
ZRV_FUNC void func_80005DC8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 &= 0xFFFF;
    if (S32(ctx->r4) > kLastId) {
        ctx->r2 = -1;
        return;
    }
    ctx->r4 = MEM_HU(0, ADD32(overlay_of_id, S32(ctx->r4 << 1)));
    if (ctx->r4 != kNoOverlay) {
        func_80005BD0(rdram, ctx);
    }
    ctx->r2 = 0;
}

// No unpacked block yet: its start and end cleared, the next one at the
// area's start.
ZRV_FUNC void func_80005C78(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, unpack_starts) = 0;
    MEM_W(0, back_buffer) = 0;
    MEM_W(0, unpack_dest) = kUnpackArea;
}

// Reads ROM block a0 into the staging buffer and unpacks it at the unpack
// area; the start and end words bracket the output, the allocation pointer
// is left as it was. v0 = 0.
ZRV_FUNC void func_80005CAC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    func_80005C78(rdram, ctx);
    ctx->r16 = MEM_W(0, ADD32(unpack_list_table, S32(ctx->r16 << 2)));
    if (ctx->r16 != 0) {
        ctx->r17 = MEM_W(0, alloc_top);
        if (MEM_W(4, ctx->r16) == 0) {
            MEM_W(0, unpack_starts) = MEM_W(0, unpack_dest);
        } else {
            ctx->r4 = MEM_W(0, ctx->r16);
            ctx->r5 = SUB32(MEM_W(4, ctx->r16), ctx->r4);
            ctx->r6 = S64(staging);
            func_80005C48(rdram, ctx);
            MEM_W(0, unpack_starts) = MEM_W(0, unpack_dest);
            MEM_W(0, alloc_top) = MEM_W(0, unpack_dest);
            ctx->r4 = S64(staging);
            ctx->r5 = 0;
            func_80081C4C(rdram, ctx);
            MEM_W(0, unpack_dest) = MEM_W(0, alloc_top);
        }
        MEM_W(0, back_buffer) = MEM_W(0, unpack_dest);
        MEM_W(0, alloc_top) = S32(ctx->r17);
    }
    ctx->r2 = 0;
    Frame::leave(rdram, ctx);
}

// Decodes image a0 into the current decode buffer, with a1 in the word
// whose address the decoder takes. v0 = 0.
ZRV_FUNC void func_80005E28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    MEM_W(0x18, ctx->r29) = S32(ctx->r5);
    ctx->r4 = MEM_W(0, ADD32(kImageSources, S32((ctx->r4 & 0xFFFF) << 3)));
    ctx->r5 = ADD32(ctx->r29, 0x18);
    ctx->r6 = MEM_W(0, ADD32(decode_buffers, S32(MEM_W(0, building_buffer) * 20)));
    ctx->r7 = kDecodeSize;
    func_80088624(rdram, ctx);
    ctx->r2 = 0;
    Frame::leave(rdram, ctx);
}
