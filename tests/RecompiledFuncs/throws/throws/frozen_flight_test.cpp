// A thrown fighter's flight with the real flight runner and animation
// tick: frame ticks 0xFFF keep the script on its frame for the whole arc,
// while a flight at 6 ticks a frame steps it.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE(func_8006D824)
// Callees on paths these flights do not take.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_80058C78)
ZRV_FAKE(func_8006C684)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE_NORETURN(func_80076E48)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_LEFT_OF_OPPONENT(func_8006D228)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kThrower = 0x80391000;
constexpr uint32_t kScript = 0x80500000;  // frame words, non-zero
constexpr uint32_t kFrames = 0x80600000;
constexpr int16_t kFloor = 150;

TEST(FrozenFlight, FrameTicks0xFFFHoldTheFrameForTheWholeArc) {
    struct Case {
        zrv_func_t* flight;
        const char* name;
        bool frozen;
    } cases[] = {{func_80041D04, "41D04 frozen", true}, {func_80040F48, "40F48 at 6", false}};
    for (const Case& k : cases) {
        fakes().reset();
        GameMemory m;
        Caller c{m};
        write_fighter(m, kProc, {.owner = kObject, .opponent = kThrower, .kind = 2, .floor = uint16_t(kFloor)});
        m.w(addr::kProcessCurrent) = kProc;
        m.w(addr::kPlayer2Object) = kObject;
        m.w(kProc + proc::kAnim) = kScript;
        for (uint32_t i = 0; i < 64; ++i) {
            m.w(kScript + 4 * i) = 0x100 + 0x10 * i;  // word-aligned frame records
        }
        m.w(kObject + 0x58) = kFrames;  // frame records of the script's frame words
        m.w(kObject + 0x3C) = kFrames;  // the frame shown
        m.w(kObject + fobj::kY) = uint32_t(kFloor - 40) << 16;
        // Each pass the object mover moves the thrown fighter.
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { move_object(m, kObject); });
        EXPECT_EQ(c.run_to_exit(k.flight), "func_800587C0") << k.name;
        const uint64_t arc = fakes().ticks;
        EXPECT_GT(arc, 10u) << k.name;
        EXPECT_EQ(m.h(kObject + fobj::kY), kFloor) << k.name;
        // Each step of the frame script moves its cursor one frame word.
        const uint32_t steps = (m.w(kProc + proc::kAnim) - kScript) / 4;
        if (k.frozen) {
            EXPECT_EQ(steps, 0u) << k.name;
        } else {
            // The first step at once, then one every 6 ticks.
            EXPECT_EQ(steps, uint32_t((arc + 5) / 6)) << k.name;
        }
    }
}

}  // namespace
