// The window after a decided match: when it opens, its two waits, the mark
// 19 on the flow process during each tick, and the fighters' events that
// end or hold it.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8003B2AC)
ZRV_FAKE(func_8003AC14)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kFlow = process_record(7);
constexpr uint32_t kChar1 = 0x8016997C, kChar2 = 0x80169C20;
constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
constexpr uint32_t kTens = 0x8014C3D6, kUnits = 0x8014C3D8;
constexpr uint32_t kRoundOver = 0x8025762C, kMarker = 0x802575D8;

class MatchWindow : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        at_tick.clear();
        marks_ok = true;
        m.w(addr::kProcessCurrent) = kFlow;
        m.hu(0x80169938) = 1;
        m.hu(0x80169BD0) = 1;
        // Every sleep sees the mark; `at_tick` runs after the given tick.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            marks_ok = marks_ok && m.hu(kFlow + proc::kWaitTag) == 19;
            auto a = at_tick.find(fakes().ticks + 1);
            if (a != at_tick.end()) {
                a->second();
            }
        });
    }
    GameMemory m;
    Caller c{m};
    bool marks_ok = true;
    std::map<uint64_t, std::function<void()>> at_tick;
};

TEST_F(MatchWindow, OpensByCharactersHealthsAndClock) {
    struct Case { uint16_t c1, c2, h1, h2, tens, units; bool open; };
    const Case cases[] = {
        {3, 4, 50, 0, 0, 0, false},   // won at time over by ordinary characters
        {3, 4, 50, 0, 0, 1, true},
        {3, 4, 0, 50, 2, 0, true},
        {30, 4, 0, 50, 5, 5, false},  // 30 beaten by an ordinary character
        {3, 31, 50, 0, 5, 5, false},
        {30, 4, 50, 0, 0, 0, true},   // 30 or 31 winning: whatever the clock
        {3, 31, 0, 50, 0, 0, true},
        {31, 30, 50, 0, 5, 5, false}, // 31 beating 30
        {30, 31, 0, 50, 5, 5, false},
    };
    for (const Case& k : cases) {
        m.hu(kChar1) = k.c1;
        m.hu(kChar2) = k.c2;
        m.hu(kHealth1) = k.h1;
        m.hu(kHealth2) = k.h2;
        m.h(kTens) = k.tens;
        m.h(kUnits) = k.units;
        EXPECT_EQ(c.call(func_8003A2A0), k.open ? 0x8000u : 0x4000u) << k.c1 << " " << k.c2 << " " << k.h1;
    }
}

TEST_F(MatchWindow, ClosedWindowChangesNothing) {
    m.hu(kChar1) = 3;
    m.hu(kChar2) = 4;
    m.hu(0x802576A8) = 1;
    c.call(func_8003A370);
    EXPECT_TRUE(fakes().calls.empty());
    EXPECT_EQ(m.hu(0x802576A8), 1);
}

TEST_F(MatchWindow, RunsBothWaitsAndMarksTheFlowProcess) {
    m.h(kUnits) = 3;
    m.hu(kHealth1) = 40;
    m.hu(0x80169FA2) = 1;
    c.call(func_8003A370);
    EXPECT_EQ(m.hu(0x802576A8), 3);
    EXPECT_EQ(m.hu(0x80169FA2), 0);
    EXPECT_EQ(fakes().names()[0], "func_8003B2AC");
    EXPECT_EQ(fakes().names()[1], "func_8003AC14");
    EXPECT_EQ(fakes().ticks, 48u + 176u);
    EXPECT_TRUE(marks_ok);
    EXPECT_EQ(m.hu(kFlow + proc::kWaitTag), 0);
}

TEST_F(MatchWindow, RoundAlreadyOverEndsAfterTheFirstTick) {
    m.h(kUnits) = 3;
    m.hu(kHealth1) = 40;
    m.hu(kRoundOver) = 1;
    c.call(func_8003A370);
    EXPECT_EQ(m.hu(0x802576A8), 3);
    EXPECT_EQ(fakes().calls_of("func_8003B2AC").size(), 1u);
    EXPECT_EQ(fakes().ticks, 1u);
}

TEST_F(MatchWindow, FinishingActionGetsUpTo576TicksToEnd) {
    m.h(kUnits) = 3;
    m.hu(kHealth1) = 40;
    at_tick[48 + 10] = [this] { m.h(kMarker) = 1; };  // an action starts
    at_tick[48 + 10 + 30] = [this] { m.h(kMarker) = -1; };  // and finishes
    c.call(func_8003A370);
    EXPECT_EQ(fakes().ticks, 48u + 10u + 30u);
    // One that never finishes is given 576 ticks.
    SetUp();
    m.h(kMarker) = 0;
    at_tick[48 + 10] = [this] { m.h(kMarker) = 1; };
    c.call(func_8003A370);
    EXPECT_EQ(fakes().ticks, 48u + 10u + 576u);
}

TEST_F(MatchWindow, WaitEndsOnFighterEventsAndHoldsOnAKnockOut) {
    // The marker gives the ticks left; the round's end gives 0.
    at_tick[5] = [this] { m.h(kMarker) = 2; };
    EXPECT_EQ(c.call(func_8003A424, {100}), 96u);
    EXPECT_EQ(fakes().ticks, 5u);
    SetUp();
    m.h(kMarker) = 0;
    at_tick[7] = [this] { m.hu(kRoundOver) = 1; };
    EXPECT_EQ(c.call(func_8003A424, {100}), 0u);
    EXPECT_EQ(fakes().ticks, 7u);

    // A knock-out with the hold flag up keeps 20 ticks left until it drops.
    struct Case { uint16_t h1, h2, s1, s2, fd0, b46; uint64_t ticks; };
    const Case cases[] = {
        {0, 50, 1, 1, 1, 0, 99 + 19},  // held through tick 99, then 19 more
        {50, 0, 1, 1, 1, 0, 99 + 19},
        {0, 50, 1, 0, 1, 0, 30},        // the other side has no state: not held
        {0, 50, 1, 1, 0, 0, 30},
        {0, 50, 1, 1, 1, 1, 30},
        {50, 50, 1, 1, 1, 0, 30},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kRoundOver) = 0;
        m.hu(kHealth1) = k.h1;
        m.hu(kHealth2) = k.h2;
        m.hu(0x80169938) = k.s1;
        m.hu(0x80169BD0) = k.s2;
        m.hu(0x80169FD0) = k.fd0;
        m.hu(0x80169B46) = k.b46;
        at_tick[100] = [this] { m.hu(0x80169FD0) = 0; };
        EXPECT_EQ(c.call(func_8003A424, {30}), 0u);
        EXPECT_EQ(fakes().ticks, k.ticks) << k.h1 << " " << k.h2 << " " << k.s2 << " " << k.fd0 << k.b46;
        EXPECT_TRUE(marks_ok);
    }
}

}  // namespace
