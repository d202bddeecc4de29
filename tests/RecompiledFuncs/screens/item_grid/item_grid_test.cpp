// The item grid against fakes of the object and process services: the 24
// items in the holder in item order, the selection's wrap at the limit,
// the button order, the playing side in the bracket, the holder that
// never runs, its failed creation, and the blinking of an item.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the item selection screen func_80034580 and the blink routines on emulated memory, with
// fakes that build just enough objects and process records for them to work on. The fakes share a
// few counters and switches, which SetUp puts back before each run. A hook on func_8005A88C stands
// in for time passing: at each 10-tick wait it delivers one scripted button word, and confirm once
// the script is used up. A normal run ends at process_exec, and the tests then read the links,
// positions and recorded calls that the screen left behind.
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

// Record 40 in an array with a 0x450 stride. The creation fake numbers all other processes from
// 41, so none of them lands on the holder.
constexpr uint32_t kHolder = 0x8012D328 + 40 * 0x450;
const uint32_t kProc = process_record(5);
uint32_t next_object = 0;
uint32_t next_process = 0;
bool holder_fails = false;
// The result of the latest creation of kind 0x32. The lookup fake returns it whatever it is asked
// for, so tests check the lookup's arguments in the call log.
uint32_t last_blink = 0;

uint32_t current(uint8_t* rdram) {
    return zrv::mem_wu(rdram, addr::kProcessCurrent);
}

}  // namespace

// A display object for the current process from a data block, as the
// object services make it.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DBC8", rdram, ctx);
    const uint32_t o = object_record(next_object++);
    const uint32_t block = uint32_t(ctx->r4);
    // The block address stays in the object, so a test can tell from +0x3C which table entry an
    // object was made from.
    zrv::mem_wu(rdram, o + 0x3C) = block;
    // One word carries two halfwords: the block's +4 goes to +0x48 and its +6 to +0x4A. That is
    // how the panel width of 150, stored by SetUp at +6 of a block, reaches the object.
    zrv::mem_wu(rdram, o + 0x48) = zrv::mem_wu(rdram, block + 4);
    zrv::mem_wu(rdram, o + 0x5C) = uint32_t(ctx->r5);
    // The new object becomes the current process's object, and a process created afterwards
    // inherits it through the same word.
    zrv::mem_wu(rdram, current(rdram) + 0x418) = o;
    fakes().leave("func_8006DBC8", ctx);
    ctx->r2 = sx(o);
}

extern "C" void func_8006EFA0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006EFA0", rdram, ctx);
    const uint32_t o = object_record(next_object++);
    // No data block here: the second and third arguments fill the same two halfwords that
    // func_8006DBC8 copies from a block.
    zrv::mem_hu(rdram, o + 0x4A) = uint16_t(ctx->r5);
    zrv::mem_hu(rdram, o + 0x48) = uint16_t(ctx->r6);
    zrv::mem_wu(rdram, current(rdram) + 0x418) = o;
    fakes().leave("func_8006EFA0", ctx);
    ctx->r2 = sx(o);
}

// Creation: the holder at a fixed record (or nothing when the pool is
// empty), the others after it; the creator's words are inherited.
extern "C" void func_8005A380(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A380", rdram, ctx);
    const uint32_t kind = uint32_t(ctx->r4) & 0xFFFF;
    uint32_t r = 0;
    // The failure switch affects the holder alone; other kinds still get a record, so a failed run
    // stops for that one reason.
    if (kind == 0x201) {
        r = holder_fails ? 0 : kHolder;
    } else {
        r = process_record(41 + next_process++);
    }
    if (r != 0) {
        // The words are copied at the moment of creation, so a creator has to set its own +0x418,
        // +0x440 and +0x444 first. The blink test depends on this to find the object, the running
        // word and the item number in the new process.
        for (uint32_t w : {0x418u, 0x41Cu, 0x440u, 0x444u}) {
            zrv::mem_wu(rdram, r + w) = zrv::mem_wu(rdram, current(rdram) + w);
        }
        zrv::mem_hu(rdram, r + 0x40C) = uint16_t(kind);
        // A new process starts with a count of 1, so any larger count seen later was stored by the
        // screen.
        zrv::mem_hu(rdram, r + 0x40E) = 1;
    }
    if (kind == 0x32) {
        last_blink = r;
    }
    fakes().leave("func_8005A380", ctx);
    ctx->r2 = sx(r);
}

extern "C" void func_8005A614(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A614", rdram, ctx);
    fakes().leave("func_8005A614", ctx);
    ctx->r2 = sx(last_blink);
}

// The source's position.
extern "C" void func_8006E02C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006E02C", rdram, ctx);
    const uint32_t to = uint32_t(ctx->r4), from = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, to + 0x14) = zrv::mem_wu(rdram, from + 0x14);
    zrv::mem_wu(rdram, to + 0x18) = zrv::mem_wu(rdram, from + 0x18);
    fakes().leave("func_8006E02C", ctx);
}

namespace {

// The two words are in reverse order: side 1 is at the higher address.
constexpr uint32_t kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;

class ItemGrid : public testing::Test {
protected:
    // Tests with several cases call this again before each one. It leaves presses, side and
    // holder_counts alone, so such a test sets those itself where they matter.
    void SetUp() override {
        fakes().reset();
        // Object numbers follow the order of creation: portrait 100, frame 101, panels 102 to 105,
        // items 106 to 129, marker 130.
        next_object = 100;
        next_process = 0;
        holder_fails = false;
        last_blink = 0;
        polls = 0;
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(0x80169938) = 1;
        m.hu(0x8016997C) = 4;
        m.hu(0x80169C20) = 9;
        for (uint32_t c = 0; c < 32; ++c) {
            m.w(0x803E3E18 + 4 * c) = 0x80400000 + 0x10 * c;
        }
        // Three tables indexed by item: picture block, name text and restart entry. Each has its
        // own base address, so a value read from the wrong table or index shows in the result.
        for (uint32_t i = 0; i < 24; ++i) {
            m.w(0x803F190C + 4 * i) = 0x80401000 + 0x10 * i;
            m.w(0x800A67C4 + 4 * i) = 0x80402000 + i;
            m.w(0x800A626C + 4 * i) = 0x80403000 + 0x10 * i;
        }
        m.hu(0x803F18FC + 6) = 150;  // panel width
        // Zero selects the limit table at 0x800A6254. The index of 1 set next picks its second
        // halfword, a limit of 5; the table at 0x800A6260 has 9 in the same place.
        m.w(0x802576B8) = 0;
        m.h(0x802576BC) = 1;
        m.h(0x800A6254 + 2) = 5;
        m.h(0x800A6260 + 2) = 9;
        // Every 10-tick wait is a poll: the holder's count as it was, then
        // the scheduler's countdown; the next scripted buttons (confirm
        // once they run out) on both sides.
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            if ((uint32_t(ctx->r4) & 0xFFFF) != 10) {
                return;
            }
            ++polls;
            // The count is sampled before the 10 ticks are taken off, so each sample shows what
            // the screen stored ahead of that wait.
            holder_counts.push_back(m.hu(kHolder + 0x40E));
            m.hu(kHolder + 0x40E) = uint16_t(m.hu(kHolder + 0x40E) - 10);
            const uint16_t b = presses.empty() ? 0x0004 : presses.front();
            if (!presses.empty()) {
                presses.pop_front();
            }
            // Both words are written on every poll, so a press lasts for one poll and the side
            // that is not playing reads zero.
            m.hu(kButtons1) = side == 1 ? b : 0;
            m.hu(kButtons2) = side == 2 ? b : 0;
        });
    }
    // Runs the screen to its restart; the chosen item.
    uint32_t run() {
        EXPECT_EQ(c.run_to_exit(func_80034580), "process_exec");
        // The restart entry gives the item back: 0x80403050 means (0x80403050 - 0x80403000) / 0x10
        // = 5.
        return (m.w(kProc + 8) - 0x80403000) / 0x10;
    }
    GameMemory m;
    Caller c{m};
    std::deque<uint16_t> presses;
    int side = 1;
    int polls = 0;
    std::vector<uint16_t> holder_counts;
};

TEST_F(ItemGrid, BuildsTheGridAndRestartsAtTheConfirmedItemsEntry) {
    fakes().script("func_8005A570", {0x77});
    EXPECT_EQ(run(), 0u);
    EXPECT_EQ(m.hu(kProc + 0x40C), 7);
    EXPECT_EQ(m.w(kProc + 0x3EC), kHolder);
    // The holder keeps the 24 items in item order, placed by rows.
    const struct { uint32_t item; int16_t x, y; } places[] = {
        {0, 45, 77}, {5, 140, 77}, {6, 161, 77}, {11, 256, 77}, {12, 45, 141}, {17, 140, 141}, {23, 256, 141}};
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t o = m.w(kHolder + 0x38 + 4 * i);
        EXPECT_EQ(m.w(o + 0x3C), 0x80401000 + 0x10 * i) << i;
        EXPECT_EQ(m.w(o + 0x5C), 0x803F8B04u);
        EXPECT_EQ(m.hu(o + 0x1C), 10);
    }
    // The expected places fit a pitch of 19 within each half row: 45 + 5 * 19 = 140 and 161 + 5 *
    // 19 = 256. The step from item 5 to item 6 is 21. Item 12 begins the second row, 64 lower.
    for (const auto& p : places) {
        const uint32_t o = m.w(kHolder + 0x38 + 4 * p.item);
        EXPECT_EQ(m.h(o + 0x14), p.x) << p.item;
        EXPECT_EQ(m.h(o + 0x18), p.y) << p.item;
    }
    EXPECT_EQ(m.w(kProc + 0x41C), kHolder + 0x38 + 96);
    // The portrait of player 1's character, its frame behind it.
    const uint32_t portrait = object_record(100);
    // Character 4 of player 1 picks entry 4 of the portrait table: 0x80400000 + 4 * 0x10.
    EXPECT_EQ(m.w(portrait + 0x3C), 0x80400040u);
    EXPECT_EQ(m.h(portrait + 0x14), 140);
    EXPECT_EQ(m.h(object_record(101) + 0x14), 137);
    EXPECT_EQ(m.h(object_record(101) + 0x18), 10);
    // Panels at 160 - width and 158, rows 75 and 139.
    EXPECT_EQ(m.h(object_record(102) + 0x14), 10);
    EXPECT_EQ(m.h(object_record(103) + 0x14), 158);
    EXPECT_EQ(m.h(object_record(104) + 0x18), 139);
    // The marker beside item 0.
    const uint32_t marker = object_record(106 + 24);
    EXPECT_EQ(m.w(marker + 0x3C), 0x803E3DA8u);
    EXPECT_EQ(m.h(marker + 0x14), 45 - 8);
    EXPECT_EQ(m.h(marker + 0x18), 102);
    // Portrait and frame, four panels, 24 items and the marker, one call for each.
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 2u + 4 + 24 + 1);
    // The confirmation: the item's name, 64 ticks, every ordinary process
    // ended, then the entry with the v0 that ending left.
    const auto texts = fakes().calls_of("func_800043EC");
    EXPECT_EQ(texts.front().a[0], 0x800B1EBCu);
    EXPECT_EQ(texts.back().a[0], 0x80402000u);
    EXPECT_EQ(texts.back().a[1], 159u);
    EXPECT_EQ(texts.back().a[2], 163u);
    // The single 10 is the only poll: with no presses scripted, the first one already delivers
    // confirm.
    EXPECT_EQ(fakes().ticks, 4u + 1 + 10 + 64);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 8u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 111u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 16), 0x77u);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);
    EXPECT_EQ(m.hu(0x802576C6), 35);
    EXPECT_EQ(m.bu(0x8025766C), 0xFF);
}

TEST_F(ItemGrid, SelectionWrapsAtTheLimitAndRightWinsOverLeft) {
    // With the limit at 5, six presses right go 1, 2, 3, 4, 5, 0, and two left go 5, 4. The limit
    // itself can be selected, so a limit of 16 gives 16 and then 15. The word 0xA000 holds both
    // direction bits and counts as one step right.
    const struct {
        const char* name;
        uint16_t kind;
        uint32_t limit_choice;
        std::vector<uint16_t> presses;
        uint32_t chosen;
    } cases[] = {
        {"right past the limit wraps to 0", 0, 0, {0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000}, 0},
        {"left from 0 goes to the limit", 0, 0, {0x8000}, 5},
        {"left past 0 again", 0, 0, {0x8000, 0x8000}, 4},
        {"both bits move right only", 0, 0, {0xA000, 0xA000}, 2},
        {"nothing pressed changes nothing", 0, 0, {0, 0x0100, 0x2000, 0}, 1},
        {"the other limit table", 0, 0x800A47C0, {0x8000}, 9},
        {"the bracket's limit of 16", 2, 0, {0x8000, 0x8000}, 15},
    };
    for (const auto& k : cases) {
        // This has to come before the case's own values, because it resets the limit choice and
        // the recorded calls.
        SetUp();
        m.hu(0x8015D610) = k.kind;
        m.hu(0x802576A8) = 1;
        m.w(0x802576B8) = k.limit_choice;
        presses.assign(k.presses.begin(), k.presses.end());
        EXPECT_EQ(run(), k.chosen) << k.name;
        size_t moves = 0;
        for (uint16_t b : k.presses) {
            moves += (b & 0xA000) != 0 ? 1 : 0;
        }
        // One call for each press that moves, whether it has one direction bit or both, and one
        // more for the confirmation.
        EXPECT_EQ(fakes().calls_of("func_800054A8").size(), moves + 1) << k.name;
        EXPECT_EQ(m.w(last_blink + 0x418), m.w(kHolder + 0x38 + 4 * k.chosen)) << k.name;
    }
}

TEST_F(ItemGrid, BracketDecidesThePlayingSideBeforeThePortrait) {
    const struct { uint16_t kind, winner, state1, state2; uint32_t portrait_char; int side; } cases[] = {
        {2, 1, 1, 0, 4, 1},
        {2, 2, 0, 1, 9, 2},
        {2, 3, 0, 1, 9, 2},
        {0, 2, 1, 0, 4, 1},  // other kinds leave the states
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(0x8015D610) = k.kind;
        m.hu(0x802576A8) = k.winner;
        // In the bracket the states start as 0 and 1, so the first case shows them being swapped
        // for winner 1. Any winner other than 1 in these cases leaves side 2 playing.
        m.hu(0x80169938) = k.kind == 2 ? 0 : 1;
        m.hu(0x80169BD0) = k.kind == 2 ? 1 : 0;
        side = k.side;
        presses = {0x2000};
        EXPECT_EQ(run(), 1u) << k.winner;  // only the playing side's buttons count
        EXPECT_EQ(m.hu(0x80169938), k.state1);
        EXPECT_EQ(m.hu(0x80169BD0), k.state2);
        EXPECT_EQ(m.w(object_record(100) + 0x3C), 0x80400000 + 0x10 * k.portrait_char) << k.winner;
    }
}

TEST_F(ItemGrid, TheHolderNeverRunsOut) {
    presses = {0x2000, 0x2000, 0x8000, 0};
    run();
    EXPECT_EQ(m.hu(kHolder + 0x40C), 0x201);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[2].a[1], 0u);  // no entry
    // Four scripted presses and the confirm that follows them make five polls. The hook takes 10
    // off each time, so equal samples mean that the screen stores the count again before every
    // wait.
    ASSERT_EQ(holder_counts.size(), 5u);
    for (uint16_t n : holder_counts) {
        EXPECT_EQ(n, 16959);
    }
}

TEST_F(ItemGrid, FailedHolderCreationTakesTheFatalStop) {
    holder_fails = true;
    // A value the screen would not store, to show that the holder's word is left untouched when
    // creation fails.
    m.w(kProc + 0x3EC) = 0x12345678;
    EXPECT_EQ(c.run_to_exit(func_80034580), "func_80082B24");
    EXPECT_EQ(fakes().calls.back().a[0], 16u);
    // The stop comes directly after the failed creation, with no other recorded call between them.
    EXPECT_EQ(fakes().calls[fakes().calls.size() - 2].name, "func_8005A380");
    EXPECT_EQ(m.w(kProc + 0x3EC), 0x12345678u);
    EXPECT_EQ(polls, 0);
}

TEST_F(ItemGrid, BlinkStartsAtTheItemAndEndsAfterItsCycle) {
    // One item from each row, since the blink has to bring the item back to the height of its own
    // row.
    for (uint32_t item : {3u, 14u}) {
        SetUp();
        m.w(kProc + 0x3EC) = kHolder;
        const uint32_t o = object_record(20 + item);
        // The screen does not run in this test, so the holder's slot is filled by hand.
        m.w(kHolder + 0x38 + 4 * item) = o;
        m.h(o + 0x14) = 100;
        m.h(o + 0x4A) = 17;
        c.call(func_800359E4, {item});
        const uint32_t blink = last_blink;
        EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 0x32u);
        EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x80035BA8u);
        EXPECT_EQ(m.w(blink + 0x418), o);
        EXPECT_EQ(m.w(blink + 0x444), item);
        EXPECT_EQ(m.w(blink + 0x440), 1u);
        EXPECT_EQ(m.w(kProc + 0x424), 108u);  // 100 + 17 / 2
        // The blink process: out of sight and back, until it is stopped
        // during its third cycle.
        m.w(addr::kProcessCurrent) = blink;
        std::vector<int16_t> ys;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            ys.push_back(m.h(o + 0x18));
            if (ys.size() == 5) {
                m.w(blink + 0x440) = 0;
            }
        });
        EXPECT_EQ(c.run_to_exit(func_80035BA8), "func_8005A69C");
        const int16_t row = item < 12 ? 77 : 141;
        // Each cycle hides the item at 20480 and then returns it to its row, 6 ticks for each
        // half. The running word is cleared in the fifth wait, while the item is hidden, yet a
        // sixth wait follows: the cycle is finished first, so the item is never left out of sight.
        EXPECT_EQ(ys, (std::vector<int16_t>{20480, row, 20480, row, 20480, row}));
        EXPECT_EQ(fakes().ticks, 36u);
        EXPECT_EQ(m.h(o + 0x18), row);
    }
    // Stopping clears the found blink process's word.
    last_blink = process_record(60);
    // Set beforehand, so that the zero found afterwards must come from the stop routine.
    m.w(last_blink + 0x440) = 1;
    c.call(func_80035B78);
    EXPECT_EQ(m.w(last_blink + 0x440), 0u);
    EXPECT_EQ(fakes().calls.back().a[0], 0x32u);
    EXPECT_EQ(fakes().calls.back().a[1], 0xFFFFu);
}

}  // namespace
