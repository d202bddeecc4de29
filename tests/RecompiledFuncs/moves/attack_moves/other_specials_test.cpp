// The other special moves against fakes: the sustained attack's single hit
// and its effect processes, the stomp's targets, the sweep's one hit, the
// strike's guard halfword and the visibility toggle.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Starts each move as process kProc and checks its length in ticks, its hit tests, its damage and
// the state it leaves in the record. The hit test func_8003E620 is the main lever: 0x8000 is a
// hit, 0x4000 a miss, and the halfword at 0x8014C3B8 turns a hit into a guarded one. Where a move
// waits for something a callee would change, such as a script pointer, a handler on the fake makes
// that change. SetUp is called again inside a test to begin another run from the same state.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006D824)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8003DC90)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000126C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kEffectProc = 0x8012D328 + 7 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class Specials : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        // Cleared because a value of 1557 here sends the sustained attack elsewhere before its
        // first tick.
        m.hu(kOpponentProc + 0x3F6) = 0;
        m.w(0x800AFDB0) = 0x80280000;
        m.hu(0x8014C3B8) = 0;
        fakes().script("func_8002A820", {kEffectProc});  // the effect process never fails
    }
    GuestExit run_to_end(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        c.prepare(args);
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e;
        }
        ADD_FAILURE() << "returned";
        return {};
    }
    // Ticks at which the sustained attack spawned its effect processes.
    std::vector<uint64_t> spawn_ticks;
    // Emptying the list first keeps the ticks of an earlier run out of the next comparison.
    void record_spawns() {
        spawn_ticks.clear();
        fakes().on("func_8005A380", [this](uint8_t*, zrv_context*) { spawn_ticks.push_back(fakes().ticks); });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Specials, SustainedAttackHitsAtMostOnce) {
    record_spawns();
    // Nine misses put the hit on the tenth test. The two spare hits behind it must stay unread,
    // which the count of 10 tests proves.
    for (int i = 0; i < 9; ++i) fakes().script("func_8003E620", {0x4000});
    fakes().script("func_8003E620", {0x8000, 0x8000, 0x8000});
    EXPECT_EQ(run_to_end(func_80075D18).name, "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 10u);
    EXPECT_EQ(fakes().ticks, 10u + 31) << "after the first hit 31 more ticks";
    EXPECT_EQ(fakes().calls_of("func_8006C568").at(0).a[0], kOpponentProc);
    EXPECT_EQ(m.w(kEffectProc + 0x440), kProc);
    // Spawns come every 16 ticks from tick 1 and carry on after the hit; the next would be at 49,
    // past the end at 41.
    EXPECT_EQ(spawn_ticks, (std::vector<uint64_t>{1, 17, 33}));
    for (const FakeCall& s : fakes().calls_of("func_8005A380")) {
        EXPECT_EQ(s.a[0], 261u);
        EXPECT_EQ(s.a[1], 0x80075FA0u);
    }
}

TEST_F(Specials, SustainedAttackRunsItsLengthAndTheGuardedTail) {
    record_spawns();
    EXPECT_EQ(run_to_end(func_80075D18).name, "func_8004C13C");
    // With no hit the attack runs for 80 ticks with one test on each, and the spawn after 65 would
    // fall on 81.
    EXPECT_EQ(fakes().ticks, 80u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 80u);
    EXPECT_EQ(spawn_ticks, (std::vector<uint64_t>{1, 17, 33, 49, 65}));
    EXPECT_EQ(fakes().calls_of("func_80005760").size(), 1u) << "sound 1 on the first tick only (then every 88)";

    SetUp();
    record_spawns();
    // Four misses and then a guarded hit on the fifth test, which starts a tail of 40 ticks. The
    // tick of the hit passes without counting towards the next spawn, so the later spawns slip
    // from 17 and 33 to 18 and 34.
    for (int i = 0; i < 4; ++i) fakes().script("func_8003E620", {0x4000});
    fakes().script("func_8003E620", {0x8000});
    m.hu(0x8014C3B8) = 1;
    run_to_end(func_80075D18);
    EXPECT_EQ(fakes().ticks, 5u + 40);
    EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);
    // The tick of the guarded hit leaves the main loop before its spawn step.
    EXPECT_EQ(spawn_ticks, (std::vector<uint64_t>{1, 18, 34}));
    // An unguarded hit makes this call for the opponent; a guarded one must not.
    EXPECT_EQ(fakes().calls_of("func_8006C568").size(), 0u);

    SetUp();
    m.hu(kOpponentProc + 0x3F6) = 1557;
    EXPECT_EQ(run_to_end(func_80075D18).name, "process_exec");
    // The move hands the process over to another routine, whose address has to be in +0x08 before
    // process_exec runs.
    EXPECT_EQ(m.w(kProc + 0x08), 0x8005559Cu);
    EXPECT_EQ(fakes().ticks, 0u);
}

TEST_F(Specials, StompTargets) {
    // Both answers must be 0x4000 for the stomp to land; each of the other rows changes one of
    // them.
    const struct { uint32_t airborne, special; bool hit; } cases[] = {
        {0x4000, 0x4000, true}, {0x8000, 0x4000, false}, {0x4000, 0x8000, false}};
    for (const auto& k : cases) {
        SetUp();
        fakes().script("func_8006CDCC", {k.airborne});
        fakes().script("func_80061654", {k.special});
        run_to_end(func_80074DC0);
        ASSERT_EQ(fakes().calls_of("func_8006D824").size(), k.hit ? 1u : 0u);
        if (k.hit) {
            EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[0], 21u);
            EXPECT_EQ(fakes().calls_of("func_8006D824").at(0).a[1], kOpponent);
            EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80057C90u);
        }
        EXPECT_EQ(m.hu(kProc + 0x3F6), 1540u);
        // The stomp decides from those two answers alone and never asks the hit test, and it takes
        // 6 ticks whether it lands or not.
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u);
        EXPECT_EQ(fakes().ticks, 6u);
    }
}

TEST_F(Specials, SweepHitsAtMostOnceWhileItsAnimationRuns) {
    constexpr uint32_t kScript = 0x80300000;
    // Four non-zero words are four frames, and the zero after them ends the animation.
    for (uint32_t i = 0; i < 4; ++i) m.w(kScript + 4 * i) = 1;
    m.w(kScript + 16) = 0;
    // The sweep runs until the script pointer reaches the zero word. The fake step has to advance
    // the pointer itself, or the loop would stay on the first frame.
    fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4; });
    fakes().on("func_8000D9CC", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = kScript; });
    // The second test hits, so the third answer must stay unread although the animation has two
    // more frames to go.
    fakes().script("func_8003E620", {0x4000, 0x8000, 0x8000});
    m.hu(kOpponent + 0x24) = 0;
    run_to_end(func_80076040);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 2u);
    EXPECT_EQ(fakes().ticks, 4u + 4);
    EXPECT_EQ(m.w(kOpponent + 0x24), 0x800u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1564u);
    EXPECT_EQ(m.hu(kProc + 0x404), 0u);
    // The pointer ends one word past the zero at +16, so the terminator is consumed as well.
    EXPECT_EQ(m.w(kProc + 0x41C), kScript + 20);
    const FakeCall anim = fakes().calls_of("func_8000D9CC").at(0);
    EXPECT_EQ(anim.a[0], 2u);
    EXPECT_EQ(anim.a[1], 2u);
}

TEST_F(Specials, StrikeKeepsTheGuardHalfwordWhileItRuns) {
    uint16_t guard_during = 0;
    // The halfword is back at zero when the move ends, so it is sampled from inside the hit test.
    // If that test never ran, the sample would stay 0 and fail the check for 4.
    fakes().on("func_8003E620", [&, this](uint8_t*, zrv_context*) { guard_during = m.hu(kProc + 0x404); });
    m.w(0x80280000 + 4 * 18) = 0x80281800;
    run_to_end(func_8007487C);
    EXPECT_EQ(guard_during, 4u);
    EXPECT_EQ(m.hu(kProc + 0x404), 0u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80281800u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1560u);
    EXPECT_EQ(fakes().ticks, 8u);
}

TEST_F(Specials, VisibilityToggle) {
    for (uint32_t flags : {0x10u, 0x20u}) {
        SetUp();
        m.w(kOwn + 0x24) = flags | 0x1;
        run_to_end(func_80074CA4);
        // The two bits swap and the rest stays: 0x11 becomes 0x21, and 0x21 becomes 0x11.
        EXPECT_EQ(m.w(kOwn + 0x24), (flags == 0x10 ? 0x20u : 0x10u) | 0x1);
        EXPECT_EQ(fakes().ticks, 6u);
    }
}

TEST_F(Specials, EffectProcessAndTheSwing) {
    m.w(kProc + 0x418) = kOwn;
    m.w(kOwn + 0x5C) = 0x80300000;
    m.w(kOwn + 0x58) = 0x80310000;
    // Mimics the callee giving the process a new object. The routine must keep the old one, which
    // the checks expect at +0x440, and leave with the new one as its argument.
    fakes().on("func_8006DA14", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = 0x80395000; });
    EXPECT_EQ(run_to_end(func_80075FA0).a0, 0x80395000u);
    EXPECT_EQ(m.w(kProc + 0x440), kOwn);
    EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[0], 0x80300000u);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").at(0).a[0], kOwn);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").at(0).a[1], 0x80395000u);

    SetUp();
    run_to_end(func_80076214);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1550u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), 3u);
    EXPECT_EQ(fakes().calls_of("func_8000D0B4").at(0).a[0], 3u);
}

}  // namespace
