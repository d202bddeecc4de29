// The stance moves against fakes: the computer's stance that never tests
// freshness, the player's stance ended by a stale stamp, the hold-on, the
// closing move, the sound period, the walk and the stance of 281.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Plays the stance routines tick by tick against queued answers for who drives the fighter, how
// old the input stamp is and whether the attack hits. The main stance func_80072E9C ends in
// process_exec, which gives the process the closing move at 0x8007309C as its new entry; that move
// ends through func_8004C13C. The hold-on, closing move, sound and walk are also entered directly,
// so their limits can be checked alone.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8008AC9C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kEntry = 0x80285000;

class Stance : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3B8) = kEntry;
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(0x800AFDB0) = 0x80280000;
        // The table values carry their index in their digits, 21 in 0x80282100 and 19 in
        // 0x80281900, so a failure shows which entry was read.
        m.w(0x80280000 + 4 * 21) = 0x80282100;
        m.w(0x80280000 + 4 * 19) = 0x80281900;
    }
    GuestExit run_to_end(zrv_func_t* f) {
        c.prepare();
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e;
        }
        ADD_FAILURE() << "returned";
        return {};
    }
    // Answers are used in order, so the hit falls on test number misses + 1.
    void misses_then_hit(const char* name, int misses) {
        for (int i = 0; i < misses; ++i) fakes().script(name, {0x4000});
        fakes().script(name, {0x8000});
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Stance, ComputerHoldsUntilTheHitThenAtMost64) {
    // More answers than the 164 ticks need, so the driver stays 0x4000, the computer, to the end.
    for (int i = 0; i < 200; ++i) fakes().script("func_8006CD44", {0x4000});
    misses_then_hit("func_8003E620", 99);
    // An age of 3 is fresh, so the hold-on runs its full 64 ticks. The surplus answers would show
    // up as extra calls if the stance asked earlier.
    for (int i = 0; i < 100; ++i) fakes().script("func_8006D7E0", {3});  // fresh in the hold-on
    const GuestExit end = run_to_end(func_80072E9C);
    EXPECT_EQ(end.name, "process_exec");
    EXPECT_EQ(m.w(kProc + 0x08), 0x8007309Cu);
    EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
    EXPECT_EQ(fakes().ticks, 100u + 64);
    EXPECT_EQ(fakes().calls_of("func_8006D7E0").size(), 64u) << "no test before the hit";
    EXPECT_EQ(fakes().calls_of("func_8003DB80").size(), 0u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80282100u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 288u);
    EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
    EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x80257748u);
}

TEST_F(Stance, PlayerStanceEndsWhenTheStampGoesStale) {
    for (int i = 0; i < 20; ++i) fakes().script("func_8006CD44", {0x8000});
    for (int i = 0; i < 20; ++i) fakes().script("func_8003E620", {0x4000});
    // Ages 0 and 10 are fresh and 11 is stale. The third tick ends the stance before it walks,
    // hence 3 ticks but 2 walks.
    fakes().script("func_8006D7E0", {0, 10, 11});
    // Both directions at once: 0x2000 alone gives 0x33333 and 0x8000 alone gives its negative, so
    // the speed shows which one takes precedence.
    m.hu(kEntry) = 0x2000 | 0x8000;
    m.hu(0x8012C6A0) = 7;
    const GuestExit end = run_to_end(func_80072E9C);
    EXPECT_EQ(end.name, "process_exec");
    EXPECT_EQ(m.w(kProc + 0x08), 0x8007309Cu);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.hu(0x8012C6A0), 0u);
    const auto walks = fakes().calls_of("func_8003DB80");
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(walks[0].a[1], 0x33333u) << "0x2000 wins";
}

TEST_F(Stance, HoldOnEndsEarlyOnAStaleStamp) {
    // Ages 1 and 2 each let one tick come off the count of 64 at +0x444. The 40 ends the third
    // tick before the count drops again, which leaves 62.
    fakes().script("func_8006D7E0", {1, 2, 40});
    run_to_end(func_80072FEC);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.w(kProc + 0x444), 62u);
}

TEST_F(Stance, ClosingMove) {
    const GuestExit end = run_to_end(func_8007309C);
    EXPECT_EQ(end.name, "func_8004C13C");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1549u);
    const auto runs = fakes().calls_of("func_8000E0C0");
    ASSERT_EQ(runs.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runs[i].a[0], 2 + i);
        EXPECT_EQ(runs[i].a[1], 3u);
    }
    EXPECT_EQ(fakes().calls_of("func_8008AC9C").at(0).a[0], 295u);
    EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x8012C66Cu);
}

TEST_F(Stance, SoundPeriodByCharacter) {
    for (uint16_t character : {9, 4}) {
        SetUp();
        m.hu(kOwn + 0x38) = character;
        // One tick is left on the countdown, so the first call sounds and reloads it, with 50 for
        // character 9 and 30 for character 4.
        m.w(kProc + 0x440) = 1;
        std::vector<int> at;
        for (int tick = 0; tick < 120; ++tick) {
            const size_t before = fakes().calls_of("func_800058B0").size();
            c.call(func_80075C18);
            if (fakes().calls_of("func_800058B0").size() != before) at.push_back(tick);
        }
        EXPECT_EQ(at, character == 9 ? (std::vector<int>{0, 50, 100}) : (std::vector<int>{0, 30, 60, 90}));
        const FakeCall sound = fakes().calls_of("func_800058B0").at(0);
        EXPECT_EQ(sound.a[0], 6u);
        EXPECT_EQ(sound.a[1], 9u);
    }
}

TEST_F(Stance, WalkByTheMoveFlags) {
    // Without a direction flag the player still gets a walk call, at speed 0. The computer gets no
    // call even with 0x2000 set.
    const struct { uint32_t driver; uint16_t flags; bool walks; int32_t speed; } cases[] = {
        {0x8000, 0x2000, true, 0x33333}, {0x8000, 0x8000, true, -0x33333}, {0x8000, 0x0100, true, 0},
        {0x4000, 0x2000, false, 0}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kEntry) = k.flags;
        fakes().script("func_8006CD44", {k.driver});
        c.call(func_80075CA0);
        const auto walks = fakes().calls_of("func_8003DB80");
        ASSERT_EQ(walks.size(), k.walks ? 1u : 0u);
        if (k.walks) {
            EXPECT_EQ(walks[0].a[0], kOwn);
            // The logged registers are unsigned: -0x33333 appears as 0xFFFCCCCD and must be cast
            // back before the comparison.
            EXPECT_EQ(int32_t(walks[0].a[1]), k.speed);
        }
    }
}

TEST_F(Stance, StanceOf281) {
    // Ticks are 6 of lead-in, the passes of the stance, then 32 without a hit or 48 after the
    // guarded one. An age of 14 is fresh here, though 11 is stale in func_80072E9C. A hit_after of
    // 9 lies beyond the last pass, so those rows see no hit.
    const struct { std::vector<uint32_t> since; uint32_t hit_after; uint16_t guard; uint32_t ticks; } cases[] = {
        {{99}, 9, 0, 6 + 1 + 32},             // stale at once: one more pass
        {{0, 14, 15}, 9, 0, 6 + 3 + 32},      // 14 still counts
        {{0, 0, 0, 0}, 2, 1, 6 + 3 + 48},     // the third pass hits; guarded
    };
    for (const auto& k : cases) {
        SetUp();
        for (uint32_t s : k.since) fakes().script("func_8006D7E0", {s});
        misses_then_hit("func_8003E620", int(k.hit_after));
        for (int i = 0; i < 100; ++i) fakes().script("func_8006CD44", {0x4000});
        m.hu(0x8014C3B8) = k.guard;
        EXPECT_EQ(run_to_end(func_80075A74).name, "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 281u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 4, k.guard ? 4u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x8012C660u);
        for (const FakeCall& t : fakes().calls_of("func_8003E620")) EXPECT_EQ(t.a[0], 0x80281900u);
    }
}

}  // namespace
