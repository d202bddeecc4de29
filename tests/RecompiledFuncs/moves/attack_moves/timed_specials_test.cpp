// The timed special moves against fakes: the first form against
// characters 30 and 31, the second form's hold by the opponent's height,
// the sustained attack's effect processes, the vanishing move and the
// flashing process that stops when its fighter is forced elsewhere.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the timed special moves mainly by the ticks they sleep: an attack phase that a hit cuts
// short, plus a hold that depends on the outcome. Answers about hits, height and character are
// queued first, and the fighter's state and flags are read afterwards. Handlers on the fakes act
// or measure in the middle of a run, such as noting the tick of each spawn. The flashing process
// is tested in two steps, first its start and then its loop.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80080538)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kSpawner = 0x8012D328 + 5 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class Timed : public testing::Test {
protected:
    // Run again for each case. Character 5, no guard and clear flags are put back here because
    // tests below change them.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.hu(kOpponent + 0x38) = 5;
        m.hu(0x8014C3B8) = 0;
        m.w(kOwn + 0x24) = 0;
        m.w(0x800AFDB0) = 0x80280000;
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
    GameMemory m;
    Caller c{m};
};

TEST_F(Timed, FirstFormByOpponentAndHit) {
    // Ticks are the attack, at most 16, plus the recovery. A clean hit on the second test gives 2
    // + 8 and state 285; a guarded hit on the first gives 1 + 48 and ends in 1578, the same state
    // as a miss.
    const struct { uint32_t special; std::vector<uint32_t> tests; uint16_t guard; uint32_t ticks; uint16_t state; } cases[] = {
        {0x8000, {}, 0, 16 + 48, 1578},            // characters 30, 31: never hits
        {0x4000, {0x4000, 0x8000}, 0, 2 + 8, 285},  // a clean hit
        {0x4000, {0x8000}, 1, 1 + 48, 1578},        // a guarded hit
        {0x4000, {}, 0, 16 + 48, 1578},
    };
    for (const auto& k : cases) {
        SetUp();
        for (int i = 0; i < 16; ++i) fakes().script("func_80061654", {k.special});
        for (uint32_t t : k.tests) fakes().script("func_8003E620", {t});
        // Misses queued behind the case's own answers, so a run that goes past those meets no
        // further hit.
        for (int i = 0; i < 16; ++i) fakes().script("func_8003E620", {0x4000});
        m.hu(0x8014C3B8) = k.guard;
        EXPECT_EQ(run_to_end(func_80073628).name, "func_8004C13C");
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.state);
        if (k.special == 0x8000) { EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u); }
        EXPECT_EQ(fakes().calls_of("func_8006D010").size(), k.tests.empty() ? 0u : 1u);
    }
}

TEST_F(Timed, SecondFormHoldsByTheOpponentsHeight) {
    for (uint32_t airborne : {0x8000u, 0x4000u}) {
        SetUp();
        // The third test hits, and the hold that follows is 8 ticks against an opponent in the air
        // and 32 against one on the ground.
        fakes().script("func_8003E620", {0x4000, 0x4000, 0x8000});
        fakes().script("func_8006CDCC", {airborne});
        run_to_end(func_80073778);
        EXPECT_EQ(fakes().ticks, 3u + (airborne == 0x8000 ? 8 : 32));
        EXPECT_EQ(m.hu(kProc + 0x3F6), 1577u);
        EXPECT_EQ(fakes().calls_of("func_8000D1F4").at(0).a[0], 3u);
        EXPECT_EQ(fakes().calls_of("func_8006D010").at(0).a[0], 0x80156ACCu);
    }
    SetUp();
    // The character is given by the object's +0x38 here, while the first form's cases script the
    // answer of func_80061654.
    m.hu(kOpponent + 0x38) = 30;
    run_to_end(func_80073778);
    EXPECT_EQ(fakes().ticks, 32u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u);
}

TEST_F(Timed, SustainedAttackSpawnsFromTheFirstTickEvery12) {
    std::vector<uint64_t> at;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { at.push_back(fakes().ticks); });
    for (int i = 0; i < 29; ++i) fakes().script("func_8003E620", {0x4000});
    fakes().script("func_8003E620", {0x8000});
    run_to_end(func_80073B34);
    // A hit on tick 30 (its tick spawns nothing), then 16 ticks.
    EXPECT_EQ(fakes().ticks, 30u + 16);
    // Tick 30 does not count toward the interval of 12. After the spawn on 25 the twelve ticks are
    // 26 to 29 and 31 to 38, so the fourth spawn falls on 38 and not on 37.
    EXPECT_EQ(at, (std::vector<uint64_t>{1, 13, 25, 38}));
    for (const FakeCall& s : fakes().calls_of("func_8005A380")) EXPECT_EQ(s.a[0], 270u);
    EXPECT_EQ(m.w(kOwn + 0x24) & 4, 4u);

    SetUp();
    m.hu(0x8014C3B8) = 1;
    run_to_end(func_80073B34);
    EXPECT_EQ(fakes().ticks, 192u + 80);
}

TEST_F(Timed, VanishingMoveHidesTheFighter) {
    // Bit 0x10 must go, bit 0x20 must come on and bit 1 must survive, which turns 0x11 into 0x21.
    m.w(kOwn + 0x24) = 0x11;
    run_to_end(func_80073918);
    EXPECT_EQ(m.w(kOwn + 0x24), 0x21u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 780u);
    EXPECT_EQ(fakes().ticks, 10u);
    EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 30u);
}

TEST_F(Timed, FlashingStopsWhenItsFighterIsForcedElsewhere) {
    // The new process is the block after this one, and its +0x440 must lead back to the process
    // that started it.
    fakes().script("func_8005A380", {kProc + 0x450});
    c.call(func_800739B4);
    EXPECT_EQ(m.w(kProc + 0x450 + 0x440), kProc);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 287u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80073A10u);

    for (int forced_at : {0, 14}) {
        SetUp();
        m.w(kProc + 0x440) = kSpawner;
        m.hu(kSpawner + 0x3FA) = 0;
        uint32_t ran_as_spawner = 0;
        // The flashing process makes its spawner the current process around these calls, and the
        // handler counts them. The check after the run makes sure that the current-process word
        // has been put back.
        fakes().on("func_8000F9B0", [&, this](uint8_t*, zrv_context*) {
            if (m.w(addr::kProcessCurrent) == kSpawner) ++ran_as_spawner;
        });
        if (forced_at != 0) {
            fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
                // From tick 14 on the spawner's status says that it was forced elsewhere. The loop
                // does not end in that same tick: it stops at 18, instead of 60.
                if (fakes().ticks >= uint64_t(forced_at)) m.hu(kSpawner + 0x3FA) = 0x4 | 0x20;
            });
        }
        EXPECT_EQ(run_to_end(func_80073A10).name, "func_8005A69C");
        EXPECT_EQ(fakes().ticks, forced_at == 0 ? 60u : 18u);
        EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
        EXPECT_EQ(ran_as_spawner, forced_at == 0 ? 10u : 4u);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800B9570u);
    }
}

}  // namespace
