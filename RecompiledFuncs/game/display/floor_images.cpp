// The fighters' floor images in the frame's display list, and the
// preparation of the fixed table of resource lists into the work area.
#include "game/common/display_list.h"
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kResourceTable = int32_t(0x800A4D44);
constexpr int32_t kWorkArea = int32_t(0x800FA640);
constexpr uint32_t kWorkAreaSize = 0x32000;

void floor_image(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t player) {
    const gpr object = MEM_W(0, player);
    ctx->r4 = object;
    ctx->r5 = MEM_H(0, ADD32(other_banks, MEM_HU(0x38, object) * 2));
    func_80001A20(rdram, ctx);
}

}  // namespace

// Both floor images, black at alpha 0xA4, when 0x80257634 is 1.
ZRV_FUNC void func_80015890(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_H(0, floor_images) != 1) {
        return;
    }
    append_command(rdram, ctx, 0xE7000000, 0);
    append_command(rdram, ctx, 0xFC119623, 0xFF2FFFFF);
    append_command(rdram, ctx, 0xFA000000, 0x000000A4);
    floor_image(rdram, ctx, fighter_object_p1);
    floor_image(rdram, ctx, fighter_object_p2);
    append_command(rdram, ctx, 0xE7000000, 0);
    append_command(rdram, ctx, 0xFCFFFFFF, 0xFFFCF279);
    append_command(rdram, ctx, 0xFA000000, 0);
    MEM_H(0, combiner_state) = 0;
}

// Every list of the resource table that fits, one after another.
ZRV_FUNC void func_80015A98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    gpr dest = kWorkArea;
    uint32_t space = kWorkAreaSize;
    for (gpr entry = kResourceTable; MEM_W(0, entry) != 0; entry = ADD32(entry, 12)) {
        if (uint32_t(MEM_W(8, entry)) < space) {
            ctx->r4 = MEM_W(0, entry);
            ctx->r5 = MEM_W(4, entry);
            ctx->r6 = dest;
            ctx->r7 = space;
            func_80015B40(rdram, ctx);
            space -= uint32_t(ctx->r2) - uint32_t(dest);
            dest = ctx->r2;
        }
    }
}

// a0 = list, a1 = parameter, a2 = destination, a3 = space: each resource
// of the list prepared at a2 behind two zero words; v0 = the end.
ZRV_FUNC void func_80015B40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr kept = MEM_W(0, alloc_top);
    const gpr parameter = ctx->r5;
    MEM_W(0, alloc_top) = S32(ctx->r6);
    for (gpr item = ctx->r4; MEM_W(0, item) != 0; item = ADD32(item, 4)) {
        const gpr slot = MEM_W(0, item);
        const gpr at = MEM_W(0, alloc_top);
        MEM_W(0, at) = 0;
        MEM_W(4, at) = 0;
        MEM_W(0, alloc_top) = ADD32(at, 8);
        ctx->r4 = MEM_W(0, slot);
        ctx->r5 = parameter;
        func_80081C4C(rdram, ctx);
        MEM_W(0, slot) = ADD32(ctx->r2, -4);
    }
    ctx->r2 = MEM_W(0, alloc_top);
    MEM_W(0, alloc_top) = S32(kept);
}
