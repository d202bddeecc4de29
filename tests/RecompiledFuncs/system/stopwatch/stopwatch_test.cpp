// The stopwatch: start, stop, extra time, reset and its request, the time
// word, and the average with its conversions and rounding.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>

#include "call.h"
#include "fakes.h"
#include "fake_clock.h"
#include "recompiled/funcs.h"
#include "guestmem/guest_memory.h"
#include "zrv/forms.h"

using namespace kit;

namespace {

constexpr uint32_t kWatch = 0x80400000, kRate = 0x800F7D50, kUnit = 0x800F9750;
constexpr uint32_t kRunning = 1, kResetPending = 2;

// An alias for the fake clock's time, so moving it forward is what makes time pass for the
// stopwatch.
uint64_t& g_now = g_fake_now;
double g_converted = 0;  // f12 of the last conversion
int g_mode_seen = -1;    // the rounding mode the conversion was called in

}  // namespace

// The library's double to unsigned 64-bit: saves the mode, truncates,
// restores the mode.
extern "C" void func_80096208(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80096208", rdram, ctx);
    g_converted = ctx->f12.d;
    g_mode_seen = get_cop1_cs();
    const int saved = get_cop1_cs();
    // Mode 1 of the MIPS floating-point control register rounds toward zero, so the nearbyint
    // below truncates whatever mode the caller had.
    set_cop1_cs(1);
    const double t = std::nearbyint(ctx->f12.d);
    // Negative values, NaN and anything from 2^63 up all answer all ones. The range test comes
    // first because converting such a double to an integer is undefined in C++.
    const uint64_t v = t >= 0 && t < 9223372036854775808.0 ? uint64_t(t) : ~0ull;
    set_cop1_cs(uint32_t(saved));
    fakes().leave("func_80096208", ctx);
    // A 64-bit result comes back in two registers, the high word in r2 and the low word in r3,
    // each sign-extended to the full register.
    ctx->r2 = gpr(int64_t(int32_t(v >> 32)));
    ctx->r3 = gpr(int64_t(int32_t(v)));
}

namespace {

// A copy of the 32-byte record in guest memory: three 64-bit times at offsets 0, 8 and 16, then
// the count at 0x18 and the flags at 0x1C.
struct Watch {
    uint64_t start, total, extra;
    uint32_t stops, flags;
    bool operator==(const Watch&) const = default;
};

class Stopwatch : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The time is above 32 bits, so code that lost the high word would fail the checks on the
        // start.
        g_now = 0x2'0000'1000ull;
        set(Watch{0, 0, 0, 0, 0});
        zrv::store_u64(m.rdram(), kRate, 46875000);
        set_unit(1.0);
    }
    // The rounding mode belongs to the thread, not to the fixture, so it would otherwise carry
    // over into the next test.
    void TearDown() override { std::fesetround(FE_TONEAREST); }

    void set(const Watch& w) const {
        zrv::store_u64(m.rdram(), kWatch, w.start);
        zrv::store_u64(m.rdram(), kWatch + 8, w.total);
        zrv::store_u64(m.rdram(), kWatch + 16, w.extra);
        m.w(kWatch + 0x18) = w.stops;
        m.w(kWatch + 0x1C) = w.flags;
    }
    Watch get() const {
        return {zrv::load_u64(m.rdram(), kWatch), zrv::load_u64(m.rdram(), kWatch + 8),
                zrv::load_u64(m.rdram(), kWatch + 16), m.w(kWatch + 0x18), m.w(kWatch + 0x1C)};
    }
    void set_unit(double d) const {
        uint64_t u;
        // The double is stored by its bit pattern; a plain conversion to an integer would store
        // its value instead.
        std::memcpy(&u, &d, 8);
        zrv::store_u64(m.rdram(), kUnit, u);
    }
    void call(zrv_func_t* f) { caller.call(f, {kWatch}); }
    double average() {
        // A value the average cannot return here is planted first, so a routine that left the
        // result register unset would be noticed.
        caller.ctx().f0.d = -1;
        call(func_80086548);
        return caller.ctx().f0.d;
    }

    GameMemory m;
    Caller caller{m};
};

TEST_F(Stopwatch, StartThenStopAHundredUnitsLater) {
    const uint64_t t0 = g_now;
    call(func_80086324);
    EXPECT_EQ(get(), (Watch{t0, 0, 0, 0, kRunning}));
    g_now += 100;
    call(func_80086390);
    EXPECT_EQ(get(), (Watch{t0, 100, 0, 1, 0}));
}

TEST_F(Stopwatch, StopAddsTheExtraTimeAndWraps) {
    set(Watch{g_now - 10, ~0ull - 4, 7, 3, kRunning});
    call(func_80086390);
    // The total is 2^64 - 5. Adding the 10 units since the start and the 7 extra ones gives 12
    // after the wrap, and the extra time is used up.
    EXPECT_EQ(get(), (Watch{g_now - 10, 12, 0, 4, 0})) << "the 64-bit sum wraps";
}

TEST_F(Stopwatch, StopWhenNotRunningChangesNothingButAPendingReset) {
    const Watch stopped{5, 50, 6, 2, 0};
    set(stopped);
    call(func_80086390);
    EXPECT_EQ(get(), stopped);
    // A stopwatch that is not running does not even read the clock.
    EXPECT_TRUE(fakes().calls_of("osGetTime_zrv").empty());
    set(Watch{5, 50, 6, 2, kResetPending});
    call(func_80086390);
    EXPECT_EQ(get(), (Watch{5, 0, 0, 0, 0}));
}

TEST_F(Stopwatch, ResetRequestWaitsForTheStopWhileRunning) {
    set(Watch{g_now, 500, 0, 4, kRunning});
    call(func_800862D0);
    EXPECT_EQ(get(), (Watch{g_now, 500, 0, 4, kRunning | kResetPending}));
    g_now += 30;
    call(func_80086390);
    // The reset is carried out before the running span is added: the old 500 and 4 stops are
    // dropped, and the 30 units just measured count as the first stop. In the other order this
    // span would be lost.
    EXPECT_EQ(get(), (Watch{g_now - 30, 30, 0, 1, 0}));
    set(Watch{9, 500, 8, 4, 0});
    call(func_800862D0);
    EXPECT_EQ(get(), (Watch{9, 0, 0, 0, 0})) << "stopped: reset at once";
}

TEST_F(Stopwatch, ResetKeepsTheRunningFlagAndStart) {
    set(Watch{77, 500, 8, 4, kRunning | kResetPending | 0x10});
    call(func_80086628);
    // Only the request bit is cleared. The unrelated bit 0x10 shows that the flags are masked and
    // not overwritten.
    EXPECT_EQ(get(), (Watch{77, 0, 0, 0, kRunning | 0x10}));
}

TEST_F(Stopwatch, ExtraTimeAndRestartingARunningStopwatch) {
    set(Watch{g_now - 40, 0, 5, 0, kRunning});
    // Adds the time since the start to the extra time, 5 + 40 = 45, and does nothing on a stopped
    // stopwatch, as the last part of this test shows.
    call(func_80086478);
    EXPECT_EQ(get(), (Watch{g_now - 40, 0, 45, 0, kRunning})) << "the start stays";
    call(func_80086324);
    EXPECT_EQ(get(), (Watch{g_now, 0, 0, 0, kRunning})) << "a new start discards the extra time";
    set(Watch{1, 0, 5, 0, 0});
    call(func_80086478);
    call(func_80086324);
    EXPECT_EQ(get(), (Watch{g_now, 0, 5, 0, kRunning})) << "stopped: the extra time stays";
}

TEST_F(Stopwatch, TimeWord) {
    call(func_80086508);
    EXPECT_EQ(zrv::load_u64(m.rdram(), kWatch), g_now);
}

TEST_F(Stopwatch, AverageWithoutStopsIsZero) {
    set(Watch{0, 1000, 0, 0, 0});
    // A rate of 0 would be a division by zero if the routine got that far, so the count must be
    // tested first.
    zrv::store_u64(m.rdram(), kRate, 0);
    EXPECT_EQ(average(), 0.0);
    EXPECT_EQ(fakes().calls.size(), 0u) << "no conversion, no use of the rate";
}

// total / stops is truncated by the library's conversion, in whatever mode
// the caller runs; the stopwatch itself leaves the mode alone.
TEST_F(Stopwatch, AverageTruncatesThroughTheLibraryAndKeepsTheMode) {
    // The average is truncated to whole units, multiplied by 10^9, divided by the rate as an
    // integer, and only then divided by the unit. In the first row 3.5 becomes 3, then 64, then
    // 32. Multiplying first matters: 10^9 / 46875000 alone truncates to 21 and would give 63. In
    // the third row 2 x 10^9 / 46875000 = 42.67 is cut to 42.
    struct Case {
        uint64_t total;
        uint32_t stops;
        double unit;
        double converted;
        double expected;
    } cases[] = {
        {7, 2, 2.0, 3.5, 32.0},                  // 3 x 10^9 / 46875000 = 64
        {46875000ull * 3, 1, 1000.0, 140625000.0, 3000000.0},
        {1ull << 32, 0x80000000u, 1.0, 2.0, 42.0},  // the count taken as unsigned
        // 2^64 after the conversion: the library answers all ones; the product wraps.
        {~0ull, 1, 1.0, 18446744073709551616.0, double(~0ull * 1000000000ull / 46875000ull)},
    };
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
        for (const Case& c : cases) {
            if (c.total == ~0ull && mode != FE_TONEAREST) {
                continue;  // the total's own conversion rounds in the caller's mode as well
            }
            set(Watch{0, c.total, 0, c.stops, 0});
            set_unit(c.unit);
            // Set last, just before the call, so the preparation above does not run in the changed
            // mode.
            std::fesetround(mode);
            const double got = average();
            EXPECT_EQ(std::fegetround(), mode);
            // Read while the case's mode is still set: the conversion must have been entered in
            // that same mode, with no switch by the stopwatch beforehand.
            EXPECT_EQ(g_mode_seen, get_cop1_cs());
            EXPECT_EQ(g_converted, c.converted);
            EXPECT_EQ(got, c.expected) << c.total;
            std::fesetround(FE_TONEAREST);
        }
    }
}

}  // namespace
