// A process that shows one of five messages with its sound, a rain of 21
// falling pieces, and a row of pieces laid out around the fighter that
// each hop away in a process of their own.
#include "game/common/game_data.h"
#include "game/effects/spark_steps.h"
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kMessageTag = 521;
constexpr int32_t kMessageTexts = int32_t(0x800A56CC);
constexpr int32_t kMessageSounds = int32_t(0x800A56E0);
constexpr int32_t kRainProcess = 522;
constexpr int32_t kRainEntry = int32_t(0x8002A9F4);
constexpr int32_t kHopEntry = int32_t(0x8002ACBC);
constexpr int32_t kHopPieces = int32_t(0x800A56E8);
constexpr int32_t kProcCounter = 0x438;
constexpr int32_t kHopGravity = 27852;

void launch(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t down) {
    ctx->r4 = 13;
    ctx->r5 = down;
    ctx->r6 = kHopGravity;
    ctx->r7 = 2;
    func_8002FC54(rdram, ctx);
}

void push_back(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr piece, int32_t speed) {
    ctx->r4 = piece;
    ctx->r5 = -speed;
    ctx->r6 = 0xFFFF;
    func_8007F27C(rdram, ctx);
}

}  // namespace

// One of five messages, chosen once for text and sound, shown on top of
// everything for 64 ticks.
ZRV_FUNC void func_8002A874(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::kind, current(rdram)) = kMessageTag;
    sleep(rdram, ctx, 69);
    const int32_t k = random_up_to(rdram, ctx, 5) - 1;
    MEM_W(0x420, current(rdram)) = k;
    call2(rdram, ctx, func_800054A8, MEM_BU(0, ADD32(kMessageSounds, k)), 0);
    const gpr kept = MEM_W(0, text_list);
    MEM_W(0, text_list) = 0;
    ctx->r4 = MEM_W(0, ADD32(kMessageTexts, k * 4));
    ctx->r5 = 160;
    ctx->r6 = 201;
    func_80004448(rdram, ctx);
    const gpr first = MEM_W(0, text_list);
    MEM_W(0, text_list) = kept;
    if (S32(first) != 0) {
        gpr glyph = first;
        for (;;) {
            MEM_H(0x30, glyph) = kMessageTag;
            MEM_H(0x1C, glyph) = 4096;
            if (MEM_W(0, glyph) == 0) {
                break;
            }
            glyph = MEM_W(0, glyph);
        }
        MEM_W(0, glyph) = MEM_W(0, object_list);
        MEM_W(0, object_list) = first;
    }
    sleep(rdram, ctx, 64);
    call2(rdram, ctx, func_8006D45C, kMessageTag, 0xFFFF);
    end_process(rdram, ctx);
}

// 21 falling pieces started in one tick.
ZRV_FUNC void func_8002A980(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(kProcCounter, current(rdram)) = 21;
    do {
        start(rdram, ctx, kRainProcess, kRainEntry);
        MEM_W(kProcCounter, current(rdram)) = MEM_W(kProcCounter, current(rdram)) - 1;
    } while (MEM_W(kProcCounter, current(rdram)) != 0);
    end_process(rdram, ctx);
}

// One piece of the rain: made from the frame at the script position above
// the floor, thrown up with a sideways speed of its own, played out on its
// landing line and released.
ZRV_FUNC void func_8002A9F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    const gpr base = MEM_W(0x58, object);
    const gpr frame = ADD32(base, MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))));
    const gpr piece = object_from_frame(rdram, ctx, frame, MEM_W(0x5C, object), base);
    call2(rdram, ctx, func_8006E02C, piece, MEM_W(kProcOffset, current(rdram)));
    MEM_H(0x18, piece) = MEM_H(0, floor_y) - random_up_to(rdram, ctx, 40) - 53;
    call2(rdram, ctx, func_8000126C, piece, object_list);
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y) + random_up_to(rdram, ctx, 8);
    call1(rdram, ctx, func_8006E4DC, 0xA0000);
    MEM_W(0x0C, piece) = S32(ctx->r2);
    MEM_W(kProcCounter, current(rdram)) = 0;
    const int32_t r = random_up_to(rdram, ctx, 209715);
    ctx->r4 = 5;
    ctx->r5 = -(r + 314571);
    ctx->r6 = 20889;
    func_8006E1AC(rdram, ctx);
    func_8000D1A4(rdram, ctx);
    call1(rdram, ctx, func_8000E59C, 5);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, piece));
    call2(rdram, ctx, func_80001730, piece, object_list);
    end_process(rdram, ctx);
}

// The pieces of the list at 0x800A56E8 laid out around the fighter, one a
// tick, each hopping away in a process 513 of its own.
ZRV_FUNC void func_8002AB70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr fighter = own_object(rdram);
    MEM_W(kProcOffset, current(rdram)) = fighter;
    for (gpr entry_at = kHopPieces; MEM_W(0, entry_at) != 0; entry_at = ADD32(entry_at, 4)) {
        const gpr entry = MEM_W(0, entry_at);
        const gpr piece = object_from_frame(rdram, ctx, MEM_W(0, entry), scatter_image_word, 0);
        call2(rdram, ctx, func_8006E02C, piece, fighter);
        ctx->r4 = piece;
        ctx->r5 = -51;
        ctx->r6 = 54;
        func_8000DD3C(rdram, ctx);
        call2(rdram, ctx, func_8000126C, piece, object_list);
        start(rdram, ctx, kSparkProcess, kHopEntry);
        if (S32(ctx->r2) != 0) {
            MEM_W(GameProcess::anim_cursor, ctx->r2) = entry;
        }
        sleep(rdram, ctx, 1);
    }
    end_process(rdram, ctx);
}

// A hopping piece: a drop to its landing line (the line's own number as a
// tiny starting speed), a low hop and a high hop, then it stays put.
ZRV_FUNC void func_8002ACBC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr piece = own_object(rdram);
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y) - random_up_to(rdram, ctx, 6) + 6;
    push_back(rdram, ctx, piece, 0x8000 + random_up_to(rdram, ctx, 0x26666));
    launch(rdram, ctx, MEM_H(GameProcess::floor, current(rdram)));
    push_back(rdram, ctx, piece, 0x3333 + random_up_to(rdram, ctx, 0x30000));
    launch(rdram, ctx, -(kHopGravity + random_up_to(rdram, ctx, 55705)));
    launch(rdram, ctx, -(222822 + random_up_to(rdram, ctx, 222822)));
    MEM_W(0x10, piece) = 0;
    MEM_W(0x0C, piece) = 0;
    end_process(rdram, ctx);
}
