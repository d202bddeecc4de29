// Songs and sound settings: a request word that the main loop's updater
// turns into a song change once the driver has let go of the old song,
// sounds started or silenced by driver category, and the three settings.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t song_playing = int32_t(0x800FA600);
constexpr int32_t kSongRequest = int32_t(0x800FA604);
constexpr int32_t kSettingA = int32_t(0x8025763D);
constexpr int32_t kSettingB = int32_t(0x80257649);
constexpr int32_t kSettingC = int32_t(0x80257653);
constexpr int32_t kReleasing = 3;  // driver state: the song's voice is still being let go
constexpr int32_t kEffects = 0;    // driver categories
constexpr int32_t kSong = 5;

using Frame = StackFrame<0x20, 1>;

// Stops the current song's voices, if a song was started.
inline void stop_song(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = MEM_W(0, song_playing);
    if (SIGNED(ctx->r4) >= 0) {
        func_8008AC9C(rdram, ctx);
    }
}

inline void stop_category(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t category) {
    ctx->r4 = category;
    func_8008CC1C(rdram, ctx);
}

}  // namespace

// Asks for song a0 and stops the current one at once; ignored while
// sounds are off.
ZRV_FUNC void func_80005A90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (MEM_HU(0, sound_off) != 0) {
        return;
    }
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    MEM_W(0, kSongRequest) = -1;
    stop_song(rdram, ctx);
    MEM_W(0, kSongRequest) = S32(ctx->r16);
    Frame::leave(rdram, ctx);
}

// Drops any request and stops the current song; the song's number stays,
// so that the next change releases its data.
ZRV_FUNC void func_80005AF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, kSongRequest) = -1;
    stop_song(rdram, ctx);
}

// The song updater: while the driver still holds the old song the request
// waits; then the old data is released, the new song loaded and started.
ZRV_FUNC void func_800059D0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    if (SIGNED(MEM_W(0, kSongRequest)) < 0) {
        return;
    }
    ctx->r4 = MEM_W(0, song_playing);
    if (SIGNED(ctx->r4) >= 0) {
        func_8008AAA0(rdram, ctx);
        if (S32(ctx->r2) == kReleasing) {
            return;
        }
        ctx->r4 = MEM_W(0, song_playing);
        func_80093940(rdram, ctx);
    }
    ctx->r4 = MEM_W(0, kSongRequest);
    ctx->r5 = MEM_W(0, song_request);
    func_800938B4(rdram, ctx);
    ctx->r4 = MEM_W(0, kSongRequest);
    ctx->r5 = kSong;
    func_8008C520(rdram, ctx);
    MEM_W(0, song_playing) = MEM_W(0, kSongRequest);
    MEM_W(0, kSongRequest) = -1;
}

// No song and no request (game start and sound reset).
ZRV_FUNC void func_80004FA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80084440(rdram, ctx);
    MEM_W(0, song_playing) = -1;
    MEM_W(0, kSongRequest) = -1;
    func_80084460(rdram, ctx);
}

// a0 != 0 starts sound a0 among the effects; 0 silences the effects and,
// unless the mode flag is 1, the song.
// a0 is a 16-bit sound number: its upper bits are not looked at.
ZRV_FUNC void func_80005650(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = ctx->r4 & 0xFFFF;
    if (ctx->r4 != 0) {
        func_8008AA30(rdram, ctx);
        return;
    }
    stop_category(rdram, ctx, kEffects);
    if (MEM_HU(0, mode_flag) != 1) {
        stop_category(rdram, ctx, kSong);
    }
}

ZRV_FUNC void func_80005630(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = 0;
    func_80005650(rdram, ctx);
}

// Hands the three sound settings to the driver, in this order.
ZRV_FUNC void func_80005994(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r4 = MEM_BU(0, kSettingA);
    func_8008B9FC(rdram, ctx);
    ctx->r4 = MEM_BU(0, kSettingB);
    func_8008B7B0(rdram, ctx);
    ctx->r4 = MEM_BU(0, kSettingC);
    func_8008B570(rdram, ctx);
}
