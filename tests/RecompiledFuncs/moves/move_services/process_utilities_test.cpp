// Process and object utilities: the screen reset, the kind-265 marks, the
// round wins and the box objects with the empty-pool stop.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// These tests run small process and object utilities one at a time and read the results back from
// process records, object records and global words. The box tests script func_80001208 with the
// records it is to hand out, so the test decides which objects the code fills; left unscripted, it
// plays the empty pool. The stop function func_80082B24 is a no-return fake, and its GuestExit
// carries the stop code to the test.
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8006DF44)
ZRV_FAKE(func_8006DE14)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001208)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kTable = 0x80380000;

class ProcessUtilities : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ProcessUtilities, ScreenResetInOrder) {
    m.hu(0x802575F0) = 1;
    m.w(0x8015D650) = 7;
    // The handler runs at both sleeps and overwrites this each time, so the value of the second
    // sleep remains. The starting 9 is neither display state and would show that the handler never
    // ran.
    uint16_t display_at_second_sleep = 9;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { display_at_second_sleep = m.hu(0x802575F0); });
    c.call(func_8006EE58);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000AEE4", "func_8005A88C", "func_8005A88C",
                                                         "func_8006DF44", "func_8006DE14"}));
    // The total over both sleeps.
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(display_at_second_sleep, 0u);
    EXPECT_EQ(m.hu(0x802575F4), 1u);
    EXPECT_EQ(m.w(0x8015D650), 0u);
}

TEST_F(ProcessUtilities, KindMarksWalkFromTheListHead) {
    const uint32_t a = process_record(3), b = process_record(7), d = process_record(9);
    write_process_lists(m, {a, b, d}, kProc);
    // 265 is 0x109, and the mark is bit 0x8000 on top of it, hence 0x8109. Setting a marked record
    // again changes nothing, clearing gives back 265, and the neighbouring kind 266 is left alone
    // by both walks.
    const struct { uint16_t before; uint16_t after_set; uint16_t after_clear; } kinds[] = {
        {265, 0x8109, 265}, {0x8109, 0x8109, 265}, {266, 266, 266}};
    const uint32_t records[] = {a, b, d};
    for (int i = 0; i < 3; ++i) m.hu(records[i] + 0x40C) = kinds[i].before;
    m.hu(0x8014C730) = 265;  // the head's own kind halfword
    c.call(func_8006EF00);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.hu(records[i] + 0x40C), kinds[i].after_set) << i;
    EXPECT_EQ(m.hu(0x8014C730), 0x8109u) << "the walk begins with the head taken as a record";
    c.call(func_8006EECC);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.hu(records[i] + 0x40C), kinds[i].after_clear) << i;
    EXPECT_EQ(m.hu(0x8014C730), 265u);
}

TEST_F(ProcessUtilities, RoundWinsSeenFromTheCurrentFighter) {
    m.hu(0x801699B8) = 2;
    m.hu(0x80169C8A) = 1;
    m.w(addr::kPlayer1Object) = 0x80390000;
    m.w(addr::kPlayer2Object) = 0x80391000;
    // Only player 1's object is compared. With kOwn equal to it the answers are 2 and 1; any other
    // object, even one that belongs to neither player, gets player 2's view.
    const struct { uint32_t own; uint32_t mine; uint32_t theirs; } cases[] = {
        {0x80390000, 2, 1}, {0x80391000, 1, 2}, {0x80392000, 1, 2}};  // neither: player 2's
    for (const auto& k : cases) {
        m.w(kProc + 0x418) = k.own;
        EXPECT_EQ(c.call(func_8006EF30), k.mine);
        EXPECT_EQ(c.call(func_8006EF68), k.theirs);
    }
}

TEST_F(ProcessUtilities, BoxObjectBecomesTheOwnObject) {
    m.w(kProc + 0x3C4) = 0x80393000;
    c.call(func_8006EEB0);
    EXPECT_EQ(m.h(0x80393000 + 0x1C), 100);
    const uint32_t box = object_record(4);
    // A bit set beforehand shows that the service adds 0x2 to the flags instead of storing them
    // anew: 0x100 becomes 0x102.
    m.hu(box + 0x50) = 0x100;
    fakes().script("func_80001208", {box});
    // The first argument is cut to a halfword, so 0x1F3E7 is stored as 0xF3E7.
    EXPECT_EQ(c.call(func_8006EFA0, {0x1F3E7, 0x20, 0x10}), box);
    EXPECT_EQ(m.hu(box + 0x50), 0x102u);
    EXPECT_EQ(m.hu(box + 0x42), 0xF3E7u);
    EXPECT_EQ(m.hu(box + 0x4A), 0x20u);
    EXPECT_EQ(m.hu(box + 0x48), 0x10u);
    EXPECT_EQ(m.w(kProc + 0x418), box);
    // The single box is not put into an object list here, whereas the table version below inserts
    // each of its boxes.
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 0u);
}

TEST_F(ProcessUtilities, ChainOfBoxesFromATable) {
    // An entry is four halfwords, which go to object offsets 0x4A, 0x48, 0x14 and 0x18 in that
    // order. The end mark stands where the third entry would begin.
    const uint16_t entries[] = {10, 11, 100, 50, 20, 21, 200, 60, 0xFFFF};
    for (uint32_t i = 0; i < std::size(entries); ++i) m.hu(kTable + 2 * i) = entries[i];
    const uint32_t first = object_record(0), second = object_record(1);
    m.w(addr::kObjectFreeList) = first;
    fakes().script("func_80001208", {first, second});
    // Leftover links that the chain must replace: the first box has to point to the second, and
    // the last one has to end in 0.
    m.w(first + 0x04) = 0xAAAA;
    m.w(second + 0x04) = 0xBBBB;
    c.call(func_8006EFF8, {kTable, 0x1234, 0x7C1F});
    EXPECT_EQ(m.w(kProc + 0x440), first);
    EXPECT_EQ(m.w(first + 0x04), second);
    EXPECT_EQ(m.w(second + 0x04), 0u);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t o = i == 0 ? first : second;
        EXPECT_EQ(m.hu(o + 0x4A), entries[4 * i]);
        EXPECT_EQ(m.hu(o + 0x48), entries[4 * i + 1]);
        EXPECT_EQ(m.hu(o + 0x14), entries[4 * i + 2]);
        EXPECT_EQ(m.hu(o + 0x18), entries[4 * i + 3]);
        EXPECT_EQ(m.hu(o + 0x30), 0x1234u);
        EXPECT_EQ(m.w(o + 0x24) & 1, 1u);
        EXPECT_EQ(m.hu(o + 0x42), 0x7C1Fu);
    }
    const auto inserts = fakes().calls_of("func_8000126C");
    ASSERT_EQ(inserts.size(), 2u);
    EXPECT_EQ(inserts[1].a[0], second);
    EXPECT_EQ(inserts[1].a[1], addr::kObjectLists);
}

TEST_F(ProcessUtilities, ATableThatEndsAtOnceStillMakesOneBox) {
    // The end mark is tested on the entry after each box.
    m.hu(kTable) = 0xFFFF;
    m.hu(kTable + 2) = 6;
    // Byte 8 is the start of the second entry, the first place where the mark is looked for. The
    // 0xFFFF at byte 0 is therefore taken as ordinary data and lands in the box at 0x4A.
    m.hu(kTable + 8) = 0xFFFF;
    const uint32_t only = object_record(0);
    m.w(only + 0x04) = 0xAAAA;
    fakes().script("func_80001208", {only});
    c.call(func_8006EFF8, {kTable, 1, 2});
    EXPECT_EQ(m.w(only + 0x04), 0u);
    EXPECT_EQ(m.hu(only + 0x4A), 0xFFFFu);
    EXPECT_EQ(m.hu(only + 0x48), 6u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 1u);
}

// Mended: an empty pool stops the game with the pool's code, nothing
// written through object 0.
TEST_F(ProcessUtilities, EmptyPoolStopsInsteadOfWritingThroughZero) {
    for (zrv_func_t* f : {func_8006EFA0, func_8006EFF8}) {
        SetUp();
        m.w(kProc + 0x418) = 0x80390000;
        m.hu(kTable) = 4;
        m.hu(kTable + 8) = 0xFFFF;
        // The two functions differ in their first argument: func_8006EFF8 needs the address of a
        // table with one entry, func_8006EFA0 a plain halfword.
        c.prepare({f == func_8006EFF8 ? kTable : 5u, 4, 4});
        try {
            f(m.rdram(), &c.ctx());
            ADD_FAILURE() << "no stop";
        } catch (const GuestExit& e) {
            EXPECT_EQ(e.name, "func_80082B24");
            EXPECT_EQ(e.a0, 5u);
        }
        // A write through object 0 would have faulted in the no-access part.
        EXPECT_EQ(m.w(kProc + 0x418), 0x80390000u);
    }
}

}  // namespace
