// The match intro: the one-player stand-in, the phase, its processes and
// 208 ticks; the counter's digits (one for 0, 999 at most) centred; the
// pictures' banks, palettes, placement and slide.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the match intro func_80032550 and, one by one, the routines for its counter, pictures,
// emblems and title parts. Each test fills the tables in emulated memory, scripts what the faked
// services return, runs one routine, and reads back object positions and recorded calls. Creating
// a process is only recorded here, so the screen test sees which entries are started but does not
// run them; other tests call most of those entries directly. Process routines run until
// func_8005A69C ends them, while the screen and picture routines return to the caller.
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_80012300)
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80002184)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80005E28)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8006C9F8)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

constexpr uint32_t kPhase = 0x80169924, kCounter = 0x802576BC, kChar1 = 0x8016997C, kChar2 = 0x80169C20;
const uint32_t kProc = process_record(5);

class MatchIntro : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The routines reach their own record, and through +0x418 their object, by way of this
        // word, so it must be set before any of them is called.
        m.w(addr::kProcessCurrent) = kProc;
    }
    GameMemory m;
    Caller c{m};
};

// Character c's picture record with parts (animation reference chains).
void write_picture(GameMemory& m, uint32_t c, uint8_t bank, int16_t p1x, int16_t p1y, int16_t p2x, int16_t p2y,
                   uint32_t parts, uint32_t alternate) {
    // The record starts with four halfwords, the x and y for side 1 and then for side 2. Pairs of
    // words follow from +8, a reference and its alternate for each part. Records lie 0x100 apart,
    // so characters do not overlap at the part counts used here.
    const uint32_t record = 0x80300000 + 0x100 * c;
    m.w(0x800A6080 + 4 * c) = record;
    m.w(0x800A60F8 + 4 * c) = 0x80350000 + c;
    m.bu(0x800A6170 + c) = bank;
    m.h(record) = p1x;
    m.h(record + 2) = p1y;
    m.h(record + 4) = p2x;
    m.h(record + 6) = p2y;
    for (uint32_t i = 0; i < parts; ++i) {
        const uint32_t a = 0x80380000 + 0x100 * c + 0x10 * i;
        m.w(record + 8 + 8 * i) = a;
        m.w(record + 12 + 8 * i) = alternate;
        // The part's word leads to A, A leads to B, and B holds an offset from the start of the
        // bank. The picture routine replaces that offset with an address, so the chain has to be
        // written again before another run.
        m.w(a) = a + 4;      // A -> B
        m.w(a + 4) = 0x40;   // B holds an offset
    }
    // A zero reference ends the list. With no parts it is the first entry, and the picture has
    // nothing to create.
    m.w(record + 8 + 8 * parts) = 0;
}

TEST_F(MatchIntro, OnePlayerOutsideTheTitleSequenceGetsTheOnePlayerScreen) {
    m.hu(kPhase) = 2;
    // The result 1 leads to func_80012300 and leaves the phase at 2; the test below returns 2 and
    // gets the full intro.
    fakes().script("func_8003A09C", {1});
    c.call(func_80032550);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003A09C", "func_80012300"}));
    EXPECT_EQ(m.hu(kPhase), 2);
}

TEST_F(MatchIntro, TheScreenStartsItsFiveProcessesAndLasts208TicksAndItsCleanUp) {
    // Phase 1 is kept and func_8003A09C is not asked at all. Phase 2 asks it once and then becomes
    // 9.
    for (uint16_t phase : {1, 2}) {
        SetUp();
        m.hu(kPhase) = phase;
        // Any nonzero value will do; the screen is expected to clear it.
        m.hu(0x8025772A) = 5;
        // A picture without parts lets the picture step run its 27-tick pause without taking
        // objects from the pool, which this test does not fill.
        write_picture(m, 0, 0, 0, 0, 0, 0, 0, 0);
        fakes().script("func_8003A09C", {2});
        c.call(func_80032550);
        EXPECT_EQ(m.hu(kPhase), phase == 1 ? 1 : 9);
        EXPECT_EQ(fakes().calls_of("func_8003A09C").size(), phase == 1 ? 0u : 1u);
        const auto made = fakes().calls_of("func_8005A380");
        ASSERT_EQ(made.size(), 5u);
        const uint32_t entries[] = {0x80032C18, 0x80032BC8, 0x8003283C, 0x800326D0, 0x8003312C};
        for (size_t i = 0; i < 5; ++i) {
            // The fifth process has a kind of its own, 0x22, the same kind that is later passed to
            // func_8005A570 with the mask 0xFFFF.
            EXPECT_EQ(made[i].a[0], i < 4 ? 0x100u : 0x22u);
            EXPECT_EQ(made[i].a[1], entries[i]);
        }
        EXPECT_EQ(fakes().calls_of("func_8005A570")[0].a[0], 0x22u);
        EXPECT_EQ(fakes().calls_of("func_8005A570")[0].a[1], 0xFFFFu);
        EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 176u);
        EXPECT_EQ(fakes().calls_of("func_80005BD0")[0].a[0], 27u);
        EXPECT_EQ(fakes().calls_of("func_80002184")[0].a[0], 0u);
        EXPECT_EQ(m.hu(0x8025772A), 0);
        EXPECT_EQ(m.hu(0x802576C6), 35);
        EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);
        EXPECT_EQ(fakes().ticks, 1u + 27 + 208 + 4 + 8) << "with the pictures' 27-tick pause";
    }
}

TEST_F(MatchIntro, TheCounterShowsItsDigitsWithoutLeadingZerosCentred) {
    struct Case {
        uint16_t value;
        std::vector<uint32_t> digits;
    };
    // Leading zeros are dropped but inner and final ones stay, as in 305 and 100, and 0 still
    // shows one digit. Both 1000 and 65535 are held at 999.
    const Case cases[] = {{0, {0}}, {7, {7}}, {42, {4, 2}}, {305, {3, 0, 5}}, {999, {9, 9, 9}}, {1000, {9, 9, 9}},
                          {65535, {9, 9, 9}}, {100, {1, 0, 0}}};
    for (const Case& k : cases) {
        SetUp();
        m.hu(kCounter) = k.value;
        // The first object made is not a digit; the digits follow from object 2 in reading order.
        fakes().script("func_8006DBC8", {object_record(1)});
        for (uint32_t d = 0; d < 10; ++d) {
            // The last part of each address is the digit itself, so subtracting the base from a
            // recorded frame gives the digit shown.
            m.w(0x803F1694 + 4 * d) = 0x80310000 + d;
        }
        // The widths differ so that a fixed step between digits would fail.
        const int16_t widths[] = {9, 12, 7};
        for (size_t i = 0; i < k.digits.size(); ++i) {
            const uint32_t o = object_record(2 + uint32_t(i));
            m.h(o + 0x4A) = widths[i];
            fakes().script("func_8006DBC8", {o});
        }
        // The sprite set-up makes each new object the owner.
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {});
        uint32_t n = 0;
        fakes().on("func_80080538", [&](uint8_t*, zrv_context*) {
            // Moves the process on to objects 1, 2, 3 and so on, in the same order in which the
            // scripted maker returns them.
            m.w(kProc + 0x418) = object_record(1 + n++);
        });
        EXPECT_EQ(c.run_to_exit(func_8003283C), "func_8005A69C") << k.value;
        std::vector<uint32_t> frames;
        for (const FakeCall& f : fakes().calls_of("func_8000E61C")) {
            EXPECT_EQ(f.a[0], 1u);
            frames.push_back(f.a[1] - 0x80310000);
        }
        EXPECT_EQ(frames, k.digits) << k.value;
        int32_t total = 0;
        for (size_t i = 0; i < k.digits.size(); ++i) {
            total += widths[i];
        }
        // The row is centred on 159 by its total width, with the half rounded down. For 305 the
        // widths 9 + 12 + 7 make 28, so the digits start at 159 - 14 = 145, then 154 and 166.
        int32_t x = 159 - total / 2;
        for (size_t i = 0; i < k.digits.size(); ++i) {
            const uint32_t o = object_record(2 + uint32_t(i));
            EXPECT_EQ(m.h(o + 0x14), x) << k.value << " digit " << i;
            EXPECT_EQ(m.h(o + 0x18), 34);
            x += widths[i];
        }
        EXPECT_EQ(m.h(object_record(1) + 0x18), 14);
        EXPECT_EQ(fakes().calls_of("func_8006C9F8")[0].a[1], 159u);
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], 0x803F1870u);
    }
}

TEST_F(MatchIntro, ThePicturesLoadTheirBanksAndSlideInFromBothSides) {
    struct Case {
        const char* name;
        uint16_t c1, c2;
        uint8_t bank1, bank2;
        uint32_t loads, palettes, bank2_at;
    };
    const Case cases[] = {
        {"same character", 3, 3, 5, 5, 1, 2, 0x80326060},
        {"same bank", 3, 4, 5, 5, 1, 0, 0x80326060},
        {"other banks", 3, 4, 5, 6, 2, 0, 0x8033F060},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kChar1) = k.c1;
        m.hu(kChar2) = k.c2;
        write_picture(m, k.c1, k.bank1, 100, 50, -7, 10, 2, 0x80390000);
        if (k.c2 != k.c1) {
            write_picture(m, k.c2, k.bank2, 100, 50, -7, 10, 2, 0x80390000);
        }
        // The real maker hands out the parts in order, each left in +0x418.
        const std::vector<uint32_t> objects{object_record(10), object_record(11), object_record(12), object_record(13)};
        // Two pictures of two parts each take exactly four objects.
        free_objects(m, {objects[0], objects[1], objects[2], objects[3]});
        c.call(func_80032D08);
        EXPECT_EQ(fakes().calls_of("func_80005650")[0].a[0], 387u);
        const auto loads = fakes().calls_of("func_80005E28");
        // The bank decides the loading, not the character: two characters sharing bank 5 need one
        // load, and a different second bank goes to its own address, 0x19000 higher.
        ASSERT_EQ(loads.size(), k.loads) << k.name;
        EXPECT_EQ(loads[0].a[0], k.bank1);
        EXPECT_EQ(loads[0].a[1], 0x80326060u);
        if (k.loads == 2) {
            EXPECT_EQ(loads[1].a[0], k.bank2);
            EXPECT_EQ(loads[1].a[1], 0x8033F060u);
        }
        // Only two players with the same character bring these calls; sharing just the bank does
        // not.
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").size(), k.palettes) << k.name;
        const auto parts = fakes().calls_of("func_8006DA14");
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[0].a[0], 0x80350000u + k.c1);
        EXPECT_EQ(parts[2].a[0], 0x80350000u + k.c2);
        // Player 1's parts: x 100*80/100 - 140, y 50*85/100; player 2's
        // mirrored at -7*80/100 + 140 (toward zero), y 10*85/100.
        for (uint32_t i = 0; i < 4; ++i) {
            const bool second = i >= 2;
            // Whole-number division drops the fraction: 50 * 85 / 100 is 42, and -7 * 80 / 100 is
            // -5, which gives 135. Rounding down instead would give 134.
            EXPECT_EQ(m.h(objects[i] + 0x14), second ? 135 : -60) << k.name << i;
            EXPECT_EQ(m.h(objects[i] + 0x18), second ? 8 : 42);
            // In units of 1/65536 this is just under 4.8. The signs are opposite because the side
            // that starts at the left moves right and the other moves left.
            EXPECT_EQ(int32_t(m.w(objects[i] + 0x0C)), second ? -314572 : 314572);
            EXPECT_EQ(m.w(objects[i] + 0x24) & 1, 1u);
            EXPECT_EQ(fakes().calls_of("func_8000126C").at(i).a[0], objects[i]);
        }
        EXPECT_EQ(fakes().calls_of("func_8000E374").size(), 2u);
        // Each part's reference turned into an address in its bank, once.
        EXPECT_EQ(m.w(0x80380000 + 0x100 * k.c1 + 4), 0x80326060u + 0x40);
        // With one shared character there is a single chain for both sides. Adding the bank's
        // address a second time would spoil it, so the check for the first character also covers
        // that case.
        if (k.c2 != k.c1) {
            EXPECT_EQ(m.w(0x80380000 + 0x100 * k.c2 + 4), k.bank2_at + 0x40) << k.name;
        }
        EXPECT_EQ(fakes().ticks, 27u);
        EXPECT_EQ(m.hu(0x802575F4), 1);
    }
}

TEST_F(MatchIntro, TheEmblemsPlayTheirScriptInTheTopCorners) {
    // Both routines use the same data block and script. The right one differs in its x of 253 and
    // in one extra call, to func_8000E564.
    for (zrv_func_t* f : {func_80032C18, func_80032BC8}) {
        SetUp();
        const uint32_t o = object_record(3);
        fakes().script("func_8006DBC8", {o});
        EXPECT_EQ(c.run_to_exit(f), "func_8005A69C");
        const bool right = f == func_80032BC8;
        EXPECT_EQ(m.h(o + 0x14), right ? 253 : -2);
        EXPECT_EQ(m.h(o + 0x18), 4);
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), right ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], 0x803F16C0u);
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 6u);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x803F15F8u);
    }
}

TEST_F(MatchIntro, TheTitlePartsPlayInTurn) {
    // Two objects are handed out in order, the first placed at 136 and the second 32 further
    // right.
    fakes().script("func_8006DBC8", {object_record(3), object_record(4)});
    EXPECT_EQ(c.run_to_exit(func_800326D0), "func_8005A69C");
    EXPECT_EQ(m.h(object_record(3) + 0x14), 136);
    EXPECT_EQ(m.h(object_record(4) + 0x14), 168);
    // The one process plays both parts, so its script word ends at the address for the last of
    // them.
    EXPECT_EQ(m.w(kProc + 0x41C), 0x803F1654u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C").size(), 2u);
}

}  // namespace
