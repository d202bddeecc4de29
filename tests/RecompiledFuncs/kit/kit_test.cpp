// The call helper notices a callee that leaves a callee-saved register
// changed; the sleep fake stops a routine that sleeps past its budget.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"

namespace {

ZRV_FAKE_SLEEP(kit_sleep)

extern "C" void clobbers_s3(uint8_t*, zrv_context* ctx) {
    ctx->r19 = 7;
}
extern "C" void keeps_saved(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = ctx->r4 + ctx->r5 + zrv::mem_wu(rdram, ctx->r29 + 0x14);
    ctx->r8 = 1;  // a temporary may change
}
extern "C" void sleeps_forever(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = 0;
        kit_sleep(rdram, ctx);
    }
}

TEST(Kit, CallPassesArgumentsAndChecksSavedRegisters) {
    kit::GameMemory m;
    kit::Caller c(m);
    EXPECT_EQ(c.call(keeps_saved, {1, 2}, {0, 40}), 43u);
    EXPECT_NONFATAL_FAILURE(c.call(clobbers_s3), "callee-saved register s3");
}

TEST(Kit, SleepFakeStopsAtItsBudget) {
    kit::GameMemory m;
    kit::Caller c(m);
    kit::fakes().reset();
    kit::fakes().tick_budget = 3 * 0x10000;
    try {
        c.call(sleeps_forever);
        FAIL() << "returned";
    } catch (const kit::TickBudgetExceeded& e) {
        EXPECT_EQ(e.ticks, 4u * 0x10000);
    }
    EXPECT_EQ(kit::fakes().calls_of("kit_sleep").size(), 4u);
}

}  // namespace
