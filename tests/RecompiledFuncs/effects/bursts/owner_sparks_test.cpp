// Sparks on an owner against fakes: the drop by the owner's kind, the
// spark service's object, the packed positions and the centred glow.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the routines that put a spark or a glow on an owner, with the real object maker and fakes
// for the other game functions they call. The owner starts as the process's object in +0x418; a
// routine makes the spark, which takes that place, then positions it, plays it and ends in
// func_8007F75C. The tests read the result from the spark's record and from the arguments the
// fakes recorded. The last test stops earlier, at the restart through process_exec.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000DEB0)
ZRV_FAKE(func_8000DEE4)
ZRV_FAKE(func_8000DF14)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A750)
ZRV_FAKE_NORETURN(func_8007F75C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)

namespace {

constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kOwner = addr::kObjectPool;
constexpr uint32_t kSpark = addr::kObjectPool + 9 * addr::kObjectSize;

// The spark is made by the real object maker: the free list's record, left
// in the process's +0x418 (v0 = 0); the spark scripts' first frames are at
// base 0, the glow's at kind 21's base.
class OwnerSparks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwner;
        m.w(kProc + 0x41C) = 0x80410000;
        // With one free object the maker has to hand out kSpark, so the tests can name the spark
        // before it exists. A second run needs SetUp to free it again.
        free_objects(m, {kSpark});
        first_frame(m, 0x800CC77C, 0x80440000);
        first_frame(m, 0x800CC7F8, 0x80440100);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(OwnerSparks, DropBelowTheOwnerByKind) {
    // The listed kinds fall into three drops: 113 for 18, 23 and 26, 149 for 30 and 31, and 122
    // for the rest.
    const std::pair<uint16_t, int32_t> cases[] = {{17, 122}, {18, 113}, {23, 113}, {24, 122}, {26, 113},
                                                  {27, 122}, {29, 122}, {30, 149}, {31, 149}, {32, 122}};
    for (auto [kind, drop] : cases) {
        SCOPED_TRACE(kind);
        SetUp();
        m.hu(kOwner + 0x38) = kind;
        // Placing on the owner gives the spark its facing.
        fakes().on("func_8000DD94", [&](uint8_t*, zrv_context*) { m.hu(kSpark + 0x50) |= 0x10; });
        EXPECT_EQ(c.run_to_exit(func_8002E050), "func_8007F75C");
        const FakeCall move = fakes().calls_of("func_8000DD3C").at(0);
        EXPECT_EQ(move.a[0], kSpark);
        EXPECT_EQ(int32_t(move.a[2]), drop);
    }
    // These follow the loop and so see the last case alone, kind 32, because SetUp clears the
    // calls of the earlier ones.
    EXPECT_EQ(m.hu(kProc + 0x40C), 269u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800CC77Cu);
    EXPECT_EQ(m.w(kProc + 0x440), kOwner);
    EXPECT_EQ(m.w(kProc + 0x418), kSpark);
    EXPECT_EQ(m.w(kSpark + 0x5C), 0x800CCA88u);
    EXPECT_EQ(m.h(kSpark + 0x1C), 81);
    // Contains the 0x10 that the hook added while placing, so the routine must keep the facing
    // when it sets the other flags.
    EXPECT_EQ(m.hu(kSpark + 0x50), 0xBF11u);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").at(0).a[0], kOwner);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_8007F75C").at(0).a[0], kSpark);
    EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[0], 0x800CCA88u);
}

// The service leaves the spark as the process's object, in +0x444 too.
TEST_F(OwnerSparks, ServiceLeavesTheSparkCurrent) {
    // The service finds the owner here, while +0x418 is given over to the new spark.
    m.w(kProc + 0x440) = kOwner;
    c.call(func_8002E308);
    EXPECT_EQ(m.w(kProc + 0x418), kSpark);
    EXPECT_EQ(m.w(kProc + 0x444), kSpark);
    EXPECT_EQ(m.w(kSpark + 0x58), 0u);
    EXPECT_EQ(m.h(kSpark + 0x1C), 78);
    EXPECT_EQ(m.hu(kProc + 0x40C), 267u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800CC7F8u);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[2]), 40);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], 0x80156A70u);
    // The routines on it play it out and free it.
    for (auto [f, ticks, sound] : {std::tuple<zrv_func_t*, uint32_t, uint32_t>{func_8002E254, 4u, 13u}, {func_8002E2B0, 2u, 14u}}) {
        SetUp();
        EXPECT_EQ(c.run_to_exit(f), "func_8007F75C");
        EXPECT_EQ(fakes().calls_of("func_8000DD94").at(0).a[0], kOwner);
        EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], sound);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], ticks);
        EXPECT_EQ(fakes().calls_of("func_8000D1A4").size(), sound == 14 ? 1u : 0u);
    }
}

TEST_F(OwnerSparks, PackedPositions) {
    // Each word packs two signed halves, the horizontal one low and the vertical one high: 0xFFF0
    // is -16 and 0x0070 is 112.
    m.w(kProc + 0x440) = 0x0070FFF0;  // x -16, y 112
    m.w(kProc + 0x444) = 0xFFFE0005;  // dx 5, dy -2
    EXPECT_EQ(c.run_to_exit(func_8002E950), "func_8007F75C");
    EXPECT_EQ(m.h(kSpark + 0x14), -16);
    EXPECT_EQ(m.h(kSpark + 0x18), 112);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[1]), 5);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[2]), -2);
    SetUp();
    m.w(kProc + 0x440) = 0x0070FFF0;
    m.w(kProc + 0x444) = 0xFFFE0005;
    EXPECT_EQ(c.run_to_exit(func_8002EA38), "func_8007F75C");
    EXPECT_EQ(m.h(kSpark + 0x14), -16);
    // This routine reads the same words differently: x is still the low half of +0x440, but y is
    // the low half of +0x444, which is 5. The high halves are ignored and no offset is added
    // afterwards.
    EXPECT_EQ(m.h(kSpark + 0x18), 5);
    EXPECT_TRUE(fakes().calls_of("func_8000DD3C").empty());
}

TEST_F(OwnerSparks, GlowCentredOnTheOwnersFrame) {
    m.hu(kOwner + 0x38) = 7;
    m.w(kOwner + 0x58) = 0x80400000;
    m.hu(0x8016993A) = 21;
    // Across, 100 - 61 is 39, its half is cut to 19, and 100 + 19 gives the 119 expected below.
    // The 100 expected for the height lies midway between 50 and 150.
    fakes().script("func_8000DEE4", {100});
    fakes().script("func_8000DE80", {50});
    fakes().script("func_8000DF14", {61});  // half of 39 is 19
    fakes().script("func_8000DEB0", {150});
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) {
        // While the glow's animation is selected the owner must carry the glow's base and kind.
        // The checks after the run expect its own base and kind 7 back, or the owner would go on
        // being drawn from the wrong data.
        if (fakes().calls_of("func_8000F910").size() == 1) {
            EXPECT_EQ(m.w(kOwner + 0x58), 0x802B5C80u);
            EXPECT_EQ(m.hu(kOwner + 0x38), 21u);
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8002FE28), "func_8007F75C");
    EXPECT_EQ(m.h(kSpark + 0x14), 119);
    EXPECT_EQ(m.h(kSpark + 0x18), 100);
    EXPECT_EQ(m.hu(kSpark + 0x38), 21u);
    EXPECT_EQ(m.h(kSpark + 0x1C), 82);
    EXPECT_EQ(m.w(kOwner + 0x58), 0x80400000u);
    EXPECT_EQ(m.hu(kOwner + 0x38), 7u);
    EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[0], 0x802B5C80u - 256);
    EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[1], 0x802B5C80u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 3u);
    EXPECT_EQ(m.hu(kProc + 0x40C), 283u);
    // The other side's load area when the first side is not kind 21.
    SetUp();
    m.hu(0x8016993A) = 3;
    c.run_to_exit(func_8002FE28);
    EXPECT_EQ(fakes().calls_of("func_8006DA14").at(0).a[1], 0x80326160u);
}

TEST_F(OwnerSparks, ShakeThenRestartAsTheDropSpark) {
    EXPECT_EQ(c.run_to_exit(func_8002DFF4), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[0], 8u);
    // The process is to start again at func_8002E050, the routine of the drop test above; the
    // restart itself is a fake, so no spark is made here.
    EXPECT_EQ(m.w(kProc + 8), 0x8002E050u);
    EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
}

}  // namespace
