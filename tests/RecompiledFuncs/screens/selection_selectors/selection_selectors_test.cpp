// The selectors against fakes of their callees: cursor moves past the
// disabled cells, the held-direction repeat, blocked edges, the hidden
// inputs, the confirm per mode, the announcer's queue, the random walk and
// a value missing from the cell table.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled selection functions on emulated guest memory, with their callees replaced by
// fakes that record arguments and return scripted values. A test fills process, object and table
// records, calls one function, then compares memory and the recorded calls. Selector holds the
// common records; Loop adds what the main loop needs to build a cursor, and Confirm adds a grid
// chain and a preview. Callees that do not return end the run, and their name tells how the code
// left. SetUp must come before a case's own scripts and changes, since it resets the fakes and
// rewrites the records.
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_800054A8)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_800081A8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001208)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8006CA1C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D4B8)
ZRV_FAKE(func_8005A488)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE(func_8008AAA0)
ZRV_FAKE(func_80004614)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8002A750)

namespace {

constexpr uint32_t kSel = process_record(13);
constexpr uint32_t kScreen = process_record(7);
constexpr uint32_t kEntry = 0x800A2AAC;
constexpr uint32_t kChoice1 = 0x8016997C;
constexpr uint32_t kMode = 0x8015D610, kState1 = 0x80169938, kState2 = 0x80169BD0;
// A cell entry is 12 bytes, with its value in the halfword at +8; a zero first word ends the
// table.
constexpr uint32_t kCells = 0x800A2940, kMask = 0x80169C52;
// The tables lie 0x38 bytes apart, room for 28 halfwords, so the 20 entries SetUp writes to each
// do not spill into a neighbour.
constexpr uint32_t kRight = 0x800A2E74, kUp = 0x800A2DCC, kLeft = 0x800A2E3C, kDown = 0x800A2E04;
// Zero turns the cell off. The flag of cell 9 lies below that of cell 8.
constexpr uint32_t kCell8 = 0x80257658, kCell9 = 0x80257656;

class Selector : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_process_lists(m, {kScreen, kSel}, kSel);
        // The selector's id: it decides the move sound, the mask bit and the side the confirm
        // marks.
        m.hu(kSel + 0x40C) = 13;
        m.w(kSel + 0x3E8) = kEntry;
        // +0x3E0 points at the halfword that receives the chosen value and +0x3B8 at the held
        // input; tests write to both targets directly.
        m.w(kSel + 0x3E0) = kChoice1;
        m.w(kSel + 0x3B8) = 0x8014C376;
        // 20 cells of values 100 + i; every move table steps to the next
        // index; no edges.
        for (uint32_t i = 0; i < 20; ++i) {
            m.w(kCells + 12 * i) = 0x80390000;
            m.hu(kCells + 12 * i + 8) = uint16_t(100 + i);
            // Even the left and up tables step forward, so a step back in a result can only come
            // from the skip over disabled cells.
            for (uint32_t t : {kRight, kUp, kLeft, kDown}) m.hu(t + 2 * i) = uint16_t(i + 1);
        }
        m.w(kCells + 12 * 20) = 0;
        // 0xFFFF ends an edge list, so as the first entry it makes the list empty.
        for (uint32_t e : {0x800A2D94u, 0x800A2DA4u, 0x800A2DB4u, 0x800A2DC0u}) m.hu(e) = 0xFFFF;
        m.hu(kCell8) = 1;
        m.hu(kCell9) = 1;
        // The cursor: objects A and B chained.
        m.w(kSel + 0x418) = a;
        m.w(a + 4) = b;
        m.w(b + 4) = 0;
        // B stands 12 to the right of A, and a move must shift both alike to keep that gap.
        m.h(a + 0x14) = 100;
        m.h(b + 0x14) = 112;
        m.h(a + 0x18) = 0;
        m.h(b + 0x18) = 0;
    }
    // The choice is kept twice, in the shared halfword and in the process at +0x424, so placing
    // the selector means setting both. The value is the index plus 100.
    void on_cell(uint32_t i) {
        m.hu(kChoice1) = uint16_t(100 + i);
        m.w(kSel + 0x424) = 100 + i;
    }
    GameMemory m;
    Caller c{m};
    const uint32_t a = object_record(1), b = object_record(2);
};

TEST_F(Selector, MovesPastDisabledCells) {
    // on8 and on9 are the cell flags, noskip is the fourth argument, and mx and my are the whole
    // shift expected. For left from 8 with both off, the table gives 9 and the skip goes on to 8
    // and 7: three steps of -34 make -102.
    struct Case { uint32_t table; int dx, dy; uint32_t from; uint16_t on8, on9; uint32_t noskip; uint32_t cell; int mx, my; bool preview; };
    const Case cases[] = {
        {kRight, 34, 0, 7, 0, 0, 0, 10, 102, 0, true},   // both off: 8 -> 9 -> 10
        {kRight, 34, 0, 7, 0, 1, 0, 9, 68, 0, true},     // only 8 off
        {kRight, 34, 0, 8, 0, 0, 0, 10, 68, 0, true},    // from 8 onto 9 (off): 10
        {kLeft, -34, 0, 8, 0, 0, 0, 7, -102, 0, true},   // left onto 9 (off): 8, 7
        {kLeft, -34, 0, 7, 0, 1, 0, 7, -68, 0, true},    // left onto 8 (off): 7
        {kUp, 0, -45, 7, 0, 1, 0, 2, 0, -90, true},      // up onto 8: 6 cells back
        {kDown, 0, 45, 8, 1, 0, 0, 15, 0, 90, true},     // down onto 9: 6 on
        {kRight, 34, 0, 7, 0, 0, 1, 8, 34, 0, false},    // the walk goes onto 8, no preview
        {kRight, 34, 0, 7, 1, 1, 0, 8, 34, 0, true},
    };
    for (const Case& k : cases) {
        // Positions must return to 100 and 112 and the call log must be emptied, or the shifts and
        // counts of earlier cases would add up.
        SetUp();
        on_cell(k.from);
        m.hu(kCell8) = k.on8;
        m.hu(kCell9) = k.on9;
        c.call(func_80007EA8, {k.table, uint32_t(k.dx), uint32_t(k.dy), k.noskip});
        EXPECT_EQ(m.hu(kChoice1), 100 + k.cell) << k.from << " " << k.mx;
        // Read as signed: the shift of -102 leaves A at x -2.
        EXPECT_EQ(m.h(a + 0x14), 100 + k.mx) << k.from;
        EXPECT_EQ(m.h(b + 0x14), 112 + k.mx) << k.from;
        EXPECT_EQ(m.h(a + 0x18), k.my) << k.from;
        EXPECT_EQ(m.h(b + 0x18), k.my) << k.from;
        EXPECT_EQ(fakes().calls_of("func_800081A8").size(), k.preview ? 1u : 0u) << k.from;
        EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 12u);
    }
    // Other selectors get the second sound.
    SetUp();
    m.hu(kSel + 0x40C) = 14;
    on_cell(3);
    c.call(func_80007EA8, {kRight, 34, 0, 0});
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 13u);
}

TEST_F(Selector, CellLookupAndEdges) {
    EXPECT_EQ(c.call(func_80007E44, {105}), 5u);
    EXPECT_EQ(c.call(func_80007E44, {100}), 0u);
    // The list holds cell indices, not values. Cell 9 is listed and gives 0x4000; cell 4 is not
    // and gives 0x8000.
    m.hu(0x80380000) = 3;
    m.hu(0x80380002) = 9;
    m.hu(0x80380004) = 0xFFFF;
    on_cell(9);
    EXPECT_EQ(c.call(func_80007DE0, {0x80380000}), 0x4000u);
    on_cell(4);
    EXPECT_EQ(c.call(func_80007DE0, {0x80380000}), 0x8000u);
    // A value not in the table stops the selector at the table's end.
    testing::internal::CaptureStderr();
    // run_to_exit returns the name of the fake that ended the run, so a match also shows that no
    // index came back for 555.
    EXPECT_EQ(c.run_to_exit(func_80007E44, {555}), "func_8006D628");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("value 555 is not in the cell table"), std::string::npos);
}

// The main loop from its start: the cursor built, 32 ticks, then the held
// input; it runs until the tick budget.
class Loop : public Selector {
protected:
    // Running out of ticks is an expected end and leaves exit as it was; a callee that does not
    // return leaves its name there. The function is called directly, after prepare(), so that both
    // exceptions can be caught here.
    void run(uint64_t ticks) {
        fakes().tick_budget = ticks;
        c.prepare();
        try {
            func_800072F4(m.rdram(), &c.ctx());
        } catch (const TickBudgetExceeded&) {
        } catch (const GuestExit& e) {
            exit = e.name;
        }
    }
    void SetUp() override {
        Selector::SetUp();
        m.hu(0x80169C22) = 1;
        const uint32_t start = 0x80381000;
        // The start record gives column 2, row 1 and value 103, which is cell 3. At 34 and 45 per
        // cell, A lands at x 34 * 2 + 57 = 125 and y 45 + 14 = 59.
        m.w(kEntry + 0x18) = start;
        m.h(start + 4) = 2;
        m.h(start + 6) = 1;
        m.hu(start + 8) = 103;
        // The input bits that count as a confirm for this entry.
        m.hu(kEntry + 0x1C) = 0x0010;
        m.hu(kEntry + 0x24) = 0x802;
        m.hu(kEntry + 0x26) = 20;
        m.w(kSel + 0x3BC) = 1;
        m.w(0x800A1890) = 0x80382000;
        // Reached through two loads: the word 64 bytes into the table is the pointer expected
        // later in B at +0x54.
        m.w(0x80382000 + 4 + 60) = 0x80383000;
        // The builder takes its two objects from these calls, so scripting a and b lets the tests
        // know the addresses of the cursor it builds.
        fakes().script("func_8006DBC8", {a});
        fakes().script("func_80001208", {b});
    }
    std::string exit;
};

TEST_F(Loop, BuildsTheCursorOnTheStartCell) {
    m.w(0x80156AB0) = object_record(5);
    m.w(object_record(5)) = 0;
    // The tag equals the entry's halfword at +0x24, which marks the object as one to show. The
    // object's own +0x24 starts nonzero so that its clearing can be seen.
    m.hu(object_record(5) + 0x30) = 0x802;
    m.w(object_record(5) + 0x24) = 0x30;
    // The start takes 32 ticks; one more lets the loop take a single step.
    run(33);
    EXPECT_EQ(m.hu(kChoice1), 103);
    EXPECT_EQ(m.w(kSel + 0x3D8), 0x802u);
    EXPECT_EQ(m.h(a + 0x14), 34 * 2 + 57);
    EXPECT_EQ(m.h(a + 0x18), 45 + 14);
    EXPECT_EQ(m.h(b + 0x14), 34 * 2 + 69);
    EXPECT_EQ(m.h(b + 0x18), 45 + 14 + 14);
    EXPECT_EQ(m.w(kSel + 0x434), 14u);
    EXPECT_EQ(m.w(a + 4), b);
    EXPECT_EQ(m.w(b + 4), 0u);
    EXPECT_EQ(m.w(kSel + 0x418), a);
    EXPECT_EQ(m.hu(a + 0x1C), 5555);
    EXPECT_EQ(m.hu(b + 0x1C), 3);
    EXPECT_EQ(m.w(b + 0x48), 0x000A000Au);
    EXPECT_EQ(m.w(b + 0x54), 0x80383000u);
    EXPECT_EQ(m.w(b + 0x5C), 0x800DB294u);
    EXPECT_EQ(fakes().calls_of("func_8000E61C")[0].a[1], 0x80383000u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], 0x803F4050u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].stack[0], 1u);
    // The tagged grid objects are brought forward and shown.
    EXPECT_EQ(m.w(object_record(5) + 0x24), 0u);
}

TEST_F(Loop, HeldDirectionRepeats) {
    // Mode 0: every 12 steps; modes 1 and 4: every 10.
    for (uint16_t mode : {0, 1, 4, 2}) {
        SetUp();
        m.hu(kMode) = mode;
        m.hu(0x8014C376) = 0x2000;
        // 44 steps tell the rates apart: a period of 10 fits its fifth move at step 41, while a
        // period of 12 would need step 49.
        run(32 + 44);
        // 44 steps: moves on steps 1, 11, 21, 31, 41 or 1, 13, 25, 37.
        const size_t moves = mode == 1 || mode == 4 ? 5 : 4;
        // The preview is refreshed once per move, so its calls count the moves.
        EXPECT_EQ(fakes().calls_of("func_800081A8").size(), moves) << mode;
        EXPECT_EQ(m.hu(kChoice1), 103 + moves) << mode;
    }
}

TEST_F(Loop, BlockedUpLetsOtherDirectionsMove) {
    // The start cell (3) is on the up edge; up + right moves right.
    m.hu(0x800A2D94) = 3;
    m.hu(0x800A2D96) = 0xFFFF;
    // Up is 0x1000 and right is 0x2000. Only the up part is dropped: x grows by 34 and y stays.
    m.hu(0x8014C376) = 0x1000 | 0x2000;
    run(33);
    EXPECT_EQ(m.hu(kChoice1), 104);
    EXPECT_EQ(m.h(a + 0x14), 34 * 2 + 57 + 34);
    EXPECT_EQ(m.h(a + 0x18), 45 + 14);
}

TEST_F(Loop, HiddenInputsAndConfirm) {
    // Hidden input 1 on the cell of value 1.
    m.hu(0x80381008) = 1;
    m.hu(kCells + 8) = 1;
    m.hu(0x8014C376) = 0x1800;
    m.hu(0x800A2D94) = 0;  // cell 0 on the up edge: no move
    m.hu(0x800A2D96) = 0xFFFF;
    run(33);
    // The start of the process is faked and its body does not run, so this flag was set by the
    // loop itself.
    EXPECT_EQ(m.hu(0x800FA610), 1);
    auto started = fakes().calls_of("func_8005A380");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].a[0], 12u);
    EXPECT_EQ(started[0].a[1], 0x80006320u);
    // Hidden input 2 on the cell of value 0 (not twice: its flag is set by
    // its process).
    SetUp();
    m.hu(0x80381008) = 0;
    m.hu(kCells + 8) = 0;
    m.hu(0x8014C376) = 0x4800;
    m.hu(0x800A2DA4) = 0;
    m.hu(0x800A2DA6) = 0xFFFF;
    m.hu(0x800FA614) = 0;
    run(33);
    started = fakes().calls_of("func_8005A380");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].a[1], 0x80006364u);
    // The confirm mask goes to the confirm, which asks for process 7.
    SetUp();
    m.hu(0x8014C376) = 0x0010;
    const uint32_t cell = object_record(20);
    // One grid object is enough, because the confirm falls on the start value 103.
    m.w(kScreen + 0x3CC) = cell;
    m.w(cell + 4) = 0;
    m.w(cell + 0x34) = 103;
    m.w(cell + 0x3C) = 0x80384000;
    // The first lookup returns the screen that owns the grid, the second the preview.
    fakes().script("func_8006CA1C", {kScreen, process_record(30)});
    fakes().script("func_8005A380", {process_record(60)});
    // The flashes take 24 ticks after the 32 of the start, so a budget of 100 leaves room for the
    // run to end by the exit.
    run(100);
    EXPECT_EQ(exit, "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8006CA1C")[0].a[0], 7u);
    EXPECT_EQ(m.hu(kState1), 4);
}

// The confirm: grid object of the value from process 7's chain.
class Confirm : public Selector {
protected:
    void SetUp() override {
        Selector::SetUp();
        // The grid hangs off process 7 as a chain through +4, with values 100 to 102. Choosing 102
        // makes the search walk to the last object.
        m.w(kScreen + 0x3CC) = g[0];
        for (uint32_t i = 0; i < 3; ++i) {
            m.w(g[i] + 4) = i < 2 ? g[i + 1] : 0;
            m.w(g[i] + 0x34) = 100 + i;
            m.w(g[i] + 0x3C) = 0x80384000;
        }
        // The palette of the grid object itself, which alternates with the fixed one during the
        // flashes.
        m.w(0x80384000 + 12) = 0x800B0000;
        // One halfword per selector id. Id 13 gets bit 4 here, the bit the confirm sets in kMask
        // once it has announced.
        m.hu(0x800A2F0E + 2 * 13) = 0x0004;
        m.hu(kEntry + 0x28) = 30;
        m.w(kSel + 0x3D8) = 0x802;
        m.w(kSel + 0x3EC) = process_record(50);
        // Indexed by value, not by cell: the word 4 * 102 bytes in is the palette left on the
        // object after the flashes.
        m.w(0x800A2EAC + 4 * 102) = 0x800B1234;
        // The preview's object, in the object list.
        m.w(process_record(30) + 0x418) = object_record(9);
        m.w(0x80156A70) = object_record(9);
        m.w(object_record(9)) = 0;
        fakes().script("func_8005A380", {process_record(61)});
        // The result depends on the id asked for, in the low 16 bits of r4, so the handler queues
        // a fitting one at each call.
        fakes().on("func_8006CA1C", [&](uint8_t*, zrv_context* ctx) {
            fakes().script("func_8006CA1C", {(uint32_t(ctx->r4) & 0xFFFF) == 7 ? kScreen : process_record(30)});
        });
        on_cell(2);
    }
    std::string run() { return c.run_to_exit(func_80007928); }
    const uint32_t g[3] = {object_record(20), object_record(21), object_record(22)};
};

TEST_F(Confirm, ModeZeroFlashesAndMarksTheSide) {
    m.hu(kMode) = 0;
    EXPECT_EQ(run(), "func_8005A69C");
    EXPECT_EQ(m.hu(kState1), 4);
    // +0x418 no longer heads the cursor; it now points at the chosen grid object.
    EXPECT_EQ(m.w(kSel + 0x418), g[2]);
    EXPECT_EQ(m.w(kSel + 0x3CC), 102u);
    EXPECT_EQ(m.w(kSel + 0x438), 102u);
    // Announced once.
    const auto started = fakes().calls_of("func_8005A380");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].a[0], 264u);
    EXPECT_EQ(started[0].a[1], 0x800085C8u);
    EXPECT_EQ(m.hu(kMask), 4);
    // The preview shows the choice.
    const auto restarted = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_EQ(restarted[0].a[0], process_record(30));
    EXPECT_EQ(restarted[0].a[1], 0x8005C190u);
    // Six flashes of two palettes, 2 ticks each; then the cell's own.
    const auto palettes = fakes().calls_of("func_8006D5DC");
    // Twelve switches and one final palette. The 12 switches at 2 ticks make the 24 ticks below,
    // so no wait follows the last one.
    ASSERT_EQ(palettes.size(), 13u);
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(palettes[i].a[0], i % 2 == 0 ? 0x800B9570u : 0x800B0000u) << i;
        EXPECT_EQ(palettes[i].a[1], g[2]);
    }
    EXPECT_EQ(palettes[12].a[0], 0x800B1234u);
    EXPECT_EQ(fakes().ticks, 24u);
    const auto removed = fakes().calls_of("func_8006D4B8");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].a[0], 0x80156AB0u);
    EXPECT_EQ(removed[0].a[1], 0x802u);
    EXPECT_TRUE(fakes().calls_of("func_8005A488").empty());  // the cycler stays in mode 0
    // A second confirm of the same selector is not announced again.
    fakes().reset();
    SetUp();
    m.hu(kMask) = 4;
    EXPECT_EQ(run(), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_8005A380").empty());
    // A preview that made no object (its +0x418 is its creator's grid cell)
    // is left idling.
    fakes().reset();
    SetUp();
    m.w(process_record(30) + 0x418) = g[1];
    EXPECT_EQ(run(), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
    EXPECT_EQ(m.hu(kState1), 4);
}

TEST_F(Confirm, SidesByModeAndId) {
    struct Case { uint16_t mode; uint16_t id; uint16_t s1, s2; bool cycler_ended; };
    // In mode 1, id 14 marks the first side and 16 the second; in mode 4 these are 17 and 18. The
    // other ids listed for those modes mark neither, and nor does mode 3.
    const Case cases[] = {
        {0, 14, 0, 4, false}, {1, 13, 0, 0, true}, {1, 14, 4, 0, true}, {1, 15, 0, 0, true}, {1, 16, 0, 4, true},
        {4, 14, 0, 0, true},  {4, 17, 4, 0, true}, {4, 18, 0, 4, true}, {3, 13, 0, 0, true},
    };
    for (const Case& k : cases) {
        SetUp();
        // SetUp does not touch the side states, so a 4 left by the case before would spoil this
        // one.
        m.hu(kState1) = 0;
        m.hu(kState2) = 0;
        m.hu(kMode) = k.mode;
        m.hu(kSel + 0x40C) = k.id;
        EXPECT_EQ(run(), "func_8005A69C");
        EXPECT_EQ(m.hu(kState1), k.s1) << k.mode << " " << k.id;
        EXPECT_EQ(m.hu(kState2), k.s2) << k.mode << " " << k.id;
        const auto ended = fakes().calls_of("func_8005A488");
        ASSERT_EQ(ended.size(), k.cycler_ended ? 1u : 0u);
        if (k.cycler_ended) { EXPECT_EQ(ended[0].a[0], process_record(50)); }
    }
}

TEST_F(Confirm, ModeTwoPicksFourSlots) {
    m.hu(kMode) = 2;
    for (uint16_t slot : {0, 2, 4, 6}) {
        fakes().reset();
        SetUp();
        m.hu(kMode) = 2;
        m.hu(kSel + 0x408) = slot;
        m.hu(kMask) = 0;
        // Slots 0, 2, 4 and 6 pick cells 0, 2, 1 and 0, which stay inside the grid of three
        // objects.
        on_cell(slot % 3);
        const std::string how = run();
        EXPECT_EQ(m.hu(0x8015D618 + 2 * slot), 100 + slot % 3);
        EXPECT_EQ(m.hu(kMask), 0) << slot;  // cleared for the next pick
        if (slot < 6) {
            EXPECT_EQ(how, "process_exec") << slot;
            // The slot moves on by 2 and +0x3BC holds one more than the new slot: after slot 2
            // they are 4 and 5. The process then starts over in the main loop.
            EXPECT_EQ(m.hu(kSel + 0x408), slot + 2);
            EXPECT_EQ(m.w(kSel + 0x3BC), slot + 3u);
            EXPECT_EQ(m.w(kSel + 8), 0x800072F4u);
            EXPECT_EQ(fakes().calls_of("func_800081A8").size(), 1u);
        } else {
            EXPECT_EQ(how, "func_8005A69C");
            EXPECT_EQ(m.hu(kState1), 0);
        }
    }
}

TEST_F(Confirm, ValueMissingFromTheGridStops) {
    on_cell(7);  // in the cell table, not in the grid chain
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), "func_8006D628");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("value 107 is not in the grid"), std::string::npos);
    // The search fails before any palette is changed.
    EXPECT_TRUE(fakes().calls_of("func_8006D5DC").empty());
}

TEST_F(Selector, AnnouncerWaitsItsTurn) {
    m.hu(kSel + 0x40C) = 264;
    m.w(kSel + 0x440) = 17;
    const uint32_t other = process_record(60);
    m.hu(other + 0x414) = 0;
    // Another announcer speaks for 5 steps, then waits as 7; our voice
    // plays 3 steps.
    int looks = 0;
    // The same process is returned at each look, and its state changes on the fifth, which ends
    // the wait.
    fakes().on("func_8005A614", [&](uint8_t*, zrv_context*) {
        if (++looks == 5) m.hu(other + 0x414) = 7;
        fakes().script("func_8005A614", {other});
    });
    fakes().script("func_800054A8", {0x2A});
    fakes().script("func_8008AAA0", {3, 3, 3, 2});
    EXPECT_EQ(c.run_to_exit(func_800085C8), "func_8005A69C");
    EXPECT_EQ(looks, 5);
    const auto voice = fakes().calls_of("func_800054A8");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0].a[0], 17u);
    EXPECT_EQ(voice[0].a[1], 1u);
    EXPECT_EQ(fakes().calls_of("func_8008AAA0")[0].a[0], 0x2Au);
    // Five looks have 4 ticks between them, and the three status results of 3 take 3 more; with
    // the two waits of 8 that makes 23.
    EXPECT_EQ(fakes().ticks, 8u + 4 + 8 + 3);
}

TEST_F(Selector, RandomWalk) {
    m.hu(kMode) = 0;
    on_cell(3);
    m.hu(kScreen + 0x414) = 13;
    fakes().script("func_8005A614", {kScreen, 0, 0, 0});
    fakes().script("func_8005A380", {process_record(70)});
    // 23 with cell 8 off is drawn again; then r = 4.
    m.hu(kCell8) = 0;
    fakes().script("func_8006E490", {23, 5});
    // The draw of 5 gives r = 4, and the script pointer is read 4 * 4 = 16 bytes into the table.
    m.w(0x800A3190 + 16) = 0x80385000;
    // 1 is up and 4 is right; 7 makes no step and 0 ends the script. Three steps take the choice
    // from 103 to 106.
    const uint8_t script[] = {1, 7, 4, 4, 0};
    for (uint32_t i = 0; i < sizeof script; ++i) m.bu(0x80385000 + i) = script[i];
    EXPECT_EQ(c.run_to_exit(func_800086F8), "process_exec");
    EXPECT_EQ(m.w(kScreen + 0x444), 320u);
    EXPECT_EQ(m.w(process_record(70) + 0x444), 0x800B4368u);
    EXPECT_EQ(fakes().calls_of("func_80004614")[0].a[0], 0x800B4394u);
    EXPECT_EQ(m.w(kSel + 0x418), a);
    EXPECT_EQ(m.hu(kChoice1), 106);  // up, right, right: one table step each
    EXPECT_EQ(fakes().ticks, 4u + 3 * 10 + 9);
    // The walk hands over to the confirm, the function the Confirm tests run.
    EXPECT_EQ(m.w(kSel + 8), 0x80007928u);
}

TEST_F(Selector, EntryStartsPreviewAndCycler) {
    m.w(kEntry + 0x04) = 0x800B5000;
    m.w(kEntry + 0x08) = 0x8014C374;
    m.w(kEntry + 0x0C) = 0x80169C20;
    m.w(kEntry + 0x10) = 0x1234;
    m.w(kEntry + 0x14) = 0x80008258;
    m.hu(kEntry + 0x28) = 31;
    m.hu(kSel + 0x408) = 1;
    // Results are handed out in call order, so record 71 is the preview and 72 the cycler.
    fakes().script("func_8005A380", {process_record(71), process_record(72)});
    EXPECT_EQ(c.run_to_exit(func_80007180), "process_exec");
    const auto started = fakes().calls_of("func_8005A380");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].a[0], 31u);
    EXPECT_EQ(started[0].a[1], 0x80008258u);
    EXPECT_EQ(started[1].a[0], 256u);
    EXPECT_EQ(started[1].a[1], 0x8006C850u);
    EXPECT_EQ(m.w(kSel + 0x3E4), process_record(71));
    EXPECT_EQ(m.w(process_record(71) + 0x3E8), kEntry);
    EXPECT_EQ(m.w(process_record(72) + 0x444), 0x800B5000u);
    EXPECT_EQ(m.w(kSel + 0x3D0), process_record(72));
    // The confirm ends the cycler through this field.
    EXPECT_EQ(m.w(kSel + 0x3EC), process_record(72));
    EXPECT_EQ(m.w(kSel + 0x3B8), 0x8014C374u);
    EXPECT_EQ(m.w(kSel + 0x3E0), 0x80169C20u);
    EXPECT_EQ(m.w(kSel + 0x3C0), 0x1234u);
    // One more than the 1 stored at +0x408.
    EXPECT_EQ(m.w(kSel + 0x3BC), 2u);
    EXPECT_EQ(m.w(kSel + 8), 0x800072F4u);
    EXPECT_EQ(m.w(kSel + 12), kSel + 0x3A0);
}

TEST_F(Selector, HiddenInputProcesses) {
    EXPECT_EQ(c.run_to_exit(func_80006320), "func_8005A69C");
    EXPECT_EQ(m.hu(0x800FA610), 1);
    EXPECT_EQ(c.run_to_exit(func_80006364), "func_8005A69C");
    EXPECT_EQ(m.hu(0x800FA614), 1);
    const auto shakes = fakes().calls_of("func_8002A750");
    // The fakes are not reset between the two runs, so index 0 belongs to the first process and
    // index 1 to the second.
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_EQ(shakes[0].a[0], 8u);
    EXPECT_EQ(shakes[1].a[0], 7u);
    EXPECT_EQ(shakes[1].a[1], 6u);
    const auto sounds = fakes().calls_of("func_800054A8");
    EXPECT_EQ(sounds[0].a[0], 1u);
    EXPECT_EQ(sounds[1].a[0], 125u);
}

}  // namespace
