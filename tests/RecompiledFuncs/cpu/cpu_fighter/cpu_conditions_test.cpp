// The computer fighter's condition tests and the situation tests, on the
// real fighter tests, button test and stamp clock: thresholds at their
// edges, signed against unsigned comparisons, the opponent's speed word
// by player, and the button and time limits.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the real condition functions on a small set of records in game memory and compares the
// answer word they return. The Conditions fixture writes two fighters with their objects, A as the
// owner and B as the opponent, and the tests then change just the fields a condition reads.
// Situation builds on it with a clock and held buttons, so that its conditions start out fulfilled
// and a test can spoil one input at a time. Most tests reuse the same memory for all their rows,
// so a value set for one row stays until it is written again.
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8003DA98)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_800671D0)
ZRV_FAKE(func_8003E0F8)
// The process services' other callees.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE_NORETURN(func_80082B24)
extern "C" void game_yield(uint8_t*) {}

namespace {

constexpr uint32_t kA = 0x8012D328;
// The second fighter's record follows the first at a distance of 0x450 bytes.
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
// Both answers are nonzero, so they have to be compared with these constants; testing one for
// truth would take a no for a yes.
constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
// Words that hold the object of each player. The test of the opponent's movement compares them to
// learn which player the opponent is.
constexpr uint32_t kPlayer1Object = 0x8016994C, kPlayer2Object = 0x80169BF4;

class Conditions : public testing::Test {
protected:
    void SetUp() override {
        // The fakes are shared by all tests, while the memory belongs to the fixture object, which
        // googletest builds anew for each test.
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(kPlayer1Object) = kOA;
        m.w(kPlayer2Object) = kOB;
        // Both start at the same x, so the distance is 0 until a test moves them.
        m.h(kOA + fobj::kX) = 100;
        m.h(kOB + fobj::kX) = 100;
    }
    void place(int16_t own_x, int16_t opp_x) {
        m.h(kOA + fobj::kX) = own_x;
        m.h(kOB + fobj::kX) = opp_x;
    }
    // The opponent `rise` above a floor line of 200.
    void rise(int32_t r) {
        // Since y grows downwards, a rise of 68 gives y = 200 - 68 = 132, and a negative rise puts
        // the opponent below the line: -500 gives 700.
        m.hu(kB + fighter::kFloor) = 200;
        m.h(kOB + fobj::kY) = int16_t(200 - r);
    }
    GameMemory m;
    // Built from m, so it must stay declared after it; members are initialised in the order of
    // declaration.
    Caller c{m};
};

TEST_F(Conditions, DistanceThresholds) {
    struct Case {
        zrv_func_t* test;
        int16_t dx;
        uint32_t answer;
    } cases[] = {
        {func_800634EC, 140, kYes}, {func_800634EC, 141, kNo},  // the only inclusive one
        {func_800635BC, 89, kYes},  {func_800635BC, 90, kNo},
        {func_80063788, 102, kYes}, {func_80063788, 103, kNo},
        {func_80063788, -102, kYes},  // the opponent on the other side
    };
    for (const Case& k : cases) {
        // The opponent stays at -200 and the owner moves: 140 puts it at -60, and -102 puts it at
        // -302, on the other side.
        place(int16_t(-200 + k.dx), -200);
        EXPECT_EQ(c.call(k.test), k.answer) << k.dx;
    }
}

// The rows show which inputs each condition combines. func_800616C4 needs a speed that is not
// negative and a rise of at most 68, while func_80063918 has the same limit for the rise but
// accepts a speed of -9.
TEST_F(Conditions, SpeedAndRise) {
    struct Case {
        zrv_func_t* test;
        int32_t vel_y;
        int32_t rise;
        uint32_t answer;
    } cases[] = {
        {func_80061628, 0, 0, kNo},         {func_80061628, 1, 0, kYes},
        {func_800636A4, 0, 0, kYes},        {func_800636A4, -1, 0, kNo},
        {func_80062F98, -111411, 0, kYes},  {func_80062F98, -111412, 0, kNo},
        {func_8006338C, 55705, 0, kYes},    {func_8006338C, 55706, 0, kNo},
        {func_800616C4, 0, 68, kYes},       {func_800616C4, 0, 69, kNo},
        {func_800616C4, -1, 0, kNo},        {func_800616C4, 0, -500, kYes},  // below the floor: signed
        {func_80063444, 0, 95, kYes},       {func_80063444, 0, 96, kNo},
        {func_80063444, -5, 0, kNo},        {func_80063918, -9, 68, kYes},
        {func_80063918, 0, 69, kNo},
    };
    for (const Case& k : cases) {
        // Stored as a two's complement word, so -1 becomes 0xFFFFFFFF and the condition must read
        // it as signed.
        m.w(kOB + fobj::kVelY) = uint32_t(k.vel_y);
        rise(k.rise);
        EXPECT_EQ(c.call(k.test), k.answer) << k.vel_y << " " << k.rise;
    }
    // The height in a0; the speed read through func_800615E8 stays behind.
    rise(-3);
    m.w(kOB + fobj::kVelY) = 0;
    // The argument is -3 as a signed word, equal to the rise, and the limit is inclusive. The next
    // one is -4, which a rise of -3 exceeds.
    EXPECT_EQ(c.call(func_800616E4, {0xFFFFFFFD}), kYes) << "a rise equal to a0";
    EXPECT_EQ(c.call(func_800616E4, {0xFFFFFFFC}), kNo);
    m.w(kOB + fobj::kVelY) = 0xFFFF0000;
    EXPECT_EQ(c.call(func_800615E8), 0xFFFF0000u);
    // The speed is both returned and left in the owner's scratch word, so a caller must not expect
    // that word to survive.
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0xFFFF0000u);
}

TEST_F(Conditions, BelowTheFloorLine) {
    m.h(kOB + fobj::kY) = -1;
    // A marker value: if the floor line were read, it would be overwritten.
    m.w(kA + 0x424) = 0x12345678;
    EXPECT_EQ(c.call(func_80061740), kNo);
    // The halfword y is widened with its sign, so -1 fills the whole word.
    EXPECT_EQ(m.w(kA + 0x420), 0xFFFFFFFFu);
    EXPECT_EQ(m.w(kA + 0x424), 0x12345678u) << "not read for a negative y";
    m.h(kOB + fobj::kY) = 150;
    m.hu(kB + fighter::kFloor) = 149;
    // The opponent counts as below when y is greater than the floor line: 150 against 149 is a
    // yes, 150 against 150 a no.
    EXPECT_EQ(c.call(func_80061740), kYes);
    EXPECT_EQ(m.w(kA + 0x424), 149u);
    m.hu(kB + fighter::kFloor) = 150;
    EXPECT_EQ(c.call(func_80061740), kNo);
}

TEST_F(Conditions, CharactersAndAnnouncedActions) {
    // 29 and 32 are the neighbours on either side of the accepted numbers 30 and 31.
    for (uint16_t ch : {29, 30, 31, 32}) {
        m.hu(kOB + fobj::kCharacter) = ch;
        // Both objects get the same character, so the two conditions must agree whichever object
        // each one reads.
        m.hu(kOA + fobj::kCharacter) = ch;
        const uint32_t boss = ch == 30 || ch == 31 ? kYes : kNo;
        EXPECT_EQ(c.call(func_80061654), boss);
        EXPECT_EQ(c.call(func_8006168C), boss);
    }
    m.hu(kOB + fobj::kCharacter) = 7;
    EXPECT_EQ(c.call(func_80061840, {0xABCD0007}), kYes) << "low 16 bits of a0";
    EXPECT_EQ(c.call(func_80061840, {8}), kNo);

    struct Case {
        uint16_t code;
        // One expected answer for each of the three conditions. Codes 0x0100 to 0x02FF count as
        // busy at both ends, idle needs the whole code to be 0, so 0x00FF fits none of the three,
        // and neither does 0x0300.
        uint32_t busy, throws, idle;
    } cases[] = {
        {0x0000, kNo, kNo, kYes},  {0x00FF, kNo, kNo, kNo},  {0x0100, kYes, kNo, kNo},
        {0x02FF, kYes, kNo, kNo},  {0x0300, kNo, kNo, kNo},  {0x0503, kNo, kYes, kNo},
    };
    for (const Case& k : cases) {
        m.hu(kB + fighter::kActionCode) = k.code;
        EXPECT_EQ(c.call(func_80061808), k.busy) << k.code;
        EXPECT_EQ(c.call(func_800617A8), k.throws) << k.code;
        EXPECT_EQ(c.call(func_80061AD0), k.idle) << k.code;
    }
    m.hu(kB + proc::kWaitTag) = 2;
    EXPECT_EQ(c.call(func_800617D8), kYes);
    m.hu(kB + proc::kWaitTag) = 15;
    EXPECT_EQ(c.call(func_800617D8), kNo);
}

// A positive speed moves to the right. With the opponent at 100, an owner at 150 is being
// approached and one at 50 is not; a negative speed turns this round, and a speed of 0 is a no on
// either side.
TEST_F(Conditions, OpponentMovingTowardsTheOwner) {
    struct Case {
        int32_t speed;
        int16_t own_x;  // the opponent at 100
        uint32_t answer;
    } cases[] = {
        {0, 50, kNo},      {0, 150, kNo},
        {0x10000, 150, kYes}, {0x10000, 50, kNo}, {0x10000, 100, kYes},  // level: not left of it
        {-0x10000, 50, kYes}, {-0x10000, 150, kNo},
    };
    for (uint32_t opp_is_p1 : {0u, 1u}) {
        // The opponent is player 1's fighter or not: the speed word follows.
        m.w(kPlayer1Object) = opp_is_p1 ? kOB : kOA;
        const uint32_t word = opp_is_p1 ? 0x80169984 : 0x80169C58;
        const uint32_t other = opp_is_p1 ? 0x80169C58 : 0x80169984;
        for (const Case& k : cases) {
            m.w(word) = uint32_t(k.speed);
            // The word that must not be used gets a large positive speed. If it were read, the row
            // with speed 0 and the owner at 150 would answer yes.
            m.w(other) = 0x7FFF0000;
            place(k.own_x, 100);
            EXPECT_EQ(c.call(func_80061878), k.answer) << opp_is_p1 << " " << k.speed << " " << k.own_x;
        }
    }
}

TEST_F(Conditions, ArenaEdges) {
    m.h(0x802576EC) = 0;    // left wall at 0
    // The right wall lies 319 beyond this value: 281 + 319 = 600.
    m.h(0x802576F0) = 281;  // right wall at 600
    struct Case {
        int16_t x;
        bool faces_left;
        // Distances to the nearer wall, the wall in front and the wall behind, then whether the
        // one behind is near. At 590 facing left the right wall is behind, so 590 is in front and
        // 10 behind. The limit lies between 115 and 116.
        uint32_t nearer, front, behind, back_near;
    } cases[] = {
        {300, false, 300, 300, 300, kNo},  // exactly between: the left distance kept
        {100, false, 100, 500, 100, kYes},
        {100, true, 100, 100, 500, kNo},
        {115, false, 115, 485, 115, kYes},
        {116, false, 116, 484, 116, kNo},
        {590, true, 10, 590, 10, kYes},
    };
    for (const Case& k : cases) {
        m.h(kOA + fobj::kX) = k.x;
        // Bit 0x10 of this halfword turns the fighter to the left, which swaps front and behind
        // but leaves the nearer distance alone.
        m.hu(kOA + 0x50) = k.faces_left ? 0x10 : 0;
        EXPECT_EQ(c.call(func_800614DC), k.nearer) << k.x;
        EXPECT_EQ(c.call(func_8006152C), k.front) << k.x;
        EXPECT_EQ(c.call(func_80061598), k.behind) << k.x;
        EXPECT_EQ(c.call(func_80061B2C), k.back_near) << k.x;
    }
}

TEST_F(Conditions, NearOrOpponentNotAttacking) {
    for (uint32_t category2 : {kYes, kNo}) {
        for (int16_t dx : {98, 99, 101, 102}) {
            place(int16_t(100 + dx), 100);
            // Two answers, one for each of the two conditions called below.
            fakes().script("func_800671D0", {category2, category2});
            // The distance matters just when the answer is yes: then 98 still counts as near and
            // 99 does not, while the second condition has its limit between 101 and 102.
            EXPECT_EQ(c.call(func_800619A4), category2 == kNo || dx < 99 ? kYes : kNo);
            EXPECT_EQ(c.call(func_80061A10), category2 == kNo || dx < 102 ? kYes : kNo);
        }
    }
}

// ---- Situation tests ----

class Situation : public Conditions {
protected:
    void SetUp() override {
        // The base comes first, as it resets the fakes and writes the records this fixture builds
        // on.
        Conditions::SetUp();
        m.hu(0x8012C6A4) = 5000;  // game_clock
        m.hu(0x8014C376) = 0x90;  // player 1 holds buttons 4 and 7
    }
};

// Bits 2 to 7 must match exactly and the others are ignored. 0x94 has bit 2 too many and 0x10
// lacks bit 7, while 0x93 and 0xFF90 differ just in ignored bits.
TEST_F(Situation, ExactButtonsOfBitsTwoToSeven) {
    struct Case {
        uint16_t held;
        uint32_t answer;
    } cases[] = {
        {0x90, kYes}, {0x94, kNo}, {0x10, kNo}, {0x93, kYes}, {0xFF90, kYes}, {0x80, kNo},
    };
    for (const Case& k : cases) {
        m.hu(0x8014C376) = k.held;
        EXPECT_EQ(c.call(func_80052908), k.answer) << k.held;
        // Carries the same difference over to the other combination, 0xC8. For 0x94 the difference
        // from 0x90 is 0x04, which gives 0xCC and again one button too many.
        m.hu(0x8014C376) = uint16_t(k.held ^ 0x90 ^ 0xC8);
        EXPECT_EQ(c.call(func_80052978), k.answer) << k.held;
    }
    m.hu(0x8014C376) = 0xC8;
    // With the right buttons held, the answer follows func_8003E0F8, which is asked about the
    // owner.
    fakes().script("func_8003E0F8", {kNo, kYes});
    EXPECT_EQ(c.call(func_80052938), kNo);
    EXPECT_EQ(c.call(func_80052938), kYes);
    EXPECT_EQ(fakes().calls_of("func_8003E0F8")[0].a[0], kA);
}

TEST_F(Situation, TimeSinceTheStamps) {
    struct Case {
        zrv_func_t* test;
        uint32_t pair;
        uint16_t limit;
    } cases[] = {
        {func_80052780, 0x80156A8C, 160},
        {func_800527D4, 0x80156BA0, 96},
        {func_800527F8, 0x80156B58, 96},
        {func_80052894, 0x80156BE8, 112},
    };
    for (const Case& k : cases) {
        // A stamp of 0 does not mean 5000 ticks ago but stands for 1920, which is beyond all the
        // limits in the table.
        m.hu(k.pair) = 0;  // never stamped: 1920 ticks
        // The second halfword of the pair is one tick old. If it were the one read, the answer
        // would be no.
        m.hu(k.pair + 2) = 4999;
        EXPECT_EQ(c.call(k.test), kYes) << std::hex << k.pair;
        // Exactly at the limit is a yes. For 160 the stamp is 4840; one tick later, 4841, leaves
        // 159 and a no.
        m.hu(k.pair) = uint16_t(5000 - k.limit);
        EXPECT_EQ(c.call(k.test), kYes) << std::hex << k.pair;
        m.hu(k.pair) = uint16_t(5000 - k.limit + 1);
        EXPECT_EQ(c.call(k.test), kNo) << std::hex << k.pair;
    }
    // The opponent's character and hits.
    m.hu(0x80156BA0) = 0;
    m.hu(kB + fighter::kComboHits) = 3;
    EXPECT_EQ(c.call(func_800527D4), kYes);
    m.hu(kB + fighter::kComboHits) = 4;
    EXPECT_EQ(c.call(func_800527D4), kNo);
    m.hu(kB + fighter::kComboHits) = 0;
    m.hu(kOB + fobj::kCharacter) = 31;
    EXPECT_EQ(c.call(func_800527D4), kNo);
    m.hu(kOB + fobj::kCharacter) = 30;
    EXPECT_EQ(c.call(func_800527D4), kYes) << "only 31 here";
    m.hu(0x80156BE8) = 0;
    // func_80052894 is stricter than func_800527D4: it also turns down character 30, and below it
    // refuses 3 hits, which the other one accepts.
    EXPECT_EQ(c.call(func_80052894), kNo);
    m.hu(kOB + fobj::kCharacter) = 1;
    m.hu(kB + fighter::kComboHits) = 3;
    EXPECT_EQ(c.call(func_80052894), kNo);
    // Character 1 and 3 hits are fine for func_800527D4, so the extra button alone causes this no.
    m.hu(0x8014C376) = 0x94;
    EXPECT_EQ(c.call(func_800527D4), kNo) << "then the buttons";
}

TEST_F(Situation, HighUnderAnAirborneOpponent) {
    m.h(0x802576CE) = 300;  // ground_y
    // Places the owner at a height, and the opponent relative to it. The floor line of 250 lies
    // below the y values used with it here, at most 233, so the opponent is in the air.
    auto set = [&](int16_t own_y, int16_t dx, int16_t dy) {
        m.h(kOA + fobj::kY) = own_y;
        m.h(kOA + fobj::kX) = int16_t(100 + dx);
        m.h(kOB + fobj::kY) = int16_t(own_y + dy);
        m.hu(kB + fighter::kFloor) = 250;
    };
    set(164, 64, -68);
    // All limits are met exactly: 300 - 164 = 136. The next calls each go one step past a limit:
    // 135 above the ground, 65 across and 69 in height.
    EXPECT_EQ(c.call(func_80052690), kYes) << "136 above, 64 and 68 apart";
    set(165, 64, 68);
    EXPECT_EQ(c.call(func_80052690), kNo);
    set(164, -65, 0);
    EXPECT_EQ(c.call(func_80052690), kNo);
    set(164, 0, 69);
    EXPECT_EQ(c.call(func_80052690), kNo);
    set(164, 0, 0);
    m.hu(kB + fighter::kActionCode) = 1287;
    EXPECT_EQ(c.call(func_80052690), kNo);
    // Cleared again, so that the next no comes from the character and not from the action code.
    m.hu(kB + fighter::kActionCode) = 0;
    m.hu(kOB + fobj::kCharacter) = 30;
    EXPECT_EQ(c.call(func_80052690), kNo);
    m.hu(kOB + fobj::kCharacter) = 0;
    m.h(kOB + fobj::kY) = 250;  // on its floor line, not moving
    EXPECT_EQ(c.call(func_80052690), kNo);
}

}  // namespace
