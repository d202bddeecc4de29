// The screen flash, the two view shakes and the spark process against
// fakes of the scheduler, the object calls and the palette calls.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks short effects whose results are mostly visible only while the process sleeps, so hooks on
// the faked sleep func_8005A88C sample or change guest memory at that moment. The fixture makes
// kProc the current process with kObject as its object, and the faked maker func_8006DA14 swaps in
// kSpark. Routines that end their process are run up to func_8005A69C, while the flash itself is
// also called as a plain function that returns. Tests that loop over cases reset the fakes and
// restore the memory that a previous pass changed.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

constexpr uint32_t kProc = 0x8012D328;
// The record right after kProc, 0x450 on. The watching shake gets its address through +0x440.
constexpr uint32_t kWatched = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kSpark = 0x80391000;
constexpr uint32_t kFade = 0x8025772A;
constexpr uint32_t kWhite = 0x8012C67C;
constexpr uint32_t kViewY = 0x8015D690;
constexpr uint32_t kFollower = 0x801698F4;
constexpr uint32_t kPalettes = 0x800A5490;

class Flashes : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        // The object maker makes the spark the current object.
        fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kSpark; });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Flashes, FlashIsWhiteForSixTicksAndAFlashInsideAFlashLeavesWhite) {
    // Any colour other than white will do, so that putting it back can be told from leaving white
    // behind.
    m.hu(kFade) = 0x1234;
    std::vector<std::pair<uint16_t, uint16_t>> seen;
    uint32_t kept = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        seen.push_back({m.hu(kFade), m.hu(kWhite)});
        kept = uint32_t(ctx->r16);  // the process switch saves s0 in the process block
    });
    c.call(func_8002FDD4);
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(kept, 0x1234u) << "the kept colour is in guest state across the sleep";
    // One sleep call covers the six ticks, so the hook samples the flash once.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(uint16_t(0xFFFF), uint16_t(1)));
    EXPECT_EQ(m.hu(kFade), 0x1234);
    EXPECT_EQ(m.hu(kWhite), 0);

    // A second flash that starts while the first one runs finds white and
    // keeps it: after both, the fill stays white.
    m.hu(kFade) = 0xFFFF;
    m.hu(kWhite) = 1;
    // Replaces the sampling hook, which would otherwise go on adding to seen.
    fakes().on("func_8005A88C", [](uint8_t*, zrv_context*) {});
    c.call(func_8002FDD4);
    EXPECT_EQ(m.hu(kFade), 0xFFFF);
    // The flag is cleared even though it was 1 on entry. Unlike the colour, it is not kept and put
    // back.
    EXPECT_EQ(m.hu(kWhite), 0);
}

TEST_F(Flashes, FlashRoutineEndsItsProcess) {
    EXPECT_EQ(c.run_to_exit(func_8002FDAC), "func_8005A69C");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", "func_8005A69C"}));
}

TEST_F(Flashes, SparkSitsAtThePackedOffsetInTheKindsPalette) {
    // The high half of offset is added to y and the low half to x, both signed. From the object at
    // (100, 150), 0x00180000 gives y = 174 and 0xFFF0FFF0 gives (84, 134).
    struct Case {
        uint32_t offset;
        uint16_t kind;
        int16_t x, y;
        uint32_t palette;  // 0: keeps its own
    } cases[] = {
        {0x00180000, 3, 100, 174, 0x80123003},
        {0x00000010, 40, 116, 150, 0x80123000},   // kind 32 and above: entry 0
        {0xFFF0FFF0, 31, 84, 134, 0x80123031},   // both halves negative
        {0x00200000, 5, 100, 182, 0},             // the own-palette value
    };
    // The last two hex digits of an entry read as the kind in decimal: kind 31 holds 0x80123031. A
    // wrong index then shows in the address itself.
    for (uint32_t k = 0; k < 32; ++k) {
        m.w(kPalettes + 4 * k) = 0x80123000 + (k / 10) * 16 + k % 10;
    }
    // Kind 5 gets the one value that stands for the object's own palette. It is still stored at
    // +0x420, but func_8006D5DC must not be called.
    m.w(kPalettes + 4 * 5) = 0x800B9998;
    for (const Case& t : cases) {
        fakes().reset();
        // reset() drops the maker's hook, so it is installed again for each case.
        fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = kSpark; });
        // The previous case left the spark as the process's object. The routine must start from
        // kObject, whose position and kind it reads.
        m.w(kProc + 0x418) = kObject;
        m.w(kProc + 0x440) = t.offset;
        m.h(kObject + 0x14) = 100;
        m.h(kObject + 0x18) = 150;
        m.hu(kObject + 0x38) = t.kind;
        // An arbitrary mark that must come back as the argument of func_80002C14.
        m.hu(kSpark + 0x40) = 7;
        EXPECT_EQ(c.run_to_exit(func_8002FFDC), "func_8005A69C");
        EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB5ECu);
        EXPECT_EQ(m.h(kSpark + 0x14), t.x) << std::hex << t.offset;
        EXPECT_EQ(m.h(kSpark + 0x18), t.y) << std::hex << t.offset;
        EXPECT_EQ(m.h(kSpark + 0x1C), 100);
        const uint32_t expected = t.palette ? t.palette : 0x800B9998;
        EXPECT_EQ(m.w(kProc + 0x420), expected);
        std::vector<std::string> order{"func_8006DA14", "func_8000126C"};
        if (t.palette) {
            order.push_back("func_8006D5DC");
            EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], t.palette);
            EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[1], kSpark);
        }
        for (const char* n : {"func_8000DB98", "func_80002C14", "func_80001730", "func_8005A69C"}) {
            order.push_back(n);
        }
        // The whole call order is compared, so an extra call fails as well as a missing one. The
        // palette call has its place between func_8000126C and func_8000DB98.
        EXPECT_EQ(fakes().names(), order);
        EXPECT_EQ(fakes().calls_of("func_8006DA14")[0].a[0], 0x800DC324u);
        EXPECT_EQ(fakes().calls_of("func_8006DA14")[0].a[1], 0u);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A70u);
        EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 5u);
        EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 7u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kSpark);
    }
}

TEST_F(Flashes, ShakeOf259MovesBothHalfwordsTenTimesAndEndsWhereItStarted) {
    m.h(kViewY) = 20;
    m.h(kFollower) = -3;
    std::vector<int16_t> view, follower;
    // The hook sees the halfwords as they stand during a sleep, which is what a frame would show.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        view.push_back(m.h(kViewY));
        follower.push_back(m.h(kFollower));
    });
    EXPECT_EQ(c.run_to_exit(func_8002F6F0), "func_8005A69C");
    // Ten sleeps of 3 ticks. Moves of -6 and +6 alternate, so the even count brings 20 and -3
    // back.
    EXPECT_EQ(fakes().ticks, 30u);
    EXPECT_EQ(view, (std::vector<int16_t>{14, 20, 14, 20, 14, 20, 14, 20, 14, 20}));
    EXPECT_EQ(follower, (std::vector<int16_t>{-9, -3, -9, -3, -9, -3, -9, -3, -9, -3}));
}

TEST_F(Flashes, WatchingShakeStopsAfterTheFirstSleepOutsideState4) {
    // One, two and five sleeps cover an early stop and both an odd and an even number of moves.
    for (int sleeps : {1, 2, 5}) {
        fakes().reset();
        m.h(kViewY) = 0;
        m.h(kFollower) = 0;
        m.w(kProc + 0x440) = kWatched;
        m.hu(kWatched + 0x414) = 4;
        int n = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // The state changes during the chosen sleep, so the routine can notice it only on
            // waking. That sleep still counts in full, giving 3, 6 and 15 ticks.
            if (++n == sleeps) {
                m.hu(kWatched + 0x414) = 3;
            }
        });
        EXPECT_EQ(c.run_to_exit(func_8002FD24), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, 3u * sleeps);
        // The move is not undone on leaving: after an odd number of sleeps the view stays at -6,
        // after an even number it is back at 0.
        EXPECT_EQ(m.h(kViewY), sleeps % 2 ? -6 : 0) << sleeps;
        // The follower halfword stays untouched in this shake, unlike in the one of 30 ticks
        // above.
        EXPECT_EQ(m.h(kFollower), 0);
    }
}

}  // namespace
