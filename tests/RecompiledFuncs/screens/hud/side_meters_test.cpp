// Side meters: the drawn value and its crop, the burst start and its
// block, and the burst process with the level raise and its end.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Follows a side's meter from its accumulated value to the burst that a full meter sets off.
// func_800039D0 copies the value, draws the image cropped to it and, once full and not blocked,
// empties the meter, marks the side busy and starts func_800037B8 as a process. That process
// raises the level for the length of its animation, puts it back and clears the busy mark. The
// replaced calls below imitate just enough of the engine for this loop to end.
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

// Each is a pair of halfwords indexed by side, so side 1 is at +2.
constexpr uint32_t kAcc = 0x801699BC, kDrawn = 0x801699B4, kBusy = 0x80169998;
constexpr uint32_t kBlock = 0x80169C62, kLevel = 0x80257694, kSprite = 0x80169960;
// A list of words ended by a zero word; the burst plays it until it reaches that zero.
constexpr uint32_t kScript = 0x800F0AB0;
std::vector<uint16_t> g_first_rows;
std::vector<uint16_t> g_busy_at_sleep;

}  // namespace

extern "C" void func_80085FA0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80085FA0", rdram, ctx);
    // The first source row tells how much of the image's top is cut off.
    g_first_rows.push_back(zrv::mem_hu(rdram, kSprite + 0x16));
    fakes().leave("func_80085FA0", ctx);
}
// The level store clamps to 0..9.
extern "C" void func_8003A9EC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003A9EC", rdram, ctx);
    // Read as signed, so a negative request is stored as 0 instead of 9.
    const int32_t v = int16_t(ctx->r4);
    zrv::mem_hu(rdram, kLevel) = uint16_t(v < 0 ? 0 : v > 9 ? 9 : v);
    fakes().leave("func_8003A9EC", ctx);
}
// One animation tick: the script moves one word on.
extern "C" void func_8000E184(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E184", rdram, ctx);
    const uint32_t p = zrv::mem_wu(rdram, addr::kProcessCurrent);
    // The real routine under test watches this pointer for the zero word; if it did not move, the
    // animation would never end.
    zrv::mem_wu(rdram, p + 0x41C) = zrv::mem_wu(rdram, p + 0x41C) + 4;
    fakes().leave("func_8000E184", ctx);
}

namespace {

class SideMeters : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_first_rows.clear();
        g_busy_at_sleep.clear();
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(SideMeters, TheDrawnValueFollowsAndCropsTheImage) {
    // The high byte counts rows out of 81: 0x50 is 80, so drawing starts at row 81 - 80 = 1. One
    // unit more, 0x5100, would be a full meter.
    m.h(kAcc + 2) = 0x50FF;
    c.call(func_800039D0, {1});
    EXPECT_EQ(m.h(kDrawn + 2), 0x50FF);
    EXPECT_EQ(g_first_rows, (std::vector<uint16_t>{1}));
    EXPECT_TRUE(fakes().calls_of("func_8005A380").empty());
    m.h(kAcc + 2) = 0xFF;  // below one row: not drawn
    c.call(func_800039D0, {1});
    EXPECT_EQ(g_first_rows.size(), 1u);
    m.hu(kBusy + 2) = 1;  // a burst runs: nothing
    m.h(kAcc + 2) = 0x3000;
    c.call(func_800039D0, {1});
    // The drawn value keeps 0xFF from the call before, which shows that a busy side does not even
    // follow its accumulator.
    EXPECT_EQ(m.h(kDrawn + 2), 0xFF);
}

TEST_F(SideMeters, AFullMeterWaitsForTheBlockThenBursts) {
    m.h(kAcc) = 0x5100;
    // While this is set a full meter is drawn whole, from row 0, on each pass without starting a
    // burst.
    m.hu(kBlock) = 1;
    for (int pass = 0; pass < 3; ++pass) {
        c.call(func_800039D0, {0});
    }
    EXPECT_EQ(g_first_rows, (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(m.hu(kBusy), 0);
    m.hu(kBlock) = 0;
    const uint32_t burst = process_record(5), helper = process_record(6);
    // Needed for the last pass only: process kind 55 is the burst and kind 56 its helper.
    fakes().script("func_8005A380", {burst});
    fakes().script("func_8002A820", {helper});
    m.w(addr::kPlayer1Object) = object_record(3);
    c.call(func_800039D0, {0});
    EXPECT_EQ(m.hu(kBusy), 1);
    // Both values are emptied in the same pass that starts the burst, so the meter cannot set off
    // a second one.
    EXPECT_EQ(m.h(kDrawn), 0);
    EXPECT_EQ(m.h(kAcc), 0);
    const auto created = fakes().calls_of("func_8005A380");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].a[0], 55u);
    EXPECT_EQ(created[0].a[1], 0x800037B8u);
    EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 56u);
    EXPECT_EQ(m.w(burst + 0x440), 0u);
    EXPECT_EQ(m.w(helper + 0x444), 0u);
    EXPECT_EQ(m.w(helper + 0x418), object_record(3));
    EXPECT_EQ(g_first_rows.size(), 3u);  // emptied: not drawn
    c.call(func_80003BA0);
    EXPECT_EQ(m.hu(kBusy), 0);
}

TEST_F(SideMeters, TheBurstRaisesTheLevelForItsAnimation) {
    const uint32_t proc = process_record(5), side_proc = process_record(7), object = object_record(4);
    m.w(addr::kProcessCurrent) = proc;
    m.w(proc + 0x440) = 1;
    m.w(0x80169C08) = side_proc;
    m.hu(kLevel) = 8;
    // Side 1's position, which must end up at +0x14 and +0x18 of the burst's object.
    m.h(0x801699C4 + 2) = 250;
    m.h(0x80169A20 + 2) = 30;
    for (uint32_t i = 0; i < 3; ++i) {
        m.w(kScript + 4 * i) = 0x100 + i;  // three frames, then the end
    }
    m.w(kScript + 12) = 0;
    fakes().script("func_8006DBC8", {object});
    fakes().script("func_80080538", {17});
    // Samples the busy mark at each sleep to show when it changes from 1 to 2.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { g_busy_at_sleep.push_back(m.hu(kBusy + 2)); });
    m.hu(object + 0x40) = 6;
    c.prepare();
    EXPECT_THROW(func_800037B8(m.rdram(), &c.ctx()), GuestExit);
    const auto levels = fakes().calls_of("func_8003A9EC");
    ASSERT_EQ(levels.size(), 2u);
    // The raise asks for 8 + 2 = 10 and the store clamps it to 9. The second call must give the
    // old 8 back; taking 2 off the stored value would leave 7.
    EXPECT_EQ(levels[0].a[0], 10u);  // stored as 9
    EXPECT_EQ(levels[1].a[0], 8u);
    EXPECT_EQ(m.hu(kLevel), 8);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 153u);
    // The script is started 7 times with 3 frames each, so 21 animation ticks.
    EXPECT_EQ(fakes().calls_of("func_8000E13C").size(), 7u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 21u);
    EXPECT_EQ(fakes().ticks, 21u + 15u);
    // 21 sleeps of one tick and a last one of 15, during which the mark is 2.
    ASSERT_EQ(g_busy_at_sleep.size(), 22u);
    EXPECT_EQ(g_busy_at_sleep[0], 1);
    EXPECT_EQ(g_busy_at_sleep[21], 2);
    EXPECT_EQ(m.hu(kBusy + 2), 0);
    EXPECT_EQ(m.w(object + 0x0C), 734003u);
    EXPECT_EQ(m.h(object + 0x14), 250);
    EXPECT_EQ(m.h(object + 0x18), 30);
    EXPECT_EQ(m.hu(object + 0x30), 0x201);
    EXPECT_EQ(m.hu(object + 0x52), 17);
    EXPECT_EQ(m.w(object + 0x24) & 1, 1u);
    const auto dbc8 = fakes().calls_of("func_8006DBC8")[0];
    EXPECT_EQ(dbc8.a[0], 0x800F0ACCu);
    EXPECT_EQ(dbc8.stack[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], object);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A78u);
    // A side process with bit 0 of +0x3FA set keeps the level.
    fakes().reset();
    m.hu(side_proc + 0x3FA) = 1;
    m.w(proc + 0x440) = 1;
    fakes().script("func_8006DBC8", {object});
    c.prepare();
    EXPECT_THROW(func_800037B8(m.rdram(), &c.ctx()), GuestExit);
    // One store call instead of the two of a full raise and return.
    EXPECT_EQ(fakes().calls_of("func_8003A9EC").size(), 1u);
}

}  // namespace
