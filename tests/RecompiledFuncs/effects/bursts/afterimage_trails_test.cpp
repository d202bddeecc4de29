// Afterimage trails against fakes: copies while the fighter moves, their
// keys, levels and chain, the replacement of a side's running trail, and
// the long trail's copies that age out.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the two afterimage processes to their exit against fakes and checks the copies they make,
// mark and release. The copy maker is faked closely enough to take real records from a linked free
// list, so copy(k) is the k-th copy made and can be inspected after the run. Sleeps add up in
// fakes().ticks, which turns the timing of making and releasing into a sum that can be checked.
// The last test covers the helper that ends a side's running trail and the two functions that give
// its ids.
ZRV_FAKE(func_80002BC4)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kOwn = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
constexpr uint32_t kMeterBusy = 0x80169998;
constexpr uint32_t kClock = 0x8012C6A4;

// The faked copy maker is a free function and reaches the running test's memory through this
// pointer, which SetUp must set first.
GameMemory* memory = nullptr;

// The copy maker as its text says: the free list's head becomes the
// process's object.
extern "C" void func_8006DAF4(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DAF4", rdram, ctx);
    GameMemory& m = *memory;
    const uint32_t o = m.w(addr::kObjectFreeList);
    m.w(addr::kObjectFreeList) = m.w(o);
    m.w(o) = 0;
    // This replaces the process's own object, so the trail has to keep that one elsewhere; a test
    // finds it at +0x444.
    m.w(m.w(addr::kProcessCurrent) + 0x418) = o;
    fakes().leave("func_8006DAF4", ctx);
    ctx->r2 = sx(o);
}

class Trails : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        memory = &m;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x41C) = 0x80410000;
        m.w(0x80410000) = 8;  // a leading entry, skipped
        // The offset of the entry after the skipped one; added to the base 0x80400000 it gives the
        // 0x80400300 expected by the copy maker.
        m.w(0x8041000C) = 0x300;
        m.w(kOwn + 0x58) = 0x80400000;
        m.hu(kOwn + 0x30) = 2;
        m.hu(kOwn + 0x38) = 9;
        m.w(0x80169958) = addr::kProcessPool;  // the fighters' processes
        m.w(0x80169C08) = addr::kProcessPool + addr::kProcessSize;
        m.w(addr::kObjectFreeList) = kFree;
        // Each record's first word links to the next and the last holds 0, giving 40 copies to
        // draw from.
        for (uint32_t i = 0; i < 40; ++i) m.w(copy(i)) = i < 39 ? copy(i + 1) : 0;
    }
    // Holds as long as no copy is put back on the free list, which the faked release does not do.
    static uint32_t copy(uint32_t k) { return kFree + k * addr::kObjectSize; }
    std::vector<uint32_t> released() {
        std::vector<uint32_t> out;
        for (const FakeCall& c : fakes().calls_of("func_80001730")) out.push_back(c.a[0]);
        return out;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Trails, StillFighterMakesOneCopy) {
    EXPECT_EQ(c.run_to_exit(func_8002EE3C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8006DAF4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8006DAF4").at(0).a[0], 0x80400300u);
    EXPECT_EQ(fakes().calls_of("func_8006DAF4").at(0).a[1], 0x800BE4D8u);
    EXPECT_EQ(m.w(copy(0) + 4), 0u);
    EXPECT_EQ(m.h(copy(0) + 0x1C), 1);
    // 263 is the key of side 2's copies and 285 the id of its trail process; side 1 uses 262 and
    // 260.
    EXPECT_EQ(m.hu(copy(0) + 0x30), 263u);
    EXPECT_EQ(m.hu(copy(0) + 0x50), 0x8901u);
    EXPECT_EQ(released(), (std::vector<uint32_t>{copy(0)}));
    // The side's running trail ended, this process taking its id.
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 285u);
    EXPECT_EQ(fakes().calls_of("func_8006D45C").at(0).a[0], 263u);
    EXPECT_EQ(m.hu(kProc + 0x40C), 285u);
    EXPECT_EQ(m.w(kProc + 0x444), kOwn);
    // One copy costs 4 ticks when made and 2 when released.
    EXPECT_EQ(fakes().ticks, 4u + 2u);
}

TEST_F(Trails, MovingFighterMakesFiveFadingCopies) {
    // A nonzero word here is what makes the fighter count as moving.
    m.w(kOwn + 0x0C) = 0x10000;
    m.hu(kOwn + 0x38) = 3;
    // Read as an input at the start; the same word later holds the process's own object.
    m.w(kProc + 0x444) = 1;  // the variant palette
    m.hu(kOwn + 0x30) = 1;
    EXPECT_EQ(c.run_to_exit(func_8002EE3C), "func_8005A69C");
    const uint16_t levels[] = {0x8901, 0x9001, 0x9A01, 0xB001, 0xF001};
    for (uint32_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m.h(copy(k) + 0x1C), int16_t(k + 1));
        EXPECT_EQ(m.hu(copy(k) + 0x50), levels[k]);
        // Each copy links to the next newer one through +4, and the newest ends the chain with 0.
        EXPECT_EQ(m.w(copy(k) + 4), k < 4 ? copy(k + 1) : 0u);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(k).a[0], 0x800BB5D0u);
    }
    EXPECT_EQ(released(), (std::vector<uint32_t>{copy(0), copy(1), copy(2), copy(3), copy(4)}));
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 260u);
    EXPECT_EQ(fakes().ticks, 5u * 4u + 5u * 2u);
}

TEST_F(Trails, BusyMeterEndsTheShortTrailAtOnce) {
    m.hu(kMeterBusy + 2) = 1;
    EXPECT_EQ(c.run_to_exit(func_8002EE3C), "func_8005A69C");
    // The exit is the only call, so a running trail of the same side is left alone and nothing is
    // allocated.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A69C"}));
}

TEST_F(Trails, LongTrailCopiesAgeOut) {
    // Not busy at the start: nothing is made.
    m.w(kProc + 0x444) = 1;
    EXPECT_EQ(c.run_to_exit(func_80030934), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_8006DAF4").empty());
    EXPECT_TRUE(released().empty());

    // Busy for 40 ticks of a clock that counts ticks: a copy every 8.
    SetUp();
    m.w(kProc + 0x444) = 1;
    m.hu(kMeterBusy + 2) = 1;
    m.hu(kOwn + 0x40) = 17;
    // Each sleep advances the game clock by its length, and at 40 the busy flag drops, which is
    // what ends the trail.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* x) {
        m.hu(kClock) = uint16_t(m.hu(kClock) + uint32_t(x->r4));
        if (m.hu(kClock) >= 40) m.hu(kMeterBusy + 2) = 0;
    });
    EXPECT_EQ(c.run_to_exit(func_80030934), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8006DAF4").size(), 5u);  // at 0, 8, 16, 24, 32
    EXPECT_EQ(fakes().calls_of("func_80002BC4").at(0).a[1], 17u);
    // The clock value at which the copy was made: the third one dates from tick 16.
    EXPECT_EQ(m.hu(copy(2) + 0x42), 16u);
    EXPECT_EQ(m.hu(copy(2) + 0x50), 0x8001u);
    // Aged out at 16, 24 and 32 (more than 15 frames old), then the last two.
    EXPECT_EQ(released(), (std::vector<uint32_t>{copy(0), copy(1), copy(2), copy(3), copy(4)}));
    // 40 ticks of trailing, then 2 for each of the two copies left at the end.
    EXPECT_EQ(fakes().ticks, 40u + 2u * 2u);
}

TEST_F(Trails, EndingASidesTrail) {
    m.hu(kOwn + 0x30) = 1;
    c.call(func_80030D40, {kOwn});
    // The lookup finds no process, so nothing is ended and no copies are touched.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A614"}));
    // Now the lookup returns a process, and both the trail's id and its copies' key are passed on.
    fakes().script("func_8005A614", {kProc});
    c.call(func_80030D40, {kOwn});
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 260u);
    EXPECT_EQ(fakes().calls_of("func_8006D45C").at(0).a[0], 262u);
    EXPECT_EQ(c.call(func_8002F2B0, {kOwn}), 260u);
    EXPECT_EQ(c.call(func_8002F2D4, {kOwn}), 262u);
}

}  // namespace
