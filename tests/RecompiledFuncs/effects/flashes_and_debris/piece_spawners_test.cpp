// The piece spawners and their pieces against fakes of the object,
// animation and process calls, with the game's own random generator.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the routines that make pieces on an owner object, and the spawners that start such pieces
// in waves, then checks guest memory and the recorded calls. The creation fake swaps the current
// process's object at +0x418 from the owner to the piece, so the tests can tell which of the two a
// routine worked on. Random numbers come from the real generator with a seed set in the fixture,
// so ranges and repeated draws can be checked. Sleeps advance a fake tick count, which gives the
// timing of the waves.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kOwner = 0x80390000;
constexpr uint32_t kPiece = 0x80391000;

class Spawners : public testing::Test {
protected:
    // Several tests call this again midway to begin a new case. It puts back the seed, the owner
    // and the fakes, but the rest of guest memory stays as the last case left it.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwner;
        m.h(addr::kRngX) = 0x1234;
        m.h(addr::kRngY) = 0x0BCD;
        m.h(addr::kRngN) = 77;
        // Queues its own return value on each call, so a spawner can make any number of pieces,
        // all at kPiece.
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kPiece;
            fakes().script("func_8006DBC8", {kPiece});
        });
    }
    // Signed x and y offsets passed to move call i; at() throws if there was no such call.
    std::pair<int32_t, int32_t> moved(size_t i = 0) const {
        const FakeCall c = fakes().calls_of("func_8000DD3C").at(i);
        return {int32_t(c.a[1]), int32_t(c.a[2])};
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Spawners, PieceIsMadeFromTheFixedFrameOnTheOwner) {
    // A bit set beforehand shows that flags are merged and not replaced: 0x0010 becomes 0x8011, so
    // 0x8001 is ORed in.
    m.hu(kPiece + 0x50) = 0x0010;
    EXPECT_EQ(c.call(func_8002E4FC, {81}), kPiece);
    EXPECT_EQ(m.hu(kProc + 0x40C), 29);
    // The owner has to be saved here before the creation call replaces +0x418.
    EXPECT_EQ(m.w(kProc + 0x440), kOwner);
    EXPECT_EQ(m.w(kProc + 0x418), kPiece);
    const FakeCall make = fakes().calls_of("func_8006DBC8")[0];
    EXPECT_EQ(make.a[0], 0x800CC840u);
    EXPECT_EQ(make.a[1], 0x800CCA88u);
    EXPECT_EQ(make.a[2], 0u);
    EXPECT_EQ(make.stack[0], 1u);
    EXPECT_EQ(m.hu(kPiece + 0x30), 29);
    EXPECT_EQ(m.h(kPiece + 0x1C), 81);
    EXPECT_EQ(m.hu(kPiece + 0x50), 0x8011);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[0], kPiece);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[0].a[1], kOwner);
}

TEST_F(Spawners, RandomPlacementCoversMinus24To25AndNeverMinus25) {
    std::set<int32_t> dxs, dys;
    for (int i = 0; i < 4000; ++i) {
        // The previous pass left the piece in +0x418, so the owner is put back. The call log keeps
        // growing, which is why pass i reads move call i.
        m.w(kProc + 0x418) = kOwner;
        c.call(func_8002D02C);
        dxs.insert(moved(i).first);
        dys.insert(moved(i).second);
    }
    EXPECT_EQ(*dxs.begin(), -24);
    EXPECT_EQ(*dxs.rbegin(), 25);
    EXPECT_EQ(dxs.size(), 50u);
    EXPECT_EQ(*dys.begin(), 0);
    EXPECT_EQ(*dys.rbegin(), 94);
    EXPECT_EQ(fakes().calls_of("func_8000126C").back().a[1], 0x80156A70u);
}

TEST_F(Spawners, ThrownPiecesDriftRightOnSettings5And1AndCloseOnAFreshStack) {
    std::vector<int32_t> across;
    // Each setting starts from the same seed, so the draws match and the sideways speeds differ
    // only by what the setting adds: 0x20000 for 5 and 1, nothing for 2.
    for (uint16_t setting : {0, 5, 1, 2}) {
        SetUp();
        m.hu(0x80257684) = setting;
        EXPECT_EQ(c.run_to_exit(func_8002CBA8), "process_exec");
        across.push_back(int32_t(m.w(kPiece + 0x0C)));
        const auto [dx, dy] = moved();
        EXPECT_GE(dx, -18);
        EXPECT_LE(dx, 19);
        EXPECT_GE(dy, 27);
        EXPECT_LE(dy, 80);
        const int32_t up = int32_t(m.w(kPiece + 0x10));
        // The speed is 55704 plus a random part from 1 to 167116, negated because y grows
        // downward.
        EXPECT_LE(up, -(55704 + 1));
        EXPECT_GE(up, -(55704 + 167116));
        // The next routine's address and a stack address inside the process's own record must be
        // in place before process_exec, which doesn't return.
        EXPECT_EQ(m.w(kProc + 8), 0x8002CFC4u);
        EXPECT_EQ(m.w(kProc + 12), kProc + 0x3A0);
    }
    EXPECT_EQ(across[1], across[0] + 0x20000);
    EXPECT_EQ(across[2], across[0] + 0x20000);
    EXPECT_EQ(across[3], across[0]);
}

TEST_F(Spawners, FixedPlacementsAndTheClosingTail) {
    // Index 3 picks the pair of halfwords 3 * 4 = 12 bytes into the table. The x of 10 comes out
    // as -14, 24 less, while the y of -7 is used as it is.
    m.w(kProc + 0x444) = 3;
    m.h(0x800A5BB8 + 12) = 10;
    m.h(0x800A5BB8 + 14) = -7;
    m.hu(kPiece + 0x40) = 12;
    EXPECT_EQ(c.run_to_exit(func_8002E448), "func_8005A69C");
    EXPECT_EQ(moved(), std::make_pair(-14, -7));
    EXPECT_EQ(m.h(kPiece + 0x1C), 0);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800CC7E0u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_80002C14")[0].a[0], 12u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPiece);

    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8002E3C4), "func_8005A69C");
    EXPECT_EQ(moved(), std::make_pair(38, 54));
    EXPECT_EQ(m.h(kPiece + 0x1C), 81);

    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8002CD5C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8000E59C").size(), 1u);
    // This piece gets no vertical speed and ends itself, whereas func_8002CF24 below is thrown and
    // goes on at 0x8002CFC4.
    EXPECT_EQ(m.w(kPiece + 0x10), 0u);

    SetUp();
    EXPECT_EQ(c.run_to_exit(func_8002CF24), "process_exec");
    EXPECT_LT(int32_t(m.w(kPiece + 0x10)), -55704);
    EXPECT_EQ(m.w(kProc + 8), 0x8002CFC4u);
}

TEST_F(Spawners, CountedWavesMakeTheirPiecesBackToBack) {
    struct Case {
        zrv_func_t* spawner;
        uint32_t entry, waves, per_wave;
    } cases[] = {{func_8002CCA0, 0x8002CD5C, 6, 4}, {func_8002CE68, 0x8002CF24, 3, 2}};
    for (const Case& t : cases) {
        SetUp();
        std::vector<uint64_t> at;
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context* ctx) {
            EXPECT_EQ(uint32_t(ctx->r4), 29u);
            EXPECT_EQ(uint32_t(ctx->r5), t.entry);
            at.push_back(fakes().ticks);
        });
        EXPECT_EQ(c.run_to_exit(t.spawner), "func_8005A69C");
        EXPECT_EQ(m.hu(kProc + 0x40C), 28);
        ASSERT_EQ(at.size(), t.waves * t.per_wave);
        for (size_t i = 0; i < at.size(); ++i) {
            // Integer division gives the wave number: with 4 per wave, starts 0 to 3 come at tick
            // 0 and starts 4 to 7 at tick 5.
            EXPECT_EQ(at[i], 5 * (i / t.per_wave)) << i;
        }
        // A last sleep follows the final wave: six waves start at ticks 0 to 25 and the spawner
        // ends at 30.
        EXPECT_EQ(fakes().ticks, 5u * t.waves);
    }
}

TEST_F(Spawners, WaitingSpawnerMakesItsFirstPairBeforeTestingItsObject) {
    m.hu(kOwner + 0x38) = 3;
    m.w(kOwner + 0x24) = 0;
    std::vector<uint64_t> at;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r5), 0x8002CBA8u);
        at.push_back(fakes().ticks);
    });
    // Kind 22 with bit 0x20 set from tick 18 (no wave), clear from tick 36.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
        // The handler runs before the sleep's ticks are added, so a change made at 18 is first
        // seen at 27, and the bit cleared at 36 lets a wave through at 45.
        if (fakes().ticks == 18) {
            m.hu(kOwner + 0x38) = 22;
            m.w(kOwner + 0x24) = 0x20;
        }
        if (fakes().ticks == 36) {
            m.w(kOwner + 0x24) = 0;
        }
    });
    // The spawner keeps looping here, so the budget has to stop it; 60 leaves room for the wave at
    // 54 but not for one at 63.
    fakes().tick_budget = 60;
    EXPECT_THROW(c.run_to_exit(func_8002CAD4), TickBudgetExceeded);
    EXPECT_EQ(m.hu(kProc + 0x40C), 28);
    EXPECT_EQ(at, (std::vector<uint64_t>{0, 0, 45, 45, 54, 54}));
}

TEST_F(Spawners, CreatorSetWaveSizeAndTheIdRestoredBeforeEveryWave) {
    // Here +0x440 holds the wave size, not an object as it does after func_8002E4FC.
    m.w(kProc + 0x440) = 3;
    int starts = 0;
    fakes().on("func_8005A380", [&](uint8_t*, zrv_context*) {
        EXPECT_EQ(m.hu(kProc + 0x40C), 28);
        ++starts;
    });
    // Spoils the id in each sleep, so the check for 28 passes only if the spawner writes it again
    // after waking.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.hu(kProc + 0x40C) = 5; });
    fakes().tick_budget = 10;
    EXPECT_THROW(c.run_to_exit(func_8002CDCC), TickBudgetExceeded);
    EXPECT_EQ(starts, 9);
}

}  // namespace
