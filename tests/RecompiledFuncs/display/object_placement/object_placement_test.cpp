// Placement with hot spots, centring, screen and world coordinates, the
// shake's cycles, halving speeds, marker bits, the landing test and the
// falling loop in both its forms.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The sleep's fake adds its argument to the tick count, so the tests read elapsed time from ticks
// and the number of passes from the recorded calls.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80002AD8)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kO = 0x80390000;
constexpr uint32_t kRef = 0x80391000;
constexpr uint32_t kFrame = 0x80392000;
constexpr uint32_t kHook = 0x80410000;

class Placement : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The code under test starts from the current process and reaches the object through the
        // fighter record's owner, so both links have to be in place first.
        write_fighter(m, kA, {.owner = kO});
        m.w(addr::kProcessCurrent) = kA;
        m.w(kO + obj::kFrame) = kFrame;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Placement, OnAReferenceLessTheHotSpot) {
    write_frame(m, kFrame, {.h = 30, .w = 40, .hx = 10, .hy = 12});
    struct Case {
        // Bit 0x10 is copied from the reference, set or cleared, while the object's other bits
        // stay: 0x41 becomes 0x51 and 0x51 becomes 0x41. Bit 0x20 comes from the object itself and
        // turns the vertical hot spot round, so y is 50 + 12 rather than 50 - 12.
        uint16_t ref_flags, own_flags;
        int16_t x, y;
        uint16_t flags_after;
    } cases[] = {
        {0x10, 0x41, 70, 38, 0x51},  // mirrored: 100 - (40 - 10)
        {0x00, 0x51, 90, 38, 0x41},
        {0x30, 0x20, 70, 62, 0x30},  // flipped: 50 + 12; the reference's 0x20 not taken
    };
    for (const Case& k : cases) {
        // The fractions 0x4000 and 0x8000 are set on the reference alone, so finding them on the
        // object shows that they were carried over and that the hot spot changes whole pixels
        // only.
        m.w(kRef + fobj::kX) = (100u << 16) | 0x4000;
        m.w(kRef + fobj::kY) = (50u << 16) | 0x8000;
        m.hu(kRef + obj::kDrawFlags) = k.ref_flags;
        m.hu(kO + obj::kDrawFlags) = k.own_flags;
        c.call(func_8006E02C, {kO, kRef});
        EXPECT_EQ(m.h(kO + fobj::kX), k.x);
        EXPECT_EQ(m.h(kO + fobj::kY), k.y);
        EXPECT_EQ(m.hu(kO + fobj::kX + 2), 0x4000u) << "fractions kept";
        EXPECT_EQ(m.hu(kO + fobj::kY + 2), 0x8000u);
        EXPECT_EQ(m.hu(kO + obj::kDrawFlags), k.flags_after);
    }
}

TEST_F(Placement, CentringAndCoordinates) {
    m.hu(kO + obj::kFrameW) = 0xFFFF;  // -1 as signed: shifted to -1
    // Only the low half of the second argument counts, so 0xFFFF0064 is 100. Half of width -1 is
    // -1 under an arithmetic shift, giving 100 + 1 = 101. Below, width 41 halves to 20 and gives
    // 80.
    c.call(func_8006C9F8, {kO, 0xFFFF0064});
    EXPECT_EQ(m.h(kO + fobj::kX), 101);
    m.hu(kO + obj::kFrameW) = 41;
    c.call(func_8006C9F8, {kO, 100});
    EXPECT_EQ(m.h(kO + fobj::kX), 80);

    m.h(0x8015D6D8) = 300;
    m.h(0x8015D690) = -20;
    m.h(kO + fobj::kX) = 310;
    m.h(kO + fobj::kY) = 100;
    // Screen position is world position less the view: 310 - 300 = 10 and 100 + 20 = 120. This
    // call writes to the two given addresses and leaves the object alone, while the next converts
    // the object in place and the last converts it back.
    c.call(func_8006CE0C, {kO, 0x80380000, 0x80380002});
    EXPECT_EQ(m.h(0x80380000), 10);
    EXPECT_EQ(m.h(0x80380002), 120);
    c.call(func_8006CE6C, {kO});
    EXPECT_EQ(m.h(kO + fobj::kX), 10);
    EXPECT_EQ(m.h(kO + fobj::kY), 120);
    c.call(func_8006CE3C, {kO});
    EXPECT_EQ(m.h(kO + fobj::kX), 310);
    EXPECT_EQ(m.h(kO + fobj::kY), 100);
}

TEST_F(Placement, ShakeCyclesAndFrames) {
    m.h(kO + fobj::kX) = 50;
    m.h(kO + fobj::kY) = 60;
    std::vector<std::pair<int, int>> seen;
    // The position is sampled at each sleep, since the object is back at its starting point by the
    // time the call returns.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        seen.emplace_back(zrv::mem_h(rdram, kO + fobj::kX), zrv::mem_h(rdram, kO + fobj::kY));
    });
    // The offsets are -3 and 2, for one cycle, with a sleep of 3. A cycle sleeps once displaced at
    // (47, 62) and once back at (50, 60), which makes 2 * 3 = 6 ticks.
    c.call(func_8006D674, {kO, 0xFFFFFFFD, 2, 1}, {3});
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{47, 62}, {50, 60}}));
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(fakes().calls_of("func_8005A88C")[0].a[0], 3u);

    fakes().reset();
    // The count is used as 16 bits, so 0x10000 arrives as 0, and it is tested only after a cycle
    // has run.
    c.call(func_8006D674, {kO, 1, 1, 0x10000}, {1});
    EXPECT_EQ(fakes().ticks, 2u * 65536) << "a count of 0 runs 65536 cycles";
    EXPECT_EQ(m.h(kO + fobj::kX), 50);
}

TEST_F(Placement, HalvedSpeedsAndMarkerBits) {
    m.w(addr::kPlayer1Object) = kO;
    m.w(addr::kPlayer2Object) = kRef;
    // Halving rounds down: -3 becomes -2, where a division that truncates would give -1, and 9
    // becomes 4.
    m.w(0x80169984) = uint32_t(-3);
    m.w(0x80169C58) = 9;
    m.w(kO + fobj::kVelX) = 100;
    m.w(0x80395000 + fobj::kVelX) = uint32_t(-3);
    EXPECT_EQ(c.call(func_8006D870, {kO}), uint32_t(-2));
    EXPECT_EQ(m.w(0x80169984), uint32_t(-2));
    EXPECT_EQ(m.w(kO + fobj::kVelX), 100u) << "a fighter's speed word, not the object's";
    c.call(func_8006D870, {kRef});
    EXPECT_EQ(m.w(0x80169C58), 4u);
    c.call(func_8006D870, {0x80395000});
    EXPECT_EQ(m.w(0x80395000 + fobj::kVelX), uint32_t(-2));

    m.w(kA + 0x3C4) = 0x80395000;
    // The two calls switch between bits 0x20 and 0x10 and keep the rest. The first clears 0x20, so
    // 0x31 becomes 0x11; the second sets 0x20 and clears 0x10, giving 0x21.
    m.w(0x80395000 + 0x24) = 0x31;
    c.call(func_8006C960);
    EXPECT_EQ(m.w(0x80395000 + 0x24), 0x11u);
    c.call(func_8006C984);
    EXPECT_EQ(m.w(0x80395000 + 0x24), 0x21u);
    c.call(func_8006CECC);
    EXPECT_EQ(m.w(kO + 0x24), 0x400u);
    EXPECT_EQ(m.w(kRef + 0x24), 0x400u);
    // The value 17 is what the palette load returns, and it must end up in the halfword at
    // 0x8014C3E6. Bit 0x10 joins the 0x400 set just before.
    fakes().script("func_80002AD8", {17});
    c.call(func_8006E14C);
    EXPECT_EQ(m.hu(0x80257634), 1u);
    EXPECT_EQ(m.w(kRef + 0x24), 0x410u);
    EXPECT_EQ(fakes().calls_of("func_80002AD8").at(0).a[0], 0x800B946Cu);
    EXPECT_EQ(m.hu(0x8014C3E6), 17u);
}

TEST_F(Placement, LandingTest) {
    m.h(kO + fobj::kY) = 100;
    m.hu(kO + obj::kFrameH) = 40;
    // The object's bottom edge is 100 + 40 = 140. A floor up to 8 below it counts as landed
    // (0x8000), one 9 below does not (0x4000), and a floor far above the edge also counts as
    // landed.
    for (auto [floor, want] : {std::pair{148, 0x8000u}, {149, 0x4000u}, {0, 0x8000u}}) {
        m.hu(kA + fighter::kFloor) = uint16_t(floor);
        EXPECT_EQ(c.call(func_8006E348, {kO}), want) << floor;
    }
}

// A fighter-style object thrown up at -3 with gravity 1 on a floor it
// reaches at once: it lands the first pass its speed is no longer negative.
TEST_F(Placement, FallingLoopOfAFighterStyleObject) {
    zrv::overlays::add_loaded_function(int32_t(kHook), [](uint8_t* rdram, zrv_context* ctx) {
        fakes().enter("hook", rdram, ctx);
        fakes().leave("hook", ctx);
    });
    // Bit 0x2 selects the fighter form of the loop. The plain object test leaves this word alone.
    m.w(kO + 0x24) = 0x2;
    m.h(kO + fobj::kY) = 140;
    m.hu(kO + obj::kFrameH) = 10;
    m.hu(kA + fighter::kFloor) = 150;
    m.hu(kA + fighter::kComboHits) = 3;
    m.w(kA + 0x438) = kHook;
    // This old speed must be replaced by the second argument. If 77 stayed, the loop would end
    // after one pass instead of three.
    m.w(kO + fobj::kVelY) = 77;
    c.call(func_8006E1AC, {5, uint32_t(-3), 1});
    EXPECT_EQ(fakes().ticks, 3u) << "speeds -2, -1, 0";
    EXPECT_EQ(fakes().calls_of("hook").size(), 3u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 3u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 5u);
    EXPECT_EQ(m.w(kA + 0x3D8), kHook);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kO);
    // The fighter form puts y at the floor value itself, without taking off the frame height of
    // 10.
    EXPECT_EQ(m.h(kO + fobj::kY), 150);
    EXPECT_EQ(m.hu(kA + fighter::kComboHits), 0u);

    // a1 = 0 keeps the speed.
    fakes().reset();
    m.w(kA + 0x438) = 0;
    // A kept speed of -1 plus gravity 1 reaches 0 on the first pass, hence one tick.
    m.w(kO + fobj::kVelY) = 0xFFFFFFFF;
    c.call(func_8006E1AC, {5, 0, 1});
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_TRUE(fakes().calls_of("hook").empty());
}

TEST_F(Placement, FallingLoopOfAPlainObjectKeeps22) {
    m.h(kO + fobj::kY) = 140;
    m.hu(kO + obj::kFrameH) = 10;
    m.hu(kA + fighter::kFloor) = 150;
    m.w(kO + fobj::kVelX) = 5;
    m.w(kO + fobj::kVelY) = uint32_t(-2);
    // The value 22 acts as a "leave it" marker, both in the process's words and in the arguments.
    // Here the two animation calls are not made, word +0x3D8 keeps 0x1234, and the object's speed
    // of -2 is used, giving passes at -1 and 0.
    m.w(kA + 0x438) = 22;
    m.w(kA + 0x3D8) = 0x1234;
    m.w(kA + 0x41C) = 22;
    c.call(func_8006E1AC, {22, 22, 1});
    EXPECT_EQ(fakes().ticks, 2u) << "the kept speed -2";
    EXPECT_TRUE(fakes().calls_of("func_8000E13C").empty());
    EXPECT_TRUE(fakes().calls_of("func_8000E184").empty());
    EXPECT_EQ(m.w(kA + 0x3D8), 0x1234u);
    // Landing stops the plain object in both directions, though x speed had no part in the fall.
    EXPECT_EQ(m.w(kO + fobj::kVelX), 0u);
    EXPECT_EQ(m.w(kO + fobj::kVelY), 0u);
    EXPECT_EQ(m.h(kO + fobj::kY), 140) << "not moved to the floor";

    fakes().reset();
    // With real values in place of 22, both animation calls are made and word +0x438 is copied to
    // +0x3D8. A speed of -1 again gives a single pass.
    m.w(kA + 0x438) = 0x4321;
    m.w(kA + 0x41C) = 0x80400000;
    c.call(func_8006E1AC, {7, uint32_t(-1), 1});
    EXPECT_EQ(fakes().ticks, 1u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 7u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 1u);
    EXPECT_EQ(m.w(kA + 0x3D8), 0x4321u);
}

}  // namespace
