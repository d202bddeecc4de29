// Team fights: the fight order of the picks per team fight, the tag-ins
// until a side's last member loses, a draw's end of the match, the time
// over's decision; the bracket's seven fights, its winners and champion.
#include <gtest/gtest.h>

#include <array>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the routines that run team fights and the eight-entrant bracket, with the fights
// themselves replaced by scripted results. In those results 0 means player 1 won, 1 player 2, 2 a
// draw and 3 time over, which func_800390B8 then decides. An opening arranges the picks, saves
// copies and hands over to its loop through +8 of the process; the loop tags in members until a
// side has none left and puts the slots back. run_to_exit answers the name of the no-return fake
// that ended the routine.
ZRV_FAKE(func_80038410)
ZRV_FAKE(func_80038A48)
ZRV_FAKE(func_8003A640)
ZRV_FAKE(func_800390B8)
ZRV_FAKE(func_80004790)
ZRV_FAKE(func_800394D4)
ZRV_FAKE(func_80039434)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80038C94)
ZRV_FAKE(func_80032268)
ZRV_FAKE(func_80032550)
ZRV_FAKE(func_80038ED4)
ZRV_FAKE(func_80010160)
ZRV_FAKE(func_8003AC90)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80010640)
ZRV_FAKE(func_80004220)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_80035C70)
ZRV_FAKE_NORETURN(process_exec)

[[noreturn]] void pause_self(uint8_t*) {
    // The real call never comes back, so the stub leaves by an exception whose name run_to_exit
    // reports. It stands outside the anonymous namespace so that the recompiled code can link to
    // it.
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

// Slots in selection order and the saved copies.
constexpr std::array<uint32_t, 6> kSlots = {0x8016997C, 0x80169C20, 0x80169930, 0x80169932, 0x80169934, 0x80169936};
constexpr uint32_t kRound = 0x802576A4, kResult = 0x80169ADC, kFighter1 = 0x80169958, kFighter2 = 0x80169C08;
const uint32_t kFlow = process_record(7), kP1 = process_record(1), kP2 = process_record(2);

class TeamFlows : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kFlow;
        for (size_t i = 0; i < kSlots.size(); ++i) {
            // Six different numbers let a check tell from a slot's value which pick has landed in
            // it.
            m.hu(kSlots[i]) = uint16_t(10 + i);  // S_i = 10 + i
        }
        m.w(kFighter1) = kP1;
        m.w(kFighter2) = kP2;
    }
    // The slots in fight order: 997C, 9930, 9934 (player 1), 9C20, 9932, 9936.
    std::array<uint16_t, 6> fight_order() const {
        // Each player's three slots are put side by side, although they alternate in kSlots after
        // the first pair.
        return {m.hu(kSlots[0]), m.hu(kSlots[2]), m.hu(kSlots[4]), m.hu(kSlots[1]), m.hu(kSlots[3]), m.hu(kSlots[5])};
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(TeamFlows, TheOpeningsArrangeThePicksByTeamFight) {
    struct Case {
        zrv_func_t* opening;
        uint16_t round;
        std::array<uint16_t, 6> order;  // S numbers in fight order
        uint32_t next;
    };
    // Player 1 owns picks 0, 1 and 4, player 2 picks 2, 3 and 5. Teams of two swap their first two
    // members on odd rounds; teams of three rotate by one place per round and are back at the
    // start on round 3.
    const Case cases[] = {
        {func_80037994, 0, {0, 1, 4, 2, 3, 5}, 0x80037AA8},
        {func_80037994, 1, {1, 0, 4, 3, 2, 5}, 0x80037AA8},
        {func_80037994, 2, {0, 1, 4, 2, 3, 5}, 0x80037AA8},
        {func_80037CF8, 0, {0, 1, 4, 2, 3, 5}, 0x80037E88},
        {func_80037CF8, 1, {1, 4, 0, 3, 5, 2}, 0x80037E88},
        {func_80037CF8, 2, {4, 0, 1, 5, 2, 3}, 0x80037E88},
        {func_80037CF8, 3, {0, 1, 4, 2, 3, 5}, 0x80037E88},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kRound) = k.round;
        m.hu(0x80169922) = 1;
        fakes().script("func_80038A48", {3});
        EXPECT_EQ(c.run_to_exit(k.opening), "process_exec");
        std::array<uint16_t, 6> want;
        for (size_t i = 0; i < 6; ++i) {
            want[i] = uint16_t(10 + k.order[i]);
        }
        EXPECT_EQ(fight_order(), want) << k.round;
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80038410", "func_80038A48", "process_exec"}));
        EXPECT_EQ(m.hu(0x80169922), 0);
        EXPECT_EQ(m.hu(kResult), 3);
        EXPECT_EQ(m.w(kFlow + 8), k.next);
        // Copies are kept in selection order, four for teams of two and six for teams of three.
        // The two-fighter cases must come first: guest memory is kept between cases, and the other
        // opening would leave the last two copies filled.
        const size_t saved = k.opening == func_80037994 ? 4 : 6;
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(m.hu(0x8012C642 + 2 * i), i < saved ? 10 + i : 0) << i;
        }
    }
}

TEST_F(TeamFlows, ASidesLastMemberLosingEndsTheTeamFightAtOnce) {
    // Two-fighter teams: player 1 loses, its second member comes in; then
    // player 2's first loses and its second comes in; then player 1's
    // second member loses: the team fight ends.
    const uint32_t n1 = process_record(40), n2 = process_record(41);
    m.w(0x800B42E4) = 0x01020304;
    m.hu(kResult) = 1;
    for (uint32_t i = 0; i < 6; ++i) {
        m.hu(0x8012C642 + 2 * i) = uint16_t(10 + i);
    }
    // This is the copy of the fifth slot. The odd value would show up in the slot if the loop
    // restored it for teams of two.
    m.hu(0x8012C64A) = 99;
    m.hu(kSlots[2]) = 30;  // player 1's second in fight order
    m.hu(kSlots[3]) = 31;
    // The fake does by hand what the loop relies on: it marks the newcomer as second member and
    // makes it the side's current fighter. r4 carries the first argument, the process being
    // replaced, and the answer is queued here because it depends on it.
    fakes().on("func_800394D4", [&](uint8_t*, zrv_context* ctx) {
        const uint32_t np = uint32_t(ctx->r4) == kP1 ? n1 : n2;
        m.hu(np + 0x3FA) = 0x100;
        m.w(uint32_t(ctx->r4) == kP1 ? kFighter1 : kFighter2) = np;
        fakes().script("func_800394D4", {np});
    });
    // Together with the starting result 1 this reads: player 1 loses, player 2 loses, player 1
    // loses. The last 0 must stay unused, as the call count below confirms.
    fakes().script("func_80038C94", {0, 1, 0});
    EXPECT_EQ(c.run_to_exit(func_80037AA8), "process_exec");
    const auto tags = fakes().calls_of("func_800394D4");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].a[0], kP1);
    EXPECT_EQ(tags[0].a[1], 30u);
    EXPECT_EQ(tags[1].a[0], kP2);
    EXPECT_EQ(tags[1].a[1], 31u);
    // The beaten newcomer has bit 1 added to its 0x100.
    EXPECT_EQ(m.hu(n1 + 0x3FA), 0x101);
    const auto messages = fakes().calls_of("func_80004790");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].a[0], 0x800A75A0u);
    // The message number tells the sides apart: 3 when player 1's second member comes in and 4 for
    // player 2's.
    EXPECT_EQ(messages[0].a[1], 3u);
    EXPECT_EQ(messages[1].a[1], 4u);
    const auto waits = fakes().calls_of("func_80039434");
    // The wait after a tag-in watches the health word of the side that brought in the newcomer.
    EXPECT_EQ(waits[0].a[0], 0x8016998Cu);
    EXPECT_EQ(waits[1].a[0], 0x80169C60u);
    EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 2049u);
    EXPECT_EQ(fakes().calls_of("func_80038C94").size(), 2u) << "player 1's last member lost the second fight";
    EXPECT_EQ(m.w(0x80169C78), 0x01020304u);
    EXPECT_EQ(m.h(0x80169C7C), 160);
    EXPECT_EQ(m.h(0x80169C7E), 120);
    EXPECT_EQ(m.w(kFlow + 8), 0x80037684u);
    EXPECT_EQ(m.hu(kSlots[2]), 12) << "the slots come back from their copies";
    EXPECT_EQ(m.hu(kSlots[4]), 14) << "kind 1 leaves the third slots";
}

TEST_F(TeamFlows, ThreeFighterTeamsBringTheThirdMemberAfterTheSecond) {
    m.hu(kResult) = 0;
    // Player 2 starts out on its second member, so its loss must bring in the third slot, 33, and
    // not the second.
    m.hu(kP2 + 0x3FA) = 0x100;
    m.hu(kSlots[5]) = 33;
    fakes().script("func_800394D4", {process_record(40)});
    fakes().script("func_80038C94", {0});
    // The tag-in fake does not change the fighter here, so the flags are raised to 0x500 on the
    // same process. The next loss then counts as the third member's and ends the team fight.
    fakes().on("func_80038C94", [&](uint8_t*, zrv_context*) { m.hu(kP2 + 0x3FA) = 0x500; });
    EXPECT_EQ(c.run_to_exit(func_80037E88), "process_exec");
    const auto tags = fakes().calls_of("func_800394D4");
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].a[1], 33u);
    EXPECT_EQ(fakes().calls_of("func_80004790")[0].a[1], 6u);
    EXPECT_EQ(m.w(kFlow + 8), 0x80037684u);
}

TEST_F(TeamFlows, ADrawEndsTheMatchAndTimeOverIsDecidedByHealth) {
    for (zrv_func_t* loop : {func_80037AA8, func_80037E88}) {
        SetUp();
        m.hu(kResult) = 2;
        EXPECT_EQ(c.run_to_exit(loop), "process_exec");
        EXPECT_EQ(m.w(kFlow + 8), 0x800387B8u);
        // The saved copies are 0 in this test, so a restore would have replaced the 12 from SetUp
        // with 0.
        EXPECT_EQ(m.hu(kSlots[2]), 12) << "no restore on a draw";
        SetUp();
        m.hu(kResult) = 3;
        fakes().script("func_800390B8", {1});
        EXPECT_EQ(c.run_to_exit(loop), "process_exec");
        // Time over ends the team fight at once: once the winner is decided there is neither a
        // tag-in nor another fight.
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003A640", "func_800390B8", "process_exec"}));
        EXPECT_EQ(m.hu(kResult), 1);
        EXPECT_EQ(m.hu(0x8025762C), 1);
        EXPECT_EQ(m.w(kFlow + 8), 0x80037684u);
    }
}

TEST_F(TeamFlows, TheBracketPlaysSevenFightsAndCrownsTheLastWinner) {
    // Entrants 1-8 are characters 20-27; fights 0-3 pair (1,2) .. (7,8),
    // fights 4-6 the winners.
    const uint32_t entrants = 0x80300000;
    for (uint16_t n = 1; n <= 8; ++n) {
        // An entrant number n is looked up at index n - 1, so entrant 1 is character 20 and
        // entrant 8 is character 27.
        m.hu(0x8015D618 + 2 * (n - 1)) = 19 + n;
        m.hu(entrants + 2 * (n - 1)) = n;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        m.w(0x800A75D8 + 8 * i) = entrants + 4 * i;
        m.w(0x800A75D8 + 8 * i + 4) = entrants + 4 * i + 2;
    }
    for (uint32_t i = 4; i < 7; ++i) {
        // Later fights point into the list of winners: fight 4 reads winners 0 and 1, fight 5
        // reads 2 and 3, fight 6 reads 4 and 5. They must therefore be played after the fights
        // they depend on.
        m.w(0x800A75D8 + 8 * i) = 0x8015D640 + 2 * (2 * (i - 4));
        m.w(0x800A75D8 + 8 * i + 4) = 0x8015D640 + 2 * (2 * (i - 4) + 1);
    }
    m.hu(0x8015D646) = 9;  // stale result
    std::vector<std::pair<uint16_t, uint16_t>> fought;
    // The two characters are sampled when a fight starts, because the slots are overwritten for
    // the next one.
    fakes().on("func_80038A48", [&](uint8_t*, zrv_context*) {
        fought.emplace_back(m.hu(0x8016997C), m.hu(0x80169C20));
    });
    // A, B, time over decided for B, A, A, B, A.
    fakes().script("func_80038A48", {0, 1, 3, 0, 0, 1, 0});
    fakes().script("func_800390B8", {1});
    fakes().script("func_80010640", {0x80301000});
    EXPECT_EQ(c.run_to_exit(func_80038138), "func_80035C70");
    EXPECT_EQ(fought, (std::vector<std::pair<uint16_t, uint16_t>>{
                          {20, 21}, {22, 23}, {24, 25}, {26, 27}, {20, 23}, {25, 26}, {20, 26}}));
    // Entrant 1 wins fights 0 and 4 and meets entrant 7, the winner of 3 and 5. The 9 planted in
    // place 3 has to give way to 7.
    const uint16_t winners[] = {1, 4, 6, 7, 1, 7, 1};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(m.hu(0x8015D640 + 2 * i), winners[i]) << i;
    }
    // Both character slots end up with the champion, entrant 1, who is character 20.
    EXPECT_EQ(m.hu(0x8016997C), 20);
    EXPECT_EQ(m.hu(0x80169C20), 20);
    EXPECT_EQ(m.w(0x802576FC), 0x800F9610u);
    const auto tables = fakes().calls_of("func_80032268");
    // The table is drawn with the numbers 0 to 7, one more than there are fights, so it also
    // appears after the final.
    ASSERT_EQ(tables.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(tables[i].a[0], i);
    }
    EXPECT_EQ(fakes().calls_of("func_80032550").size(), 7u);
    EXPECT_EQ(fakes().calls_of("func_8003AC90").size(), 7u);
    const auto text = fakes().calls_of("func_80004220");
    EXPECT_EQ(text[0].a[0], 0x80301000u);
    EXPECT_EQ(text[0].a[1], 160u);
    EXPECT_EQ(text[0].a[2], 103u);
    EXPECT_EQ(fakes().ticks, 64u);
    EXPECT_EQ(m.hu(0x80169BD8), 0xFFFF);
    EXPECT_EQ(m.hu(0x8016993A), 0xFFFF);
}

TEST_F(TeamFlows, ADrawnBracketFightEndsTheMatch) {
    for (uint32_t i = 0; i < 7; ++i) {
        // Every fight is given the same two entrants, because the pairing does not matter here and
        // the routine should stop at the second one.
        m.w(0x800A75D8 + 8 * i) = 0x80300000;
        m.w(0x800A75D8 + 8 * i + 4) = 0x80300002;
    }
    m.hu(0x80300000) = 1;
    m.hu(0x80300002) = 2;
    fakes().script("func_80038A48", {0, 2});
    EXPECT_EQ(c.run_to_exit(func_80038138), "process_exec");
    EXPECT_EQ(m.w(kFlow + 8), 0x800387B8u);
    EXPECT_EQ(fakes().calls_of("func_80038A48").size(), 2u);
    // The drawn fight leaves no winner in its place of the list, and the remaining five are not
    // played.
    EXPECT_EQ(m.hu(0x8015D642), 0);
}

TEST_F(TeamFlows, TheSeamHasAnIdleTrapAndAnEmptyStub) {
    // The first of the two runs straight into pause_self, and the second returns without reaching
    // a single fake.
    EXPECT_EQ(c.run_to_exit(func_8003879C), "pause_self");
    c.call(func_800387B0);
    EXPECT_TRUE(fakes().calls.empty());
}

}  // namespace
