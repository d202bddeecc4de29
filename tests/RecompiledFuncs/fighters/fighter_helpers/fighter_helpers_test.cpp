// Fighter helpers: flag 1, floor level, sequence, move set-ups by facing,
// the bank choice, the winner's character and name, and the six slot
// entries.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the small fighter helpers one at a time on a process and a fighter built in guest memory.
// Most cases check a table lookup by character or a decision on a flag bit, through the return
// value or the words written back. The tests about the winner also need both players' records,
// which write_players fills in. Only the bank set-up and the slot function are faked, so the other
// helpers run their own code.
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8001559C)

namespace {

constexpr uint32_t kBlock = 0x80380000;
constexpr uint32_t kFighter = 0x80390000;
constexpr uint32_t kP1 = 0x80391000, kP2 = 0x80392000, kProc1 = 0x80384000, kProc2 = 0x80385000;

class Fighter : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kFighter;
        // Character 4 fixes the table offsets in the tests below: 8 for halfwords and 16 for words
        // or pairs of halfwords.
        m.h(kFighter + 0x38) = 4;
    }
    // Both players' fighters and processes.
    void write_players() {
        m.w(0x8016994C) = kP1;
        m.w(0x80169BF4) = kP2;
        m.w(0x80169958) = kProc1;
        m.w(0x80169C08) = kProc2;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Fighter, FloorAndSequence) {
    m.h(0x802576CE) = 200;
    m.h(0x800A3620 + 8) = 35;
    c.call(func_8000F978);
    // The floor is the stage's 200 less the character's 35.
    EXPECT_EQ(m.h(kFighter + 0x18), 165);
    m.w(0x800A38B0 + 16) = 0x800B0000;
    m.hu(kBlock + 0x3FA) = 0x100;
    c.call(func_8000FD28);
    auto call = fakes().calls_of("func_8006D5DC").at(0);
    EXPECT_EQ(call.a[0], 0x800B0000u);
    EXPECT_EQ(call.a[1], kFighter);
    // Starting the sequence adds 0x20 and keeps the 0x100 already there.
    EXPECT_EQ(m.hu(kBlock + 0x3FA), 0x120u);
}

TEST_F(Fighter, MovesBySideAndFacing) {
    m.h(0x800A37B0 + 16) = 7;
    m.h(0x800A37B0 + 18) = 3;
    m.h(0x800A3830 + 16) = 9;
    m.h(0x800A3830 + 18) = -2;
    struct Case { zrv_func_t* f; uint16_t facing; int32_t first, speed, kind; };
    // The speed is 16 times the pair's second halfword, and facing bit 0x10 turns its sign. The
    // second function works the other way round: -2 gives +32 with the bit clear and -32 with it
    // set.
    const Case cases[] = {{func_8000FBF8, 0, 7, 48, 1}, {func_8000FBF8, 0x10, 7, -48, 1},
                          {func_8000FC90, 0, 9, 32, 2}, {func_8000FC90, 0x10, 9, -32, 2}};
    for (const Case& k : cases) {
        m.hu(kFighter + 0x50) = k.facing;
        EXPECT_EQ(int32_t(c.call(k.f)), k.kind);
        EXPECT_EQ(int32_t(m.w(kBlock + 0x420)), k.first);
        EXPECT_EQ(int32_t(m.w(kBlock + 0x424)), k.speed) << k.facing;
        EXPECT_EQ(int32_t(m.w(kBlock + 0x428)), k.kind);
    }
    // Tests that replace these functions get a fixed answer from the kit, which has to agree with
    // the kinds returned above.
    EXPECT_EQ(fixed_result("func_8000FBF8")->v0, 1u) << "the fakes' answer";
    EXPECT_EQ(fixed_result("func_8000FC90")->v0, 2u) << "the fakes' answer";
}

TEST_F(Fighter, WinnersCharacter) {
    write_players();
    m.h(kP1 + 0x38) = 3;
    m.h(kP2 + 0x38) = 8;
    struct Case { int16_t side; uint16_t flags1, flags2; uint32_t v0; };
    // Side 1 takes player 1, and both 2 and 0 take player 2. On the winner's own process 0x200
    // gives 12 and 0x800 gives 27; the last two cases set these flags on the loser, where they
    // must have no effect.
    const Case cases[] = {{1, 0, 0, 3},     {2, 0, 0, 8},     {0, 0, 0, 8},        {1, 0x200, 0, 12},
                          {1, 0x800, 0, 27}, {2, 0, 0x800, 27}, {1, 0, 0x200, 3}, {2, 0xA00, 0, 8}};
    for (const Case& k : cases) {
        m.h(0x802576A8) = k.side;
        m.hu(kProc1 + 0x3FA) = k.flags1;
        m.hu(kProc2 + 0x3FA) = k.flags2;
        EXPECT_EQ(c.call(func_800106B8), k.v0) << k.side << " " << k.flags1 << " " << k.flags2;
    }
}

TEST_F(Fighter, FlagOneBySwitch) {
    struct Case { uint32_t a0, before, after; };
    // Only the low halfword counts, so 0x10000 clears the flag like 0. The value 2 must not clear
    // it, which a test of bit 0 alone would do.
    const Case cases[] = {{1, 0x40, 0x41}, {0x10000, 0x41, 0x40}, {0xFFFF, 0x200, 0x201}, {0, 0x1, 0}, {2, 0x1, 0x1}};
    for (const Case& k : cases) {
        m.w(kFighter + 0x24) = k.before;
        c.call(func_8000F880, {k.a0});
        EXPECT_EQ(m.w(kFighter + 0x24), k.after) << std::hex << k.a0;
    }
}

// The other bank only against an opponent of the same character that does
// not show it already.
TEST_F(Fighter, BankChoiceKeepsEqualCharactersApart) {
    constexpr uint32_t kOpponent = 0x80393000;
    constexpr uint32_t kModOpponent = 0x81000200;  // an object in mod memory
    // Adding the character's offset 0x38 gives 0x9FFFFFFC, so this object can still be read.
    constexpr uint32_t kLastOpponent = 0x9FFFFFC4;  // its character in the memory's last word
    struct Case { uint32_t opponent; int16_t character; uint32_t flags; uint32_t v0; };
    const Case cases[] = {{kOpponent, 4, 0, 0x4000},    {kOpponent, 4, 0x40, 0x8000}, {kOpponent, 4, 0x201, 0x4000},
                          {kOpponent, 5, 0, 0x8000},    {kOpponent, 5, 0x40, 0x8000}, {0, 4, 0, 0x8000},
                          {kModOpponent, 4, 0, 0x4000}, {kModOpponent, 4, 0x40, 0x8000},
                          {3, 4, 0, 0x8000}, {0xA0000000, 4, 0, 0x8000},  // words left in the record: no opponent
                          {kLastOpponent, 4, 0, 0x4000}, {0x9FFFFFD0, 4, 0, 0x8000},  // its character past the memory
                          {0x9FFFFFC5, 4, 0, 0x8000}};  // its character's halfword ends past the memory
    for (const Case& k : cases) {
        m.w(kBlock + 0x3BC) = k.opponent;
        // Each readable object gets the case's values, so only the opponent word decides which one
        // is used. The unusable words have to be rejected before anything is read through them.
        for (uint32_t o : {kOpponent, kModOpponent, kLastOpponent}) {
            m.h(o + 0x38) = k.character;
            m.w(o + 0x24) = k.flags;
        }
        EXPECT_EQ(c.call(func_8000FD74), k.v0) << k.opponent << " " << k.character << " " << k.flags;
    }
}

// The winner's page: row 0 (pages 0-31) in most modes, row 1 in mode 11.
TEST_F(Fighter, WinnersTextByModeAndCharacter) {
    write_players();
    m.h(kP1 + 0x38) = 3;
    m.h(kP2 + 0x38) = 31;
    for (uint32_t n = 0; n < 64; ++n) {
        // Every entry holds its own index, so a wrong result shows which entry was read.
        m.w(0x800B4CD8 + 4 * n) = 0x800C0000 + n;
    }
    struct Case { int16_t side; uint16_t mode; uint16_t flags2; uint32_t v0; };
    // The index is 32 * row + character. In mode 11 character 3 reads 35 = 0x23, and flag 0x800
    // replaces 31 with 27, giving 59 = 0x3B. The replacement applies in the other row as well,
    // where 0x200 gives 12.
    const Case cases[] = {{1, 5, 0, 0x800C0003},  {2, 5, 0, 0x800C001F},     {1, 11, 0, 0x800C0023},
                          {2, 11, 0, 0x800C003F}, {2, 11, 0x800, 0x800C003B}, {2, 0, 0x200, 0x800C000C}};
    for (const Case& k : cases) {
        m.h(0x802576A8) = k.side;
        m.hu(0x80169924) = k.mode;
        m.hu(kProc2 + 0x3FA) = k.flags2;
        EXPECT_EQ(c.call(func_80010640), k.v0) << k.side << " " << k.mode << " " << k.flags2;
    }
}

TEST_F(Fighter, SlotEntries) {
    zrv_func_t* entries[] = {func_80014AE8, func_80014B20, func_80014B58, func_80014B90, func_80014BC8, func_80014C00};
    for (zrv_func_t* e : entries) {
        // The nines show that an entry ignores its arguments and passes on its slot number, the
        // fixed address and two zeros.
        c.call(e, {9, 9, 9, 9});
    }
    auto calls = fakes().calls_of("func_8001559C");
    ASSERT_EQ(calls.size(), 6u);
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(calls[k].a[0], k);
        EXPECT_EQ(calls[k].a[1], 0x80169A88u);
        EXPECT_EQ(calls[k].a[2], 0u);
        EXPECT_EQ(calls[k].a[3], 0u);
    }
}

}  // namespace
