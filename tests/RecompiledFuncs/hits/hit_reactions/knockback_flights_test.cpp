// Every flight row: its entry, the hook cleared or installed, the flight's
// speeds, period and animation, and its tail; the wrap-around flight's
// share and edge hook; the special-hit marker; the crumple and the
// fall-and-rise of both controllers.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives flight and floor routines with recording fakes in place of their callees, and checks the
// arguments they pass, the fields they leave and the no-return fake that ends them. Hooks on two
// of the fakes sample memory in the middle of a run, since the value of the edge hook at take-off
// and the current process during a call may no longer be visible at the end. Resetting the fakes
// drops such hooks, so a test that resets and still needs the samples must arm them again. Memory
// itself survives a reset, which is why loops reseed the fields they check.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80058780)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_NORETURN(func_800587FC)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8003F558)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80046EEC)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_80005434)
ZRV_FAKE(func_80056C24)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_8006CE9C)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800052F4)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8006C740)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8006D038)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
// Expected as the fourth entry argument of the rows that pass a routine there; the others pass 0.
constexpr uint32_t kK = 0x80057350;
constexpr uint32_t kNone = 0xFFFFFFFF;  // no entry call

class Flights : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Both fighters are written because some routines run part of their work as the opponent.
        write_fighter_pair(m, kA, kOA, kB, kOB);
        arm();
    }
    // The flight records the tick_hook it starts under.
    void arm() {
        fakes().on("func_8006EC50", [this](uint8_t*, zrv_context*) {
            // The word named kEdgeDistRight is what the flight runs under as its hook, so it is
            // sampled at the moment the flight starts.
            hook_at_flight = m.w(kA + fighter::kEdgeDistRight);
        });
        // Taken during the call because the current process is switched for it and set back before
        // the routine ends.
        fakes().on("func_8003F558", [this](uint8_t*, zrv_context*) { current_in_f558 = m.w(addr::kProcessCurrent); });
    }
    GameMemory m;
    Caller c{m};
    uint32_t hook_at_flight = 0;
    uint32_t current_in_f558 = 0;
};

TEST_F(Flights, EveryRow) {
    struct Row {
        zrv_func_t* f;
        const char* name;
        uint32_t index, pre;  // entry (0, 0, index, pre); kNone: no entry
        // Horizontal speed, vertical speed and the downward pull passed to the flight. The
        // vertical speeds are all negative as signed words, for instance 0xFFF6A667 is -0x95999,
        // so every row starts with a rise.
        uint32_t vx, vy, g;
        const char* tail;
    } rows[] = {
        {func_80055E6C, "55E6C", 4, 0, 0xCCCC, 0xFFF6A667, 0x5199, "func_80058780"},
        {func_80055F38, "55F38", 1, 0, 0xFFFD999A, 0xFFF5CCCD, 0x5199, "func_80058780"},
        {func_80055FE8, "55FE8", 4, kK, 0xCCCC, 0xFFF5CCCD, 0x5199, "func_80058780"},
        {func_800560A0, "560A0", 4, kK, 0x19999, 0xFFF5CCCD, 0x5199, "func_80058780"},
        {func_800561B0, "561B0", 4, 0, 0x19999, 0xFFF5CCCD, 0x5199, "func_80058780"},
        {func_80056C80, "56C80", 3, 0, 0x4CCCC, 0xFFFC999A, 0x5199, "func_800587C0"},
        {func_80056D10, "56D10", 3, 0, 0x33333, 0xFFFD7334, 0x5199, "func_800587C0"},
        {func_80056DA0, "56DA0", 3, 0, 0x33333, 0xFFFC999A, 0x3666, "func_800587C0"},
        {func_80056E30, "56E30", 1, kK, 0x4CCCC, 0xFFF93334, 0x6CCC, "func_800587C0"},
        {func_80056ECC, "56ECC", 1, kK, 0x70000, 0xFFF6A667, 0x7473, "func_800587C0"},
        {func_800570B8, "570B8", 1, 0, 0x40000, 0xFFFBC000, 0x6CCC, "func_800587C0"},
        {func_80056B74, "56B74", kNone, 0, 0x26666, 0xFFFAE667, 0x5F33, "func_800587C0"},
        {func_800576F0, "576F0", kNone, 0, 0x40000, 0xFFFD7334, 0x6CCC, "func_800587C0"},
        {func_80057790, "57790", kNone, 0, 0x2CCCC, 0xFFFAE667, 0x6CCC, "func_800587C0"},
        {func_800577C0, "577C0", kNone, 0, 0x2CCCC, 0xFFFAE667, 0x6CCC, "func_800587C0"},
        {func_80057D08, "57D08", kNone, 0, 0x33333, 0xFFFC999A, 0x6CCC, "func_80058780"},
        {func_80057D68, "57D68", kNone, 0, 0x33333, 0xFFFAE667, 0x8800, "func_80058780"},
        {func_80059608, "59608", kNone, 0, 0x33333, 0xFFF93334, 0x6CCC, "func_800587C0"},
    };
    for (const Row& r : rows) {
        fakes().reset();
        arm();
        // A stale non-zero hook, so that a routine which forgets to clear it is caught; in cleared
        // memory the zero check would pass for nothing.
        m.w(kA + fighter::kEdgeDistRight) = 0x1234;
        // A marker that no row expects: if the flight never starts, the value stays and the hook
        // check fails.
        hook_at_flight = 0xDEAD;
        // The tail is a no-return fake, so its name shows both that the routine did not return and
        // where it went.
        EXPECT_EQ(c.run_to_exit(r.f), r.tail) << r.name;
        const std::vector<FakeCall> e = fakes().calls_of("func_80057538");
        if (r.index == kNone) {
            // Rows without an entry must not make the call at all, which is a stronger check than
            // skipping its arguments.
            EXPECT_TRUE(e.empty()) << r.name;
        } else {
            // Guards the indexing below, and also rejects a second entry call.
            ASSERT_EQ(e.size(), 1u) << r.name;
            EXPECT_EQ(e[0].a[0], 0u);
            EXPECT_EQ(e[0].a[1], 0u);
            EXPECT_EQ(e[0].a[2], r.index) << r.name;
            EXPECT_EQ(e[0].a[3], r.pre) << r.name;
        }
        const std::vector<FakeCall> f = fakes().calls_of("func_8006EC50");
        ASSERT_EQ(f.size(), 1u) << r.name;
        EXPECT_EQ(f[0].a[0], kOA) << r.name;
        EXPECT_EQ(f[0].a[1], r.vx) << r.name;
        EXPECT_EQ(f[0].a[2], r.vy) << r.name;
        EXPECT_EQ(f[0].a[3], r.g) << r.name;
        // The fifth and sixth arguments travel on the stack; every row uses 5 and 30.
        EXPECT_EQ(f[0].stack[0], 5u) << r.name;
        EXPECT_EQ(f[0].stack[1], 30u) << r.name;
        // The exit fake records itself as the last call, so the flight has to be the one just
        // before it.
        EXPECT_EQ(fakes().calls[fakes().calls.size() - 2].name, "func_8006EC50") << r.name << ": the tail follows the landing";
        // One row installs a hook, the wrap-around routine tested below; every other row must
        // start its flight with the word cleared.
        EXPECT_EQ(hook_at_flight, r.f == func_80056ECC ? 0x80056FECu : 0u) << r.name;
        // The switch to the opponent must be undone by the time the tail is reached.
        EXPECT_EQ(m.w(addr::kProcessCurrent), kA);
    }
    // The reset at the top of the loop leaves the calls of the last row only, so this checks
    // func_80059608.
    EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 14u);
}

TEST_F(Flights, RunsAsTheOpponentAndSetsItsCodes) {
    EXPECT_EQ(c.run_to_exit(func_80055E6C), "func_80058780");
    // The fake saw B as the current process, while the codes below are written to A's record.
    EXPECT_EQ(current_in_f558, kB);
    EXPECT_EQ(m.hu(kA + fighter::kMoveId), 520u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1558u);
    // Cleared so that the second run has to produce its own sample instead of passing on the first
    // one's.
    current_in_f558 = 0;
    EXPECT_EQ(c.run_to_exit(func_80056B74), "func_800587C0");
    EXPECT_EQ(current_in_f558, kB);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1561u);
    EXPECT_EQ(fakes().calls_of("func_80056C24").at(0).a[0], 2u);
}

TEST_F(Flights, SpecialMarkerAndFlagsOf560A0) {
    struct Case {
        uint32_t marker;
        uint16_t foe;
        uint32_t pre, flags;
    } cases[] = {{0xEDB00, 5, 0, 0x800}, {0xDEDB00, 13, kK, 0x1000}, {0, 4, kK, 0x1000}};
    // The second marker has the first in its low 20 bits, yet with character 13 it gives the
    // ordinary result. The special outcome is entry argument 0 with flag 0x800; the ordinary one
    // is kK with flag 0x1000.
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kA + fighter::kBudget) = k.marker;
        m.hu(kOB + fobj::kCharacter) = k.foe;
        // Flags persist across resets; without this the second case would still carry 0x800 from
        // the first.
        m.w(kOA + 0x24) = 0;
        c.run_to_exit(func_800560A0);
        EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[3], k.pre) << std::hex << k.marker;
        EXPECT_EQ(m.w(kOA + 0x24), k.flags);
    }
}

TEST_F(Flights, WrapAroundShare) {
    struct Case {
        uint16_t damage;
        bool marked;
    } cases[] = {{51, false}, {52, true}, {0, false}};
    // 51 and 52 pin the threshold from both sides, and 0 covers the bottom of the range.
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kOA + 0x24) = 0x20;
        m.hu(kA + fighter::kComboDamage) = k.damage;
        EXPECT_EQ(c.run_to_exit(func_80056ECC), "func_800587C0");
        // 0x20 was set beforehand and must survive. The routine adds 0x400, and from 52 damage
        // also 0x800, so the middle case ends at 0xC20.
        EXPECT_EQ(m.w(kOA + 0x24), 0x420u | (k.marked ? 0x800u : 0u)) << k.damage;
        EXPECT_EQ(m.hu(kA + fighter::kMoveId), 261u);
        EXPECT_EQ(fakes().calls_of("func_80046EEC").at(0).a[0], 0x8000B600u);
    }
}

TEST_F(Flights, WrapAroundHook) {
    m.h(0x8015D6D8) = 100;  // camera_x; the screen spans 100..419
    struct Case {
        int32_t vx;
        int16_t x;
        bool wraps;
        int16_t x_after;
    } cases[] = {
        {0, 50, false, 50},     // still: never
        {-1, 101, false, 101},  // moving left, on screen
        {-1, 100, true, 419},   // at the left edge: reappears right
        {1, 418, false, 418},
        {1, 419, true, 100},
    };
    for (const Case& k : cases) {
        m.w(kOA + fobj::kVelX) = k.vx;
        m.h(kOA + fobj::kX) = k.x;
        // Of 0x421 a wrap must clear 0x400 and 0x20 and keep the unrelated bit 0x001.
        m.w(kOA + 0x24) = 0x421;
        // Installed again for each case because a wrap removes it, which limits a flight to one
        // wrap.
        m.w(kA + 0x3D8) = 0x80056FEC;
        // A plain call, since the hook returns to its caller instead of ending in a no-return
        // routine.
        c.call(func_80056FEC);
        EXPECT_EQ(m.h(kOA + fobj::kX), k.x_after) << k.vx << " " << k.x;
        EXPECT_EQ(m.w(kA + 0x3D8), k.wraps ? 0u : 0x80056FECu);
        EXPECT_EQ(m.w(kOA + 0x24), k.wraps ? 0x001u : 0x421u);
    }
}

TEST_F(Flights, CrumpleAndFallAndRise) {
    struct Case {
        zrv_func_t* f;
        // 0x4000 answers for a computer fighter and 0x8000 for a person's; they lead to different
        // get-up routines with different arguments.
        uint32_t controller;
        const char* exit;
        uint32_t arg;
    } cases[] = {
        {func_80056814, 0x4000, "func_800682A0", 4},
        {func_80056814, 0x8000, "func_800587FC", 34},
        {func_80056960, 0x4000, "func_800682A0", 3},
        {func_80056960, 0x8000, "func_800587FC", 33},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006CD44", {k.controller});
        EXPECT_EQ(c.run_to_exit(k.f), k.exit);
        // The exit fake is the last recorded call, so its first argument is the value handed to
        // the get-up.
        EXPECT_EQ(fakes().calls.back().a[0], k.arg);
        // Only the fall-and-rise of a person's fighter sleeps before it leaves.
        EXPECT_EQ(fakes().ticks, k.controller == 0x8000 && k.f == func_80056960 ? 4u : 0u);
    }
    // The fall's flight.
    const FakeCall f = fakes().calls_of("func_8006EC50").at(0);
    EXPECT_EQ(f.a[1], 0x26666u);
    EXPECT_EQ(f.a[2], 0xFFF93334u);
    EXPECT_EQ(f.a[3], 0x6CCCu);
    EXPECT_EQ(f.stack[0], 5u);
    EXPECT_EQ(f.stack[1], 30u);
}

TEST_F(Flights, FloorReactions) {
    // The recoil's animation by height, then the computer's hand-over.
    for (uint32_t height : {108u, 109u}) {
        fakes().reset();
        // 108 and 109 lie on either side of the limit: below 109 animation 7 is chosen, from 109
        // on animation 29.
        fakes().script("func_8006CE9C", {height});
        fakes().script("func_8006CD44", {0x4000});
        EXPECT_EQ(c.run_to_exit(func_80055D6C), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[1], height < 109 ? 7u : 29u);
        // The restart block holds the address at which the process resumes, here the computer
        // fighter's own continuation.
        EXPECT_EQ(read_block(m, kA).ra, 0x80060ADCu);
        EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[1], 0x80057768u);
    }
    fakes().script("func_8006CD44", {0x8000});
    EXPECT_EQ(c.run_to_exit(func_80055D6C), "func_8004C13C");
    // The crumple's two entries put the owner on the floor or not, then restart.
    m.hu(kA + fighter::kFloor) = 180;
    // Raised 30 above the floor. The entry that leaves the height alone must run first, because
    // the second one moves the owner to 180 and would hide the difference.
    m.h(kOA + fobj::kY) = 150;
    EXPECT_EQ(c.run_to_exit(func_8005679C), "process_exec");
    EXPECT_EQ(m.h(kOA + fobj::kY), 150);
    EXPECT_EQ(c.run_to_exit(func_80056718), "process_exec");
    EXPECT_EQ(m.h(kOA + fobj::kY), 180);
    // The entry restarts the process in the crumple routine tested above.
    EXPECT_EQ(read_block(m, kA).ra, 0x80056814u);
    // The index of 568B4's entry comes from func_80055154(8).
    fakes().reset();
    // 5 is an arbitrary answer: finding it in the entry's third argument proves that the index is
    // passed through and not fixed.
    fakes().script("func_80055154", {5});
    fakes().script("func_8006CD44", {0x4000});
    c.run_to_exit(func_800568B4);
    EXPECT_EQ(fakes().calls_of("func_80055154").at(0).a[0], 8u);
    EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[2], 5u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1287u);
    // 56AD0's animation by the facing answer; both count a hit off.
    for (uint32_t facing : {0x4000u, 0x8000u}) {
        fakes().reset();
        fakes().script("func_8006D038", {facing});
        EXPECT_EQ(c.run_to_exit(func_80056AD0), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[1], facing == 0x4000 ? 29u : 7u);
        EXPECT_EQ(fakes().calls_of("func_8006C568").at(0).a[0], kA);
    }
    // Four routines with one contract: play a single animation, then give control back with the
    // owner as argument.
    for (zrv_func_t* f : {func_80056590, func_800565C8, func_80056684, func_80056A44}) {
        fakes().reset();
        m.w(kOA + 0x24) = 0;
        EXPECT_EQ(c.run_to_exit(f), "func_8004C13C");
        EXPECT_EQ(fakes().calls_of("func_8000D98C").size(), 1u);
        EXPECT_EQ(fakes().calls.back().a[0], kOA);
    }
    // Left by the last routine of the list, as earlier runs may have written codes of their own.
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 1289u);
}

}  // namespace
