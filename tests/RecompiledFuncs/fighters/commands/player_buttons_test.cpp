// The button tests of the command code and the cursor over the input rings.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kOther = 0x80392000;

class Buttons : public testing::Test {
protected:
    void SetUp() override {
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.w(addr::kProcessCurrent) = kProc;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Buttons, ExactSetAndOutsideSet) {
    const struct { uint32_t object; uint16_t held1, held2; uint32_t set1, set2; uint32_t exact, outside; } cases[] = {
        {kP1, 0x000F, 0, 12, 0, 0x8000, 1},       // bits 0x0003 do not count
        {kP1, 0x010C, 0, 12, 0, 0x8000, 1},       // nor the high byte
        {kP1, 0x0100, 0, 0x0100, 0, 0x4000, 1},   // a set outside 0x00FC never matches
        {kP1, 0x0000, 0, 0x0100, 0, 0x4000, 1},
        {kP1, 0x0004, 0, 12, 0, 0x4000, 1},       // part of the set
        {kP1, 0x0014, 0, 12, 0, 0x4000, 2},       // a button outside it
        {kP2, 0x0014, 0x0008, 0x14, 0x08, 0x8000, 1},
        {kOther, 0x0008, 0x0010, 0x10, 0x08, 0x8000, 1},  // player 2's buttons, player 1's set
    };
    for (const auto& k : cases) {
        m.hu(0x8014C376) = k.held1;
        m.hu(0x8014C374) = k.held2;
        EXPECT_EQ(c.call(func_8004EA64, {k.object, 0xFFFF0000u | k.set1, k.set2}), k.exact)
            << std::hex << k.object << " " << k.held1 << " " << k.set1;
        EXPECT_EQ(c.call(func_8004EAC4, {k.object, k.set1, k.set2}), k.outside) << std::hex << k.object;
    }
}

TEST_F(Buttons, CursorStepsBackBeforeItReads) {
    constexpr uint32_t kRing = 0x801699C8, kCursor = 0x80400000;
    for (uint32_t i = 1; i <= 20; ++i) {
        m.w(kRing + 4 * i) = 0x10000 * i + i;
    }
    const struct { uint32_t cursor, next; } cases[] = {{1, 20}, {2, 1}, {20, 19}};
    for (const auto& k : cases) {
        m.w(kCursor) = k.cursor;
        EXPECT_EQ(c.call(func_8004FF24, {kCursor, kRing}), 0x10000 * k.next + k.next);
        EXPECT_EQ(m.w(kCursor), k.next);
    }
    m.w(kCursor) = 1;
    m.w(kRing + 0x50) = 0xABCD1234;
    EXPECT_EQ(c.call(func_8004FF24, {kCursor, kRing}), 0xABCD1234u);
}

TEST_F(Buttons, RingsOfTheCurrentPlayer) {
    constexpr uint32_t kWord = 0x80400010;
    const struct { uint32_t owner; zrv_func_t* f; uint32_t ring; } cases[] = {
        {kP1, func_8004FF50, 0x801699C8}, {kP2, func_8004FF50, 0x80169CA0},
        {kP1, func_8004FF94, 0x80169A28}, {kOther, func_8004FF94, 0x80169D10}};
    for (const auto& k : cases) {
        m.w(kProc + 0x418) = k.owner;
        m.w(k.ring) = 7;
        m.w(kWord) = 0;
        EXPECT_EQ(c.call(k.f, {kWord}), 7u);
        EXPECT_EQ(m.w(kWord), k.ring);
    }
}

}  // namespace
