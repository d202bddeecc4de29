// Debris bursts, the piece process, the fall and the launch, and the burst
// routines, against fakes of the process, object and animation calls.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks how a list of descriptors becomes falling pieces. func_8002F358 starts a process for each
// piece, makes its object and spreads the descriptor's words over both. The piece process
// func_8002F5D0 then falls until func_8006E348 answers 0x8000, and restarts itself at the routine
// whose number the descriptor gave. The fakes hand out process and object records at computable
// addresses, so a test can look up the nth piece directly. Routines are run on the single current
// record kProc, whose words the tests fill in beforehand.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8002BC44)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006E348)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006D3D8)
ZRV_FAKE(func_8002FDD4)

// 1..n as its own text says (0 for n = 0): here 1 + (calls so far mod n).
extern "C" void func_8006E490(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t n = uint32_t(ctx->r4);
    // Read before enter adds this call, so the first draws from a wide range are 1, 2, 3 and 4;
    // the speed checks count on that sequence.
    const uint32_t k = uint32_t(fakes().calls_of("func_8006E490").size());
    fakes().enter("func_8006E490", rdram, ctx);
    fakes().leave("func_8006E490", ctx);
    ctx->r2 = n == 0 ? 0 : 1 + k % n;
}

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kCentre = 0x80390000;
constexpr uint32_t kList = 0x80400000;
constexpr uint32_t kFrame = 0x80410000;
constexpr uint32_t kPieceProcs = 0x80420000;  // 0x450 apart
constexpr uint32_t kPieceObjects = 0x80440000;  // 0x70 apart

// One list entry, its fields in the order write_list stores them. A speed is a base, across or
// rise, shifted left by 7 plus a random part. An odd spread makes a mirrored pair: spread 3 gives
// two pieces and a random range of 0x200, and rise_range 3 gives a range of 0x300.
struct Descriptor {
    int16_t count, dx, dy, gravity;
    uint32_t frame, script;
    uint16_t spread;
    int16_t across;
    int16_t rise_range, rise;
    uint16_t word, routine;
};

class Debris : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x41C) = kCentre;
        m.h(kCentre + 0x14) = 100;
        m.h(kCentre + 0x18) = 150;
        // An offset that is added to the burst's third argument: 0x80600000 + 0x1000 gives the
        // 0x80601000 checked below. The halves 12 and 20 end up in the object at 0x2A and 0x28.
        m.w(kFrame) = 0x1000;
        m.hu(kFrame + 4) = 12;
        m.hu(kFrame + 6) = 20;
        // Every created process and object is a new record; the object
        // maker makes its object the current one.
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) {
            // The call is already recorded when its handler runs, hence the minus one to number
            // records from zero.
            const uint32_t n = uint32_t(fakes().calls_of("func_8005A380").size()) - 1;
            fakes().script("func_8005A380", {n < free_records ? kPieceProcs + 0x450 * n : 0});
        });
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
            const uint32_t n = uint32_t(fakes().calls_of("func_8006DBC8").size()) - 1;
            m.w(kProc + 0x418) = kPieceObjects + 0x70 * n;
            // A marker: func_80080538 must be given this 0xFFFF, and its answer 7 must then
            // replace it in the object.
            m.hu(kPieceObjects + 0x70 * n + 0x52) = 0xFFFF;
            fakes().script("func_8006DBC8", {kPieceObjects + 0x70 * n});
        });
        fakes().script("func_80080538", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    }
    void write_list(std::initializer_list<Descriptor> list) {
        uint32_t at = kList;
        for (const Descriptor& d : list) {
            m.h(at) = d.count;
            m.h(at + 2) = d.dx;
            m.h(at + 4) = d.dy;
            m.h(at + 6) = d.gravity;
            m.w(at + 8) = d.frame;
            m.w(at + 12) = d.script;
            m.hu(at + 0x10) = d.spread;
            m.h(at + 0x12) = d.across;
            m.h(at + 0x14) = d.rise_range;
            m.h(at + 0x16) = d.rise;
            m.hu(at + 0x18) = d.word;
            m.hu(at + 0x1A) = d.routine;
            at += 28;
        }
        // A count of 0 ends the list, so a descriptor with count 0 also hides the ones after it.
        m.h(at) = 0;
    }
    // Objects are numbered by maker calls and processes by start calls. The numbers match because
    // failed starts, which make no object, come only after the successful ones.
    uint32_t piece_object(uint32_t n) const { return kPieceObjects + 0x70 * n; }
    uint32_t piece_process(uint32_t n) const { return kPieceProcs + 0x450 * n; }

    GameMemory m;
    Caller c{m};
    uint32_t free_records = 100;
};

TEST_F(Debris, BurstCountsPairsAndTheEmptyList) {
    struct Case {
        int16_t first_count, second_count;
        uint16_t spread;
        size_t pieces;
    } cases[] = {
        {0, 3, 0, 0},   // the first count ends the list
        {3, 0, 0, 3},
        {-5, 0, 0, 1},  // a negative count makes one piece
        {-1, 0, 1, 2},  // ... or one pair
        {2, 1, 1, 6},
    };
    // Counts add up over the descriptors and double for pairs: the last case gives (2 + 1) * 2 = 6
    // pieces.
    for (const Case& t : cases) {
        SetUp();
        write_list({{t.first_count, 0, 0, 0, kFrame, 0, t.spread, 0, 0, 0, 0, 0},
                    {t.second_count, 0, 0, 0, kFrame, 0, t.spread, 0, 0, 0, 0, 0}});
        c.call(func_8002F358, {kList, 0x800DC324, 0});
        EXPECT_EQ(fakes().calls_of("func_8005A380").size(), t.pieces) << t.first_count << " " << t.second_count;
        EXPECT_EQ(fakes().calls_of("func_8000126C").size(), t.pieces);
    }
}

TEST_F(Debris, PieceTakesItsPlaceSpeedsAndDescriptorWords) {
    // Random parts 1..0x200 across and 1..0x300 up; pairs mirrored.
    write_list({{1, -4, 10, -300, kFrame, 0x80500000, 0x0003, 5, 3, 6, 0xABCD, 9}});
    c.call(func_8002F358, {kList, 0x800DC324, 0x80600000});
    ASSERT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    for (uint32_t n = 0; n < 2; ++n) {
        const uint32_t p = piece_process(n), o = piece_object(n);
        EXPECT_EQ(fakes().calls_of("func_8005A380")[n].a[0], 276u);
        EXPECT_EQ(fakes().calls_of("func_8005A380")[n].a[1], 0x8002F5D0u);
        const FakeCall make = fakes().calls_of("func_8006DBC8")[n];
        EXPECT_EQ(make.a[0], kFrame);
        EXPECT_EQ(make.a[1], 0x800DC324u);
        EXPECT_EQ(make.a[2], 0x80600000u);
        EXPECT_EQ(make.a[3], 0u);
        EXPECT_EQ(make.stack[0], 1u);
        const FakeCall slot = fakes().calls_of("func_80080538")[n];
        EXPECT_EQ(slot.a[1], 0x80601000u);
        EXPECT_EQ(slot.a[2], 0xFFFFu);
        EXPECT_EQ(slot.a[3], 1u);
        EXPECT_EQ(m.hu(o + 0x52), 7);
        EXPECT_EQ(m.hu(o + 0x28), 20);
        EXPECT_EQ(m.hu(o + 0x2A), 12);
        EXPECT_EQ(m.w(p + 0x418), o);
        EXPECT_EQ(m.h(o + 0x14), 96);
        EXPECT_EQ(m.h(o + 0x18), 160);
        EXPECT_EQ(m.w(p + 0x3CC), 9u);
        EXPECT_EQ(m.w(p + 0x41C), 0x80500000u);
        EXPECT_EQ(m.hu(p + 0x440), 0xABCD);
        // Gravity is a signed half in the list and is sign-extended to a word here: -300 becomes
        // 0xFFFFFED4.
        EXPECT_EQ(m.w(p + 0x444), uint32_t(-300));
        EXPECT_EQ(fakes().calls_of("func_8000126C")[n].a[0], o);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[n].a[1], 0x80156A70u);
    }
    // Each piece draws its own random parts: ranges 0x200 and 0x300.
    const auto draws = fakes().calls_of("func_8006E490");
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].a[0], 0x200u);
    EXPECT_EQ(draws[1].a[0], 0x300u);
    // The draws 1 to 4 go across, up, across, up. The first piece gets 1 + 640 = 641 and -(2 +
    // 768) = -770, its partner -(3 + 640) = -643 and -(4 + 768) = -772, so only the across speed
    // is mirrored.
    EXPECT_EQ(int32_t(m.w(piece_object(0) + 0x0C)), 1 + (5 << 7));
    EXPECT_EQ(int32_t(m.w(piece_object(0) + 0x10)), -(2 + (6 << 7)));
    EXPECT_EQ(int32_t(m.w(piece_object(1) + 0x0C)), -(3 + (5 << 7)));
    EXPECT_EQ(int32_t(m.w(piece_object(1) + 0x10)), -(4 + (6 << 7)));
}

TEST_F(Debris, RangeZeroGivesTheBaseSpeedAlone) {
    write_list({{1, 0, 0, 0, kFrame, 0, 0, -7, 0, 2, 0, 0}});
    c.call(func_8002F358, {kList, 0, 0});
    // A range of 0 draws 0, which leaves -7 * 128 = -896 across and -2 * 128 = -256 up.
    EXPECT_EQ(int32_t(m.w(piece_object(0) + 0x0C)), -7 << 7);
    EXPECT_EQ(int32_t(m.w(piece_object(0) + 0x10)), -(2 << 7));
}

TEST_F(Debris, NoFreeRecordMakesNoPiece) {
    free_records = 2;
    write_list({{5, 0, 0, 0, kFrame, 0, 0, 0, 0, 0, 0, 0}});
    c.call(func_8002F358, {kList, 0, 0});
    // The burst keeps trying after a failed start, so all 5 are asked for, but a failed one must
    // make no object, as no process would move it.
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 5u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 2u);
}

TEST_F(Debris, PieceProcessFallsToTheFloorLineAndRestartsAtItsRoutine) {
    m.h(0x802576CE) = 190;
    m.w(kProc + 0x440) = 0x00AA0004;
    m.w(kProc + 0x418) = piece_object(0);
    m.w(kProc + 0x444) = 0x100;
    m.w(piece_object(0) + 0x10) = 0;
    m.w(kProc + 0x3CC) = 3;
    m.w(0x800A5C64 + 12) = 0x80031234;
    // Two answers of 0x4000 keep the piece falling and 0x8000 stops it, so gravity 0x100 is added
    // three times and the speed goes from 0 to 0x300.
    fakes().script("func_8006E348", {0x4000, 0x4000, 0x8000});
    EXPECT_EQ(c.run_to_exit(func_8002F5D0), "process_exec");
    EXPECT_EQ(m.h(kProc + 0x3F8), 190);
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 4u);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 3u);
    EXPECT_EQ(m.w(piece_object(0) + 0x10), 0x300u);
    // The routine comes from entry 3 of the table, 3 * 4 = 12 bytes in. Its address and the empty
    // stack at record + 0x3A0 go into the area handed to process_exec, so it starts afresh instead
    // of nested in the piece process.
    EXPECT_EQ(m.w(kProc + 8), 0x80031234u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    EXPECT_EQ(m.w(kProc + 16), kProc + 0x3A0);
    EXPECT_EQ(fakes().calls_of("process_exec")[0].a[0], kProc + 8);
}

TEST_F(Debris, FallAsksForTheFloorOnlyOnceNoLongerRising) {
    m.w(kProc + 0x418) = piece_object(0);
    m.w(kProc + 0x444) = 0x10000;
    // Gravity takes the speed through -0x20000, -0x10000, 0 and 0x10000. Only the last two ask for
    // the floor, so two scripted answers cover four ticks.
    m.w(piece_object(0) + 0x10) = uint32_t(-0x30000);  // rising for two ticks
    fakes().script("func_8006E348", {0x4000, 0x8000});
    c.call(func_8002F678);
    EXPECT_EQ(fakes().ticks, 4u);  // asked at speeds 0 and 0x10000
    EXPECT_EQ(fakes().calls_of("func_8006E348").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8006E348")[0].a[0], piece_object(0));
}

TEST_F(Debris, LaunchKeepsSpeedsOn13AndStopsOnTheFirstTickAtTheLine) {
    const uint32_t o = piece_object(0);
    m.w(kProc + 0x418) = o;
    m.w(o + 0x0C) = 0x11111;
    m.w(o + 0x10) = 0x22222;
    m.w(kProc + 0x41C) = 0x80500000;  // a script address: negative
    fakes().script("func_8006E348", {0x8000});
    // 13 in place of a speed keeps the object's own. The single tick still adds gravity to the
    // vertical speed, and 0x10002 is cut to 16 bits, so func_8000E13C gets 2.
    c.call(func_8002FC54, {13, 13, 27852, 0x10002});
    EXPECT_EQ(m.w(o + 0x0C), 0x11111u);
    EXPECT_EQ(m.w(o + 0x10), 0x22222u + 27852);
    EXPECT_EQ(m.w(kProc + 0x444), 27852u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 2u);
    EXPECT_TRUE(fakes().calls_of("func_8000F910").empty());
    EXPECT_EQ(fakes().ticks, 1u);

    // Speeds set, an animation index, and y lifted to the line.
    fakes().reset();
    fakes().script("func_8006E348", {0x8000});
    m.w(kProc + 0x41C) = 6;
    // The line for this object is 180 + (-10) = 170. A y of 175 is past it and is set to 170; the
    // 165 tried afterwards is short of it and stays.
    m.h(kProc + 0x3F8) = 180;
    m.h(o + 0x48) = -10;
    m.h(o + 0x18) = 175;
    c.call(func_8002FC54, {uint32_t(-0x8000), 0x40000, 0, 5});
    EXPECT_EQ(int32_t(m.w(o + 0x0C)), -0x8000);
    EXPECT_EQ(m.w(o + 0x10), 0x40000u);
    ASSERT_EQ(fakes().calls_of("func_8000F910").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[0], 0u);
    EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[1], 6u);
    EXPECT_EQ(m.h(o + 0x18), 170);
    m.h(o + 0x18) = 165;
    c.call(func_8002FC54, {13, 13, 0, 5});
    EXPECT_EQ(m.h(o + 0x18), 165);  // above the line stays
}

TEST_F(Debris, BurstRoutinesKeepTheirObjectAcrossTheBurst) {
    const uint32_t own = 0x80398000;
    write_list({{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    for (zrv_func_t* routine : {func_8002C9D0, func_8002CA48}) {
        // Drops the handlers from SetUp, so the maker is faked again below for a single piece. It
        // still overwrites 0x418, which makes the check for own a test of saving and restoring.
        fakes().reset();
        m.w(kProc + 0x418) = own;
        m.h(0x800A5964) = 1;
        m.w(0x800A5964 + 8) = kFrame;
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x418) = piece_object(0); });
        fakes().script("func_8005A380", {piece_process(0)});
        fakes().script("func_8006DBC8", {piece_object(0)});
        const std::string end = c.run_to_exit(routine);
        EXPECT_EQ(m.w(kProc + 0x418), own);
        EXPECT_EQ(m.w(kProc + 0x41C), own);
        EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 12u);
        EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 18u);
        EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 2u);
        // The routines differ in how they end: the first goes straight into func_8002BC44 without
        // a tick, the second sleeps 2 ticks, calls func_8002FDD4 once and exits.
        if (routine == func_8002C9D0) {
            EXPECT_EQ(end, "func_8002BC44");
            EXPECT_EQ(fakes().ticks, 0u);
        } else {
            EXPECT_EQ(end, "func_8005A69C");
            EXPECT_EQ(fakes().ticks, 2u);
            EXPECT_EQ(fakes().calls_of("func_8002FDD4").size(), 1u);
        }
    }
    fakes().reset();
    // The loop left own at 0x41C, so the centre is put back before the last routine runs.
    m.w(kProc + 0x41C) = kCentre;
    EXPECT_EQ(c.run_to_exit(func_8002F2F8), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8006D3D8")[0].a[0], 259u);
    EXPECT_EQ(fakes().calls_of("func_8006D3D8")[0].a[1], 0x8002F6F0u);
}

}  // namespace
