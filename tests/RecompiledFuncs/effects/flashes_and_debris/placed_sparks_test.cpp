// The spark ring, the sliding drop and the dropped pieces against fakes of
// the process, object, animation and random calls.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks when, where and with which arguments sparks, bursts and falling pieces are made, with the
// random calls scripted so that waits and positions are exact numbers. Spawners are judged by the
// process starts they make, logged with id, entry address, offset word and tick. The entry
// addresses found in that log are routines that other tests here run directly, with their inputs
// placed by hand in the process record. Time moves with func_8005A88C, so a tick total is the sum
// of the sleeps.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8002F61C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8002F358)
ZRV_FAKE(func_8002F678)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kChild = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kPiece = 0x80391000;
constexpr uint32_t kFrame = 0x80410000;

class Placed : public testing::Test {
protected:
    // The object stands at (100, 150) above a floor at 200. Calling this again within a test
    // resets the fakes but keeps guest memory and the starts vector.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.h(kObject + 0x14) = 100;
        m.h(kObject + 0x18) = 150;
        m.h(0x802576CE) = 200;
        // Whichever call makes the object, the piece becomes the process's current object in
        // +0x418.
        auto make = [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kPiece;
            fakes().script("func_8006DBC8", {kPiece});
        };
        fakes().on("func_8006DA14", make);
        fakes().on("func_8006DBC8", make);
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context* ctx) {
            // The offset is read at the moment of the start, because the ring spawner changes
            // +0x440 between starts.
            starts.push_back({uint32_t(ctx->r4), uint32_t(ctx->r5), m.w(kProc + 0x440), fakes().ticks});
            fakes().script("func_8005A380", {kChild});
        });
    }
    struct Start {
        uint32_t id, entry, offset;
        uint64_t tick;
        // Lets a whole schedule be compared in one expectation.
        bool operator==(const Start&) const = default;
    };
    GameMemory m;
    Caller c{m};
    std::vector<Start> starts;
};

TEST_F(Placed, RingMakesFourSparksAndTwoBursts33TicksApart) {
    EXPECT_EQ(c.run_to_exit(func_8002C0F8), "func_8005A69C");
    const uint32_t burst = 0x8002C320, spark = 0x8002C1F0;
    // Two rounds, each a burst with a spark and another spark 7 ticks later: 0 and 7, then 33 and
    // 40. A burst row shows the offset already in the field, zero at first and then the 0x300030
    // of the spark before it.
    EXPECT_EQ(starts, (std::vector<Start>{{256, burst, 0, 0}, {256, spark, 0x400000, 0}, {256, spark, 0x300030, 7},
                                          {256, burst, 0x300030, 33}, {256, spark, 0x400030, 33},
                                          {256, spark, 0x200000, 40}}));
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 10u);
    // The spawner sleeps 7 more ticks after the start at 40 before it ends.
    EXPECT_EQ(fakes().ticks, 47u);
}

TEST_F(Placed, RingSparkAndBurstProcesses) {
    // Both halves are 48, so the object's (100, 150) gives a piece at (148, 198).
    m.w(kProc + 0x440) = 0x00300030;
    m.hu(kObject + 0x38) = 33;  // kind 32 and above: entry 0
    m.w(0x800A5490) = 0x80123400;
    EXPECT_EQ(c.run_to_exit(func_8002C1F0), "func_8005A69C");
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB5ECu);
    EXPECT_EQ(m.h(kPiece + 0x14), 148);
    EXPECT_EQ(m.h(kPiece + 0x18), 198);
    EXPECT_EQ(m.h(kPiece + 0x1C), 100);
    EXPECT_EQ(m.w(kProc + 0x420), 0x80123400u);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x80123400u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPiece);

    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8002C320), "func_8005A69C");
    const FakeCall burst = fakes().calls_of("func_8002F358")[0];
    EXPECT_EQ(burst.a[0], 0x800A5B24u);
    EXPECT_EQ(burst.a[1], 0x800DC324u);
    EXPECT_EQ(burst.a[2], 0u);
    // The spark run left 0x800DB5EC in this field, so finding the object here shows that the burst
    // wrote it.
    EXPECT_EQ(m.w(kProc + 0x41C), kObject);
}

TEST_F(Placed, SlidingDropFallsUntilWithinTenOfTheFloor) {
    m.w(0x800DB8C0) = kFrame;
    m.w(kProc + 0x444) = 0xFFF80010;  // dx 16, dy -8
    m.hu(kObject + 0x38) = 2;
    // Kind 2 selects the word 2 * 4 = 8 bytes into the table. With this value no palette call is
    // made, though the address is still stored in +0x420.
    m.w(0x800A5510 + 8) = 0x800B96F8;  // keeps its own palette
    fakes().script("func_8006E490", {3});
    // Each tick the object system moves the piece down by 10.
    m.h(kPiece + 0x18) = 160;
    int ticks = 0;
    std::vector<int16_t> ys;
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        // The first call leaves y alone, so the routine tests the starting 160 before the piece
        // has moved.
        if (ticks++ > 0) {
            m.h(kPiece + 0x18) = int16_t(m.h(kPiece + 0x18) + 10);
        }
        ys.push_back(m.h(kPiece + 0x18));
    });
    EXPECT_EQ(c.run_to_exit(func_8002C368), "func_8005A69C");
    EXPECT_EQ(m.hu(kProc + 0x40C), 513);
    EXPECT_EQ(fakes().calls_of("func_8005A88C")[0].a[0], 18u);
    // The object the drop came from is kept here, since making the piece overwrites +0x418.
    EXPECT_EQ(m.w(kProc + 0x440), kObject);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800DB8C0u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], kFrame);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].stack[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[1], kObject);
    EXPECT_EQ(fakes().calls_of("func_8000DD3C")[0].a[1], 16u);
    EXPECT_EQ(fakes().calls_of("func_8000DD3C")[0].a[2], uint32_t(-8));
    EXPECT_TRUE(fakes().calls_of("func_8006D5DC").empty());
    EXPECT_EQ(m.w(kProc + 0x420), 0x800B96F8u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 6u);
    // y 160, 170, 180, 190: stops on the tick that read 190 (= 200 - 10).
    EXPECT_EQ(ys, (std::vector<int16_t>{160, 170, 180, 190}));
    // The first sleep takes 18 ticks, then one tick passes for each of the four heights read.
    EXPECT_EQ(fakes().ticks, 18u + 4u);
    EXPECT_EQ(m.w(kPiece + 0x10), 0u);
    EXPECT_EQ(m.w(kPiece + 0x0C), 0u);
    // Only the last three calls are compared, which fixes the closing order and leaves the earlier
    // sequence open.
    const std::vector<std::string> names = fakes().names();
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"func_8000D1A4", "func_8000E59C", "func_8005A69C"}));
}

TEST_F(Placed, DroppedPiecesAllStartAtTheFighterAndGoOnInRoutine5) {
    for (uint32_t holder : {0x800EB2B8u, 0x800EB2F0u, 0x800EB328u}) {
        m.w(holder) = kFrame;
    }
    EXPECT_EQ(c.run_to_exit(func_8002B458), "func_8005A69C");
    EXPECT_EQ(starts.size(), 18u);
    for (const Start& s : starts) {
        EXPECT_EQ(s.id, 513u);
        EXPECT_EQ(s.entry, 0x8002B618u);
    }
    EXPECT_EQ(m.h(kPiece + 0x14), 100);
    EXPECT_EQ(m.h(kPiece + 0x18), 150);
    // Every start answers with the same child and every creation with the same piece, so these
    // fields show the last of the 18 pieces. The holder in +0x41C is likewise the last of the
    // three.
    EXPECT_EQ(m.w(kChild + 0x3CC), 5u);
    EXPECT_EQ(m.w(kChild + 0x41C), 0x800EB328u);
    EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[1], 0x800EB614u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 10u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 16u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 18u);

    // A failed process start leaves the piece without one.
    SetUp();
    m.w(kProc + 0x440) = kObject;
    // The run above left 5 here and SetUp doesn't clear it, so it is zeroed to make a stray write
    // visible.
    m.w(kChild + 0x3CC) = 0;
    // Replaces the fixture's handler, so no child is queued as the return value.
    fakes().on("func_8005A380", [](uint8_t*, zrv_context*) {});
    c.call(func_8002B4E8, {1, 9, 0x800EB2B8});
    EXPECT_EQ(m.w(kChild + 0x3CC), 0u);
}

TEST_F(Placed, DroppedPieceFallsAfterARandomWait) {
    m.w(kProc + 0x418) = kPiece;
    // The first draw, 4, is the wait in ticks. The second, 2, goes into the landing height: 200 -
    // 2 - 17 = 181, a little above the floor because y grows downward.
    fakes().script("func_8006E490", {4, 2});
    fakes().script("func_8006E4DC", {uint32_t(-0x19998)});
    // This routine hands over to func_8002F61C instead of ending its process through
    // func_8005A69C.
    EXPECT_EQ(c.run_to_exit(func_8002B618), "func_8002F61C");
    EXPECT_EQ(fakes().ticks, 4u);
    EXPECT_EQ(m.h(kProc + 0x3F8), 200 - 2 - 17);
    // The call is given the limit 0x19999, and its answer becomes the sideways speed unchanged,
    // sign included.
    EXPECT_EQ(fakes().calls_of("func_8006E4DC")[0].a[0], 0x19999u);
    EXPECT_EQ(int32_t(m.w(kPiece + 0x0C)), -0x19998);
    EXPECT_EQ(m.w(kProc + 0x444), 13926u);
    EXPECT_EQ(fakes().calls_of("func_8002F678").size(), 1u);
}

}  // namespace
