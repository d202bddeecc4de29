// The hold-and-shake routines and the copy image against fakes of the
// animation, shake, sound and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Covers routines in which one fighter holds the other while shakes, effects and reactions run on
// both sides. The routines are entered one at a time, so work that passes from one process to
// another is checked in two places: the first test run looks at the address and words handed over,
// and another run enters the routine at that address. Fake shakes take no time unless a test makes
// them sleep, so most tick totals count only the routines' own waits.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001DA0)
ZRV_FAKE(func_80004614)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800270D4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Holds = RoutineTest;

// Puts the four register arguments and the first stack argument in one list, so that a whole shake
// request is compared at once.
std::vector<uint32_t> shake_of(const FakeCall& k) {
    return {k.a[0], k.a[1], k.a[2], k.a[3], k.stack[0]};
}

// The opponent steps animation 84 of its own table in lockstep, then its
// process is restarted twice and handed the advanced script.
TEST_F(Holds, LockstepPoseThenTwoRestartsOfTheOpponent) {
    fakes().script("func_8006D8D0", {0x80420000});
    // Stands for one step through the opponent's animation, which moves the script from 0x80420000
    // on by one word. The moved address, not the first one, must reach the opponent's process.
    fakes().on("func_8000E3CC", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x444) = 0x80420004; });
    EXPECT_EQ(c.run_to_exit(func_800260FC), "func_8006D628");
    const FakeCall anim = fakes().calls_of("func_8006D8D0")[0];
    EXPECT_EQ(anim.a[0], 0u);
    EXPECT_EQ(anim.a[1], 84u);
    EXPECT_EQ(m.w(kProc + 0x440), kOppObj);
    const auto restarts = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[0].a[0], kOppProc);
    // The order matters: the second restart replaces what the first one set going, so 0x8002626C
    // is what the opponent is left running.
    EXPECT_EQ(restarts[0].a[1], 0x800262DCu);
    EXPECT_EQ(restarts[1].a[1], 0x8002626Cu);
    EXPECT_EQ(m.w(kOppProc + 0x444), 0x80420004u);
    const auto shakes = fakes().calls_of("func_8006D674");
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shake_of(shakes[0]), (std::vector<uint32_t>{kOppObj, 3, 0, 4, 3}));
    EXPECT_EQ(shake_of(shakes[1]), (std::vector<uint32_t>{kObj, 3, 0, 4, 3}));
    EXPECT_EQ(reactions(), std::vector<uint32_t>{0x8006D628});
    // The two shakes are faked without a sleep and add nothing to these 11 ticks.
    EXPECT_EQ(fakes().ticks, 11u);
}

TEST_F(Holds, LongShakeRoutineHandsEffect21TheFighter) {
    fakes().script("func_8002A820", {kChild});
    EXPECT_EQ(c.run_to_exit(func_80026320), "process_exec");
    // The first reaction address is the long shake that the next test runs directly; the second
    // one replaces it when the hold is over, as that shake has no end of its own.
    EXPECT_EQ(reactions(), (std::vector<uint32_t>{0x80026480, 0x8006D628}));
    EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), 1u + 4u + 1u);
    EXPECT_EQ(helpers(), std::vector<uint32_t>{21});
    EXPECT_EQ(m.w(kProc + 0x418), kObj);
    // Under the mask 0x30, bit 0x20 must be set and bit 0x10 clear.
    EXPECT_EQ(m.w(kOppObj + 0x24) & 0x30, 0x20u);
    EXPECT_EQ(restarted_at(), 0x8005C300u);
    // The words +0x3BC and +0x3C0 name the other side's object and process. Here they point at the
    // fighter itself, so the effect works against the one who started it.
    EXPECT_EQ(m.w(kChild + 0x3BC), kObj);
    EXPECT_EQ(m.w(kChild + 0x3C0), kProc);
}

// The long shake itself: posed on its attacker with the palette process,
// two short shakes with effects 20 (parameters 2 and 3), then 40-cycle
// shakes for good.
TEST_F(Holds, LongShakeNeverEndsByItself) {
    m.hu(kObj + 0x40) = 7;
    m.hu(kObj + 0x38) = 2;
    // The table holds pairs of signed halfwords, 4 bytes for each kind. Kind 2 therefore reads
    // offsets 8 and 10, giving 12 and -4.
    m.h(0x800A5344 + 8) = 12;
    m.h(0x800A5344 + 10) = -4;
    fakes().script("func_8002A820", {kChild, kChild + 0x450});
    // Makes the fake last as long as a shake: two moves a cycle at 3 ticks each, so 5 cycles take
    // 30 ticks and 40 take 240. Without the sleep the endless loop would use up no ticks in its
    // shakes and the budget could not stop it.
    fakes().on("func_8006D674", [&](uint8_t* rdram, zrv_context* ctx) {
        ctx->r4 = 2 * (ctx->r7 & 0xFFFF) * 3;
        func_8005A88C(rdram, ctx);
    });
    fakes().tick_budget = 600;
    EXPECT_THROW(c.run_to_exit(func_80026480), TickBudgetExceeded);
    const FakeCall palette = fakes().calls_of("func_80001DA0")[0];
    EXPECT_EQ((std::vector<uint32_t>{palette.a[0], palette.a[1], palette.a[2], palette.a[3]}),
              (std::vector<uint32_t>{7, 6, 1, 0x800A532C}));
    const FakeCall move = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ(int32_t(move.a[1]), 12);
    EXPECT_EQ(int32_t(move.a[2]), -4);
    // The two helpers must get different parameters in their own records, so the script hands out
    // two children.
    EXPECT_EQ(m.w(kChild + 0x440), 2u);
    EXPECT_EQ(m.w(kChild + 0x450 + 0x440), 3u);
    const auto shakes = fakes().calls_of("func_8006D674");
    ASSERT_GE(shakes.size(), 4u);
    EXPECT_EQ(shake_of(shakes[0]), (std::vector<uint32_t>{kObj, 0, 3, 5, 3}));
    EXPECT_EQ(shake_of(shakes[1]), (std::vector<uint32_t>{kObj, 0, 5, 10, 3}));
    // The first two shakes use 30 + 60 ticks, so a budget of 600 leaves room to see the 40-cycle
    // shake repeat.
    for (size_t i = 2; i < shakes.size(); ++i) {
        EXPECT_EQ(shake_of(shakes[i]), (std::vector<uint32_t>{kObj, 0, 5, 40, 3}));
    }
    EXPECT_EQ(m.w(kObj + 0x24) & 0x400, 0x400u);
}

TEST_F(Holds, CopyImageTurnsIntoKind24) {
    fakes().on("func_8007F9E8", [&](uint8_t*, zrv_context*) {
        // Both words receive the new image, because the routine finds it through them after this
        // call.
        m.w(kProc + 0x440) = kMade;
        m.w(kProc + 0x3C4) = kMade;
    });
    fakes().script("func_8005A380", {kChild});
    EXPECT_EQ(c.run_to_exit(func_800272F0), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x800B9B04u);
    EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[0], kMade);
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{{273, 0x80027230}}));
    // The started process continues from the parent's script, so it needs the address in its own
    // record.
    EXPECT_EQ(m.w(kChild + 0x41C), kScript);
    EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 2049u);
    EXPECT_EQ(fakes().ticks, 136u);

    // The second half enters the started routine directly. The reset removes the first run's calls
    // and memory, so the image pointer has to be put back by hand.
    reset();
    m.w(kProc + 0x440) = kMade;
    EXPECT_EQ(c.run_to_exit(func_80027230), "func_8006D628");
    EXPECT_EQ(m.hu(kMade + 0x38), 24);
    // The script moves on by one word, from kScript to kScript + 4.
    EXPECT_EQ(m.w(kProc + 0x41C), kScript + 4);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x800B9A24u);
    EXPECT_EQ(fakes().calls_of("func_80004614")[0].a[0], 0x800B41B0u);
    EXPECT_EQ(m.w(kProc + 0x418), kMade);
}

}  // namespace
