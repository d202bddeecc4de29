// Arena section 16: the row's first x by the limit distances, the sequence
// without a group-8 process, the fall hook, the camera's wait for the row,
// and the list helpers.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Tests a throw sequence and the parts it is made of: a row of three objects, a camera process, a
// fall hook and two helpers that walk a list. The row builder leaves its third object in the
// group-8 process's +0x3CC, and the camera loop cannot finish until that word is filled, after
// which it sets +0x414 to 20. The fakes play the other side of each exchange, giving limit
// distances, handing out objects and raising the signal during waits. Fixed arithmetic on
// positions, floor heights and 16.16 speeds is then compared with guest memory.
ZRV_FAKE(func_8006CAD4)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_800804AC)
ZRV_FAKE(func_8000BA94)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012DBC8;
constexpr uint32_t kGroup8 = 0x8012D778;
constexpr uint32_t kFighter = 0x8014C3F0;
constexpr uint32_t kOpponent = 0x8014C460;
constexpr uint32_t kObj = 0x8014C4D0;

class ArenaSection16 : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
        m.w(kProcess + 0x3BC) = kOpponent;
        next_ = 0;
        // Each creation first scripts its own answer, so successive calls return kObj, kObj +
        // 0x70, kObj + 0xE0 and so on. SetUp puts next_ back to 0, which lets every case expect
        // its row at the same addresses.
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context*) {
            fakes().script("func_8006DBC8", {kObj + 0x70 * next_});
            // The creation also makes the new object the process's current one, so the code under
            // test has to put the fighter back in +0x418 afterwards.
            m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
        });
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_ = 0;
};

// -128 near the left limit wins over the right-limit test.
TEST_F(ArenaSection16, RowStartsByTheNearLimit) {
    struct Case { uint32_t left, right; int16_t first; };
    // With the fighter at 500, a left distance of 88 gives 500 - 128 = 372. At 89 on the left, a
    // right distance of 89 gives 500 - 307 = 193, and 90 gives 500 - 204 = 296.
    for (const Case& k : {Case{88, 10, 372}, Case{89, 89, 193}, Case{89, 90, 296}, Case{300, 300, 296}}) {
        SetUp();
        m.hu(kFighter + 0x14) = 500;
        m.hu(kProcess + 0x3F8) = 1000;
        fakes().on("func_8006CAD4", [&](uint8_t*, zrv_context*) {
            m.w(kProcess + 0x434) = k.left;
            m.w(kProcess + 0x438) = k.right;
        });
        fakes().script("func_8005A614", {kGroup8});
        c.call(func_803F0F38_s16);
        for (uint32_t i = 0; i < 3; ++i) {
            // The objects stand 118 apart, so the first case has them at 372, 490 and 608.
            EXPECT_EQ(m.hu(kObj + 0x70 * i + 0x14), uint16_t(k.first + 118 * i)) << k.left << " " << k.right;
            EXPECT_EQ(m.hu(kObj + 0x70 * i + 0x18), 1006u);
        }
        EXPECT_EQ(m.w(kGroup8 + 0x3CC), kObj + 0xE0);
        EXPECT_EQ(m.w(kProcess + 0x418), kFighter);
        EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 3u);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x803F10D8u);
    }
}

TEST_F(ArenaSection16, SequenceWithAndWithoutTheCameraProcess) {
    // The sequence must reach its exit both ways; with an answer of 0 it may not hand anything to
    // a process.
    for (uint32_t group8 : {kGroup8, 0u}) {
        SetUp();
        m.hu(kFighter + 0x14) = 400;
        m.hu(kProcess + 0x3F8) = 3000;
        m.hu(kGroup8 + 0x414) = 15;
        m.w(0x8012D328 + 0x444) = 0x11111111;  // process 0 stays as it is
        fakes().script("func_8005A614", {group8, group8});
        int frames = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // The second wait raises +0x414 from 15 to 20, the value the camera process writes
            // when its loop ends.
            if (++frames == 2) m.hu(kGroup8 + 0x414) = 20;
        });
        EXPECT_EQ(c.run_to_exit(func_803F157C_s16), "func_8006D628");
        // The floor is lowered in two steps, 3000 - 1088 - 952, which leaves 960.
        EXPECT_EQ(m.hu(kProcess + 0x3F8), 3000u - 1088 - 952);
        const auto launches = fakes().calls_of("func_8006EC50");
        ASSERT_EQ(launches.size(), 2u);
        EXPECT_EQ(launches[0].a[1], 0x19999u);
        EXPECT_EQ(launches[0].a[2], 0xFFF5CCCDu);
        // The second launch begins at 0x102666, about 16.15, which is the very speed the fall hook
        // holds as its limit; the first goes up at about -10.2.
        EXPECT_EQ(launches[1].a[2], 0x102666u);
        EXPECT_EQ(fakes().calls_of("func_8006D3B4").size(), group8 ? 1u : 0u);
        EXPECT_EQ(m.w(0x8012D328 + 0x444), 0x11111111u);
        if (group8) { EXPECT_EQ(m.w(kGroup8 + 0x444), kFighter); }
        // Of the two masked bits, 0x20 must be set and 0x10 clear.
        EXPECT_EQ(m.w(kOpponent + 0x24) & 0x30, 0x20u);
        const auto starts = fakes().calls_of("func_8005A380");
        // Three starts belong to the row, one for each object, so the sequence's own two are at
        // indexes 3 and 4.
        ASSERT_EQ(starts.size(), 5u);
        EXPECT_EQ(starts[3].a[0], 256u);
        EXPECT_EQ(starts[3].a[1], 0x803F1830u);
        EXPECT_EQ(starts[4].a[1], 0x803F18A0u);
    }
}

TEST_F(ArenaSection16, FallHookCapsTheSpeed) {
    struct Case { uint32_t vy, want_vy, want_acc; };
    // One below the limit nothing changes. At the limit the speed stays and the acceleration is
    // cleared, and a speed of 0x200000 is also pulled back to 0x102666.
    for (const Case& k : {Case{0x102665, 0x102665, 0x5000}, Case{0x102666, 0x102666, 0}, Case{0x200000, 0x102666, 0}}) {
        m.w(kFighter + 0x0C) = 0x3333;
        m.w(kFighter + 0x10) = k.vy;
        m.w(kFighter + 0x08) = 0x5000;
        c.call(func_803F1910_s16);
        EXPECT_EQ(m.w(kProcess + 0x444), 0x3333u);
        EXPECT_EQ(m.w(kFighter + 0x10), k.want_vy);
        EXPECT_EQ(m.w(kFighter + 0x08), k.want_acc);
    }
}

// The camera's loop cannot end before the row object is in its +0x3CC.
TEST_F(ArenaSection16, CameraWaitsForTheRow) {
    m.w(kProcess + 0x444) = kFighter;
    m.hu(0x8015D690) = 2000;  // far past any target
    m.hu(kFighter + 0x14) = 159;
    // The layer is already past its target, so running out of the 200 ticks shows that the loop is
    // held by the empty +0x3CC alone.
    fakes().tick_budget = 200;
    c.prepare();
    EXPECT_THROW(func_803F1124_s16(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(m.w(0x80257710), 1u);
    // With the row object there the loop ends and the process signals 20.
    SetUp();
    m.w(kProcess + 0x444) = kFighter;
    m.hu(0x8015D690) = 2000;
    m.hu(kObj + 0x150 + 0x18) = 1500;
    // The row object appears during a wait, so the loop has to read +0x3CC again after each one.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.w(kProcess + 0x3CC) = kObj + 0x150; });
    fakes().tick_budget = 200;
    c.prepare();
    // The process goes on waiting after its signal and does not exit, so this run is also ended by
    // the budget.
    EXPECT_THROW(func_803F1124_s16(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(m.hu(kProcess + 0x414), 20u);
    // The layer stops 158 above the row object: 1500 - 158 = 1342.
    EXPECT_EQ(m.hu(0x8015D690), 1342u);
    EXPECT_EQ(m.w(0x8015D650), 0u);
}

TEST_F(ArenaSection16, ListHelpers) {
    const uint32_t list = 0x80156AB8;
    m.w(list) = kObj;
    m.w(kObj) = kObj + 0x70;
    m.w(kObj + 0x70) = 0;
    m.hu(kObj + 0x14) = 300;
    m.hu(kObj + 0x18) = 100;
    m.hu(0x8015D690) = 40;
    c.call(func_803F1520_s16, {list, 120});
    // The first helper takes its argument from x, 300 - 120, and the layer's y from the height,
    // 100 - 40. It sets flag bit 0 on both objects, which shows that it follows the links.
    EXPECT_EQ(m.hu(kObj + 0x14), 180u);
    EXPECT_EQ(m.hu(kObj + 0x18), 60u);
    EXPECT_EQ(m.w(kObj + 0x24) & 1, 1u);
    EXPECT_EQ(m.w(kObj + 0x70 + 0x24) & 1, 1u);
    c.call(func_803F14F8_s16, {list, 0xFFFF2667});
    EXPECT_EQ(m.w(kObj + 0x10), 0xFFFF2667u);
    EXPECT_EQ(m.w(kObj + 0x70 + 0x10), 0xFFFF2667u);
}

}  // namespace
