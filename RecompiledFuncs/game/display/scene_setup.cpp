// Scene set-up from a scene descriptor: the layer state, the background
// colour and the view values, the descriptor's own routine and lists, the
// scene's data set and its background image; the arena start that runs it;
// and the clearing of the scene lists of the display reset.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/process_calls.h"
#include "game/common/stack_frame.h"
#include "game/common/system_addresses.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

// Turns a scene descriptor into live display state. func_80008E30 stores scene_number and passes
// the descriptor to func_800090CC, which resets the layers, fills the view and arena values, runs
// the descriptor's routine and walks the trailing lists up to the graphics block that
// func_80009434 builds the background from. scene_number has to be set first, because the bank and
// mirror tables are indexed with it. scene_bank carries the last bank from scene to scene, and
// func_80009080 must compare against it before func_80009364 replaces it.
constexpr int32_t scene_bank = int32_t(0x80257668);
constexpr int32_t kSceneBanks = int32_t(0x800A2260);     // byte per scene, 0xFF = none
constexpr int32_t kSceneMirrored = int32_t(0x800A3260);  // byte per scene
constexpr uint32_t kNoBank = 0xFF;

// What a scene descriptor holds; the entry lists and the graphics block follow it.
struct SceneDescriptor {
    static constexpr int32_t colour = 0;
    static constexpr int32_t view_v = 2;
    static constexpr int32_t floor_add = 4;
    static constexpr int32_t view_h = 6;
    static constexpr int32_t arena_left = 8;
    static constexpr int32_t arena_right = 10;
    static constexpr int32_t setup = 12;
    static constexpr int32_t word16 = 16;
    static constexpr int32_t word20 = 20;
    static constexpr int32_t output = 24;
    static constexpr int32_t entries = 28;
};

struct SceneGraphicsBlock {
    static constexpr int32_t rom_start = 0;
    static constexpr int32_t rom_end = 4;
    static constexpr int32_t palette = 8;
    static constexpr int32_t rows = 12;
    static constexpr int32_t word16 = 16;
    static constexpr int32_t word20 = 20;
};

// This value means that the current colour stays, so 444 itself cannot be asked for as a colour.
// kKeepView does the same for the view words.
constexpr uint32_t kKeepColour = 444;
constexpr int32_t kViewWordCount = 9;
constexpr int32_t kKeepView = -2;

constexpr int32_t kLayerWords = int32_t(0x80257708);  // one per layer
constexpr int32_t kLayerRecords = int32_t(0x80156AD0);
constexpr int32_t kLayerRecordSize = 72;
constexpr int32_t kLayerCount = 8;

constexpr int32_t kEntryTerm = 0xFFFF;
constexpr int32_t kEntryOne = 1;
constexpr int32_t kEntryCentring = -2;

constexpr int32_t kRowBytes = 480;

constexpr int32_t kLayerProcess = 9;
constexpr int32_t kLayerRoutine = int32_t(0x80009748);

inline uint32_t scene_bank_byte(uint8_t* rdram) {
    return MEM_BU(0, ADD32(kSceneBanks, MEM_HU(0, scene_number)));
}

// Unpacks `packed` into `dest` by pointing the unpacker's output word at it
// for the call.
void unpack_into(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t packed, int32_t dest) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    // The allocator's top is put back after the call, so the unpacked data takes no space from it.
    // r16 needs the frame because func_80009434 keeps its block pointer there.
    ctx->r16 = MEM_W(0, alloc_top);
    MEM_W(0, alloc_top) = dest;
    ctx->r4 = packed;
    ctx->r5 = 1;
    func_80081C4C(rdram, ctx);
    MEM_W(0, alloc_top) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// The cartridge copy of a graphics block's ROM range to `dest`.
void copy_block(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t block, int32_t dest) {
    ctx->r4 = MEM_W(SceneGraphicsBlock::rom_start, block);
    ctx->r5 = SUB32(MEM_W(SceneGraphicsBlock::rom_end, block), MEM_W(SceneGraphicsBlock::rom_start, block));
    ctx->r6 = dest;
    func_80005C48(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80009080(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    // scene_bank is only compared here. Updating it is left to func_80009364, which needs the old
    // value for its own test.
    if (scene_bank_byte(rdram) != MEM_BU(0, scene_bank)) {
        ctx->r4 = scene_bank_byte(rdram);
        func_80005DC8(rdram, ctx);
        func_80080330(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80009364(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = scene_bank_byte(rdram);
    if (ctx->r16 != MEM_BU(0, scene_bank) && ctx->r16 != kNoBank) {
        ctx->r4 = ctx->r16;
        ctx->r5 = 0;
        func_80005CAC(rdram, ctx);
    }
    // Stored even when it is kNoBank. After banks 3, none and 3 again, the second 3 differs from
    // 0xFF and goes through func_80005CAC once more.
    MEM_B(0, scene_bank) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_800093C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t n = S32(ctx->r6);
    for (int32_t i = 0; i < n; ++i) {
        // r5 is one past the end of the source, so the bytes 1 2 3 come out as 3 2 1. A count of
        // zero or less copies nothing and returns 0.
        MEM_B(i, ctx->r4) = MEM_BU(-1 - i, ctx->r5);
    }
    ctx->r2 = n > 0 ? n : 0;
}

ZRV_FUNC void func_80009434(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;  // G
    ctx->r4 = MEM_W(SceneGraphicsBlock::palette, ctx->r16);
    func_80002AD8(rdram, ctx);
    MEM_H(0, back_palette) = S32(ctx->r2);
    MEM_W(0, scroll_offset) = 0;
    MEM_H(0, back_rows) = MEM_W(SceneGraphicsBlock::rows, ctx->r16);
    ctx->r19 = MEM_H(0, back_rows);  // r
    MEM_H(0, back_top) = S32(MEM_H(0, view_y)) - S32(ctx->r19) + 230;
    MEM_W(0, back_word16) = MEM_W(SceneGraphicsBlock::word16, ctx->r16);
    MEM_W(0, back_word20) = MEM_W(SceneGraphicsBlock::word20, ctx->r16);
    ctx->r17 = MEM_W(0, back_buffer);                                               // B
    ctx->r18 = MEM_W(0, ADD32(MEM_W(0, decode_buffers), S32(20 * MEM_W(0, building_buffer))));  // W
    // The two buffers swap roles. A mirrored image is copied packed into B, unpacked into W and
    // then widened back into B, over packed bytes that are no longer needed. A plain one is copied
    // into W and unpacked straight into B.
    if (MEM_BU(0, ADD32(kSceneMirrored, MEM_HU(0, scene_number))) != 0) {
        copy_block(rdram, ctx, S32(ctx->r16), S32(ctx->r17));
        unpack_into(rdram, ctx, S32(ctx->r17), S32(ctx->r18));
        // Rows 0 .. r + 11 inclusive, each followed by its mirror.
        for (ctx->r20 = 0; S32(ctx->r20) <= S32(ctx->r19) + 11; ctx->r20 = ADD32(ctx->r20, 1)) {
            // Each 480-byte row becomes 960 bytes. Row 2 is read from offset 960 and written at
            // 1920, and its mirror at 2400 is read backwards from 1440. With r = 240 the loop runs
            // 252 times and fills 241920 bytes of B.
            ctx->r4 = ADD32(ctx->r17, S32(ctx->r20) * 2 * kRowBytes);
            ctx->r5 = ADD32(ctx->r18, S32(ctx->r20) * kRowBytes);
            ctx->r6 = kRowBytes;
            func_80093D50(rdram, ctx);
            ctx->r4 = ADD32(ctx->r17, S32(ctx->r20) * 2 * kRowBytes + kRowBytes);
            ctx->r5 = ADD32(ctx->r18, (S32(ctx->r20) + 1) * kRowBytes);
            ctx->r6 = kRowBytes;
            func_800093C8(rdram, ctx);
        }
    } else {
        copy_block(rdram, ctx, S32(ctx->r16), S32(ctx->r18));
        unpack_into(rdram, ctx, S32(ctx->r18), S32(ctx->r17));
    }
    MEM_W(0, back_draw) = ADD32(ctx->r17, 320);
    MEM_H(0, back_loaded) = 1;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_800090CC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;  // D
    func_80009080(rdram, ctx);
    for (int32_t k = 0; k < kLayerCount; ++k) {
        MEM_W(k * kLayerRecordSize, kLayerRecords) = 0;
        MEM_W(4 * k, kLayerWords) = 1;
    }
    const uint32_t c = MEM_HU(SceneDescriptor::colour, ctx->r16);
    if (c != kKeepColour) {
        // Moves the low five bits to the top and the high five to the bottom, and sets the last
        // bit: 0x001F becomes 0xF801 and 0x7C00 becomes 0x003F. The halfword store drops what c <<
        // 11 pushes past bit 15.
        MEM_H(0, fade_colour) = S32(((c & 0x7C00) >> 9) | ((c & 0x3E0) << 1) | (c << 11) | 1);
    }
    MEM_W(0, fade_level) = 0x10000;
    MEM_H(0, second_line) = MEM_HU(SceneDescriptor::view_v, ctx->r16);
    const int32_t v = MEM_H(0, second_line);
    // The value goes in the upper half, so a halfword read of view_y gives it back: -16 is stored
    // as 0xFFF00000.
    MEM_W(0, view_y) = S32(U32(v) << 16);
    MEM_H(0, floor_y) = v + S32(MEM_HU(SceneDescriptor::floor_add, ctx->r16));
    const int32_t h = MEM_H(SceneDescriptor::view_h, ctx->r16);
    if (h != kKeepView) {
        for (int32_t k = 0; k < kViewWordCount; ++k) {
            MEM_W(4 * k, view_words) = S32(U32(h) << 16);
        }
    }
    MEM_H(0, arena_left) = MEM_HU(SceneDescriptor::arena_left, ctx->r16);
    MEM_H(0, arena_right) = MEM_HU(SceneDescriptor::arena_right, ctx->r16);
    ctx->r4 = ADD32(ctx->r16, SceneDescriptor::word16);
    // Called without a test for zero. The view and arena values are ready by now, but the backdrop
    // and the output list are not yet written. The routine must preserve r16, which still holds
    // the descriptor.
    LOOKUP_FUNC(MEM_W(SceneDescriptor::setup, ctx->r16))(rdram, ctx);
    MEM_W(0, scene_word16) = MEM_W(SceneDescriptor::word16, ctx->r16);
    MEM_W(0, backdrop) = MEM_W(SceneDescriptor::word20, ctx->r16);
    ctx->r17 = MEM_W(SceneDescriptor::output, ctx->r16);      // O
    ctx->r18 = ADD32(ctx->r16, SceneDescriptor::entries);      // p
    bool centring = false;
    for (;;) {
        const int32_t word = MEM_W(0, ctx->r18);
        ctx->r18 = ADD32(ctx->r18, 4);
        // Only the low half is tested, so no entry's first word may end in 0xFFFF. The words 1, A,
        // B, -1 write 1 and then the address of A, and leave r18 just past the -1.
        if ((word & 0xFFFF) == kEntryTerm) {
            break;
        }
        if (word == kEntryCentring) {
            centring = true;
            break;
        }
        if (word == kEntryOne) {
            MEM_W(0, ctx->r17) = 1;
        } else {
            MEM_W(0, ctx->r17) = ADD32(ctx->r18, -4);
            ctx->r18 = ADD32(ctx->r18, 4);
        }
        ctx->r17 = ADD32(ctx->r17, 4);
    }
    if (centring) {
        for (;;) {
            const int32_t p = MEM_W(0, ctx->r18);
            ctx->r18 = ADD32(ctx->r18, 4);
            if (p == 0) {
                break;
            }
            const int32_t t = MEM_W(0, ctx->r18);
            ctx->r18 = ADD32(ctx->r18, 4);
            // Half the excess over 319, as a 16.16 value: a halfword of 512 gives 193 / 2 = 96,
            // stored as 0x00600000. One below 319 gives a negative result, rounded towards zero.
            MEM_W(0, t) = S32(U32((S32(MEM_HU(0, p)) - 319) / 2) << 16);
        }
    }
    func_80009364(rdram, ctx);
    // r18 now stands at the graphics block. A zero ROM start there means that no background image
    // is built.
    if (MEM_W(0, ctx->r18) != 0) {
        ctx->r4 = ctx->r18;
        func_80009434(rdram, ctx);
    }
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80008E30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r4 = filter_arena_choice(rdram, U32(ctx->r4));
    ctx->r16 = ctx->r4;
    func_80080330(rdram, ctx);
    MEM_H(0, scene_number) = S32(ctx->r16);
    ctx->r4 = MEM_W(0, ADD32(arena_scenes, S32(U32(ctx->r16) << 2)));
    func_800090CC(rdram, ctx);
    sleep_ticks(rdram, ctx, 1);
    ctx->r4 = kLayerProcess;
    // This is func_80009748, the endless layer pass, handed over one tick after the set-up has
    // finished.
    ctx->r5 = kLayerRoutine;
    func_8005A380(rdram, ctx);
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_80008E94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    for (int32_t k = 0; k < kLayerCount; ++k) {
        MEM_W(8 * k, object_list_90) = 0;
        for (int32_t i = 0; i < 64; i += 4) {
            // Clears 64 of each record's 72 bytes; the last eight keep their contents.
            MEM_W(k * kLayerRecordSize + i, kLayerRecords) = 0;
        }
        MEM_W(4 * k, kLayerWords) = -1;
    }
    for (int32_t k = 0; k < kViewWordCount; ++k) {
        MEM_W(4 * k, view_words) = 0;
    }
    func_8000AEE4(rdram, ctx);
    Frame::leave(rdram, ctx);
}
