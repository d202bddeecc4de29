// Mod hook dispatches inside game processes on the real scheduler: each
// process fiber's dispatch stack goes when the fiber is deleted, whether the
// process ended after its hook or inside it.
#include <gtest/gtest.h>

#include "process_fixture.h"
#include "zrv/forms.h"
#include "zrv/mods/hooks.h"

namespace {

using namespace zrv::test;

constexpr uint32_t kBlockP = 0x80200008;
constexpr uint32_t kBlockQ = 0x80200458;
constexpr uint32_t kStackP = 0x80300000;
constexpr uint32_t kFuncEndsInHook = 0x80400500;
constexpr uint32_t kFuncHooked = 0x80400600;

size_t g_stacks_in_dispatch = 0;
gpr g_saved_a0 = 0;

void end_process(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = sx(kSchedulerBlock);
    process_end_and_switch(rdram, ctx);
}

// Slot 0: looks at the dispatch and returns. Slot 1: ends the process.
void look_at_dispatch(uint8_t*, zrv_context* ctx) {
    g_stacks_in_dispatch = zrv::mods::hook_context_stack_count();
    g_saved_a0 = zrv::mods::current_hook_context()->r4;
    ctx->r4 = 0;  // the hooked function keeps its own a0
}

ZRV_FUNC void proc_ends_in_hook(uint8_t* rdram, zrv_context* ctx) {
    run_hook(rdram, ctx, 1);
}

ZRV_FUNC void proc_hooked(uint8_t* rdram, zrv_context* ctx) {
    run_hook(rdram, ctx, 0);
    EXPECT_EQ(ctx->r4, sx(kBlockQ));
    end_process(rdram, ctx);
}

TEST(HookStacks, EndedProcessFibersLeaveNoDispatchStack) {
    GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    zrv::overlays::add_loaded_function(S32(kFuncEndsInHook), proc_ends_in_hook);
    zrv::overlays::add_loaded_function(S32(kFuncHooked), proc_hooked);
    zrv::mods::setup_hooks(2);
    zrv::mods::register_hook_callback(0, 0, look_at_dispatch);
    zrv::mods::register_hook_callback(1, 0, end_process);
    const size_t before = zrv::mods::hook_context_stack_count();
    on_fresh_thread([&] {
        zrv_context ctx = fresh_context();
        auto run = [&](uint32_t block) {
            ctx.r4 = sx(block);
            ctx.r5 = sx(kSchedulerBlock);
            process_switch(rdram, &ctx);
        };
        write_block(rdram, kBlockP, kFuncEndsInHook, kStackP);
        run(kBlockP);
        EXPECT_EQ(hooks::processes::process_stats().fibers_deleted, 1u);
        EXPECT_EQ(zrv::mods::hook_context_stack_count(), before);

        write_block(rdram, kBlockQ, kFuncHooked, kStackP - 0x1000);
        run(kBlockQ);
        EXPECT_EQ(g_stacks_in_dispatch, before + 1);  // the running process's own
        EXPECT_EQ(g_saved_a0, sx(kBlockQ));
        EXPECT_EQ(hooks::processes::process_stats().fibers_deleted, 2u);
        EXPECT_EQ(zrv::mods::hook_context_stack_count(), before);
    });
    zrv::mods::reset_hooks();
}

}  // namespace
