// Display-object records against fakes: the reset and the pool, insertion
// order, removal and the halt for a record not in its list, bulk freeing,
// the ordering pass, the x clamp and the visibility test.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Display objects are 0x70-byte records linked through their first word, and the tests check how
// they move between the pool's free list and the display lists. SetUp fills the pool with a
// pattern and runs the reset, which must come first because it builds the pool and empties the
// lists. Most tests then place records outside the pool with rec(), link them through
// func_8000126C or by hand, and compare the order of the list afterwards. Calls out of the tested
// code are logged by fakes, among them the slot release that goes with freeing a record.
ZRV_FAKE(func_800029EC)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_800806E8)
ZRV_FAKE_NORETURN(func_80082B24)

// The library's byte fill, as its contract gives it.
extern "C" void func_80082AE8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80082AE8", rdram, ctx);
    const uint32_t a = uint32_t(ctx->r4), n = uint32_t(ctx->r6);
    const uint8_t b = uint8_t(ctx->r5);
    for (uint32_t i = 0; i < n; ++i) {
        zrv::mem_bu(rdram, a + i) = b;
    }
    fakes().leave("func_80082AE8", ctx);
    // Like memset it answers the destination, sign-extended because the guest's 32-bit addresses
    // are held in 64-bit registers.
    ctx->r2 = sx(a);
}

namespace {

// The list heads lie 8 bytes apart, so list k starts at kList + 8 * k. The reset clears twelve of
// them.
constexpr uint32_t kList = addr::kObjectLists;

class Records : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.h(0x802575F0) = 0;
        // The pattern here and in the loop makes a zero found later the work of the reset. The
        // loop covers the whole pool: 380 records of 0x70 bytes from 0x8014C3F0 end at 0x80156A30.
        m.hu(0x80156A34) = 0x5A5A;
        for (uint32_t a = 0x8014C3F0; a < 0x80156A30; a += 4) {
            m.w(a) = 0x5A5A5A5A;
        }
        c.call(func_80001050);
    }
    // A record at a fixed spot outside the pool with priority and key.
    uint32_t rec(int i, int16_t priority, int32_t key) {
        // Different values of i give separate records. Only the link, priority and key are set, so
        // a test that needs another field must write it. The key word at +0x18 is also the y
        // position.
        const uint32_t r = 0x80390000 + uint32_t(i) * addr::kObjectSize;
        m.w(r) = 0;
        m.h(r + 0x1C) = priority;
        m.w(r + 0x18) = uint32_t(key);
        return r;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Records, ResetSetsTheScreenPalettesAndPool) {
    // 319 and 239 are the last pixels inside the screen, not its size. The visibility test relies
    // on this: x = 319 is still seen and 320 is not.
    const uint32_t rect[][2] = {{0x80156A32, 0},   {0x80156A3C, 0},   {0x80156A4C, 319}, {0x80156A5C, 239},
                                {0x80156A36, 0},   {0x80156A44, 0},   {0x80156A54, 319}, {0x80156A64, 239}};
    for (auto& r : rect) {
        EXPECT_EQ(m.hu(r[0]), r[1]) << std::hex << r[0];
    }
    std::vector<uint32_t> palettes;
    for (const FakeCall& f : fakes().calls_of("func_80002AD8")) {
        palettes.push_back(f.a[0]);
    }
    // The comparison covers the order of the palette calls as well as their addresses.
    EXPECT_EQ(palettes, (std::vector<uint32_t>{0x800B8E7C, 0x800B8E10, 0x800B8E58, 0x800B8E34, 0x800B946C,
                                               0x800B9570, 0x800B90AC, 0x800B90D0, 0x800B9154, 0x800B91D8}));
    EXPECT_EQ(m.h(0x802575F0), 1) << "the main loop's background clear";
    EXPECT_EQ(m.hu(0x80156A34), 0u);
    EXPECT_EQ(fakes().names().front(), "func_800029EC");
    for (uint32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(m.w(kList + 8 * k), 0u);
    }
}

TEST_F(Records, AllocationsAscendUntilThePoolIsExhausted) {
    for (uint32_t i = 0; i < 380; ++i) {
        const uint32_t r = c.call(func_80001208);
        ASSERT_EQ(r, 0x8014C3F0 + i * 0x70) << i;
        if (i == 0) {
            for (uint32_t o = 0; o < 0x70; o += 4) {
                // Three words of a fresh record are not zero. At +0x50 the display flags are 0 and
                // the halfword after them, the image slot at +0x52, is 0xFFFF.
                const uint32_t expect = o == 0x40 ? 0xFFFF0000u : o == 0x50 ? 0x0000FFFFu : o == 0x4C ? 0x01000100u : 0;
                EXPECT_EQ(m.w(r + o), expect) << std::hex << o;
            }
        }
    }
    // An empty pool answers 0 instead of halting, so the caller has to check the result.
    EXPECT_EQ(c.call(func_80001208), 0u);
    EXPECT_EQ(m.w(addr::kObjectFreeList), 0u);
}

TEST_F(Records, InsertionKeepsDisplayOrderAndEqualKeysReverse) {
    // (priority, key): insertion order gives records 0..5.
    const uint32_t a = rec(0, 5, 10), b = rec(1, 5, 10), d = rec(2, 3, 50), e = rec(3, 5, 9), f = rec(4, -1, 0),
                   g = rec(5, 5, 11);
    for (uint32_t r : {a, b, d, e, f, g}) {
        c.call(func_8000126C, {r, kList});
    }
    // Lower priorities come first, compared as signed so that -1 leads, and equal priorities go by
    // the key. A record with both equal is put in front of the older one, which is why b precedes
    // a.
    EXPECT_EQ(m.list(kList), (std::vector<uint32_t>{f, d, e, b, a, g}));
}

TEST_F(Records, RemovalFreesAndAMissingRecordHalts) {
    const uint32_t a = rec(0, 1, 0), b = rec(1, 2, 0);
    c.call(func_8000126C, {a, kList});
    c.call(func_8000126C, {b, kList});
    // A known slot number, so the release call further down can be tied to this record.
    m.hu(b + 0x52) = 7;
    c.call(func_80001730, {b, kList});
    EXPECT_EQ(m.list(kList), (std::vector<uint32_t>{a}));
    EXPECT_EQ(m.w(addr::kObjectFreeList), b);
    EXPECT_EQ(fakes().calls_of("func_800806E8").at(0).a[0], 7u);

    fakes().reset();
    // b has just been removed, so the search runs off the end of the list and the function halts
    // with code 14. The no-return fake turns the halt into an exception.
    c.prepare({b, kList});
    try {
        func_80001768(m.rdram(), &c.ctx());
        FAIL() << "no halt";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "func_80082B24");
        EXPECT_EQ(e.a0, 14u);
    }
}

TEST_F(Records, BulkFreeMatchesUnderTheMask) {
    std::vector<uint32_t> recs;
    const uint16_t groups[] = {0x0101, 0x0102, 0x0201, 0x0105, 0x0100};
    for (int i = 0; i < 5; ++i) {
        recs.push_back(rec(i, int16_t(i), 0));
        m.hu(recs.back() + 0x30) = groups[i];
        c.call(func_8000126C, {recs.back(), kList});
    }
    // The mask is applied to both sides, so the 0xFF in the low byte of 0x01FF does not matter and
    // every group 0x01xx matches. The freed records include neighbours, the head and the tail, so
    // the walk must survive losing the record it stands on.
    c.call(func_800017D4, {0x01FF, 0xFF00, kList});
    EXPECT_EQ(m.list(kList), (std::vector<uint32_t>{recs[2]}));
    EXPECT_EQ(fakes().calls_of("func_800806E8").size(), 4u);
}

TEST_F(Records, OrderingPassMovesRecordsBehindSmallerKeys) {
    // List 0 out of order, list 1 in order, list 2 with one swap.
    const uint32_t a = rec(0, 9, 0), b = rec(1, 1, 0), d = rec(2, 4, 0);
    // The links are written by hand because func_8000126C would already put the records in order.
    m.w(kList) = a; m.w(a) = b; m.w(b) = d; m.w(d) = 0;
    const uint32_t e = rec(3, 1, 0), f = rec(4, 1, 1);
    m.w(kList + 8) = e; m.w(e) = f; m.w(f) = 0;
    const uint32_t g = rec(5, 2, 5), h = rec(6, 2, 4);
    m.w(kList + 16) = g; m.w(g) = h; m.w(h) = 0;
    // List 1 is in order and adds nothing to the count. In list 2 the priorities are equal and the
    // keys 5 and 4 decide.
    EXPECT_EQ(c.call(func_8000192C), 2u);
    EXPECT_EQ(m.list(kList), (std::vector<uint32_t>{b, d, a}));
    EXPECT_EQ(m.list(kList + 8), (std::vector<uint32_t>{e, f}));
    EXPECT_EQ(m.list(kList + 16), (std::vector<uint32_t>{h, g}));
}

TEST_F(Records, ClampKeepsXBetweenTheBounds) {
    struct Case { int16_t x; int32_t vx; uint32_t flags; int16_t x_after; int32_t vx_after; };
    const Case cases[] = {
        {10, -5, 0, 46, 0}, {10, 5, 0, 46, 5}, {300, 5, 0, 281, 0}, {300, -5, 0, 281, -5},
        {100, -5, 0, 100, -5}, {10, -5, 0x400, 10, -5}, {46, -5, 0, 46, -5},
    };
    const uint32_t r = rec(0, 0, 0);
    for (const Case& k : cases) {
        // The fraction of one half must not count at the bound: 46.5 is left alone, just as 281.5
        // would be within its whole part.
        m.w(r + 0x14) = uint32_t(k.x) << 16 | 0x8000;
        m.w(r + 0x0C) = uint32_t(k.vx);
        m.w(r + 0x24) = k.flags;
        m.w(r + 0x10) = 100;
        m.w(r + 0x08) = 0xFFFFFFF0;
        c.call(func_80001894, {r, 46, 281});
        // Outside the bounds x is set to the nearer one, and the velocity is cleared only if it
        // points further out: at x = 10, -5 becomes 0 but 5 stays. Flag 0x400 exempts the record.
        EXPECT_EQ(m.h(r + 0x14), k.x_after) << k.x;
        EXPECT_EQ(int32_t(m.w(r + 0x0C)), k.vx_after) << k.x;
        // The word at +0x08, here -16, is added to +0x10 in every row, whether or not x was
        // clamped or exempt.
        EXPECT_EQ(m.w(r + 0x10), 84u);
    }
}

TEST_F(Records, VisibilityAgainstTheScreenRectangle) {
    struct Case { int16_t x, y; uint16_t w, h; uint32_t v0; };
    const Case cases[] = {
        {100, 100, 10, 10, 2}, {-10, 100, 10, 10, 1}, {-9, 100, 10, 10, 2}, {319, 100, 10, 10, 2},
        {320, 100, 10, 10, 1}, {100, 239, 1, 1, 2},   {100, 240, 1, 1, 1},  {100, -5, 4, 5, 1},
        {400, 150, 10, 10, 2},  // the camera moves x by 100 and y by 50
    };
    const uint32_t r = rec(0, 0, 0);
    for (const Case& k : cases) {
        // With the camera at (100, 50) the record at (400, 150) appears at (300, 100) and is seen.
        // Without it, x = 400 would be off the screen. The other rows set the camera back to 0.
        const bool moved = k.x == 400;
        m.h(0x8015D6D8) = moved ? 100 : 0;
        m.h(0x8015D690) = moved ? 50 : 0;
        m.h(r + 0x14) = k.x;
        m.h(r + 0x18) = k.y;
        m.hu(r + 0x4A) = k.w;
        m.hu(r + 0x48) = k.h;
        // v0 is 2 for a visible record and 1 for a hidden one. A single pixel column is enough: 10
        // wide at x = -9 still covers column 0, at -10 it ends just before it.
        EXPECT_EQ(c.call(func_80001CE0, {r}), k.v0) << k.x << "," << k.y;
    }
}

}  // namespace
