// Arena section 2: the column pieces, the sequence with and without a
// group-8 process, the per-frame hook's gates, the camera process, the
// walkers' cycles and the blinking pair.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the functions of arena section 2 one at a time on fake callees and checks records, process
// words and recorded calls. The fixture makes one process current, with the fighter as its object,
// and two object-making fakes draw records from one shared counter. Tests that loop over cases
// reset the fakes and mostly run SetUp again, but guest memory carries over, so a case writes the
// words it depends on. Functions that end in a no-return callee go through run_to_exit, which
// gives that callee's name; endless ones are stopped by the tick budget.
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE_NORETURN(func_80002C9C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kFighter = 0x8014C3F0;
// New records start right after the fighter's, 0x8014C3F0 + 0x70, so the two never share a word.
constexpr uint32_t kObj = 0x8014C460;
constexpr uint32_t kBase = 0x802576DC;

class ArenaSection02 : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        next_ = 0;
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
        // Each new object is the next record, and the current process's.
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context*) {
            // Only the process word is set here; return values come from script_objects or a
            // script call in the test. Both count up from kObj, so they agree as long as next_
            // starts at 0.
            m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
        });
        fakes().on("func_8006EFA0", [this](uint8_t*, zrv_context*) {
            m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
        });
    }
    void script_objects(const char* name, int n) {
        for (int i = 0; i < n; ++i) fakes().script(name, {kObj + 0x70 * uint32_t(i)});
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_ = 0;
};

TEST_F(ArenaSection02, ColumnPiecesStartOnTheSeriesAndRestoreTheObject) {
    struct Case { int16_t layer; uint32_t first; };
    // The first x comes from the series 324, 368, 412 and so on in steps of 44: the last member
    // strictly below the layer, but never less than 324. So 368 still gives 324, 369 gives 368,
    // and 1000 gives 984, which is 324 + 15 * 44.
    const Case cases[] = {{0, 324}, {368, 324}, {369, 368}, {456, 412}, {1000, 984}};
    for (const Case& k : cases) {
        fakes().reset();
        SetUp();
        next_ = 0;
        m.hu(0x8015D6D0) = uint16_t(k.layer);
        m.hu(0x8015D6D8) = 10;
        m.hu(kBase) = 200;
        m.hu(0x801D7D20) = 1;
        script_objects("func_8006DBC8", 14);
        c.call(func_803F1674_s02);
        EXPECT_EQ(m.hu(0x801D7D20), 0u);
        EXPECT_EQ(m.w(0x802576FC), 0x803F5AB0u);
        // Making 14 objects moved this word 14 times, so the function has to put the fighter back
        // before it returns.
        EXPECT_EQ(m.w(kProcess + 0x418), kFighter);
        const auto inserts = fakes().calls_of("func_8000126C");
        ASSERT_EQ(inserts.size(), 14u);
        for (uint32_t i = 0; i < 7; ++i) {
            const uint32_t top = kObj + 0x70 * (2 * i), foot = top + 0x70;
            const uint32_t x = k.first + 56 * i;
            EXPECT_EQ(m.hu(top + 0x14), x) << k.layer;
            EXPECT_EQ(m.hu(top + 0x18), 136u);
            EXPECT_EQ(m.hu(top + 0x1C), 0u);
            EXPECT_EQ(inserts[2 * i].a[1], 0x80156AC8u);
            // The foot is placed relative to the layer, plus the 10 set above, and may go
            // negative: 984 - 1000 + 10 is -6, stored as 65530, hence the 16-bit casts.
            EXPECT_EQ(uint16_t(m.hu(foot + 0x14)), uint16_t(x - k.layer + 10));
            EXPECT_EQ(m.hu(foot + 0x18), 164u);
            EXPECT_EQ(m.hu(foot + 0x1C), 130u);
            EXPECT_EQ(inserts[2 * i + 1].a[1], 0x80156A70u);
        }
    }
}

TEST_F(ArenaSection02, SequenceRestartsTheCameraProcessOnlyWhenThereIsOne) {
    // Zero stands for no process found; then neither the restart nor the write of the fighter to
    // word 0x444 may happen.
    for (uint32_t group8 : {0x8012DBC8u, 0u}) {
        fakes().reset();
        SetUp();
        script_objects("func_8006DBC8", 14);
        fakes().script("func_8005A614", {group8});
        m.w(0x8012D328 + 0x444) = 0x11111111;  // process 0's word stays
        EXPECT_EQ(c.run_to_exit(func_803F18B4_s02), "func_8006D628");
        // This is the address of the hook function that the next test calls directly; the restart
        // address below is that of the camera function.
        EXPECT_EQ(m.w(kProcess + 0x438), 0x803F1744u);
        const auto find = fakes().calls_of("func_8005A614").at(0);
        EXPECT_EQ(find.a[0], 8u);
        EXPECT_EQ(find.a[1], 0xFFFFu);
        const auto restarts = fakes().calls_of("func_8006D3B4");
        if (group8) {
            ASSERT_EQ(restarts.size(), 1u);
            EXPECT_EQ(restarts[0].a[0], group8);
            EXPECT_EQ(restarts[0].a[1], 0x803F1488u);
            EXPECT_EQ(m.w(group8 + 0x444), kFighter);
        } else {
            EXPECT_TRUE(restarts.empty());
            EXPECT_EQ(m.w(0x8012D328 + 0x444), 0x11111111u);
        }
        const auto launch = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(launch.a[0], kFighter);
        EXPECT_EQ(launch.a[1], 0xCCCCu);
        // As a 16.16 speed this is -11.9, upwards because y grows downwards; the next argument,
        // 6963, is about 0.106.
        EXPECT_EQ(launch.a[2], 0xFFF4199Au);
        EXPECT_EQ(launch.a[3], 6963u);
        EXPECT_EQ(launch.stack[0], 5u);
        EXPECT_EQ(launch.stack[1], 30u);
    }
}

TEST_F(ArenaSection02, HookWaitsForTheTopThenGatesOnButtonsOrTheDraw) {
    m.hu(kBase) = 200;
    m.hu(kProcess + 0x3F8) = 300;
    // Not yet above base - 39: only the floor-clear flag.
    struct Low { int16_t y; uint16_t flag; };
    // With the base at 200, all four heights are too low for the hook to fire, as 161 is only 39
    // above. The flag is preset to 1 and is cleared at 168 but kept at 169.
    for (const Low& k : {Low{161, 0}, Low{168, 0}, Low{169, 1}, Low{200, 1}}) {
        fakes().reset();
        m.hu(0x80257634) = 1;
        m.hu(kFighter + 0x18) = uint16_t(k.y);
        c.call(func_803F1744_s02);
        EXPECT_TRUE(fakes().calls.empty()) << k.y;
        EXPECT_EQ(m.hu(0x80257634), k.flag) << k.y;
    }
    struct Case { uint16_t b1, b2; uint32_t draw; bool drops; };
    // Bit 0x4000 must be set in both button words to skip the draw. The last case sets every bit
    // but that one in the second word, so a test for any button would fail it. A draw of 0x8000
    // drops the fighter and 0x4000 does not.
    const Case cases[] = {
        {0x4000, 0x4000, 0, true},       // both held: no draw
        {0x4000, 0, 0x8000, true},
        {0, 0x4000, 0x4000, false},
        {0xFFFF, 0xBFFF, 0x4000, false},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // 160 is 40 above the base, the first height at which the hook fires.
        m.hu(kFighter + 0x18) = 160;
        m.hu(0x8014C376) = k.b1;
        m.hu(0x8014C374) = k.b2;
        m.w(kProcess + 0x438) = 0x803F1744;
        fakes().script("func_8006E50C", {k.draw});
        EXPECT_EQ(c.run_to_exit(func_803F1744_s02), "func_8006D628");
        const bool both = (k.b1 & 0x4000) && (k.b2 & 0x4000);
        EXPECT_EQ(fakes().calls_of("func_8006E50C").size(), both ? 0u : 1u);
        EXPECT_EQ(fakes().calls_of("func_80042934").size(), k.drops ? 0u : 1u);
        EXPECT_EQ(fakes().calls_of("func_8006EC50").size(), k.drops ? 1u : 0u);
        const std::vector<std::string> names = fakes().names();
        std::vector<std::string> head(names.begin(), names.begin() + 10);
        // These ten calls come first in this order whichever way the gate goes; the paths part
        // only after them.
        EXPECT_EQ(head, (std::vector<std::string>{"func_800053E4", "func_80004FE4", "func_8003DB54", "func_8002A750",
                                                  "func_8000F910", "func_8000D1A4", "func_8000D1A4", "func_8000D408",
                                                  "func_8000DD3C", "func_80026FC4"}));
        EXPECT_EQ(fakes().calls_of("func_8000DD3C").at(0).a[2], uint32_t(-54));
        if (k.drops) {
            EXPECT_EQ(fakes().ticks, 240u);
            EXPECT_EQ(m.w(kFighter + 0x10), 6963u);
            // The hook word starts as the hook's own address and is zero by the end of the drop,
            // so the hook is no longer installed.
            EXPECT_EQ(m.w(kProcess + 0x438), 0u);
            const auto drop = fakes().calls_of("func_8006EC50").at(0);
            EXPECT_EQ(drop.a[1], 0u);
            EXPECT_EQ(drop.a[2], 0x1B333u);
            // The drop starts at 0x1B333, or 1.7 downwards, and 27852 is four times the 6963 used
            // for the launch.
            EXPECT_EQ(drop.a[3], 27852u);
            EXPECT_EQ(drop.stack[0], 4095u);
            EXPECT_EQ(int32_t(drop.stack[1]), -1);
            EXPECT_EQ(fakes().names().at(fakes().names().size() - 2), "func_80058BA0");
        } else {
            EXPECT_EQ(fakes().calls_of("func_80042934").at(0).a[0], 14u);
        }
    }
}

TEST_F(ArenaSection02, CameraClimbsUntil40FromTheBase) {
    m.hu(kBase) = 200;
    m.hu(0x8015D690) = 200;
    uint32_t frames = 0;
    // The sleep stands in for the main loop that would move the camera: it checks the speed, about
    // -2.55 in 16.16, but moves a plain 3 a frame to keep the sums whole.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.w(0x8015D650), 0xFFFD7334u);
        m.hu(0x8015D690) = uint16_t(200 - 3 * ++frames);
    });
    EXPECT_EQ(c.run_to_exit(func_803F1488_s02), "func_8006D628");
    EXPECT_EQ(fakes().names().front(), "func_8000AEE4");
    // After 13 frames the camera is at 161, 39 away, and the climb goes on; frame 14 brings it to
    // 158.
    EXPECT_EQ(frames, 14u);  // 200 - 42 is the first 40 or more away
    EXPECT_EQ(m.w(0x8015D650), 0u);
}

// A walker's cycle ends on the layer position: a layer that moves with it
// keeps the cycle going.
TEST_F(ArenaSection02, WalkerCyclesEndOnTheLayerPosition) {
    struct Case { zrv_func_t* f; int16_t layer_step, walk_step; uint32_t pauses; };
    const Case cases[] = {
        {func_803F12F8_s02, 0, -20, 4},    // 83 behind after 21 steps
        {func_803F12F8_s02, -20, -20, 0},  // the layer keeps up
        {func_803F13C8_s02, 0, 20, 4},     // 370 beyond after 22 steps
        {func_803F13C8_s02, 20, 20, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        SetUp();
        fakes().tick_budget = 900;
        script_objects("func_8006DBC8", 1);
        m.hu(0x8015D6C8) = 1000;
        m.hu(0x8015D690) = 0;
        uint32_t speed = 0;
        // One step of the walker moves the object and the layer by the case's own amounts, not by
        // the speed in word 0x0C, which is only noted for the check. When both move by 20 the gap
        // between them never changes, so no cycle ends.
        fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
            const uint32_t o = m.w(kProcess + 0x418);
            speed = m.w(o + 0x0C);
            m.hu(o + 0x14) = uint16_t(m.hu(o + 0x14) + k.walk_step);
            m.hu(0x8015D6C8) = uint16_t(m.hu(0x8015D6C8) + k.layer_step);
        });
        c.prepare();
        // The walker never returns, so it is called without the Caller's wrapper and the budget of
        // 900 ticks ends it.
        EXPECT_THROW(k.f(m.rdram(), &c.ctx()), TickBudgetExceeded);
        uint32_t pauses = 0;
        // Waits of 96 ticks are the pauses counted here; the other waits are left out.
        for (const FakeCall& w : fakes().calls_of("func_8005A88C")) pauses += w.a[0] == 96;
        EXPECT_EQ(pauses, k.pauses) << k.walk_step << " " << k.layer_step;
        // The two functions differ in the sign of the speed, the script address and one extra
        // func_8000E564 call.
        const bool right = k.f == func_803F13C8_s02;
        EXPECT_EQ(speed, right ? 0xCCCCu : 0xFFFE6667u);
        EXPECT_EQ(m.w(kProcess + 0x41C), right ? 0x803F19ECu : 0x803F19C4u);
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), right ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156AB0u);
    }
}

TEST_F(ArenaSection02, BlinkingPair) {
    m.w(kProcess + 0x444) = 1;
    m.hu(0x803F5C74) = 100;
    m.hu(0x803F5C76) = uint16_t(-20);
    m.hu(0x8015D690) = 50;
    // Nine entries are filled, each holding its own index, so the colours seen show which entry
    // was read.
    for (uint32_t i = 0; i <= 8; ++i) m.hu(0x803F5C90 + 2 * i) = uint16_t(0x1000 + i);
    fakes().tick_budget = 100;
    fakes().script("func_8006EFA0", {kObj, kObj + 0x70});
    fakes().script("func_8006E490", {1});
    std::vector<uint16_t> colours;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        // The 2-tick waits are the colour steps; the filter leaves out the opening wait of 64. The
        // index runs down from 8 to 1, and entry 0 is not seen at such a wait.
        if (ctx->r4 == 2) colours.push_back(m.hu(kObj + 0x42));
    });
    c.prepare();
    EXPECT_THROW(func_803F0FBC_s02(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(fakes().calls_of("func_8005A88C").at(0).a[0], 64u);
    EXPECT_EQ(colours, (std::vector<uint16_t>{0x1008, 0x1007, 0x1006, 0x1005, 0x1004, 0x1003, 0x1002, 0x1001}));
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t o = kObj + 0x70 * i;
        // The two sit 4 to either side of the x of 100 set above, and their y is 50 - 20.
        EXPECT_EQ(m.hu(o + 0x14), i ? 104u : 96u);
        EXPECT_EQ(m.hu(o + 0x18), 30u);
        EXPECT_EQ(m.hu(o + 0x1C), 999u);
        // Of the three bits in the mask, 0x20 and 0x01 must be set and 0x10 clear.
        EXPECT_EQ(m.w(o + 0x24) & 0x31, 0x21u);
    }
    EXPECT_EQ(fakes().calls_of("func_8006EFA0").at(0).a[0], 0xFFFFu);
}

}  // namespace
