// The previews against fakes of their callees: the slide-in from either
// side or none once the wait loop runs, the palette watch, the replacement
// by a selector, and a value without a data block.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the preview process func_80008258 and the selector's replacement routine func_800081A8 on
// hand-made process, entry and object records. The preview takes its settings from the entry at
// +0x3E8 of its process, obtains a data block, gets an object made from it and then loops, so most
// runs are ended by a tick budget. The sleep hook stands in for the frame step by adding the
// object's speed to its position. Replacement depends on whether the old preview's object is found
// on the list at 0x80156A70.
ZRV_FAKE(func_8000F3D8)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000F52C)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)

namespace {

constexpr uint32_t kPreview = process_record(31), kSel = process_record(13);
constexpr uint32_t kEntry = 0x800A2AAC, kChoice1 = 0x8016997C;
constexpr uint32_t kObject = object_record(8);
// At namespace scope because the fake below is a plain C function and cannot reach the fixture.
uint32_t current_in_removal = 0;

}  // namespace

// The object from the block becomes the process's object.
ZRV_FAKE_DOING(func_8006DA5C) {
    // Stored in whichever process is current, as the preview reads its object back from +0x418.
    // All later checks of position and speed look at kObject.
    zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418) = kObject;
}
// Written out by hand to note the current process during the call; enter and leave keep the call
// in the log like the other fakes.
extern "C" void func_8006D288(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D288", rdram, ctx);
    current_in_removal = zrv::mem_wu(rdram, addr::kProcessCurrent);
    fakes().leave("func_8006D288", ctx);
}

namespace {

class Preview : public testing::Test {
protected:
    // Also called between cases, to clear start_x and moving and to undo what the last run left in
    // the entry and the object.
    void SetUp() override {
        fakes().reset();
        start_x = 0;
        moving = 0;
        m.h(kObject + 0x18) = 0;
        write_process_lists(m, {kSel, kPreview}, kPreview);
        m.w(kPreview + 0x3E8) = kEntry;
        // Holds the two bits of 0x0A00, which the preview has to clear.
        m.hu(kPreview + 0x3FA) = 0x0A30;
        m.w(kEntry + 0x08) = 0x8014C376;
        // The entry holds the address of the choice, not its value, so a later change of kChoice1
        // can be seen by a running preview.
        m.w(kEntry + 0x0C) = kChoice1;
        m.hu(kEntry + 0x28) = 31;
        m.hu(kEntry + 0x2A) = 200;
        m.hu(kEntry + 0x2C) = 7;
        m.h(kEntry + 0x2E) = -4;
        m.hu(kChoice1) = 5;
        m.h(0x8015D6D8) = 0;
        // One answer for one request. A test that wants another answer has to reset the fakes
        // first.
        fakes().script("func_8000F52C", {0x80300000});
    }
    // Runs the preview until the tick budget; each sleep moves the object
    // by its speed, as the frame step does.
    void run(uint64_t ticks, const std::function<void(int)>& each = nullptr) {
        // The preview does not return by itself, so the budget ends the run by an exception, which
        // is swallowed below because it is the expected end.
        fakes().tick_budget = ticks;
        int n = 0;
        fakes().on("func_8005A88C", [&, each](uint8_t*, zrv_context*) {
            // Taken before the speed is added, so start_x is where the preview placed the object.
            // At +0x14 the position is a 16.16 word, and m.h reads its whole part.
            if (n++ == 0) start_x = m.h(kObject + 0x14);
            moving += m.w(kObject + 0x0C) != 0 ? 1 : 0;
            m.w(kObject + 0x14) += m.w(kObject + 0x0C);
            if (each) each(n);
        });
        c.prepare();
        try {
            func_80008258(m.rdram(), &c.ctx());
        } catch (const TickBudgetExceeded&) {
        }
    }
    GameMemory m;
    Caller c{m};
    int start_x = 0;
    int moving = 0;
};

// The object starts 76 to the side of its final x, on the right when x is at least view_x + 159.
// With view_x = 100 the limit is 259, so x = 200 comes from the left and starts at 124.
TEST_F(Preview, SlidesInFromTheNearerSide) {
    struct Case { int16_t view_x; uint16_t x; uint16_t waiting; int start; int steps; };
    const Case cases[] = {
        {0, 200, 0, 276, 26},  // right half: from the right, moving left
        {0, 159, 0, 235, 26},  // exactly view_x + 159 counts as the right
        {0, 158, 0, 82, 26},   // left half: from the left
        {100, 200, 0, 124, 26},
        {0, 200, 1, 200, 0},   // the wait loop runs: shown in place
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(0x8015D6D8) = k.view_x;
        m.hu(kEntry + 0x2A) = k.x;
        m.hu(0x80169C22) = k.waiting;
        // 40 ticks outlast the 26 moving ones, so the checks below see the object at rest, exactly
        // on its x and with no speed left.
        run(40);
        EXPECT_EQ(start_x, k.start) << k.x;
        EXPECT_EQ(moving, k.steps) << k.x;
        EXPECT_EQ(m.h(kObject + 0x14), int16_t(k.x)) << k.x;
        EXPECT_EQ(m.w(kObject + 0x0C), 0u);
    }
    // The object as placed.
    EXPECT_EQ(m.hu(kPreview + 0x40C), 31);
    // These checks look at the last case, where the object was shown in place without a slide.
    EXPECT_EQ(m.hu(kPreview + 0x3FA) & 0x0A00, 0);
    EXPECT_EQ(m.hu(kObject + 0x1C), 7);
    EXPECT_EQ(m.hu(kObject + 0x30), 31);
    EXPECT_EQ(m.hu(kObject + 0x38), 5);
    EXPECT_EQ(m.w(kObject + 4), 0u);
    EXPECT_EQ(m.h(kObject + 0x18), -4);
    EXPECT_EQ(m.h(kPreview + 0x3F8), -4);
    EXPECT_EQ(m.w(kPreview + 0x3BC), kObject);
    EXPECT_EQ(m.w(kPreview + 0x3C0), kPreview);
    const auto block = fakes().calls_of("func_8000F52C");
    EXPECT_EQ(block[0].a[0], 5u);
    EXPECT_EQ(block[0].a[1], 30u);
    const auto made = fakes().calls_of("func_8006DA5C");
    EXPECT_EQ(made[0].a[0], 0x80300000u);
    // The second argument is the block's address plus 0x100.
    EXPECT_EQ(made[0].a[1], 0x80300100u);
    EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A70u);
    EXPECT_TRUE(fakes().calls_of("func_8000E374").empty());
    // Player 2's preview is turned.
    SetUp();
    // The entry's word at +0x08 tells the players apart: this address leads to one call of
    // func_8000E374, the one from SetUp to none.
    m.w(kEntry + 0x08) = 0x8014C374;
    run(40);
    EXPECT_EQ(fakes().calls_of("func_8000E374").size(), 1u);
}

TEST_F(Preview, PaletteFollowsPlayerOnesChoice) {
    m.hu(0x80169C22) = 1;
    // Both tables hold one word per value, so value 5 is at 5 * 4 = 20. The first is used while
    // player 1's choice equals the previewed value, the second when it differs.
    m.w(0x800A36E0 + 20) = 0x800B7000;
    m.w(0x800A3660 + 20) = 0x800B6000;
    // Entry 6 of the first table must stay unused: when the choice moves to 6, the preview still
    // shows value 5.
    m.w(0x800A36E0 + 24) = 0x800B7004;
    m.hu(kChoice1) = 5;
    run(40, [&](int n) {
        if (n == 3) m.hu(kObject + 0x30) = 2;   // the object is shown
        if (n == 10) m.hu(kChoice1) = 6;
        if (n == 20) m.hu(kChoice1) = 5;
    });
    const auto palettes = fakes().calls_of("func_8006D5DC");
    // Three calls in 40 ticks, as a palette is set at the start and on a change, not on every
    // pass.
    ASSERT_EQ(palettes.size(), 3u);
    EXPECT_EQ(palettes[0].a[0], 0x800B7000u);
    EXPECT_EQ(palettes[0].a[1], kObject);
    EXPECT_EQ(palettes[1].a[0], 0x800B6000u);
    EXPECT_EQ(palettes[2].a[0], 0x800B7000u);
    EXPECT_EQ(m.w(kObject + 0x24) & 0x40, 0x40u);
}

TEST_F(Preview, NoDataBlockIdlesWithoutAnObject) {
    // Drops the block scripted in SetUp, which would otherwise be the first answer.
    fakes().reset();
    fakes().script("func_8000F52C", {0});
    m.w(kPreview + 0x418) = object_record(3);  // inherited from its creator
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.run_to_exit(func_80008258), "func_8006D628");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no data block for value 5"), std::string::npos);
    // The inherited object belongs to the creator, so the preview has to let go of it before it
    // idles.
    EXPECT_EQ(m.w(kPreview + 0x418), 0u);
    EXPECT_TRUE(fakes().calls_of("func_8006DA5C").empty());
    EXPECT_EQ(c.call(func_800084E8, {5, 0}), 0u);
}

TEST_F(Preview, SelectorReplacesItsPreview) {
    write_process_lists(m, {kSel, kPreview}, kSel);
    m.w(kSel + 0x3E4) = kPreview;
    m.w(kPreview + 0x418) = kObject;
    // Links kObject into the list as its second object. Being found there is what lets the
    // selector clean it up along with the preview.
    m.w(0x80156A70) = object_record(2);
    m.w(object_record(2)) = kObject;
    m.w(kObject) = 0;
    m.hu(kObject + 0x38) = 5;
    m.w(kObject + 4) = process_record(40);
    m.hu(kObject + 0x40) = 9;
    fakes().script("func_8005A380", {process_record(41)});
    c.call(func_800081A8);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000F3D8", "func_8006D288", "func_8005A488",
                                                          "func_80002C14", "func_80001730", "func_8005A380",
                                                          "func_8005A488"}));
    // The removal works on the current process, so the selector makes the preview current for that
    // call and is itself current again afterwards.
    EXPECT_EQ(current_in_removal, kPreview);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kSel);
    // A reference to the live log, so these checks have to come before the next reset.
    const auto& calls = fakes().calls;
    EXPECT_EQ(calls[0].a[0], 5u);
    EXPECT_EQ(calls[2].a[0], process_record(40));
    EXPECT_EQ(calls[3].a[0], 9u);
    EXPECT_EQ(calls[4].a[0], kObject);
    EXPECT_EQ(calls[4].a[1], 0x80156A70u);
    EXPECT_EQ(calls[5].a[0], 1u);
    EXPECT_EQ(calls[5].a[1], 0x80008258u);
    // The old preview goes to func_8005A488 last, after its replacement has been started.
    EXPECT_EQ(calls[6].a[0], kPreview);
    EXPECT_EQ(m.w(process_record(41) + 0x3E8), kEntry);
    EXPECT_EQ(m.w(kSel + 0x3E4), process_record(41));
    // A preview left without an object, or holding its creator's object of
    // another list, is replaced without touching one.
    for (uint32_t inherited : {0u, object_record(5)}) {
        fakes().reset();
        // Set again for each case, because the previous replacement left its new process here.
        m.w(kSel + 0x3E4) = kPreview;
        m.w(kPreview + 0x418) = inherited;
        fakes().script("func_8005A380", {process_record(42)});
        c.call(func_800081A8);
        // Compared with the full replacement, the four calls that deal with the object are gone,
        // while the removal, the start and the stop of the old preview remain.
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D288", "func_8005A380", "func_8005A488"}))
            << inherited;
    }
}

}  // namespace
