#pragma once
// A fake of the runtime's guest time for game-code tests: osGetTime_zrv is
// recorded like the other fakes and answers g_fake_now in v0:v1. Include it
// in one source file of a test.
#include <cstdint>

#include "fakes.h"

inline uint64_t g_fake_now = 0;

extern "C" void osGetTime_zrv(uint8_t* rdram, zrv_context* ctx) {
    ::kit::fakes().enter("osGetTime_zrv", rdram, ctx);
    ::kit::fakes().leave("osGetTime_zrv", ctx);
    ctx->r2 = gpr(int64_t(int32_t(g_fake_now >> 32)));
    ctx->r3 = gpr(int64_t(int32_t(g_fake_now)));
}
