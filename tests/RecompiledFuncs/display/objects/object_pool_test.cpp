// The object pool and lists against fakes of the allocator, the palette and
// image tables and the animation set-up: allocation order and exhaustion,
// palette sources, the three kinds of creation, deletion by key under a
// mask, list freeing, splicing and renaming, attached objects and palette
// cycling.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// This fake leaves by throwing GuestExit, so a test can watch the game stop without ending the
// test program.
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_800029A4)
ZRV_FAKE(func_80002EA8)
ZRV_FAKE_SLEEP(func_8005A88C)

ZRV_FAKE_ALLOCATOR(func_80001208)

namespace {

class Objects : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // Creation stores the new object in the current process's record, so a process has to be
        // current before any test runs.
        m.w(addr::kProcessCurrent) = running;
        // The word is set so that the first test can see the pool reset clear it.
        m.hu(0x802575F0) = 1;
        c.call(func_8006DE14);
        // The pool reset may call fakes of its own. Dropping those records lets the tests compare
        // the complete list of calls.
        fakes().reset();
    }
    std::vector<uint32_t> ids(uint32_t head) const {
        std::vector<uint32_t> out;
        for (uint32_t o : m.list(head)) {
            out.push_back(m.hu(o + obj::kId));
        }
        return out;
    }
    // Objects with the given ids linked into list `head` (records outside
    // the pool, which the reset has put on the free list).
    std::vector<uint32_t> fill_list(uint32_t head, const std::vector<uint16_t>& list_ids) {
        std::vector<uint32_t> objects;
        for (size_t i = 0; i < list_ids.size(); ++i) {
            // The counter runs on through the whole test, so lists filled one after another never
            // share a record, even after SetUp is called again.
            const uint32_t o = 0x80390000 + uint32_t(objects_used_++) * addr::kObjectSize;
            // Palette and image numbers rise together from 0x40 and 0x80. A released pair can then
            // be matched to one object by subtracting the two bases.
            write_object(m, o, {list_ids[i], uint16_t(0x40 + i), uint16_t(0x80 + i)});
            objects.push_back(o);
        }
        write_object_list(m, head, objects);
        return objects;
    }

    GameMemory m;
    Caller c{m};
    const uint32_t running = process_record(5);
    size_t objects_used_ = 0;
};

TEST_F(Objects, ResetEmptiesTheListsAndFreesTheWholePool) {
    EXPECT_EQ(m.hu(0x802575F0), 0);
    for (uint32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(m.w(object_list(k)), 0u);
    }
    const std::vector<uint32_t> free = m.list(addr::kObjectFreeList);
    // The records are 0x70 bytes apart, and 379 * 0x70 = 0xA5D0 takes the first address to the
    // last, so the free list covers the pool in address order.
    ASSERT_EQ(free.size(), 380u);
    EXPECT_EQ(free.front(), 0x8014C3F0u);
    EXPECT_EQ(free.back(), 0x801569C0u);
}

TEST_F(Objects, ThreeHundredEightyAllocationsThenTheGameStops) {
    const uint32_t frame = 0x80300000;
    for (uint32_t i = 0; i < 380; ++i) {
        // Records are handed out from the front of the free list, lowest address first, and the
        // running process's owner word follows the newest one.
        ASSERT_EQ(c.call(func_8006DC34, {frame, 0, 0}), object_record(i)) << i;
        ASSERT_EQ(m.w(running + proc::kOwner), object_record(i));
    }
    EXPECT_TRUE(fakes().calls_of("func_80002AD8").empty());
    fakes().reset();
    // The stop surfaces as an exception, so the arguments are prepared separately and the function
    // is called directly inside EXPECT_THROW.
    c.prepare({frame, 0, 0});
    EXPECT_THROW(func_8006DC34(m.rdram(), &c.ctx()), GuestExit);
    // The allocator is asked first, and its empty answer leads to the stop with code 5.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80001208", "func_80082B24"}));
    EXPECT_EQ(fakes().calls[1].a[0], 5u);
    EXPECT_EQ(m.w(running + proc::kOwner), 0u);  // stored even when there is none
}

TEST_F(Objects, PaletteSourceComesFromTheFrameWhenItPointsIntoMemory) {
    struct Case {
        uint32_t frame_word, a2;
        bool loads;
        uint32_t source;
    };
    // The frame's word is used when it is even and has its top bit set; otherwise the source is
    // the second argument. Whether anything is loaded depends on bit 0 of the third argument:
    // 0x10000 loads nothing although it is nonzero, and 0x20001 does load.
    const Case cases[] = {
        {0x80400000, 1, true, 0x80400000}, {0x80000000, 1, true, 0x80000000}, {0x80400001, 1, true, 0x80111110},
        {0x7FFFFFFF, 1, true, 0x80111110}, {0x80200000, 0x10000, false, 0},  {0x80200000, 0x20001, true, 0x80200000},
    };
    const uint32_t frame = 0x80300000;
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_80002AD8", {33});
        m.w(frame + 12) = k.frame_word;
        const uint32_t o = c.call(func_8006DC34, {frame, 0x80111110, k.a2});
        const auto loads = fakes().calls_of("func_80002AD8");
        ASSERT_EQ(loads.size(), k.loads ? 1u : 0u) << std::hex << k.frame_word;
        if (k.loads) {
            EXPECT_EQ(loads[0].a[0], k.source) << std::hex << k.frame_word;
            EXPECT_EQ(m.hu(o + obj::kPalette), 33);
        } else {
            // An object without a palette carries 0xFFFF, not 0, since 0 could be mistaken for a
            // slot number.
            EXPECT_EQ(m.hu(o + obj::kPalette), 0xFFFF);
        }
        EXPECT_EQ(m.hu(o + obj::kSortKey), 0);
    }
}

TEST_F(Objects, PlainSpriteTakesAnOffsetOrAnAddress) {
    const uint32_t base = 0x80310000;
    struct Case {
        uint32_t a0;
        uint32_t frame;
    };
    // A first argument below 0x80000000 is added to the base in the third argument, so 0x100 means
    // base + 0x100. From 0x80000000 up it is the frame's address and the base is only stored in
    // the object.
    for (const Case& k : {Case{0x100, base + 0x100}, Case{0x80320000, 0x80320000}}) {
        fakes().reset();
        write_frame(m, k.frame, {0x80500000, 24, 32, 3, 4, 0});
        // The upper half of the fifth argument is filled to show that it has no say in the palette
        // load.
        const uint32_t o = c.call(func_8006DBC8, {k.a0, 0x1111, base, 0x80111110}, {0xFFFF0000});
        EXPECT_EQ(m.w(o + obj::kFrame), k.frame);
        EXPECT_EQ(m.w(o + obj::kImage), 0x80500000u);
        EXPECT_EQ(m.hu(o + obj::kFrameH), 24);
        EXPECT_EQ(m.hu(o + obj::kFrameW), 32);
        EXPECT_EQ(m.w(o + obj::kFrameOffset), base);
        EXPECT_EQ(m.w(o + obj::kCreateParam), 0x1111u);
        EXPECT_TRUE(fakes().calls_of("func_80002AD8").empty()) << "fifth argument bit 0 clear";
    }
    // 0x7FFFFFFF is still an offset; bit 0 of the fifth argument loads a palette.
    const uint32_t o = c.call(func_8006DBC8, {0x7FFFFFFF, 0, 0x00300001, 0x80111110}, {1});
    // The sum is 0x7FFFFFFF + 0x00300001 = 0x80300000, so the largest possible offset still gives
    // an address in memory.
    EXPECT_EQ(m.w(o + obj::kFrame), 0x80300000u);
    EXPECT_EQ(fakes().calls_of("func_80002AD8").size(), 1u);
}

TEST_F(Objects, SpriteWithPaletteAlwaysLoadsOne) {
    const uint32_t frame = 0x80320000;
    // The last field, the frame's palette word, is outside memory here, so the load must fall back
    // to the fourth argument. There is no flag to suppress the load in this kind of creation.
    write_frame(m, frame, {0x80500000, 10, 20, 0, 0, 0x7FFFFFFF});
    fakes().script("func_80002AD8", {7});
    const uint32_t first = object_record(0);
    m.hu(first + obj::kDrawFlags) = 0xFFFF;  // zeroed by the allocator anyway
    const uint32_t o = c.call(func_8006DCD8, {frame, 0x2222, 0x3333, 0x80111110});
    EXPECT_EQ(o, first);
    ASSERT_EQ(fakes().calls_of("func_80002AD8").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_80002AD8")[0].a[0], 0x80111110u);
    EXPECT_EQ(m.hu(o + obj::kPalette), 7);
    EXPECT_EQ(m.w(o + obj::kFrameOffset), 0x3333u);
    EXPECT_EQ(m.w(o + obj::kCreateParam), 0x2222u);
    EXPECT_EQ(m.w(o + obj::kFrame), frame);
    EXPECT_EQ(m.hu(o + obj::kFrameW), 20);
    EXPECT_EQ(m.w(running + proc::kOwner), o);
}

TEST_F(Objects, FighterObjectsByTheirFlags) {
    const uint32_t table_word = 0x80330000, frames = 0x80340000;
    m.w(table_word) = frames;
    // The frame sits 0x40 into the table, matching the offset passed as the fourth argument below.
    write_frame(m, frames + 0x40, {0x80500000, 1, 1, 0, 0, 0});
    struct Case {
        uint32_t fifth;
        uint16_t draw_flag;
        uint32_t p1, p2;
    };
    // Bit 0 of the fifth argument loads a palette. Bit 1 sets draw flag 0x40 and registers the
    // object as a player's, and bit 2 then picks the second player. Bit 2 without bit 1 registers
    // nobody, as 5 shows.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 0x40, 1, 0}, {7, 0x40, 0, 1}, {5, 0, 0, 0}};
    for (const Case& k : cases) {
        fakes().reset();
        // Both player words are cleared for each case, so an object registered by the case before
        // cannot pass for this one's.
        m.w(addr::kPlayer1Object) = 0;
        m.w(addr::kPlayer2Object) = 0;
        const uint32_t o = c.call(func_8006DAF4, {table_word, 0x80111110, 0x4444, 0x40}, {k.fifth});
        EXPECT_EQ(m.w(o + obj::kFlags) & 2, 2u);
        EXPECT_EQ(m.hu(o + obj::kDrawFlags) & 0x40, k.draw_flag) << k.fifth;
        EXPECT_EQ(m.w(addr::kPlayer1Object), k.p1 ? o : 0) << k.fifth;
        EXPECT_EQ(m.w(addr::kPlayer2Object), k.p2 ? o : 0) << k.fifth;
        // A fighter object points at a frame held inside its own record, unlike the plain sprites,
        // which point at the shared frame.
        EXPECT_EQ(m.w(o + obj::kFrame), o + obj::kOwnFrame);
        EXPECT_EQ(m.w(o + obj::kFrameOffset), 0x40u);
        EXPECT_EQ(m.w(o + obj::kCreateParam), 0x4444u);
        EXPECT_EQ(fakes().calls_of("func_80002AD8").size(), k.fifth & 1) << k.fifth;
        const auto setup = fakes().calls_of("func_8000D2A4");
        ASSERT_EQ(setup.size(), 1u);
        EXPECT_EQ(setup[0].a[0], o);
        // The animation set-up gets the address of the table word, not the frames address stored
        // in it.
        EXPECT_EQ(setup[0].a[1], table_word);
    }
}

TEST_F(Objects, RebuildingAFighterObjectReturnsZero) {
    // The running process's word +0x41C points at a word W; creation uses
    // W + a1 as the table word's address.
    m.w(running + proc::kAnim) = 0x80350000;
    m.w(0x80350000) = 0x80360000;
    m.w(0x80360010) = 0x80340000;  // the table word at W + 0x10
    // The third argument carries the same two low bits as in the fighter creation: 1 loads a
    // palette, 2 sets draw flag 0x40.
    for (auto [func, fifth] : {std::pair<zrv_func_t*, uint32_t>{func_8006DA14, 1u}, {func_8006DA5C, 2u}}) {
        fakes().reset();
        EXPECT_EQ(c.call(func, {0x5555, 0x10, fifth}), 0u);
        // Since the call returns 0, the new object can only be found through the process's owner
        // word.
        const uint32_t o = m.w(running + proc::kOwner);
        ASSERT_NE(o, 0u);
        EXPECT_EQ(m.w(o + obj::kCreateParam), 0x5555u);
        EXPECT_EQ(m.w(o + obj::kFrameOffset), 0x10u);
        EXPECT_EQ(fakes().calls_of("func_8000D2A4")[0].a[1], 0x80360010u);
        EXPECT_EQ(fakes().calls_of("func_80002AD8").size(), fifth & 1);
        EXPECT_EQ(m.hu(o + obj::kDrawFlags) & 0x40, fifth & 2 ? 0x40 : 0);
    }
}

// A word W that puts W + a1 outside guest memory (a selection preview's
// cursor names its selector's cursor object, whose first word links the
// other selector's) builds from a1, as a W of 0 does; anywhere in the
// window, mod memory from 0x81000000 up to its end at 0xA0000000 included,
// W + a1 is the table word's address.
TEST_F(Objects, RebuildingTakesTheTableWordAnywhereInGuestMemory) {
    struct Case { uint32_t w, a1, table; };
    // In the first case the sum wraps past 32 bits to 0x00402700, so the second argument is used
    // alone. In the last, 0x100 + 0x9FFFFF00 is 0xA0000000, one past the window, so the end is
    // exclusive; 0x9FFFFFF0 is still accepted.
    const Case cases[] = {
        {0x8014CA80, 0x802B5C80, 0x802B5C80},  // wraps below the window
        {0x40, 0x81000100, 0x81000140},        // a mod's animation data
        {0xF0, 0x9FFFFF00, 0x9FFFFFF0},
        {0x100, 0x9FFFFF00, 0x9FFFFF00},       // ends exactly at the window's end
    };
    m.w(running + proc::kAnim) = 0x80350000;
    for (const Case& k : cases) {
        m.w(0x80350000) = k.w;
        // Both functions must resolve the address in the same way, so each case runs through the
        // pair.
        for (zrv_func_t* func : {func_8006DA14, func_8006DA5C}) {
            fakes().reset();
            EXPECT_EQ(c.call(func, {0x802B5B80, k.a1, 1}), 0u);
            const auto setup = fakes().calls_of("func_8000D2A4");
            ASSERT_EQ(setup.size(), 1u);
            EXPECT_EQ(setup[0].a[1], k.table) << std::hex << k.w << " " << k.a1;
        }
    }
}

TEST_F(Objects, DeletingByKeyUnderAMask) {
    struct Case {
        uint16_t key, mask;
        std::vector<uint16_t> ids, left;
    };
    // An object goes when its id, masked, equals the key. The key itself is not masked: 0x101
    // under 0xFF00 matches nothing, as a masked id ends in 00. Key 0 with mask 0 matches every id
    // and empties the list.
    const Case cases[] = {
        {0x100, 0xFF00, {0x100, 0x1FF, 0x200, 0x0FF, 0x150}, {0x200, 0x0FF}},
        {0x101, 0xFF00, {0x100, 0x101, 0x1FF}, {0x100, 0x101, 0x1FF}},
        {7, 0xFFFF, {7, 7, 3, 7}, {3}},
        {0, 0, {1, 2, 3}, {}},
    };
    for (const Case& k : cases) {
        // The pool and lists are rebuilt for each case, because the deletions of the previous one
        // have put extra records on the free list.
        SetUp();
        const uint32_t head = object_list(4);
        const std::vector<uint32_t> objects = fill_list(head, k.ids);
        c.call(func_8006D4B8, {head, k.key, k.mask});
        EXPECT_EQ(ids(head), std::vector<uint32_t>(k.left.begin(), k.left.end())) << std::hex << k.key;
        // Each deleted record: image released, then palette, then pushed.
        std::vector<std::string> expect;
        std::vector<uint32_t> freed;
        for (size_t i = 0; i < objects.size(); ++i) {
            if ((k.ids[i] & k.mask) == k.key) {
                expect.insert(expect.end(), {"func_800806E8", "func_80002C14"});
                // Freed records are pushed at the front, so the expected order is the reverse of
                // the deletion order.
                freed.insert(freed.begin(), objects[i]);
                EXPECT_EQ(m.hu(objects[i] + obj::kResource), 0xFFFF);
            }
        }
        EXPECT_EQ(fakes().names(), expect);
        for (size_t i = 0; i < fakes().calls.size(); i += 2) {
            // Taking off the bases checks that the image and palette released as a pair belong to
            // the same object.
            EXPECT_EQ(fakes().calls[i].a[0] - 0x80, fakes().calls[i + 1].a[0] - 0x40);
        }
        const std::vector<uint32_t> free = m.list(addr::kObjectFreeList);
        EXPECT_EQ(std::vector<uint32_t>(free.begin(), free.begin() + long(freed.size())), freed);
        EXPECT_EQ(free.size(), 380 + freed.size());  // the fixture's records come on top
    }
}

TEST_F(Objects, DeletingFromTheFirstThreeLists) {
    // A match at the head, one at the tail and a survivor between them exercise unlinking at both
    // ends. The fourth list is filled alike to show that the deletion stops after three.
    for (uint32_t k = 0; k < 4; ++k) {
        fill_list(object_list(k), {9, 1, 9});
    }
    c.call(func_8006D45C, {9, 0xFFFF});
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(ids(object_list(k)), (std::vector<uint32_t>{1})) << k;
    }
    EXPECT_EQ(ids(object_list(3)), (std::vector<uint32_t>{9, 1, 9}));
}

TEST_F(Objects, FreeingSplicingAndRenamingLists) {
    const uint32_t a = object_list(1), b = object_list(2);
    const std::vector<uint32_t> objects = fill_list(a, {1, 2, 3});
    // The list is walked from its head and each record is pushed in turn, so the last one,
    // objects[2], ends up at the front of the free list.
    c.call(func_8006DFC4, {a});
    EXPECT_EQ(m.w(a), 0u);
    const std::vector<uint32_t> free = m.list(addr::kObjectFreeList);
    EXPECT_EQ(std::vector<uint32_t>(free.begin(), free.begin() + 3),
              (std::vector<uint32_t>{objects[2], objects[1], objects[0]}));
    EXPECT_EQ(m.hu(objects[0] + obj::kResource), 0x80);  // released, not reset
    // Three objects at two releases each, image and palette, make six calls.
    EXPECT_EQ(fakes().calls.size(), 6u);

    struct Splice {
        std::vector<uint16_t> a, b, joined;
    };
    // The first list is appended to the end of the second, keeping both orders, and is left empty.
    // The cases include either list or both being empty, where there is no tail to link from or
    // nothing to append.
    const Splice splices[] = {{{1, 2}, {}, {1, 2}}, {{1, 2}, {5, 6}, {5, 6, 1, 2}}, {{}, {5}, {5}}, {{}, {}, {}}};
    for (const Splice& s : splices) {
        fill_list(a, s.a);
        fill_list(b, s.b);
        c.call(func_8006DF8C, {a, b});
        EXPECT_EQ(m.w(a), 0u);
        EXPECT_EQ(ids(b), std::vector<uint32_t>(s.joined.begin(), s.joined.end()));
    }

    fill_list(b, {4, 0x104, 4, 5});
    // The id to look for is cut to 16 bits, so 0x10004 finds the two 4s. The comparison covers the
    // whole id, and 0x104 keeps its name.
    c.call(func_8006D588, {b, 0x10004, 0x77});
    EXPECT_EQ(ids(b), (std::vector<uint32_t>{0x77, 0x104, 0x77, 5}));
}

TEST_F(Objects, PaletteReplacement) {
    const uint32_t o = object_record(0);
    m.hu(o + obj::kPalette) = 12;
    fakes().script("func_80002AD8", {40});
    EXPECT_EQ(c.call(func_8006D5DC, {0x80111110, o}), 40u);
    // The old palette is released before the new one is requested. The new slot is both returned
    // and stored in the object.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80002C14", "func_80002AD8"}));
    EXPECT_EQ(fakes().calls[0].a[0], 12u);
    EXPECT_EQ(fakes().calls[1].a[0], 0x80111110u);
    EXPECT_EQ(m.hu(o + obj::kPalette), 40);
}

TEST_F(Objects, DeletingTheAttachedObject) {
    c.call(func_8006D288);  // none attached
    EXPECT_TRUE(fakes().calls.empty());
    const uint32_t x = object_record(10), p = process_record(20);
    // With flag 2 the object has a process of its own, which must be dealt with first. Without the
    // flag the process word is ignored, although it is filled in here as well.
    for (uint32_t flags : {0u, 2u}) {
        fakes().reset();
        write_object(m, x, {1, 9, 0xFFFF, flags, p});
        m.w(running + proc::kAttached) = x;
        c.call(func_8006D288);
        std::vector<std::string> expect = {"func_80002C14", "func_80001730"};
        if (flags) {
            expect.insert(expect.begin(), "func_8005A488");
            EXPECT_EQ(fakes().calls[0].a[0], p);
        }
        EXPECT_EQ(fakes().names(), expect);
        EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 9u);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], x);
        EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[1], 0x80156A70u);
        // The attachment is cleared at the end, so that a second call would find nothing to
        // delete.
        EXPECT_EQ(m.w(running + proc::kAttached), 0u);
    }
}

TEST_F(Objects, PaletteCyclingWritesColoursOneToTwentyFive) {
    const uint32_t record = 0x80370000, source = 0x80380000;
    // The record starts with the address of the palette data, followed by the sleep time at +4 and
    // the list of colours from +6, which a 0 ends.
    m.w(running + proc::kWord444) = record;
    m.w(record) = source;
    m.hu(record + 4) = 3;
    const uint16_t values[] = {0, 0x1234, 7, 0};  // the first entry counts even when 0
    for (uint32_t i = 0; i < 4; ++i) {
        m.hu(record + 6 + 2 * i) = values[i];
    }
    // Colours start at +4, two bytes each, so 1 to 25 occupy +6 to +54. The neighbours on either
    // side hold markers that must survive.
    m.hu(source + 4) = 0xAAAA;  // colour 0
    m.hu(source + 56) = 0xBBBB; // colour 26
    fakes().script("func_800029A4", {17});
    // The cycling never returns by itself, so the budget ends it. Seven sleeps of 3 ticks fit and
    // the eighth goes over; a palette is shown before each sleep, which gives eight entries.
    fakes().tick_budget = 3 * 7;
    std::vector<uint16_t> shown;
    fakes().on("func_80002EA8", [&](uint8_t*, zrv_context*) {
        shown.push_back(m.hu(source + 6));
        for (uint32_t a = source + 8; a <= source + 54; a += 2) {
            EXPECT_EQ(m.hu(a), m.hu(source + 6));
        }
        EXPECT_EQ(m.hu(source + 4), 0xAAAA);
        EXPECT_EQ(m.hu(source + 56), 0xBBBB);
    });
    c.prepare();
    EXPECT_THROW(func_8006C850(m.rdram(), &c.ctx()), TickBudgetExceeded);
    // The cycle is 0, 0x1234, 7. The 0s that come back are the first entry being shown again, not
    // the closing 0, which only sends the walk back to the start.
    EXPECT_EQ(shown, (std::vector<uint16_t>{0, 0x1234, 7, 0, 0x1234, 7, 0, 0x1234}));
    for (const FakeCall& f : fakes().calls_of("func_80002EA8")) {
        EXPECT_EQ(f.a[0], 17u);
        EXPECT_EQ(f.a[1], source);
    }
    for (const FakeCall& f : fakes().calls_of("func_8005A88C")) {
        EXPECT_EQ(f.a[0], 3u);
    }

    fakes().reset();
    // Here the lookup answers 0xFFFF, meaning no palette, and the function stops the game with
    // code 9 instead of cycling.
    fakes().script("func_800029A4", {0xFFFF});
    c.prepare();
    EXPECT_THROW(func_8006C850(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().calls.back().a[0], 9u);
}

}  // namespace
