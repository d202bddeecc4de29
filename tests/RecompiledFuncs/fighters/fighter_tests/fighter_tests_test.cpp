// The tests on the pair of fighters: sides and facing on whole words,
// distances on the integer halves, wall distances and the back wall, the
// opponent's readiness, and the height above the ground line.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Two fighters, A as the current process and B as its opponent, are placed in guest memory, and
// the recompiled tests are asked about them. Positions go in through x() as 16.16 words, and
// answers come back as 0x8000 or 0x4000 in v0, or as distances stored in the current process. The
// wall tests need the arena limits in memory first, which func_8006CA64 writes. Most cases sit on
// both sides of a limit, so a comparison off by one is caught.
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_800617A8)

// Guard bit 0x8 of the opponent's buttons, as its own text gives it.
extern "C" void func_8003DA98(uint8_t* rdram, zrv_context* ctx) {
    // This follows the links from the current process to its opponent and on to the buttons, so
    // the readiness cases can steer it through kButtons. v0 is set after leave, which makes the
    // computed answer the one returned.
    fakes().enter("func_8003DA98", rdram, ctx);
    const uint32_t opp = zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + fighter::kOpponentProcess);
    const uint16_t buttons = zrv::mem_hu(rdram, zrv::mem_wu(rdram, opp + fighter::kInputPtr));
    fakes().leave("func_8003DA98", ctx);
    ctx->r2 = (buttons & 0x8) != 0 ? 0x8000 : 0x4000;
}

namespace {

constexpr uint32_t kA = 0x8012D328;  // the current fighter
constexpr uint32_t kB = kA + 0x450;  // its opponent
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kButtons = 0x8014C374;
constexpr uint32_t kArenaLeft = 0x802576EC;
constexpr uint32_t kArenaRight = 0x802576F0;
// The two answers differ in exactly bits 0x8000 and 0x4000, so XOR with 0xC000 turns one into the
// other.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

class FighterTests : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        // Only the opponent's buttons are read in these tests, so B alone gets an input pointer
        // here.
        m.w(kB + fighter::kInputPtr) = kButtons;
    }
    // For example 100.5 becomes 0x00648000. The cast goes through int32_t because converting a
    // negative double straight to unsigned is undefined; -3 becomes 0xFFFD0000.
    void x(uint32_t object, double v) { m.w(object + fobj::kX) = uint32_t(int32_t(v * 65536)); }
    GameMemory m;
    Caller c{m};
};

TEST_F(FighterTests, SidesCompareWholeWords) {
    struct Case {
        double a, b;
        uint32_t right, mirror_wanted;
    } cases[] = {
        {100.25, 100.5, kYes, 0},  // integer distance 0, still to the right
        {100.5, 100.5, kNo, 0x10},
        {-3, 200, kYes, 0},
        {200, -3, kNo, 0x10},
    };
    for (const Case& k : cases) {
        x(kOA, k.a);
        x(kOB, k.b);
        EXPECT_EQ(c.call(func_8006D228, {kA}), k.right) << k.a << " " << k.b;
        // The opposite side is the exact inverse, so at equal positions the first test says no and
        // this one yes.
        EXPECT_EQ(c.call(func_8006D258, {kA}), k.right ^ 0xC000);
        for (uint16_t bit : {0, 0x10}) {
            // The bits 0x41 are set in both passes, so the facing answer has to come from 0x10
            // alone.
            m.hu(kOA + 0x50) = uint16_t(0x41 | bit);
            EXPECT_EQ(c.call(func_8006CD70), bit == k.mirror_wanted ? kYes : kNo) << k.a << " bit " << bit;
            fakes().reset();
            c.call(func_8006D1CC, {kOA});
            // The object is turned only when it faces the wrong way. At 200 against -3 the bit
            // 0x10 is wanted, so a clear bit costs one call and a set bit none.
            EXPECT_EQ(fakes().calls_of("func_8000E374").size(), bit == k.mirror_wanted ? 0u : 1u);
        }
    }
}

TEST_F(FighterTests, OpponentStateAndControllers) {
    m.hu(kB + fighter::kFloor) = 150;
    struct Case {
        int16_t y;
        int32_t vel_y;
        uint32_t airborne, not_rising;
    } cases[] = {{150, 0, kNo, kYes}, {149, 0, kYes, kYes}, {150, -1, kYes, kNo}, {150, 5, kYes, kYes}};
    // Upward is negative. A velocity of -1 is rising and 5 is not, yet both count as airborne at
    // floor height 150.
    for (const Case& k : cases) {
        m.h(kOB + fobj::kY) = k.y;
        m.w(kOB + fobj::kVelY) = uint32_t(k.vel_y);
        EXPECT_EQ(c.call(func_8006CDCC), k.airborne) << k.y << " " << k.vel_y;
        EXPECT_EQ(c.call(func_8006B318), k.not_rising) << k.vel_y;
    }
    // Bit 0 alone decides: 0xFFFE has every other bit set and still answers no, while 0x0001
    // answers yes.
    m.hu(kA + fighter::kControlBits) = 0xFFFE;
    m.hu(kB + fighter::kControlBits) = 0x0001;
    EXPECT_EQ(c.call(func_8006CD44), kNo);
    EXPECT_EQ(c.call(func_8006CD14), kYes);
}

TEST_F(FighterTests, MiddleDistanceOnIntegerHalvesWithTheOpponentDown) {
    m.hu(kB + fighter::kFloor) = 150;
    m.h(kOB + fobj::kY) = 150;
    // The fraction tells integer halves from whole words. At d = 167 the exact distance is 166.25,
    // but the halves give 667 - 500 = 167, which is outside the range of 102 to 166.
    x(kOA, 500.75);
    for (auto [d, want] : {std::pair{101, kNo}, {102, kYes}, {166, kYes}, {167, kNo}, {-102, kYes}, {-167, kNo}}) {
        x(kOB, 500 + d);
        EXPECT_EQ(c.call(func_8006BC24), want) << d;
    }
    // A distance of 120 is inside the range, so the height is what turns the answer to no.
    x(kOB, 620);
    m.h(kOB + fobj::kY) = 140;
    EXPECT_EQ(c.call(func_8006BC24), kNo) << "opponent in the air";
}

TEST_F(FighterTests, SecondTestOnlyAfterTheFirst) {
    // Three calls use three results of the first test but two of the second, because a no from the
    // first skips the second.
    fakes().script("func_80061A7C", {kNo, kYes, kYes});
    fakes().script("func_800617A8", {kNo, kYes});
    EXPECT_EQ(c.call(func_8006BFD8), kNo);
    EXPECT_TRUE(fakes().calls_of("func_800617A8").empty());
    EXPECT_EQ(c.call(func_8006BFD8), kNo);
    EXPECT_EQ(c.call(func_8006BFD8), kYes);
}

TEST_F(FighterTests, WallDistancesAndTheNearerWall) {
    c.call(func_8006CA64);
    EXPECT_EQ(m.h(kArenaLeft), -1280);
    EXPECT_EQ(m.h(kArenaRight), 1280);
    x(kOA, 0);
    c.call(func_8006CAD4);
    // The left distance is 0 + 1280. The right one is 1280 + 319 - 0 = 1599, as that wall is
    // measured 319 beyond the stored limit.
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), 1280u);
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistRight), 1599u);
    // The sign follows the stored distances: 1280 against 1599 returns 5 unchanged, and 2780
    // against 99 further down returns -5. The distances must therefore be measured before this
    // call.
    EXPECT_EQ(c.call(func_8006CBB4, {5}), 5u);
    EXPECT_EQ(c.call(func_8006CA84), 1280u);
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), 1280u);

    x(kOB, 1500);
    c.call(func_8006CB44);
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), 2780u) << "the opponent's distances";
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistRight), 99u);
    EXPECT_EQ(c.call(func_8006CBB4, {5}), uint32_t(-5));

    // The widest distances halfword positions allow: the nearer one of
    // 65535 and 65854 keeps its word, v0 its low 16 bits.
    m.h(kArenaLeft) = 32767;
    m.h(kArenaRight) = 32767;
    // The fighter is now left of the left limit, -32768 - 32767 = -65535, and the distance is
    // stored without its sign.
    x(kOA, -32768);
    EXPECT_EQ(c.call(func_8006CA84), 0xFFFFu);
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), 65535u);
}

TEST_F(FighterTests, BackWallIsTheOneBehindTheMeasuredFighter) {
    c.call(func_8006CA64);
    struct Case {
        double own, other;
        uint32_t want, dist;
    } cases[] = {
        {-1198, 0, kYes, 82},   // opponent to the right: the left wall
        {-1197, 0, kNo, 83},
        {1517, 0, kYes, 82},    // opponent to the left: the right wall (1599 - 1517)
        {1516, 0, kNo, 83},
        {-1198, -1300, kNo, 2797},
    };
    // The limit is 82 inclusive. In the last case the left wall is 82 away, but the opponent
    // stands to the left, so the right wall is measured: 1599 + 1198 = 2797.
    for (const Case& k : cases) {
        x(kOA, k.own);
        x(kOB, k.other);
        m.w(kA + fighter::kScratchValue) = 0;
        EXPECT_EQ(c.call(func_8006D0AC, {kA}), k.want) << k.own;
        // Whichever wall was measured, its distance lands in the left field.
        EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), k.dist) << k.own;
        EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x40000u);
    }
    // The opponent's back wall, judged from its own process.
    m.w(kB + 0x418) = kOB;
    x(kOB, 1517);
    x(kOA, 0);
    // B needs its own links to object and opponent, because the side is judged from the process
    // passed in. With A at 0 to its left, B's back wall is the right one, 1599 - 1517 = 82.
    m.w(kB + fighter::kOpponent) = kOA;
    EXPECT_EQ(c.call(func_8006D124, {kB}), kYes);
    EXPECT_EQ(m.w(kA + fighter::kEdgeDistLeft), 82u) << "stored in the current process";
}

TEST_F(FighterTests, OpponentReadiness) {
    constexpr uint32_t kFlag = 0x80380000;
    m.hu(kB + fighter::kFloor) = 150;
    struct Case {
        const char* what;
        uint16_t block, controls, action, buttons, options;
        int16_t y;
        uint32_t obj_flags;
        uint32_t want;
        uint16_t flag;
    } cases[] = {
        {"blocked", 1, 1, 1792, 0x4008, 0, 150, 0, kNo, 0},
        {"computer 1792", 0, 0, 1792, 0, 0, 150, 0, kYes, 0},
        {"computer 1793", 0, 0, 1793, 0, 0, 150, 0, kYes, 1},
        {"computer other", 0, 0, 1794, 0x4008, 0, 150, 0, kNo, 0},
        {"player in the air", 0, 1, 0, 0x4008, 0, 149, 0, kNo, 0},
        {"player flags 0x4", 0, 1, 0, 0x4008, 0, 150, 0x4, kNo, 0},
        {"player no guard bit", 0, 1, 0, 0x4000, 0, 150, 0, kNo, 0},
        {"player low guard", 0, 1, 0, 0x4008, 2, 150, 0, kYes, 1},
        {"player standing", 0, 1, 0, 0x0008, 0, 150, 0, kYes, 0},
        {"player standing, option 2", 0, 1, 0, 0x0008, 2, 150, 0, kNo, 0},
    };
    // Bit 0 of the control bits splits computer from player. A player must be on the floor, with
    // object flag 0x4 clear and guard bit 0x8 held; 0x4000 added to the buttons makes the guard
    // low and sets the flag. Option 2 refuses a standing guard.
    for (const Case& k : cases) {
        m.hu(0x80156A30) = k.block;
        m.hu(kB + fighter::kControlBits) = k.controls;
        m.hu(kB + fighter::kActionCode) = k.action;
        m.hu(kButtons) = k.buttons;
        m.h(kOB + fobj::kY) = k.y;
        m.w(kOB + 0x24) = k.obj_flags;
        // The seed 7 is neither expected value, so a flag of 0 proves the function wrote it, even
        // when the answer is no.
        m.hu(kFlag) = 7;
        EXPECT_EQ(c.call(func_8006CBE4, {kFlag, k.options}), k.want) << k.what;
        EXPECT_EQ(m.hu(kFlag), k.flag) << k.what;
    }
}

TEST_F(FighterTests, HeightAboveTheGroundLine) {
    m.h(0x802576CE) = 200;
    // The height is the ground line minus the faked result: 200 - 113 = 87 fails the test, 200 -
    // 114 = 86 passes.
    fakes().script("func_8000DE80", {113, 114});
    EXPECT_EQ(c.call(func_8006D038), kNo) << "87 above is not below 87";
    EXPECT_EQ(fakes().calls_of("func_8000DE80").at(0).a[0], kOA);
    EXPECT_EQ(c.call(func_8006D038), kYes);
    fakes().reset();
    fakes().script("func_8000DE80", {113});
    EXPECT_EQ(c.call(func_8006CE9C), 87u);
    fakes().script("func_8000DE80", {113, 114});
    EXPECT_EQ(c.call(func_8006D068), kNo);
    EXPECT_EQ(c.call(func_8006D068), kYes);
    // The current process and its object link must be the same after the call as before it.
    EXPECT_EQ(m.w(addr::kProcessCurrent), kA);
    EXPECT_EQ(m.w(kA + 0x418), kOA);
}

}  // namespace
