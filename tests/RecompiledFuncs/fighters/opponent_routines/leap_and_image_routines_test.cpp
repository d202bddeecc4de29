// The routines with a loaded animation file, an extra image and a leap
// against fakes of the object, animation, loading and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Tests routines that load an animation block or create a second image, work with it for a while
// and then put the fighter's own state back. The word at +0x418 selects the object that the steps
// act on, so it changes to the new image and must return to the fighter's object where the routine
// ends by restarting. The block base at +0x58 follows the same rule. Fakes supply the new image
// and the distances to the limits, and callbacks catch words that are changed again before a
// routine ends.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006CAD4)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Leap : public RoutineTest {
protected:
    void SetUp() override {
        reset();
        // Makes the new image the process's object, as the routines expect after this call. Case
        // loops go through SetUp() rather than a bare reset(), so that this callback is in place
        // for each case.
        fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kMade; });
    }
};

// Pushed toward the farther limit (unsigned comparison, equal pushes
// left), onto the opponent's x word less 6 in its fraction.
TEST_F(Leap, LeapPushesTowardTheFartherLimit) {
    // Equal limits push left. The last two cases separate unsigned from signed comparison:
    // 0x80000000 is the larger value unsigned but would be negative, and so the smaller, if
    // signed.
    struct Case {
        uint32_t left, right;
        int32_t push;
    } cases[] = {{10, 20, 314572}, {20, 10, -314572}, {15, 15, -314572}, {0x80000000, 5, -314572},
                 {5, 0x80000000, 314572}};
    for (const Case& k : cases) {
        SetUp();
        m.w(kOppObj + 0x14) = 0x00640000;
        fakes().script("func_8002A820", {kChild});
        fakes().on("func_8006CAD4", [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x434) = k.left;
            m.w(kProc + 0x438) = k.right;
        });
        // Starts at 1 so that the check for 0 below fails if the leap is never called.
        uint32_t hook = 1, kept = 0;
        fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) {
            // The word that held the right limit is also the one the leap reads as its hook, so it
            // must be cleared after the comparison and before the call.
            hook = m.w(kProc + 0x438);
            kept = m.w(kProc + 0x444);
        });
        EXPECT_EQ(c.run_to_exit(func_80024D38), "process_exec");
        // The push of 314572 is about 4.8 in 16.16.
        EXPECT_EQ(int32_t(fakes().calls_of("func_8003DB80")[0].a[1]), k.push) << k.left << " " << k.right;
        // 0x00640000 is x 100; taking 6 from the whole word leaves 0x0063FFFA, whose upper half
        // already reads 99.
        EXPECT_EQ(m.w(kObj + 0x14), 0x0063FFFAu);
        const FakeCall leap = fakes().calls_of("func_8006EC50")[0];
        EXPECT_EQ((std::vector<uint32_t>{leap.a[0], leap.a[1], leap.a[2], leap.a[3], leap.stack[0], leap.stack[1]}),
                  (std::vector<uint32_t>{kObj, 13, uint32_t(-0x88000), 27852, 3, 26}));
        EXPECT_EQ(hook, 0u);
        EXPECT_EQ(kept, 4u);
    }
}

TEST_F(Leap, ExtraImageRisesOverTheOpponentAndEffect24WorksAgainstTheFighter) {
    m.h(kMade + 0x18) = 60;
    fakes().script("func_8002A820", {kChild});
    EXPECT_EQ(c.run_to_exit(func_80024D38), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8000DD94")[0].a[0], kOppObj);
    EXPECT_EQ(m.h(kMade + 0x1C), 81);
    EXPECT_EQ(m.h(kMade + 0x18), 98);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kMade);
    EXPECT_EQ(helpers(), std::vector<uint32_t>{24});
    // The effect gets the fighter's own object and process as its opponent.
    EXPECT_EQ(m.w(kChild + 0x3BC), kObj);
    EXPECT_EQ(m.w(kChild + 0x3C0), kProc);
    EXPECT_EQ(m.w(kProc + 0x418), kObj);
    EXPECT_EQ(m.w(kOppObj + 0x24) & 0x30, 0x20u);
    EXPECT_EQ(reactions(), std::vector<uint32_t>{0x8006D628});
    EXPECT_EQ(fakes().ticks, 3u + 32u + 2u + 64u);
}

// Turned round only when mirrored; eight replays of the kept section.
TEST_F(Leap, LoadedAnimationReplaysAndAlwaysEndsUnmirrored) {
    for (bool mirrored : {false, true}) {
        SetUp();
        m.hu(kObj + 0x50) = mirrored ? 0x10 : 0;
        fakes().script("func_80006138", {0x80500000});
        std::vector<uint32_t> replays;
        // Records the argument of each step and moves the script on by one word, so the routine
        // does not work with a script that stands still.
        fakes().on("func_8000DB98", [&](uint8_t*, zrv_context* ctx) {
            replays.push_back(uint32_t(ctx->r4));
            m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4;
        });
        EXPECT_EQ(c.run_to_exit(func_80023878), "func_8006D628");
        // The turning call must be skipped for an unmirrored fighter, since it would mirror one
        // that already faces the right way.
        EXPECT_EQ(fakes().calls_of("func_8000E374").size(), mirrored ? 1u : 0u);
        EXPECT_EQ(replays, (std::vector<uint32_t>{6, 4, 4, 4, 6, 6, 6, 6, 6, 6}));
        EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 6u);
        // The base goes back from the loaded block at 0x80500000 to the fighter's own, so later
        // animations read the right data.
        EXPECT_EQ(m.w(kObj + 0x58), kBase);
        EXPECT_EQ(reactions(), std::vector<uint32_t>{0x8006D628});
        EXPECT_EQ(helpers(), std::vector<uint32_t>{34});
        EXPECT_EQ(fakes().ticks, 128u);
    }
}

TEST_F(Leap, ImageBelowTheOpponentWithItsVoiceInTheMiddle) {
    uint32_t voiced_on = 0;
    // The voice has to start with the opponent's process as the current one, and that lasts only
    // for the call, so it is sampled here and the switch back is checked afterwards.
    fakes().on("func_80004FE4", [&](uint8_t*, zrv_context*) { voiced_on = m.w(kCurrent); });
    EXPECT_EQ(c.run_to_exit(func_80025314), "process_exec");
    EXPECT_EQ(voiced_on, kOppProc);
    EXPECT_EQ(m.w(kCurrent), kProc);
    const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ((std::vector<uint32_t>{move.a[0], move.a[1], move.a[2]}), (std::vector<uint32_t>{kMade, 0, 122}));
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 0x8002550C}}));
    EXPECT_EQ(m.w(kProc + 0x418), kObj);
    EXPECT_EQ(m.w(kObj + 0x58), kBase);
    EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 17u);
    EXPECT_EQ(fakes().ticks, 16u + 16u + 32u + 16u + 32u);
}

}  // namespace
