// A fighter object's palette by its kind: the key table's entry, the
// second palette of a few kinds when the opponent shows the same kind, and
// the shared palette of kinds 15-17 under process bit 0x800.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t palette_key_table = int32_t(0x800A4F58);
constexpr int32_t kSharedPalette = int32_t(0x800B9BE4);
constexpr int32_t kEndKey = -1;
constexpr int32_t kSharedKey = 27;

gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }

bool shared_palette(uint8_t* rdram, int32_t kind) {
    return kind >= 15 && kind <= 17 && (MEM_HU(GameProcess::control_bits, current(rdram)) & 0x800) != 0;
}

void give_palette(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr palette) {
    ctx->r4 = palette;
    ctx->r5 = MEM_W(GameProcess::owner, current(rdram));
    func_8006D5DC(rdram, ctx);
}

// The palette of a kind whose opponent shows the same kind, or 0.
int32_t same_kind_palette(int32_t kind) {
    switch (kind) {
    case 2: return int32_t(0x800BF640);
    case 4: return int32_t(0x800BAD78);
    case 9: return int32_t(0x800BAA68);
    case 15: return int32_t(0x800BAA24);
    case 25: return int32_t(0x800B9EB4);
    case 26: return int32_t(0x800BAC24);
    default: return 0;
    }
}

}  // namespace

// a0 = key (s16), a1 = key table: the entry's palette for the object.
// Without a key-27 entry behind a shared kind's entry nothing changes.
ZRV_FUNC void func_8001A1F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t key = int16_t(ctx->r4);
    gpr entry = ctx->r5;
    while (MEM_H(0, entry) != kEndKey && MEM_H(0, entry) != key) {
        entry = ADD32(entry, 8);
    }
    if (MEM_H(0, entry) == kEndKey) {
        return;
    }
    if (shared_palette(rdram, key)) {
        do {
            entry = ADD32(entry, 8);
        } while (MEM_H(0, entry) != kSharedKey && MEM_H(0, entry) != kEndKey);
        if (MEM_H(0, entry) == kEndKey) {
            return;
        }
    }
    give_palette(rdram, ctx, MEM_W(4, entry));
}

// The palette chosen by the kind of the object in +0x440.
ZRV_FUNC void func_8001A2B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = MEM_W(0x440, current(rdram));
    const int32_t kind = MEM_HU(0x38, object);
    if (shared_palette(rdram, kind)) {
        give_palette(rdram, ctx, kSharedPalette);
        return;
    }
    const int32_t second = same_kind_palette(kind);
    if (second != 0) {
        const gpr opponent = MEM_W(GameProcess::opponent, current(rdram));
        if (MEM_HU(0x38, opponent) == uint32_t(kind) && MEM_HU(0x30, object) != 1) {
            give_palette(rdram, ctx, second);
            return;
        }
        if (kind != 26) {
            return;
        }
    }
    ctx->r4 = kind;
    ctx->r5 = palette_key_table;
    func_8001A1F8(rdram, ctx);
}
