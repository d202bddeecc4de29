// The nesting lock on the real (empty) interrupt routines, the ROM stream,
// the hooks, the rate arithmetic, the byte copies and the body-less routines.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The game's blocking cartridge read (it reports a short read here).
ZRV_FAKE(func_80088714)
// Callees of the kept OS routines, not reached here.
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)
ZRV_FAKE(data_hook)
ZRV_FAKE(loader_hook)

namespace {

// The stream record at kStream is two words: the start address given at open, then the read
// cursor.
constexpr uint32_t kLockCount = 0x800F7B84, kLockSaved = 0x802AFF40, kStream = 0x802AFF28;
constexpr uint32_t kDataHookAddress = 0x80370100, kLoaderHookAddress = 0x80370200;

class DriverUtils : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kDataHookAddress), data_hook);
        zrv::overlays::add_loaded_function(int32_t(kLoaderHookAddress), loader_hook);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(DriverUtils, NestedLockKeepsTheOutermostValueAndRestoresItOnce) {
    const uint32_t v0_on_entry[] = {0x1234, 0x5678, 0x9ABC};
    for (uint32_t v : v0_on_entry) {
        // The empty interrupt routine leaves v0 alone, so what is put there now is what the lock
        // takes for the previous interrupt state. A different value for each level shows which one
        // was kept.
        c.ctx().r2 = sx(v);
        c.call(func_8008F3DC);
    }
    EXPECT_EQ(m.w(kLockCount), 3u);
    EXPECT_EQ(m.w(kLockSaved), 0x1234u);
    // The empty restore routine changes no register: a0 shows whether the
    // leave handed the kept value to it.
    for (uint32_t count = 3; count >= 1; --count) {
        c.ctx().r4 = sx(0xAAAA);
        // Run on the context directly, so that a0 goes in with the marker just set.
        func_8008F41C(m.rdram(), &c.ctx());
        EXPECT_EQ(m.w(kLockCount), count - 1);
        EXPECT_EQ(uint32_t(c.ctx().r4), count == 1 ? 0x1234u : 0xAAAAu) << "leave at count " << count;
    }
}

TEST_F(DriverUtils, RomStreamReadsSeeksAndTells) {
    EXPECT_EQ(c.call(func_8008F58C, {0x00B00000}), kStream);
    // Other tests replace these routines with fakes that have fixed answers; comparing those with
    // the real routine here keeps the two from drifting apart.
    EXPECT_EQ(fixed_result("func_8008F58C")->v0, kStream) << "the fakes' answer";
    EXPECT_EQ(fixed_result("func_8008F5F4")->v0, 0u) << "the fakes' answer";
    EXPECT_EQ(m.w(kStream), 0x00B00000u);
    EXPECT_EQ(m.w(kStream + 4), 0x00B00000u);
    // The read answers the count asked for, whatever the cartridge read did.
    fakes().script("func_80088714", {0});
    EXPECT_EQ(c.call(func_8008F5A0, {0x80500000, 0x40, kStream}), 0x40u);
    ASSERT_EQ(fakes().calls.size(), 1u);
    const FakeCall& read = fakes().calls[0];
    EXPECT_EQ(read.a[0], 0x00B00000u);
    EXPECT_EQ(read.a[1], 0x80500000u);
    EXPECT_EQ(read.a[2], 0x40u);
    EXPECT_EQ(c.call(func_8008F630, {kStream}), 0x00B00040u);

    struct Case {
        uint32_t offset, origin, cursor;
    };
    // The cases build on each other. Origin 0 counts from the start, origin 1 from the cursor
    // (0x10 + 8 = 0x18, later 0x18 - 8 = 0x10), and origin 2 leaves the cursor where it was.
    const Case cases[] = {{0x10, 0, 0x00B00010}, {0x08, 1, 0x00B00018}, {0x1000, 2, 0x00B00018},
                          {uint32_t(-8), 1, 0x00B00010}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.call(func_8008F5F4, {kStream, k.offset, k.origin}), 0u);
        EXPECT_EQ(m.w(kStream + 4), k.cursor) << "origin " << k.origin;
    }
    EXPECT_EQ(m.w(kStream), 0x00B00000u);
    EXPECT_EQ(c.call(func_8008F650, {0}), 0x802AFF30u);
}

TEST_F(DriverUtils, HooksPassTheirArgumentsOn) {
    m.w(0x802AFF38) = 0;
    m.w(0x802AFF3C) = 0;
    c.call(func_8008F31C, {1, 2, 3, 4});
    // With no hook installed the loader call answers -1, while the data call simply returns.
    EXPECT_EQ(c.call(func_8008F354, {1, 2, 3, 4}, {5}), 0xFFFFFFFFu);
    EXPECT_TRUE(fakes().calls.empty());

    c.call(func_8008F310, {kDataHookAddress});
    c.call(func_8008F348, {kLoaderHookAddress});
    EXPECT_EQ(m.w(0x802AFF38), kDataHookAddress);
    EXPECT_EQ(m.w(0x802AFF3C), kLoaderHookAddress);
    c.call(func_8008F31C, {0x800F9774, 7, 8, 9});
    // The same -1 is the answer without a hook, so it is the recorded call below that proves the
    // hook ran.
    fakes().script("loader_hook", {0xFFFFFFFF});
    EXPECT_EQ(c.call(func_8008F354, {0x1201, 0x00C00000, 0x38, 0x80500000}, {0x400}), 0xFFFFFFFFu);
    ASSERT_EQ(fakes().calls.size(), 2u);
    const FakeCall& data = fakes().calls[0];
    EXPECT_EQ(data.name, "data_hook");
    EXPECT_EQ(data.a[0], 0x800F9774u);
    EXPECT_EQ(data.a[3], 9u);
    const FakeCall& loader = fakes().calls[1];
    EXPECT_EQ(loader.a[0], 0x01u) << "the loader kind is cut to its low byte";
    EXPECT_EQ(loader.a[1], 0x00C00000u);
    EXPECT_EQ(loader.a[2], 0x38u);
    EXPECT_EQ(loader.a[3], 0x80500000u);
    EXPECT_EQ(loader.stack[0], 0x400u) << "the fifth argument";
}

TEST_F(DriverUtils, RateKeepsTheOrderAndWidthsOfItsArithmetic) {
    // A factor's high halfword is ignored; a negative low halfword makes a
    // two's-complement product that the unsigned divisions take as it is.
    const uint32_t negative = uint32_t((uint64_t(-120 * 65536LL * 120)) / 60 / 120);
    struct Case {
        uint32_t divisor, timebase, tempo, rate;
    };
    // 96 * 150 equals 120 * 120, hence the same rate. 0x10078 and 0x20078 both count as 0x78 =
    // 120, and 0xFF88 is -120. In the last case 5242880 / 120 = 43690.67 is cut to 43690.
    const Case cases[] = {
        {120, 120, 120, 131072}, {120, 96, 150, 131072}, {120, 0x10078, 0x20078, 131072},
        {120, 120, 0xFF88, negative}, {120, 48, 100, 43690},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.call(func_8008F464, {k.divisor, k.timebase, k.tempo}), k.rate)
            << k.timebase << " " << k.tempo;
    }
    EXPECT_EQ(c.call(func_8008F45C), 120u);
    EXPECT_EQ(fixed_result("func_8008F45C")->v0, 120u) << "the fakes' answer";
}

TEST_F(DriverUtils, ByteCopiesGoForwardAndLeaveA2AtMinusOne) {
    for (zrv_func_t* copy : {func_8008ED60, func_8008F680}) {
        // With 5 the sixth byte must stay 0, and with 0 nothing may be written. The count register
        // ends at -1 in both cases, because it is decremented once more after reaching zero.
        for (uint32_t n : {0u, 5u}) {
            for (uint32_t i = 0; i < 6; ++i) {
                m.bu(0x80500000 + i) = uint8_t(0x10 + i);
                m.bu(0x80500100 + i) = 0;
            }
            EXPECT_EQ(c.call(copy, {0x80500100, 0x80500000, n}), 0u);
            EXPECT_EQ(uint32_t(c.ctx().r6), 0xFFFFFFFFu);
            for (uint32_t i = 0; i < 6; ++i) {
                EXPECT_EQ(m.bu(0x80500100 + i), i < n ? 0x10 + i : 0) << "byte " << i << " of " << n;
            }
        }
    }
}

TEST_F(DriverUtils, BodylessRoutinesAnswerTheirFixedValues) {
    struct Case {
        zrv_func_t* func;
        uint32_t v0;
    };
    const Case cases[] = {{func_8008F3AC, 0}, {func_8008F580, 1}, {func_8008F644, 1}, {func_8008F660, 0},
                          {func_8008ED90, 0x77}, {func_8008F3B8, 0x77}, {func_8008F678, 0x77},
                          {func_8008F39C, 0x77}, {func_8008F3A4, 0x77}, {func_8008F63C, 0x77}};
    for (const Case& k : cases) {
        // A marker in v0 tells the routines that set an answer from those that leave the register
        // alone: the latter appear to answer 0x77.
        c.ctx().r2 = 0x77;
        EXPECT_EQ(c.call(k.func, {0x100}), k.v0);
    }
    EXPECT_EQ(fixed_result("func_8008F3AC")->v0, 0u) << "the fakes' answer";
}

}  // namespace
