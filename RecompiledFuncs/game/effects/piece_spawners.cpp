// Spawner processes (id 28) that emit small one-shot pieces (id 29) around
// the object they inherit: each piece placed at a random offset from that
// owner, perhaps thrown, and released when its animation ends.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/effects/spark_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::sparks;
using namespace recompiled::game::data;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kSpawnerId = 28;
constexpr int32_t kPieceId = 29;
constexpr int32_t kPieceFrame = int32_t(0x800CC840);
constexpr int32_t piece_offset_table = int32_t(0x800A5BB8);
constexpr int32_t kClosingEntry = int32_t(0x8002CFC4);
constexpr int32_t kProcLeftInWave = 0x434;
constexpr int32_t kProcWaves = 0x440;
constexpr int32_t kProcOffsetIndex = 0x444;

gpr make_piece(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t sort_key) {
    call1(rdram, ctx, func_8002E4FC, sort_key);
    return ctx->r2;
}

void move_and_insert(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr piece, int32_t dx, int32_t dy) {
    ctx->r4 = piece;
    ctx->r5 = dx;
    ctx->r6 = dy;
    func_8000DD3C(rdram, ctx);
    call2(rdram, ctx, func_8000126C, piece, object_list);
}

int32_t random_around(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call1(rdram, ctx, func_8006E4DC, n);
    return S32(ctx->r2);
}

// Thrown upwards at 0.85 to 3.4 pixels per tick; the sideways speed is
// drawn after the upward one.
void throw_up(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr piece, int32_t across_range, int32_t extra) {
    MEM_W(0x10, piece) = -(55704 + random_up_to(rdram, ctx, 167116));
    MEM_W(0x0C, piece) = ADD32(random_around(rdram, ctx, across_range), extra);
}

// One wave: `count` piece processes at `entry`, back to back, counted
// down in +0x434.
void wave(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr count, int32_t entry) {
    MEM_W(kProcLeftInWave, current(rdram)) = count;
    do {
        start(rdram, ctx, kPieceId, entry);
        MEM_W(kProcLeftInWave, current(rdram)) = ADD32(MEM_W(kProcLeftInWave, current(rdram)), -1);
    } while (MEM_W(kProcLeftInWave, current(rdram)) != 0);
}

// `waves` waves of `count` pieces, `pause` ticks apart, then the end.
void counted_waves(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t waves, int32_t count, int32_t entry, int32_t pause) {
    MEM_H(GameProcess::kind, current(rdram)) = kSpawnerId;
    MEM_W(kProcWaves, current(rdram)) = waves;
    do {
        wave(rdram, ctx, count, entry);
        sleep(rdram, ctx, pause);
        MEM_W(kProcWaves, current(rdram)) = MEM_W(kProcWaves, current(rdram)) - 1;
    } while (MEM_W(kProcWaves, current(rdram)) != 0);
    end_process(rdram, ctx);
}

}  // namespace

// a0 = sort key: the piece of the current process, made from the fixed
// frame and placed on the owner, who is kept in +0x440. v0 = the piece.
ZRV_FUNC void func_8002E4FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t sort_key = S32(ctx->r4);
    MEM_H(GameProcess::kind, current(rdram)) = kPieceId;
    const gpr owner = own_object(rdram);
    MEM_W(0x440, current(rdram)) = owner;
    const gpr piece = object_from_frame(rdram, ctx, kPieceFrame, spark_image_word, 0);
    MEM_H(0x30, piece) = kPieceId;
    MEM_H(0x1C, piece) = sort_key;
    call2(rdram, ctx, func_8006E02C, piece, owner);
    MEM_H(0x50, piece) = MEM_HU(0x50, piece) | 0x8001;
    ctx->r2 = piece;
}

// A piece at -24..25 across and 0..94 down from the owner.
ZRV_FUNC void func_8002D02C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr piece = make_piece(rdram, ctx, 81);
    set_own_object(rdram, piece);
    const int32_t dx = random_around(rdram, ctx, 25);
    const int32_t dy = random_up_to(rdram, ctx, 95) - 1;
    move_and_insert(rdram, ctx, piece, dx, dy);
}

// The closing of every piece: its script played out, then released.
ZRV_FUNC void func_8002CFC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = piece_script;
    call1(rdram, ctx, func_8000E59C, 4);
    const gpr piece = own_object(rdram);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, piece));
    call2(rdram, ctx, func_80001730, piece, object_list);
    end_process(rdram, ctx);
}

ZRV_FUNC void func_8002CD5C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002D02C(rdram, ctx);
    func_8002CFC4(rdram, ctx);
}

ZRV_FUNC void func_8002CF24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8002D02C(rdram, ctx);
    throw_up(rdram, ctx, own_object(rdram), 104857, 0);
    restart_current_process(rdram, ctx, kClosingEntry);
}

// A thrown piece that drifts right while the setting at 0x80257684 is 5
// or 1.
ZRV_FUNC void func_8002CBA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr piece = make_piece(rdram, ctx, 81);
    const int32_t dx = random_around(rdram, ctx, 19);
    const int32_t dy = random_up_to(rdram, ctx, 54) + 26;
    move_and_insert(rdram, ctx, piece, dx, dy);
    const uint32_t drift = MEM_HU(0, arena_id);
    throw_up(rdram, ctx, piece, 78643, drift == 5 || drift == 1 ? 0x20000 : 0);
    restart_current_process(rdram, ctx, kClosingEntry);
}

ZRV_FUNC void func_8002E3C4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    move_and_insert(rdram, ctx, make_piece(rdram, ctx, 81), 38, 54);
    func_8002CFC4(rdram, ctx);
}

// A piece at entry +0x444 of the offset table (dx shifted by -24).
ZRV_FUNC void func_8002E448(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr piece = make_piece(rdram, ctx, 0);
    const gpr entry = ADD32(piece_offset_table, MEM_W(kProcOffsetIndex, current(rdram)) << 2);
    MEM_H(0x1C, piece) = 0;
    move_and_insert(rdram, ctx, piece, MEM_H(0, entry) - 24, MEM_H(2, entry));
    func_8002CFC4(rdram, ctx);
}

// Waves of two thrown pieces, each followed by 9-tick sleeps until the
// object is of kind 22 or 14 with bit 0x20 of +0x24 clear. Never ends.
ZRV_FUNC void func_8002CAD4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_H(GameProcess::kind, current(rdram)) = kSpawnerId;
    for (;;) {
        wave(rdram, ctx, 2, int32_t(0x8002CBA8));
        for (;;) {
            sleep(rdram, ctx, 9);
            const gpr object = own_object(rdram);
            const uint32_t kind = MEM_HU(0x38, object);
            if ((kind == 22 || kind == 14) && (MEM_W(0x24, object) & 0x20) == 0) {
                break;
            }
        }
    }
}

ZRV_FUNC void func_8002CCA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    counted_waves(rdram, ctx, 6, 4, int32_t(0x8002CD5C), 5);
}

ZRV_FUNC void func_8002CE68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    counted_waves(rdram, ctx, 3, 2, int32_t(0x8002CF24), 5);
}

// Waves of +0x440 thrown pieces (set by the creator, at least 1), 4 ticks
// apart, until another process ends it.
ZRV_FUNC void func_8002CDCC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (;;) {
        MEM_H(GameProcess::kind, current(rdram)) = kSpawnerId;
        wave(rdram, ctx, MEM_W(kProcWaves, current(rdram)), int32_t(0x8002CF24));
        sleep(rdram, ctx, 4);
    }
}
