// The scattered pieces, the dropped object, the crossing objects and the
// thrown copy against fakes of the object, animation and process calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Follows objects from creation to the call that ends their process: scattered pieces that land
// and stay, a copy thrown out of the view, and a pair that crosses it. Random results are
// scripted, and hooks on the sleep and copy calls supply the movement the fakes lack. The thrown
// copy is covered from both sides: one test checks that func_8002997C stores the object in the new
// process's +0x41C, others run func_80029A54, which takes it from that word in its own process.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8001A08C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Scatter : public RoutineTest {
protected:
    void SetUp() override {
        reset();
        hand_out_objects();
    }
};

TEST_F(Scatter, TwentyFiveChildrenInOneTick) {
    std::vector<uint32_t> counts;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) {
        // Checked inside the hook, so a sleep between any two starts would fail here; the 48 ticks
        // come after the last start.
        EXPECT_EQ(fakes().ticks, 0u);
        counts.push_back(m.w(kProc + 0x440));
    });
    EXPECT_EQ(c.run_to_exit(func_80028FFC), "process_exec");
    ASSERT_EQ(counts.size(), 25u);
    // The word still counts the child being started: 25 at the first start and 1 at the last.
    EXPECT_EQ(counts.front(), 25u);
    EXPECT_EQ(counts.back(), 1u);
    EXPECT_EQ(fakes().ticks, 48u);
    EXPECT_EQ(restarted_at(), 0x8005C300u);
}

// Made 21 to 30 ticks after the start, at x 1..319 of the screen whatever
// the view's position.
TEST_F(Scatter, EachPieceLandsOnTheFloorAtAnAbsoluteX) {
    for (uint32_t r : {1u, 10u}) {
        for (uint32_t x : {1u, 319u}) {
            SetUp();
            m.h(kViewX) = 500;
            // Results are used in order: the first sets the delay, 20 + 1 = 21 or 20 + 10 = 30
            // ticks, and the second the x. The view stands at 500 so that an x taken relative to
            // it would fail the check.
            fakes().script("func_8006E490", {r, x, 4, 6});
            uint64_t made_at = 0;
            fakes().on("func_80080538", [&](uint8_t*, zrv_context*) { made_at = fakes().ticks; });
            EXPECT_EQ(c.run_to_exit(func_800290B0), "func_8005A69C");
            EXPECT_EQ(made_at, 20 + r);
            EXPECT_EQ(m.h(kMade + 0x14), int16_t(x));
            EXPECT_EQ(fakes().calls_of("func_8001A08C").size(), 1u);
            EXPECT_EQ(m.h(kMade + 0x1C), 81);
            EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 9u);
            EXPECT_TRUE(fakes().calls_of("func_80001730").empty());  // it stays
        }
    }
}

// No object in +0x3C4 when the copy was thrown: the process just ends.
TEST_F(Scatter, ThrownCopyWithoutAnObjectOnlyEnds) {
    m.w(kProc + 0x41C) = 0;
    EXPECT_EQ(c.run_to_exit(func_80029A54), "func_8005A69C");
    // The whole log is compared, so even a single sleep or removal before the end would fail.
    EXPECT_EQ(fakes().names(), std::vector<std::string>{"func_8005A69C"});
}

TEST_F(Scatter, ThrownCopyFliesOutOfTheViewUpwards) {
    for (bool mirrored : {false, true}) {
        SetUp();
        m.w(kProc + 0x41C) = kMade;
        m.hu(kObj + 0x50) = mirrored ? 0x10 : 0;
        m.w(kMade + 0x18) = 100u << 16;
        m.h(kViewY) = 0;
        move_on_sleep({kMade});
        EXPECT_EQ(c.run_to_exit(func_80029A54), "func_8005A69C");
        // 0x80000 is 8 pixels a tick in 16.16 fixed point; bit 0x10 of the fighter's +0x50 turns
        // the sign.
        EXPECT_EQ(int32_t(m.w(kMade + 0x0C)), mirrored ? -0x80000 : 0x80000);
        // After 23 ticks y is -95.5 and the flight still goes on.
        EXPECT_EQ(fakes().ticks, 24u);  // 100 - 8.5 * 24 = -104
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kMade);
    }
}

TEST_F(Scatter, CopyFromAttachedIsHandedToItsProcess) {
    m.w(kProc + 0x3C4) = kMade;
    fakes().script("func_8005A380", {kChild});
    EXPECT_EQ(c.run_to_exit(func_8002997C), "process_exec");
    EXPECT_EQ(m.w(kChild + 0x41C), kMade);
    EXPECT_EQ(m.w(kProc + 0x440), kChild);
    // The object is handed over, not shared: the fighter's own word is cleared once the child
    // holds it.
    EXPECT_EQ(m.w(kProc + 0x3C4), 0u);
}

// Two objects cross from the view's left edge, stepped every 3 ticks, until
// the first is 700 from view_x.
TEST_F(Scatter, CrossingObjectsStopOnceTheFirstIs700Away) {
    m.h(kViewX) = 100;
    const uint32_t n1 = kMade, n2 = kMade + 0x100;
    move_on_sleep({n1, n2});
    // Copies the x word from the first argument's object to the second's, which the fake alone
    // would not do.
    fakes().on("func_8000DD94", [&](uint8_t*, zrv_context* ctx) {
        m.w(uint32_t(ctx->r5) + 0x14) = m.w(uint32_t(ctx->r4) + 0x14);
    });
    std::vector<uint32_t> stepped;
    fakes().on("func_8000E20C", [&](uint8_t*, zrv_context* ctx) { stepped.push_back(uint32_t(ctx->r4)); });
    EXPECT_EQ(c.run_to_exit(func_800296B8), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x3BC), kObj);
    // Starts at 62 and moves 7.2 pixels a pass, three ticks of 0x26666. The distance reaches 700
    // on pass 103, at x 803, which makes 80 + 309 = 389 ticks in all.
    int32_t x = (100 - 38) << 16;
    uint64_t passes = 0;
    do {
        ++passes;
        x += 3 * 0x26666;
    } while (std::abs(100 - int16_t(x >> 16)) < 700);
    EXPECT_EQ(fakes().ticks, 80 + 3 * passes);
    // Both objects are stepped once a pass, the first one before the second, although only the
    // first decides when to stop.
    ASSERT_EQ(stepped.size(), 2 * passes);
    EXPECT_EQ(stepped[0], n1);
    EXPECT_EQ(stepped[1], n2);
    EXPECT_EQ(m.h(n1 + 0x1C), 100);
    EXPECT_EQ(m.h(n2 + 0x1C), 200);
    std::vector<uint32_t> removed;
    for (const FakeCall& k : fakes().calls_of("func_80001730")) {
        removed.push_back(k.a[0]);
    }
    EXPECT_EQ(removed, (std::vector<uint32_t>{n1, n2}));
}

}  // namespace
