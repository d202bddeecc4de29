// The side countdown screen: nothing without a side in state 2, 96 ticks a
// digit, hurried digits, restarts by request (three at most) and by a
// change of the watched count (any number), the list split with and
// without its object of sort key 100, and the helpers.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006EE58)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_80004650)
ZRV_FAKE(func_80004614)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006DFC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80031578)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DF8C)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0;
constexpr uint32_t kWatched = 0x8016991C, kRestart = 0x8025760C, kInput = 0x8014C374;
const uint32_t kProc = process_record(1), kDigit = object_record(2), kCycler = process_record(3);
std::function<void(uint64_t)> g_on_tick;  // after each tick slept, the tick count
uint64_t g_ticks = 0;

}  // namespace

// Sleeps a0 ticks (0 counts as 65536); the main loop calls the frame
// routine once a tick.
extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A88C", rdram, ctx);
    const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
    for (uint32_t i = 0; i < (n == 0 ? 0x10000 : n); ++i) {
        ++g_ticks;
        if (zrv::mem_wu(rdram, 0x8015D638) == 0x800312E4) {
            func_800312E4(rdram, ctx);
        }
        if (g_on_tick) {
            g_on_tick(g_ticks);
        }
    }
    if (g_ticks > 100000) {
        throw TickBudgetExceeded{g_ticks};
    }
    fakes().leave("func_8005A88C", ctx);
}

namespace {

class Countdown : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_on_tick = nullptr;
        g_ticks = 0;
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(kState1) = 2;
        m.hu(kState2) = 1;
        fakes().script("func_80001208", {kDigit});
        fakes().script("func_8005A380", {kCycler});
        // Lists 0xAC8 and 0xAC0 with their object of sort key 100 second.
        write_object_list(m, 0x80156AC8, {object_record(10), object_record(11), object_record(12)});
        write_object_list(m, 0x80156AC0, {object_record(20), object_record(21)});
        m.hu(object_record(11) + 0x1C) = 100;
        m.hu(object_record(21) + 0x1C) = 100;
    }
    // Digits shown on the countdown digit, with the tick count when shown.
    std::vector<std::pair<uint32_t, uint64_t>> digits() {
        return shown_;
    }
    void run() {
        fakes().on("func_80031578", [this](uint8_t* rdram, zrv_context* ctx) {
            if (uint32_t(ctx->r5) == kDigit) {
                shown_.push_back({uint32_t(ctx->r4), g_ticks});
            }
        });
        c.call(func_80030DA0);
    }
    GameMemory m;
    Caller c{m};
    std::vector<std::pair<uint32_t, uint64_t>> shown_;
};

TEST_F(Countdown, NoSideInState2ReturnsAtOnce) {
    m.hu(kState1) = 1;
    m.hu(kState2) = 0;
    m.hu(0x802576C0) = 7;
    c.call(func_80030DA0);
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(m.hu(0x802576C0), 7);
    EXPECT_EQ(g_ticks, 0u);
}

TEST_F(Countdown, EachDigitStays96TicksWhenNobodyPresses) {
    m.hu(0x802576C0) = 7;
    run();
    const auto d = digits();
    ASSERT_EQ(d.size(), 11u);  // 9 as the digit is made, then 9 down to 0
    for (uint32_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(d[i].first, 10 - i);
    }
    for (uint32_t i = 2; i <= 10; ++i) {
        EXPECT_EQ(d[i].second - d[i - 1].second, 96u) << i;
    }
    EXPECT_EQ(d[1].second, 4u + 68 + 32);
    EXPECT_EQ(g_ticks, 4u + 68 + 32 + 10 * 96);
    EXPECT_EQ(m.hu(kState1), 0);  // the side is reset at the end
    EXPECT_EQ(m.hu(0x802576C0), 0);
    EXPECT_EQ(m.hu(kState2), 1);
    EXPECT_EQ(m.w(kProc + 0x3CC), kDigit);
    EXPECT_EQ(m.w(kCycler + 0x444), 0x800B4198u);
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 626u);
    EXPECT_EQ(fakes().calls_of("func_800090CC")[0].a[0], 0x803F0FE8u);
}

TEST_F(Countdown, AnInputHurriesADigitToEightMoreTicks) {
    m.hu(kInput) = 0x0004;
    run();
    const auto d = digits();
    ASSERT_EQ(d.size(), 11u);
    for (uint32_t i = 2; i <= 10; ++i) {
        EXPECT_EQ(d[i].second - d[i - 1].second, 2u + 8u) << i;
    }
}

TEST_F(Countdown, RestartsByRequestAtMostThreeTimesByTheCountAlways) {
    struct Case {
        bool request;
        int restarts_asked, restarts_done;
    } cases[] = {{true, 5, 3}, {false, 5, 5}};
    for (const Case& k : cases) {
        SetUp();
        shown_.clear();
        int asked = 0;
        size_t fired_at = 0;  // once per showing of the digit 5
        g_on_tick = [&](uint64_t) {
            if (shown_.empty() || shown_.back().first != 5 || shown_.size() == fired_at || asked >= k.restarts_asked) {
                return;
            }
            fired_at = shown_.size();
            ++asked;
            if (k.request) {
                m.hu(kRestart) = 1;  // the count stays: the request alone restarts
            } else {
                m.hu(kWatched) = uint16_t(asked);
            }
        };
        run();
        int nines = 0;
        for (const auto& s : shown_) {
            nines += s.first == 9 ? 1 : 0;
        }
        EXPECT_EQ(nines - 2, k.restarts_done) << (k.request ? "request" : "count");  // the make and the start
        EXPECT_EQ(shown_.back().first, 0u);
    }
}

TEST_F(Countdown, TheListsSplitBeforeTheirObjectOfSortKey100) {
    m.hu(object_record(21) + 0x1C) = 5;  // 0xAC0 has none: left whole (mended)
    run();
    EXPECT_EQ(m.list(0x80156AC8), (std::vector<uint32_t>{object_record(10)}));
    EXPECT_EQ(m.list(0x80156AB8), (std::vector<uint32_t>{object_record(11), object_record(12)}));
    EXPECT_EQ(m.list(0x80156AC0), (std::vector<uint32_t>{object_record(20), object_record(21)}));
    EXPECT_EQ(m.w(0x80156AB0), 0u);
    // Mode 1 on 0xAC8 lifted its object by 191; mode 0 on 0xAC0 lowered by 192.
    EXPECT_EQ(m.h(object_record(10) + 0x18), -191);
    EXPECT_EQ(m.w(object_record(10) + 0x10), 0x30000u);
    EXPECT_EQ(m.h(object_record(20) + 0x18), 192);
    EXPECT_EQ(m.w(object_record(20) + 0x10), uint32_t(-0x30000));
}

TEST_F(Countdown, SideTextsAndResets) {
    struct Case {
        uint16_t state, watched;
        uint32_t text;
    } cases[] = {{0, 0, 0x800B418C}, {0, 3, 0x800B4174}, {1, 0, 0x800B413C}, {2, 3, 0x800B415C}, {2, 0, 0x800B418C},
                 {5, 3, 0x800B418C}};
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_80001208", {kDigit});
        m.hu(kWatched) = k.watched;
        m.w(0x800B4128) = 0x12345678;
        EXPECT_EQ(c.call(func_800313A4, {0x800B4128, k.state, 0}), k.text) << k.state;
        EXPECT_EQ(m.w(0x80169C78), 0x12345678u);
        EXPECT_EQ(fakes().calls_of("func_80001208").size(), k.state == 2 ? 1u : 0u);
    }
    EXPECT_EQ(m.h(kDigit + 0x14), 77);  // side 1 counts down
    EXPECT_EQ(m.h(kDigit + 0x18), 220);
    EXPECT_EQ(m.w(kDigit + 0x48), 0x000A000Au);
    EXPECT_EQ(m.hu(kDigit + 0x1C), 2);

    m.hu(0x8015D610) = 4;
    m.hu(kState1) = 0;
    c.call(func_80031314);
    EXPECT_EQ(m.hu(kState1), 1);
    EXPECT_EQ(m.hu(kState2), 1);
    m.hu(0x8015D610) = 2;
    m.hu(kState2) = 2;
    m.hu(0x802576C4) = 9;
    c.call(func_80031314);
    EXPECT_EQ(m.hu(kState2), 0);
    EXPECT_EQ(m.hu(0x802576C4), 0);
    EXPECT_EQ(m.hu(kState1), 1);
}

}  // namespace
