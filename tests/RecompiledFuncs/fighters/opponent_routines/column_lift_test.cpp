// The stretched-column lift against fakes of the object, animation, sound
// and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

// Checks a column built from three objects, where the middle one is stretched to fill the space
// between the other two. The geometry step and the single lift frame are called directly with the
// piece pointers already in the process record, and the whole routine is then run to its end,
// creating and removing the pieces itself. The pointers at +0x3CC, +0x3D0 and +0x3D4 are the state
// these steps share, and the current-process word is borrowed for work on the opponent and must be
// put back.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8007CE38)
ZRV_FAKE(func_8007CECC)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

// The order in memory is the order in which the routine asks for its objects: middle, top, bottom,
// 0x100 apart.
constexpr uint32_t kMiddle = kMade;
constexpr uint32_t kTop = kMade + 0x100;
constexpr uint32_t kBottom = kMade + 0x200;

class Column : public RoutineTest {
protected:
    // Fills in the pointers that the full routine would store, so that its inner steps can be
    // tested without it.
    void pieces() {
        m.w(kProc + 0x3CC) = kMiddle;
        m.w(kProc + 0x3D0) = kTop;
        m.w(kProc + 0x3D4) = kBottom;
    }
};

// The height is bottom + foot - top, with 2 as the least. For top 10 that is 50 + 20 - 10 = 60;
// tops 69, 70 and 100 give 1, 0 and -30, and all three become 2.
TEST_F(Column, MiddlePieceSpansTheGapAndIsNeverBelowTwo) {
    struct Case {
        int16_t top, bottom, foot;
        int16_t height;
    } cases[] = {{10, 50, 20, 60}, {69, 50, 20, 2}, {70, 50, 20, 2}, {100, 50, 20, 2}, {-30, 50, 0, 80}};
    for (const Case& k : cases) {
        reset();
        pieces();
        m.h(kTop + 0x18) = k.top;
        m.h(kBottom + 0x18) = k.bottom;
        m.h(kBottom + 0x48) = k.foot;
        c.call(func_80026B04);
        EXPECT_EQ(m.h(kMiddle + 0x18), k.top);
        EXPECT_EQ(m.h(kMiddle + 0x48), k.height) << k.top;
        // The height is kept in two halfwords, +0x48 and +0x2A, and they must agree.
        EXPECT_EQ(m.h(kMiddle + 0x2A), k.height);
        EXPECT_EQ(fakes().ticks, 4u);
    }
}

// The pieces and the opponent move in any case; the opponent's pose is set
// (on its own process) only while +0x41C is not 0.
TEST_F(Column, LiftFrameSetsThePoseOnlyWhileTheScriptWordIsSet) {
    for (uint32_t word : {0u, kScript}) {
        reset();
        pieces();
        m.w(kProc + 0x41C) = word;
        m.h(kTop + 0x18) = 40;
        m.h(kBottom + 0x18) = 100;
        uint32_t posed_on = 0;
        // The current process is read during the call, since by the time the frame returns it has
        // been switched back.
        fakes().on("func_8000DA0C", [&](uint8_t*, zrv_context*) { posed_on = m.w(kCurrent); });
        c.call(func_80026A58, {uint32_t(-9), 1, 4});
        // The same step moves the ends opposite ways: -9 takes the bottom from 100 to 91 and the
        // top from 40 to 49, so the gap closes by 18.
        EXPECT_EQ(m.h(kBottom + 0x18), 91);
        EXPECT_EQ(m.h(kTop + 0x18), 49);
        const FakeCall lift = fakes().calls_of("func_8006D940")[0];
        EXPECT_EQ(lift.a[0], 0u);
        EXPECT_EQ(int32_t(lift.a[1]), -9);
        const auto poses = fakes().calls_of("func_8000DA0C");
        EXPECT_EQ(poses.size(), word != 0 ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8000F9B0").size(), word != 0 ? 1u : 0u);
        if (word != 0) {
            EXPECT_EQ(poses[0].a[0], 1u);
            EXPECT_EQ(poses[0].a[1], 4u);
            EXPECT_EQ(posed_on, kOppProc);
        }
        // Needed in both cases: if the opponent's process stayed current, the sleep and all later
        // steps would act for the wrong process.
        EXPECT_EQ(m.w(kCurrent), kProc);
        EXPECT_EQ(fakes().ticks, 4u);
    }
}

// The whole lift: three pieces of the attached object, the opponent held
// idle, four lift frames, the new image left shown and the pieces gone.
TEST_F(Column, LiftBuildsThreePiecesAndRemovesThemAtTheEnd) {
    const uint32_t attached = 0x80390700;
    const uint32_t image = 0x80390800;
    m.w(kProc + 0x3C4) = attached;
    m.w(attached + 0x58) = kBase;
    fakes().script("func_80006138", {0x80500000});
    hand_out_objects();
    // The real callee replaces the object at +0x418; the fake does the same, so the test can tell
    // the new image from the fighter's own object.
    fakes().on("func_8006DA14", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = image; });
    EXPECT_EQ(c.run_to_exit(func_800265B0), "process_exec");
    EXPECT_EQ(m.w(kProc + 0x3CC), kMiddle);
    EXPECT_EQ(m.w(kProc + 0x3D0), kTop);
    EXPECT_EQ(m.w(kProc + 0x3D4), kBottom);
    EXPECT_EQ(m.h(attached + 0x1C), 78);
    EXPECT_EQ(m.h(kTop + 0x1C), 78);
    // The middle piece gets 81 while the attached object and the top piece get 78, so the value is
    // not simply carried over from the attached object.
    EXPECT_EQ(m.h(kMiddle + 0x1C), 81);
    const FakeCall hold = fakes().calls_of("func_8006D3B4")[0];
    EXPECT_EQ(hold.a[0], kOppProc);
    EXPECT_EQ(hold.a[1], 0x8006D628u);
    EXPECT_EQ(fakes().calls_of("func_8006D940").size(), 4u);
    std::vector<uint32_t> removed;
    for (const FakeCall& k : fakes().calls_of("func_80001730")) {
        removed.push_back(k.a[0]);
    }
    EXPECT_EQ(removed, (std::vector<uint32_t>{kMiddle, kTop, kBottom}));
    // The new image is saved at +0x3E0 before +0x418 goes back to the fighter's own object;
    // otherwise its address would be lost.
    EXPECT_EQ(m.w(kProc + 0x3E0), image);
    EXPECT_EQ(m.w(kProc + 0x418), kObj);
    // The scripted result 0x80500000 must not remain here, as the object's former base is restored
    // before the process restarts.
    EXPECT_EQ(m.w(kObj + 0x58), kBase);
    EXPECT_EQ(m.w(kProc + 0x440), attached);
    EXPECT_EQ(helpers(), std::vector<uint32_t>{12});
    EXPECT_EQ(restarted_at(), 0x8005C300u);
}

}  // namespace
