// Arena section 17: chains from their tables (and none from an empty one),
// the flicker's resting state, the procession's start and end, and the
// sequence's lift into the layer.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Covers the building of object chains from tables, a flicker between two chains, a procession of
// walking objects, and the sequence that lifts the fighter and starts the procession. Tables and
// lists are written into guest memory by hand, and a counter in the fixture decides which object
// address each creation returns. The wait fake drives everything that takes time, because its
// handlers log the shown chain, walk the listed objects or place the fighter. The flicker and the
// running procession have no end within their tests, so a tick budget stops them and the state
// reached by then is checked.
ZRV_FAKE(func_8006DCD8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000A7E4)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_80001768)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kFighter = 0x8014C3F0;
constexpr uint32_t kObj = 0x8014C4D0;

class ArenaSection17 : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
        next_ = 0;
        // Both creation functions draw from the same next_ counter, so objects made by either
        // never share an address. Each also becomes the current object in +0x418, as a side effect
        // the callers must cope with.
        for (const char* f : {"func_8006DCD8", "func_8006DBC8"}) {
            fakes().on(f, [this, f](uint8_t*, zrv_context*) {
                fakes().script(f, {kObj + 0x70 * next_});
                m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
            });
        }
    }
    GameMemory m;
    Caller c{m};
    uint32_t next_ = 0;
};

TEST_F(ArenaSection17, ChainsFollowTheirTables) {
    const uint32_t table = 0x803F7B70;
    for (uint32_t i = 0; i < 3; ++i) {
        // An entry is 16 bytes: descriptor pointer, palette key at +4, y at +8, x at +10 and the
        // turn flag at +12. Only entry 1 asks to be turned.
        m.w(table + 16 * i) = 0x80300000 + 16 * i;
        m.w(0x80300000 + 16 * i) = 0x80310000 + 0x100 * i;  // the descriptor's image
        m.w(table + 16 * i + 4) = 0x800C0100 + 0x100 * i;  // the palette key
        m.hu(table + 16 * i + 8) = uint16_t(50 + i);
        m.hu(table + 16 * i + 10) = uint16_t(100 * i);
        m.w(table + 16 * i + 12) = i == 1 ? 1 : 0;
    }
    // A zero descriptor pointer ends the table, so three entries give three objects.
    m.w(table + 48) = 0;
    m.w(0x80156A68) = kObj;
    for (uint32_t i = 0; i < 3; ++i) {
        // The link words start as junk, so the chain holds together only if the function writes
        // each link itself, including the 0 after the last object.
        m.w(kObj + 0x70 * i) = 0xAAAA0000;
        m.hu(kObj + 0x70 * i + 0x52) = 0xFFFF;  // no slot yet, as a new object
    }
    // This handler replaces the one from SetUp so that it can also store the second argument in
    // +0x5C, which the slot checks below compare with.
    fakes().on("func_8006DCD8", [this](uint8_t*, zrv_context* ctx) {
        m.w(kObj + 0x70 * next_ + 0x5C) = uint32_t(ctx->r5);
        fakes().script("func_8006DCD8", {kObj + 0x70 * next_});
        m.w(kProcess + 0x418) = kObj + 0x70 * next_++;
    });
    fakes().script("func_80080538", {21, 22, 23});
    EXPECT_EQ(c.call(func_803F13D4_s17, {table}), kObj);
    EXPECT_EQ(m.w(kProcess + 0x420), kObj);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.w(kObj + 0x70 * i), i < 2 ? kObj + 0x70 * (i + 1) : 0u);
        EXPECT_EQ(m.hu(kObj + 0x70 * i + 0x14), 100 * i);
        EXPECT_EQ(m.hu(kObj + 0x70 * i + 0x18), 50 + i);
    }
    EXPECT_EQ(fakes().calls_of("func_8000E564").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8006DCD8").at(2).a[0], 0x80300020u);
    // Each object takes its entry's palette key.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fakes().calls_of("func_8006DCD8").at(i).a[3], 0x800C0100 + 0x100 * i) << i;
    // Each object, turned or not, holds the texture slot of its image.
    const auto slots = fakes().calls_of("func_80080538");
    ASSERT_EQ(slots.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(slots[i].a[0], m.w(kObj + 0x70 * i + 0x5C)) << i;
        EXPECT_EQ(slots[i].a[1], 0x80310000 + 0x100 * i) << i;
        EXPECT_EQ(slots[i].a[2], 0xFFFFu) << i;
        EXPECT_EQ(slots[i].a[3], 1u) << i;
        EXPECT_EQ(m.hu(kObj + 0x70 * i + 0x52), 21 + i) << i;
    }
    // The chain is linked by its own words and returned by its head; no object is put into a list
    // through the insert call.
    EXPECT_TRUE(fakes().calls_of("func_8000126C").empty());

    // An empty table: no object, answer 0, nothing written through object 0.
    SetUp();
    m.w(0x7A10 + 0x803F0000) = 0;
    const uint32_t zero_word = m.w(0x80000000);
    EXPECT_EQ(c.call(func_803F13D4_s17, {0x803F7A10}), 0u);
    EXPECT_EQ(m.w(0x80000000), zero_word);
    EXPECT_TRUE(fakes().calls_of("func_8006DCD8").empty());
}

// Between bursts chain A is shown and the list 0x80156AC8 is restored.
TEST_F(ArenaSection17, FlickerRestsOnChainA) {
    m.w(kProcess + 0x440) = 0x80311000;
    m.w(kProcess + 0x444) = 0x80322000;
    m.w(0x80156AC8) = 0x80333000;
    fakes().script("func_8006E490", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 32});
    std::vector<std::pair<uint32_t, uint32_t>> shown;
    // Each wait logs the chain on show and the list head, since later flips overwrite both words.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { shown.push_back({m.w(0x80156AB0), m.w(0x80156AC8)}); });
    // The budget is the sum of a rest of 64, ten flips of 3 ticks and a second rest of 64, so the
    // run stops after the log holds a full burst and the rest that follows it.
    fakes().tick_budget = 64 + 30 + 64;
    c.prepare();
    EXPECT_THROW(func_803F128C_s17(m.rdram(), &c.ctx()), TickBudgetExceeded);
    ASSERT_GE(shown.size(), 12u);
    for (size_t i = 1; i <= 10; ++i) {
        // Entry 0 is the wait before the burst. After it, odd waits show chain A with the list in
        // place, and even waits show chain B with the list head at 0.
        const bool a = i % 2 == 1;
        EXPECT_EQ(shown[i].first, a ? 0x80311000u : 0x80322000u) << i;
        EXPECT_EQ(shown[i].second, a ? 0x80333000u : 0u) << i;
    }
    EXPECT_EQ(shown[11], std::make_pair(0x80311000u, 0x80333000u));
    EXPECT_EQ(fakes().calls_of("func_8005A88C").at(1).a[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_8005A88C").at(11).a[0], 64u);
}

TEST_F(ArenaSection17, EmptyProcessionEndsOnItsFirstFrame) {
    m.hu(0x803F7CD0) = 0;
    m.w(0x80156AA0) = 0;
    EXPECT_EQ(c.run_to_exit(func_803F1508_s17), "func_8005A69C");
    // With no first entry and no listed object, the process ends before it has waited even once.
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_TRUE(fakes().calls_of("func_8006DCD8").empty());
}

TEST_F(ArenaSection17, ProcessionStartsByTheLayerAndTakesTheNextEntry) {
    // Entries are three halfwords: kind, distance and turn flag. These are {2, 10, 1} and {1, 40,
    // 0}, and a kind of 0 ends the table.
    m.hu(0x803F7CD0) = 2;
    m.hu(0x803F7CD2) = 10;
    m.hu(0x803F7CD4) = 1;
    m.hu(0x803F7CD6) = 1;
    m.hu(0x803F7CD8) = 40;
    m.hu(0x803F7CDA) = 0;
    m.hu(0x803F7CDC) = 0;
    // The kind picks the descriptor from words at 0x803F7D18 + 4 * kind, so kind 1 reads
    // 0x803F7D1C and kind 2 reads 0x803F7D20. The kind 2 object is made first, being the first
    // entry.
    m.w(0x803F7D1C) = 0x80301000;
    m.w(0x803F7D20) = 0x80302000;
    m.hu(0x8015D6C0) = 100;
    // The list holds what was inserted; the first object is 40 left of the
    // layer - 16 line, then walks right.
    fakes().on("func_8000126C", [&](uint8_t*, zrv_context* ctx) {
        const uint32_t o = uint32_t(ctx->r4);
        m.w(o) = m.w(0x80156AA0);
        m.w(0x80156AA0) = o;
    });
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        for (uint32_t o = m.w(0x80156AA0); o; o = m.w(o)) m.hu(o + 0x14) = uint16_t(m.hu(o + 0x14) + 100);
    });
    // The handler runs before the budget is checked, so three allowed ticks still give four moves
    // of 100: 70 + 400 = 470 for the second object.
    fakes().tick_budget = 3;
    c.prepare();
    EXPECT_THROW(func_803F1508_s17(m.rdram(), &c.ctx()), TickBudgetExceeded);
    const auto made = fakes().calls_of("func_8006DCD8");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].a[0], 0x80302000u);
    EXPECT_EQ(made[1].a[0], 0x80301000u);
    EXPECT_EQ(m.hu(kObj + 0x30), 256u);
    EXPECT_EQ(m.w(kObj + 0x24) & 0x2000, 0x2000u);
    EXPECT_EQ(m.hu(kObj + 0x18), 67u);
    EXPECT_EQ(m.w(kObj + 0x0C), 0x4CCCCu);
    // First at 10 + 100; the second, taken on the first frame 40 behind it,
    // then four frames of 100.
    EXPECT_EQ(m.hu(kObj + 0x70 + 0x14), 470u);
    EXPECT_EQ(fakes().calls_of("func_8000E564").size(), 1u);
}

TEST_F(ArenaSection17, SequenceLiftsTheFighterIntoTheLayer) {
    m.hu(kProcess + 0x3F8) = 300;
    m.hu(kFighter + 0x18) = 50;
    m.hu(kProcess + 0x40C) = 2;
    // This is the player word that goes with +0x40C at 2. It has to hold the fighter again once
    // the sequence is over.
    m.w(0x80169BF4) = kFighter;
    m.w(0x80156A68) = kObj;
    m.w(kObj) = kObj + 0x70;
    m.hu(0x8015D6C0) = 200;
    m.hu(kFighter + 0x48) = 40;
    int phase = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
        if (ctx->r4 != 1) return;
        // The first one-frame wait puts the fighter at 122 and the second at 87, so each of the
        // two waiting loops gets a position that lets it end.
        if (phase == 0) m.hu(kFighter + 0x18) = 122, phase = 1;
        else if (phase == 1) m.hu(kFighter + 0x18) = 87, phase = 2;
    });
    EXPECT_EQ(c.run_to_exit(func_803F1780_s17), "func_8006D628");
    EXPECT_EQ(m.w(0x80169BF4), kFighter);
    // One object has been taken from the free list, so its head is now the second one.
    EXPECT_EQ(m.w(0x80156A68), kObj + 0x70);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156AA0u);
    EXPECT_EQ(m.hu(kFighter + 0x14), 359u);
    EXPECT_EQ(m.hu(kFighter + 0x18), uint16_t(87 - 27));
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].a[1], 0x803F1B20u);
    // The second process started is the procession, the same address that the two tests above run
    // directly.
    EXPECT_EQ(starts[1].a[1], 0x803F1508u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 21u + 28u);
    EXPECT_EQ(m.w(kFighter + 0x0C), 0x66666u);
}

}  // namespace
