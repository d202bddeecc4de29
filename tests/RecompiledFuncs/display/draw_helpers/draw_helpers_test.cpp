// The list walk's movement, screen-x culling and choice of routine, and
// the sprite request of the single-record and band drawing.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

// The camera is two signed halfwords, x at +0 and y at +2. SetUp puts them at (100, 20), so a
// record at (110, 30) is expected at (10, 10) on the screen.
constexpr uint32_t kCamera = 0x80380000;
constexpr uint32_t kList = 0x80380100;
constexpr uint32_t kRec = 0x80381000;  // records 0x70 apart
constexpr uint32_t kBlock = 0x80169960;

// The sprite request as func_80085FA0 reads it.
struct Param {
    // The order of these fields must match the order of the reads in func_80085FA0 below, which
    // fills the struct by position. That is not the order in memory: palette and texture sit at +0
    // and +4, ahead of x, and the flags at +0x18 come after the scales.
    int16_t x, y;
    uint32_t palette, texture;
    int16_t width, height;
    uint16_t flags, x_scale, y_scale, first_column, left_out;
};
std::vector<Param> blocks;

}  // namespace

ZRV_FAKE(func_800847D0)
ZRV_FAKE(func_800849E8)
extern "C" void func_80085FA0(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_80085FA0", rdram, ctx);
    // The request travels in memory at a fixed address, not in the argument registers, so the
    // recorded call alone would not show it. It is copied during the call because the next request
    // overwrites the same block.
    blocks.push_back({zrv::mem_h(rdram, kBlock + 8), zrv::mem_h(rdram, kBlock + 0xA), zrv::mem_wu(rdram, kBlock),
                      zrv::mem_wu(rdram, kBlock + 4), zrv::mem_h(rdram, kBlock + 0xC),
                      zrv::mem_h(rdram, kBlock + 0xE), zrv::mem_hu(rdram, kBlock + 0x18),
                      zrv::mem_hu(rdram, kBlock + 0x10), zrv::mem_hu(rdram, kBlock + 0x12),
                      zrv::mem_hu(rdram, kBlock + 0x14), zrv::mem_hu(rdram, kBlock + 0x16)});
    kit::fakes().leave("func_80085FA0", ctx);
}

namespace {

class Drawing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // This vector lives outside the fakes, so resetting them does not empty it. Requests left
        // from an earlier test would break the size checks.
        blocks.clear();
        m.h(kCamera) = 100;
        m.h(kCamera + 2) = 20;
    }
    // A record at (x, y) with the draw flags, palette slot 2 and resource 3.
    uint32_t record(int i, int16_t x, int16_t y, uint16_t flags) {
        const uint32_t r = kRec + 0x70 * i;
        // Positions are 16.16 fixed point with the whole pixels in the high half. A negative x
        // survives the cast and shift: -150 becomes 0xFF6A0000.
        m.w(r + 0x14) = uint32_t(x) << 16;
        m.w(r + 0x18) = uint32_t(y) << 16;
        // The speeds use the same 16.16 format: half a pixel across and, in the next word, one
        // pixel down per step.
        m.w(r + 0x0C) = 0x8000;
        m.w(r + 0x10) = 0x10000;
        m.hu(r + 0x26) = flags;
        m.hu(r + 0x40) = 2;
        m.hu(r + 0x52) = 3;
        m.h(r + 0x4A) = 32;
        m.h(r + 0x48) = 48;
        m.hu(r + 0x50) = 0x30;
        m.w(r + 0x4C) = 0x02000180;  // scales: vertical 2, horizontal 1.5
        return r;
    }
    // A record's first word is its link, and the list head is treated like a record with nothing
    // but that word. An empty list therefore just stores 0 in the head.
    void link(std::initializer_list<uint32_t> records) {
        uint32_t prev = kList;
        for (uint32_t r : records) {
            m.w(prev) = r;
            prev = r;
        }
        m.w(prev) = 0;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Drawing, RoutineChosenByDrawFlagsWithPaletteAndTexture) {
    // Resource 3: the asset's header (the slot's key) and its pixels as the
    // frame's expansion left them (the slot's data), which are drawn.
    m.w(0x8012C6A8 + 3 * 16) = 0x80250000;
    m.w(0x8012C6A8 + 3 * 16 + 4) = 0x80250004;
    // Bit 0x10 selects func_80085FA0, bit 0x20 selects func_800849E8 and neither selects
    // func_800847D0. The walk order shows in the recorded names.
    link({record(0, 110, 30, 0x10), record(1, 120, 40, 0x20), record(2, 130, 50, 0)});
    m.h(0x802575F4) = 1;  // paused: nothing moves
    c.call(func_80001498, {kCamera, kList});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80085FA0", "func_800849E8", "func_800847D0"}));
    ASSERT_EQ(blocks.size(), 1u);
    const Param& p = blocks[0];
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    // Palettes lie 512 bytes apart, so slot 2 is at 0x8015DCF0 + 0x400 = 0x8015E0F0.
    EXPECT_EQ(p.palette, 0x8015DCF0u + 2 * 512);
    EXPECT_EQ(p.texture, 0x80250004u);
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 48);
    EXPECT_EQ(p.flags, 0x30);
    // The record's drawing scale: horizontal from its low half, vertical
    // from its high half (a request without scales traps in the drawing's
    // divisions).
    EXPECT_EQ(p.x_scale, 0x180);
    EXPECT_EQ(p.y_scale, 0x200);
    EXPECT_EQ(p.first_column, 0);
    EXPECT_EQ(p.left_out, 0);
    // The other two routines take the same values as plain arguments, with palette and texture on
    // the stack. For k = 1 the record at (120, 40) less the camera gives 20 for both coordinates.
    for (int k = 1; k <= 2; ++k) {
        const FakeCall& f = fakes().calls[k];
        EXPECT_EQ(f.a[0], uint32_t(10 + 10 * k));
        EXPECT_EQ(f.a[1], uint32_t(10 + 10 * k));
        EXPECT_EQ(f.a[2], 32u);
        EXPECT_EQ(f.a[3], 48u);
        EXPECT_EQ(f.stack[0], 0x8015DCF0u + 2 * 512);
        EXPECT_EQ(f.stack[1], 0x80250004u);
    }
}

TEST_F(Drawing, ScreenXOutsideMinus249To329IsSkipped) {
    // Both sides of both limits are tried. A screen x of -250 means a record at 100 - 250 = -150,
    // which also checks that the difference is taken as signed.
    const struct { int16_t screen_x; bool drawn; } cases[] = {{-250, false}, {-249, true}, {329, true}, {330, false}};
    for (const auto& k : cases) {
        fakes().reset();
        link({record(0, int16_t(100 + k.screen_x), 0, 0)});
        m.h(0x802575F4) = 1;
        c.call(func_80001498, {kCamera, kList});
        EXPECT_EQ(fakes().calls.size(), k.drawn ? 1u : 0u) << k.screen_x;
    }
}

TEST_F(Drawing, RecordsAdvanceOnlyInMovingStatesWhenNotPaused) {
    const struct { int16_t state; uint16_t pause; bool moves; } cases[] = {
        {0, 0, true}, {2, 0, true}, {3, 0, false}, {4, 0, false}, {5, 0, true}, {6, 0, true}, {7, 0, false},
        {-1, 0, true}, {0, 1, false}};
    for (const auto& k : cases) {
        // The record is built again for each case because a moving case changes its position.
        const uint32_t r = record(0, 100, 0, 0);
        link({r});
        m.h(0x801B3D00) = k.state;
        m.h(0x802575F4) = k.pause;
        c.call(func_80001498, {kCamera, kList});
        // One step adds 0x8000 to 0x640000, so x goes from 100 to 100.5, and y goes from 0 to 1.
        // State -1 moves too, and a set pause word holds the record even in state 0.
        EXPECT_EQ(m.w(r + 0x14), k.moves ? 0x648000u : 0x640000u) << k.state << " " << k.pause;
        EXPECT_EQ(m.w(r + 0x18), k.moves ? 0x10000u : 0u) << k.state << " " << k.pause;
    }
}

TEST_F(Drawing, FloorImageRelativeToTheViewAndBand) {
    const uint32_t r = record(0, 200, 60, 0);
    m.h(0x8015D6D8) = 50;           // the view
    m.w(0x8015D690) = 0x00140000;
    m.h(0x802576CE) = 180;          // floor_y
    // The second argument is -3 as a signed number and shifts the image from the floor line. The
    // record's own y of 60 plays no part: y is 180 - 3 - 20 = 157, while x is 200 - 50 = 150.
    c.call(func_80001A20, {r, 0xFFFFFFFD});
    EXPECT_TRUE(blocks.empty()) << "flag 0x10 clear";
    m.hu(r + 0x26) = 0x10;
    c.call(func_80001A20, {r, 0xFFFFFFFD});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].x, 150);
    EXPECT_EQ(blocks[0].y, 180 - 3 - 20);
    EXPECT_EQ(blocks[0].palette, 0x8015DCF0u + 2 * 512);
    EXPECT_EQ(blocks[0].x_scale, 0x180);
    EXPECT_EQ(blocks[0].y_scale, 0x200);

    // The request block keeps its contents between sprites, so the band drawing has to write the
    // first column itself. Without that, the 7 would reach the check for 0 below.
    m.hu(kBlock + 0x14) = 7;  // left from an earlier sprite
    // The arguments are the band's top and height. The rest is fixed: x 0, width 320, palette slot
    // 0 and scales of 0x100, which is 1.0 in the format where 0x180 is 1.5.
    c.call(func_80001C3C, {100, 16});
    ASSERT_EQ(blocks.size(), 2u);
    const Param& b = blocks[1];
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 100);
    EXPECT_EQ(b.width, 320);
    EXPECT_EQ(b.height, 16);
    EXPECT_EQ(b.palette, 0x8015DCF0u);
    EXPECT_EQ(b.texture, 0x80156D10u);
    EXPECT_EQ(b.x_scale, 0x100);
    EXPECT_EQ(b.y_scale, 0x100);
    EXPECT_EQ(b.first_column, 0);
}

}  // namespace
