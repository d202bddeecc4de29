// Both sides set up in the order of the random word, each with its data,
// fighter and main process; the opening arrangement by round and result
// choice; the object builders and the palette by character.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8000F52C)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_80005E94)

namespace {

constexpr uint32_t kFighter1 = 0x80391000, kFighter2 = 0x80392000;
constexpr uint32_t kProc1 = 0x80384000, kProc2 = 0x80385000;

class FightSetup : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.hu(0x8016997C) = 4;
        m.hu(0x80169C20) = 12;
        m.hu(0x8015D610) = 2;  // no opening
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FightSetup, SidesInTheOrderOfTheRandomWord) {
    struct Case { uint32_t random; uint16_t state1, state2; };
    const Case cases[] = {{0x7FFFFFFF, 1, 0}, {0x80000000, 0, 1}, {0, 1, 1}};
    for (const Case& k : cases) {
        fakes().reset();
        const bool second_first = int32_t(k.random) < 0;
        fakes().script("func_8006E454", {k.random});
        fakes().script("func_8000F52C", second_first ? std::initializer_list<uint32_t>{0x802C0000, 0x802B5B80}
                                                     : std::initializer_list<uint32_t>{0x802B5B80, 0x802C0000});
        fakes().script("func_80001208", second_first ? std::initializer_list<uint32_t>{kFighter2, kFighter1}
                                                     : std::initializer_list<uint32_t>{kFighter1, kFighter2});
        fakes().script("func_8005A380", second_first ? std::initializer_list<uint32_t>{kProc2, kProc1}
                                                     : std::initializer_list<uint32_t>{kProc1, kProc2});
        m.hu(0x80169938) = k.state1;
        m.hu(0x80169BD0) = k.state2;
        c.call(func_8000E7D4);
        const std::vector<std::string> side = {"func_8000F52C", "func_80001208", "func_8000F8D8", "func_8005A380",
                                               "func_8000126C"};
        std::vector<std::string> want = {"func_8006E454"};
        want.insert(want.end(), side.begin(), side.end());
        want.insert(want.end(), side.begin(), side.end());
        EXPECT_EQ(fakes().names(), want);
        auto loads = fakes().calls_of("func_8000F52C");
        auto starts = fakes().calls_of("func_8005A380");
        auto links = fakes().calls_of("func_8000126C");
        const int p1 = second_first ? 1 : 0, p2 = 1 - p1;
        EXPECT_EQ(loads[p1].a[0], 4u);
        EXPECT_EQ(loads[p1].a[1], 0u);
        EXPECT_EQ(loads[p2].a[0], 12u);
        EXPECT_EQ(loads[p2].a[1], 1u);
        EXPECT_EQ(starts[p1].a[0], 1u);
        EXPECT_EQ(starts[p1].a[1], k.state1 == 1 ? 0x8003C010u : 0x8005DD70u);
        EXPECT_EQ(starts[p2].a[0], 2u);
        EXPECT_EQ(starts[p2].a[1], k.state2 == 1 ? 0x8003C010u : 0x8005DD70u);
        EXPECT_EQ(links[p1].a[0], kFighter1);
        EXPECT_EQ(links[p2].a[0], kFighter2);
        EXPECT_EQ(links[p1].a[1], 0x80156A70u);
        EXPECT_EQ(m.w(0x8016994C), kFighter1);
        EXPECT_EQ(m.w(0x80169BF4), kFighter2);
        EXPECT_EQ(m.w(0x80169958), kProc1);
        EXPECT_EQ(m.w(0x80169C08), kProc2);
        EXPECT_EQ(m.w(kProc1 + 0x418), kFighter1);
        EXPECT_EQ(m.w(kProc2 + 0x418), kFighter2);
        EXPECT_EQ(m.hu(kFighter1 + 0x38), 4u);
        EXPECT_EQ(m.hu(kFighter2 + 0x38), 12u);
        EXPECT_EQ(m.w(kFighter1 + 0x5C), 0x802B5B80u);
        EXPECT_EQ(m.w(kFighter2 + 0x5C), 0x802C0000u);
        EXPECT_EQ(m.w(kFighter1 + 0x58), 0x802B5C80u);
        EXPECT_EQ(m.w(kFighter2 + 0x58), 0x802C0100u);
        // Each process has its player's input halfword and the other side.
        EXPECT_EQ(m.w(kProc1 + 0x3B8), 0x8014C376u);
        EXPECT_EQ(m.w(kProc2 + 0x3B8), 0x8014C374u);
        EXPECT_EQ(m.w(kProc1 + 0x3BC), kFighter2);
        EXPECT_EQ(m.w(kProc1 + 0x3C0), kProc2);
        EXPECT_EQ(m.w(kProc2 + 0x3BC), kFighter1);
        EXPECT_EQ(m.w(kProc2 + 0x3C0), kProc1);
    }
}

TEST_F(FightSetup, NoFighterIsNotLinked) {
    fakes().script("func_8005A380", {kProc1});
    c.call(func_8000EE04);
    EXPECT_TRUE(fakes().calls_of("func_8000126C").empty());
    EXPECT_TRUE(fakes().calls_of("func_8000F8D8").empty());
    EXPECT_EQ(m.w(kProc1 + 0x418), 0u);
}

TEST_F(FightSetup, OpeningByRoundAndResultChoice) {
    struct Case { uint16_t round, result; std::vector<uint32_t> entries; };
    const Case cases[] = {{0, 2, {}}, {1, 2, {}}, {0, 0, {0x8005CAD4, 0x8005CAB0}}, {0, 1, {0x8005CAD4, 0x8005CAB0}},
                          {1, 0, {0x8005CAD4}}, {2, 1, {0x8005CAB0}}, {1, 3, {0x8005CAB0}}};
    constexpr uint32_t kFigure1 = 0x80386000, kFigure2 = 0x80387000;
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8005A380", {kFigure1, kFigure2});
        // The new processes come with the creator's owner, which is no figure.
        m.w(kFigure1 + 0x418) = kFighter1;
        m.w(kFigure2 + 0x418) = kFighter1;
        m.hu(0x80169922) = k.round;
        m.hu(0x8015D610) = k.result;
        c.call(func_8000E870);
        auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), k.entries.size()) << k.round << " " << k.result;
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(starts[i].a[0], k.entries[i] == 0x8005CAD4 ? 41u : 40u);
            EXPECT_EQ(starts[i].a[1], k.entries[i]);
            EXPECT_EQ(m.w((i == 0 ? kFigure1 : kFigure2) + 0x418), 0u);
        }
    }
}

// A portrait is the fighter of character a0 at (a1, a2), built from its
// data loaded into the second player's area, and it becomes the current
// process's own object; without a free object v0 is 0 and the process
// keeps its object.
TEST_F(FightSetup, APortraitIsTheCharactersFighterFromTheSecondPlayersArea) {
    constexpr uint32_t kProc = 0x80380000, kOld = 0x80390000, kPortrait = 0x80393000;
    constexpr uint32_t kArea = 0x80326060, kAnimation = kArea + 0x100;
    m.w(addr::kProcessCurrent) = kProc;
    m.w(kProc + 0x418) = kOld;
    // The loader fills the area with the character's data: the standing
    // script at +0x200 of the animation data starts with the frame
    // reference at +0x300 of it.
    fakes().on("func_80005E94", [&](uint8_t*, zrv_context* ctx) {
        m.w(uint32_t(ctx->r6) + 0x100) = 0x200;
        m.w(uint32_t(ctx->r6) + 0x300) = 0x300;
    });
    fakes().script("func_80001208", {kPortrait, 0});
    EXPECT_EQ(c.call(func_8000EC54, {7, 100, 0xFFFFFFF0}), kPortrait);
    const auto load = fakes().calls_of("func_80005E94");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].a[0], 7u);
    EXPECT_EQ(load[0].a[1], 0u);
    EXPECT_EQ(load[0].a[2], kArea);
    EXPECT_EQ(load[0].a[3], 0u);
    EXPECT_EQ(fakes().names().front(), "func_80005E94");
    EXPECT_EQ(m.w(kProc + 0x418), kPortrait);
    EXPECT_EQ(m.hu(kPortrait + 0x38), 7u);
    EXPECT_EQ(int16_t(m.hu(kPortrait + 0x14)), 100);
    EXPECT_EQ(int16_t(m.hu(kPortrait + 0x18)), -16);
    EXPECT_EQ(m.w(kPortrait + 0x5C), kArea);
    EXPECT_EQ(m.w(kPortrait + 0x58), kAnimation);
    EXPECT_EQ(m.w(kPortrait + 0x3C), kPortrait + 0x60);
    ASSERT_EQ(fakes().calls_of("func_8000D2A4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000D2A4")[0].a[1], kAnimation + 0x300);
    m.w(kProc + 0x418) = kOld;
    EXPECT_EQ(c.call(func_8000EC54, {7, 1, 2}), 0u);
    EXPECT_EQ(m.w(kProc + 0x418), kOld);
}

TEST_F(FightSetup, ObjectBuilders) {
    // The block's animation data from +0x100: the standing script (at
    // +0x200 of it) starts with the frame reference at +0x300 of it, shown
    // as the script interpreter shows it, in the object's own record
    // (+0x60), so the block is never written; a script that starts with a
    // control word leaves the object without a frame.
    constexpr uint32_t kBlock = 0x802B5B80, kAnimation = kBlock + 0x100;
    m.w(kAnimation) = 0x200;
    m.w(kAnimation + 0x200) = 0x300;
    fakes().script("func_80001208", {0x80394000, 0x80395000});
    EXPECT_EQ(c.call(func_8000ED20, {11, 0, kBlock}), 0x80394000u);
    EXPECT_EQ(fakes().calls_of("func_8000F8D8").at(0).a[0], 0x80394000u);
    EXPECT_EQ(m.w(0x80394000 + 0x5C), kBlock);
    EXPECT_EQ(m.w(0x80394000 + 0x58), kAnimation);
    EXPECT_EQ(m.w(0x80394000 + 0x3C), 0x80394000u + 0x60);
    EXPECT_EQ(m.w(0x80394000 + 0x24) & 0x2, 0x2u);
    ASSERT_EQ(fakes().calls_of("func_8000D2A4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000D2A4").at(0).a[0], 0x80394000u);
    EXPECT_EQ(fakes().calls_of("func_8000D2A4").at(0).a[1], kAnimation + 0x300);
    m.w(kAnimation + 0x200) = 1;
    EXPECT_EQ(c.call(func_8000ED20, {11, 0, 0x802B5B80}), 0x80395000u);
    EXPECT_EQ(m.w(0x80395000 + 0x3C), 0u);
    EXPECT_EQ(fakes().calls_of("func_8000D2A4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000F8D8").at(1).a[0], 0x80395000u);
}

TEST_F(FightSetup, PaletteByCharacter) {
    constexpr uint32_t kBlock = 0x80380000, kOwner = 0x80390000;
    m.w(addr::kProcessCurrent) = kBlock;
    m.w(kBlock + 0x418) = kOwner;
    m.hu(kOwner + 0x38) = 3;
    m.w(0x800A4000 + 12) = 0x800B5000;
    fakes().script("func_80002AD8", {17});
    c.call(func_8000F098, {0x800A4000});
    EXPECT_EQ(fakes().calls_of("func_80002AD8").at(0).a[0], 0x800B5000u);
    EXPECT_EQ(m.hu(kOwner + 0x40), 17u);
}

}  // namespace
