// The flash reaction on the real scheduler and the process fibers: a hit
// starts the victim's companion, which starts its image; a second hit
// while it flashes shortens it and turns the reaction on the attacker,
// whose own companion then flashes its 20 cycles; at the end no companion
// or image is left and the pool holds what it held before.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "flash_fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Sounds, the entry, the speed, animation and palette calls: recorded.
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80082B24)
// Callees of the process services on paths this scenario does not take.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kImageA = 0x80392000;
constexpr uint32_t kImageB = 0x80393000;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kFlash = 0x80052EE0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The fighter's own routine: idles.
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) { kit::sleeping_routine(rdram, ctx); }

// A person's process by its control bits; the companions' fresh records
// hold 0 there, so each flashes 20 cycles.
extern "C" void func_8006CD44(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = (zrv::mem_hu(rdram, current(rdram) + fighter::kControlBits) & 0x8000) != 0 ? 0x8000 : 0x4000;
}

// The image object of the running process, as the object pool gives it.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t self = current(rdram);
    const uint32_t owner = zrv::mem_wu(rdram, self + proc::kOwner);
    const uint32_t image = owner == kOA ? kImageA : kImageB;
    zrv::mem_wu(rdram, self + proc::kOwner) = image;
    ctx->r2 = int32_t(image);
}

// The opponent restarted at a1 on its next turn.
extern "C" void func_8006D730(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = zrv::mem_wu(rdram, current(rdram) + fighter::kOpponentProcess);
    func_8006D3B4(rdram, ctx);
}

namespace {

TEST(FlashScenario, SecondHitShortensTheCompanionAndTurnsOnTheAttacker) {
    on_fresh_thread([] {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kFlash), func_80052EE0);
        zrv::overlays::add_loaded_function(int32_t(0x80053164), func_80053164);
        zrv::overlays::add_loaded_function(int32_t(0x80052FA0), func_80052FA0);
        GameMemory m;
        SchedulerRunner runner(m);
        const uint32_t a = runner.start(1, kIdle, kit::sleeping_routine);
        const uint32_t b = runner.start(2, kIdle, kit::sleeping_routine);
        write_fighter(m, a, {.owner = kOA, .opponent = kOB, .opponent_process = b, .kind = 1});
        write_fighter(m, b, {.owner = kOB, .opponent = kOA, .opponent_process = a, .kind = 2});
        m.w(addr::kPlayer1Object) = kOA;
        const uint32_t free_before = runner.caller().call(func_8005A534);
        const auto restart = [&](uint32_t p) {
            m.w(addr::kProcessCurrent) = addr::kProcessListHead;
            runner.caller().call(func_8006D3B4, {p, kFlash});
        };

        // The first hit: a's companion (kind 293) and its image (299).
        restart(a);
        runner.run_until([&] { return runner.count(299) == 1; }, 5);
        EXPECT_EQ(runner.count(293), 1);
        EXPECT_EQ(runner.count(299), 1);
        runner.run_until([] { return false; }, 30);
        EXPECT_NE(m.hu(a + fighter::kControlBits) & 0x20, 0) << "flashing";

        // The second hit: no second companion; the attacker gets the reaction.
        restart(a);
        const int shortened = runner.run_until([&] { return runner.count(293) == 0; }, 20);
        EXPECT_LE(shortened, 9);  // the running cycle and the closing sleep
        EXPECT_EQ(runner.count(294), 1);

        // b's companion flashes 20 cycles of six passes, then all end.
        const int rest = runner.run_until(
            [&] { return runner.count(294) + runner.count(299) + runner.count(292) == 0; }, 300);
        // Counted from the second hit, which b's companion follows within
        // two passes.
        EXPECT_GT(shortened + rest, 6 * 20);
        EXPECT_LT(shortened + rest, 6 * 20 + 8);
        EXPECT_EQ(runner.caller().call(func_8005A534), free_before);
        EXPECT_EQ(m.w(kOB + 0x24) & 0x108, 0u);
        EXPECT_EQ(m.w(kOA + 0x24) & 0x108, 0u);
        EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 0u);  // real, not faked
        EXPECT_EQ(fakes().calls_of("func_800058B0").size(), 1u + 2u);  // a: cycle 1; b: cycles 1, 13
    });
}

}  // namespace
