// The floor-image pass, palette choice by kind, the copy-image action and
// the piece-stack action with its opponent's reaction and piece processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// The tests drive the fighter routines directly and follow a chain of hand-overs: an action passes
// a reaction routine to the opponent, the reaction starts one process per piece, and each piece
// runs its own routine. Every link is tested alone, with the values the previous link leaves in
// the process fields written by hand. Fakes log the calls, return scripted values and, through
// hooks, do the memory work that the routine relies on. The fakes that do not return end a run,
// and the sleep fake adds up ticks, so timing can be checked without a scheduler.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80001A20)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80026CBC)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_80018948)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8000DA0C)

namespace {

constexpr uint32_t kProc = 0x8012D328;
// Process records lie 0x450 bytes apart, so the next one after this starts at kProc + 0x8A0.
constexpr uint32_t kOpponentProc = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kList = 0x80500000;

class Actions : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        // Both +0x418 and +0x440 start with the same object; a test that must tell which of the
        // two a routine reads overwrites one of them.
        m.w(kProc + 0x418) = kObject;
        m.w(kProc + 0x440) = kObject;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(0x80169C54) = kList;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Actions, FloorPassFramesBothFloorImagesOnlyWhenTurnedOn) {
    // Only the value 1 turns the pass on. With 0 or 2 neither the list address nor the counter may
    // change.
    for (int16_t on : {0, 2}) {
        m.h(0x80257634) = on;
        m.hu(0x80169C88) = 5;
        c.call(func_80015890);
        EXPECT_EQ(m.w(0x80169C54), kList);
        EXPECT_EQ(m.hu(0x80169C88), 5);
    }
    m.h(0x80257634) = 1;
    m.w(0x8016994C) = kObject;
    m.w(0x80169BF4) = kOpponent;
    m.hu(kObject + 0x38) = 2;
    // The object's +0x38 value 2 picks the halfword at offset 2 * 2 = 4. It is loaded with its
    // sign, so -12 reaches the image call as 0xFFFFFFF4.
    m.h(0x800A36E0 + 4) = -12;
    // Writing at the shared list address shows that the pass stores its own position before each
    // image call and loads it again afterwards. With a stale copy, the commands after the images
    // would overwrite these two.
    fakes().on("func_80001A20", [&](uint8_t*, zrv_context*) {
        // Each floor image adds one command of its own.
        const uint32_t at = m.w(0x80169C54);
        m.w(at) = 0xDA7A0000;
        m.w(at + 4) = uint32_t(fakes().calls.size());
        m.w(0x80169C54) = at + 8;
    });
    c.call(func_80015890);
    // Three commands, one from each image, then three more: 8 commands of 8 bytes, so the list
    // address ends 64 bytes further on.
    const uint32_t expected[][2] = {{0xE7000000, 0}, {0xFC119623, 0xFF2FFFFF}, {0xFA000000, 0xA4},
                                    {0xDA7A0000, 1}, {0xDA7A0000, 2},         {0xE7000000, 0},
                                    {0xFCFFFFFF, 0xFFFCF279}, {0xFA000000, 0}};
    ASSERT_EQ(m.w(0x80169C54), kList + 8 * std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(m.w(kList + 8 * i), expected[i][0]) << i;
        EXPECT_EQ(m.w(kList + 8 * i + 4), expected[i][1]) << i;
    }
    EXPECT_EQ(fakes().calls_of("func_80001A20")[0].a[0], kObject);
    EXPECT_EQ(fakes().calls_of("func_80001A20")[0].a[1], 0xFFFFFFF4u);
    EXPECT_EQ(m.hu(0x80169C88), 0);
}

TEST_F(Actions, ResourceListsSkipWhatDoesNotFitAndRestoreTheWriteAddress) {
    // A table entry takes 12 bytes: the list address, a value passed on to the preparing call, and
    // the size. A zero list address ends the table. The list itself holds addresses of slots and
    // also ends with zero; what a slot contains becomes the first argument.
    const uint32_t table = 0x800A4D44, list = 0x80501000, slot = 0x80502000;
    m.w(table) = list;
    m.w(table + 8) = 0x32000;  // equal to the space: skipped
    m.w(table + 12) = list;
    m.w(table + 16) = 9;
    m.w(table + 20) = 0x100;
    m.w(table + 24) = 0;
    m.w(list) = slot;
    m.w(list + 4) = 0;
    m.w(slot) = 0x80503000;
    m.w(0x802575E0) = 0x80600000;
    // The fake moves the write address on by 0x40, so finding 0x80600000 there afterwards proves
    // that the routine put the old value back.
    fakes().on("func_80081C4C", [&](uint8_t*, zrv_context* ctx) {
        ctx->r2 = m.w(0x802575E0) + 0x40;  // the prepared result's end
        m.w(0x802575E0) = uint32_t(ctx->r2);
    });
    fakes().script("func_80081C4C", {0});
    c.call(func_80015A98);
    const auto prepared = fakes().calls_of("func_80081C4C");
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].a[0], 0x80503000u);
    EXPECT_EQ(prepared[0].a[1], 9u);
    EXPECT_EQ(m.w(0x802575E0), 0x80600000u);
    EXPECT_EQ(m.w(0x800FA640), 0u);
    // An empty list returns its destination.
    m.w(list) = 0;
    EXPECT_EQ(c.call(func_80015B40, {list, 0, 0x80700100, 64}), 0x80700100u);
    EXPECT_EQ(m.w(0x802575E0), 0x80600000u);
}

TEST_F(Actions, PaletteByKindAndOpponent) {
    const uint32_t keys = 0x800A4F58;
    // Entries are 8 bytes, with the key in the halfword at +0 and the palette address at +4. Key
    // -1 ends the table.
    const struct { int16_t key; uint32_t palette; } table[] = {
        {4, 0x80A00004}, {16, 0x80A00016}, {26, 0x80A00026}, {27, 0x80A00027}, {-1, 0}};
    for (size_t i = 0; i < std::size(table); ++i) {
        m.h(keys + 8 * i) = table[i].key;
        m.w(keys + 8 * i + 4) = table[i].palette;
    }
    // Kind 4 does not use the table although it has an entry there: it gets a fixed palette only
    // on side 2 against another 4. Kind 26 takes its table entry on side 1 and a fixed one on side
    // 2 of a 26 against 26 match. Kind 16 switches from the table to a fixed palette when 0x800 is
    // set. Kind 30 has no entry and gets no call.
    const struct { uint16_t kind, opponent_kind, side, bits; uint32_t palette; } cases[] = {
        {4, 4, 2, 0, 0x800BAD78}, {4, 4, 1, 0, 0},          {4, 3, 2, 0, 0},
        {26, 26, 1, 0, 0x80A00026}, {26, 26, 2, 0, 0x800BAC24}, {16, 0, 1, 0x800, 0x800B9BE4},
        {16, 0, 1, 0, 0x80A00016}, {30, 0, 1, 0, 0}};
    for (const auto& k : cases) {
        fakes().reset();
        m.hu(kObject + 0x38) = k.kind;
        m.hu(kObject + 0x30) = k.side;
        m.hu(kOpponent + 0x38) = k.opponent_kind;
        m.hu(kProc + 0x3FA) = k.bits;
        c.call(func_8001A2B0);
        const auto given = fakes().calls_of("func_8006D5DC");
        if (k.palette == 0) {
            EXPECT_TRUE(given.empty()) << k.kind << " side " << k.side;
        } else {
            ASSERT_EQ(given.size(), 1u) << k.kind;
            EXPECT_EQ(given[0].a[0], k.palette) << k.kind << " side " << k.side;
            EXPECT_EQ(given[0].a[1], kObject);
        }
    }
}

TEST_F(Actions, KeyLookupTakesTheSharedEntryBehindAndStopsAtTheEnd) {
    const uint32_t keys = 0x80510000;
    const std::vector<int16_t> with_27 = {16, 5, 27, -1};
    const std::vector<int16_t> without_27 = {16, 5, -1};
    m.w(kProc + 0x418) = 0x80392000;  // the palette goes to the object in +0x418
    for (const auto* t : {&with_27, &without_27}) {
        for (size_t i = 0; i < t->size(); ++i) {
            m.h(keys + 8 * i) = (*t)[i];
            // The palette value carries the entry's index, so the address passed on tells which
            // entry was matched.
            m.w(keys + 8 * i + 4) = 0x80A00000 + i;
        }
        for (uint16_t bits : {0, 0x800}) {
            fakes().reset();
            m.hu(kProc + 0x3FA) = bits;
            // Only the low halfword of the key counts: 0xFFFF0010 is looked up as 16 and finds
            // entry 0. With 0x800 set the search looks for key 27 and finds entry 2, or reaches -1
            // and makes no call.
            c.call(func_8001A1F8, {0xFFFF0010, keys});
            const auto given = fakes().calls_of("func_8006D5DC");
            if (bits != 0 && t == &without_27) {
                EXPECT_TRUE(given.empty());
                continue;
            }
            ASSERT_EQ(given.size(), 1u);
            EXPECT_EQ(given[0].a[0], bits ? 0x80A00002u : 0x80A00000u);
            EXPECT_EQ(given[0].a[1], 0x80392000u);
        }
    }
    fakes().reset();
    // The table still lacks 27 and the flags still hold 0x800, so neither 99 nor 27 can match and
    // the search must stop at -1.
    c.call(func_8001A1F8, {99, keys});
    EXPECT_TRUE(fakes().calls.empty());
}

TEST_F(Actions, CopyImageActionMakes14CopiesAfterScriptedPauses) {
    const uint32_t copy = 0x80393000, copy_proc = kProc + 0x8A0;
    m.w(kProc + 0x440) = copy;
    // Random values 13 down to 1: pauses of 19 down to 7 ticks.
    fakes().script("func_8006E490", {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    // All 14 creations return the same record, so the value checked in it at the end is the one
    // written last.
    for (int i = 0; i < 14; ++i) {
        fakes().script("func_8007F014", {copy_proc});
    }
    std::vector<uint64_t> at;
    // Notes the tick at which each copy is created, which the call log alone is not asked for
    // below.
    fakes().on("func_8007F014", [&](uint8_t*, zrv_context*) { at.push_back(fakes().ticks); });
    c.prepare();
    try {
        func_8001A4A8(m.rdram(), &c.ctx());
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "process_exec");
    }
    EXPECT_EQ(fakes().calls_of("func_8007F014").size(), 14u);
    const auto names = fakes().names();
    const auto first_copy = std::find(names.begin(), names.end(), "func_8007F014");
    const auto reaction = std::find(names.begin(), names.end(), "func_8006D730");
    EXPECT_LT(first_copy, reaction);
    const auto pauses = fakes().calls_of("func_8006E490");
    ASSERT_EQ(pauses.size(), 13u);
    // The first copy comes at tick 32. Each pause is the random value plus 6, so the next ones
    // come at 32 + 19 = 51 and 51 + 18 = 69, and the last at 201. The argument of the random call
    // shrinks by 3 each time, from 39 down to 3.
    uint64_t t = 32;
    EXPECT_EQ(at[0], t);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(pauses[i].a[0], 3 * (13 - i));
        t += (13 - i) + 6;
        EXPECT_EQ(at[i + 1], t);
    }
    EXPECT_EQ(m.w(copy_proc + 0x440), 1u);
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
}

TEST_F(Actions, PieceStackActionHandsOverTheReactionAndRestarts) {
    EXPECT_EQ(c.run_to_exit(func_8001AA60), "process_exec");
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_80026E34", "func_8003DCC4", "func_8005A88C", "func_8000D98C",
                                        "func_8000527C", "func_8006D730", "func_8002A750", "func_8005A88C",
                                        "func_8000DB98", "func_8000DA0C", "func_8005A88C", "func_80026FC4",
                                        "process_exec"}));
    // The address handed over is that of func_8001A7A0, the routine that the landing-line test
    // runs.
    const auto reaction = fakes().calls_of("func_8006D730").at(0);
    EXPECT_EQ(reaction.a[0], 0u);
    EXPECT_EQ(reaction.a[1], 0x8001A7A0u);
    const auto shake = fakes().calls_of("func_8002A750").at(0);
    EXPECT_EQ(shake.a[0], 8u);
    EXPECT_EQ(shake.a[1], 12u);
    EXPECT_EQ(fakes().calls_of("func_8000D98C").at(0).a[1], 11u);
    // The three sleeps add up to 152 ticks. The address left in +8 is the one the restart scenario
    // registers as the base routine.
    EXPECT_EQ(fakes().ticks, 24u + 16 + 112);
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
}

// The pieces of the opponent's figure: y and height each, linked through +0x04.
struct Piece {
    uint32_t object;
    int16_t y, height;
};

TEST_F(Actions, PiecesGetLandingLinesThatStackThemFromTheChainsBottom) {
    // y grows downwards, and the bottom is the last piece's y plus height, 140 + 25 = 165. The
    // first piece lands on 165 - 20 = 145. It overlapped the second by 100 + 20 - 115 = 5, so that
    // one lands on 145 - 30 + 5 = 120, and the third on 120 - 25 + 5 = 100. The figure's order is
    // thus turned upside down.
    struct Case {
        std::vector<Piece> chain;
        std::vector<int16_t> lines;
    } cases[] = {
        // Bottom 165: the first lands on 145, each next one above the last
        // with the overlap of 5 it had in the figure.
        {{{0x80394000, 100, 20}, {0x80394100, 115, 30}, {0x80394200, 140, 25}}, {145, 120, 100}},
        // One piece lands where it stood.
        {{{0x80394000, 90, 40}}, {90}},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // One flag is already set, so the result 0x81 shows that 0x80 is added without losing the
        // others.
        m.w(kObject + 0x24) = 0x1;
        for (size_t i = 0; i < k.chain.size(); ++i) {
            const Piece& p = k.chain[i];
            m.h(p.object + 0x18) = p.y;
            m.h(p.object + 0x48) = p.height;
            m.w(p.object + 0x04) = i + 1 < k.chain.size() ? k.chain[i + 1].object : 0;
            fakes().script("func_8005A380", {process_record(10 + uint32_t(i))});
        }
        // Stands in for the call that builds the chain: it leaves the first piece in +0x3D0, from
        // where the routine follows the links until zero.
        fakes().on("func_80018948", [&](uint8_t*, zrv_context*) {
            EXPECT_EQ(m.w(kProc + 0x440), kObject);
            m.w(kProc + 0x3D0) = k.chain[0].object;
        });
        EXPECT_EQ(c.run_to_exit(func_8001A7A0), "func_8006D628");
        EXPECT_EQ(m.w(kObject + 0x24), 0x81u);
        const auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), k.chain.size());
        for (size_t i = 0; i < k.chain.size(); ++i) {
            const uint32_t proc = process_record(10 + uint32_t(i));
            EXPECT_EQ(starts[i].a[0], 513u);
            EXPECT_EQ(starts[i].a[1], 0x8001A8ECu);
            // These three fields are all that a piece process receives: its object, its index in
            // the chain and its landing line. The flight test below sets the same fields by hand.
            EXPECT_EQ(m.w(proc + 0x418), k.chain[i].object) << i;
            EXPECT_EQ(m.w(proc + 0x440), i) << i;
            EXPECT_EQ(int16_t(m.w(proc + 0x444)), k.lines[i]) << i;
        }
    }
    // A missing piece process (v0 = 0) is skipped without a write.
    fakes().reset();
    m.w(0x80394000 + 0x04) = 0;
    fakes().on("func_80018948", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x3D0) = 0x80394000; });
    EXPECT_EQ(c.run_to_exit(func_8001A7A0), "func_8006D628");
}

TEST_F(Actions, PieceFliesOffTurnsOverAndLandsOnItsLine) {
    constexpr uint32_t kPiece = 0x80394000;
    // The index sets the delays, and index 0 has extra work, so one piece of each sort is run.
    for (const uint32_t index : {0u, 2u}) {
        fakes().reset();
        const uint32_t proc = process_record(12);
        m.w(addr::kProcessCurrent) = proc;
        m.w(proc + 0x418) = kPiece;
        m.w(proc + 0x440) = index;
        m.w(proc + 0x444) = 140;
        m.h(0x802576CE) = 180;
        // The position is 16.16 fixed point: the whole part is in the upper halfword, which is why
        // m.h at the same address reads y directly.
        m.w(kPiece + 0x18) = 150u << 16;
        m.hu(kPiece + 0x50) = 0x10;
        // The game's object update moves the piece by its speed each tick.
        std::vector<int16_t> ys;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            m.w(kPiece + 0x18) = m.w(kPiece + 0x18) + m.w(kPiece + 0x10);
            // One entry is added per sleep call, whatever its length, so ys[i] is the height after
            // sleeps[i].
            ys.push_back(m.h(kPiece + 0x18));
        });
        EXPECT_EQ(c.run_to_exit(func_8001A8EC), "func_8006D628");
        const auto sleeps = fakes().calls_of("func_8005A88C");
        // Pieces leave one after another: index 0 waits 1 tick and index 2 waits 15. The pause
        // above the screen grows too, from 80 to 86 ticks.
        EXPECT_EQ(sleeps.front().a[0], 7 * index + 1);
        // Up and off the top: the first sleep after y went below -63 is the
        // long one.
        size_t off = 0;
        while (off < sleeps.size() && sleeps[off].a[0] != 3 * index + 80) {
            ++off;
        }
        ASSERT_LT(off, sleeps.size());
        // The long pause must follow the very first height below -63; a height of exactly -63
        // still counts as on the way.
        EXPECT_LT(ys[off - 1], -63);
        EXPECT_GE(ys[off - 2], -63);
        EXPECT_EQ(m.hu(proc + 0x3F8), 180u);
        // The piece is set exactly on its line and both speeds are cleared, since any rest would
        // move it again at the next update.
        EXPECT_EQ(m.h(kPiece + 0x18), 140);
        EXPECT_EQ(m.w(kPiece + 0x10), 0u);
        EXPECT_EQ(m.w(kPiece + 0x0C), 0u);
        EXPECT_EQ(m.hu(kPiece + 0x50), 0x30u);
        EXPECT_EQ(m.w(kPiece + 0x08), 0x5199u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 24u);
        // Only index 0 makes these two calls, so a stack of several pieces shakes the view once.
        EXPECT_EQ(fakes().calls_of("func_80042934").size(), index == 0 ? 1u : 0u);
        EXPECT_EQ(fakes().calls_of("func_8002A750").size(), index == 0 ? 1u : 0u);
        EXPECT_EQ(fakes().names().back(), "func_8006D628");
    }
}

}  // namespace
