// The camera processes: scrolling toward a target, following the players
// and a watched object, the vertical follow and the hand-over.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the camera routines directly with chosen positions and reads their decisions from the
// faked scroll and stop calls. Several of the routines loop for ever, so a tick budget on the
// faked sleep cuts them off by an exception; the watching routine instead ends at process_exec.
// The camera position stays where a test puts it unless a fake moves it, which lets single
// decisions be checked at exact pixel edges.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8000BA94)

namespace {

// The current process's block; the routines keep their own state in it at fixed offsets, such as
// the target at 0x41C and the last player heights at 0x438 and 0x43C.
constexpr uint32_t kBlock = 0x8012D328;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kCameraX = 0x8015D6D8;

struct Stop {};

class Camera : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(0x8016994C) = kP1;
        m.w(0x80169BF4) = kP2;
        m.h(0x802576EC) = 0;    // left limit
        m.h(0x802576F0) = 600;  // right limit
        m.h(kCameraX) = 100;
    }
    // The scroll calls made: "L" BA94(1), "R" BA94(0), "S" stop.
    std::string scrolls() const {
        std::string s;
        for (const FakeCall& f : fakes().calls) {
            if (f.name == "func_8000BA94") {
                s += f.a[0] == 1 ? "L" : "R";
            } else if (f.name == "func_8000AEE4") {
                s += "S";
            }
        }
        return s;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Camera, FollowsThePlayersBetweenTheMarginsAndLimits) {
    // Distances are taken from the camera: under 32 for the leftmost player scrolls left, 288 or
    // more for the rightmost scrolls right. At 700 and 900 with the camera at 600, the rightmost
    // is 300 away, but the right limit turns the scroll into a stop.
    const struct { int16_t x1, x2, cam; const char* scroll; } cases[] = {
        {131, 300, 100, "L"},  // leftmost 31 right of the camera
        {300, 132, 100, "S"},  // 32: inside
        {132, 388, 100, "R"},  // rightmost 288
        {140, 387, 100, "S"},
        {131, 200, 0, "S"},    // at the left limit
        {700, 900, 600, "S"},  // at the right limit
        {-50, 500, 100, "L"},  // both out: left wins
    };
    for (const auto& k : cases) {
        fakes().reset();
        fakes().tick_budget = 1;
        m.h(kP1 + 0x14) = k.x1;
        m.h(kP2 + 0x14) = k.x2;
        m.h(kCameraX) = k.cam;
        c.prepare();
        EXPECT_THROW(func_8000B20C(m.rdram(), &c.ctx()), TickBudgetExceeded);  // one frame
        EXPECT_EQ(scrolls(), k.scroll) << k.x1 << " " << k.x2 << " " << k.cam;
    }
}

TEST_F(Camera, VerticalFollowTakesTheMeanChange) {
    // Heights are 16.16 fixed point. The changes +4 and -2 average to +1, taking 0x500000 to
    // 0x510000. The stored heights must then become the current ones, or the same change would be
    // added again next frame.
    m.w(kBlock + 0x438) = 0x100000;
    m.w(kBlock + 0x43C) = 0x200000;
    m.w(kP1 + 0x18) = 0x140000;  // +4
    m.w(kP2 + 0x18) = 0x1E0000;  // -2
    m.w(0x8015D690) = 0x500000;
    c.call(func_8000B488);
    EXPECT_EQ(m.w(0x8015D690), 0x510000u);
    EXPECT_EQ(m.w(kBlock + 0x438), 0x140000u);
    EXPECT_EQ(m.w(kBlock + 0x43C), 0x1E0000u);
}

TEST_F(Camera, ScrollsTowardTargetAndStopsWithinSixPixelsForEver) {
    m.w(kBlock + 0x41C) = 0xFFFFFF9C;  // -100 from func_8006E0B4
    m.h(0x802576EC) = -200;
    m.h(0x802576DC) = -20;             // the stage's base line
    m.w(0x8015D650) = 0x8000;
    // The scroll fake does not move the camera here, so the target is never reached and both
    // processes must still be running when the budget ends. The base line -20 becomes 0xFFEC0000,
    // which is -20 in the upper half.
    for (zrv_func_t* process : {func_8000AF50, func_8000B058}) {
        fakes().reset();
        fakes().tick_budget = 6;
        m.h(kCameraX) = 100;
        m.w(0x8015D690) = 0;
        c.prepare();
        EXPECT_THROW(process(m.rdram(), &c.ctx()), TickBudgetExceeded);  // still running
        EXPECT_EQ(m.w(0x8015D690), 0xFFEC0000u);
        EXPECT_EQ(m.w(0x8015D650), 0u);
        EXPECT_EQ(m.w(kBlock + 0x41C), 0xFFFFFF9Cu);
    }
    fakes().reset();
    fakes().tick_budget = 7;
    // Now each scroll call really moves the camera 50 pixels, left for a nonzero argument, so the
    // process can arrive and show that it goes on stopping instead of returning.
    fakes().on("func_8000BA94", [&](uint8_t* rdram, zrv_context* ctx) {
        zrv::mem_h(rdram, kCameraX) = int16_t(zrv::mem_h(rdram, kCameraX) + (ctx->r4 ? -50 : 50));
    });
    m.h(kCameraX) = 100;
    c.prepare();
    EXPECT_THROW(func_8000AF50(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(scrolls(), "LLLLSSS");  // 100, 50, 0, -50, -100, then stopped

    // A difference of 6 counts as arrived and returns 1, while 7 still scrolls and returns 0.
    // Being held at the left limit stops the camera but returns 0, because the target was not
    // reached.
    const struct { int16_t target, cam; uint32_t v0; const char* scroll; } steps[] = {
        {106, 100, 1, "S"}, {94, 100, 1, "S"}, {107, 100, 0, "R"}, {93, 100, 0, "L"},
        {-300, -200, 0, "S"},  // at the left limit
    };
    for (const auto& k : steps) {
        fakes().reset();
        m.h(kCameraX) = k.cam;
        EXPECT_EQ(c.call(func_8000AFBC, {uint32_t(int32_t(k.target))}), k.v0) << k.target;
        EXPECT_EQ(scrolls(), k.scroll) << k.target;
    }
    fakes().reset();
    // Five pixels from the limit at -200, so within the same six-pixel tolerance.
    m.h(kCameraX) = -195;
    EXPECT_EQ(c.call(func_8000B0AC), 1u) << "back at the left limit";
}

TEST_F(Camera, WatchingProcessFollowsObjectAndHandsOver) {
    const uint32_t kObj = 0x80392000;
    const uint32_t kWatched = 0x80393000;
    m.w(kBlock + 0x3CC) = kObj;
    m.w(kBlock + 0x3D0) = kWatched;
    m.w(kBlock + 0x3D4) = 0x623;
    m.hu(kWatched + 0x3F6) = 0x623;
    m.h(0x802576C4) = 7;  // a stage halfword it does not watch
    int frame = 0;
    // The watched object uses the players' margins: with the camera at 100 these lie 31, 32, 288
    // and 287 pixels away, giving left, stop, right, stop.
    const int16_t xs[] = {131, 132, 388, 387};
    m.h(kObj + 0x14) = xs[0];
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        ++frame;
        zrv::mem_h(rdram, 0x802576C4) = int16_t(frame);
        if (frame < 4) {
            zrv::mem_h(rdram, kObj + 0x14) = xs[frame];
        } else {
            // The halfword no longer equals the 0x623 kept in the block, which triggers the
            // hand-over; no further scroll or stop call is made after that.
            zrv::mem_hu(rdram, kWatched + 0x3F6) = 0x624;
        }
    });
    c.prepare();
    try {
        func_8000B600(m.rdram(), &c.ctx());
        FAIL() << "returned";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, std::string("process_exec"));
        EXPECT_EQ(e.a0, kBlock + 8);  // the block, not the record
    }
    EXPECT_EQ(scrolls(), "LSRS");
    // The new entry is the routine that follows the players, and both stack words are set back to
    // the top at 0x3A0, so it starts on an empty stack.
    EXPECT_EQ(m.w(kBlock + 0x08), 0x8000B20Cu);
    EXPECT_EQ(m.w(kBlock + 0x0C), kBlock + 0x3A0);
    EXPECT_EQ(m.w(kBlock + 0x10), kBlock + 0x3A0);
}

}  // namespace
