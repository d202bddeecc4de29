// The entry clears the game's zero-initialised data, sets sp and goes on in
// the boot code through the function lookup.
#include <gtest/gtest.h>

#include <cstring>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

namespace {

uint64_t g_boot_sp = 0;
int g_boot_calls = 0;

}  // namespace

extern "C" void func_80080B1C(uint8_t*, zrv_context* ctx) {
    ++g_boot_calls;
    g_boot_sp = ctx->r29;
}

TEST(GameEntry, ClearsTheDataSetsSpAndBoots) {
    GameMemory m;
    zrv::overlays::add_loaded_function(int32_t(0x80080B1C), func_80080B1C);
    constexpr uint32_t kFirst = 0x800FA5F0, kEnd = 0x802B5760;
    std::memset(m.rdram() + (kFirst - 0x80000000u - 0x40), 0xA5, (kEnd - kFirst) + 0x80);
    zrv_context ctx;
    zrv::init_context(&ctx);
    ctx.r29 = sx(0x80700000);
    func_80001000(m.rdram(), &ctx);

    EXPECT_EQ(g_boot_calls, 1);
    EXPECT_EQ(g_boot_sp, sx(0x802578C0));
    size_t nonzero = 0;
    for (uint32_t a = kFirst; a < kEnd; ++a) {
        nonzero += m.bu(a) != 0;
    }
    EXPECT_EQ(nonzero, 0u);
    // Nothing outside the range.
    EXPECT_EQ(m.bu(kFirst - 1), 0xA5);
    EXPECT_EQ(m.bu(kFirst - 4), 0xA5);
    EXPECT_EQ(m.bu(kEnd), 0xA5);
    EXPECT_EQ(m.bu(kEnd + 3), 0xA5);
    EXPECT_EQ(ctx.r8, sx(kEnd));
}
