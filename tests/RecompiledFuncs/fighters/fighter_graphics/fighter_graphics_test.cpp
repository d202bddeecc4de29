// Graphics banks by process flags and the bank choice, the character flag
// 0x200, and the return to the standing script with its resume rule.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks how a fighter's graphics bank and script cursor follow from its character, its process
// flags and the bank choice. The tests write the tables and records into guest memory, call one
// function and read back the flag words, the cursor and the arguments the fakes received. The
// standing-script test also depends on a hand-written fake that moves the cursor, because the
// function under test works on from the script selected there.
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000FD74)
ZRV_FAKE(func_8000E13C)

constexpr uint32_t kBlock = 0x80380000;
constexpr uint32_t kScript = 0x80390100;

// Selects the standing script: the cursor goes to kScript.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    // The call is recorded as in the other fakes, but the cursor is written too. Without that
    // write the scan and the resume rule would have no new script to work from.
    fakes().enter("func_8000F910", rdram, ctx);
    zrv::mem_w(rdram, kBlock + 0x41C) = int32_t(kScript);
    fakes().leave("func_8000F910", ctx);
}

namespace {

constexpr uint32_t kOwner = 0x80390000;

class FighterGraphics : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kOwner;
        m.hu(kOwner + 0x38) = 5;
        // Character 5 selects the word at 4 * 5 = 20 in both bank tables.
        m.w(0x800A3660 + 20) = 0x800B1000;
        m.w(0x800A36E0 + 20) = 0x800B2000;
        // This is entry 27 of the first table, 0x800A3660 + 4 * 27, which process flag 0x800
        // selects whatever the fighter's own character is.
        m.w(0x800A36CC) = 0x800B3000;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FighterGraphics, CharacterFlag) {
    struct Case { uint16_t character; uint32_t before, after; };
    // Characters 0 and 10 clear 0x200, while 11 and 300 set it. The other bits must survive, as in
    // 0x40 becoming 0x240.
    const Case cases[] = {{10, 0x201, 0x1}, {11, 0x1, 0x201}, {0, 0x200, 0}, {300, 0x40, 0x240}};
    for (const Case& k : cases) {
        m.hu(kOwner + 0x38) = k.character;
        m.w(kOwner + 0x24) = k.before;
        c.call(func_8000F8D8, {kOwner});
        EXPECT_EQ(m.w(kOwner + 0x24), k.after) << k.character;
    }
}

TEST_F(FighterGraphics, BanksByFlagsAndChoice) {
    struct Case { uint16_t flags; uint32_t choice; bool chooses; uint32_t bank; uint32_t word_after; uint16_t flags_after; };
    // Without 0x20 no bank is set. With 0x20 and 0x800 the bank is fixed, so the choice is not
    // asked for. With 0x20 alone the choice decides: 0x4000 takes the second table and sets 0x40
    // in the fighter's word, other answers take the first table and clear it, and 0x20 is used up.
    const Case cases[] = {
        {0x0000, 0, false, 0, 0x140, 0x0000},           // nothing to do
        {0x0800, 0, false, 0, 0x140, 0x0800},
        {0x0820, 0, false, 0x800B3000, 0x140, 0x0820},  // flag bank, 0x20 kept
        {0x0021, 0x4000, true, 0x800B2000, 0x140, 0x0001},
        {0x0021, 0, true, 0x800B1000, 0x100, 0x0001},
        {0x0020, 0x8000, true, 0x800B1000, 0x100, 0x0000},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8000FD74", {k.choice});
        m.hu(kBlock + 0x3FA) = k.flags;
        // Bit 0x40 starts out opposite to what the choice should leave, so both the setting and
        // the clearing are visible.
        m.w(kOwner + 0x24) = 0x140 & ~(k.choice == 0x4000 ? 0x40u : 0u);
        c.call(func_8000F9B0);
        EXPECT_EQ(fakes().calls_of("func_8000FD74").size(), k.chooses ? 1u : 0u) << k.flags;
        auto banks = fakes().calls_of("func_8006D5DC");
        ASSERT_EQ(banks.size(), k.bank ? 1u : 0u) << k.flags;
        if (k.bank) {
            EXPECT_EQ(banks[0].a[0], k.bank);
            EXPECT_EQ(banks[0].a[1], kOwner);
        }
        EXPECT_EQ(m.w(kOwner + 0x24), k.word_after) << k.flags << " " << k.choice;
        EXPECT_EQ(m.hu(kBlock + 0x3FA), k.flags_after) << k.flags << " " << k.choice;
    }
}

TEST_F(FighterGraphics, StandingScriptResumesInsideTheScan) {
    // 8 value offset | 0x300 frame | 5 frame | 1 offset
    const uint32_t words[] = {8, 3, 0x40, 0x300, 5, 0x310, 1, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        m.w(kScript + 4 * i) = words[i];
    }
    // This table has one byte per character, so character 5 is at +5 without scaling.
    m.bu(0x800A3790 + 5) = 6;
    const uint32_t end = kScript + 24;
    struct Case { uint32_t old, cursor; };
    // The old cursor is kept from the script's first word up to and including its end word. One
    // word outside either limit falls back to the start.
    const Case cases[] = {{kScript + 12, kScript + 12}, {end, end}, {kScript, kScript},
                          {end + 4, kScript}, {kScript - 4, kScript}};
    for (const Case& k : cases) {
        fakes().reset();
        m.w(kBlock + 0x41C) = k.old;
        c.call(func_8000FAC0);
        EXPECT_EQ(m.hu(kBlock + 0x3F6), 771u);
        // The old cursor has to be saved before the script is selected, since the selection
        // overwrites it.
        EXPECT_EQ(m.w(kBlock + 0x434), k.old);
        EXPECT_EQ(m.w(kBlock + 0x43C), end);
        EXPECT_EQ(m.w(kBlock + 0x41C), k.cursor) << std::hex << k.old;
        auto select = fakes().calls_of("func_8000F910").at(0);
        EXPECT_EQ(select.a[0], 0u);
        EXPECT_EQ(select.a[1], 0u);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 6u);
    }
    // The scan also stops on the end word.
    m.w(kScript + 12) = 0;
    // Zero lies below the script, so this old cursor cannot be resumed either.
    m.w(kBlock + 0x41C) = 0;
    c.call(func_8000FAC0);
    EXPECT_EQ(m.w(kBlock + 0x43C), kScript + 12);
}

}  // namespace
