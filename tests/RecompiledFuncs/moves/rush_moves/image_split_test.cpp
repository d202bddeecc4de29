// The split into seven images and their reassembly, and the rising
// strike's carry, against fakes of their callees.
#include "move_fixture.h"

using namespace rush;

// Checks a move that splits the fighter into seven images and draws them together again, the two
// routines those images run, and a rising strike that can carry its opponent. The split makes
// objects and processes through fakes, so the fixture's hooks supply addresses and the writes the
// move relies on. The move and its images meet in process memory: an image reads its number from
// 0x444, and the move waits for an arrival mark at 0x414 of the last record. The carry tests
// instead have a hook fill in the held opponent and its script, as the seizure would.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80001CE0)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000F098)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_800425B4)
ZRV_FAKE(func_80049910)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006C4D4)
ZRV_FAKE(func_8006C5C0)
ZRV_FAKE(func_8006C7FC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D940)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006DDA8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800762A0)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_8007F27C)

namespace {

// Image objects lie 0x70 bytes apart from here. Their process records lie 0x450 apart, beginning
// with record 10 of the process array.
constexpr uint32_t kImages = 0x80395000;
constexpr uint32_t kImageProcs = 0x8012D328 + 10 * 0x450;
constexpr uint32_t kScriptWord = 0x80300000;  // the cursor the fakes' selections leave

class Split : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        m.w(kProc + 0x41C) = kScriptWord;
        // Each object made is the next image; each process the next record.
        made = 0;
        // The hook queues the answer for the very call it serves, so every call returns a new
        // object. It also points 0x418 at that object, which the move must undo once its images
        // are made.
        fakes().on("func_8006DBC8", [this](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kImages + 0x70 * made;
            fakes().script("func_8006DBC8", {kImages + 0x70 * made});
            ++made;
        });
        fakes().on("func_8005A380", [this](uint8_t*, zrv_context*) {
            // The call being served is already in the log, so its size less one numbers the
            // records from 0.
            const uint32_t record = kImageProcs + 0x450 * uint32_t(fakes().calls_of("func_8005A380").size() - 1);
            // The new process inherits the maker's word at 0x444, which is how each image learns
            // its number.
            m.w(record + 0x444) = m.w(kProc + 0x444);
            fakes().script("func_8005A380", {record});
        });
    }
    uint32_t made = 0;
};


TEST_F(Split, SevenImagesEachWay) {
    m.hu(kOwn + fobj::kCharacter) = 0;
    m.w(kOwn + fobj::kVelX) = 0x12345;
    fakes().on("func_800504A0", [this](uint8_t*, zrv_context*) { m.w(kOwn + fobj::kVelX) = 0; });
    // The last converging image arrives at once.
    m.hu(kImageProcs + 13 * 0x450 + 0x414) = 8;
    EXPECT_EQ(run(func_80047B0C), "func_8004C13C");
    const auto made_procs = fakes().calls_of("func_8005A380");
    ASSERT_EQ(made_procs.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(made_procs[i].a[0], 0x112u);
        // The first seven processes run the flight apart and the next seven the way back.
        EXPECT_EQ(made_procs[i].a[1], i < 7 ? 0x80048074u : 0x80047F20u);
        // Numbers run from 2 to 8 in both groups: i = 0 and i = 7 both give 2.
        EXPECT_EQ(m.w(kImageProcs + 0x450 * uint32_t(i) + 0x444), uint32_t(2 + i % 7));
    }
    std::vector<uint32_t> parts;
    for (const FakeCall& k : fakes().calls_of("func_8000D1F4")) parts.push_back(k.a[0]);
    EXPECT_EQ(parts, (std::vector<uint32_t>{2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m.hu(kImages + 0x30), 0x200u);
    EXPECT_EQ(m.hu(kImages + 0x1C), 81u);
    // The fighter's own object is back in place after fourteen image objects passed through this
    // field.
    EXPECT_EQ(m.w(kProc + 0x418), kOwn);
    // The move keeps the last image's record here to poll its arrival mark.
    EXPECT_EQ(m.w(kProc + 0x444), kImageProcs + 13 * 0x450);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x130, 0x10u) << "hittable again";
    EXPECT_EQ(fakes().ticks, 1u + 10 + 1);
    EXPECT_EQ(last("func_8000DFA8").a[1], 7u);
}

TEST_F(Split, UntouchableUntilTheLastImageArrives) {
    uint32_t flags_while_waiting = 0;
    fakes().on("func_8005A88C", [&, this](uint8_t*, zrv_context*) {
        flags_while_waiting = m.w(kOwn + 0x24);
        // Holds the mark back for 16 ticks of waiting, so the fighter's flags are sampled while
        // the images are still on their way.
        if (fakes().ticks == 11 + 16) m.hu(kImageProcs + 13 * 0x450 + 0x414) = 8;
    });
    m.w(kOwn + 0x24) = 0x10;
    EXPECT_EQ(run(func_80047B0C), "func_8004C13C");
    // While the move waits, bits 0x100 and 0x20 are set and 0x10 is clear; the arrival turns all
    // three round.
    EXPECT_EQ(flags_while_waiting & 0x130, 0x120u);
    EXPECT_EQ(fakes().ticks, 11u + 17);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x130, 0x10u);
}

// A converging image: 24 ticks of its table speed out, back at 1.5 times
// for 16 ticks; its arrival mark and its end.
TEST_F(Split, ConvergingImageStartsTwentyFourTicksAway) {
    constexpr uint32_t kImage = kImages;
    m.w(kProc + 0x418) = kImage;
    m.w(kProc + 0x444) = 5;  // entry 3
    // Image numbers start at 2, so number 5 uses entry 3; at 8 bytes an entry (x speed, then y
    // speed) that is offset 24.
    m.w(0x800A8238 + 24) = 0x30000;
    m.w(0x800A8238 + 28) = uint32_t(-0x18000);
    m.w(kProc + 0x41C) = 0x80300000;
    EXPECT_EQ(run(func_80047F20), "func_8005A69C");
    const FakeCall shift = last("func_8000DD3C");
    EXPECT_EQ(shift.a[0], kImage);
    // Start offset: 24 ticks at 3.0 pixels across make 72, and at -1.5 down make -36.
    EXPECT_EQ(int32_t(shift.a[1]), 72);
    EXPECT_EQ(int32_t(shift.a[2]), -36);
    // Back at 1.5 times the speed, reversed: -4.5 pixels a tick for 16 ticks covers the same 72
    // pixels.
    EXPECT_EQ(last("func_8007F27C").a[1], uint32_t(-0x48000));
    // After the 16 ticks of flight the process lives 3 more with its mark set, which gives the
    // waiting fighter time to read it.
    EXPECT_EQ(fakes().ticks, 16u + 3);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 16u);
    EXPECT_EQ(m.hu(kProc + 0x414), 8u);
    EXPECT_EQ(m.w(kImage + fobj::kVelX), 0u);
    EXPECT_EQ(m.w(kImage + fobj::kVelY), 0u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80300000u);
    EXPECT_EQ(m.w(kProc + 0x444), 3u);
}

TEST_F(Split, ImageFlyingApartLivesUntilOffScreen) {
    m.w(kProc + 0x418) = kImages;
    m.w(kProc + 0x444) = 8;
    // Number 8 is entry 6, at offset 48.
    m.w(0x800A8238 + 48) = 0x50000;
    m.w(0x800A8238 + 52) = 0x10000;
    // The answer 2 keeps the image alive and 1 ends it, so the fourth check is the last.
    fakes().script("func_80001CE0", {2, 2, 2, 1});
    EXPECT_EQ(run(func_80048074), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(m.w(kImages + fobj::kVelY), 0x10000u);
    EXPECT_EQ(last("func_8007F27C").a[1], 0x50000u);
    EXPECT_EQ(last("func_80001730").a[0], kImages);
}

class RisingCarry : public MoveTest {};

TEST_F(RisingCarry, NoStrikeAgainstACrouchingOpponentAndTheRiseEndsAt163) {
    // Codes 0x302 and 0x701 hold the strike back; 0x300 is close to them but lets it test on all 9
    // ticks.
    for (uint16_t code : {0x302, 0x701, 0x300}) {
        SetUp();
        m.hu(kOppProc + 0x3F6) = code;
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
            // Stands in for the motion: 20 pixels up a tick. Eight ticks give a height of 160,
            // three short of the limit, so the ninth ends the rise.
            m.h(kOwn + fobj::kY) = int16_t(m.h(kOwn + fobj::kY) - 20);
        });
        EXPECT_EQ(run(func_80048CD8), "func_8004C13C");
        // 180 - 20 n: 163 above the floor after 9 ticks (from 180 to 0).
        EXPECT_EQ(fakes().ticks, 9u);
        EXPECT_EQ(fakes().calls_of("func_8003E620").size(), code == 0x300 ? 9u : 0u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 0x611u);
        EXPECT_EQ(m.w(kOwn + 0x24) & 0x100, 0u);
        EXPECT_EQ(m.w(kProc + 0x438), 0x80049124u);
    }
}

TEST_F(RisingCarry, CleanHitCarriesThenReleases) {
    constexpr uint32_t kHeldScript = 0x80320000;
    // One ordinary word and then the zero that ends this stretch of the script, so the cursor must
    // finish 8 bytes on.
    m.w(kHeldScript) = 0x44;
    m.w(kHeldScript + 4) = 0;
    // Does the seizure's writes: the held opponent goes to 0x440 and its script cursor to 0x444,
    // and the carry reads both.
    fakes().on("func_8006DDA8", [this](uint8_t*, zrv_context*) {
        m.w(kProc + 0x444) = kHeldScript;
        m.w(kProc + 0x440) = kOpp;
    });
    connect_after(0);
    EXPECT_EQ(run(func_80048CD8), "func_8004C13C");
    EXPECT_EQ(m.w(kProc + 0x444), kHeldScript + 8) << "past the first zero word";
    EXPECT_EQ(fakes().ticks, 1u + 32 + 16);
    EXPECT_EQ(m.hu(kOppProc + 0x3F6), 0x61Au);
    EXPECT_EQ(last("func_800762A0").a[0], 1u);
    EXPECT_EQ(last("func_8005A570").a[0], 0x103u);
    // The sound on the first carry tick, then every 7.
    EXPECT_EQ(fakes().calls_of("func_8000522C").size(), 1u + (48 - 1) / 7);
    EXPECT_EQ(last("func_8006EC50").a[2], 0x1B333u);
}

TEST_F(RisingCarry, BreakingFreeSkipsTheRelease) {
    fakes().on("func_8006DDA8", [this](uint8_t*, zrv_context*) {
        m.w(kProc + 0x440) = kOpp;
        m.w(kProc + 0x444) = kScriptWord;
    });
    fakes().on("func_8005A88C", [this](uint8_t*, zrv_context*) {
        // Bit 0x40 in the opponent's flags means it has broken free. The carry must notice it on
        // the next check and end without the release call or code 0x61A.
        if (fakes().ticks == 5) m.hu(kOppProc + 0x3FA) = 0x40;
    });
    connect_after(0);
    EXPECT_EQ(run(func_80048CD8), "func_8004C13C");
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_TRUE(fakes().calls_of("func_800762A0").empty());
    EXPECT_NE(m.hu(kOppProc + 0x3F6), 0x61Au);
}

TEST_F(RisingCarry, GuardedFalls) {
    m.hu(kGuardFlag) = 1;
    connect_after(0);
    EXPECT_EQ(run(func_80048CD8), "func_8004C13C");
    EXPECT_TRUE(fakes().calls_of("func_800425B4").empty());
    // About -5.1 pixels a tick: the guarded fighter is thrown upward before it falls.
    EXPECT_EQ(last("func_8006EC50").a[2], 0xFFFAE667u);
    EXPECT_EQ(last("func_8006EC50").stack[0], 4u);
}

TEST_F(RisingCarry, CarryTickHoldsTheOpponentAndStepsItsScript) {
    m.w(kProc + 0x440) = kOpp;
    // The sound countdown: 2 drops to 1 in silence, and the next tick reaches 0, sounds and
    // reloads 7.
    m.w(kProc + 0x3D0) = 2;
    m.w(kOwn + fobj::kVelY) = 0x1234;
    fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4; });
    c.call(func_80049138, {kOwn});
    EXPECT_EQ(m.w(kProc + 0x3D0), 1u);
    EXPECT_TRUE(fakes().calls_of("func_8000522C").empty());
    EXPECT_EQ(last("func_8006D940").a[0], uint32_t(-48));
    EXPECT_EQ(last("func_8006D940").a[1], uint32_t(-32));
    // The opponent takes over the carrier's vertical speed, so the two rise together.
    EXPECT_EQ(m.w(kOpp + fobj::kVelY), 0x1234u);
    EXPECT_EQ(fakes().calls_of("func_8006C4D4").size(), 1u);
    c.call(func_80049138, {kOwn});
    EXPECT_EQ(m.w(kProc + 0x3D0), 7u);
    EXPECT_EQ(fakes().calls_of("func_8000522C").size(), 1u);
}

}  // namespace
