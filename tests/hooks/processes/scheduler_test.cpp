// Three game processes under a scheduler written in the translated form,
// over 600 frames, checked against a plain model of the same rules.
#include <vector>

#include <gtest/gtest.h>

#include "process_fixture.h"
#include "scheduler_game.h"

namespace {

using namespace zrv::test;
using hooks::processes::process_stats;
namespace sg = scheduler_game;

TEST(ProcessScheduler, ThreeProcessesOver600Frames) {
    GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    zrv::overlays::add_loaded_function(int32_t(sg::kFuncA), sg::sg_proc_a);
    zrv::overlays::add_loaded_function(int32_t(sg::kFuncB), sg::sg_proc_b);
    zrv::overlays::add_loaded_function(int32_t(sg::kFuncC), sg::sg_proc_c);
    sg::set_up(rdram);
    sg::run_log().clear();

    on_fresh_thread([rdram] {
        zrv_context ctx = fresh_context();
        ctx.r29 = sx(0x803FFF00);
        ctx.r31 = sx(0x80013EB8);
        ctx.r16 = 0x5A5A;
        ctx.r4 = sx(kSchedulerBlock);
        process_save(rdram, &ctx);
        std::vector<size_t> created;
        for (int frame = 0; frame < sg::kFrames; ++frame) {
            sg::sg_scheduler(rdram, &ctx);
            sg::run_log() += "| ";
            created.push_back(process_stats().fibers_created);
            ASSERT_TRUE(process_stats().current_is_own);
            ASSERT_EQ(ctx.r16, 0x5A5Au);
            ASSERT_EQ(ctx.r29, sx(0x803FFF00));
        }
        int restarts = 0;
        EXPECT_EQ(sg::run_log(), sg::model_log(sg::kFrames, &restarts));
        EXPECT_GT(restarts, 30);
        const auto stats = process_stats();
        EXPECT_EQ(stats.fibers_created, size_t(3 + restarts));
        EXPECT_EQ(stats.fibers_deleted, size_t(1 + restarts));  // B and every restarted C
        EXPECT_EQ(stats.records, 2u);
        EXPECT_EQ(stats.finished, 0u);
        // Steady switching creates nothing: the count moves only when C restarts.
        for (int frame = 1; frame < sg::kFrames; ++frame) {
            EXPECT_EQ(created[size_t(frame)] - created[size_t(frame - 1)], sg::is_restart_frame(frame) ? 1u : 0u)
                << frame;
        }
    });
}

}  // namespace
