// The air attacks against fakes: the flight's hit test only after the
// animation and under the guard limit, the tick limit that still falls to
// the floor, the landing, the hit pause with its follow-ups, and the four
// entry points.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// This fake leaves by throwing GuestExit with its name, which the tests catch, while the plain
// fakes return. The three functions with bodies further down have to change guest memory, so they
// are written out instead of listed here.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8005D57C)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8005CDBC)
ZRV_FAKE(func_8005CC80)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_80076C78)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// Process records lie 0x450 bytes apart. The attacker takes the fourth and the opponent the first,
// so mixing up the two shows as a wrong address.
constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
constexpr uint32_t kOpponentProc = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kScript = 0x80300000;
constexpr int16_t kFloor = 180;

// Height is a 16.16 word: 100 << 16 stands for 100, and m.h at the same address reads the whole
// part alone. It grows downwards, so the floor at 180 lies below a fighter at 100.
inline uint32_t own_y_word(uint8_t* rdram) { return zrv::mem_wu(rdram, kOwn + 0x18); }

}  // namespace

// The animation tick moves along the script: it runs out after 3 ticks.
extern "C" void func_8000E184(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E184", rdram, ctx);
    // Held by reference, so the step is written back to the process. The cursor stops on the zero
    // word and later ticks leave it there.
    uint32_t& p = zrv::mem_wu(rdram, kProc + 0x41C);
    if (zrv::mem_wu(rdram, p) != 0) p += 4;
    // The object mover: velocity and gravity.
    zrv::mem_wu(rdram, kOwn + 0x10) = zrv::mem_wu(rdram, kOwn + 0x10) + zrv::mem_wu(rdram, kOwn + 0x08);
    // The velocity has already taken up gravity here, so the move uses the new speed: 6 a tick
    // with gravity 0x6CCC (about 0.42) moves 6.42 on the first tick.
    zrv::mem_wu(rdram, kOwn + 0x18) = own_y_word(rdram) + zrv::mem_wu(rdram, kOwn + 0x10);
    fakes().leave("func_8000E184", ctx);
}
// Stops the object (velocities and gravity 0).
extern "C" void func_8003DB54(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003DB54", rdram, ctx);
    // The height at +0x18 is left alone, so a landing has to put the object on the floor line
    // itself.
    for (uint32_t f : {0x08u, 0x0Cu, 0x10u}) zrv::mem_wu(rdram, uint32_t(ctx->r4) + f) = 0;
    fakes().leave("func_8003DB54", ctx);
}
// The fall ends on the floor line.
extern "C" void func_8006ED94(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006ED94", rdram, ctx);
    zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18) = kFloor;
    fakes().leave("func_8006ED94", ctx);
}

namespace {

class Air : public testing::Test {
protected:
    // Tests that loop over cases call this again by hand. It restarts the fakes, so scripts and
    // hooks must be set after it, but it rewrites just these fields of guest memory: whatever else
    // a case changes carries over into the next one.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.h(kProc + 0x3F8) = kFloor;
        m.w(kProc + 0x430) = 4;
        m.hu(kOpponentProc + 0x404) = 0;
        m.w(kProc + 0x41C) = kScript;
        for (uint32_t i = 0; i < 3; ++i) m.w(kScript + 4 * i) = 0x11;
        m.w(kScript + 12) = 0;
        m.w(kOwn + 0x18) = uint32_t(100) << 16;
        // Rising 4 a tick from 80 above the floor keeps the fighter airborne until the script has
        // run out.
        m.w(kOwn + 0x10) = uint32_t(-0x40000);
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(0x800AFDB0) = 0x80280000;
        m.w(0x80280000 + 4 * 9) = 0x80280900;
    }
    // The 9 picks the entry of the move table that the hit test receives, 0x6CCC ends up as
    // gravity at +0x08, and 24 goes on the stack and comes out as the second argument of
    // func_8000F910. The result is 0x8000 for a hit and 0x4000 for none.
    uint32_t flight(uint32_t limit) { return c.call(func_80076ABC, {9, limit, 3, 0x6CCC}, {24}); }
    // For functions that must not come back: the exit is handed to the caller, and a normal return
    // is recorded as a failure.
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
    GameMemory m;
    // Built from m, so m has to stay declared above it: members are initialised in order of
    // declaration.
    Caller c{m};
};

TEST_F(Air, HitTestOnlyAfterTheAnimationAndUnderTheGuardLimit) {
    // Ticks 1 to 3 bring the cursor to the zero word. The test on tick 3 takes the 0x4000 and the
    // flight goes on; the one on tick 4 takes the 0x8000, hence 4 ticks.
    fakes().script("func_8003E620", {0x4000, 0x8000});
    EXPECT_EQ(flight(15), 0x8000u);
    EXPECT_EQ(fakes().ticks, 4u) << "tests from the third tick, the script having run out";
    EXPECT_EQ(fakes().calls_of("func_8003E620").at(0).a[0], 0x80280900u);
    EXPECT_EQ(m.w(kOwn + 0x08), 0x6CCCu);
    EXPECT_EQ(m.w(kProc + 0x3D0), 4u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 24u);

    // The 0 from SetUp lets the hit test run, while 4 and 9 both shut it off: the scripted hit
    // stays unasked and the flight reports a miss.
    for (uint16_t guard : {4, 9}) {
        SetUp();
        m.hu(kOpponentProc + 0x404) = guard;
        fakes().script("func_8003E620", {0x8000});
        EXPECT_EQ(flight(15), 0x4000u);
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 0u);
    }
}

TEST_F(Air, TickLimitInTheAirStillFallsToTheFloor) {
    m.w(kOwn + 0x10) = uint32_t(-0x100000);  // far from landing
    // A non-zero value, so that the clearing checked below can be seen.
    m.w(kProc + 0x3D8) = 0x1234;
    EXPECT_EQ(flight(5), 0x4000u);
    EXPECT_EQ(fakes().ticks, 5u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 1290u);
    EXPECT_EQ(m.w(kProc + 0x3D8), 0u);
    EXPECT_EQ(m.h(kOwn + 0x18), kFloor);
    EXPECT_EQ(fakes().calls_of("func_8006ED94").size(), 1u);
}

TEST_F(Air, LandingEndsTheFlight) {
    m.w(kOwn + 0x18) = uint32_t(170) << 16;
    // With gravity 0x6CCC the height goes 170, 176.4, 183.3. The second tick passes 180, so the
    // flight puts the fighter back on the line and has no need of the fall in func_8006ED94.
    m.w(kOwn + 0x10) = 0x60000;  // falling 6 a tick
    EXPECT_EQ(flight(15), 0x4000u);
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(m.h(kOwn + 0x18), kFloor);
    EXPECT_EQ(m.w(kOwn + 0x10), 0u);
    EXPECT_EQ(fakes().calls_of("func_8006ED94").size(), 0u);
}

TEST_F(Air, HitPauseAndFollowUps) {
    struct Case {
        const char* what;
        // The last two are the answers scripted for func_8006CDCC and func_8006CD44; for the
        // driver, 0x8000 means a player and 0x4000 the computer.
        uint32_t pause, off_floor, driver;
        int press_at;    // pass of the press (0: none)
        bool second;     // which button
        const char* end;  // "" when it returns
        // Four ticks come first, then pause - 4 passes of one tick, but at least one: 8 gives 4 +
        // 4, and both 4 and 2 give 4 + 1. A follow-up cuts the passes short.
        uint32_t ticks;
    };
    const Case cases[] = {
        {"opponent off the floor", 8, 0x8000, 0x8000, 0, false, "", 8},
        {"computer: first follow-up at once", 8, 0x4000, 0x4000, 0, false, "func_8005CDBC", 4},
        {"player, no press", 8, 0x4000, 0x8000, 0, false, "", 8},
        {"player, first button", 8, 0x4000, 0x8000, 2, false, "func_8005CDBC", 6},
        {"player, second button", 8, 0x4000, 0x8000, 4, true, "func_8005CC80", 8},
        {"pause 4: one pass", 4, 0x4000, 0x8000, 0, false, "", 5},
        {"pause 2: one pass", 2, 0x4000, 0x8000, 0, false, "", 5},
    };
    for (const Case& k : cases) {
        SetUp();
        fakes().script("func_8006CDCC", {k.off_floor});
        fakes().script("func_8006CD44", {k.driver});
        // SetUp does not touch the two button words, so a press from the case before has to be
        // cleared here.
        m.hu(0x8012C670) = 0;
        m.hu(0x8012C680) = 0;
        if (k.press_at != 0) {
            fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
                // For pass 2 the button goes down while the count reads 5, and the follow-up comes
                // with 6 ticks on it.
                if (fakes().ticks == uint64_t(4 + k.press_at - 1)) m.hu(k.second ? 0x8012C680 : 0x8012C670) = 1;
            });
        }
        m.hu(0x8014C3B8) = 1;
        c.prepare({k.pause});
        std::string ended;
        try {
            func_80076830(m.rdram(), &c.ctx());
            // Reached only on a normal return; an exit by GuestExit unwinds from the middle of the
            // function, before the saved registers are restored.
            c.check_saved();
        } catch (const GuestExit& e) {
            ended = e.name;
        }
        if (*k.end != 0) {
            EXPECT_EQ(ended, "func_8004C13C") << k.what;
            EXPECT_EQ(fakes().calls_of(k.end).size(), 1u) << k.what;
            EXPECT_EQ(m.w(kOwn + 0x24) & 4, 0u) << "guarded: the opponent is not marked";
            const FakeCall move = fakes().calls_of("func_8000DD3C").at(0);
            EXPECT_EQ(int32_t(move.a[1]), -51);
        } else {
            EXPECT_EQ(ended, "") << k.what;
        }
        EXPECT_EQ(fakes().ticks, k.ticks) << k.what;
        EXPECT_EQ(m.w(kProc + 0x3CC), 1u);
        EXPECT_EQ(m.hu(kProc + 0x3F4), k.pause);
    }
}

TEST_F(Air, EntryPoints) {
    struct Case {
        zrv_func_t* f;
        uint32_t a0;
        uint16_t state, move;
        uint32_t limit, animation;
        uint16_t state_after_hit;
        bool ends;
    };
    const Case cases[] = {
        {func_800764A4, 0, 268, 9, 15, 24, 1545, true},    {func_800764A4, 1, 267, 10, 16, 23, 1545, true},
        {func_80076608, 0, 512, 11, 15, 25, 1548, false},  {func_800766E8, 0, 513, 12, 16, 24, 1548, false},
    };
    for (const Case& k : cases) {
        for (bool hit : {false, true}) {
            SetUp();
            // SetUp fills entry 9 alone, so the other moves need their own.
            m.w(0x80280000 + 4 * k.move) = 0x80281000;
            m.w(kScript) = 0;  // the animation has already run out
            fakes().script("func_8003E620", {hit ? 0x8000u : 0x4000u});
            fakes().script("func_8006CDCC", {0x8000});  // the pause ends without follow-ups
            // Two above the floor and falling, so a miss lands at once without func_8006ED94. A
            // hit still counts on that same tick.
            m.w(kOwn + 0x18) = uint32_t(178) << 16;
            m.w(kOwn + 0x10) = 0x40000;
            if (k.ends) {
                EXPECT_EQ(run_to_end(k.f, {k.a0}).name, "func_8004C13C");
                EXPECT_EQ(fakes().calls_of("func_80076E48").size(), 1u);
            } else {
                c.call(k.f);
                EXPECT_EQ(fakes().calls_of("func_80076C78").size(), 1u);
            }
            EXPECT_EQ(m.hu(kProc + 0x3FE), k.move);
            EXPECT_EQ(m.w(kProc + 0x3D0), 4u);
            EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], k.animation);
            const auto names = fakes().names();
            const auto voice = std::find(names.begin(), names.end(), "func_80004FE4");
            const auto sound = std::find(names.begin(), names.end(), "func_80005344");
            // A name that was not called gives end(), which sorts after every call found. For the
            // other two entry points this therefore also holds if func_80004FE4 is not called at
            // all.
            EXPECT_EQ(voice < sound, k.f == func_800764A4);
            if (hit) {
                EXPECT_EQ(m.hu(kProc + 0x3F6), k.state_after_hit);
                EXPECT_EQ(m.w(kOwn + 0x08), k.f == func_800764A4 ? 0xBE66u : 0xA333u);
                EXPECT_EQ(fakes().calls_of("func_8006ED94").size(), 1u);
            } else {
                // func_800766E8 ends on 1548 whether it hits or not; the others keep their own
                // state code after a miss.
                EXPECT_EQ(m.hu(kProc + 0x3F6), k.f == func_800766E8 ? 1548u : k.state);
                EXPECT_EQ(fakes().calls_of("func_8006ED94").size(), 0u);
            }
        }
    }
}

}  // namespace
