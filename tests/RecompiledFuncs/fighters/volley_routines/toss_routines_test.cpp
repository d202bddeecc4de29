// The contact toss with its flying and dropping pieces, the repeated
// attack with its tossed copies, the scene clear and the dropped object.
#include <gtest/gtest.h>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace volley;

// Tests each stage of a toss on its own, writing by hand the process words that the stage before
// would have left. The fighter's speed goes to the opponent's +0x3E8, from there to the +0x444 of
// the flying piece's process, and finally decides the direction of flight. In the repeated attack,
// +0x3E8 and +0x3E4 name two waiting copy processes instead, and +0x444 is the word that releases
// each. Handlers on the sleep fake move objects between ticks, so the tick counts show when a loop
// tests its limit.
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_8000210C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004F50)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800052F4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80018948)
ZRV_FAKE_NORETURN(func_80018AF8)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003E13C)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8004EA64)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D4B8)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Toss : public Routine {
protected:
    // A chain of n pieces linked through word +4, heights 10, 20, ...
    void chain(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            m.w(piece(i) + 4) = i + 1 < n ? piece(i + 1) : 0;
            m.h(piece(i) + 0x48) = int16_t(10 * (i + 1));
        }
        // Looks up the current process at the time of the call, so the chain lands in the record
        // of whichever side is running. Both values are captured by copy or through the fixture
        // because the handler outlives this method.
        fakes().on("func_80018948", [this, n](uint8_t*, zrv_context*) {
            m.w(m.w(addr::kProcessCurrent) + 0x3D0) = n ? piece(0) : 0;
        });
    }
    static uint32_t piece(uint32_t i) { return 0x80394000 + 0x100 * i; }
};

// The piece before the last flies; the first two drop by its height. A
// one-piece chain has one drop and no access through a missing link.
TEST_F(Toss, PiecesOfShortAndLongChains) {
    // With one or two pieces there is none before the first, so piece 0 both flies and drops. With
    // five, piece 3 flies and its height of 40 is the drop distance of pieces 0 and 1.
    const struct { uint32_t n; uint32_t flier; size_t drops; } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 1, 2}, {5, 3, 2}};
    for (const auto& k : cases) {
        fakes().reset();
        // Record addresses are worked out from the size of this list, so a leftover entry would
        // shift them. Entry 0 is the flying piece's process, and the drops follow in chain order.
        started.clear();
        records_from_start();
        chain(k.n);
        m.w(addr::kProcessCurrent) = kOppProc;
        m.hu(kOpponent + 0x38) = 6;
        m.w(kOppProc + 0x3E8) = uint32_t(-5);
        EXPECT_EQ(c.run_to_exit(func_8001F91C), "func_8006D628") << k.n;
        ASSERT_EQ(started.size(), 1 + k.drops) << k.n;
        const uint32_t q = piece(k.flier);
        EXPECT_EQ(call_of("func_8005A380").a[1], 0x8001F794u);
        EXPECT_EQ(m.w(started[0] + 0x418), q) << k.n;
        EXPECT_EQ(m.w(started[0] + 0x444), uint32_t(-5));
        EXPECT_EQ(m.hu(q + 0x38), 6);
        for (size_t d = 0; d < k.drops; ++d) {
            EXPECT_EQ(m.w(started[1 + d] + 0x418), piece(uint32_t(d)));
            EXPECT_EQ(m.w(started[1 + d] + 0x444), d == 0 ? 1u : 0u);
            EXPECT_EQ(int32_t(m.w(started[1 + d] + 0x440)), 10 * int32_t(k.flier + 1));
        }
        EXPECT_NE(m.w(kOpponent + 0x24) & 0x80, 0u);
    }
}

TEST_F(Toss, FlyingPieceTakesTheFightersDirectionAndFallsToItsLine) {
    const uint32_t q = piece(0);
    m.w(kProc + 0x418) = q;
    m.h(q + 0x48) = 20;
    // The sign alone matters, not the size, and zero counts as positive.
    for (int32_t v : {-1, 0, 7}) {
        fakes().reset();
        m.w(kProc + 0x444) = uint32_t(v);
        m.h(q + 0x18) = 100;
        uint32_t offset_at_spark = 0;
        // Read while the spark is being started, since the offset has to be in the word by then.
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) { offset_at_spark = m.w(kProc + 0x440); });
        int ticks = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            EXPECT_EQ(int32_t(m.w(q + 0x0C)), v < 0 ? -419430 : 419430);
            m.h(q + 0x18) = int16_t(m.h(q + 0x18) + 30);
            ++ticks;
        });
        EXPECT_EQ(c.run_to_exit(func_8001F794), "func_8006D628");
        EXPECT_EQ(offset_at_spark, 16u);
        EXPECT_EQ(call_of("func_8005A380").a[1], 0x8002FFDCu);
        // Its bottom at 150, 180 and 210 against the line at 194.
        EXPECT_EQ(ticks, 3) << v;
        EXPECT_EQ(m.w(q + 0x0C), 0u);
        EXPECT_EQ(call_of("func_800054A8").a[0], 24u);
    }
    // Already at the line: one tick all the same.
    fakes().reset();
    // Its bottom is at 220 from the start, past the line at 194, so this run shows that the tick
    // comes before the test.
    m.h(q + 0x18) = 200;
    c.run_to_exit(func_8001F794);
    EXPECT_EQ(fakes().ticks, 1u);
}

// A drop ends exactly on its target even when the last tick passed it,
// and one that starts there still takes its first tick.
TEST_F(Toss, DropEndsExactlyOnItsTarget) {
    const uint32_t a = piece(0);
    m.w(kProc + 0x418) = a;
    // The 25 is the wait before the fall, which the handler doesn't move. A drop of 15 in steps of
    // 4 reaches 16 on the fourth tick and is put back to 15; a drop of 0 moves 4 on its one tick
    // and is put back as well.
    const struct { int32_t h, step; uint64_t ticks; } cases[] = {{15, 4, 25 + 4}, {0, 4, 25 + 1}, {12, 4, 25 + 3}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(a + 0x18) = 100;
        m.w(kProc + 0x440) = uint32_t(k.h);
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 1) {
                m.h(a + 0x18) = int16_t(m.h(a + 0x18) + k.step);
            }
        });
        EXPECT_EQ(c.run_to_exit(func_8001F868), "func_8006D628");
        EXPECT_EQ(m.h(a + 0x18), 100 + k.h) << k.h;
        EXPECT_EQ(fakes().ticks, k.ticks) << k.h;
        EXPECT_EQ(m.w(a + 0x10), 0u);
        EXPECT_EQ(m.w(a + 0x08), 13926u);
        const FakeCall shake = call_of("func_8006D674");
        EXPECT_EQ((std::vector<uint32_t>{shake.a[1], shake.a[2], shake.a[3], shake.stack[0]}),
                  (std::vector<uint32_t>{5, 5, 8, 4}));
    }
}

TEST_F(Toss, RunUntilContactThenTheOpponentBreaks) {
    m.hu(kObject + 0x38) = 2;
    // A table of pointers indexed by kind, here 2, leads to a record whose word +0x40 is the
    // address the contact test must receive.
    m.w(0x800AFDB0 + 8) = 0x80500000;
    m.w(0x80500000 + 0x40) = 0x80510000;
    m.w(kObject + 0x0C) = 0x12345;
    // Neither 0x4000 nor 0 counts as contact; 0x8000 does, so the run goes on through two tests
    // and ends at the third.
    fakes().script("func_8003E620", {0x4000, 0, 0x8000});
    fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) { fakes().script("func_8002A820", {kChildren}); });
    EXPECT_EQ(c.run_to_exit(func_8001FA50), "process_exec");
    const auto tests = fakes().calls_of("func_8003E620");
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_EQ(tests[0].a[0], 0x80510000u);
    EXPECT_EQ(tests[0].a[1], 1u);
    EXPECT_EQ(m.w(kOppProc + 0x3E8), 0x12345u);
    EXPECT_EQ(m.w(kChildren + 0x444), 1u) << "helper 1's word";
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x8001F91Cu);
    EXPECT_EQ(call_of("func_8006EBB0").a[2], uint32_t(-0x80000));
    EXPECT_EQ(call_of("func_8006EBB0", 1).a[2], uint32_t(-419430));
    EXPECT_EQ(fakes().ticks, 32u + 2 + 6 + 16);
}

class Copies : public Toss {
protected:
    // The opponent's copy processes, and their go words after each round.
    void copies() {
        // These are the words that func_8001FEB8 fills when it runs in the opponent's process. It
        // doesn't run here, so the test sets them itself.
        m.w(kOppProc + 0x3E8) = kChildren;
        m.w(kOppProc + 0x3E4) = kChildren + 0x450;
        fakes().on("func_8000527C", [&](uint8_t*, zrv_context*) {
            goes.push_back({m.w(kChildren + 0x444), m.w(kChildren + 0x450 + 0x444)});
        });
    }
    std::vector<std::vector<uint32_t>> goes;
};

TEST_F(Copies, WithoutASuccessfulTestOneRepetitionStillBreaksTheOpponent) {
    copies();
    // An answer of 0x4000 here leads to the test by func_8006E50C, and 0x8000 to the player's
    // tests in the case below.
    fakes().script("func_8006CD44", {0x4000});
    fakes().script("func_8006E50C", {0x4000});
    EXPECT_EQ(c.run_to_exit(func_8001FBF4), "process_exec");
    ASSERT_EQ(count("func_8006D730"), 1u);
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x8001FEB8u);
    EXPECT_EQ(goes, (std::vector<std::vector<uint32_t>>{{0, 0}}));
    EXPECT_EQ(call_of("func_8006E50C").a[0], 30u);
}

TEST_F(Copies, SuccessfulTestReleasesACopyInEachLaterRepetition) {
    for (bool player : {false, true}) {
        fakes().reset();
        goes.clear();
        // The run before has set both go words to 1, and the first round is expected to find them
        // at 0.
        m.w(kChildren + 0x444) = 0;
        m.w(kChildren + 0x450 + 0x444) = 0;
        copies();
        if (player) {
            fakes().script("func_8006CD44", {0x8000});
            fakes().script("func_8003E13C", {0x8000});
            fakes().script("func_8004EA64", {0x8000});
        } else {
            fakes().script("func_8006CD44", {0x4000});
            fakes().script("func_8006E50C", {0x8000});
        }
        EXPECT_EQ(c.run_to_exit(func_8001FBF4), "process_exec");
        EXPECT_EQ(count("func_8006D730"), 1u);
        // The first repetition releases no copy, the second releases the first copy and the third
        // the other, so success means three rounds in all.
        EXPECT_EQ(goes, (std::vector<std::vector<uint32_t>>{{0, 0}, {1, 0}, {1, 1}})) << player;
        EXPECT_EQ(m.w(kChildren + 0x440), 1u);
        EXPECT_EQ(count("func_8006CD44"), 1u) << "tested once";
    }
}

TEST_F(Copies, FirstPieceAndTwoWaitingCopies) {
    records_from_start();
    chain(2);
    m.w(addr::kProcessCurrent) = kOppProc;
    fakes().script("func_80001208", {0x80398000, 0x80399000});
    EXPECT_EQ(c.run_to_exit(func_8001FEB8), "func_8006D628");
    ASSERT_EQ(started.size(), 3u);
    const uint32_t objects[] = {piece(0), 0x80398000, 0x80399000};
    // The first piece starts with its go word already set, while the two copies begin at 0 and
    // wait. The number in +0x438 later sets the speed of each throw.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.w(started[i] + 0x418), objects[i]);
        EXPECT_EQ(m.w(started[i] + 0x444), i == 0 ? 1u : 0u);
        EXPECT_EQ(m.w(started[i] + 0x440), i == 0 ? 0u : 1u);
        EXPECT_EQ(m.w(started[i] + 0x438), i);
    }
    EXPECT_EQ(m.w(kOppProc + 0x3E8), started[1]);
    EXPECT_EQ(m.w(kOppProc + 0x3E4), started[2]);
    EXPECT_EQ(call_of("func_80004F50", 1).a[0], piece(0));
    EXPECT_EQ(call_of("func_80004F50", 1).a[1], 0x80399000u);
}

TEST_F(Copies, TossWaitsForItsGoAndThrowsByItsNumber) {
    const uint32_t x = 0x80398000;
    m.w(kProc + 0x418) = x;
    m.w(kProc + 0x444) = 0;
    m.w(kProc + 0x440) = 1;
    m.w(kProc + 0x438) = 2;
    int sleeps = 0;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        if (++sleeps == 3) {
            m.w(kProc + 0x444) = 1;  // the go comes during the third tick
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8001FE0C), "func_80018AF8");
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(call_of("func_8000126C").a[0], x);
    EXPECT_EQ(m.w(kProc + 0x3D0), x);
    // For number 2 this is 0x9998 + 0xCCCC = 0x16664, so a higher number is thrown faster. The
    // second argument is negative when read as signed, -445644.
    EXPECT_EQ(call_of("func_80018AF8").a[0], 2u * 0x4CCC + 0xCCCC);
    EXPECT_EQ(call_of("func_80018AF8").a[1], 0xFFF93334u);
}

TEST_F(Copies, DroppedObjectStopsWithin108OfTheFloorEitherSide) {
    const uint32_t n = 0x80398000;
    m.w(kProc + 0x418) = n;
    // The distance is tested after each tick and 108 itself is near enough. From 70 in steps of 10
    // the object is 120, 110 and then 100 away, three ticks; from 310 going back by 1 it is 109
    // and then 108 away, two ticks.
    const struct { int16_t y, step; uint64_t ticks; } cases[] = {
        {200 - 108, 0, 1}, {200 + 108, 0, 1}, {200 - 130, 10, 3}, {200 + 110, -1, 2}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(n + 0x18) = k.y;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(n + 0x18) = int16_t(m.h(n + 0x18) + k.step); });
        EXPECT_EQ(c.run_to_exit(func_800204A8), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, k.ticks) << k.y;
        EXPECT_EQ(call_of("func_8006D730").a[1], 0x80020558u);
        EXPECT_EQ(call_of("func_80001730").a[0], n);
    }
}

TEST_F(Copies, SceneClearReleasesTheSceneObjectsAndShowsBothFighters) {
    uint32_t current_at_voice = 0;
    // The voice has to be played with the opponent's process as current, and the routine must put
    // its own process back afterwards; the two checks below cover both halves.
    fakes().on("func_80004FE4", [&](uint8_t*, zrv_context*) { current_at_voice = m.w(addr::kProcessCurrent); });
    EXPECT_EQ(c.run_to_exit(func_8001FFB4), "func_8006D628");
    const FakeCall cleared = call_of("func_8006D4B8");
    EXPECT_EQ((std::vector<uint32_t>{cleared.a[0], cleared.a[1], cleared.a[2]}),
              (std::vector<uint32_t>{0x80156A88, 2060, 0xFFFF}));
    EXPECT_EQ(call_of("func_8005A570").a[0], 10u);
    EXPECT_EQ(current_at_voice, kOppProc);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
    // Of the two bits in this mask, 0x20 alone is set on an object that is shown.
    EXPECT_EQ(m.w(kObject + 0x24) & 0x30, 0x20u);
    EXPECT_EQ(m.w(kOpponent + 0x24) & 0x30, 0x20u);
}

}  // namespace
