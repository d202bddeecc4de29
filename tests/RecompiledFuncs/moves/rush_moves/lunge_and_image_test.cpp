// The lunge's seizure and carry and the image move's placement, against
// fakes of their callees.
#include "move_fixture.h"
#include "real_object_pool.h"

using namespace rush;

// Checks the lunge from its strike loop through the seizure and carry to the jump back, then the
// image move's placement and the process it starts. func_800450D4 tests the strike, func_800452C4
// carries the seized opponent, and both the guarded connect and the carry restart the process at
// func_8004558C, the jump back. Callees are faked, except that the object maker func_8006DA14 is
// real and needs a free object supplied first. The process words +0x418, +0x41C, +0x440 and +0x444
// pass objects and speeds between these steps.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003E620)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D8D0)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D9E8)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Lunge : public MoveTest {};

TEST_F(Lunge, GuardedConnectOnlyStopsBothAndJumpsBack) {
    m.w(kOpp + 0x24) = 0x21;
    // A marker value: the guarded path must not touch this word, which the seizure overwrites.
    m.w(kProc + 0x41C) = 0x80300000;
    m.w(kOpp + fobj::kX) = 0x00640000;
    m.w(kOpp + fobj::kVelX) = 0x30000;
    m.hu(kGuardFlag) = 1;
    // Three tests miss and the fourth connects, hence four entries of attack 20 below.
    connect_after(3);
    EXPECT_EQ(run(func_800450D4), "process_exec");
    EXPECT_EQ(saved_entry(), 0x8004558Cu);
    EXPECT_EQ(attacks_tested(), (std::vector<uint32_t>{20, 20, 20, 20}));
    EXPECT_EQ(m.w(kOpp + 0x24), 0x01u);
    EXPECT_EQ(m.w(kOpp + fobj::kVelX), 0u);
    // Stopping the opponent clears its speed but leaves the whole position word alone; 0x0064 in
    // the upper half is x = 100.
    EXPECT_EQ(m.w(kOpp + fobj::kX), 0x00640000u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80300000u);
    EXPECT_TRUE(fakes().calls_of("func_8006D980").empty());
    EXPECT_TRUE(fakes().calls_of("func_8006D940").empty());
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x21Eu);
}

TEST_F(Lunge, MissFallsOnlyWhenAirborne) {
    for (uint32_t airborne : {0x8000u, 0x4000u}) {
        SetUp();
        fakes().script("func_8003E07C", {airborne});
        EXPECT_EQ(run(func_800450D4), "func_8004C13C");
        // A complete miss tests the strike 26 times whatever the footing; the reply 0x8000 then
        // adds the fall, and 0x4000 goes without it.
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 26u);
        ASSERT_EQ(fakes().calls_of("func_8006EC50").size(), airborne == 0x8000 ? 1u : 0u);
        if (airborne == 0x8000) {
            const FakeCall arc = last("func_8006EC50");
            EXPECT_EQ(arc.a[2], 0xD999u);
            EXPECT_EQ(arc.a[3], 0x6CCCu);
            EXPECT_EQ(arc.stack[0], 0xFFFu);
        }
    }
}

// The carry from a connect with rush speed s: (speed zeroed at tick, by
// whom) -> ticks of the carry.
TEST_F(Lunge, CarryEndsOnTheFirstTickAnySpeedIsZero) {
    // s is the speed the carry starts with, word the speed to clear during sleep number zero_at,
    // and a word of 0 clears nothing.
    struct Case {
        uint32_t s;
        uint64_t zero_at;
        uint32_t word;
        uint64_t ticks;
    };
    // The speeds are looked at after the sleep, so even a rush speed of 0 lasts one tick, and a
    // speed cleared during sleep 5 ends the carry at 5. Any one of the four words is enough; with
    // none cleared the carry stops at 32.
    const Case cases[] = {
        {0x80000, 0, 0, 32},                     // all speeds stay: 32 ticks
        {0x80000, 1, kPlayerSpeedP2, 1},         // zero before the first decrement
        {0x80000, 5, kOpp + fobj::kVelX, 5},
        {0x80000, 9, kOwn + fobj::kVelX, 9},
        {0x80000, 12, kPlayerSpeedP1, 12},
        {0, 0, 0, 1},                            // a rush speed of 0
    };
    for (const Case& k : cases) {
        SetUp();
        m.w(kProc + 0x440) = k.s;
        fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
            // Both values must stand during every sleep of the carry; +0x414 is back at 0 by its
            // end.
            EXPECT_EQ(m.hu(kProc + 0x414), 24u);
            EXPECT_EQ(m.hu(0x802575E4), 2u);
            if (k.word != 0 && fakes().ticks + 1 == k.zero_at) {  // during the sleep of tick k
                m.w(k.word) = 0;
            }
        });
        EXPECT_EQ(run(func_800452C4), "process_exec");
        EXPECT_EQ(fakes().ticks, k.ticks) << k.zero_at;
        EXPECT_EQ(saved_entry(), 0x8004558Cu);
        EXPECT_EQ(m.hu(kProc + 0x414), 0u);
        // +0x440 brings the rush speed in and holds the opponent's object on the way out, so the
        // speed has to be read before the word is reused.
        EXPECT_EQ(m.w(kProc + 0x440), kOpp);
        EXPECT_EQ(m.w(kProc + 0x420), kPlayerSpeedP1);
        EXPECT_EQ(m.w(kProc + 0x424), kPlayerSpeedP2);
        ASSERT_EQ(fakes().calls_of("func_8006D3B4").size(), 1u);
        EXPECT_EQ(last("func_8006D3B4").a[0], kOppProc);
        EXPECT_EQ(last("func_8006D3B4").a[1], 0x8005391Cu);
    }
}

TEST_F(Lunge, SeizurePosesTheOpponentAndSparesAProtectedOne) {
    // Character 5 selects halfword 5 at 0x800A8170, byte 10, and the pair of signed halfwords at
    // 0x800A81B8 + 5 * 4, bytes 20 and 22. The 3 found first picks entry 3 of four bytes in the
    // block func_8006D8D0 returns: 0x80320000 + 12 is the 0x8032000C expected in +0x41C.
    m.hu(kOpp + fobj::kCharacter) = 5;
    m.hu(0x800A8170 + 10) = 3;
    m.h(0x800A81B8 + 20) = -12;
    m.h(0x800A81B8 + 22) = 7;
    // Bit 0x40 marks the protected opponent: it is posed and carried as usual, but the
    // func_8006D3B4 call is left out.
    m.hu(kOppProc + 0x3FA) = 0x40;
    m.w(kProc + 0x440) = 0x50000;
    fakes().script("func_8006D8D0", {0x80320000});
    EXPECT_EQ(run(func_800452C4), "process_exec");
    EXPECT_EQ(m.w(kProc + 0x41C), 0x8032000Cu);
    EXPECT_EQ(last("func_8000D408").a[0], kOpp);
    EXPECT_EQ(last("func_8006D940").a[0], uint32_t(-12));
    EXPECT_EQ(last("func_8006D940").a[1], 7u);
    for (uint32_t w : {kPlayerSpeedP1, kPlayerSpeedP2, kOwn + fobj::kVelX, kOpp + fobj::kVelX}) {
        // All four speeds still hold the rush speed at the end, so the carry itself does not wear
        // them down.
        EXPECT_EQ(m.w(w), 0x50000u);
    }
    EXPECT_TRUE(fakes().calls_of("func_8006D3B4").empty());
    EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[0], 6u);
}

TEST_F(Lunge, JumpBack) {
    EXPECT_EQ(run(func_8004558C), "func_8004C13C");
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x632u);
    const FakeCall arc = last("func_8006EC50");
    EXPECT_EQ(arc.a[1], 0x33333u);
    // Upward, while the positive 0x33333 is the backward direction.
    EXPECT_EQ(arc.a[2], uint32_t(-0x6CCCC));
    EXPECT_EQ(arc.stack[0], 3u);
    EXPECT_EQ(arc.stack[1], 0xFFFFFFFFu);
}

// Opponent x -> the offset the fighter is put at (the right reference
// 0x802576F0 + 319 = 619, the left one 0x802576EC = 0).
TEST_F(Lunge, ImageMovePlacementBeside) {
    // The offset is 67 when the opponent is at most 102 from either reference, on either side of
    // it, and -67 otherwise: 619 - 517 is 102 and gives 67, 619 - 516 is 103 and gives -67, and
    // 300 is far from both.
    const struct { int16_t x; int32_t offset; } cases[] = {
        {517, 67}, {516, -67}, {619 + 102, 67}, {619 + 103, -67},
        {102, 67}, {103, -67}, {-102, 67}, {300, -67},
    };
    m.h(0x802576F0) = 300;
    m.h(0x802576EC) = 0;
    for (const auto& k : cases) {
        // Only the fakes are reset, because SetUp here could discard the two references written
        // before the loop.
        fakes().reset();
        m.h(kOpp + fobj::kX) = k.x;
        c.call(func_80045780);
        ASSERT_EQ(fakes().names(), (std::vector<std::string>{"func_8006D9E8", "func_8000DD3C"}));
        EXPECT_EQ(int32_t(last("func_8000DD3C").a[1]), k.offset) << k.x;
        EXPECT_EQ(last("func_8000DD3C").a[0], kOwn);
    }
}

TEST_F(Lunge, ImageMoveLeavesAnImageProcess) {
    constexpr uint32_t kImage = 0x80395000;
    constexpr uint32_t kImageProc = 0x8012D328 + 9 * 0x450;
    // The real maker hands out kImage and leaves it in +0x418.
    free_objects(m, {kImage});
    m.w(kProc + 0x41C) = 0x80410000;
    first_frame(m, 0x80410000, 0x80440000);
    // The new process is given a known address, so that the image object stored in its +0x444 can
    // be checked.
    fakes().script("func_8005A380", {kImageProc});
    EXPECT_EQ(run(func_80045624), "func_8004C13C");
    EXPECT_EQ(m.hu(kImage + fobj::kCharacter), 24u);
    EXPECT_EQ(m.w(kImageProc + 0x444), kImage);
    // The maker leaves the image in +0x418, so the move has to put its own object back before it
    // goes on.
    EXPECT_EQ(m.w(kProc + 0x418), kOwn);
    EXPECT_EQ(m.w(kProc + 0x444), kOwn);
    EXPECT_EQ(last("func_8005A380").a[0], 0x208u);
    EXPECT_EQ(last("func_8005A380").a[1], 0x80045854u);
    EXPECT_EQ(last("func_8000DD94").a[0], kOwn);
    EXPECT_EQ(last("func_8000DD94").a[1], kImage);
    EXPECT_EQ(fakes().ticks, 8u);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x21Fu);
}

}  // namespace
