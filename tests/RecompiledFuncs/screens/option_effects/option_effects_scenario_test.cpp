// Regeneration and the object mover side by side on the real scheduler:
// the mover takes over the object pass 8 ticks into the fight, yields it
// for the last of two pause requests made in one tick, and gives it back
// when the fight is decided, whether it was moving or paused then.
// A request made during a pause is dropped.
#include <gtest/gtest.h>

#include <vector>

#include "effect_fakes.h"
#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

constexpr uint32_t kFightRunning = 0x802575EC, kDecided = 0x8025762C;
constexpr uint32_t kEnergy1 = 0x8016998C, kEnergy2 = 0x80169C60;
constexpr uint32_t kFrameRoutine = 0x8015D638, kObjectPass = 0x802576FC, kPauseRequest = 0x80156CC0;
constexpr uint32_t kTable = 0x80400000, kHead = 0x80400100;

struct Case {
    const char* name;
    zrv_func_t* first;
    zrv_func_t* last;
    int ticks;     // of the request served
    int end_pass;  // the fight is decided after it
    uint16_t energy2;
    int again_pass = 0;  // another request after this pass, during the pause
};

TEST(OptionEffectsOnTheScheduler, TheMoverYieldsForTheLastRequestAndRestoresThePass) {
    const Case cases[] = {
        {"56 then 24, decided while moving", func_800704EC, func_800704D8, 24, 100, 108},
        {"24 then 56, decided while paused", func_800704D8, func_800704EC, 56, 40, 104},
        // Read as written: the mover goes back on at the end of a pause,
        // which clears a request made meanwhile.
        {"a request during the pause is dropped", func_800704EC, func_800704D8, 24, 70, 106, 30},
    };
    constexpr int kRequestPass = 20, kSwitchOn = 9;
    for (const Case& k : cases) {
        on_fresh_thread([&] {
            SCOPED_TRACE(k.name);
            fakes().reset();
            GameMemory m;
            SchedulerRunner run(m);
            m.hu(kFightRunning) = 1;
            m.hu(kEnergy1) = 165;
            m.hu(kEnergy2) = 100;
            m.w(kObjectPass) = kTable;
            m.w(kTable) = kHead;
            m.w(kTable + 8) = 0;
            const uint32_t o = object_record(20);
            write_object_list(m, kHead, {o});
            m.w(o + fobj::kVelX) = 0x10000;
            const uint32_t mover = run.start(33, 0x80070240, func_80070240);
            const uint32_t regen = run.start(53, 0x80070150, func_80070150);
            ASSERT_NE(mover, 0u);
            ASSERT_NE(regen, 0u);
            std::vector<bool> moving, want;
            int pass = 0;
            run.run_until(
                [&] {
                    ++pass;
                    const bool on = m.w(kObjectPass) == 0 && m.w(kFrameRoutine) == 0x8007042Cu;
                    moving.push_back(on);
                    want.push_back(pass >= kSwitchOn && pass <= k.end_pass &&
                                   !(pass >= kRequestPass && pass < kRequestPass + k.ticks));
                    if (on) {
                        run.caller().call(func_8007042C);  // the main loop's frame routine
                    }
                    if (pass == kRequestPass - 1) {
                        run.caller().call(k.first);
                        run.caller().call(k.last);
                    }
                    if (pass == k.again_pass) {
                        run.caller().call(func_800704EC);
                    }
                    if (pass == k.end_pass) {
                        m.hu(kDecided) = 1;
                    }
                    return !run.active(mover) && !run.active(regen);
                },
                200);
            EXPECT_FALSE(run.active(mover));
            EXPECT_FALSE(run.active(regen));
            EXPECT_EQ(moving, want);
            int moves = 0;
            for (bool b : want) {
                moves += b;
            }
            EXPECT_EQ(m.w(o + fobj::kX), uint32_t(moves) << 16);
            EXPECT_EQ(m.w(kObjectPass), kTable) << "the object pass is back";
            EXPECT_EQ(m.w(kFrameRoutine), 0x800035E4u);
            EXPECT_EQ(m.hu(kPauseRequest), 0u);
            EXPECT_EQ(m.hu(kEnergy1), 166u);
            EXPECT_EQ(m.hu(kEnergy2), k.energy2);
        });
    }
}

}  // namespace
