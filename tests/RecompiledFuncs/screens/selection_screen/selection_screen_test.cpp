// The selection screen's sequence against fakes of its callees: the logo
// and grid zooms, the grid chain, the wait loop's timeouts and joins, the
// selectors per mode, a joining side, the sliding scene objects, the extra
// screen and the side marker.
#include <gtest/gtest.h>

#include <set>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs routines of the selection screen on a bare GameMemory, with their callees replaced by fakes
// that record arguments and hand back prepared results. Time passes only as the fake sleep counts
// ticks, so a hook on func_8005A88C plays the part of the other processes: it sets a flag, removes
// a selector or presses a button at a chosen sleep. The hand-written fakes share two globals, the
// set of selector ids that exist and the number of the next object, which the fixture resets
// before each test. The tests then compare memory fields, recorded calls and tick counts with
// worked values.
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_800389FC)
ZRV_FAKE(func_8000F318)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800717AC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8008B048)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006CA1C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80004220)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_80004808)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_80007E44)

namespace {

// The tested routines run as process 7, and the fields at offsets from kScreen are that process's
// own record. The fixture makes it the current process, and only the join test swaps in another
// one.
constexpr uint32_t kScreen = process_record(7);
constexpr uint32_t kActive = 0x800FA612, kWaiting = 0x80169C22, kMode = 0x8015D610;
constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0, kChoice1 = 0x8016997C, kChoice2 = 0x80169C20;

// The selectors that exist, by id.
std::set<uint32_t> present;
// Objects handed out by the object makers.
uint32_t next_object = 0;

}  // namespace

// Answers 0 for an id that is not in the set, which is how a test makes a selector disappear. The
// id is read before leave and r2 is written after it, so the result here is the one the caller
// sees.
extern "C" void func_8005A614(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A614", rdram, ctx);
    const uint32_t id = uint32_t(ctx->r4) & 0xFFFF;
    fakes().leave("func_8005A614", ctx);
    ctx->r2 = present.count(id) != 0 ? sx(process_record(id)) : 0;
}
// The selector of that id, there or new.
extern "C" void func_8006D410(uint8_t* rdram, zrv_context* ctx) {
    // Hands out records from 40 + id, so ids 13 to 18 land on records 53 to 58 and cannot be
    // mistaken for the present selectors' own records or for the screen's record 7.
    fakes().enter("func_8006D410", rdram, ctx);
    const uint32_t id = uint32_t(ctx->r4) & 0xFFFF;
    fakes().leave("func_8006D410", ctx);
    ctx->r2 = sx(process_record(40 + id));
}
// Besides returning the object, it stores it at +0x418 of the screen's record, so a routine may
// pick it up from either place. It shares next_object with func_8006EFA0, so object numbers follow
// the order of the calls to both makers.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    const uint32_t o = object_record(next_object++);
    zrv::mem_wu(rdram, kScreen + 0x418) = o;
    fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = sx(o);
}
extern "C" void func_8006EFA0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006EFA0", rdram, ctx);
    fakes().leave("func_8006EFA0", ctx);
    ctx->r2 = sx(object_record(next_object++));
}

namespace {

class Screen : public testing::Test {
protected:
    // The fakes and the two globals outlive a test, so they are cleared here. Made objects start
    // at 10, which leaves the lower object records for tests that lay out their own.
    void SetUp() override {
        fakes().reset();
        present.clear();
        next_object = 10;
        write_process_lists(m, {kScreen}, kScreen);
        m.hu(kScreen + 0x40C) = 7;
    }
    // The number of sleeps of n ticks.
    size_t sleeps(uint32_t n) const {
        // Counts by the argument, not by the ticks: the wait loop sleeps 3 ticks per step, so
        // sleeps(3) gives its steps apart from sleeps of other lengths.
        size_t k = 0;
        for (const FakeCall& c : fakes().calls_of("func_8005A88C")) {
            k += c.a[0] == n ? 1 : 0;
        }
        return k;
    }
    GameMemory m;
    Caller c{m};
};

// Mode 3 starts no selector, so one call runs from entry to return without scripted buttons. The
// logo, the grid and the closing can then be checked against one fixed tick total.
TEST_F(Screen, LogoGridAndCloseInModeThree) {
    m.hu(kMode) = 3;
    const uint32_t logo = object_record(1);
    // Positions are 16.16 fixed point. With a width of 160 and a height of 40, the logo's centre
    // lies at 72 + 80 = 152 and 13 + 20 = 33, the point the shrunken logo must keep.
    m.w(logo + 0x14) = 72u << 16;
    m.w(logo + 0x18) = 13u << 16;
    m.hu(logo + 0x28) = 160;
    m.hu(logo + 0x2A) = 40;
    m.hu(logo + 0x40) = 21;
    fakes().script("func_800717AC", {logo});
    fakes().script("func_80080538", {31, 32, 33});
    // The head of the free list names the same record that the object maker hands out first; the
    // chain head at +0x3CC is expected to hold it.
    m.w(0x80156A68) = object_record(10);
    // Three cells: a plain descriptor, small descriptor 1 (enabled) and 2
    // (not enabled), then the end.
    const uint32_t d0 = 0x80380000, d1 = 0x80380100;
    m.h(d0 + 4) = 30;
    m.h(d0 + 6) = 28;
    m.w(d0) = 0x80390000;
    // A small descriptor value n selects the 8-byte entry n of this table: a descriptor, then the
    // address of an enabling halfword. Value 1 finds 1 there and uses d1; value 2 finds 0 and gets
    // the replacement 0x803E40A4.
    m.w(0x800A2A94 + 8) = d1;
    m.w(0x800A2A94 + 12) = 0x80381000;
    m.hu(0x80381000) = 1;
    m.w(0x800A2A94 + 16) = 0x80380200;
    m.w(0x800A2A94 + 20) = 0x80381002;
    m.hu(0x80381002) = 0;
    const uint32_t cells[][4] = {{d0, 57, 14, 5}, {1, 91, 14, 8}, {2, 125, 14, 9}};
    for (uint32_t i = 0; i < 3; ++i) {
        m.w(0x800A2940 + 12 * i) = cells[i][0];
        m.h(0x800A2940 + 12 * i + 4) = int16_t(cells[i][1]);
        m.h(0x800A2940 + 12 * i + 6) = int16_t(cells[i][2]);
        m.hu(0x800A2940 + 12 * i + 8) = uint16_t(cells[i][3]);
    }
    // Cell records are 12 bytes long and a zero descriptor word ends them, here at 3 * 12 = 36.
    m.w(0x800A2940 + 36) = 0;
    // Checks the moment between logo and grid: both choices must already be cleared to 0xFFFF.
    // Writing a choice for side 1 alone lets the end of the test tell the sides apart, with state
    // 1 left at 1 and state 2 at 0.
    fakes().on("func_800061DC", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(fakes().ticks, 32u + 22 + 1);
        EXPECT_EQ(m.hu(kChoice1), 0xFFFF);
        EXPECT_EQ(m.hu(kChoice2), 0xFFFF);
        m.hu(kChoice1) = 3;  // as a selector would
    });

    c.call(func_80006720);

    // Logo: 22 frames to scale 1312, about its centre; then released.
    EXPECT_EQ(m.w(logo + 0x4C), 0x05200520u);
    EXPECT_EQ(m.w(logo + 0x14), 0x00888000u);  // 152 - 31 / 2 pixels
    EXPECT_EQ(m.w(logo + 0x18), 0x001D8000u);  // 33 - 7 / 2 pixels
    EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 21u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], logo);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A70u);
    EXPECT_EQ(m.hu(0x802576C6), 44);
    EXPECT_EQ(fakes().calls_of("func_800090CC")[0].a[0], 0x803F63C8u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 10u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x80006644u);
    EXPECT_EQ(fakes().calls_of("func_80005A90")[0].a[0], 590u);
    EXPECT_EQ(m.bu(0x8025766C), 0xFF);

    // The grid: descriptors chosen, chained from +0x3CC through word +4.
    const auto made = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].a[0], d0);
    EXPECT_EQ(made[1].a[0], d1);
    EXPECT_EQ(made[2].a[0], 0x803E40A4u);
    EXPECT_EQ(made[0].stack[0], 1u);
    EXPECT_EQ(m.w(kScreen + 0x3CC), object_record(10));
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t o = object_record(10 + i);
        EXPECT_EQ(m.w(o + 4), i < 2 ? object_record(11 + i) : 0u) << i;
        EXPECT_EQ(m.w(o + 0x34), cells[i][3]) << i;
        EXPECT_EQ(m.hu(o + 0x38), cells[i][3]) << i;
        EXPECT_EQ(m.w(o + 0x24), 1u) << i;  // 0x20 cleared again by the zoom
        EXPECT_EQ(m.hu(o + 0x52), 31 + i) << i;
        EXPECT_EQ(m.w(o + 0x4C), 0x01000100u) << i;  // the zoom's last scale
    }
    // The descriptor holds height before width, while the object holds width at +0x28 and height
    // at +0x2A, so 30 and 28 change places.
    EXPECT_EQ(m.hu(object_record(10) + 0x28), 28);
    EXPECT_EQ(m.hu(object_record(10) + 0x2A), 30);
    EXPECT_EQ(fakes().calls_of("func_80080538")[0].a[1], 0x80390000u);
    // Frames: fourteen boxes of 0x7BDB in the grid list at depth 1000.
    const auto boxes = fakes().calls_of("func_8006EFA0");
    ASSERT_EQ(boxes.size(), 14u);
    EXPECT_EQ(boxes[0].a[0], 0x7BDBu);
    // The three cells took objects 10 to 12, so object 13 is the first box.
    EXPECT_EQ(m.hu(object_record(13) + 0x1C), 1000);
    // No selector in mode 3: the wait ends at once.
    EXPECT_TRUE(fakes().calls_of("func_8006D410").empty());
    EXPECT_EQ(sleeps(3), 0u);
    // 32 + 22 + 1 (logo), 33 (grid zoom), 28 + 32 + 48 + 32 (close).
    EXPECT_EQ(fakes().ticks, 228u);
    EXPECT_EQ(m.hu(0x80169924), 13);
    EXPECT_EQ(m.hu(kState1), 1);
    EXPECT_EQ(m.hu(kState2), 0);
    EXPECT_EQ(m.hu(kActive), 0);
    EXPECT_EQ(m.hu(kWaiting), 1);
    const auto ended = fakes().calls_of("func_8005A570");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].a[0], 0u);
    EXPECT_EQ(ended[0].a[1], 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8008B048").size(), 1u);
}

TEST_F(Screen, GridZoomScalesAndPlaces) {
    const uint32_t o = object_record(3);
    m.w(kScreen + 0x3CC) = o;
    m.w(o + 4) = 0;
    m.w(o + 0x24) = 0x21;
    m.hu(o + 0x38) = 6;
    // One result is needed for each of the 33 frames. The result 4 for cell value 6 selects the
    // 4-byte position pair at 4 * 4 = 16, which is filled in below.
    fakes().script("func_80007E44", std::initializer_list<uint32_t>(
        {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
    m.h(0x800A2CB4 + 16) = 100;
    m.h(0x800A2CB4 + 18) = -50;
    std::vector<std::array<int, 3>> frames;
    // Samples the object at each sleep, that is, the state in which a frame would be shown.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        frames.push_back({int(m.h(o + 0x4C)), int(m.h(o + 0x14)), int(m.h(o + 0x18))});
    });
    c.call(func_80006428);
    ASSERT_EQ(frames.size(), 33u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 152u);
    EXPECT_EQ(fakes().calls_of("func_80007E44")[0].a[0], 6u);
    // The scale falls by 18 a frame, from 832 to 832 - 32 * 18 = 256. X is 160 + 100 * 256 / 832 =
    // 190. Y adds 2 to the offset while zooming: 110 + (-50 + 2) * 256 / 832 = 96. The last frame
    // places the cell at 110 - 50 = 60.
    EXPECT_EQ(frames[0], (std::array<int, 3>{832, 190, 96}));  // 30.77 and -14.77 truncated
    EXPECT_EQ(frames[1], (std::array<int, 3>{814, 191, 95}));
    EXPECT_EQ(frames[31], (std::array<int, 3>{274, 253, 66}));
    EXPECT_EQ(frames[32], (std::array<int, 3>{256, 260, 60}));  // Y without the 2
    EXPECT_EQ(m.w(o + 0x24), 1u);
}

TEST_F(Screen, WaitTimeoutsByModeAndJoin) {
    // A join at step n leaves 320 steps counting step n.
    struct Case { uint16_t mode; int join_at; size_t steps; };
    // A step limit is 320 in mode 0 and 960 in modes 1 and 2. A join at step 100 gives 99 + 320 =
    // 419 steps, and one at step 900 gives 899 + 320 = 1219, so a join can also lengthen a wait
    // that is nearly over.
    const Case cases[] = {{0, -1, 320}, {1, -1, 960}, {2, -1, 960}, {0, 100, 419}, {4, 900, 1219}};
    for (const Case& k : cases) {
        fakes().reset();
        present = {13, 14};
        m.hu(kMode) = k.mode;
        // State 3 is a side that is selecting and 4 one that is done, so in mode 0 a join may
        // restart selector 13 but not 14.
        m.hu(kState1) = 3;
        m.hu(kState2) = 4;
        m.w(kScreen + 0x438) = 0;
        size_t steps = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            if ((uint32_t(ctx->r4) & 0xFFFF) == 3) {
                EXPECT_EQ(m.hu(kScreen + 0x414), 13);
                if (int(++steps) == k.join_at) {
                    m.w(kScreen + 0x438) = 1;
                }
            }
        });
        c.call(func_80006BB4);
        EXPECT_EQ(sleeps(3), k.steps) << k.mode;
        EXPECT_EQ(m.w(kScreen + 0x444), 0u);
        // The join flag must be cleared once it is handled; left set, it would restart the count
        // at every step.
        EXPECT_EQ(m.w(kScreen + 0x438), 0u);
        // Every selector still there confirms.
        const auto restarts = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(restarts.size(), 2u) << k.mode;
        EXPECT_EQ(restarts[0].a[0], process_record(13));
        EXPECT_EQ(restarts[1].a[0], process_record(14));
        EXPECT_EQ(restarts[0].a[1], 0x80007928u);
        // A join restarts the selectors of the sides that select.
        const auto joined = fakes().calls_of("func_8006D410");
        if (k.join_at < 0) {
            EXPECT_TRUE(joined.empty());
        } else if (k.mode == 0) {
            ASSERT_EQ(joined.size(), 1u);
            EXPECT_EQ(joined[0].a[0], 13u);
        } else {
            EXPECT_EQ(joined.size(), 6u);  // mode 4 sets both sides selecting
        }
    }
    // The selectors end by themselves: no forced confirm.
    fakes().reset();
    // Memory keeps mode 4 from the last case, whose limit is far beyond 10 steps, so a stop after
    // 10 can only come from the selector having gone.
    present = {13};
    int n = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++n == 10) present.clear();
    });
    c.call(func_80006BB4);
    EXPECT_EQ(sleeps(3), 10u);
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
}

TEST_F(Screen, SelectorsByModeAndState) {
    // The entries lie 0x30 bytes apart from 0x800A2AAC on. Modes 0 and 2 use the first two, mode 1
    // the next four, and mode 4 adds one more for each side, started after that side's other two.
    struct Case { uint16_t mode; std::vector<uint32_t> ids; std::vector<uint32_t> entries; };
    const Case cases[] = {
        {0, {13, 14}, {0x800A2AAC, 0x800A2ADC}},
        {2, {13, 14}, {0x800A2AAC, 0x800A2ADC}},
        {1, {13, 14, 15, 16}, {0x800A2B0C, 0x800A2B3C, 0x800A2B6C, 0x800A2B9C}},
        {4, {13, 14, 17, 15, 16, 18}, {0x800A2B0C, 0x800A2B3C, 0x800A2BCC, 0x800A2B6C, 0x800A2B9C, 0x800A2BFC}},
        {3, {}, {}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kMode) = k.mode;
        m.hu(kState1) = 1;
        m.hu(kState2) = 3;
        c.call(func_80006EB4);
        const auto made = fakes().calls_of("func_8006D410");
        ASSERT_EQ(made.size(), k.ids.size()) << k.mode;
        for (uint32_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].a[0], k.ids[i]);
            EXPECT_EQ(made[i].a[1], 0x80007180u);
            EXPECT_EQ(m.w(process_record(40 + k.ids[i]) + 0x3E8), k.entries[i]);
            // The whole chain of alternatives is the condition of the conditional operator. Side 0
            // owns 13 and 17, and also 14 except in modes 0 and 2, where 14 is the other side's
            // only selector.
            EXPECT_EQ(m.hu(process_record(40 + k.ids[i]) + 0x408), k.ids[i] == 13 || (k.ids[i] == 14 && k.mode != 0 &&
                                                                 k.mode != 2) || k.ids[i] == 17 ? 0 : 1);
        }
        // Starting a selector moves a side from state 1 to 3, and a side already at 3 stays there.
        // Mode 3 starts none and so leaves the 1 alone.
        EXPECT_EQ(m.hu(kState1), k.mode == 3 ? 1 : 3);
        EXPECT_EQ(m.hu(kState2), 3);
    }
    // A side that is done or out gets none.
    for (uint16_t s : {0, 4, 2}) {
        fakes().reset();
        m.hu(kState1) = s;
        // The arguments are the selector id, the side, the address of the side's state and the
        // table entry; the process routine goes on the stack as the fifth.
        c.call(func_800070DC, {13, 0, kState1, 0x800A2AAC}, {0x80007180});
        EXPECT_TRUE(fakes().calls_of("func_8006D410").empty()) << s;
        EXPECT_EQ(m.hu(kState1), s);
    }
}

TEST_F(Screen, ForcedConfirmOnlyOfPresentSelector) {
    present = {15};
    c.call(func_80007140, {15});
    c.call(func_80007140, {16});
    const auto r = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].a[0], process_record(15));
    EXPECT_EQ(r[0].a[1], 0x80007928u);
}

TEST_F(Screen, JoiningSideWaitsForTheGrid) {
    m.hu(kMode) = 0;
    m.hu(kState2) = 0;
    const uint32_t other = process_record(30);
    fakes().script("func_8006CA1C", {kScreen});
    int n = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++n == 5) m.hu(kActive) = 1;
    });
    // The joining code runs as process 30, so the join flag must be written through the record
    // that func_8006CA1C returns for id 7, not into the current process's record.
    m.w(addr::kProcessCurrent) = other;
    EXPECT_EQ(c.run_to_exit(func_800063A8, {kState2}), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 5u);
    EXPECT_EQ(m.hu(kState2), 3);
    EXPECT_EQ(m.w(kScreen + 0x438), 1u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 147u);
    EXPECT_EQ(fakes().calls_of("func_8006CA1C")[0].a[0], 7u);
    // Its side's selector starts (player 1's state is not selecting).
    const auto made = fakes().calls_of("func_8006D410");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].a[0], 14u);
}

TEST_F(Screen, SceneObjectsSlideBack) {
    const uint32_t a = object_record(1), b = object_record(2);
    m.w(0x80156AC0) = a;
    m.w(0x80156AB8) = b;
    m.w(a + 0x14) = 100u << 16;
    m.w(b + 0x14) = 50u << 16;
    int n = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++n == 4) m.hu(kActive) = 1;
    });
    EXPECT_EQ(c.run_to_exit(func_80006644), "func_8005A69C");
    // The routine first waits for kActive, which rises at the fourth sleep; the slide itself then
    // takes 26 ticks. The two objects move in opposite directions, a net 2 pixels each.
    EXPECT_EQ(fakes().ticks, 4u + 26);
    EXPECT_EQ(m.h(a + 0x14), 102);
    EXPECT_EQ(m.h(b + 0x14), 48);
}

TEST_F(Screen, ExtraScreenWrapsAndEnds) {
    struct Case { int16_t start; uint16_t held; uint16_t mode; int end_at; int16_t index; size_t frames; };
    const Case cases[] = {
        // A button pressed during frame n ends the screen after frame n + 1.
        {0, 0x8000, 0, 1, 28, 2},     // left wraps below 0
        {28, 0x2000, 0, 1, 0, 2},     // right wraps from 28
        {5, 0x2000, 0, 30, 8, 31},    // moves on frames 1, 13, 25 (repeat 12)
        {5, 0x8000, 1, 14, 2, 15},    // repeat 6: frames 1, 7, 13
        {5, 0, 0, -1, 5, 768},        // nothing pressed: 768 frames
    };
    for (const Case& k : cases) {
        fakes().reset();
        next_object = 50;
        m.hu(kMode) = k.mode;
        m.h(0x8015D654) = k.start;
        // The index runs from 0 to 28 and this table turns it into index + 1, which then selects
        // the text pointer. Index 8 therefore gives 9 and the text 0x80399008.
        for (uint32_t i = 0; i < 29; ++i) m.hu(0x800A76A8 + 2 * i) = uint16_t(i + 1);
        m.w(0x800A2C40 + 4 * (k.index + 1)) = 0x80399000 + k.index;
        // The direction is held in one side's button word and the ending button arrives in the
        // other's, so the screen has to heed both.
        m.hu(0x8014C374) = k.held;
        m.hu(0x8014C376) = 0;
        int frame = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // An end_at of -1 matches no frame, which leaves the 768-frame limit to end the
            // screen.
            if (++frame == k.end_at) m.hu(0x8014C376) = 0x10;
        });
        c.call(func_80008B54);
        EXPECT_EQ(sleeps(1), k.frames) << k.start;
        EXPECT_EQ(m.h(0x8015D654), k.index) << k.start;
        EXPECT_EQ(m.hu(0x80257684), k.index + 1) << k.start;
        const auto printed = fakes().calls_of("func_80004808");
        ASSERT_FALSE(printed.empty());
        EXPECT_EQ(printed.back().a[0], 0x80399000u + k.index) << k.start;
        const auto sounds = fakes().calls_of("func_800054A8");
        EXPECT_EQ(sounds.back().a[0], 13u);
        const uint32_t box = object_record(50);
        EXPECT_EQ(m.hu(box + 0x30), 0x805);
        // The mask picks out the bits that must be set; the other bits of the halfword are left
        // unchecked.
        EXPECT_EQ(m.hu(box + 0x50) & 0xE001, 0xE001);
        const auto removed = fakes().calls_of("func_8006D45C");
        EXPECT_EQ(removed.back().a[0], 0x23u);
    }
}

TEST_F(Screen, SideMarker) {
    struct Case { int16_t side; uint16_t s1, s2; int x; };
    // An x of -1 means that no marker is expected. In these cases one appears where side is not 0
    // and exactly one of the two states is 0: at 10 for side 1, and at 271 for sides 2 and -1.
    const Case cases[] = {{0, 1, 1, -1}, {1, 1, 0, 10}, {1, 3, 1, -1}, {2, 0, 1, 271}, {-1, 0, 1, 271}, {2, 1, 4, -1}};
    for (const Case& k : cases) {
        fakes().reset();
        next_object = 60;
        m.h(0x802576A8) = k.side;
        m.hu(kState1) = k.s1;
        m.hu(kState2) = k.s2;
        m.h(0x803E3DA8 + 4) = 12;
        m.h(0x803E3DA8 + 6) = 40;
        c.call(func_800089D8);
        const auto made = fakes().calls_of("func_8006DBC8");
        if (k.x < 0) {
            EXPECT_TRUE(made.empty()) << k.side;
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].a[0], 0x803E3DA8u);
        EXPECT_EQ(made[0].a[1], 0x803E4194u);
        const uint32_t o = object_record(60);
        EXPECT_EQ(m.h(o + 0x14), k.x);
        EXPECT_EQ(m.h(o + 0x18), 19);
        EXPECT_EQ(m.hu(o + 0x28), 40);
        EXPECT_EQ(m.hu(o + 0x2A), 12);
        const auto started = fakes().calls_of("func_8005A380");
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].a[0], 10u);
        EXPECT_EQ(started[0].a[1], 0x80008B18u);
    }
    // This is the routine the marker's process was started with above, run here directly. It ends
    // in a call that does not return, and its record fields land in kScreen because that is still
    // the current process.
    EXPECT_EQ(c.run_to_exit(func_80008B18), "func_8006D628");
    EXPECT_EQ(m.w(kScreen + 0x41C), 0x803E3D7Cu);
    EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 5u);
}

}  // namespace
