// Two computer fighters fight on the real scheduler and process fibers
// with the whole of the translated game code: each waits for the fight to
// start, decides by the band its distance gives, acts (walks, jumps,
// poses) and decides again, from routine lists, chance tables and reaction
// tables laid out in guest memory. Two runs from one seed give the same
// memory and the same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "game_memory.h"
#include "hooks/hook_points.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "recompiled/funcs.h"
#include "records.h"
#include "../cpu_scenario.h"
#include "fighter_motion.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;
using namespace cpu_scenario;

namespace {

constexpr uint32_t kReactionCategory = 0x80396100;
constexpr uint32_t kReactionFake = 0x80410000;
constexpr uint32_t kEntry = 0x8005DD70;

std::vector<uint32_t> g_trace;

}  // namespace

extern "C" {
void __real_process_exec(uint8_t*, zrv_context*);
void __real_func_8003DD84(uint8_t*, zrv_context*);
void __real_func_8006097C(uint8_t*, zrv_context*);

// Every hand-over: the routine continued as.
void __wrap_process_exec(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(zrv::mem_wu(rdram, uint32_t(ctx->r4)));
    __real_process_exec(rdram, ctx);
}
void __wrap_func_8003DD84(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(0x8003DD84);
    __real_func_8003DD84(rdram, ctx);
}
void __wrap_func_8006097C(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(uint32_t(ctx->r4));
    __real_func_8006097C(rdram, ctx);
}
}

// A reaction that declines: the interrupted action goes on.
ZRV_FUNC void reaction_fake(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t p = zrv::mem_wu(rdram, 0x8014C31C);
    g_trace.push_back(0x10000000u | zrv::mem_hu(rdram, zrv::mem_wu(rdram, p + 0x3C0) + 0x3F6));
    zrv::mem_wu(rdram, p + 0x440) = zrv::mem_wu(rdram, p + 0x3E4);
    zrv::mem_wu(rdram, p + 0x444) = zrv::mem_wu(rdram, p + 0x3E0);
}

// A common routine of the character: two frames, then back.
ZRV_FUNC void common_routine(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(kCommonRoutine);
    ctx->r4 = 2;
    func_8005A88C(rdram, ctx);
}

namespace {

void lay_out(GameMemory& m) {
    lay_out_fight(m, kOA, kOB, kFightData);
    // Category 3: the poses.
    m.w(kReactionTable + 4 * 3) = kReactionCategory;
    for (uint32_t i = 0; i < 16; ++i) m.w(kReactionCategory + 4 * i) = kReactionFake;
}

uint64_t hash(const GameMemory& m) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t a = 0x80000000; a < 0x80400000; a += 4) {
        h = (h ^ m.w(a)) * 1099511628211ull;
    }
    return h;
}

struct Fight {
    std::vector<uint32_t> trace;
    uint64_t memory = 0;
    bool alive = false;
};

Fight fight() {
    Fight out;
    on_fresh_thread([&] {
        g_trace.clear();
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006E384, {1234, 77});
        lay_out(m);
        zrv::overlays::add_loaded_function(int32_t(kReactionFake), reaction_fake);
        zrv::overlays::add_loaded_function(int32_t(kCommonRoutine), common_routine);
        const uint32_t a = runner.start(1, kEntry, func_8005DD70);
        const uint32_t b = runner.start(2, kEntry, func_8005DD70);
        link_opponents(m, a, kOA, b, kOB);
        for (int pass = 0; pass < 600; ++pass) {
            if (pass == 20) m.hu(0x802575EC) = 1;  // the fight starts
            runner.pass();
            move_object(m, kOA);  // the main loop's mover
            move_object(m, kOB);
        }
        out.alive = runner.active(a) && runner.active(b);
        out.trace = g_trace;
        out.memory = hash(m);
    });
    return out;
}

TEST(CpuFight, TwoComputerFightersDecideActAndDecideAgain) {
    load_game_code();

    const Fight first = fight();
    ASSERT_TRUE(first.alive);
    EXPECT_EQ(count(first.trace, 0x8005DDC8), 2) << "each waits for the fight";
    EXPECT_GE(count(first.trace, 0x8005DEA8), 6) << "decides again after its actions";
    int bands = 0;
    for (uint32_t band : {0x8005E4D4u, 0x8005E388u, 0x8005E2C0u, 0x8005E1BCu}) {
        bands += count(first.trace, band) > 0 ? 1 : 0;
    }
    EXPECT_GE(bands, 2) << "the band follows the distance";
    EXPECT_GE(count(first.trace, 0x8003DD84), 1) << "jumps";
    // The same seed: the same fight.
    const Fight second = fight();
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.memory, second.memory);
}

}  // namespace
