// The projectile watch: the search by class and list order, the
// prediction and the reach, the tests with and without a projectile, the
// short wait's ends, the watch until a mirrored or plain projectile
// arrives, and the responses and the ladder by distance.
#include "reactions_fixture.h"

using namespace reactions;

namespace {

// Process records are 0x450 bytes apart, so slot 5 is at 0x8012D328 + 0x1590 = 0x8012E8B8, clear
// of the two fighters.
constexpr uint32_t kP = 0x8012D328 + 5 * 0x450;  // the projectile's process
constexpr uint32_t kOP = 0x80392000;              // its object
// Holds the two horizontal offsets the prediction reads, as halfwords at +0 and +4; the fixture
// sets them to 20 and 5.
constexpr uint32_t kMotion = 0x80393000;
constexpr uint32_t kGroundY = 0x802576CE;

class Projectile : public Reactions {
protected:
    void SetUp() override {
        Reactions::SetUp();
        // Kinds 1 and 2 have no class bits, so the class search passes over both fighters until a
        // test changes them.
        m.hu(kA + proc::kKind) = 1;
        m.hu(kB + proc::kKind) = 2;
        m.w(kP + proc::kOwner) = kOP;
        m.w(kP + 0x3B8) = kMotion;
        m.hu(kMotion) = 20;
        m.hu(kMotion + 4) = 5;
        m.h(kOP + fobj::kX) = 300;
        m.hu(kP + fighter::kActionCode) = 0;
        with_projectile(true);
    }
    // The process stays in the list either way; a kind of 0 is what makes it absent. In 0x0803 the
    // class is 0x800, and the low byte plays no part in the match.
    void with_projectile(bool present) {
        m.hu(kP + proc::kKind) = present ? 0x0803 : 0;
        write_process_lists(m, {kA, kB, kP}, kA);
    }
    void mirrored(bool left) { m.hu(kOP + obj::kDrawFlags) = left ? 0x10 : 0; }
};

// The class depends on the owner's id: 1 looks for 0x800, 2 for 0x700. The search leaves the class
// it used at +0x424 of the owner's record and answers 0 when nothing matches.
TEST_F(Projectile, TheSearchByClassInListOrder) {
    EXPECT_EQ(c.call(func_8006565C), kP);
    EXPECT_EQ(m.w(kA + 0x424), 0x800u) << "player 1 looks for class 0x800";
    m.hu(kOA + obj::kId) = 2;
    EXPECT_EQ(c.call(func_8006565C), 0u);
    EXPECT_EQ(m.w(kA + 0x424), 0x700u);
    // The first of the class, the current process included.
    m.hu(kB + proc::kKind) = 0x0701;
    m.hu(kA + proc::kKind) = 0x07FF;
    EXPECT_EQ(c.call(func_8006565C), kA);
}

// Absence has no single answer. The prediction gives 10000, which lies beyond the reach, so
// func_8006580C says no, while func_800643EC says yes, so a wait that tests it can end. The watch
// itself still takes one frame.
TEST_F(Projectile, WithoutAProjectile) {
    with_projectile(false);
    EXPECT_EQ(c.call(func_800658DC), 10000u);
    EXPECT_EQ(c.call(func_8006580C), kNo);
    EXPECT_EQ(c.call(func_80065428), kYes);
    EXPECT_EQ(c.call(func_800657E0), kNo);
    EXPECT_EQ(c.call(func_800643EC), kYes);
    c.call(func_80065524);
    EXPECT_EQ(fakes().ticks, 1u);
    with_projectile(true);
    EXPECT_EQ(c.call(func_80065428), kNo);
    EXPECT_EQ(c.call(func_800657E0), kYes);
}

// Plain, 300 + 20 + 5 gives 325; mirrored, both offsets change sign and 300 - 20 - 5 gives 275.
// The signed offsets stay at +0x428 and +0x430 of the owner's record.
TEST_F(Projectile, ThePredictionAddsBothOffsetsAgainstTheFacing) {
    EXPECT_EQ(c.call(func_800658DC), 325u);
    mirrored(true);
    EXPECT_EQ(c.call(func_800658DC), 275u);
    EXPECT_EQ(m.w(kA + 0x428), uint32_t(-20));
    EXPECT_EQ(m.w(kA + 0x430), uint32_t(-5));
    mirrored(false);
    // 32760 + 25 is 32785, which does not fit a signed halfword, so the answer wraps to -32751.
    m.h(kOP + fobj::kX) = 32760;
    EXPECT_EQ(c.call(func_800658DC), uint32_t(int32_t(int16_t(32785)))) << "the low half, sign-extended";
}

TEST_F(Projectile, TheReachByCharacterWithTheGapItself) {
    for (int16_t ch : {14, 18, 22, 0, 13, 21}) {
        const int reach = ch == 14 || ch == 18 || ch == 22 ? 153 : 115;
        character(ch);
        for (int side : {1, -1}) {
            for (int gap : {reach, reach + 1}) {
                // The 25 taken off cancels the two offsets, so the predicted point is exactly the
                // gap from the owner at 100. With reach 115 on the right, x is 190, the prediction
                // 215 and the answer yes; one more is no.
                m.h(kOP + fobj::kX) = int16_t(100 + side * gap - 25);
                EXPECT_EQ(c.call(func_8006580C), gap == reach ? kYes : kNo) << ch << " " << side * gap;
            }
        }
    }
}

TEST_F(Projectile, TheNearTests) {
    for (int gap : {88, -88, 89, -89}) {
        // Here the projectile's own x counts, without the offsets the prediction adds: 188 is near
        // and 189 is not.
        m.h(kOP + fobj::kX) = int16_t(100 + gap);
        EXPECT_EQ(c.call(func_800643EC), std::abs(gap) < 89 ? kYes : kNo) << gap;
    }
    for (int16_t dx : {191, 192}) {
        at(dx);
        EXPECT_EQ(c.call(func_80064B5C), dx < 192 ? kYes : kNo);
    }
    // Either condition is enough: an opponent within 139 or a projectile present. At 140 the
    // answer therefore changes when the projectile goes.
    at(139);
    EXPECT_EQ(c.call(func_80064BD4), kYes);
    at(140);
    EXPECT_EQ(c.call(func_80064BD4), kYes) << "a projectile";
    with_projectile(false);
    EXPECT_EQ(c.call(func_80064BD4), kNo);
}

// The wait runs its full 32 frames while the opponent's code is nonzero with a zero high byte and
// the search finds nothing. Code 0, code 0x0100 or a found process ends it after one frame.
TEST_F(Projectile, TheShortWaitsEnds) {
    struct Case {
        uint16_t code;
        uint32_t found;  // the class search's answer
        uint16_t id;
        uint64_t ticks;
    } cases[] = {
        {0x0005, 0, 1, 32}, {0x00FF, 0, 2, 32}, {0x0000, 0, 1, 1}, {0x0100, 0, 1, 1}, {0x0005, kP, 2, 1},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kB + fighter::kActionCode) = k.code;
        m.hu(kOA + obj::kId) = k.id;
        always("func_8005A614", k.found);
        c.call(func_80065454);
        EXPECT_EQ(fakes().ticks, k.ticks) << k.code;
        EXPECT_EQ(m.w(kA + fighter::kBudget), 32 - k.ticks);
        const auto search = fakes().calls_of("func_8005A614").at(0);
        // The pairing is the reverse of func_8006565C's: here id 2 searches for 0x800 and id 1 for
        // 0x700.
        EXPECT_EQ(search.a[0], k.id == 2 ? 0x800u : 0x700u);
        EXPECT_EQ(search.a[1], 0xF00u);
    }
}

TEST_F(Projectile, TheWatchUntilTheLeadingPointArrives) {
    // Each frame the projectile comes 10 nearer; its leading point is the
    // x plus the first offset less the second, both against the facing.
    for (bool left : {true, false}) {
        SetUp();
        mirrored(left);
        // Both starts put the leading point 190 from the owner at 100: mirrored, 305 - 20 + 5 =
        // 290; plain, -105 + 20 - 5 = -90. At 10 a frame that takes 19 frames.
        m.h(kOP + fobj::kX) = left ? 305 : -105;
        fakes().on("func_8005A88C", [left](uint8_t* rdram, zrv_context*) {
            zrv::mem_h(rdram, kOP + 0x14) += left ? -10 : 10;
        });
        c.call(func_80065524);
        EXPECT_EQ(fakes().ticks, 19u) << "exactly at the owner on the 19th frame";
        EXPECT_EQ(m.hu(kP + fighter::kActionCode), 0x505);
        EXPECT_EQ(m.w(kA + 0x420), kMotion);
    }
    // The projectile gone before it arrives.
    SetUp();
    mirrored(true);
    // The projectile does not move here, so its leading point stays at 285 and the watch can end
    // just because the kind becomes 0. Its action code must then be left alone, unlike on arrival.
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        if (fakes().ticks == 2) m.hu(kP + proc::kKind) = 0;  // during the third frame
    });
    c.call(func_80065524);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.hu(kP + fighter::kActionCode), 0);
}

TEST_F(Projectile, TheGuardsAfterTheWatch) {
    m.hu(kB + fighter::kActionCode) = 0;  // the short wait ends after a frame
    with_projectile(false);
    EXPECT_EQ(run(func_80064AF4), "func_800600FC");
    EXPECT_EQ(fakes().names().front(), "func_8003DCC4");
    // One frame for the short wait and one for the watch that finds no projectile.
    EXPECT_EQ(fakes().ticks, 2u);
    // func_80065200 has to stay last: the two name checks after the loop read the calls recorded
    // for the final routine.
    for (zrv_func_t* routine : {func_800653E8, func_80064004, func_80065200}) {
        SetUp();
        m.hu(kB + fighter::kActionCode) = 0;
        EXPECT_EQ(run(routine), routine == func_80065200 ? "func_80068628" : "func_800600FC");
        const auto wait = fakes().calls_of("func_8005FF88");
        ASSERT_EQ(wait.size(), 1u);
        EXPECT_EQ(wait[0].a[0], 80u);
        EXPECT_EQ(wait[0].a[1], 0x80065428u);
    }
    EXPECT_EQ(fakes().names()[0], "func_8006D1CC");
    EXPECT_EQ(fakes().names()[1], "func_800763C0");
}

// Pairs of distances mark the last value of one band and the first of the next: func_800656D0
// returns up to 145, answers itself from 146 to 192 and hands over from 193.
TEST_F(Projectile, ResponsesByDistance) {
    struct Case {
        zrv_func_t* routine;
        int16_t dx;
        std::string end;
    } cases[] = {
        {func_800645A0, 139, "func_800600FC"}, {func_800645A0, 140, "func_80060520"},
        {func_8006466C, 216, "func_800600FC"}, {func_8006466C, 217, "func_8005F11C"},
        {func_80064710, 10, "func_8005F11C"},  {func_80064314, 178, "exec 8005F11C"},
        {func_80064314, 179, "exec 8005F11C"}, {func_800656D0, 145, "returned"},
        {func_800656D0, 146, "func_80060520"}, {func_800656D0, 192, "func_80060520"},
        {func_800656D0, 193, "exec 80065778"}, {func_80065778, 10, "exec 80060520"},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kB + fighter::kActionCode) = 0;
        at(k.dx);
        EXPECT_EQ(ends(k.routine), k.end) << k.dx;
    }
    const std::vector<std::string> waits = {"func_8005FF38", "func_8005FE30"};
    // Keeps just the three wait routines, in call order, so the order of waits can be compared
    // without the other calls.
    auto waited = [] {
        std::vector<std::string> out;
        for (const auto& n : fakes().names())
            if (n == "func_8005FF38" || n == "func_8005FE30" || n == "func_8005FEB4") out.push_back(n);
        return out;
    };
    // func_80064314 ends the same way at 178 and 179, so the table cannot tell them apart; the
    // difference is that 179 waits twice first and 178 not at all.
    SetUp();
    at(179);
    ends(func_80064314);
    EXPECT_EQ(waited(), waits);
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[0], 112u);
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[1], 0x800643ECu);
    SetUp();
    at(178);
    ends(func_80064314);
    EXPECT_TRUE(waited().empty());
    SetUp();
    ends(func_80064710);
    EXPECT_EQ(fakes().calls_of("func_8005FEB4").at(0).a[0], 48u);
    EXPECT_EQ(fakes().calls_of("func_8005FEB4").at(0).a[1], 0x80065428u);
    SetUp();
    ends(func_80065778);
    EXPECT_EQ(waited(), waits);
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[0], 32u);
    EXPECT_EQ(fakes().calls_of("func_8005FE30")[0].a[1], 0x8006580Cu);
}

TEST_F(Projectile, TheHeightTestsBeforeTheWatch) {
    // ground_y less the opponent's x, as the game reads it: y plays no part.
    m.h(kGroundY) = 300;
    m.h(kOB + fobj::kY) = 290;
    // The opponent stands at 171, and 300 - 171 = 129 gives the first answer; at 172 the
    // difference is 128 and gives the other. The y values of 290 and 0 are chosen to point the
    // opposite way.
    at(71);
    m.hu(kB + fighter::kActionCode) = 0;
    EXPECT_EQ(run(func_80065348), "func_8005F4C8");
    SetUp();
    m.h(kGroundY) = 300;
    m.h(kOB + fobj::kY) = 0;
    at(72);
    m.hu(kB + fighter::kActionCode) = 0;
    EXPECT_EQ(run(func_80065348), "func_800600FC");
    // The rise is the floor less y and must be more than 20: y 179 gives 21 and passes, y 180
    // gives 20 and does not.
    for (int16_t rise : {21, 20}) {
        SetUp();
        m.hu(kB + fighter::kActionCode) = 0;
        m.hu(kB + fighter::kFloor) = 200;
        m.h(kOB + fobj::kY) = int16_t(200 - rise);
        EXPECT_EQ(run(func_80065398), rise > 20 ? "func_8005F4C8" : "func_800600FC");
    }
}

// Beyond 166 the ladder walks first, with a test address that depends on the distance: 167 passes
// 80064BD4 and 193 passes 80064B5C. From 146 to 166 it answers without walking, and at 145 it
// returns. Opponent 8 at 128 has its own answer.
TEST_F(Projectile, TheWatchLadder) {
    struct Case {
        int16_t dx;
        int16_t opponent;
        std::string end;
        const char* wait_test;
    } cases[] = {
        {127, 0, "func_800600FC", nullptr}, {128, 8, "func_800612B0", nullptr},
        {193, 0, "func_80060520", "80064B5C"}, {167, 0, "func_800600FC", "80064BD4"},
        {166, 0, "func_80060520", nullptr}, {146, 0, "func_80060520", nullptr}, {145, 0, "returned", nullptr},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kB + fighter::kActionCode) = 0;
        m.hu(kOB + fobj::kCharacter) = uint16_t(k.opponent);
        at(k.dx);
        EXPECT_EQ(run(func_800649A8), k.end) << k.dx;
        const auto walk = fakes().calls_of("func_8005ED68");
        ASSERT_EQ(walk.size(), k.wait_test ? 1u : 0u) << k.dx;
        if (k.wait_test) {
            EXPECT_EQ(walk[0].a[0], 48u);
            EXPECT_EQ(walk[0].a[1], std::stoul(k.wait_test, nullptr, 16) | 0x80000000u);
        }
    }
    // The dispatch list names the owner's character.
    SetUp();
    character(6);
    // A list entry pairs a character halfword with a routine address four bytes on; a match hands
    // the action to that routine.
    m.h(0x800A994C) = 6;
    m.w(0x800A9950) = 0x80411000;
    EXPECT_EQ(ends(func_800649A8), "exec 80411000");
}

}  // namespace
