// Pieces made from the owner's animation against fakes: the radial burst's
// directions and truncated single-precision speeds, its exit band, the
// ring's end, and the spray piece's fall.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "call.h"
#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the radial burst, its pieces, the ring's pieces and the spray piece one routine at a time,
// with the game functions they call replaced by fakes. A test seeds process and object records in
// GameMemory, scripts the fakes' answers, runs a routine through the Caller until a fake that does
// not return stops it, then checks memory and the recorded calls. The fakes defined here and the
// object maker reach that memory through bursts::memory, so SetUp must set the pointer before a
// routine runs. Sleeps are counted in fakes().ticks, which is how the tests measure a piece's
// life.
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E1AC)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kWatched = addr::kProcessPool + 7 * addr::kProcessSize;
constexpr uint32_t kOwner = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
constexpr uint32_t kBase = 0x80400000;
constexpr uint32_t kScript = 0x80410000;
constexpr uint32_t kDirections = 0x800A5D2C;
constexpr uint32_t kViewY = 0x8015D690;

// 1..n as its text says; this one answers n.
extern "C" void func_8006E490(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006E490", rdram, ctx);
    // The argument is read before leave and v0 is written after it, so nothing leave does to the
    // context can disturb the answer. Answering n itself gives the largest random parts, which
    // makes the expected speeds fixed numbers.
    const uint32_t n = uint32_t(ctx->r4);
    fakes().leave("func_8006E490", ctx);
    ctx->r2 = sx(n);
}
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    // Goes straight to kProc, the process SetUp makes current. Which animation was asked for is
    // checked from the call record instead.
    bursts::memory->w(kProc + 0x41C) = kScript;
    fakes().leave("func_8000F910", ctx);
}

// The loops call SetUp again for each case, because a run takes kFree off the free list and leaves
// its calls behind. SetUp rewrites just the fields it names, so other words set by a test or a run
// stay in m.
class OwnerAnimationPieces : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        bursts::memory = &m;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwner;
        m.w(kProc + 0x3CC) = kWatched;
        m.w(kOwner + 0x58) = kBase;
        // The ring test expects this 9 again in the new piece's +0x38.
        m.hu(kOwner + 0x38) = 9;
        m.w(kScript) = 0x200;
        m.w(addr::kObjectFreeList) = kFree;
        // Zero ends the list after one object, so the piece a routine makes is known beforehand to
        // be kFree.
        m.w(kFree) = 0;
    }
    // An entry is 8 bytes, the horizontal float and then the vertical one, stored as bit patterns:
    // d = 5 fills 0x800A5D54 and 0x800A5D58.
    void direction(uint32_t d, float h, float v) {
        m.w(kDirections + 8 * d) = std::bit_cast<uint32_t>(h);
        m.w(kDirections + 8 * d + 4) = std::bit_cast<uint32_t>(v);
    }
    GameMemory m;
    Caller c{m};
};

// s = 0x9FFFF and u = 557054 with the largest random parts.
TEST_F(OwnerAnimationPieces, RadialSpeedsTruncateTowardZero) {
    struct Case {
        uint32_t n;
        float h, v;
        int32_t dx, dy;
    };
    // 0.5 * 655359 is 327679.5 and must give 327679; 0.25 * 557054 is 139263.5 and must give
    // 139263. NaN and a product too large for 32 bits both come out as INT32_MIN.
    const Case cases[] = {
        {5, 0.5f, -0.5f, 327679, -278527},         // halves cut toward zero
        {29, 0.5f, -0.5f, 327679, -278527},        // piece 29 repeats direction 5
        {0, -1.0f, 0.25f, -655359, 139263},
        {1, std::nanf(""), 1e30f, INT32_MIN, INT32_MIN},  // NaN and out of range
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        SetUp();
        direction(k.n % 24, k.h, k.v);
        // The upper half is filled to show that the piece number is taken from the low 16 bits
        // alone. After the run the same word holds the owner.
        m.w(kProc + 0x440) = 0xABCD0000 | k.n;
        m.h(0x802576CE) = 200;
        m.h(kViewY) = 0;
        m.h(kOwner + 0x18) = 0;
        fakes().script("func_8007F8F4", {0x4000});  // out of the view at once
        EXPECT_EQ(c.run_to_exit(func_80030668), "func_8005A69C");
        EXPECT_EQ(int32_t(m.w(kFree + 0x0C)), k.dx);
        EXPECT_EQ(int32_t(m.w(kFree + 0x10)), k.dy);
        EXPECT_EQ(int32_t(m.w(kProc + 0x424)), k.dy);
        EXPECT_EQ(m.h(kProc + 0x3F8), 290);
        EXPECT_EQ(m.w(kProc + 0x440), kOwner);
        EXPECT_EQ(fakes().calls_of("func_8006D5DC").at(0).a[0], 0x800B946Cu);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[0], 1u);
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 7u);
        EXPECT_EQ(fakes().ticks, 1u);
    }
}

// Inside the view it flies, keeping its speeds, until it leaves 1..288.
TEST_F(OwnerAnimationPieces, RadialPieceLeavesTheBand) {
    // y0 is the height in the view, the object's y minus kViewY, and step is added at each sleep.
    // From 100 by 50 the piece reaches 300 on the fourth tick, from 100 by -30 it reaches -20 on
    // the fourth, and 288 is still inside, so one step to 289 ends it.
    for (auto [y0, step, ticks] : {std::tuple{100, 50, 4u}, {100, -30, 4u}, {288, 1, 1u}}) {
        SCOPED_TRACE(step);
        SetUp();
        direction(3, 1.0f, 1.0f);
        m.w(kProc + 0x440) = 3;
        m.h(kViewY) = -20;
        m.h(kOwner + 0x18) = int16_t(y0 - 20);
        // Ten answers of "inside", more than the four ticks use, so that the band alone ends the
        // flight.
        fakes().results["func_8007F8F4"].assign(10, 0x8000);
        // The piece is placed by the fake on nothing: put it where the test wants.
        fakes().on("func_8006E02C", [&](uint8_t*, zrv_context* x) {
            m.h(uint32_t(x->r4) + 0x18) = int16_t(y0 - 20);
        });
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kFree + 0x18) += int16_t(step); });
        EXPECT_EQ(c.run_to_exit(func_80030668), "func_8005A69C");
        EXPECT_EQ(fakes().ticks, ticks);
        EXPECT_EQ(m.w(kFree + 0x0C), 655359u);
        EXPECT_EQ(m.w(kFree + 0x10), 557054u);
        EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kFree);
    }
}

TEST_F(OwnerAnimationPieces, RadialBurstStartsThirtySixPieces) {
    std::vector<uint32_t> made;
    for (uint32_t i = 0; i < 36; ++i) made.push_back(addr::kProcessPool + (10 + i) * addr::kProcessSize);
    // Each start answers with a different process record, so the last loop can tell which piece
    // got which number. Numbers 24 to 35 fly in directions 0 to 11 again, since a piece takes its
    // number modulo 24.
    for (uint32_t p : made) fakes().script("func_8005A380", {p});
    EXPECT_EQ(c.run_to_exit(func_800305FC), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[0], 10u);
    ASSERT_EQ(fakes().calls_of("func_8005A380").size(), 36u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 295u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x80030668u);
    for (uint32_t i = 0; i < 36; ++i) EXPECT_EQ(m.w(made[i] + 0x440), i);
}

// A ring piece that finds the watched process out of state 2 ends the
// whole ring before making its piece.
TEST_F(OwnerAnimationPieces, RingEndsAsAWhole) {
    m.hu(kWatched + 0x414) = 2;
    EXPECT_EQ(c.call(func_8002E920), 0x8000u);
    m.hu(kWatched + 0x414) = 3;
    EXPECT_EQ(c.call(func_8002E920), 0x4000u);
    EXPECT_EQ(c.run_to_exit(func_8002E6C8), "func_8005A69C");
    // The object maker is not among these calls, so kFree is still the head of the free list for
    // the second half.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8006E490", "func_8005A88C", "func_8005A570",
                                                         "func_8006D45C", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[0], 268u);
    EXPECT_EQ(fakes().calls_of("func_8005A570").at(0).a[1], 0xFFFFu);
    EXPECT_EQ(fakes().calls_of("func_8006D45C").at(0).a[0], 768u);
    // While it lasts the piece reappears at its offset, then is freed.
    fakes().reset();
    m.hu(kWatched + 0x414) = 2;
    m.w(kProc + 0x440) = kOwner;
    // With 2 here the piece uses the pair at byte 4 of the table, -7 across and 33 down, which the
    // second func_8000DD3C call must receive with the sign kept.
    m.w(kProc + 0x444) = 2;
    m.h(0x800A5BDC + 4) = -7;
    m.h(0x800A5BDC + 6) = 33;
    int visits = 0;
    // The state changes on the second visit, so the piece has gone round its loop once before the
    // check fails. Nothing else in this test would end the loop.
    fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) {
        if (++visits == 2) m.hu(kWatched + 0x414) = 0;
    });
    EXPECT_EQ(c.run_to_exit(func_8002E6C8), "func_8005A69C");
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(m.hu(kFree + 0x30), 768u);
    EXPECT_EQ(m.hu(kFree + 0x38), 9u);
    EXPECT_EQ(m.h(kFree + 0x1C), 81);
    EXPECT_EQ(m.h(kFree + 0x18), 3840);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(1).a[1]), -7);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(1).a[2]), 33);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kFree);
    // A piece that has been shown frees its own object and ends alone, without the call that ends
    // process 268 everywhere.
    EXPECT_TRUE(fakes().calls_of("func_8005A570").empty());
}

// The spray piece turns to face its motion and falls with its words.
TEST_F(OwnerAnimationPieces, SprayPieceFallsAndCloses) {
    // The piece turns when its speed and the 0x10 facing bit disagree: a positive speed wants the
    // bit clear, a negative one wants it set.
    for (auto [speed, facing, turns] : {std::tuple{5, 0x10, 1u}, {5, 0, 0u}, {-5, 0, 1u}, {-5, 0x10, 0u}}) {
        SCOPED_TRACE(testing::Message() << speed << " " << facing);
        SetUp();
        m.w(kOwner + 0x0C) = uint32_t(speed);
        m.hu(kOwner + 0x50) = uint16_t(facing);
        // Three different values, so that a swap among the arguments of the fall would show.
        m.w(kProc + 0x420) = 8;
        m.w(kProc + 0x424) = uint32_t(-300000);
        m.w(kProc + 0x440) = 25000;
        EXPECT_EQ(c.run_to_exit(func_8002EC5C), "func_8005A69C");
        EXPECT_EQ(fakes().calls_of("func_8000E564").size(), turns);
        const FakeCall fall = fakes().calls_of("func_8006E1AC").at(0);
        EXPECT_EQ(fall.a[0], 8u);
        EXPECT_EQ(int32_t(fall.a[1]), -300000);
        EXPECT_EQ(fall.a[2], 25000u);
        EXPECT_EQ(fakes().calls_of("func_8000D1F4").at(0).a[0], 4u);
        // Here the process's object is the piece itself, so the object freed at the end is kOwner.
        EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kOwner);
    }
}

}  // namespace
