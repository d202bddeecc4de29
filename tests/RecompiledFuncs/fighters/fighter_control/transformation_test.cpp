// The transformation moves, the transformation, the graphics load that
// records the character, and the per-character restarts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the transformation functions in emulated guest memory, with the functions they call
// replaced by fakes that record their arguments. The fixture lays out one running process, its
// fighter and the two players' records. Each case then calls an entry and compares the memory and
// the recorded calls afterwards. A move passes through the transformation and the graphics load
// before ending in process_exec, so one run covers the whole chain. Memory and the fakes' record
// are shared by the cases of a test, so SetUp runs again before each new case.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000F6DC)
ZRV_FAKE(func_80005E94)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000D98C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOther = 0x80391000;

// The running process owns kOwn, and kOwn also stands in player 1's object word, so by default the
// code acts for player 1. A test switches to player 2 by putting a different address in that word,
// while player 2's word goes on naming kOther.
class Transformation : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.hu(kProc + 0x3FA) = 0x0A01;
        m.hu(kProc + 0x412) = 5;
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(addr::kPlayer2Object) = kOther;
        // The two players' halfwords hold different values (7 and 8, 0x55 and 0x66), so a read or
        // write on the wrong side shows up in the checks.
        m.hu(0x8016997C) = 7;
        m.hu(0x80169C20) = 8;
        m.hu(0x8016993C) = 0x55;
        m.hu(0x80169BE0) = 0x66;
        m.hu(0x80169F18) = 0;
        m.w(kOwn + 0x5C) = 0x80600000;
        m.w(kOwn + 0x24) = 0x25;
        m.h(kOwn + 0x18) = 165;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Transformation, RecordsThePreviousCharacterExceptFor22) {
    // Becoming 22 leaves the previous-character halfword alone, so player 1 keeps 0x55. Becoming
    // 31 or 30 first copies the old current character there, 7 for player 1 and 8 for player 2.
    const struct { bool player1; uint16_t into; uint16_t previous; } cases[] = {
        {true, 22, 0x55}, {true, 31, 7}, {true, 30, 7}, {false, 22, 0x66}, {false, 30, 8}};
    for (const auto& k : cases) {
        SetUp();
        if (!k.player1) {
            m.w(addr::kPlayer1Object) = 0x80392000;
        }
        EXPECT_EQ(c.run_to_exit(func_8003FA04, {k.into}), "process_exec");
        EXPECT_EQ(m.hu(k.player1 ? 0x8016993C : 0x80169BE0), k.previous) << k.into;
        EXPECT_EQ(m.hu(k.player1 ? 0x8016997C : 0x80169C20), k.into);
        // Player 2's fighter object is the one its word names.
        EXPECT_EQ(m.hu((k.player1 ? kOwn : kOther) + 0x38), k.into);
        EXPECT_EQ(m.hu(k.player1 ? 0x80169980 : 0x80169C50), k.into);  // recorded by the load
        // From 0x0A01 the bits 0x200 and 0x800 are cleared and bit 1 survives.
        EXPECT_EQ(m.hu(kProc + 0x3FA), 0x0001u);
        // The fighter's height, 165 at +0x18, is copied into the process.
        EXPECT_EQ(m.hu(kProc + 0x3F8), 165u);
        // Only bit 0x20 goes: 0x25 becomes 0x05.
        EXPECT_EQ(m.w(kOwn + 0x24), 0x05u);
        EXPECT_EQ(m.w(kProc + 0x08), 0x8003C45Cu);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
        EXPECT_EQ(m.hu(kProc + 0x412), 0u);
        EXPECT_EQ(fakes().ticks, 40u);
        const auto script = fakes().calls_of("func_8000D98C").at(0);
        EXPECT_EQ(script.a[0], 5u);
        EXPECT_EQ(script.a[1], 13u);
    }
}

TEST_F(Transformation, AlternativeColoursLoadThroughTheVariantLoader) {
    // Each player has its own byte in the flags, the low one for player 1 and the high one for
    // player 2. A bit in the other player's byte must not select the variant loader, hence the two
    // crossed cases with -1, which stands for the plain loader.
    const struct { bool player1; uint16_t flags; int variant; } cases[] = {
        {true, 0x0001, 0}, {false, 0x0100, 1}, {true, 0x0100, -1}, {false, 0x0001, -1}, {true, 0, -1}};
    for (const auto& k : cases) {
        SetUp();
        if (!k.player1) {
            m.w(addr::kPlayer1Object) = 0x80392000;
        }
        m.hu(0x80169F18) = k.flags;
        c.run_to_exit(func_8003FA04, {31});
        const auto variant = fakes().calls_of("func_8000F6DC");
        const auto plain = fakes().calls_of("func_80005E94");
        if (k.variant >= 0) {
            // The size is asserted first because indexing an empty call list would be undefined.
            ASSERT_EQ(variant.size(), 1u);
            EXPECT_EQ(variant[0].a[0], 31u);
            EXPECT_EQ(variant[0].a[1], uint32_t(k.variant));
            EXPECT_TRUE(plain.empty());
        } else {
            ASSERT_EQ(plain.size(), 1u) << k.flags;
            EXPECT_EQ(plain[0].a[0], 31u);
            EXPECT_EQ(plain[0].a[1], 0u);
            EXPECT_EQ(plain[0].a[2], 0x80600000u);
            EXPECT_TRUE(variant.empty());
        }
    }
}

TEST_F(Transformation, MovesPlayTheirSoundsAndWaitBeforeTransforming) {
    const struct { zrv_func_t* move; uint16_t into; size_t sounds; } cases[] = {
        {func_8003F944, 22, 2}, {func_8003F98C, 31, 1}, {func_8003F9C8, 30, 1}};
    for (const auto& k : cases) {
        SetUp();
        EXPECT_EQ(c.run_to_exit(k.move), "process_exec");
        EXPECT_EQ(m.hu(0x8016997C), k.into);
        const auto names = fakes().names();
        EXPECT_EQ(names.at(0), "func_8002A820");
        EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 30u);
        EXPECT_EQ(names.at(1), "func_800054A8");
        // The wait of 16 passes comes after the first sound and before the second, which only the
        // move into 22 has.
        EXPECT_EQ(names.at(2), "func_8005A88C");
        EXPECT_EQ(fakes().calls_of("func_8005A88C").at(0).a[0], 16u);
        const auto sounds = fakes().calls_of("func_800054A8");
        ASSERT_EQ(sounds.size(), k.sounds);
        EXPECT_EQ(sounds[0].a[0], 129u);
        EXPECT_EQ(sounds[0].a[1], 0u);
        if (k.sounds == 2) {
            EXPECT_EQ(names.at(3), "func_800054A8");
            EXPECT_EQ(sounds[1].a[0], 14u);
            EXPECT_EQ(sounds[1].a[1], 1u);
        }
    }
}

TEST_F(Transformation, LoadShiftsTheBufferForVariant3AndRecordsTheCharacter) {
    // The character is cut to 16 bits, so 0x10009 loads 9. Variant 3 moves the buffer at +0x5C up
    // by 0x800, and +0x58 then points 0x100 past the new start.
    c.call(func_8003FBDC, {0x10009, 3});
    EXPECT_EQ(m.w(kOwn + 0x5C), 0x80600800u);
    EXPECT_EQ(m.w(kOwn + 0x58), 0x80600900u);
    const auto load = fakes().calls_of("func_80005E94").at(0);
    EXPECT_EQ(load.a[0], 9u);
    EXPECT_EQ(load.a[1], 3u);
    EXPECT_EQ(load.a[2], 0x80600800u);
    EXPECT_EQ(load.a[3], 0u);
    EXPECT_EQ(m.hu(0x8016993A), 9u);
    EXPECT_EQ(m.hu(0x80169980), 9u);
    // The buffer word has been moved, so it is restored before checking that variant 0 leaves it
    // in place.
    SetUp();
    m.w(addr::kPlayer1Object) = 0x80392000;
    c.call(func_8003FBDC, {4, 0});
    EXPECT_EQ(m.w(kOwn + 0x5C), 0x80600000u);
    EXPECT_EQ(m.hu(0x80169BD8), 4u);
    EXPECT_EQ(m.hu(0x80169C50), 4u);
}

TEST_F(Transformation, PerCharacterRestartsReadTheirTables) {
    // The tables hold one word per character. Character 29 reads 0x800A7E60 + 4 * 29 = 0x800A7ED4,
    // the last word before the second table begins at 0x800A7ED8.
    const struct { zrv_func_t* f; uint32_t table; uint16_t character; } cases[] = {
        {func_8003FF30, 0x800A7E60, 0}, {func_8003FF30, 0x800A7E60, 29}, {func_8003FF90, 0x800A7ED8, 31}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x38) = k.character;
        m.w(k.table + 4 * k.character) = 0x80777000 + k.character;
        EXPECT_EQ(c.run_to_exit(k.f), "process_exec");
        EXPECT_EQ(m.w(kProc + 0x08), 0x80777000u + k.character);
        EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
    }
}

}  // namespace
