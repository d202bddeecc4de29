// The refill values, the random announcement's choice, the banner
// announcement and the blinking side banner.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the announcement routines as guest processes and checks the banners, sounds and waits they
// produce. A test seeds the current process record and some globals, then runs a routine until a
// fake that does not return ends it; the name of that fake tells whether the process ended or
// restarted in another routine. The sleep fake adds up ticks, and hooks on it sample the banner
// while the routine is still under way. Field 0x444 of the process record carries the chosen
// announcement from the choosing routines to the banner routine.
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)

namespace {

const uint32_t kProc = process_record(4), kBanner = object_record(9);
constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
// Filled by a sleep hook, one entry a sleep. It outlives the fixture, so SetUp has to empty it.
std::vector<int16_t> g_y_at_sleep;

}  // namespace

// A new object, made the current object as its text says.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    // The routines reach the new banner through the owner field of the current process, so the
    // fake must set it as well as return the address.
    zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + proc::kOwner) = kBanner;
    fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = sx(kBanner);
}

namespace {

class Announcements : public testing::Test {
protected:
    // Also called inside loops to start a case afresh. It leaves the rest of guest memory alone,
    // so a test has to reset other values it changed.
    void SetUp() override {
        fakes().reset();
        g_y_at_sleep.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(kHealth1) = 100;
        m.hu(kHealth2) = 100;
    }
    std::string run(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) { return c.run_to_exit(f, args); }
    GameMemory m;
    Caller c{m};
};

TEST_F(Announcements, RefillValuesStopAtEachSidesTarget) {
    // The common value 120 is below the first side's 166, so that side takes 120; the second side
    // stops at its 100.
    m.w(kProc + 0x440) = 166;
    m.w(kProc + 0x444) = 100;
    m.w(kProc + 0x418) = 120;
    c.call(func_8002D788);
    EXPECT_EQ(m.hu(kHealth1), 120);
    EXPECT_EQ(m.hu(0x8014C3BC), 120);
    EXPECT_EQ(m.hu(kHealth2), 100);
    EXPECT_EQ(m.hu(0x8014C3C0), 100);
}

TEST_F(Announcements, TheRandomAnnouncement) {
    m.hu(0x80169C20) = 31;
    EXPECT_EQ(run(func_8002D810), "func_8005A69C");
    // One recorded call means that the routine ended before it slept or rolled.
    EXPECT_EQ(fakes().calls.size(), 1u);
    m.hu(0x80169C20) = 0;

    struct Case {
        uint16_t mode;
        uint32_t chance, roll;
    } cases[] = {{27, 160, 0x8000}, {3, 64, 0x8000}};
    // The mode decides the chance passed to the roll: 160 for mode 27 and 64 for mode 3. Both
    // rolls succeed and choose announcement 27, so that number does not come from the mode.
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x80257684) = k.mode;
        m.hu(0x8012C6A4) = 77;
        fakes().script("func_8006E50C", {k.roll});
        EXPECT_EQ(run(func_8002D810), "process_exec");
        EXPECT_EQ(fakes().calls_of("func_8005A570")[0].a[0], 278u);
        EXPECT_EQ(m.hu(kProc + 0x40C), 278);
        EXPECT_EQ(fakes().ticks, 19u);
        EXPECT_EQ(fakes().calls_of("func_8006E50C")[0].a[0], k.chance);
        EXPECT_EQ(m.w(kProc + 0x444), 27u);
        EXPECT_EQ(m.hu(0x80257734), 77);
        EXPECT_EQ(m.w(kProc + 0x08), 0x8002DA18u);  // restarted there on a fresh stack
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
    }
    SetUp();
    for (uint32_t i = 0; i < 6; ++i) {
        m.bu(0x800A5BB0 + i) = uint8_t(40 + i);
    }
    fakes().script("func_8006E50C", {0x4000});
    // The pick counts from 1: a result of 6 selects the byte at index 5, which is 45.
    fakes().script("func_8006E490", {6});
    EXPECT_EQ(run(func_8002D810), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8006E490")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 45u);
}

TEST_F(Announcements, NoBannerInState1OrWithoutHealth) {
    m.hu(kHealth2) = 0;
    EXPECT_EQ(run(func_8002D954, {5}), "func_8005A69C");
    // Health is back above zero, so the state alone must now stop the banner.
    m.hu(kHealth2) = 1;
    m.hu(0x80169924) = 1;
    EXPECT_EQ(run(func_8002D954, {5}), "func_8005A69C");
    EXPECT_EQ(run(func_8002D908), "func_8005A69C");
    EXPECT_EQ(run(func_8003010C), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("process_exec").empty());
    m.hu(0x80169924) = 2;
    // Just the low 16 bits are the announcement number, so 0x00010009 must end up as 9.
    m.w(kProc + 0x444) = 0x00010009;
    EXPECT_EQ(run(func_8002D908), "process_exec");
    EXPECT_EQ(m.w(kProc + 0x444), 9u);
    EXPECT_EQ(fakes().ticks, 19u);
}

TEST_F(Announcements, TheBannerSlidesInSoundsAndSlidesOut) {
    m.w(kProc + 0x444) = 33;
    m.hu(0x800F07F8 + 6) = 64;
    m.hu(0x800F07F8 + 4) = 20;
    std::vector<std::pair<int32_t, uint64_t>> speeds;
    // Samples the horizontal speed at each sleep: 6 ticks moving in, 32 standing still, then 16
    // moving out at the opposite speed.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { speeds.push_back({int32_t(m.w(kBanner + 0x0C)), 0}); });
    EXPECT_EQ(run(func_8002DA18), "func_8005A69C");
    EXPECT_EQ(m.hu(kProc + 0x40C), 271);
    EXPECT_EQ(m.h(kBanner + 0x14), 283);
    EXPECT_EQ(m.h(kBanner + 0x18), 172);
    EXPECT_EQ(m.h(kBanner + 0x1C), 100);
    EXPECT_EQ(m.h(kBanner + 0x28), 64);
    EXPECT_EQ(m.w(kBanner + 0x24) & 1, 1u);
    EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A78u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 33u);
    const auto sleeps = fakes().calls_of("func_8005A88C");
    ASSERT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(sleeps[0].a[0], 6u);
    EXPECT_EQ(sleeps[1].a[0], 32u);
    EXPECT_EQ(sleeps[2].a[0], 16u);
    EXPECT_EQ(speeds[0].first, -419430);
    EXPECT_EQ(speeds[1].first, 0);
    EXPECT_EQ(speeds[2].first, 419430);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A78u);
}

TEST_F(Announcements, TheSideBannerBlinksFor144Ticks) {
    for (uint32_t side : {1u, 2u}) {
        SetUp();
        m.w(kProc + 0x444) = side;
        // The banner record keeps its contents between the two sides, so the height left by the
        // first must be cleared.
        m.h(kBanner + 0x18) = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { g_y_at_sleep.push_back(m.h(kBanner + 0x18)); });
        EXPECT_EQ(run(func_8003010C), "func_8005A69C");
        EXPECT_EQ(m.hu(kBanner + 0x30), side == 1 ? 26 : 27);
        EXPECT_EQ(m.hu(kProc + 0x40C), side == 1 ? 26 : 27);
        EXPECT_EQ(m.h(kBanner + 0x14), side == 1 ? 116 : 172);
        EXPECT_EQ(m.h(kBanner + 0x18), 49);
        EXPECT_EQ(fakes().ticks, 144u);
        // The 24 sleeps add up to 144 ticks. The height alternates between 49 - 128 = -79 and 49,
        // starting hidden, so an even number of sleeps ends with the banner at 49.
        ASSERT_EQ(g_y_at_sleep.size(), 24u);
        EXPECT_EQ(g_y_at_sleep[0], 49 - 128);
        EXPECT_EQ(g_y_at_sleep[1], 49);
        EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 113u);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A70u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A70u);
    }
}

}  // namespace
