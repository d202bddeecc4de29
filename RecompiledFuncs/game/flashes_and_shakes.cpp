// The white screen flash, the two vertical view shakes and the spark
// process that plays a one-shot spark at a packed offset from an object.
#include "game/game_addresses.h"
#include "game/guest_calls.h"
#include "game/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using recompiled::game::steps::current;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kFadeColour = int32_t(0x8025772A);
constexpr int32_t kWhiteFlash = int32_t(0x8012C67C);
constexpr int32_t kShakeFollower = int32_t(0x801698F4);  // moves with the view in the 259 shake
constexpr int32_t kSparkScript = int32_t(0x800DB5EC);
constexpr int32_t kSparkObjectWord = int32_t(0x800DC324);
constexpr int32_t kSparkPalettes = int32_t(0x800A5490);
constexpr int32_t kOwnPalette = int32_t(0x800B9998);
constexpr int32_t kProcOffset = 0x440;
constexpr int32_t kProcChosenPalette = 0x420;
constexpr int32_t kWaitedState = 4;

void end_process(uint8_t* rdram, zrv_context* ctx) {
    func_8005A69C(rdram, ctx);
}

void move_view(uint8_t* rdram, int32_t dy, bool with_follower) {
    MEM_H(0, kCameraY) = MEM_H(0, kCameraY) + dy;
    if (with_follower) {
        MEM_H(0, kShakeFollower) = MEM_H(0, kShakeFollower) + dy;
    }
}

}  // namespace

// Shake process 259: ten moves of 6 alternating up and down, 3 ticks
// apart, so that the view ends where it started.
ZRV_FUNC void func_8002F6F0(uint8_t* rdram, zrv_context* ctx) {
    int32_t dy = -6;
    for (int move = 0; move < 10; ++move) {
        move_view(rdram, dy, true);
        sleep(rdram, ctx, 3);
        dy = -dy;
    }
    end_process(rdram, ctx);
}

// Shakes the view while the process in +0x440 stays in state 4; ends
// where the last move left it.
ZRV_FUNC void func_8002FD24(uint8_t* rdram, zrv_context* ctx) {
    int32_t dy = -6;
    for (;;) {
        move_view(rdram, dy, false);
        sleep(rdram, ctx, 3);
        const gpr watched = MEM_W(kProcOffset, current(rdram));
        if (MEM_HU(kProcWaitTag, watched) != kWaitedState) {
            end_process(rdram, ctx);
            return;
        }
        dy = -dy;
    }
}

ZRV_FUNC void func_8002FDAC(uint8_t* rdram, zrv_context* ctx) {
    func_8002FDD4(rdram, ctx);
    end_process(rdram, ctx);
}

// Six ticks of white fill; the colour kept is whatever was set on entry,
// so a flash inside a flash restores white.
ZRV_FUNC void func_8002FDD4(uint8_t* rdram, zrv_context* ctx) {
    const int32_t kept = MEM_HU(0, kFadeColour);
    MEM_H(0, kFadeColour) = 0xFFFF;
    MEM_H(0, kWhiteFlash) = 1;
    sleep(rdram, ctx, 6);
    MEM_H(0, kFadeColour) = kept;
    MEM_H(0, kWhiteFlash) = 0;
}

// Spark process 513: the spark script played once at the inherited
// object's position plus the packed offset in +0x440, in the spark
// palette of that object's kind.
ZRV_FUNC void func_8002FFDC(uint8_t* rdram, zrv_context* ctx) {
    const gpr object = MEM_W(kProcOwner, current(rdram));
    MEM_W(kProcAnim, current(rdram)) = kSparkScript;
    call2(rdram, ctx, func_8006DA14, kSparkObjectWord, 0);
    const gpr spark = MEM_W(kProcOwner, current(rdram));
    const gpr offset = MEM_W(kProcOffset, current(rdram));
    MEM_H(0x14, spark) = MEM_H(0x14, object) + offset;
    MEM_H(0x1C, spark) = 100;
    MEM_H(0x18, spark) = MEM_H(0x18, object) + (S32(offset) >> 16);
    call2(rdram, ctx, func_8000126C, spark, kObjectLists);
    const uint32_t kind = MEM_HU(0x38, object);
    const gpr palette = MEM_W(0, ADD32(kSparkPalettes, kind < 32 ? kind * 4 : 0));
    MEM_W(kProcChosenPalette, current(rdram)) = palette;
    if (S32(palette) != kOwnPalette) {
        call2(rdram, ctx, func_8006D5DC, palette, spark);
    }
    steps::play_to_end(rdram, ctx, 5);
    call1(rdram, ctx, func_80002C14, MEM_HU(0x40, spark));
    call2(rdram, ctx, func_80001730, spark, kObjectLists);
    end_process(rdram, ctx);
}
