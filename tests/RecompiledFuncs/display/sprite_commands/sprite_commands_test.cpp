// Filled rectangles and sprites as display-list commands: the words, the
// bands and pieces, clipping, the palette and combine set-ups and the four
// orientations.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

// Runs the filled-rectangle and sprite routines on emulated memory and compares the display-list
// commands they append, word for word. A test fills in the request block, rewinds the list cursor,
// calls the routine and reads back all that lies between the buffer's start and the cursor. Two
// pieces of remembered state decide how much is emitted: the palette last loaded, at request
// +0x28, and the combine state word at kState. Tests therefore set these before a call whenever
// the number or position of commands matters.
ZRV_FAKE(func_80002914)

namespace {

constexpr uint32_t kDl = 0x80500000;
constexpr uint32_t kDlCursor = 0x80169C54;
constexpr uint32_t kState = 0x80169C88;
constexpr uint32_t kReq = 0x80169960;
constexpr uint32_t kPalette = 0x80600000;
constexpr uint32_t kTexels = 0x80610000;

using Command = std::pair<uint32_t, uint32_t>;
using Commands = std::vector<Command>;

const Command kPipeSync{0xE7000000, 0};
const Command kOtherMode{0xB900031D, 0x00504240};

class SpriteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kit::fakes().reset();
        m.w(kDlCursor) = kDl;
        m.w(0x8025765C) = 0x10000;
    }
    // Reads eight-byte commands from kDl up to the cursor, so the cursor must be back at kDl
    // before a call whose output is to be seen alone.
    Commands commands() const {
        Commands out;
        for (uint32_t a = kDl; a < m.w(kDlCursor); a += 8) out.push_back({m.w(a), m.w(a + 4)});
        return out;
    }
    // The scales are source steps with 0x100 as one texel per pixel; 0x200 steps two texels and
    // halves the drawn width. The origin at +0x1E and +0x22 and the remembered palette at +0x28
    // are not written here, so their values carry over from one request to the next.
    void request(int16_t x, int16_t y, uint16_t w, uint16_t h, uint16_t flags = 0, uint16_t xs = 0x100,
                 uint16_t ys = 0x100) {
        m.w(kReq + 0x00) = kPalette;
        m.w(kReq + 0x04) = kTexels;
        m.h(kReq + 0x08) = x;
        m.h(kReq + 0x0A) = y;
        m.hu(kReq + 0x0C) = w;
        m.hu(kReq + 0x0E) = h;
        m.hu(kReq + 0x10) = xs;
        m.hu(kReq + 0x12) = ys;
        m.hu(kReq + 0x14) = 0;
        m.hu(kReq + 0x16) = 0;
        m.hu(kReq + 0x18) = flags;
    }
    Commands sprite() {
        m.w(kDlCursor) = kDl;
        caller.call(func_80085FA0);
        return commands();
    }

    kit::GameMemory m;
    kit::Caller caller{m};
};

TEST_F(SpriteCommands, FilledRectangleWords) {
    // 0xA52B holds the 5-bit channels 20, 20 and 21. Each is multiplied by 8 to give A0 A0 A8 in
    // the colour command, and the alpha 0x80 comes straight from the caller's last argument.
    kit::fakes().script("func_80002914", {0xA52B});
    m.hu(kState) = 0x8040;
    caller.call(func_800849E8, {10, 20, 30, 40}, {0x1235, 0x80});
    // Rectangle edges are in quarter pixels: the right edge 10 + 30 = 40 becomes 0xA0 and the
    // bottom 20 + 40 = 60 becomes 0xF0, with the left and top in the second word.
    const Commands want = {kPipeSync,
                           {0xFA000000, 0xA0A0A880},
                           {0xFCFFFFFF, 0xFFFDF6FB},
                           kOtherMode,
                           {0xF60A00F0, 0x00028050},
                           kPipeSync,
                           kOtherMode,
                           {0xFCFFFFFF, 0xFFFCF279},
                           {0xFA000000, 0}};
    EXPECT_EQ(commands(), want);
    EXPECT_EQ(m.w(kDlCursor) - kDl, 72u);
    // The closing combine and colour commands are the same pair the sprite routine emits for state
    // 0, so clearing the word keeps it in step with what the list has set up.
    EXPECT_EQ(m.hu(kState), 0u);
    const auto calls = kit::fakes().calls_of("func_80002914");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], 0x1235u);
    EXPECT_EQ(calls[0].a[1], 0x10000u);
}

TEST_F(SpriteCommands, FilledRectangleClipping) {
    // The origin is added first, then the left and top edges are cut at 0. From x = -10 a width of
    // 10 ends exactly at 0 and draws nothing, while 11 leaves the single column 0 to 1; -15 with
    // an origin of 5 gives the same result.
    struct Case {
        int16_t x, y, origin_x, origin_y;
        uint16_t w, h;
        bool drawn;
        uint32_t x0, y0, x1, y1;
    } cases[] = {
        {-10, 0, 0, 0, 10, 5, false, 0, 0, 0, 0},
        {-10, 0, 0, 0, 11, 5, true, 0, 0, 1, 5},
        {-15, 0, 5, 0, 11, 5, true, 0, 0, 1, 5},
        {20, -5, 0, 0, 4, 6, true, 20, 0, 24, 1},
        {0, -6, 0, 0, 4, 6, false, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        m.w(kDlCursor) = kDl;
        m.h(kReq + 0x1E) = k.origin_x;
        m.h(kReq + 0x22) = k.origin_y;
        // Negative positions are sign-extended to 32 bits, as a register would hold them.
        caller.call(func_800849E8, {uint32_t(int32_t(k.x)), uint32_t(int32_t(k.y)), k.w, k.h}, {0, 0xFF});
        const Commands c = commands();
        if (!k.drawn) {
            EXPECT_TRUE(c.empty());
            continue;
        }
        ASSERT_EQ(c.size(), 9u);
        EXPECT_EQ(c[4], Command(0xF6000000 | k.x1 << 14 | k.y1 << 2, k.x0 << 14 | k.y0 << 2));
        EXPECT_EQ(m.h(kReq + 0x08), 0);  // the request is not touched
    }
}

TEST_F(SpriteCommands, UprightSpriteInTwoBandsOfTwoPieces) {
    request(0, 0, 100, 20);
    // With no palette remembered, the six palette commands come first and every later index is
    // offset by 6.
    m.w(kReq + 0x28) = 0;
    const Commands c = sprite();
    // Pieces are at most 96 columns by 18 rows here, so 100 x 20 splits into 96 + 4 columns and 18
    // + 2 rows: four pieces of ten commands each.
    ASSERT_EQ(c.size(), 6u + 4 * 10);
    const Commands palette = {{0xFD100000, kPalette}, {0xE8000000, 0}, {0xF5000100, 0x07000000},
                              {0xE6000000, 0},        {0xF0000000, 0x073FC000}, kPipeSync};
    EXPECT_EQ(Commands(c.begin(), c.begin() + 6), palette);
    // The load's far corner is inclusive, 0x180 / 4 = 96 and 0x48 / 4 = 18, so one column and one
    // row more than the drawn 96 x 18 are loaded.
    const Commands first = {{0xFD480063, kTexels}, {0xF5481A00, 0x07000000}, {0xE6000000, 0},
                            {0xF4000000, 0x07180048}, kPipeSync,          {0xF5481A00, 0},
                            {0xF2000000, 0x00180048}, {0xE4180048, 0},    {0xB3000000, 0},
                            {0xB2000000, 0x04000400}};
    EXPECT_EQ(Commands(c.begin() + 6, c.begin() + 16), first);
    // the band's second piece: 4 columns from column 96
    EXPECT_EQ(c[17], Command(0xF5480200, 0x07000000));
    EXPECT_EQ(c[19], Command(0xF4180000, 0x07190048));
    EXPECT_EQ(c[23], Command(0xE4190048, 0x00180000));
    // Start coordinates are in 1/32 texel with the column in the upper half, so column 96 is 96 *
    // 32 << 16, or 96 << 21; a row is shifted by 5 alone.
    EXPECT_EQ(c[24], Command(0xB3000000, 96u << 21));
    // the second band: rows 18 and 19
    EXPECT_EQ(c[29], Command(0xF4000048, 0x07180050));
    EXPECT_EQ(c[33], Command(0xE4180050, 0x00000048));
    EXPECT_EQ(c[34], Command(0xB3000000, 18u << 5));
    EXPECT_EQ(m.w(kDlCursor) - kDl, 48u + 4 * 80);
}

TEST_F(SpriteCommands, OrientationsScaleAndClip) {
    // Only the first piece is checked. Mirrored left to right, source columns 0 to 95 land on
    // screen columns 4 to 100, starting at texel 95 and stepping by 0xFC00, which is -1 where
    // 0x0400 is 1. Clipped at -10, the piece starts at texel 10 and its right edge is 96 - 10 =
    // 86.
    struct Case {
        const char* name;
        int16_t x;
        uint16_t flags, xs;
        Command rect, start, steps;
    } cases[] = {
        {"mirrored left-right", 0, 0x10, 0x100, {0xE4190048, 0x00010000}, {0xB3000000, 95u << 21}, {0xB2000000, 0xFC000400}},
        {"mirrored top-bottom", 0, 0x20, 0x100, {0xE4180050, 0x00000008}, {0xB3000000, 17u << 5}, {0xB2000000, 0x0400FC00}},
        {"mirrored both", 0, 0x30, 0x100, {0xE4190050, 0x00010008}, {0xB3000000, 95u << 21 | 17u << 5}, {0xB2000000, 0xFC00FC00}},
        {"half width", 0, 0, 0x200, {0xE40C0048, 0}, {0xB3000000, 0}, {0xB2000000, 0x08000400}},
        {"clipped at the left", -10, 0, 0x100, {0xE4158048, 0}, {0xB3000000, 10u << 21}, {0xB2000000, 0x04000400}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        request(k.x, 0, 100, 20, k.flags, k.xs);
        // Marking the palette as already loaded drops its six commands, which puts the rectangle,
        // start and step words of the first piece at 7, 8 and 9.
        m.w(kReq + 0x28) = kPalette;
        const Commands c = sprite();
        ASSERT_GE(c.size(), 10u);
        EXPECT_EQ(c[7], k.rect);
        EXPECT_EQ(c[8], k.start);
        EXPECT_EQ(c[9], k.steps);
    }
}

TEST_F(SpriteCommands, PaletteAndCombineSetUpOnlyWhenTheyChange) {
    // x = 320: no pieces, only the set-ups
    struct Step {
        uint16_t flags;
        bool reload;
        Commands want;
        uint16_t state;
    } steps[] = {
        {0, false, {{0xFD100000, kPalette}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                    {0xF0000000, 0x073FC000}, kPipeSync}, 0},
        {0, false, {}, 0},
        {0x8001, false, {kPipeSync, {0xFC119623, 0xFF2FFFFF}, {0xFA000000, 0xFFFFFF80}}, 0x8080},
        {0x8001, false, {}, 0x8080},
        {0x4001, false, {kPipeSync, {0xFC119623, 0xFF2FFFFF}, {0xFA000000, 0xFFFFFF40}}, 0x8040},
        {0x0005, false, {kPipeSync, {0xFC119623, 0xFF2FFFFF}, {0xFA000000, 0xFF2020FF}}, 0x4000},
        {0x0005, false, {}, 0x4000},
        {0, false, {kPipeSync, {0xFCFFFFFF, 0xFFFCF279}, {0xFA000000, 0}}, 0},
        {0, true, {{0xFD100000, kPalette}, {0xE8000000, 0}, {0xF5000100, 0x07000000}, {0xE6000000, 0},
                   {0xF0000000, 0x073FC000}, kPipeSync}, 0},
    };
    // The steps share state and must run in this order: each expects only what differs from the
    // step before it. Repeating a request emits nothing, and going from 0x8001 to 0x4001 changes
    // just the alpha, yet sends the whole combine set-up again.
    m.w(kReq + 0x28) = 0;
    m.hu(kState) = 0;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        request(320, 0, 100, 20, s.flags);
        // Forgetting the palette while the flags stay at 0 shows that the two are tracked apart:
        // the palette is loaded again without a combine set-up.
        if (s.reload) m.w(kReq + 0x28) = 0;
        EXPECT_EQ(sprite(), s.want);
        EXPECT_EQ(m.hu(kState), s.state);
    }
}

TEST_F(SpriteCommands, OriginShiftsTheRequestEachCall) {
    // The routine writes the shifted position back into the request, so two calls add the origin
    // twice: 320 + 7 + 7 = 334 and 5 - 2 - 2 = 1.
    request(320, 5, 4, 0);
    m.h(kReq + 0x1E) = 7;
    m.h(kReq + 0x22) = -2;
    sprite();
    sprite();
    EXPECT_EQ(m.h(kReq + 0x08), 334);
    EXPECT_EQ(m.h(kReq + 0x0A), 1);
}

}  // namespace
