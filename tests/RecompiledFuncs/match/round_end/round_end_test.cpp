// The end of a round: mode 5, the fight's processes and objects ended, then
// the winner's name or the draw text, the waits and the full-energy effect.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the round-end routine once for each pair of energies and compares the full sequence of
// faked calls, so order matters as much as arguments. Scripted return values steer two branches:
// whether a round process is found, and which text address the name lookup gives. The energies
// choose between name and draw text, the length of the wait and the closing effect.
ZRV_FAKE(func_80003BA0)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80010640)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_800054A8)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

class RoundEnd : public testing::Test {
protected:
    void SetUp() override { fakes().reset(); }
    GameMemory m;
    Caller c{m};
};

TEST_F(RoundEnd, EndsTheFightThenShowsTheResult) {
    struct Case { int16_t e1, e2; uint32_t round_process; uint32_t text, y, ticks; bool effect; };
    // The effect needs both a winner and an energy of 166: 166 against 20 has it, 100 against 20
    // does not, and 166 against 166 is a draw without it.
    const Case cases[] = {
        {166, 20, 0x80384000, 0x800C1000, 55, 64, true},
        {0, 166, 0, 0x800C1000, 55, 64, true},
        {100, 20, 0, 0x800C1000, 55, 64, false},
        {50, 50, 0x80384000, 0x800A3940, 63, 112, false},
        {166, 166, 0, 0x800A3940, 63, 112, false},
    };
    for (const Case& k : cases) {
        // Clears the recorded calls and ticks, since each case compares the whole list.
        fakes().reset();
        m.hu(0x80169924) = 1;
        m.hu(0x8016998C) = uint16_t(k.e1);
        m.hu(0x80169C60) = uint16_t(k.e2);
        fakes().script("func_8005A614", {k.round_process});
        fakes().script("func_80010640", {0x800C1000});
        c.call(func_80010160);
        EXPECT_EQ(m.hu(0x80169924), 5u);
        std::vector<std::string> want = {"func_80003BA0", "func_8005A614"};
        // The search returning 0 means there is no such process, and then the end call is skipped.
        if (k.round_process) {
            want.push_back("func_8005A570");
        }
        // Tag 2049 is also the one new texts receive, so the removals have to precede the print or
        // the result text would be removed with the old ones.
        want.insert(want.end(), 4, "func_8006D45C");
        if (k.e1 != k.e2) {
            want.push_back("func_80010640");
        }
        want.push_back("func_80004220");
        want.push_back("func_8005A88C");
        if (k.effect) {
            want.push_back("func_800054A8");
        }
        EXPECT_EQ(fakes().names(), want) << k.e1 << " " << k.e2;
        auto find = fakes().calls_of("func_8005A614").at(0);
        EXPECT_EQ(find.a[0], 284u);
        EXPECT_EQ(find.a[1], 0xFFFFu);
        if (k.round_process) {
            EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 284u);
        }
        auto objects = fakes().calls_of("func_8006D45C");
        const uint32_t kinds[] = {26, 27, 256, 2049};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(objects[i].a[0], kinds[i]);
            EXPECT_EQ(objects[i].a[1], 0xFFFFu);
        }
        auto text = fakes().calls_of("func_80004220").at(0);
        EXPECT_EQ(text.a[0], k.text);
        EXPECT_EQ(text.a[1], 160u);
        EXPECT_EQ(text.a[2], k.y);
        EXPECT_EQ(fakes().ticks, k.ticks);
        if (k.effect) {
            EXPECT_EQ(fakes().calls_of("func_800054A8").at(0).a[0], 114u);
        }
    }
}

}  // namespace
