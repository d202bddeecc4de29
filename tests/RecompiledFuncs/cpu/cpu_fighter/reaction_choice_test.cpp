// The reaction choice by history, limit and the two draws, the history
// scan, the end of an action and its play-out, the special characters'
// hand-over, the distance test and the opponent-button watch.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The routines under test run for real, while the calls they make land in these fakes, which
// record them. A no-return fake ends the run, and run_to_exit gives its name; the sleeping one
// counts a frame.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_80060930)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_80062714)
ZRV_FAKE(func_800601F4)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
// Two routine addresses: the first word is A, the second B. The choice runs one of them or
// declines.
constexpr uint32_t kPair = 0x80380000;
constexpr uint32_t kRA = 0x80410000, kRB = 0x80410100;
// Six halfwords, the codes the scan looks through. The other player's history starts 0x10 bytes
// later.
constexpr uint32_t kHistory1 = 0x802576D0;
// Both answers are nonzero, so code that tests a result for nonzero would take a no for a yes.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// scratch_value = the owner's history, as its own text gives it.
extern "C" void func_8005A260(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A260", rdram, ctx);
    const bool p1 = uint32_t(ctx->r4) == zrv::mem_wu(rdram, addr::kPlayer1Object);
    // The scan picks up its start from this scratch field of the current process, so the fake has
    // to write it, not just record the call.
    zrv::mem_wu(rdram, current(rdram) + 0x420) = p1 ? 0x802576D0 : 0x802576E0;
    fakes().leave("func_8005A260", ctx);
}

// The age of a stamp: scripted.
ZRV_FAKE(func_8006D7E0)

// The animation tick moves the cursor one word on.
extern "C" void func_8000E184(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E184", rdram, ctx);
    // Without this step the play-out would never reach the end marker, since nothing else in the
    // test moves the cursor.
    zrv::mem_wu(rdram, current(rdram) + 0x41C) += 4;
    fakes().leave("func_8000E184", ctx);
}

namespace {

class Choice : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(addr::kPlayer1Object) = kOA;
        // The level: the limit and chance tables hold one halfword per level, so level 2 reads
        // them at +4.
        m.h(0x80257694) = 2;
        m.w(kPair) = kRA;
        m.w(kPair + 4) = kRB;
        // A leaves 99 in the budget and 0x77 in v0, so a test can see whether the choice restores
        // the budget or replaces the result after the routine returns.
        zrv::overlays::add_loaded_function(int32_t(kRA), [](uint8_t* r, zrv_context* c) {
            fakes().enter("A", r, c);
            zrv::mem_wu(r, kA + 0x440) = 99;
            fakes().leave("A", c);
            c->r2 = 0x77;
        });
        zrv::overlays::add_loaded_function(int32_t(kRB), [](uint8_t* r, zrv_context* c) {
            fakes().enter("B", r, c);
            fakes().leave("B", c);
        });
    }
    void history(std::initializer_list<uint16_t> h) {
        uint32_t i = 0;
        for (uint16_t v : h) {
            m.hu(kHistory1 + 2 * i++) = v;
        }
    }
    GameMemory m;
    Caller c{m};
};

// The code's matches in the history are counted first. A limit of 0, or a count that has reached
// the limit, runs B with no draw. Below the limit the first draw decides whether to act at all,
// and the second picks B on yes and A on no.
TEST_F(Choice, HistoryLimitAndDraws) {
    struct Case {
        std::initializer_list<uint16_t> history;
        uint16_t limit, chance;
        std::initializer_list<uint32_t> draws;  // func_8006E50C, then func_80060930
        const char* runs;                       // "A", "B" or "" for a decline
        uint32_t matches;
    } cases[] = {
        {{5, 5, 1, 5, 2, 3}, 0, 500, {}, "B", 3},                 // limit 0: always B, no draw
        {{5, 5, 5, 5, 5, 5}, 6, 500, {}, "B", 6},                 // 6 is not below 6
        {{5, 1, 1, 1, 1, 1}, 7, 0, {kNo}, "", 1},                 // the chance fails: decline
        {{5, 1, 1, 1, 1, 1}, 7, 900, {kYes, kYes}, "B", 1},
        {{1, 1, 1, 1, 1, 1}, 7, 900, {kYes, kNo}, "A", 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        history(k.history);
        m.hu(0x800A9BF8 + 4) = k.limit;   // level 2
        m.hu(0x800A9BE4 + 4) = k.chance;
        // The first scripted answer goes to the chance draw and the second to the pick, the order
        // in which the choice asks. An empty list scripts neither.
        auto d = k.draws.begin();
        if (d != k.draws.end()) {
            fakes().script("func_8006E50C", {*d++});
        }
        if (d != k.draws.end()) {
            fakes().script("func_80060930", {*d});
        }
        // The running and saved values differ, so a restore shows: a decline brings back 30 and
        // 0x80381000, while a routine that ran keeps its own.
        m.w(kA + fighter::kBudget) = 1;
        m.w(kA + fighter::kParamTable) = 2;
        m.w(kA + fighter::kSavedBudget) = 30;
        m.w(kA + fighter::kSavedParamTable) = 0x80381000;
        // The upper half 0xABCD must be ignored: the match counts come out right only if the code
        // is taken as 5.
        const uint32_t v0 = c.call(func_8006844C, {0xABCD0005, kPair});
        std::string ran;
        for (const std::string& n : fakes().names()) {
            if (n == "A" || n == "B") {
                ran = n;
            }
        }
        EXPECT_EQ(ran, k.runs) << k.limit << " " << k.chance;
        EXPECT_EQ(m.w(kA + 0x42C), k.matches);
        // Counting the calls catches a draw too many as well as one too few, which matters since
        // each draw would use up a random number.
        EXPECT_EQ(fakes().calls_of("func_8006E50C").size() + fakes().calls_of("func_80060930").size(), k.draws.size());
        if (!fakes().calls_of("func_8006E50C").empty()) {
            EXPECT_EQ(fakes().calls_of("func_8006E50C")[0].a[0], k.chance);
        }
        if (!fakes().calls_of("func_80060930").empty()) {
            EXPECT_EQ(fakes().calls_of("func_80060930")[0].a[0], 0x800A9BD0u);
        }
        if (ran.empty()) {
            EXPECT_EQ(m.w(kA + fighter::kBudget), 30u) << "declined: restored";
            EXPECT_EQ(m.w(kA + fighter::kParamTable), 0x80381000u);
        } else if (ran == "A") {
            EXPECT_EQ(v0, 0x77u) << "the routine's v0";
            EXPECT_EQ(m.w(kA + fighter::kBudget), 99u) << "left as the routine left it";
            EXPECT_EQ(m.w(kA + fighter::kParamTable), 2u);
        }
    }
    // The scan's answer and the other player's history.
    history({5, 0, 0, 0, 0, 0});
    EXPECT_EQ(c.call(func_80068520, {5}), 1u);
    EXPECT_EQ(c.call(func_80068520, {6}), 2u);
    EXPECT_EQ(m.w(kA + 0x420), kHistory1 + 12);
    // The owner is no longer player 1, so the second history is used. The 6 is in its last entry,
    // at offset 10, which shows that the scan reaches the end.
    m.w(addr::kPlayer1Object) = 0;
    m.hu(0x802576E0 + 10) = 6;
    EXPECT_EQ(c.call(func_80068520, {6}), 1u);
}

TEST_F(Choice, EndsOfAnAction) {
    EXPECT_EQ(c.run_to_exit(func_80068628), "func_8004C13C");
    EXPECT_EQ(fakes().calls.back().a[0], kOA);
    fakes().reset();
    EXPECT_EQ(c.run_to_exit(func_800685FC), "func_8004C13C");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80076608", "func_8004C13C"}));

    // Play-out: the cursor on the end marker still plays one frame.
    const uint32_t script = 0x80384000;  // three frames, then the end marker
    for (uint32_t i = 0; i < 8; ++i) {
        // The words after the marker are zero as well: a start on the marker plays one frame,
        // moves the cursor a word on and must find an end there too.
        m.w(script + 4 * i) = i < 3 ? 1 : 0;
    }
    // The end is tested after the frame, not before. From the first word the cursor moves to +4,
    // +8 and +12, which makes three passes; from the marker it still makes one.
    for (auto [start, passes] : {std::pair{script + 12, 1u}, {script, 3u}}) {
        fakes().reset();
        m.w(kA + 0x41C) = start;
        m.hu(kA + fighter::kLastReactionCode) = 0x321;
        // Only the low half of the argument reaches func_8000E13C, so 0x10005 arrives as 5.
        EXPECT_EQ(c.run_to_exit(func_800682A0, {0x10005}), "func_8004C13C");
        EXPECT_EQ(fakes().ticks, passes) << std::hex << start;
        EXPECT_EQ(fakes().calls_of("func_80062714").size(), passes);
        EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 5u);
        EXPECT_EQ(m.hu(kA + fighter::kLastReactionCode), 0u);
    }
    fakes().reset();
    m.w(kA + 0x41C) = 0x80384000;
    m.w(0x80384000) = 0;
    EXPECT_EQ(c.run_to_exit(func_80068278), "func_8004C13C");
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 2u);
}

TEST_F(Choice, SpecialCharactersAndTests) {
    // Each of the two characters has a table of its own, indexed by the argument: 16 reads the
    // word at +64. Character 30 uses the first and 31 the second, while their neighbours 29 and 32
    // return.
    m.w(0x800A9DB0 + 4 * 16) = 0x80420000;
    m.w(0x800A9DFC + 4 * 16) = 0x80421000;
    for (auto [character, exit, ra] : {std::tuple{30, "process_exec", 0x80420000u}, {31, "process_exec", 0x80421000u},
                                       {29, "returned", 0u}, {32, "returned", 0u}}) {
        // Cleared for each case, so that a zero afterwards proves the returning characters wrote
        // nothing.
        m.w(kA + 8) = 0;
        m.hu(kOA + fobj::kCharacter) = uint16_t(character);
        EXPECT_EQ(c.run_to_exit(func_80068650, {16}), exit) << character;
        EXPECT_EQ(m.w(kA + 8), ra);
    }
    // The distance must exceed 128 on either side; exactly 128 is still a no.
    for (auto [dx, want] : {std::pair{128, kNo}, {129, kYes}, {-128, kNo}, {-129, kYes}}) {
        m.h(kOA + 0x14) = 300;
        m.h(kOB + 0x14) = int16_t(300 + dx);
        EXPECT_EQ(c.call(func_800679E4), want) << dx;
    }

    // With id 1 the watch reads the buttons at 0x8014C376; the same bit at 0x8014C374 does not
    // count. The opponent must also be character 0 and the stamp at least 72 old: 71 fails and
    // 1920 still passes.
    m.hu(kOA + 0x30) = 1;
    struct Case {
        uint16_t opp_character, buttons_p1, buttons_p2;
        uint32_t age;
        uint32_t want;
    } cases[] = {
        {0, 0x40, 0, 72, kYes}, {0, 0x40, 0, 71, kNo}, {0, 0x40, 0, 1920, kYes},
        {1, 0x40, 0, 72, kNo},  {0, 0, 0x40, 72, kNo},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kOB + fobj::kCharacter) = k.opp_character;
        m.hu(0x8014C376) = k.buttons_p1;
        m.hu(0x8014C374) = k.buttons_p2;
        fakes().script("func_8006D7E0", {k.age});
        EXPECT_EQ(c.call(func_8006835C), k.want) << k.age;
        for (const FakeCall& f : fakes().calls_of("func_8006D7E0")) {
            EXPECT_EQ(f.a[0], 0x80257758u);
            EXPECT_EQ(f.a[1], kOB);
        }
    }

    fakes().reset();
    m.hu(kOB + fobj::kCharacter) = 0;
    m.hu(0x8014C376) = 0x40;
    // Both ages pass the watch, so the scripted draw alone decides: no on the first call, yes on
    // the second.
    fakes().script("func_8006D7E0", {100, 100});
    fakes().script("func_80060930", {kNo, kYes});
    c.call(func_80068314);
    EXPECT_TRUE(fakes().calls_of("func_800601F4").empty());
    c.call(func_80068314);
    EXPECT_EQ(fakes().calls_of("func_800601F4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_80060930")[0].a[0], 0x800A90F4u);
    fakes().script("func_80060930", {kYes});
    EXPECT_EQ(c.call(func_80068428), kYes);
}

}  // namespace
