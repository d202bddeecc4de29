// The fall service and the knock-off passes against fakes: landing ticks,
// the break into keyed pieces, the switch to knocking off, and the speeds
// of a knocked-off piece.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8001A1F8)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kChild = addr::kProcessPool + 5 * addr::kProcessSize;
constexpr uint32_t kOwn = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
constexpr uint32_t kBase = 0x80400000;
constexpr uint32_t kScript = 0x80410000;
constexpr uint32_t kFloorY = 0x802576CE;


extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    bursts::memory->w(bursts::memory->w(addr::kProcessCurrent) + 0x41C) = kScript;
    fakes().leave("func_8000F910", ctx);
}

class FallAndKnockOff : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        bursts::memory = &m;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kOwn + 0x58) = kBase;
        m.hu(kOwn + 0x38) = 7;
        m.w(addr::kObjectFreeList) = kFree;
        for (uint32_t i = 0; i < 24; ++i) {
            m.w(piece(i)) = i < 23 ? piece(i + 1) : 0;
        }
    }
    void script(uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            m.w(kScript + 4 * k) = 0x100 + 16 * k;
        }
        m.w(kScript + 4 * n) = 0;
    }
    static uint32_t piece(uint32_t k) { return kFree + k * addr::kObjectSize; }
    GameMemory m;
    Caller c{m};
};

TEST_F(FallAndKnockOff, FallLandsWhenFallingAtTheFloorLine) {
    struct Case {
        int32_t speed;
        int16_t y;
        uint64_t ticks;
    };
    // floor 200, height 20: landed from y 180 on.
    const Case cases[] = {
        {0x10000, 190, 1},    // below the line already: one tick
        {0x10000, 180, 1},    // on it
        {-0x30000, 190, 3},   // rising for two ticks, then at 0: landed
        {-0x30001, 190, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        fakes().reset();
        m.h(kFloorY) = 200;
        m.h(kOwn + 0x48) = 20;
        m.h(kOwn + 0x18) = k.y;
        m.w(kOwn + 0x0C) = 0x12345;
        c.call(func_80022F98, {uint32_t(k.speed), 0x10000});
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.w(kOwn + 0x10), 0u);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    }
    // Above the line it falls until the object reaches it (moved 5 a tick).
    fakes().reset();
    m.h(kOwn + 0x18) = 160;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kOwn + 0x18) += 5; });
    c.call(func_80022F98, {0x10000, 0x5199});
    EXPECT_EQ(fakes().ticks, 4u);
}

TEST_F(FallAndKnockOff, KnockedOffPieceFliesAtHalfThenQuarterSpeed) {
    for (int32_t pass : {681574, -681574}) {
        SCOPED_TRACE(pass);
        fakes().reset();
        std::vector<int32_t> speeds;
        m.h(kFloorY) = 0;  // every fall lands at its first falling tick
        m.w(kProc + 0x444) = uint32_t(pass);
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (speeds.empty() || speeds.back() != int32_t(m.w(kOwn + 0x0C))) speeds.push_back(int32_t(m.w(kOwn + 0x0C)));
        });
        EXPECT_EQ(c.run_to_exit(func_80022F04), "func_8005A69C");
        // 5.2 and 2.6 pixels a tick, the sign kept (arithmetic halving).
        EXPECT_EQ(speeds, (std::vector<int32_t>{pass >> 1, pass >> 2}));
        EXPECT_EQ(fakes().calls_of("func_800053E4").size(), 1u);
        // 0 then -111411 up at 20889 a tick: 1 tick and then 6.
        EXPECT_EQ(fakes().ticks, 1u + 6u);
    }
}

// Ten pieces leave +0x444 at 0: the next visit breaks the object again.
TEST_F(FallAndKnockOff, BreakKeysPiecesAndSwitchesToKnockingOff) {
    for (uint32_t n : {3u, 10u}) {
        SCOPED_TRACE(n);
        SetUp();
        script(n);
        m.w(kProc + 0x444) = 0;
        EXPECT_EQ(c.run_to_exit(func_80022CD8), "func_8006D628");
        EXPECT_EQ(m.w(kProc + 0x444), 10 - n);
        EXPECT_EQ(m.w(kProc + 0x3E0), piece(0));
        EXPECT_EQ(m.w(kProc + 0x440), kOwn);
        for (uint32_t k = 0; k < n; ++k) {
            EXPECT_EQ(m.h(piece(k) + 0x1C), int16_t(10 - k));
            EXPECT_EQ(m.hu(piece(k) + 0x38), 7u);
            EXPECT_EQ(m.w(piece(k) + 4), k + 1 < n ? piece(k + 1) : 0u);
            EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(k).a[0], kBase + 0x100 + 16 * k);
        }
        fakes().reset();
        const std::string next = c.run_to_exit(func_80022CD8);
        if (n == 10) {
            EXPECT_EQ(next, "func_8006D628");
            EXPECT_EQ(fakes().calls_of("func_8006DBC8").size(), 10u);
        } else {
            EXPECT_EQ(next, "process_exec");
            EXPECT_EQ(m.w(kProc + 8), 0x80022EA4u);
        }
    }
}

// Pieces go in chain order; with none left the pass only idles.
TEST_F(FallAndKnockOff, KnockOffWalksTheChain) {
    m.w(piece(0) + 4) = piece(1);
    m.w(piece(1) + 4) = 0;
    m.w(kProc + 0x3E0) = piece(0);
    m.w(kProc + 0x3D8) = 681574;
    fakes().script("func_8005A380", {kChild, kChild});
    for (uint32_t k : {0u, 1u}) {
        EXPECT_EQ(c.run_to_exit(func_80022EA4), "func_8006D628");
        EXPECT_EQ(m.w(kProc + 0x418), piece(k));
        EXPECT_EQ(m.w(kChild + 0x444), 681574u);
    }
    EXPECT_EQ(m.w(kProc + 0x3E0), 0u);
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].a[0], 513u);
    EXPECT_EQ(starts[0].a[1], 0x80022F04u);
    EXPECT_EQ(c.run_to_exit(func_80022EA4), "func_8006D628");
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    EXPECT_EQ(m.w(kProc + 0x418), piece(1));
}

// At contact the opponent is sent to the break and given the copy's speed;
// the copy stops once it has left the view.
TEST_F(FallAndKnockOff, ContactHandsTheCopysSpeedToTheOpponent) {
    constexpr uint32_t kOpponentProc = addr::kProcessPool;
    m.w(kProc + 0x3C0) = kOpponentProc;
    m.w(kOwn + 0x0C) = uint32_t(-681574);
    m.w(kOwn + 0x10) = 5;
    fakes().script("func_8007F8F4", {0x8000, 0x8000, 0x4000});
    c.call(func_80022C3C);
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80022CD8u);
    EXPECT_EQ(m.w(kOpponentProc + 0x3D8), uint32_t(-681574));
    EXPECT_EQ(fakes().ticks, 3u + 16u);
    EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    EXPECT_EQ(m.w(kOwn + 0x10), 0u);
}

}  // namespace
