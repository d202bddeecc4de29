// The throw moves against fakes: each member's flight and waits, the
// members that test the opponent before seizing, the one that tests only
// before the release, and the seizure as character 18.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs each throw move against faked seizures, script runners and releases, so only its own order
// of steps and waits is under test. A move seizes the opponent, plays its part, looks at flag 0x40
// in the opponent's process and then either releases the opponent into a flight or goes to its
// tail. The table of members gives the expected flight and ticks for the undisturbed run; the
// later tests raise the flag at the start or in mid-throw. Handlers on the fakes catch state that
// holds only during a call, such as a switched process or a borrowed character.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80040BFC)
ZRV_FAKE(func_80040BA0)
ZRV_FAKE(func_80042698)
ZRV_FAKE(func_800427D8)
ZRV_FAKE(func_80042668)
ZRV_FAKE(func_80075774)
ZRV_FAKE(func_80042580)
ZRV_FAKE(func_80042878)
ZRV_FAKE(func_80042898)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80076E48)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

// tests_first marks the moves that look at the opponent's flag before seizing. flight is the
// routine address passed to the release, and ticks the total slept in an undisturbed run. It can
// be 0, since faked callees such as func_80075774 add no waits of their own.
struct Member { zrv_func_t* f; const char* name; bool tests_first; uint32_t flight; uint64_t ticks; };
const Member kMembers[] = {
    {func_800404A8, "800404A8", false, 0x80041600, 13}, {func_8004056C, "8004056C", false, 0x80040F48, 13},
    {func_8004064C, "8004064C", false, 0x80041600, 18}, {func_80040720, "80040720", false, 0x80041600, 15},
    {func_80040800, "80040800", false, 0x80041600, 10}, {func_80040884, "80040884", false, 0x80041600, 0},
    {func_80040968, "80040968", false, 0x80040A58, 19}, {func_80040C68, "80040C68", false, 0x80040F48, 13},
    {func_80040D10, "80040D10", false, 0x80041528, 31}, {func_80040E84, "80040E84", false, 0x80040F48, 19},
    {func_80041620, "80041620", false, 0x800416E4, 13}, {func_80041868, "80041868", false, 0x800417CC, 11},
    {func_80041A28, "80041A28", false, 0x80041600, 13}, {func_80041B08, "80041B08", false, 0x80041600, 13},
    {func_80041BE8, "80041BE8", false, 0x80041600, 28}, {func_800420FC, "800420FC", false, 0x80041600, 12},
    {func_800421C0, "800421C0", false, 0x80041600, 11}, {func_80042498, "80042498", false, 0x80041600, 0},
    {func_80040234, "80040234", false, 0x80040FA0, 11}, {func_800401C8, "800401C8", false, 0x80040FA0, 11},
    {func_800403CC, "800403CC", true, 0x80041600, 13},  {func_80040AD8, "80040AD8", true, 0x800415E0, 16},
    {func_8003FFF0, "8003FFF0", true, 0x8004031C, 18},  {func_800400D0, "800400D0", true, 0x80040FA0, 0},
};

class ThrowMoves : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        // The real seizure writes the opponent's object here; it is faked in these tests, so the
        // field is filled in beforehand.
        m.w(kProc + 0x440) = kOpponent;
        // Memory is kept between the runs of one test, so the flag left by an earlier run has to
        // be cleared by hand.
        m.hu(kOpponentProc + 0x3FA) = 0;
        m.hu(kOwn + 0x38) = 7;
    }
    // Runs a member to its end; the name of the never-returning call.
    std::string run(zrv_func_t* f) {
        // The end of a move is a faked call that throws GuestExit, and its name tells which tail
        // was taken. A plain return gives "returned", which matches no expected end.
        c.prepare();
        try {
            f(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e.name;
        }
        return "returned";
    }
    // Counts both kinds of seizure, so that one total shows a move seized once, whichever kind it
    // uses.
    size_t seizures() {
        return fakes().calls_of("func_80042698").size() + fakes().calls_of("func_800427D8").size();
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ThrowMoves, EachMemberSeizesAndReleasesIntoItsFlight) {
    for (const Member& k : kMembers) {
        SetUp();
        const std::string end = run(k.f);
        // func_800403CC hands over to func_80040BFC as its last step; the other members end in
        // func_8004C13C.
        EXPECT_EQ(end, std::string(k.f == func_800403CC ? "func_80040BFC" : "func_8004C13C")) << k.name;
        EXPECT_EQ(seizures(), 1u) << k.name;
        const auto releases = fakes().calls_of("func_80042580");
        ASSERT_EQ(releases.size(), 1u) << k.name;
        EXPECT_EQ(releases[0].a[0], k.flight) << k.name;
        EXPECT_EQ(fakes().ticks, k.ticks) << k.name;
        // Some moves make the opponent's process current for a call; the thrower's must be back by
        // the end.
        EXPECT_EQ(m.w(addr::kProcessCurrent), kProc) << k.name;
    }
}

TEST_F(ThrowMoves, OpponentAlreadyFreeAtTheStart) {
    for (const Member& k : kMembers) {
        SetUp();
        m.hu(kOpponentProc + 0x3FA) = 0x40;
        const std::string end = run(k.f);
        EXPECT_TRUE(fakes().calls_of("func_80042580").empty()) << k.name;
        // With the flag up from the start, a member that tests first never seizes. The others
        // seize once all the same and find the flag only later, before the release.
        EXPECT_EQ(seizures(), k.tests_first ? 0u : 1u) << k.name;
        // Only the member that tests just before the release goes on to grab.
        const bool grabs = k.f == func_80040800 || k.f == func_80040720 || k.f == func_800404A8 ||
                           k.f == func_8004064C || k.f == func_800420FC || k.f == func_80040C68 ||
                           k.f == func_80040234 || k.f == func_800401C8;
        EXPECT_EQ(fakes().calls_of("func_80042668").size(), grabs ? 1u : 0u) << k.name;
        // This member looks at the flag only before its release, so its script still runs although
        // the opponent is free from the start.
        if (k.f == func_80040800) {
            EXPECT_EQ(fakes().calls_of("func_80075774").size(), 1u);
        }
    }
    // The tails of the members that test first.
    SetUp();
    m.hu(kOpponentProc + 0x3FA) = 0x40;
    EXPECT_EQ(run(func_800403CC), "func_80040BFC");
    SetUp();
    m.hu(kOpponentProc + 0x3FA) = 0x40;
    // A non-zero value is planted so that the clearing of this field by the tail can be seen.
    m.w(kProc + 0x438) = 0x80041234;
    EXPECT_EQ(run(func_8003FFF0), "func_8004C13C");
    EXPECT_EQ(m.w(kProc + 0x438), 0u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006EC50", "func_80076E48", "func_8004C13C"}));
    const FakeCall hop = fakes().calls_of("func_8006EC50").at(0);
    EXPECT_EQ(hop.a[0], kOwn);
    EXPECT_EQ(hop.a[2], 0x14666u);
    EXPECT_EQ(hop.a[3], 0x6CCCu);
}

TEST_F(ThrowMoves, BreakingFreeDuringTheThrowSkipsToTheTail) {
    // The flag goes up inside the script runner, after the seizure, so it is the check behind the
    // script that has to catch it.
    fakes().on("func_80075774", [this](uint8_t*, zrv_context*) { m.hu(kOpponentProc + 0x3FA) = 0x40; });
    EXPECT_EQ(run(func_80040720), "func_8004C13C");
    EXPECT_TRUE(fakes().calls_of("func_80042580").empty());
    EXPECT_EQ(fakes().calls_of("func_8006D1CC").at(0).a[0], kOwn);
    EXPECT_EQ(fakes().calls_of("func_8000F978").size(), 1u);
    // The wait of 3 before the script and 2 in the tail make 5 ticks, against 15 for the whole
    // move.
    EXPECT_EQ(fakes().ticks, 3u + 2);
    SetUp();
    fakes().on("func_80075774", [this](uint8_t*, zrv_context*) { m.hu(kOpponentProc + 0x3FA) = 0x40; });
    EXPECT_EQ(run(func_80040234), "func_8004C13C");
    EXPECT_TRUE(fakes().calls_of("func_80042580").empty());
    // The total of 11 is the same as in the undisturbed run: only the release is left out, not the
    // waits.
    EXPECT_EQ(fakes().ticks, 3u + 8);  // the shared throw's tail still waits
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 3u);
}

TEST_F(ThrowMoves, SeizesAsCharacter18) {
    uint32_t seen = 0;
    // The character is read during the seizure, since the move puts 7 back afterwards. The real
    // seizure picks its script by this field, so 18 makes it take entry 18 of the table at
    // 0x800A7F98.
    fakes().on("func_80042698", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), kOwn);
        seen = m.hu(kOwn + 0x38);
    });
    run(func_800401C8);
    EXPECT_EQ(seen, 18u);
    EXPECT_EQ(m.hu(kOwn + 0x38), 7u);
}

TEST_F(ThrowMoves, GivenScriptSeizures) {
    // The two numbers are the scripts handed to the seizure, first the thrower's own and then the
    // opponent's.
    const struct { zrv_func_t* f; uint32_t own, opponent; } cases[] = {
        {func_800403CC, 6, 69}, {func_80040AD8, 6, 69}, {func_8003FFF0, 0, 65}, {func_800400D0, 10, 56}};
    for (const auto& k : cases) {
        SetUp();
        run(k.f);
        const FakeCall s = fakes().calls_of("func_800427D8").at(0);
        EXPECT_EQ(s.a[0], kOwn);
        EXPECT_EQ(s.a[1], k.own);
        EXPECT_EQ(s.a[2], k.opponent);
    }
    SetUp();
    uint32_t turned_as = 0;
    // The turn has to run as the opponent's process, so the current process is noted inside the
    // call.
    fakes().on("func_8006D1CC", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), kOpponent);
        turned_as = m.w(addr::kProcessCurrent);
    });
    run(func_800403CC);
    EXPECT_EQ(turned_as, kOpponentProc);
    SetUp();
    run(func_800400D0);
    // func_800400D0 gives both fighters the same value in object field 0x08.
    EXPECT_EQ(m.w(kOwn + 0x08), 0x3666u);
    EXPECT_EQ(m.w(kOpponent + 0x08), 0x3666u);
}

}  // namespace
