// The HUD: the layout fill, digit records, markers, counter labels, and
// the drawing of images and bars with the meter step's gate.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the HUD's table of layout records, from the routine that fills it, through those that
// rewrite single records for digits, markers and labels, to func_80003BE4, which draws the visible
// ones. Guest memory carries the state between these steps, so a test either runs the fill first
// or writes the records it needs itself. Images are captured by a replacement of the sprite call,
// and bars are read back from the logged rectangle calls.
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_800849E8)
ZRV_FAKE(func_800847D0)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_800039D0)
ZRV_FAKE(func_80003BA0)

namespace {

// The layout holds 22 records of 6 bytes. The sprite block is a single one that is filled anew for
// each image drawn.
constexpr uint32_t kLayout = 0x80169B48, kSprite = 0x80169960;
constexpr uint32_t kHealth1 = 0x8016998C, kHealth2 = 0x80169C60;
constexpr uint32_t kShown1 = 0x8014C3BC, kShown2 = 0x8014C3C0;
constexpr uint32_t kSideState1 = 0x80169938, kSideState2 = 0x80169BD0;

// Mirrors a layout record: x at +0, y at +2, kind at +4 and visible at +5. The defaulted
// comparison lets a whole record be checked at once.
struct Record {
    int16_t x, y;
    uint8_t kind, visible;
    bool operator==(const Record&) const = default;
};

struct Sprite {
    uint32_t image;
    int16_t x, y, w, h;
    uint16_t flags;
};
std::vector<Sprite> g_sprites;

}  // namespace

extern "C" void func_80085FA0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80085FA0", rdram, ctx);
    // The fields are copied during the call, because the next image overwrites the same block.
    g_sprites.push_back({zrv::mem_wu(rdram, kSprite + 4), zrv::mem_h(rdram, kSprite + 8),
                         zrv::mem_h(rdram, kSprite + 10), zrv::mem_h(rdram, kSprite + 12),
                         zrv::mem_h(rdram, kSprite + 14), zrv::mem_hu(rdram, kSprite + 0x18)});
    fakes().leave("func_80085FA0", ctx);
}

namespace {

class Hud : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_sprites.clear();
        // Two digit tables with distinct values, so a record's kind shows both the digit and its
        // table: 105 is a 5 from the first, 207 a 7 from the second.
        for (uint32_t d = 0; d < 10; ++d) {
            m.bu(0x800A1870 + d) = uint8_t(100 + d);
            m.bu(0x800A187C + d) = uint8_t(200 + d);
        }
    }
    Record rec(uint32_t k) const {
        const uint32_t r = kLayout + 6 * k;
        return {m.h(r), m.h(r + 2), m.bu(r + 4), m.bu(r + 5)};
    }
    // Leaves the visible byte alone; callers set it separately.
    void put(uint32_t k, int16_t x, int16_t y, uint8_t kind) {
        m.h(kLayout + 6 * k) = x;
        m.h(kLayout + 6 * k + 2) = y;
        m.bu(kLayout + 6 * k + 4) = kind;
    }
    void hide_all() {
        for (uint32_t k = 0; k < 22; ++k) {
            m.bu(kLayout + 6 * k + 5) = 0;
        }
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Hud, TheLayoutFillKeepsHealthBarsVisible) {
    m.hu(kHealth1) = 1;
    // The visible bytes of records 16 and 17 come from these two values: 1 is stored as 2, while
    // 100 stays 100.
    m.hu(kHealth2) = 100;
    m.hu(0x80169C50) = 3;
    // The 3 at 0x80169C50 picks the halfword at index 3, byte offset 6, of this table as the x of
    // record 21.
    m.h(0x800A1830 + 6) = 277;
    m.hu(0x801D7D20) = 1;
    c.call(func_80002FE0);
    EXPECT_EQ(m.hu(0x801D7D20), 0);
    EXPECT_EQ(rec(16), (Record{18, 39, 255, 2}));
    EXPECT_EQ(rec(17), (Record{298, 39, 254, 100}));
    EXPECT_EQ(rec(21), (Record{277, 40, 250, 1}));
    EXPECT_EQ(rec(1), (Record{36, 53, 1, 0}));
    EXPECT_EQ(rec(13), (Record{302, 26, 6, 1}));
    EXPECT_EQ(rec(15), (Record{165, 39, 3, 1}));
}

TEST_F(Hud, DigitsOfACounter) {
    // Columns are 10 pixels apart from the given x, and a digit 1 is shifted right by 2: 100 gives
    // 52, 60 and 70. Below 100 the first record is hidden and the tens start at the given x, a
    // zero included, so 5 reads as 05.
    struct Case {
        uint32_t value;
        std::vector<Record> recs;
    } cases[] = {
        {5, {{0, 0, 0, 0}, {50, 20, 100, 1}, {60, 20, 105, 1}}},
        {111, {{52, 20, 101, 1}, {62, 20, 101, 1}, {72, 20, 101, 1}}},
        {100, {{52, 20, 101, 1}, {60, 20, 100, 1}, {70, 20, 100, 1}}},
        {47, {{0, 0, 0, 0}, {50, 20, 104, 1}, {60, 20, 107, 1}}},
    };
    for (const Case& k : cases) {
        // The records start out visible, so a hidden hundreds digit proves that the routine
        // cleared the byte itself.
        for (uint32_t i = 0; i < 3; ++i) {
            m.h(kLayout + 6 * i) = 0;  // the records are halfword-aligned
            m.h(kLayout + 6 * i + 2) = 0;
            m.hu(kLayout + 6 * i + 4) = 0x0001;  // kind 0, visible
        }
        c.call(func_800032F8, {k.value, kLayout, 50, 20});
        EXPECT_EQ((std::vector<Record>{rec(0), rec(1), rec(2)}), k.recs) << k.value;
    }
}

TEST_F(Hud, MarkersFollowTheirCounts) {
    struct Case {
        uint16_t count;
        uint8_t first, second;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 7, 7}};
    for (const Case& k : cases) {
        // The 7 marks bytes the routine leaves untouched, which is what a count of 3 does to both
        // markers.
        m.bu(kLayout + 5) = 7;
        m.bu(kLayout + 11) = 7;
        m.hu(0x801699B8) = k.count;
        c.call(func_80003520);
        EXPECT_EQ(rec(0).visible, k.first) << k.count;
        EXPECT_EQ(rec(1).visible, k.second) << k.count;
    }
}

TEST_F(Hud, CounterLabelsAndCounters) {
    // Supplies the base records that the label and counter routines then change.
    c.call(func_80002FE0);
    m.hu(kSideState1) = 0;
    m.hu(kSideState2) = 1;
    // The process found for kind 12 is the one handed to func_8006D3B4 together with the routine
    // address 0x8003AB3C.
    fakes().script("func_8005A614", {0x8012D778});
    c.call(func_800035EC);
    EXPECT_EQ(rec(5), (Record{18, 26, 5, 1}));
    EXPECT_EQ(rec(8).visible, 0);
    EXPECT_EQ(rec(4), (Record{240, 28, 16, 1}));
    const auto restart = fakes().calls_of("func_8006D3B4");
    ASSERT_EQ(restart.size(), 1u);
    EXPECT_EQ(restart[0].a[0], 0x8012D778u);
    EXPECT_EQ(restart[0].a[1], 0x8003AB3Cu);
    EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[0], 12u);
    for (uint16_t counter : {101, 100}) {
        m.hu(0x802576C4) = counter;
        c.call(func_80003238);
        // The label makes room only above 100; at exactly 100 it keeps the right-hand place,
        // although the counter already has three digits.
        EXPECT_EQ(rec(4).x, counter > 100 ? 226 : 236);
        EXPECT_EQ(rec(4).y, 26);
    }
    EXPECT_EQ(rec(11).kind, 101);  // 100: the hundreds at 271 + 2
    EXPECT_EQ(rec(11).x, 273);
}

TEST_F(Hud, SetUpAndStartValues) {
    m.hu(0x8014C3D6) = 1;  // middle tens
    m.hu(0x8014C3D8) = 7;
    c.call(func_8000419C);
    // Raises the flag that the layout fill clears again.
    EXPECT_EQ(m.hu(0x801D7D20), 1);
    EXPECT_EQ(rec(6), (Record{151, 23, 201, 1}));
    EXPECT_EQ(rec(7), (Record{160, 23, 207, 1}));
    m.hu(kShown2) = 0;
    c.call(func_8000370C);
    EXPECT_EQ(m.hu(kHealth2), 166);
    EXPECT_EQ(m.hu(kShown1), 166);
    EXPECT_EQ(m.hu(0x80169C68), 48);
    // This field and the one at 0x8014C3D4 hold complements of the start values: 332 - 166 = 166
    // and 308 - 48 = 260.
    EXPECT_EQ(m.hu(0x8014C3C8), 332 - 166);
    EXPECT_EQ(m.hu(0x8014C3D4), 308 - 48);
    EXPECT_EQ(c.call(func_80003700), 5u);
    // Other tests may get this routine's result from the fakes' table, so the table has to agree
    // with the real routine.
    EXPECT_EQ(fixed_result("func_80003700")->v0, 5u) << "the fakes' answer";
}

TEST_F(Hud, BarsFillByShownValues) {
    hide_all();
    for (uint32_t k : {16u, 17u, 18u, 19u}) {
        m.bu(kLayout + 6 * k + 5) = 1;
    }
    put(16, 18, 39, 255);
    put(17, 298, 39, 254);
    put(18, 19, 48, 253);
    put(19, 298, 48, 252);
    m.hu(kShown1) = 166;
    m.hu(kShown2) = 0;
    m.hu(0x8014C3D0) = 48;
    m.hu(0x8014C3D2) = 10;
    // Widths come out at four fifths of the value, rounded down: 166 gives 132, 48 gives 38 and 10
    // gives 8.
    c.call(func_80003BE4);
    // Each row is 1 for a frame or 0 for a fill, then x, y, width, height and the first stack
    // argument, in drawing order.
    std::vector<std::vector<uint32_t>> rects;
    for (const FakeCall& f : fakes().calls) {
        if (f.name == "func_800849E8" || f.name == "func_800847D0") {
            rects.push_back({f.name == "func_800849E8" ? 1u : 0u, f.a[0], f.a[1], f.a[2], f.a[3], f.stack[0]});
        }
    }
    // Right-hand bars are anchored at their right edge, x = 298, so a fill of 8 pixels starts at
    // 290 and shrinks towards that edge.
    EXPECT_EQ(rects, (std::vector<std::vector<uint32_t>>{
                         {1, 19, 40, 132, 8, 0xF801}, {0, 19, 40, 132, 7, 63},  // 166: 132 pixels
                         {1, 298 - 132, 40, 132, 8, 0xF801},                    // 0: only the frame
                         {1, 19, 48, 38, 4, 0xF801}, {0, 19, 48, 38, 3, 0x05C1},
                         {1, 298 - 38, 48, 38, 4, 0xF801}, {0, 298 - 8, 48, 8, 3, 0x05C1},
                     }));
    EXPECT_EQ(fakes().calls_of("func_800849E8")[0].stack[1], 128u);
    EXPECT_TRUE(g_sprites.empty());
}

TEST_F(Hud, ImagesAreUnpackedAndDrawnAndTheMeterStepIsGated) {
    hide_all();
    m.bu(kLayout + 5) = 1;  // record 0: kind 3
    m.bu(kLayout + 4) = 3;
    m.h(kLayout) = 40;
    m.h(kLayout + 2) = 50;
    m.bu(kLayout + 6 * 20 + 5) = 1;  // record 20: side 1 image
    m.bu(kLayout + 6 * 20 + 4) = 251;
    // Kind 3 selects entry 3, at byte 12, of the image table. The header it points to holds the
    // packed data's address, then the height 16 and the width 24.
    m.w(0x800F0764 + 12) = 0x80400000;
    m.w(0x80400000) = 0x80410000;
    m.h(0x80400004) = 16;
    m.h(0x80400006) = 24;
    // Kind 251 takes its image from a table indexed by this side value instead of by kind: 2
    // selects the entry at byte 8.
    m.hu(0x80169980) = 2;
    m.w(0x800F06E4 + 8) = 0x80400100;
    m.w(0x80400100) = 0x80420000;
    fakes().script("func_80081C4C", {0x80500000, 0x80510000});
    // With both of these set the meter step runs, once for each side.
    m.hu(0x80257528) = 1;
    m.hu(0x80257664) = 1;
    c.call(func_80003BE4);
    ASSERT_EQ(g_sprites.size(), 2u);
    EXPECT_EQ(g_sprites[0].image, 0x80500000u);
    EXPECT_EQ(g_sprites[0].x, 40);
    EXPECT_EQ(g_sprites[0].w, 24);
    EXPECT_EQ(g_sprites[0].h, 16);
    EXPECT_EQ(g_sprites[0].flags, 16);
    EXPECT_EQ(g_sprites[1].flags, 0);
    const auto unpacks = fakes().calls_of("func_80081C4C");
    EXPECT_EQ(unpacks[0].a[0], 0x80410000u);
    EXPECT_EQ(unpacks[0].a[1], 0x800F0B18u);
    EXPECT_EQ(unpacks[1].a[0], 0x80420000u);
    EXPECT_EQ(fakes().calls_of("func_800039D0").size(), 2u);
    fakes().reset();
    // This flag overrides the two set above, which are still 1 in guest memory.
    m.hu(0x800AAD70) = 1;  // mode flag: the meters are cleared
    c.call(func_80003BE4);
    EXPECT_TRUE(fakes().calls_of("func_800039D0").empty());
    EXPECT_EQ(fakes().calls_of("func_80003BA0").size(), 1u);
}

}  // namespace
