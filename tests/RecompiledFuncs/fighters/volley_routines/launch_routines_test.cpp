// The launch-and-return twins, the mimic animation and the recoil with its
// salvo.
#include <gtest/gtest.h>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace volley;

// Runs both sides of the launch, mimic and recoil moves: the fighter's root on kProc, and the
// reactions and hooks it hands to the opponent on kOppProc. A root passes on its reaction by guest
// address through func_8006D730, the reaction installs a hook at +0x438 and leaps, and the hook
// later catches the opponent in the air. Here each stage is run on its own, so a test makes the
// right process current and sets up what the stage before would have left. Several tests compare
// the positions of calls, because the order of the steps is part of the behaviour.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8000536C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80058780)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D980)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DDA8)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE_NORETURN(process_exec)

namespace {

class Launch : public Routine {};

TEST_F(Launch, OutOfRangeBothRootsRestartBeforeAnyReactionAndLeaveTheCue) {
    // A distance of 64 on either side is still in range and 65 is not. In range the two roots end
    // differently: the first restarts and the second idles.
    const struct { zrv_func_t* root; uint32_t reaction; int16_t dx; const char* end; } cases[] = {
        {func_8001D0B8, 0x8001D248, 65, "process_exec"}, {func_8001D0B8, 0x8001D248, -65, "process_exec"},
        {func_8001D3FC, 0x8001D508, 65, "process_exec"}, {func_8001D3FC, 0x8001D508, -65, "process_exec"},
        {func_8001D0B8, 0x8001D248, 64, "process_exec"}, {func_8001D3FC, 0x8001D508, -64, "func_8006D628"}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(kObject + 0x14) = 100;
        m.h(kOpponent + 0x14) = int16_t(100 + k.dx);
        m.w(kProc + 0x440) = 0x80392000;  // the copy image
        EXPECT_EQ(c.run_to_exit(k.root), k.end) << k.dx;
        const bool near = k.dx == 64 || k.dx == -64;
        // Out of range the closing step is not called either, which is what leaves the posted cue
        // alone.
        ASSERT_EQ(count("func_8006D730"), near ? 1u : 0u) << k.dx;
        EXPECT_EQ(count("func_80026FC4"), near ? 1u : 0u) << "closing step, " << k.dx;
        if (near) {
            EXPECT_EQ(call_of("func_8006D730").a[1], k.reaction);
        } else {
            EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
        }
    }
}

TEST_F(Launch, ReactionsLeapUpAtAConstantSpeedWithTheirHook) {
    // Speeds are 16.16 fixed point: the sideways ones are about 2.8 and 1.6 pixels a tick, and
    // both leaps rise at about 13.6.
    const struct { zrv_func_t* reaction; uint32_t hook, speed; } cases[] = {
        {func_8001D248, 0x8001D2DC, 0x2CCCC}, {func_8001D508, 0x8001D59C, 0x19999}};
    for (const auto& k : cases) {
        fakes().reset();
        // Reactions run as the opponent's process and so act on the opponent's object.
        m.w(addr::kProcessCurrent) = kOppProc;
        c.call(k.reaction);
        EXPECT_EQ(m.w(kOppProc + 0x438), k.hook);
        const FakeCall leap = call_of("func_8006EC50");
        EXPECT_EQ(leap.a[0], kOpponent);
        EXPECT_EQ(leap.a[1], k.speed);
        EXPECT_EQ(leap.a[2], uint32_t(-0xD9999));
        EXPECT_EQ(leap.a[3], 0u) << "no acceleration";
        EXPECT_EQ(leap.stack[0], 5u);
        EXPECT_LT(int32_t(leap.stack[1]), 0) << "animation kept";
        // The call to func_80058780 has to come after the leap has been set up.
        EXPECT_GT(first("func_80058780"), first("func_8006EC50"));
    }
}

// The hooks fire above 352 (A) and at 374 (B); the fall ends below 170 (A)
// and at 258 (B): with falls of 61 and 29 a tick both take four ticks, and
// a comparison the other way round would take three or five.
TEST_F(Launch, HooksFireAndStopFallingAtTheirBoundaries) {
    const struct { zrv_func_t* hook; int16_t height; bool fires; int16_t fall; int ticks; uint32_t effect; } cases[] = {
        {func_8001D2DC, 352, false, 0, 0, 0}, {func_8001D2DC, 353, true, 61, 4, 16},
        {func_8001D59C, 373, false, 0, 0, 0}, {func_8001D59C, 374, true, 29, 4, 10}};
    for (const auto& k : cases) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kOppProc;
        // Height is counted up from y 200. From 353, falls of 61 pass 292, 231 and 170 and stop at
        // 109, as 170 itself is not below the limit. From 374, falls of 29 pass 345, 316 and 287
        // and stop at 258, where reaching the limit is enough.
        m.h(kOpponent + 0x18) = int16_t(200 - k.height);
        // -1 until func_8000D408 is called; one-tick sleeps before that do not count as falling.
        int falling_ticks = -1;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 1 && falling_ticks >= 0) {
                m.h(kOpponent + 0x18) = int16_t(m.h(kOpponent + 0x18) + k.fall);
                ++falling_ticks;
            }
        });
        fakes().on("func_8003DB54", [&](uint8_t*, zrv_context*) {});
        fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { falling_ticks = 0; });
        int ticks_at_sound = -1;
        fakes().on("func_800053E4", [&](uint8_t*, zrv_context*) {
            ticks_at_sound = falling_ticks;
            // The opponent is still moving when the sound plays; the checks after the run show
            // both speeds cleared.
            EXPECT_EQ(m.w(kOpponent + 0x10), 222822u);
            EXPECT_EQ(m.w(kOpponent + 0x08), 111411u);
        });
        const std::string end = c.run_to_exit(k.hook);
        EXPECT_EQ(end, k.fires ? "func_8006D628" : "returned") << k.height;
        if (!k.fires) {
            // Below its height a hook returns without a single call, so it can run again on a
            // later tick.
            EXPECT_TRUE(fakes().calls.empty());
            continue;
        }
        EXPECT_EQ(ticks_at_sound, k.ticks) << k.height;
        EXPECT_EQ(call_of("func_80042934").a[0], k.effect);
        EXPECT_EQ(m.w(kOpponent + 0x08), 0u);
        EXPECT_EQ(m.w(kOpponent + 0x10), 0u);
        EXPECT_EQ(call_of("func_8005A88C").a[0], 64u);
    }
}

TEST_F(Launch, FirstTwinReturnsFromItsFixedPlaceAndTheSecondFromItsKindsOffset) {
    m.hu(kOpponent + 0x38) = 3;
    // Halfword table indexed by the kind: kind 3 is at +6. Only the second twin reads it; the
    // first moves by its fixed -104.
    m.h(0x800A4FDC + 6) = -57;
    for (zrv_func_t* hook : {func_8001D2DC, func_8001D59C}) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kOppProc;
        // A height of 500, above the limits of both hooks.
        m.h(kOpponent + 0x18) = -300;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            if (uint32_t(ctx->r4) == 1) {
                // One tick is enough to end either fall, as y 200 is height 0.
                m.h(kOpponent + 0x18) = 200;  // on the floor
            }
        });
        EXPECT_EQ(c.run_to_exit(hook), "func_8006D628");
        const FakeCall move = call_of("func_8000DD3C");
        EXPECT_EQ(move.a[0], kOpponent);
        EXPECT_EQ(int32_t(move.a[1]), hook == func_8001D2DC ? -104 : -57);
        EXPECT_EQ(int32_t(move.a[2]), -231);
        EXPECT_LT(first("func_8000E374"), first("func_8000DD3C")) << "mirrored before the move";
        EXPECT_EQ(m.h(kOpponent + 0x1C), hook == func_8001D2DC ? 180 : 81);
        EXPECT_EQ(count("func_8003E170"), hook == func_8001D2DC ? 1u : 0u);
    }
}

TEST_F(Launch, SpeedHalvingIsArithmeticAndTakesATick) {
    // -5 shifted right gives -3, where a division would give -2.
    for (const auto& [v, half] : {std::pair{-5, -3}, std::pair{0x40000, 0x20000}}) {
        fakes().reset();
        m.w(kObject + 0x10) = uint32_t(v);
        c.call(func_8001D6B4);
        EXPECT_EQ(int32_t(m.w(kObject + 0x10)), half);
        EXPECT_EQ(fakes().ticks, 1u);
    }
}

class Mimic : public Routine {};

TEST_F(Mimic, StepCountIsTestedAfterItIsDecreased) {
    // The counter has 16 bits: 0 wraps and gives 65536 steps, and 0x10002 counts as 2. Each step
    // sleeps the given ticks, so 3 steps of 2 take 6.
    const struct { uint32_t steps, ticks; size_t calls; uint64_t slept; } cases[] = {
        {0, 1, 65536, 65536}, {3, 2, 3, 6}, {0x10002, 5, 2, 10}};
    for (const auto& k : cases) {
        fakes().reset();
        c.call(func_8001D930, {k.steps, k.ticks});
        EXPECT_EQ(count("func_8000E3CC"), k.calls) << k.steps;
        EXPECT_EQ(fakes().ticks, k.slept) << k.steps;
    }
}

TEST_F(Mimic, OpponentKeepsTheFightersSetAndIsMovedOnItsOwnProcess) {
    m.w(kObject + 0x58) = 0x80600000;
    m.w(kObject + 0x5C) = 0x80610000;
    m.w(kOpponent + 0x58) = 0x80700000;
    m.w(kProc + 0x41C) = 0x80600100;
    // Moves the script position as the real selection would. The routine has to keep the new
    // position at +0x444 and put the fighter's own one back.
    fakes().on("func_8000D1F4", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = 0x80600240; });
    uint32_t helper_process = 0;
    // The helper copies from the current process, so it has to be started while the opponent's is
    // current.
    fakes().on("func_8002A820", [&](uint8_t*, zrv_context*) { helper_process = m.w(addr::kProcessCurrent); });
    EXPECT_EQ(c.run_to_exit(func_8001D6EC), "process_exec");
    EXPECT_EQ(m.w(kOpponent + 0x58), 0x80600000u);
    EXPECT_EQ(m.w(kOpponent + 0x5C), 0x80610000u);
    EXPECT_EQ(m.w(kProc + 0x444), 0x80600240u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80600100u);
    // Of the three masked bits, 0x400 and 0x20 are set and 0x10 is clear.
    EXPECT_EQ(m.w(kOpponent + 0x24) & 0x430, 0x420u);
    EXPECT_EQ(helper_process, kOppProc);
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
    // One call for each animation step, 148 in all.
    EXPECT_EQ(count("func_8000E3CC"), 1u + 6 + 10 + 31 + 30 + 70);
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
}

class Recoil : public Routine {};

TEST_F(Recoil, SalvoLasts48TicksWithTwoSoundsARound) {
    // Eight rounds of 6 ticks, each with one helper start and two sounds.
    EXPECT_EQ(c.run_to_exit(func_8001DAC8), "func_8005A69C");
    EXPECT_EQ(fakes().ticks, 48u);
    EXPECT_EQ(count("func_8002A820"), 8u);
    EXPECT_EQ(count("func_800053E4"), 16u);
    EXPECT_EQ(call_of("func_8002A820", 7).a[0], 49u);
    EXPECT_EQ(m.w(kProc + 0x440), 0u);
}

TEST_F(Recoil, ReactionMovesAfterTheMirroring) {
    m.w(addr::kProcessCurrent) = kOppProc;
    EXPECT_EQ(c.run_to_exit(func_8001DB4C), "func_8006D628");
    // Without this check a missing call, whose index is below 0, would pass the comparison on the
    // next line.
    ASSERT_GE(first("func_8000E374"), 0);
    EXPECT_LT(first("func_8000E374"), first("func_8000DD3C"));
    const FakeCall move = call_of("func_8000DD3C");
    EXPECT_EQ(move.a[0], kOpponent);
    EXPECT_EQ(int32_t(move.a[1]), -43);
    const FakeCall shudder = call_of("func_8006D674");
    EXPECT_EQ((std::vector<uint32_t>{shudder.a[1], shudder.a[2], shudder.a[3], shudder.stack[0]}),
              (std::vector<uint32_t>{2, 2, 8, 3}));
    EXPECT_EQ(m.w(kOpponent + 0x24) & 0x30, 0x20u);
}

TEST_F(Recoil, RootStartsTheSalvoAndRestarts) {
    EXPECT_EQ(c.run_to_exit(func_8001DA00), "process_exec");
    EXPECT_EQ(call_of("func_8006D730").a[1], 0x8001DB4Cu);
    EXPECT_EQ(call_of("func_8005A380").a[0], 513u);
    EXPECT_EQ(call_of("func_8005A380").a[1], 0x8001DAC8u);
    // All the ticks are slept by the root itself; the salvo and the reaction are only started here
    // and do not run.
    EXPECT_EQ(fakes().ticks, 224u);
}

// "Run at t" plays the selected script to its section end (func_8000DB98),
// not to its end word and t ticks past it (func_8000E59C).
TEST_F(Routine, RunAtPlaysToTheSectionEndAtItsTicks) {
    using Runs = std::vector<std::pair<std::string, uint32_t>>;
    // `process` is the side that the routine runs on: the recoil is a reaction and needs the
    // opponent's process to be current.
    const struct { const char* name; zrv_func_t* routine; uint32_t process; const char* end; Runs runs; } cases[] = {
        {"mimic animation", func_8001D6EC, kProc, "process_exec", {{"section", 4}}},
        {"launch copy", func_8001D06C, kProc, "func_8006D628", {{"section", 4}}},
        {"recoil", func_8001DB4C, kOppProc, "func_8006D628", {{"section", 5}}},
    };
    for (const auto& k : cases) {
        fakes().reset();
        m.w(addr::kProcessCurrent) = k.process;
        EXPECT_EQ(c.run_to_exit(k.routine), k.end) << k.name;
        EXPECT_EQ(script_runs(), k.runs) << k.name;
    }
}

}  // namespace
