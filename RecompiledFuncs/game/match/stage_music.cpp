// The stage rotation, the music of a stage by routine, and the after-fight
// routine chosen by the loser's character.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kRotationLast = 28;
constexpr int32_t kStageCount = 30;

// The track of the current stage in `table`, or `fallback` from stage 30 on.
int32_t stage_track(uint8_t* rdram, int32_t table, int32_t fallback) {
    const int32_t stage = MEM_HU(0, arena_id);
    return stage < kStageCount ? MEM_HU(2 * stage, table) : fallback;
}

bool music_off(uint8_t* rdram) {
    return (MEM_W(0, option_flags) & 1) != 0;
}

}  // namespace

// The end of the blinking loop's frame: ra and s0-s5 come back from its 48
// bytes and the frame is released (reached only by address lookup).
ZRV_FUNC void func_8003ABF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r31 = MEM_W(0x2C, ctx->r29);
    ctx->r21 = MEM_W(0x28, ctx->r29);
    ctx->r20 = MEM_W(0x24, ctx->r29);
    ctx->r19 = MEM_W(0x20, ctx->r29);
    ctx->r18 = MEM_W(0x1C, ctx->r29);
    ctx->r17 = MEM_W(0x18, ctx->r29);
    ctx->r16 = MEM_W(0x14, ctx->r29);
    ctx->r29 = ADD32(ctx->r29, 0x30);
}

// The after-fight routine: entry 18 of the process table for a loser of
// character 1, 6, 11, 15, 16, 17 or 27, else entry 17.
ZRV_FUNC void func_8003AC14(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t loser = MEM_HU(0, player_health_p1) != 0 ? MEM_W(0, fighter_object_p2) : MEM_W(0, fighter_object_p1);
    const uint32_t index = uint32_t(MEM_HU(0x38, loser)) - 1;
    int32_t entry = 17;
    if (index < 27) {
        switch (index) {
            case 0: case 5: case 10: case 14: case 15: case 16: case 26:
                entry = 18;
                break;
            case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11: case 12: case 13:
            case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25:
                break;
            default:
                switch_error(__func__, 0x8003AC60, 0x800F9020);
        }
    }
    call1(rdram, ctx, func_8002A820, entry);
}

// The next stage of the rotation (position 28 is followed by 0).
ZRV_FUNC void func_8003AC90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t position = MEM_HU(0, rotation_position) + 1;
    if (position > kRotationLast) {
        position = 0;
    }
    MEM_HU(0, rotation_position) = uint16_t(position);
    MEM_HU(0, arena_id) = MEM_HU(2 * position, rotation);
}

// v0 = the stage's fight track, 617 from stage 30 on.
ZRV_FUNC void func_8003B240(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r2 = stage_track(rdram, int32_t(0x800A7718), 617);
}

// Plays the stage's fight track unless the music is off.
ZRV_FUNC void func_8003B270(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (music_off(rdram)) {
        return;
    }
    func_8003B240(rdram, ctx);
    call1(rdram, ctx, func_80005A90, S32(ctx->r2));
}

// Plays the stage's after-fight track (619 from stage 30 on).
ZRV_FUNC void func_8003B2AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (music_off(rdram)) {
        return;
    }
    call1(rdram, ctx, func_80005A90, stage_track(rdram, int32_t(0x800A7798), 619));
}

// Plays the stage's third track (618 from stage 30 on), not while the
// finishing marker is -1.
ZRV_FUNC void func_8003B308(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (music_off(rdram) || MEM_H(0, sequence_cue) == -1) {
        return;
    }
    call1(rdram, ctx, func_80005A90, stage_track(rdram, int32_t(0x800A7758), 618));
}
