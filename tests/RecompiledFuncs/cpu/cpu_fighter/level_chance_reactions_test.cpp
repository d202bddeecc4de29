// The reactions gated by a level chance, on the real generator: each
// path's end and the numbers it draws, the decline of a failed draw, the
// special response without a draw from level 3, and the random limit.
#include <set>

#include "reactions_fixture.h"
#include "zrv/overlays.h"

using namespace reactions;

namespace {

// Runs reactions that depend on a chance looked up by level, and checks where each one ends and
// how many random draws it takes. Filling a chance table with 1000 or 0 makes the draw a sure
// success or failure, so the path is then settled by distance, level and character. The fixture is
// set up again by hand between cases, because a run leaves its marks in game memory and in the
// call log. The last two tests vary the seed, to reach both picks of a move and the spread of a
// random limit.
constexpr uint32_t kSlotChance = 0x800A98CC;
constexpr uint32_t kAnswerChance = 0x800A9BBC;
constexpr uint32_t kStepInChance = 0x800A9070;
constexpr uint32_t kCloseChance = 0x800A9B68;
constexpr uint32_t kAlternative = 0x800A9BD0;
constexpr uint32_t kSpecial = 0x80411000;

class LevelChance : public Reactions {
protected:
    void SetUp() override {
        // The base set-up comes first, because the values below are laid over the fighters it
        // prepares.
        Reactions::SetUp();
        m.hu(kB + fighter::kActionCode) = 0;  // short waits end after a frame
        zrv::overlays::add_loaded_function(int32_t(kSpecial), [](uint8_t* rdram, zrv_context* ctx) {
            fakes().enter("special", rdram, ctx);
            fakes().leave("special", ctx);
        });
        // Each of the 32 entries gets the same routine, so the special response is found whichever
        // character is set.
        for (uint32_t ch = 0; ch < 32; ++ch) m.w(0x800A9A7C + 4 * ch) = kSpecial;
    }
};

TEST_F(LevelChance, AFailedDrawDeclines) {
    const struct {
        zrv_func_t* routine;
        uint32_t table;
    } table[] = {
        {func_80063D84, kSlotChance},   {func_80063DF8, kSlotChance},   {func_800648B0, kAnswerChance},
        {func_80064D6C, kAnswerChance}, {func_80064E30, kAnswerChance}, {func_80064F0C, kAnswerChance},
        {func_80065094, kAnswerChance}, {func_80066334, kAlternative},  {func_800664B8, kAlternative},
        {func_80067884, kAlternative},  {func_80063954, kSlotChance},
    };
    for (const auto& t : table) {
        SetUp();
        // Level 2 keeps the special response behind a draw; from level 3 func_80066334 would run
        // it without one and there would be no failure to see.
        m.h(kLevel) = 2;
        chances(t.table, 0);
        EXPECT_EQ(draws([&] { c.call(t.routine); }), 1);
        EXPECT_TRUE(declined());
        // An empty log means that a failed draw leads to no wait, walk or other faked call before
        // the decline.
        EXPECT_TRUE(fakes().calls.empty()) << "nothing but the draw";
    }
}

TEST_F(LevelChance, PathsAndTheirDraws) {
    // Distances come in pairs on either side of a limit, as 88 and 89 or 152 and 153, so a limit
    // moved by one changes an expected end. Where both sides end alike, as at 191 and 192 for
    // func_80065094, the difference lies on the way there. Two draws mean that a passed chance is
    // followed by a second random choice.
    struct Case {
        zrv_func_t* routine;
        int16_t dx;
        int16_t level;
        uint16_t chance;
        std::string end;
        int draws;
    } cases[] = {
        {func_80063D84, 10, 3, 1000, "returned", 1},
        {func_80063DF8, 10, 3, 1000, "func_8005F478", 2},
        {func_800648B0, 88, 3, 1000, "func_8005F11C", 1},
        {func_800648B0, 89, 3, 1000, "exec 8005E614", 1},
        {func_80064D6C, 152, 3, 1000, "func_80060520", 1},
        {func_80064D6C, 153, 3, 1000, "func_800612B0", 1},
        {func_80064E30, 88, 3, 1000, "func_8005F11C", 1},
        {func_80064E30, 89, 3, 1000, "func_8005F4C8", 1},
        {func_80064F0C, 191, 3, 1000, "func_8005F4C8", 1},
        {func_80064F0C, 192, 3, 1000, "func_80061204", 1},
        {func_80065094, 191, 3, 1000, "func_80060520", 1},
        {func_80065094, 192, 3, 1000, "func_80060520", 1},
        {func_8006527C, 139, 3, 0, "func_800601F4", 0},
        {func_8006527C, 193, 3, 0, "func_8005F31C", 0},
        {func_8006527C, 150, 3, 0, "func_80068628", 0},
        {func_80066334, 10, 3, 0, "returned", 0},
        {func_80066334, 10, 2, 1000, "returned", 1},
        {func_800664B8, 90, 5, 1000, "func_800603B4", 1},
        {func_800664B8, 89, 4, 1000, "exec 800603B4", 1},
        {func_800664B8, 89, 5, 1000, "exec 800606E4", 1},
        {func_80066CC4, 10, 3, 0, "func_80068628", 1},
        {func_80066CC4, 10, 3, 1000, "func_80068628", 2},
        {func_800675C0, 10, 3, 0, "exec 80061204", 1},
        {func_800675C0, 58, 3, 1000, "exec 800601F4", 1},
        {func_800675C0, 59, 3, 1000, "exec 80061204", 1},
        {func_80067884, 129, 3, 1000, "exec 8005F4C8", 1},
        {func_80067884, 101, 3, 1000, "exec 8006069C", 1},
        {func_80067884, 128, 3, 1000, "exec 8005F4C8", 1},
        {func_80067884, 102, 3, 1000, "exec 8005F4C8", 1},
    };
    for (const Case& k : cases) {
        SetUp();
        at(k.dx);
        m.h(kLevel) = k.level;
        // The five tables get the same chance, so a case need not say which of them its reaction
        // reads.
        for (uint32_t t : {kSlotChance, kAnswerChance, kStepInChance, kCloseChance, kAlternative}) chances(t, k.chance);
        std::string end;
        // The count is taken around the whole run, so draws made after the chance, up to the final
        // hand-over, are included.
        EXPECT_EQ(draws([&] { end = ends(k.routine); }), k.draws) << end << " " << k.dx;
        EXPECT_EQ(end, k.end) << k.dx << " " << k.level;
    }
}

TEST_F(LevelChance, TheWaitsAndMovesOnTheWay) {
    // Gives an empty record when the call is missing, so the argument checks fail plainly and do
    // not index an empty list.
    auto only = [](const std::string& name) {
        const auto calls = fakes().calls_of(name);
        EXPECT_EQ(calls.size(), 1u) << name;
        return calls.empty() ? FakeCall{} : calls[0];
    };
    chances(kAlternative, 1000);
    at(128);
    ends(func_80067884);
    EXPECT_EQ(only("func_8005FC5C").a[0], 64u);
    // The second argument is the address of the test that may end the walk before its 64 frames
    // are up.
    EXPECT_EQ(only("func_8005FC5C").a[1], 0x800679E4u);
    SetUp();
    chances(kAlternative, 1000);
    at(30);
    ends(func_800664B8);
    EXPECT_EQ(only("func_8005FE30").a[0], 80u);
    EXPECT_EQ(only("func_8005FE30").a[1], 0x80061740u);
    SetUp();
    chances(kAnswerChance, 1000);
    at(191);
    ends(func_80065094);
    // At 191 the fighter first walks until it is within 166, a step that the end name in the path
    // table does not show.
    EXPECT_EQ(only("func_8005EC4C").a[1], 166u);
    SetUp();
    at(139);
    ends(func_8006527C);
    EXPECT_EQ(only("func_8005EC4C").a[0], 64u);
    EXPECT_EQ(only("func_8005EC4C").a[1], 51u);
    // The special response runs and returns, and so does the reaction.
    SetUp();
    character(9);
    m.w(0x800A9A7C + 4 * 9) = kSpecial;
    c.call(func_80066334);
    EXPECT_EQ(fakes().calls_of("special").size(), 1u);
    EXPECT_TRUE(untouched());
    // The dispatch list hands over before the ladder.
    SetUp();
    chances(kAnswerChance, 1000);
    character(6);
    // One entry for character 6, with its routine 4 bytes further on. Without a match the same
    // reaction would go on to its choice by distance and end in func_80060520.
    m.h(0x800A99A4) = 6;
    m.w(0x800A99A8) = 0x80412000;
    EXPECT_EQ(ends(func_80065094), "exec 80412000");
}

TEST_F(LevelChance, TheStepInPicksSlot8OnBit23) {
    std::set<uint32_t> seen;
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetUp();
        chances(kStepInChance, 1000);
        // Slots 4 and 8 of the move list, at 4 bytes a slot, get different addresses so that the
        // logged argument tells which was picked.
        m.w(kMoveList + 16) = 0x80395004;
        m.w(kMoveList + 32) = 0x80395008;
        // Seeding comes after SetUp so that this seed is the one in force for the run.
        c.call(func_8006E384, {seed, 3});
        EXPECT_EQ(run(func_80066CC4), "func_80068628");
        const uint32_t move = fakes().calls_of("func_8003E620").at(0).a[0];
        // The random word still holds the draw that made the choice, so its bit 23 can be compared
        // with the move: set means slot 8, clear means slot 4.
        EXPECT_EQ(move, (m.w(addr::kRandomWord) & 0x800000) ? 0x80395008u : 0x80395004u);
        seen.insert(move);
        EXPECT_EQ(fakes().names()[0], "func_8003DCC4");
    }
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LevelChance, TheRandomLimitStaysIn65To112) {
    // Set once before the loop, since the passes below reset the fakes and not the memory.
    chances(kSlotChance, 1000);
    std::set<uint32_t> limits;
    for (uint32_t seed = 1; seed < 120; ++seed) {
        c.call(func_8006E384, {seed, 11});
        fakes().reset();
        EXPECT_EQ(run(func_80063DF8), "func_8005F478");
        // The limit is left in the process record because the wait's test at 0x80063E78 reads it
        // from there on later frames.
        const uint32_t limit = m.w(kA + 0x3CC);
        EXPECT_GE(limit, 65u);
        EXPECT_LE(limit, 112u);
        limits.insert(limit);
        const auto wait = fakes().calls_of("func_8005FE30").at(0);
        EXPECT_EQ(wait.a[0], 64u);
        EXPECT_EQ(wait.a[1], 0x80063E78u);
    }
    // 65 to 112 allows 48 values; more than 20 different ones from 119 seeds rules out a limit
    // that hardly varies.
    EXPECT_GT(limits.size(), 20u);
    // The test against the limit, unsigned.
    m.w(kA + 0x3CC) = 100;
    at(100);
    // A distance equal to the limit already counts as a yes.
    EXPECT_EQ(c.call(func_80063E78), kYes);
    // The sign of the distance is dropped first: 99 is under 100, whereas -99 read as unsigned
    // would be huge and pass.
    at(-99);
    EXPECT_EQ(c.call(func_80063E78), kNo);
    // Read as signed this limit would be -16 and a distance of 300 would pass it; as unsigned it
    // is out of reach.
    m.w(kA + 0x3CC) = 0xFFFFFFF0;
    at(300);
    EXPECT_EQ(c.call(func_80063E78), kNo);
}

}  // namespace
