// The arena background overlays: section 19's pair positions, section 21's
// script stepped on three sprites in step, section 22's frame cycle by
// layer, and section 18's sprite.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs recompiled background functions against fake callees, then checks the guest memory they
// leave and the arguments they pass. The fixture shares one guest memory, one caller and a record
// counter among its helpers; the func_8006DBC8 fake hands out object records 0x70 apart and makes
// the newest one the process's current object. A test that needs tables, lists or objects writes
// them before the call and reads records and recorded calls afterwards. The function that loops
// without end is entered directly after prepare() and stopped by the tick budget.
ZRV_FAKE(func_800807B4)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000E564)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kObj = 0x8014C3F0;

class ArenaBackgrounds : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        next_ = 0;
        // The fake queues its own return value and stores the same address in word 0x418, so both
        // routes to the new object agree. next_ goes up only once both have used it: the first
        // object is 0x8014C3F0, the second 0x8014C460.
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context*) {
            fakes().script("func_8006DBC8", {kObj + 0x70 * next_});
            m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
        });
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_ = 0;
};

TEST_F(ArenaBackgrounds, Section19PairsRunFromX9To1089) {
    c.call(func_803F0F30_s19);
    ASSERT_EQ(next_, 20u);
    for (uint32_t i = 0; i < 10; ++i) {
        // Even records are the first of a pair and odd ones the second, 5 further in x and 10 less
        // in y; with i = 9 they stand at 1089 and 1094.
        const uint32_t a = kObj + 0x70 * (2 * i), b = a + 0x70;
        EXPECT_EQ(m.hu(a + 0x14), 9 + 120 * i);
        EXPECT_EQ(m.hu(a + 0x18), 184u);
        EXPECT_EQ(m.hu(b + 0x14), 14 + 120 * i);
        EXPECT_EQ(m.hu(b + 0x18), 174u);
    }
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 10u);
    EXPECT_EQ(starts[0].a[1], 0x803F1168u);
    for (const FakeCall& l : fakes().calls_of("func_8000126C")) EXPECT_EQ(l.a[1], 0x80156AA0u);
    EXPECT_EQ(fakes().calls_of("func_800807B4").at(0).a[3], 0x12800u);
    EXPECT_EQ(fakes().calls_of("func_8000CB70").at(0).a[0], 0x803F23D0u);
}

TEST_F(ArenaBackgrounds, Section21StepsThreeSpritesAndOnlyTheFirstEnds) {
    // The stepping order is word 0x418, then 0x444, then 0x440, so the records are laid out to
    // make a swap of the last two visible.
    m.w(kProcess + 0x418) = kObj;
    m.w(kProcess + 0x444) = kObj + 0x70;
    m.w(kProcess + 0x440) = kObj + 0xE0;
    m.w(kProcess + 0x41C) = 0x803F0F30;
    // Each step moves the script on one word; the first sprite's third step
    // ends it; the others' answers do not count.
    int steps = 0;
    fakes().on("func_8000E20C", [&](uint8_t*, zrv_context*) {
        m.w(kProcess + 0x41C) = m.w(kProcess + 0x41C) + 4;
        m.w(kProcess + 0x418) = 0;  // the interpreter may leave another object
        ++steps;
    });
    // Answers go round in threes: 0x4000 keeps the first sprite going and 0x8000 from the other
    // two is ignored. The seventh answer is the first sprite's 0x8000, which ends the run before
    // the others take a third step.
    fakes().script("func_8000E20C", {0x4000, 0x8000, 0x8000, 0x4000, 0x8000, 0x8000, 0x8000});
    c.call(func_803F6470_s21, {5});
    EXPECT_EQ(steps, 7);
    std::vector<uint32_t> objects;
    for (const FakeCall& s : fakes().calls_of("func_8000E20C")) objects.push_back(s.a[0]);
    EXPECT_EQ(objects, (std::vector<uint32_t>{kObj, kObj + 0x70, kObj + 0xE0, kObj, kObj + 0x70, kObj + 0xE0, kObj}));
    // Ten ticks is the argument 5 twice, for the two full rounds before the ending step.
    EXPECT_EQ(fakes().ticks, 10u);
    // Seven steps each add 4, yet the word ends only 12 on: it must be set back between sprites so
    // that all three run the same script word in a round.
    EXPECT_EQ(m.w(kProcess + 0x41C), 0x803F0F30u + 4 * 3);
}

TEST_F(ArenaBackgrounds, Section22CyclesByLayerAndWraps) {
    // Two rows, then the end row.
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t k = 0; k < 4; ++k) m.w(0x803F0F30 + 16 * r + 4 * k) = 0x80300000 + 0x100 * r + k;
    m.w(0x803F0F50) = 0;
    const uint16_t layers_b8[] = {2, 1, 5}, layers_b0[] = {0, 1, 2};
    // link is the address of the word to fill: first the list head, then the last object itself,
    // because an object's next pointer is its word 0.
    uint32_t link = 0x80156AB8;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t o = kObj + 0x70 * i;
        m.w(link) = o;
        m.hu(o + 0x1C) = layers_b8[i];
        m.w(o + 0x14) = 0x00400000;
        link = o;
    }
    m.w(link) = 0;
    link = 0x80156AB0;
    for (uint32_t i = 3; i < 6; ++i) {
        const uint32_t o = kObj + 0x70 * i;
        m.w(link) = o;
        m.hu(o + 0x1C) = layers_b0[i - 3];
        link = o;
    }
    m.w(link) = 0;
    // Setting an image overwrites the position here, so the function has to save the word at 0x14
    // and put it back; the last check of the test relies on this.
    fakes().on("func_8000E61C", [&](uint8_t*, zrv_context*) { m.w(m.w(kProcess + 0x418) + 0x14) = 0x7777; });
    fakes().tick_budget = 20;
    c.prepare();
    EXPECT_THROW(func_803FC148_s22(m.rdram(), &c.ctx()), TickBudgetExceeded);
    std::vector<uint32_t> images;
    for (const FakeCall& s : fakes().calls_of("func_8000E61C")) {
        EXPECT_EQ(s.a[0], 1u);
        images.push_back(s.a[1]);
    }
    // Six objects are listed but a row yields four images, so two objects get none. Columns come
    // in the order 1, 0, 3, 2, and after row 1 the zero word sends the cycle back to row 0.
    const std::vector<uint32_t> row0 = {0x80300001, 0x80300000, 0x80300003, 0x80300002};
    const std::vector<uint32_t> row1 = {0x80300101, 0x80300100, 0x80300103, 0x80300102};
    std::vector<uint32_t> want = row0;
    want.insert(want.end(), row1.begin(), row1.end());
    want.insert(want.end(), row0.begin(), row0.end());
    EXPECT_EQ(images, want);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(m.w(kObj + 0x70 * i + 0x5C), 0x803FBBACu) << i;
    EXPECT_EQ(m.w(kObj + 0x14), 0x00400000u);  // the place kept
}

TEST_F(ArenaBackgrounds, Section18Sprite) {
    c.call(func_803F0F30_s18);
    EXPECT_EQ(m.hu(kObj + 0x14), 587u);
    EXPECT_EQ(m.hu(kObj + 0x18), 78u);
    // This is the list head from which the section 22 test links its first three objects.
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156AB8u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x803F0FD8u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(0).a[1], 0x803F8050u);
}

// A piece against one from x 362 on sits just left of it; against 361 it is
// hidden 0x4000 further down.
TEST_F(ArenaBackgrounds, Section20PlacesOrHidesAPiece) {
    struct Case { uint16_t ref_x; bool placed; };
    // The limits fit a signed 16-bit test of x - 358: 361 gives 3 and 362 gives 4, while 33125
    // gives 32767 and 33126 wraps to -32768.
    for (const Case& k : {Case{361, false}, Case{362, true}, Case{33125, true}, Case{33126, false}}) {
        const uint32_t ref = kObj, piece = kObj + 0x70;
        m.hu(ref + 0x14) = k.ref_x;
        m.hu(piece + 0x14) = 7;
        m.hu(piece + 0x18) = 0x1234;
        m.hu(piece + 0x4A) = 40;
        m.hu(piece + 0x44) = 9;
        c.call(func_803F0F8C_s20, {ref, piece});
        if (k.placed) {
            EXPECT_EQ(m.hu(piece + 0x14), uint16_t(k.ref_x - 40));
            EXPECT_EQ(m.hu(piece + 0x18), 0x234u);
            EXPECT_EQ(m.hu(piece + 0x44), 0u);
        } else {
            EXPECT_EQ(m.hu(piece + 0x14), 7u);
            // Only the low 12 bits of the old y survive, 0x1234 becoming 0x234 before 0x4000 is
            // added, so hiding a piece again does not add up.
            EXPECT_EQ(m.hu(piece + 0x18), 0x4234u);
        }
    }
}

// The fourth piece wraps to the first's place once it is past 556.
TEST_F(ArenaBackgrounds, Section20ChainWrapsPast556) {
    const uint32_t words = 0x80300000;
    for (int16_t x4 : {556, 557}) {
        // Words and objects are written afresh for each x, since the call reorders the words and
        // moves the pieces.
        for (uint32_t i = 0; i < 4; ++i) {
            m.w(words + 4 * i) = kObj + 0x70 * i;
            m.hu(kObj + 0x70 * i + 0x14) = uint16_t(400 - 40 * i);
            m.hu(kObj + 0x70 * i + 0x18) = 50;
            m.hu(kObj + 0x70 * i + 0x4A) = 40;
        }
        const uint32_t fourth = kObj + 0x70 * 3;
        m.hu(fourth + 0x14) = uint16_t(x4);
        m.w(fourth + 0x04) = 2;
        m.hu(0x803F3CEC + 8) = 10;
        m.hu(0x803F3CEC + 10) = 3;
        c.call(func_803F0FEC_s20, {words, words + 4, words + 8, words + 12});
        if (x4 == 556) {
            EXPECT_EQ(m.w(words), kObj);
            EXPECT_EQ(m.hu(kObj + 0x70 + 0x14), 360u);  // placed against the first
        } else {
            EXPECT_EQ(m.w(words), fourth);
            EXPECT_EQ(m.w(words + 4), kObj);
            EXPECT_EQ(m.w(words + 12), kObj + 0xE0);
            // The new first piece is offset from the old first by the pair set above: 400 + 10 and
            // 50 + 3. The order is now fourth, first, second, third.
            EXPECT_EQ(m.hu(fourth + 0x14), 410u);
            EXPECT_EQ(m.hu(fourth + 0x18), 53u);
            EXPECT_EQ(m.hu(kObj + 0x14), 370u);  // the old first against the new
        }
    }
}

// A chain: piece 4 at (x, y), then 3, 2, 1 by their rows, linked in order.
TEST_F(ArenaBackgrounds, Section20BuildsAChain) {
    for (uint32_t r = 0; r < 3; ++r) {
        m.w(0x803F3D00 + 8 * r) = 0x80310000 + r;
        // Only row 1 carries bit 0x8000 in its x step; it marks the piece and must not reach the
        // stored x.
        m.hu(0x803F3D00 + 8 * r + 4) = uint16_t(r == 1 ? 0x8000 | 30 : 30);
        m.hu(0x803F3D00 + 8 * r + 6) = 2;
    }
    c.call(func_803F1194_s20, {0x26666, 328, 59});
    const uint32_t p[4] = {kObj, kObj + 0x70, kObj + 0xE0, kObj + 0x150};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.w(p[i] + 0x04), 4 - i);
        EXPECT_EQ(m.w(p[i] + 0x0C), 0x26666u);
        EXPECT_EQ(m.hu(p[i] + 0x50) & 0x80, 0x80u);
        EXPECT_EQ(m.w(p[i]), i < 3 ? p[i + 1] : 0u);
    }
    EXPECT_EQ(m.hu(p[1] + 0x14), 358u);
    // 358 + 30 is 388 once the top bit is masked off, and the next piece adds 30 for 418. Three y
    // steps of 2 take 59 to 65.
    EXPECT_EQ(m.hu(p[2] + 0x14), (30 + 0x8000 + 358) & 0x7FFF);
    EXPECT_EQ(m.hu(p[3] + 0x14), uint16_t(((30 + 0x8000 + 358) & 0x7FFF) + 30));
    EXPECT_EQ(m.hu(p[3] + 0x18), 65u);
    EXPECT_EQ(m.w(kProcess + 0x418), p[0]);
    // Word 0x41C holds an object here, whereas section 21 keeps its script address in it.
    EXPECT_EQ(m.w(kProcess + 0x41C), p[1]);
    EXPECT_EQ(m.w(kProcess + 0x440), p[2]);
    EXPECT_EQ(m.w(kProcess + 0x444), p[3]);
    const auto images = fakes().calls_of("func_8000E61C");
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].a[1], 0x80310002u);  // piece 3: row 2
    EXPECT_EQ(images[2].a[1], 0x80310000u);
    // One call for the one row with bit 0x8000.
    EXPECT_EQ(fakes().calls_of("func_8000E564").size(), 1u);
}

}  // namespace
