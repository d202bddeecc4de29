// The decisions, jumps, attack choices, animation and short actions
// against fakes of their callees: the distance bands at their edges, the
// hand-overs by level, the jump values, the attack lists, the repeated
// move's end script, the walks' counts, the follow-ups' distances, and
// every routine that never returns ending in a hand-over or an ending
// routine on random paths.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Hand-overs and ending routines.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_8006097C)
ZRV_FAKE_NORETURN(func_8003DD84)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_80045050)
ZRV_FAKE_NORETURN(func_80076F70)
ZRV_FAKE_NORETURN(func_80076DA0)
ZRV_FAKE_NORETURN(func_800764A4)
ZRV_FAKE_NORETURN(func_800625FC)
ZRV_FAKE_NORETURN(func_8005F00C)
ZRV_FAKE_SLEEP(func_8005A88C)
// Everything else returns.
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000FBF8)
ZRV_FAKE(func_8000FC90)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8003DC90)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003F6A0)
ZRV_FAKE(func_8003FF90)
ZRV_FAKE(func_8004ECC0)
ZRV_FAKE(func_8004ED60)
ZRV_FAKE(func_8004ED80)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8005CC80)
ZRV_FAKE(func_8005CDBC)
ZRV_FAKE(func_8005EC4C)
ZRV_FAKE(func_8005EE08)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_8005FEB4)
ZRV_FAKE(func_8005FF88)
ZRV_FAKE(func_80060930)
ZRV_FAKE(func_800609E4)
ZRV_FAKE(func_80060B0C)
ZRV_FAKE(func_8006111C)
ZRV_FAKE(func_800614DC)
ZRV_FAKE(func_80061598)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061808)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_80061B2C)
ZRV_FAKE(func_8006264C)
ZRV_FAKE(func_80062714)
ZRV_FAKE(func_80062B68)
ZRV_FAKE(func_80068314)
ZRV_FAKE(func_8006835C)
ZRV_FAKE(func_80068650)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006CEFC)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_8006D068)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_800743AC)
ZRV_FAKE(func_800763C0)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_800766E8)
ZRV_FAKE(func_8007F628)

namespace {

// The two process records lie 0x450 apart, and their objects have separate blocks of guest memory
// at kOA and kOB. In these tests the process at kA is the one that decides, and the one at kB
// serves as its opponent.
constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kScript = 0x80392000;
// The two answers of a guest test. The fakes return them to the routines under test, and routines
// that are tests themselves, such as func_8005E794, are checked against the same two values.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
constexpr uint32_t kLevel = 0x80257694;

// The same names as the never-returning fakes at the top, without process_exec, which the last
// test accepts separately. A new ending routine has to be added in both places, or the random test
// rejects it as an exit.
const std::set<std::string> kEndings = {
    "func_80068628", "func_8006097C", "func_8003DD84", "func_80072020", "func_80045050", "func_80076F70",
    "func_80076DA0", "func_800764A4", "func_800625FC", "func_8005F00C",
};

// Places the owner at x 100 and the opponent at x 300, so a test that doesn't move them starts at
// distance 200. Resetting the fakes doesn't touch guest memory: positions, level and process
// fields carry over from one case to the next unless a test writes them again.
class Decisions : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.h(kOA + fobj::kX) = 100;
        m.h(kOB + fobj::kX) = 300;
        // A script cursor over a stance loop: no command word, a 0 word
        // (the end) and the loop's end word 1 after it.
        m.w(kScript + 8) = 1;
        m.w(kA + proc::kAnim) = kScript + 4;
        always("func_8006CD70", kYes);
    }
    // Replaces whatever was queued for the name with 65536 equal answers, as many as the passes of
    // the longest walk tested below. Tests that reset the fakes and still need such an answer arm
    // it again.
    void always(const std::string& name, uint32_t v) { fakes().results[name].assign(1 << 16, v); }
    // Puts the opponent dx from x 100, the owner's starting place, and not from wherever the owner
    // stands now. A negative dx puts it on the owner's left.
    void at(int16_t dx) { m.h(kOB + fobj::kX) = int16_t(100 + dx); }
    // The routine the process continued as (ra of its block).
    uint32_t continued_as() const { return m.w(kA + 8); }
    // For routines that don't come back: gives the name of the fake that ended the run. Routines
    // expected to return go through c.call instead.
    std::string run(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) { return c.run_to_exit(f, args); }
    GameMemory m;
    Caller c{m};
};

// Each edge belongs to the farther band: 54 is still the nearest one, 55 to 95 the next, 96 to 191
// the third, and 192 starts the farthest. The case of -400 shows that the side doesn't matter, as
// the distance is taken without its sign.
TEST_F(Decisions, DistanceBandsAreBelowTests) {
    struct Case {
        int16_t dx;
        uint32_t band;
    } cases[] = {
        {54, 0x8005E4D4}, {55, 0x8005E388}, {95, 0x8005E388}, {96, 0x8005E2C0},
        {191, 0x8005E2C0}, {192, 0x8005E1BC}, {-400, 0x8005E1BC},
    };
    for (const Case& k : cases) {
        fakes().reset();
        at(k.dx);
        EXPECT_EQ(run(func_8005E05C), "process_exec");
        EXPECT_EQ(continued_as(), k.band) << k.dx;
        EXPECT_EQ(m.w(kA + 0x42C), uint32_t(std::abs(k.dx))) << "last_distance";
    }
    // Near the wall behind: the step-in choice instead.
    fakes().reset();
    // The opponent still stands at -400 from the last case, which by distance alone would give
    // 0x8005E1BC. The different hand-over therefore comes from these two answers, the wall test
    // and then the draw on the table at 0x800A9070.
    fakes().script("func_80061B2C", {kYes});
    fakes().script("func_80060930", {kYes});
    EXPECT_EQ(run(func_8005E05C), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005F11Cu);
    EXPECT_EQ(fakes().calls_of("func_80060930")[0].a[0], 0x800A9070u);
}

// From 166 to 204 the fighter holds and decides again. At 205 it closes in through 0x8005E81C,
// from 108 to 165 it backs off through 0x8005E920, and below 108 it steps in through 0x8005F11C.
TEST_F(Decisions, HoldingTheBand) {
    struct Case {
        int16_t dx;
        int16_t level;
        uint32_t next;
    } cases[] = {
        {166, 0, 0x8005DEA8}, {204, 0, 0x8005DEA8}, {205, 0, 0x8005E81C}, {165, 0, 0x8005E920},
        {108, 0, 0x8005E920}, {107, 0, 0x8005F11C},
    };
    for (const Case& k : cases) {
        fakes().reset();
        at(k.dx);
        EXPECT_EQ(run(func_8005E614), "process_exec");
        EXPECT_EQ(continued_as(), k.next) << k.dx;
        // The wait gets a limit of 128 and the address of the band test, the same func_8005E794
        // that is called directly at the end of this test.
        auto w = fakes().calls_of("func_8005FE30").at(0);
        EXPECT_EQ(w.a[0], 128u);
        EXPECT_EQ(w.a[1], 0x8005E794u);
    }
    // The split lies between levels 1 and 2; level 9 shows that the upper choice also holds well
    // past the edge.
    for (int16_t level : {0, 1, 2, 9}) {
        m.h(kLevel) = level;
        EXPECT_EQ(run(func_8005F11C), "process_exec");
        EXPECT_EQ(continued_as(), level < 2 ? 0x8005F040u : 0x8005F1C0u) << level;
    }
    // The band test: outside 166-204 or the wall near.
    always("func_800614DC", 64);
    // A wall distance of 64 still counts as clear, so here the band alone decides. Yes means that
    // the band is lost: 165 and 205 give it, 166 and 204 don't.
    for (int16_t dx : {165, 166, 204, 205}) {
        at(dx);
        EXPECT_EQ(c.call(func_8005E794), dx == 165 || dx == 205 ? kYes : kNo) << dx;
    }
    // At 63 the wall is near, and the answer is yes even at 180, well inside the band.
    always("func_800614DC", 63);
    at(180);
    EXPECT_EQ(c.call(func_8005E794), kYes);
}

// Both walks aim at the low edge of the holding band and then hand over to 0x8005E614. Closing in
// starts at 196, already inside 166-204, and still goes on to 166, so entering the band isn't what
// ends it.
TEST_F(Decisions, ClosingInAndBackingOffStopAt166) {
    // The opponent comes 10 nearer (or goes 10 farther) each pass.
    auto moving = [&](int16_t step) {
        // The hook runs inside the fake sleep, so the opponent moves once per pass, between one
        // distance test and the next. Subtracting a negative step moves it away.
        fakes().on("func_8005A88C", [step](uint8_t* rdram, zrv_context*) { zrv::mem_h(rdram, kOB + 0x14) -= step; });
    };
    at(196);
    moving(10);
    EXPECT_EQ(run(func_8005E81C), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005E614u);
    EXPECT_EQ(fakes().ticks, 3u) << "186, 176, 166";
    EXPECT_EQ(fakes().calls_of("func_80062714").size(), 3u);
    fakes().reset();
    always("func_8006CD70", kYes);
    // A wall distance of 100 is above the limit of 64, which leaves the distance as the reason to
    // stop.
    always("func_800614DC", 100);
    at(136);
    moving(-10);
    EXPECT_EQ(run(func_8005E920), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005E614u);
    EXPECT_EQ(fakes().ticks, 3u) << "146, 156, 166";
    // Backing into the wall, or too near.
    fakes().reset();
    always("func_8006CD70", kYes);
    // 136 is a distance at which backing off would go on, so the hand-over to 0x8005DFB8 is due to
    // the wall distance of 63.
    fakes().script("func_800614DC", {63});
    at(136);
    EXPECT_EQ(run(func_8005E920), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005DFB8u);
    fakes().reset();
    always("func_8006CD70", kYes);
    always("func_800614DC", 100);
    // One below the 108 at which the holding routine still chooses to back off; both routines
    // answer 107 with the same step-in choice.
    at(107);
    EXPECT_EQ(run(func_8005E920), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005F11Cu);
}

TEST_F(Decisions, BackingOffOnlyLateInTheRound) {
    for (int16_t stage : {3, 4}) {
        fakes().reset();
        m.h(0x8014C3D6) = stage;
        // The draw is set to succeed at both stages, so the plain return at stage 3 comes from the
        // stage and not from a lost draw.
        always("func_8006E50C", kYes);
        if (stage == 3) {
            c.call(func_8005E594);
            EXPECT_TRUE(fakes().calls_of("func_8006E50C").empty()) << "no draw";
        } else {
            EXPECT_EQ(run(func_8005E594), "process_exec");
            EXPECT_EQ(continued_as(), 0x8005E614u);
            auto r = fakes().calls_of("func_8005EE08").at(0);
            EXPECT_EQ(r.a[0], 192u);
            EXPECT_EQ(r.a[1], 166u);
            EXPECT_EQ(fakes().calls_of("func_8006E50C")[0].a[0], 300u);
        }
    }
}

// The follow-up kept at +0x438 is what a jump may install as its air routine at +0x3CC. The
// towards jump installs it, while the away jump leaves 0 there.
TEST_F(Decisions, JumpValuesAndFollowUps) {
    // Towards, owner left of the opponent; away through func_8005F79C.
    fakes().script("func_8006D228", {kYes, kYes});
    m.w(kA + 0x438) = 0x8005F92C;
    EXPECT_EQ(run(func_8005F850), "func_8003DD84");
    auto j = fakes().calls_of("func_8003DD84").at(0);
    EXPECT_EQ(j.a[0], 27u);
    EXPECT_EQ(j.a[1], 26u);
    EXPECT_EQ(j.a[2], 0x33333u);
    EXPECT_EQ(j.a[3], 0x59999u);
    EXPECT_EQ(m.w(kA + 0x3CC), 0x8005F92Cu) << "the air routine";
    fakes().reset();
    fakes().script("func_8006D228", {kYes, kYes});
    m.w(kA + 0x438) = 0x8005F92C;
    EXPECT_EQ(run(func_8005F79C), "func_8003DD84");
    j = fakes().calls_of("func_8003DD84").at(0);
    EXPECT_EQ(j.a[0], 26u);
    EXPECT_EQ(j.a[1], 27u);
    // The towards speed negated: 0x33333 + 0xFFFCCCCD wraps to 0 in 32 bits. The first two
    // arguments are swapped as well.
    EXPECT_EQ(j.a[2], 0xFFFCCCCDu);
    EXPECT_EQ(j.a[3], 0u) << "the kept follow-up, not the speed";
    // The towards jump above left 0x8005F92C in this field and resetting the fakes doesn't clear
    // it, so the 0 was written by this run.
    EXPECT_EQ(m.w(kA + 0x3CC), 0u);

    // The jump in only from 144 to 192.
    for (int16_t dx : {143, 144, 192, 193}) {
        fakes().reset();
        at(dx);
        // Both ends are included: 144 and 192 jump, 143 and 193 go to func_8005F00C. The air
        // routine installed, 0x80060054, is the one whose own limit of 102 is checked further
        // down.
        const bool jumps = dx >= 144 && dx <= 192;
        EXPECT_EQ(run(func_8005F040), jumps ? "func_8003DD84" : "func_8005F00C") << dx;
        if (jumps) {
            EXPECT_EQ(m.w(kA + 0x3CC), 0x80060054u);
        }
    }
    // The jump attack: the air follow-up from level 4.
    for (int16_t level : {3, 4}) {
        fakes().reset();
        m.h(kLevel) = level;
        EXPECT_EQ(run(func_8005F8A8), "func_8003DD84");
        EXPECT_EQ(m.w(kA + 0x3CC), level < 4 ? 0u : 0x8005F92Cu);
    }

    // Air follow-ups by distance: return, or attack and end.
    struct Case {
        zrv_func_t* f;
        int16_t dx;
        const char* attack;  // nullptr: returns
    } cases[] = {
        {func_8005FFF4, 102, "func_800766E8"}, {func_8005FFF4, 103, nullptr},
        {func_80060054, 102, "func_80076608"}, {func_80060054, 103, nullptr},
        {func_800605A8, 88, "func_80076608"},  {func_800605A8, 89, nullptr},
        {func_8006063C, 115, "func_800764A4"}, {func_8006063C, 116, nullptr},
    };
    // Each pair of cases sits on the two sides of a routine's limit: the last distance that
    // attacks and the first that returns without calling a single fake.
    for (const Case& k : cases) {
        fakes().reset();
        at(k.dx);
        if (k.attack == nullptr) {
            c.call(k.f);
            EXPECT_TRUE(fakes().calls.empty()) << k.dx;
        } else {
            const std::string exit = run(k.f);
            // func_800764A4 is itself an ending routine, so that run exits there. The other
            // attacks return, and the follow-up then ends through func_80068628. The first call
            // recorded is the attack in both situations.
            EXPECT_TRUE(exit == "func_80068628" || exit == k.attack) << k.dx;
            EXPECT_EQ(fakes().calls.at(0).name, k.attack) << k.dx;
        }
    }
    at(128);
    fakes().reset();
    fakes().script("func_8006CDCC", {kNo});
    EXPECT_EQ(run(func_8005F92C), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005FA28u) << "attacks at exactly 128";
    // One farther than the limit the routine returns, so it is called plainly and not run to an
    // exit.
    at(129);
    c.call(func_8005F92C);
}

// The attack comes once the owner has passed the opponent in its direction of travel. Moving
// right, 200 against 200 already counts and 199 doesn't; moving left, 199 against 200 counts and
// 201 doesn't. A velocity of 0 at equal positions attacks too.
TEST_F(Decisions, CrossOver) {
    struct Case {
        int32_t vel_x;
        int16_t own_x, opp_x;
        bool attacks;
    } cases[] = {
        {1, 200, 200, true}, {1, 199, 200, false}, {0, 200, 200, true}, {-1, 201, 200, false}, {-1, 199, 200, true},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kOA + fobj::kVelX) = uint32_t(k.vel_x);
        m.h(kOA + fobj::kX) = k.own_x;
        m.h(kOB + fobj::kX) = k.opp_x;
        if (k.attacks) {
            EXPECT_EQ(run(func_8006048C), "func_80068628");
            EXPECT_EQ(fakes().calls.at(0).name, "func_80076608");
        } else {
            c.call(func_8006048C);
        }
        // Both positions are stored sign-extended to 32 bits whether or not the attack follows.
        EXPECT_EQ(m.w(kA + 0x424), uint32_t(int32_t(k.own_x)));
        EXPECT_EQ(m.w(kA + 0x428), uint32_t(int32_t(k.opp_x)));
    }
}

// A character's halfword code selects the attack. -1 means none, a plain value such as 0x1F is the
// move itself, and 0x8002 has the top bit set and picks list 2. -1 has that bit set too, yet must
// not be taken for a list.
TEST_F(Decisions, AttackChoiceFromTheCharacterTables) {
    m.hu(kOA + fobj::kCharacter) = 5;
    constexpr uint32_t kList = 0x80393000;
    // The list starts with its count, followed by the moves. The draw counts from 1, so 1 gives
    // move 11 and 3 gives move 13.
    m.h(kList) = 3;
    m.h(kList + 2) = 11;
    m.h(kList + 4) = 12;
    m.h(kList + 6) = 13;
    m.w(0x800A91C8 + 4 * 2) = kList;
    m.w(0x800A9240 + 4 * 2) = kList;
    struct Case {
        int16_t code;
        int16_t level;
        uint32_t drawn;  // v0 of func_8006E490
        const char* exit;
        uint32_t move;
        uint32_t n;  // the count drawn from
    } cases[] = {
        {-1, 5, 0, "func_8005F00C", 0, 0},
        {0x1F, 5, 0, "", 0x1F, 0},
        {int16_t(0x8002), 3, 1, "", 11, 1},  // 3 / 2 = 1 at levels below 4
        {int16_t(0x8002), 4, 3, "", 13, 3},
    };
    // Both choosers follow the same rules. They differ in their code table, their list table and
    // the routine that gets the move.
    for (bool common : {false, true}) {
        for (const Case& k : cases) {
            fakes().reset();
            m.h(kLevel) = k.level;
            m.h((common ? 0x800A91DC : 0x800A9160) + 2 * 5) = k.code;
            fakes().script("func_8006E490", {k.drawn});
            const std::string move = common ? "func_80076F70" : "func_80045050";
            EXPECT_EQ(run(common ? func_8005F4C8 : func_8005F31C), *k.exit ? k.exit : move);
            if (!*k.exit) {
                EXPECT_EQ(fakes().calls_of(move).at(0).a[0], k.move) << k.code;
            }
            if (k.n != 0) {
                EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], k.n);
            }
        }
    }
}

// The arguments are the number of tries, the period of 2 ticks, move slot 3 and the value 15
// passed on to func_8000D12C. Repeating stops at the first no or when the tries run out: 7 tries
// answered yes, no make 2 steps. An odd number of steps then gives 2 calls of func_8000D1A4, an
// even number 3.
TEST_F(Decisions, RepeatedMoveEndScriptByParity) {
    struct Case {
        uint32_t tries;
        std::initializer_list<uint32_t> tests;
        size_t steps, skips;
    } cases[] = {
        {1, {kYes}, 1, 2},
        {2, {kYes, kYes}, 2, 3},
        {7, {kYes, kNo}, 2, 3},
        {7, {kNo}, 1, 2},
        {3, {kYes, kYes, kYes}, 3, 2},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kOA + fobj::kCharacter) = 2;
        m.w(0x800AFDB0 + 8) = 0x80394000;
        m.w(0x80394000 + 4 * 3) = 0xCAFE0000;
        fakes().script("func_8003E620", k.tests);
        c.call(func_8006079C, {k.tries, 2, 3, 15});
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), k.steps);
        EXPECT_EQ(fakes().calls_of("func_8003E620")[0].a[0], 0xCAFE0000u);
        EXPECT_EQ(fakes().calls_of("func_8000D1A4").size(), k.skips);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), k.steps + 1);
        // No wait follows the last step: 3 steps take 2 * (3 - 1) = 4 ticks.
        EXPECT_EQ(fakes().ticks, 2 * (k.steps - 1)) << "the period between tests";
        EXPECT_EQ(fakes().calls_of("func_8000D12C").at(0).a[0], 15u);
    }
}

TEST_F(Decisions, WalkTowardsCountsAndDistance) {
    // A count of 0 walks 65536 passes.
    EXPECT_EQ(c.call(func_800623B4, {0, 10}), kNo);
    EXPECT_EQ(fakes().ticks, 65536u);
    EXPECT_TRUE(fakes().calls_of("func_80062714").empty()) << "no tick";
    fakes().reset();
    always("func_8006CD70", kYes);
    fakes().on("func_8005A88C", [](uint8_t* rdram, zrv_context*) { zrv::mem_h(rdram, kOB + 0x14) -= 50; });
    // The opponent starts at 200, since the walk above didn't move it. The limit is strict and
    // ends the walk with yes, well before the count of 9 is used up; a count that runs out gives
    // no, as above.
    EXPECT_EQ(c.call(func_800623B4, {9, 101}), kYes);
    EXPECT_EQ(fakes().ticks, 2u) << "150, then 100 < 101";
    fakes().reset();
    // The opponent is already nearer than 101 here, so losing the facing takes precedence over
    // having arrived.
    fakes().script("func_8006CD70", {kNo});
    EXPECT_EQ(run(func_800623B4, {9, 101}), "func_80068628") << "turned round, the action ends";

    // Walking away: the target at +0x446; equal keeps walking.
    fakes().reset();
    always("func_80061B2C", kNo);
    at(100);
    m.h(kA + 0x446) = 100;
    fakes().on("func_8005A88C", [](uint8_t* rdram, zrv_context*) {
        // Holds the opponent still until the counter at +0x440 has fallen to 126, which happens on
        // the third tick. Two passes thus run at exactly the target distance, proving that
        // equality doesn't end the walk.
        if (zrv::mem_wu(rdram, kA + 0x440) <= 126) zrv::mem_h(rdram, kOB + 0x14) += 1;
    });
    c.call(func_800624A0);
    EXPECT_EQ(fakes().ticks, 3u) << "100, 100, then 101 > 100";
    EXPECT_EQ(m.w(kA + 0x440), 126u);
}

// Checks what each action passes on. The routines 0x800605A8 and 0x8006063C handed over here are
// the air follow-ups whose distance limits, 88 and 115, are tested above.
TEST_F(Decisions, ShortActions) {
    fakes().script("func_800617A8", {kYes});
    EXPECT_EQ(run(func_8006069C), "func_8006097C");
    EXPECT_EQ(fakes().calls_of("func_8006097C")[0].a[0], 0x800A9258u);
    fakes().reset();
    fakes().script("func_800617A8", {kNo});
    EXPECT_EQ(run(func_8006069C), "func_80068628");
    fakes().reset();
    EXPECT_EQ(run(func_800612B0), "func_80068628");
    EXPECT_EQ(fakes().calls_of("func_8005FEB4").at(0).a[0], 48u);
    EXPECT_EQ(fakes().calls_of("func_8005FF88").at(0).a[1], 0x80065428u);
    fakes().reset();
    EXPECT_EQ(run(func_80060520), "process_exec");
    EXPECT_EQ(continued_as(), 0x8005F774u);
    EXPECT_EQ(m.w(kA + 0x438), 0x800605A8u);
    fakes().reset();
    EXPECT_EQ(run(func_80060608), "func_80076DA0");
    EXPECT_EQ(fakes().calls_of("func_80076DA0")[0].a[0], 0x8006063Cu);
}

// Every never-returning routine, on random answers of its tests and a
// moving opponent, ends in a hand-over or an ending routine.
TEST_F(Decisions, NeverReturningRoutinesEndInAHandOver) {
    zrv_func_t* const routines[] = {
        func_8005DD70, func_8005DDC8, func_8005DEA8, func_8005DFB8, func_8005E05C, func_8005E1BC, func_8005E26C,
        func_8005E2C0, func_8005E388, func_8005E4D4, func_8005E614, func_8005E81C, func_8005E920, func_8005EF68,
        func_8005EFE0, func_8005F11C, func_8005F1C0, func_8005F2A8, func_800600FC, func_800601F4, func_8006028C,
        func_80060344, func_800603B4, func_8005F850, func_8005F828, func_8005F7C4, func_8005F79C, func_8005F774,
        func_8005F8A8, func_8005F8D0, func_8005F040, func_8005F0DC, func_80060424, func_8005F618, func_8005F640,
        func_8005F6B8, func_8005F710, func_8005FA00, func_8005FA28, func_8005F2CC, func_8005F478, func_8005F3F4,
        func_8005F31C, func_8005F4C8, func_8005F5A0, func_8005F5C8, func_80060734, func_80060768, func_80060B64,
        func_80060CE0, func_80060D8C, func_80063BE0, func_80061244, func_80061E78, func_80060520, func_80060548,
        func_80060608, func_8006069C, func_800606E4, func_8006070C, func_80060ADC, func_80061008, func_80061038,
        func_80061204, func_800612B0,
    };
    const char* const tests[] = {
        "func_80060930", "func_8006E50C", "func_800614DC", "func_80061598", "func_80061654", "func_800617A8",
        "func_80061808", "func_80061878", "func_80061B2C", "func_8006835C", "func_8006CD70", "func_8006CDCC",
        "func_8006D038", "func_8006D068", "func_8006D228", "func_8007F628", "func_8003E620",
    };
    // The character is drawn from 0 to 31 below, so each of those entries needs a valid list
    // pointer.
    for (uint32_t ch = 0; ch < 32; ++ch) {
        m.w(0x800AFDB0 + 4 * ch) = 0x80395000;  // every character's move list
    }
    // A fixed seed makes a failing round repeatable. The routines share one generator, so adding
    // or moving an entry in the list changes the draws of those after it.
    std::mt19937 rng(7);
    for (zrv_func_t* f : routines) {
        for (int round = 0; round < 24; ++round) {
            fakes().reset();
            // Bounds the sleeping of a run that reaches no hand-over, so that it can't go on
            // forever.
            fakes().tick_budget = 20000;
            m.h(kLevel) = int16_t(rng() % 10);
            // 0 to 7 covers both sides of the step between stages 3 and 4 at which backing off
            // becomes possible.
            m.h(0x8014C3D6) = int16_t(rng() % 8);
            m.hu(0x80169FAC) = uint16_t(rng() % 2);
            m.hu(kOA + fobj::kCharacter) = uint16_t(rng() % 32);
            // param_table, whose low half is the target distance: an even
            // one, as the table's halfwords are read through it.
            m.hu(kA + 0x444) = 0x8039;
            m.h(kA + 0x446) = int16_t(2 * (rng() % 150));
            // Gives -200 to 199, so the opponent appears on either side and in each of the four
            // distance bands.
            at(int16_t(rng() % 400) - 200);
            for (const char* t : tests) {
                auto& q = fakes().results[t];
                for (int i = 0; i < 4096; ++i) {
                    // Facing mostly holds, so that walks get somewhere.
                    const bool facing = std::string(t) == "func_8006CD70";
                    // Facing fails about once in 16 answers, the other tests about half the time.
                    q.push_back((rng() % (facing ? 16 : 2)) != 0 ? kYes : kNo);
                }
            }
            for (int i = 0; i < 4096; ++i) {
                fakes().results["func_800614DC"].push_back(rng() % 200);
                fakes().results["func_80061598"].push_back(rng() % 200);
            }
            const uint32_t seed = rng();
            fakes().on("func_8005A88C", [seed](uint8_t* rdram, zrv_context*) {
                // Static, so the sequence runs on from one round to the next, with the round's own
                // seed as its increment. The opponent drifts by -20 to 20 each tick: a remainder
                // of 0 gives -20 and one of 40 gives 20.
                static uint32_t s;
                s = s * 1103515245u + seed;
                zrv::mem_h(rdram, kOB + 0x14) += int16_t((s >> 16) % 41) - 20;
            });
            std::string exit;
            // A throw stops the whole test at that round, while an unexpected exit is reported
            // below and the remaining rounds still run.
            ASSERT_NO_THROW(exit = c.run_to_exit(f)) << round;
            EXPECT_TRUE(exit == "process_exec" || kEndings.count(exit) == 1) << exit;
        }
    }
}

}  // namespace
