// Arena section 4: the throw's speed, the hook's height gate, the
// re-dressing of a list's backdrop pieces and the closing process.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs five groups of recompiled arena functions against a simulated guest memory, with the
// functions they call replaced by fakes that record arguments and hand back scripted answers. Each
// test writes the guest words a function reads, runs it, and then compares guest memory and the
// recorded calls with exact values. Functions that leave through a no-return fake go through
// run_to_exit, and a loop that would wait forever is ended by the tick budget. The throw and its
// hook share the process words at 0x8012D328: the throw stores the hook's address in +0x438, and
// the hook is then tested alone.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8006DFC4)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_80004F50)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kFighter = 0x8014C3F0;
constexpr uint32_t kObj = 0x8014C460;
constexpr uint32_t kList = 0x80156A98;

// SetUp clears the fakes and writes the process and fighter pointers again, but it does not clear
// guest memory. A test that calls SetUp once per case must therefore rewrite whatever an earlier
// case may have changed.
class ArenaSection04 : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
    }
    // A list of objects with the given layers, 0x70 apart from kObj.
    void lay_list(std::initializer_list<uint16_t> layers) {
        // The first word of an object is its link to the next, so link starts as the list head and
        // then moves to each object in turn. Because i is raised before the height is stored, the
        // heights run 100, 200, 300. An empty list writes nothing and leaves the old head in
        // place.
        uint32_t link = kList, i = 0;
        for (uint16_t layer : layers) {
            const uint32_t o = kObj + 0x70 * i++;
            m.w(link) = o;
            m.hu(o + 0x1C) = layer;
            m.hu(o + 0x18) = uint16_t(100 * i);
            m.hu(o + 0x4A) = 30;
            m.w(o) = 0;
            link = o;
        }
    }
    GameMemory m;
    // Members are built in the order they are declared, so m has to stay above the caller that is
    // built from it.
    Caller c{m};
};

TEST_F(ArenaSection04, ThrowSpeedReachesX480In80Frames) {
    struct Case { int16_t x; uint32_t speed; };
    // The speed is (480 - x) / 80 in 16.16 fixed point: x 400 gives 80 / 80 = 1, or 0x10000, x 0
    // gives 6, and x 560 gives -1, or 0xFFFF0000.
    for (const Case& k : {Case{480, 0}, Case{400, 0x10000}, Case{0, 0x60000}, Case{560, 0xFFFF0000}}) {
        // Without a fresh start for each case, at(0) below would keep reading the launch of the
        // first one.
        SetUp();
        m.hu(kFighter + 0x14) = uint16_t(k.x);
        m.w(kFighter + 0x24) = 0x31;
        EXPECT_EQ(c.run_to_exit(func_803F0F38_s04), "func_8006D628");
        EXPECT_EQ(m.w(kProcess + 0x420), k.speed) << k.x;
        const auto launch = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(launch.a[0], kFighter);
        EXPECT_EQ(launch.a[1], k.speed);
        EXPECT_EQ(launch.a[2], 0xFFF0B334u);
        EXPECT_EQ(launch.a[3], 20889u);
        EXPECT_EQ(launch.stack[0], 5u);
        EXPECT_EQ(launch.stack[1], 30u);
        EXPECT_EQ(m.w(kProcess + 0x3E4), kFighter);
        EXPECT_EQ(m.w(kProcess + 0x438), 0x803F102Cu);
        // Bit 0x10 of the flags is cleared and the rest is kept: 0x31 becomes 0x21.
        EXPECT_EQ(m.w(kFighter + 0x24), 0x21u);
        const auto ends = fakes().calls_of("func_8005A570").at(0);
        EXPECT_EQ(ends.a[0], 11u);
    }
}

TEST_F(ArenaSection04, HookWaitsFor225AboveTheFloor) {
    m.w(kProcess + 0x3E4) = kFighter;
    m.hu(kProcess + 0x3F8) = 300;
    m.w(kProcess + 0x3BC) = kObj + 0x230;
    m.hu(kFighter + 0x18) = 76;  // 224 above
    c.call(func_803F102C_s04);
    EXPECT_TRUE(fakes().calls.empty());

    // 225 above: the fall begins (cut short by the tick budget).
    m.hu(kFighter + 0x18) = 75;
    // The first wait of the fall is 80 ticks, so a budget of 100 lets it pass and stops the run in
    // the waits that follow.
    fakes().tick_budget = 100;
    c.prepare();
    EXPECT_THROW(func_803F102C_s04(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(fakes().names().front(), "func_8003DB54");
    EXPECT_EQ(m.hu(kFighter + 0x14), 176u);
    EXPECT_EQ(fakes().calls_of("func_8005A88C").at(0).a[0], 80u);
}

// Up to four objects from the first of layer 1000; the height from the
// object two links after it; nothing without one there.
TEST_F(ArenaSection04, RedressesFromTheFirstLayer1000Object) {
    struct Case { std::vector<uint16_t> layers; uint32_t first, count; };
    // Row one has five objects of layer 1000, of which only four are dressed. In row two the third
    // object, at 300, supplies the height for all three.
    const Case cases[] = {
        {{5, 1000, 1000, 1000, 1000, 1000}, 1, 4},
        {{1000, 1000, 1000}, 0, 3},
        {{5, 6, 7}, 0, 0},
        {{5, 1000, 1000}, 0, 0},  // no object two links on: left alone
        {{1000}, 0, 0},
    };
    for (const Case& k : cases) {
        SetUp();
        // Guest memory survives SetUp, so the two words checked for undressed objects are zeroed,
        // or an earlier case's pieces would still look dressed.
        for (uint32_t i = 0; i < 8; ++i) {
            m.w(kObj + 0x70 * i + 0x5C) = 0;
            m.hu(kObj + 0x70 * i + 0x14) = 0;
        }
        uint32_t link = kList, i = 0;
        for (uint16_t layer : k.layers) {
            const uint32_t o = kObj + 0x70 * i++;
            m.w(link) = o;
            m.hu(o + 0x1C) = layer;
            m.hu(o + 0x18) = uint16_t(100 * i);
            m.hu(o + 0x4A) = 30;
            m.w(o) = 0;
            link = o;
        }
        m.hu(0x8015D6B8) = 50;
        c.call(func_803F1664_s04, {kList});
        // Object j was laid at height 100 * (j + 1), and the source is object first + 2, hence
        // first + 3. With first at 1 that is 400.
        const uint32_t height = 100 * (k.first + 3);
        for (uint32_t j = 0; j < k.layers.size(); ++j) {
            const uint32_t o = kObj + 0x70 * j;
            const bool dressed = k.count && j >= k.first && j < k.first + k.count;
            EXPECT_EQ(m.w(o + 0x5C), dressed ? 0x803F34A0u : 0u) << j;
            if (dressed) {
                EXPECT_EQ(m.w(o + 0x3C), 0x803F1A80u);
                // Pieces stand edge to edge from the x at 0x8015D6B8, each 30 wide: 50, 80, 110,
                // 140.
                EXPECT_EQ(m.hu(o + 0x14), 50 + 30 * (j - k.first));
                EXPECT_EQ(m.hu(o + 0x18), height);
            }
        }
        // Every second piece is turned.
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), k.count / 2);
    }
}

TEST_F(ArenaSection04, ClosingProcessSixFlashesThenEnds) {
    EXPECT_EQ(c.run_to_exit(func_803F19B4_s04), "func_8005A69C");
    // The waits add up to 214 ticks: 3 before the flashes, six flashes of 35 each, and 1 at the
    // end.
    EXPECT_EQ(fakes().ticks, 3u + 6 * 35 + 1);
    EXPECT_EQ(fakes().calls_of("func_8002A750").size(), 6u);
    const auto sounds = fakes().calls_of("func_800054A8");
    ASSERT_EQ(sounds.size(), 7u);
    EXPECT_EQ(sounds[0].a[0], 1u);
    EXPECT_EQ(sounds[6].a[0], 11u);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 2u);
}

TEST_F(ArenaSection04, PiecesAndListMoves) {
    m.w(kProcess + 0x42C) = 1;
    m.w(kProcess + 0x438) = 40;
    m.w(kProcess + 0x43C) = 500;
    fakes().script("func_8006DBC8", {kObj});
    m.hu(kObj + 0x4A) = 64;
    EXPECT_EQ(c.call(func_803F17BC_s04), kObj);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(0).a[0], 0x803F1A60u);
    EXPECT_EQ(m.hu(kObj + 0x14), 40u);
    EXPECT_EQ(m.hu(kObj + 0x18), 479u);
    EXPECT_EQ(m.hu(kObj + 0x1C), 1000u);
    // The next piece's x moves on by the width of the piece just made: 40 + 64 = 104.
    EXPECT_EQ(m.w(kProcess + 0x438), 104u);
    EXPECT_EQ(fakes().calls_of("func_8000E564").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A90u);

    // This overwrites the height, layer and width of kObj, so the checks on the new piece have to
    // come before it.
    lay_list({1, 2, 3});
    c.call(func_803F192C_s04, {kList});
    // Each height in the list grows by 728: 100 becomes 828, and the third object goes from 300 to
    // 1028.
    EXPECT_EQ(m.hu(kObj + 0x18), 828u);
    EXPECT_EQ(m.hu(kObj + 0xE0 + 0x18), 1028u);

    // The recorded calls are dropped so that at(0) below means the call made by the next function,
    // which also needs its object scripted again.
    fakes().reset();
    m.w(kProcess + 0x42C) = 200;
    fakes().script("func_8006DBC8", {kObj});
    c.call(func_803F15A8_s04, {100});
    EXPECT_EQ(m.hu(kObj + 0x14), 200u);
    EXPECT_EQ(m.hu(kObj + 0x18), 2296u);
    EXPECT_EQ(m.hu(kObj + 0x1C), 100u);
    EXPECT_EQ(m.w(kProcess + 0x42C), 212u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A70u);
}

}  // namespace
