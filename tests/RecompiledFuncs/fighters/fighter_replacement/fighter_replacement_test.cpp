// Fighter replacement: the entry edge by the opponent's screen x (158
// right, 159 left), the wait for the outgoing fighter's landing (or 192
// passes), the slot taken over with 1 or 166 health, and the leaving
// figures' exit counter bytes.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives a fighter replacement from the incoming fighter's process, and the processes that carry
// leaving figures off the screen. These routines wait in loops and do not return, so each run ends
// in a GuestExit thrown by a fake. The sleep fake counts the passes and calls g_on_pass, through
// which a test changes guest memory in the middle of a wait. The tests then check the slot's
// words, the links between the processes and the number of passes.
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_80030D40)
ZRV_FAKE(func_8000FA5C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8006E5CC)
ZRV_FAKE(func_80005E94)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8006E1AC)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003F6A0)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {
// Called after each counted pass with the running total. It may hold references to a test's loop
// variables, so SetUp empties it before another case can sleep.
std::function<void(uint64_t)> g_on_pass;
}

extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    Fakes& f = fakes();
    f.enter("func_8005A88C", rdram, ctx);
    // Only the low 16 bits of the argument count, and the hook runs once per pass even when one
    // call asks for several.
    for (uint32_t i = 0; i < (uint32_t(ctx->r4) & 0xFFFF); ++i) {
        ++f.ticks;
        if (g_on_pass) {
            g_on_pass(f.ticks);
        }
    }
    // This turns a wait whose condition never comes true into a failure instead of a hang. The
    // limit is checked after the loop, so one long sleep runs to its end first.
    if (f.ticks > 10000) {
        throw TickBudgetExceeded{f.ticks};
    }
    f.leave("func_8005A88C", ctx);
}

namespace {

// kCur is the incoming fighter's process and kB its object. kOld and kA belong to the outgoing
// fighter, kOppProc and kO to the opponent.
const uint32_t kCur = process_record(1), kOld = process_record(2), kOppProc = process_record(3);
const uint32_t kA = object_record(1), kB = object_record(2), kO = object_record(3);

class Replacement : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_on_pass = nullptr;
        m.w(addr::kProcessCurrent) = kCur;
        m.w(kCur + 0x418) = kB;
        m.w(kCur + 0x444) = kA;
        m.w(kCur + 0x440) = kOld;
        m.w(kCur + 0x3BC) = kO;
        m.w(kCur + 0x3C0) = kOppProc;
        m.hu(kB + 0x38) = 17;
        m.hu(kB + 0x30) = 2;
        m.hu(kO + 0x38) = 4;
        // Player 2's slot names the outgoing pair at first, so the takeover shows as these two
        // words changing to kB and kCur.
        m.w(0x80169BF4) = kA;
        m.w(0x80169C08) = kOld;
        m.hu(kOld + 0x40C) = 0x0102;
        // The outgoing fighter has landed when its height reaches this 180.
        m.h(kOld + 0x3F8) = 180;
        m.h(kA + 0x18) = 100;  // in the air
        m.h(0x8015D6D8) = 500;
        // The first answer holds the replacement back for one pass and the second lets it go on.
        // That is the extra 1 in the pass counts below.
        fakes().script("func_8006E5CC", {0x4000, 0x8000});
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Replacement, TheIncomingFighterEntersAwayFromTheOpponentAndTakesOver) {
    struct Case {
        int16_t opponent_x;
        uint16_t one_health;
        uint64_t lands;  // pass after the jump on which A lands, 0 never
        int16_t x;
        int32_t speed;
        uint16_t health;
        uint64_t passes;
    };
    // The screen x is the opponent's x less 500. For 658 it is 158, so the entry is at 500 + 319 =
    // 819 moving left; for 659 it is 159, so the entry is at 500 moving right. The third case
    // never lands and gives up after 192 passes.
    for (const Case& k : {Case{658, 0, 5, 819, -0x20000, 166, 5}, Case{659, 1, 5, 500, 0x20000, 1, 5},
                          Case{659, 0, 0, 500, 0x20000, 166, 192}}) {
        SetUp();
        m.h(kO + 0x14) = k.opponent_x;
        m.hu(0x8014C36A) = k.one_health;
        g_on_pass = [&](uint64_t pass) {
            // With lands = 5 the height changes on pass 6, so the total is 1 + 5 passes.
            if (k.lands != 0 && pass == 1 + k.lands) {  // one pass waiting for the permission
                m.h(kA + 0x18) = 180;
            }
        };
        EXPECT_THROW(c.call(func_8005B9F0), GuestExit);
        EXPECT_EQ(fakes().ticks, 1 + k.passes) << k.opponent_x;
        EXPECT_EQ(m.h(kB + 0x14), k.x) << k.opponent_x;
        EXPECT_EQ(int32_t(m.w(kB + 0x0C)), k.speed) << k.opponent_x;
        EXPECT_EQ(m.hu(0x80169C60), k.health);
        EXPECT_EQ(m.hu(0x8014C3C0), k.health);
        EXPECT_EQ(m.w(0x80169BF4), kB);
        EXPECT_EQ(m.w(0x80169C08), kCur);
        EXPECT_EQ(m.hu(0x80169BD8), 17);
        EXPECT_EQ(m.hu(0x80169C20), 17);
        EXPECT_EQ(m.hu(0x80169C50), 17);
        EXPECT_EQ(m.hu(kCur + 0x40C), 0x0102);
        // The opponent's process must point back at the new pair, or it would go on following the
        // fighter that left.
        EXPECT_EQ(m.w(kOppProc + 0x3C0), kCur);
        EXPECT_EQ(m.w(kOppProc + 0x3BC), kB);
        EXPECT_EQ(m.w(kA + 0x24) & 0x100, 0x100u);
        EXPECT_EQ(m.hu(0x80169C22), 1);
        EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 2u);
        EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[0], 294u);
        const FakeCall jump = fakes().calls_of("func_8006E1AC")[0];
        EXPECT_EQ(jump.a[1], uint32_t(-0x88000));
        EXPECT_EQ(fakes().calls.back().a[0], kB);  // continues as its default routine
    }
}

TEST_F(Replacement, TheIncomingPaletteDependsOnTheOpponentsCharacter) {
    struct Case {
        uint16_t opponent_character;
        uint32_t opponent_flags;
        const char* palette;
    };
    // Only an opponent of the same character without 0x40 in its word calls for the other palette;
    // 0x40 means it shows that one already.
    for (const Case& k : {Case{17, 0, "func_8000FA5C"}, Case{17, 0x40, "func_8000F9B0"}, Case{4, 0, "func_8000F9B0"}}) {
        SetUp();
        m.hu(kO + 0x38) = k.opponent_character;
        m.w(kO + 0x24) = k.opponent_flags;
        // The outgoing fighter already stands on the floor, so no hook is needed to end the wait.
        m.h(kA + 0x18) = 180;
        EXPECT_THROW(c.call(func_8005B9F0), GuestExit);
        EXPECT_EQ(fakes().calls_of(k.palette).size(), 1u) << k.opponent_character;
        // The sum rules out both palette functions being called in one run.
        EXPECT_EQ(fakes().calls_of("func_8000FA5C").size() + fakes().calls_of("func_8000F9B0").size(), 1u);
    }
}

TEST_F(Replacement, LeavingFiguresCountOutTheirOwnSide) {
    struct Case {
        zrv_func_t* entry;
        uint16_t before, after;
        bool loads;
        uint32_t destination, character;
        int32_t speed;
    };
    m.hu(0x80169C20) = 9;
    m.hu(0x8016997C) = 8;
    // The first entry counts down the high byte and the second the low byte. A character is loaded
    // only when the entry's own byte reaches zero: 0x0100 becomes 0 and loads 9, while 0x0201
    // becomes 0x0101 and loads nothing. The other side's byte stays as it was, as in 0x0101
    // becoming 0x0100.
    for (const Case& k : {Case{func_8005CAD4, 0x0100, 0x0000, true, 0x80326060, 9, 0x40000},
                          Case{func_8005CAD4, 0x0201, 0x0101, false, 0, 0, 0x40000},
                          Case{func_8005CAB0, 0x0101, 0x0100, true, 0x802B5B80, 8, -0x40000},
                          Case{func_8005CAB0, 0x0002, 0x0001, false, 0, 0, -0x40000}}) {
        fakes().reset();
        m.hu(0x80169F18) = k.before;
        EXPECT_THROW(c.call(k.entry), GuestExit);
        EXPECT_EQ(fakes().ticks, 64u);
        EXPECT_EQ(m.hu(0x80169F18), k.after) << k.before;
        EXPECT_EQ(int32_t(m.w(kB + 0x0C)), k.speed);
        const auto loads = fakes().calls_of("func_80005E94");
        ASSERT_EQ(loads.size(), k.loads ? 1u : 0u) << k.before;
        if (k.loads) {
            EXPECT_EQ(loads[0].a[0], k.character);
            EXPECT_EQ(loads[0].a[2], k.destination);
        }
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kB);
        EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 0x801u);
    }
}

// A figure process without its figure ends before it touches the exit
// counter or anything of a figure.
TEST_F(Replacement, AFigureProcessWithoutAFigureEndsAtOnce) {
    for (zrv_func_t* entry : {func_8005CAD4, func_8005CAB0}) {
        fakes().reset();
        m.w(kCur + 0x418) = 0;
        // Both bytes are non-zero, so a countdown by either entry would be seen.
        m.hu(0x80169F18) = 0x0101;
        EXPECT_THROW(c.call(entry), GuestExit);
        // Comparing the whole list of names shows that the process ended without making any other
        // faked call first.
        EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8005A69C"});
        EXPECT_EQ(m.hu(0x80169F18), 0x0101u);
    }
}

}  // namespace
