// The system-layer utilities: byte fill, halt, the empty brackets and their
// users, the screen fills' display-list commands with their clipping, and
// the chain projectile's two routines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "hook_fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// The tests run the recompiled routines on simulated game memory, with the functions they call
// replaced by fakes that log their arguments. The fixture points the display-list cursor at an
// empty buffer; a fill routine appends commands and moves the cursor on, and the tests compare
// everything between the two with an expected list. The other tests write the words that a routine
// follows as pointers, call it, and check registers, memory and the call log. Those globals and
// the log outlast a single guest call, so loops that draw or log more than once rewind or clear
// them first.
ZRV_FAKE(func_8007F440)
ZRV_FAKE(func_80002914)

namespace {

constexpr uint32_t kCursor = 0x80169C54;
constexpr uint32_t kDl = 0x801B3D20;

using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

class Utilities : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(kCursor) = kDl;
    }
    // Reads two-word commands from the start of the buffer up to the cursor. A routine that draws
    // nothing leaves the cursor at kDl, which gives an empty list.
    Commands commands() const {
        Commands out;
        for (uint32_t a = kDl; a < m.w(kCursor); a += 8) {
            out.emplace_back(m.w(a), m.w(a + 4));
        }
        return out;
    }
    // Builds the whole expected sequence, state changes before and after the rectangle included,
    // so a missing or misplaced command fails the comparison. The 16-bit colour fills both halves
    // of its word: 0xF801 becomes 0xF801F801. The scissor words hold the last column and row, 319
    // << 14 | 239 << 2 = 0x4FC3BC.
    static Commands fill(uint32_t colour, uint32_t rect0, uint32_t rect1, bool scissor) {
        Commands out = {{0xE7000000, 0}, {0xBA001402, 0x00300000}, {0xB900031D, 0}, {0xF7000000, colour << 16 | colour}};
        if (scissor) {
            out.emplace_back(0xED000000, 0x004FC3BC);
        }
        out.emplace_back(rect0, rect1);
        out.insert(out.end(), {{0xE7000000, 0}, {0xB900031D, 0x00504240}, {0xBA001402, 0}});
        return out;
    }

    GameMemory m;
    // Built from m, so it has to stay declared after it: members are initialised in declaration
    // order.
    Caller c{m};
};

TEST_F(Utilities, ByteFillWritesCountBytesAndReturnsTheDestination) {
    // Each pair is a count and the number of bytes it must write. Counts with the top bit set are
    // negative and write nothing, like zero. The start address is odd, and only the low byte of
    // 0x1AB is stored.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {uint32_t(-1), 0}, {0x80000000, 0}, {1, 1}, {5, 5}};
    for (auto [count, written] : cases) {
        for (uint32_t i = 0; i < 8; ++i) {
            m.bu(0x80300001 + i) = 0x11;
        }
        EXPECT_EQ(c.call(func_80082AE8, {0x80300001, 0x1AB, count}), 0x80300001u);
        // Looks at all eight bytes, so a write past the count shows up as a lost 0x11.
        for (uint32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(m.bu(0x80300001 + i), i < written ? 0xAB : 0x11) << count << " byte " << i;
        }
    }
}

TEST_F(Utilities, HaltStopsTheThreadWithV0Clear) {
    c.prepare({0xF});
    // A nonzero start value, so that the zero expected below must come from the routine itself.
    c.ctx().r2 = 7;
    EXPECT_THROW(func_80082B24(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(c.ctx().r2, 0u);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"pause_self"}));
}

TEST_F(Utilities, EmptyBracketsChangeNothingAndTheirUsersPassV0Through) {
    for (zrv_func_t* f : {func_80084440, func_80084460}) {
        c.prepare({1, 2, 3, 4});
        c.ctx().r2 = 0x55;
        c.ctx().r3 = 0x66;
        // The whole context is compared, so a change to any register fails, not only to the two
        // set above.
        const zrv_context before = c.ctx();
        f(m.rdram(), &c.ctx());
        EXPECT_EQ(std::memcmp(&before, &c.ctx(), sizeof before), 0);
    }
    c.prepare();
    // A 32-bit value with its top bit set, sign-extended to 64 bits as MIPS registers hold it. The
    // low word must reach memory here and turn up in r4 after the next routine.
    c.ctx().r2 = 0xFFFFFFFF89ABCDEFull;
    func_80080AD0(m.rdram(), &c.ctx());
    c.check_saved();
    EXPECT_EQ(m.w(0x802AC748), 0x89ABCDEFu);
    c.call(func_80080AF8);
    EXPECT_EQ(uint32_t(c.ctx().r4), 0x89ABCDEFu);
    EXPECT_EQ(c.call(func_80080ABC), Caller::kFrameSp);
}

TEST_F(Utilities, FillRowsCommands) {
    // Both halfwords start at 1 so that their clearing can be seen.
    m.hu(0x802AEE10) = 1;
    m.hu(0x80169C88) = 1;
    // Colour and first row carry a stray bit above the low half, which must be ignored: 0x1000A is
    // row 10. Twenty rows from 10 end at row 29, since the rectangle's last row is inclusive.
    c.call(func_80084510, {0x1F801, 0x1000A, 20});
    EXPECT_EQ(commands(), fill(0xF801, 0xF64FC000 | 29 << 2, 10 << 2, true));
    EXPECT_EQ(m.hu(0x802AEE10), 0u);
    EXPECT_EQ(m.hu(0x80169C88), 0u);
}

TEST_F(Utilities, FillOneRowWrapsAt240AndPacksTheColour) {
    // The row is cut to 16 bits and then wrapped: 250 - 240 = 10, and 0x100F0 becomes 240 and so
    // 0.
    const std::pair<uint32_t, uint32_t> rows[] = {{250, 10}, {239, 239}, {240, 0}, {0x100F0, 0}};
    for (auto [row, drawn] : rows) {
        m.w(kCursor) = kDl;
        // The 24-bit colour is packed as 5-5-5 bits plus a set low bit: FF, 80 and 40 give 31 <<
        // 11 | 16 << 6 | 8 << 1 | 1 = 0xFC11.
        c.call(func_80084680, {row, 0x00FF8040});
        EXPECT_EQ(commands(), fill(0xFC11, 0xF64FC000 | drawn << 2, drawn << 2, false)) << row;
    }
}

TEST_F(Utilities, FillRectangleIsClippedAtTheTopAndLeft) {
    struct Case {
        int16_t x, y;
        uint16_t w, h;
        bool drawn;
        uint32_t left, top, right, bottom;
    };
    // Positions are on screen, after the origin is added. Edges are inclusive: x = -5 with width
    // 20 ends at -5 + 20 - 1 = 14, and the left edge is then raised to 0. With x = -9 and width 10
    // the right edge is 0, so one column remains; x = -10 leaves none.
    const Case cases[] = {
        {-5, 10, 20, 30, true, 0, 10, 14, 39},
        {10, -5, 20, 30, true, 10, 0, 29, 24},
        {-9, -9, 10, 10, true, 0, 0, 0, 0},     // a single pixel at the corner
        {-10, 10, 10, 10, false, 0, 0, 0, 0},   // wholly left of the screen
        {10, -30, 10, 10, false, 0, 0, 0, 0},   // wholly above
        {300, 200, 40, 60, true, 300, 200, 339, 259},  // not clipped right or below
    };
    m.h(0x8016997E) = 2;  // drawing origin
    m.h(0x80169982) = -1;
    m.w(0x8025765C) = 0x00008000;
    for (const Case& k : cases) {
        fakes().calls.clear();
        m.w(kCursor) = kDl;
        fakes().script("func_80002914", {0xABCD1234});
        // The origin (2, -1) is taken off first, so that the routine's own addition lands on k.x
        // and k.y. The colour goes in as the fifth argument, and only its low half counts.
        c.call(func_800847D0, {uint32_t(k.x - 2), uint32_t(k.y + 1), k.w, k.h}, {0x5555F00F});
        if (!k.drawn) {
            EXPECT_TRUE(commands().empty()) << k.x << "," << k.y;
            EXPECT_TRUE(fakes().calls.empty());
            // A skipped rectangle never asks for the scaled colour, so the scripted answer is
            // dropped before the next case.
            fakes().results.clear();
            continue;
        }
        EXPECT_EQ(commands(), fill(0x1234, 0xF6000000 | k.right << 14 | k.bottom << 2, k.left << 14 | k.top << 2, false))
            << k.x << "," << k.y;
        const FakeCall scale = fakes().calls_of("func_80002914").at(0);
        EXPECT_EQ(scale.a[0], 0xF00Fu);
        EXPECT_EQ(scale.a[1], 0x8000u);
    }
}

TEST_F(Utilities, ChainSegmentsAreReAnchoredToTheLead) {
    const uint32_t proc = 0x8012D328, lead = 0x8014C3F0, own = lead + 0x70, n1 = lead + 0xE0, n2 = lead + 0x150;
    const uint32_t f1 = 0x80400000, f2 = 0x80400010;
    // The lead heads a list linked through +0x04 and ended by zero. Each segment's +0x3C points to
    // a frame with x and y offsets at +0x08 and +0x0A; the segment's width is at +0x4A.
    m.w(0x8014C31C) = proc;
    m.w(proc + 0x440) = lead;
    m.w(proc + 0x418) = own;
    m.w(lead + 0x04) = n1;
    m.w(n1 + 0x04) = n2;
    m.w(n2 + 0x04) = 0;
    m.w(lead + 0x14) = 100 << 16 | 0x8000;
    m.w(lead + 0x18) = 50 << 16;
    m.w(n1 + 0x3C) = f1;
    m.w(n2 + 0x3C) = f2;
    m.h(f1 + 0x08) = 3;
    m.h(f1 + 0x0A) = -4;
    m.h(f2 + 0x08) = -7;
    m.h(f2 + 0x0A) = 10;
    m.h(n1 + 0x4A) = 16;
    m.h(n2 + 0x4A) = 20;
    for (uint32_t n : {n1, n2}) {
        m.w(n + 0x0C) = 0x10000;
        m.w(n + 0x10) = 0x20000;
        m.w(n + 0x14) = 0x1234;  // fraction kept
        m.w(n + 0x18) = 0x5678;
    }
    struct Case {
        uint16_t flags;
        int16_t x1, x2;
    };
    // Every segment is placed from the lead, not from the one before it. Unflipped, x is the
    // lead's x minus the offset: 100 - 3 = 97 and 100 + 7 = 107. With flag 0x10 on the lead it is
    // x plus offset minus width: 100 + 3 - 16 = 87 and 100 - 7 - 20 = 73.
    for (const Case& k : {Case{0, 97, 107}, Case{0x10, 87, 73}}) {
        fakes().calls.clear();
        m.hu(lead + 0x50) = k.flags;
        c.call(func_80080238);
        EXPECT_EQ(fakes().calls_of("func_8007F440").at(0).a[0], own);
        EXPECT_EQ(m.w(n1 + 0x14), uint32_t(uint16_t(k.x1)) << 16 | 0x1234) << k.flags;
        EXPECT_EQ(m.w(n2 + 0x14), uint32_t(uint16_t(k.x2)) << 16 | 0x1234) << k.flags;
        // The y offset is subtracted whatever the flag: 50 + 4 = 54 and 50 - 10 = 40. The low half
        // stays the segment's own; the lead's fraction is not copied.
        EXPECT_EQ(m.w(n1 + 0x18), 54u << 16 | 0x5678);
        EXPECT_EQ(m.w(n2 + 0x18), 40u << 16 | 0x5678);
        for (uint32_t n : {n1, n2}) {
            EXPECT_EQ(m.w(n + 0x0C), 0u);
            EXPECT_EQ(m.w(n + 0x10), 0u);
        }
    }
}

TEST_F(Utilities, SegmentKindChoice) {
    const uint32_t proc = 0x8012D328, opponent = 0x80400000;
    m.w(0x8014C31C) = proc;
    m.w(proc + 0x3BC) = opponent;
    // The kind is compared as a full halfword: 0x101 has a low byte of 1 but must give the same
    // result as 0.
    for (auto [kind, v0] : {std::pair<uint16_t, uint32_t>{1, 0x70C}, {0, 0x70B}, {2, 0x70B}, {0x101, 0x70B}}) {
        m.hu(opponent + 0x30) = kind;
        EXPECT_EQ(c.call(func_800802F4), v0) << kind;
    }
}

}  // namespace
