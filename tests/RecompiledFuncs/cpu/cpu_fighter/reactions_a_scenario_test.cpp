// A computer fighter in its default decision on the real scheduler with
// the whole translated game code, against an opponent that announces five
// action codes in turn: the reaction table names a reaction to a moving
// opponent, a character routine, a choice entry, a projectile response
// and a level-chance reaction. Each code triggers its reaction once; the
// two that decline leave the running action as it was, the three others
// hand the process over to the routine they name, which runs until the
// fighter is back in its default decision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "../cpu_scenario.h"
#include "fighter_motion.h"
#include "game_memory.h"
#include "hooks/hook_points.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "recompiled/funcs.h"
#include "records.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;
using namespace cpu_scenario;

namespace {

constexpr uint32_t kCategory4 = 0x80396100;
constexpr uint32_t kAnnouncer = 0x80410200;
constexpr uint32_t kDefaultDecision = 0x8005DEA8;

// The five codes and what answers them.
struct Reaction {
    uint16_t code;
    uint32_t routine;
    bool declines;
};
constexpr Reaction kReactions[] = {
    {0x401, 0x8006282C, true},   // moving opponent: the level chance fails
    {0x402, 0x800633E4, false},  // character routine: walk back, the attack choice
    {0x403, 0x80063C84, true},   // choice entry: the choice declines
    {0x404, 0x800645A0, false},  // projectile response by distance
    {0x405, 0x800675C0, false},  // level chance: never declines
};

struct Call {
    uint16_t code;
    int32_t dx;
    bool returned;
    bool restored;
    size_t execs_before;
};

uint32_t g_cpu = 0;
std::vector<uint32_t> g_execs;  // the CPU process's hand-over targets
std::vector<Call> g_calls;
bool g_done = false;

}  // namespace

extern "C" {
void __real_process_exec(uint8_t*, zrv_context*);
void __wrap_process_exec(uint8_t* rdram, zrv_context* ctx) {
    if (current(rdram) == g_cpu) g_execs.push_back(zrv::mem_wu(rdram, uint32_t(ctx->r4)));
    __real_process_exec(rdram, ctx);
}

// Each reaction called from the tick: the code, the distance, and whether
// it returned with budget and table as the tick saved them.
#define ZRV_TRACED_REACTION(name)                                                              \
    void __real_##name(uint8_t*, zrv_context*);                                                \
    void __wrap_##name(uint8_t* rdram, zrv_context* ctx) {                                     \
        const uint32_t p = current(rdram);                                                     \
        const uint32_t opp = zrv::mem_wu(rdram, p + 0x3C0);                                    \
        const int32_t dx = zrv::mem_h(rdram, kOA + 0x14) - zrv::mem_h(rdram, kOB + 0x14); \
        g_calls.push_back({zrv::mem_hu(rdram, opp + 0x3F6), dx < 0 ? -dx : dx, false, false, g_execs.size()}); \
        __real_##name(rdram, ctx);                                                             \
        g_calls.back().returned = g_calls.back().execs_before == g_execs.size();               \
        g_calls.back().restored = zrv::mem_wu(rdram, p + 0x440) == zrv::mem_wu(rdram, p + 0x3E4) && \
                                  zrv::mem_wu(rdram, p + 0x444) == zrv::mem_wu(rdram, p + 0x3E0); \
    }
ZRV_TRACED_REACTION(func_8006282C)
ZRV_TRACED_REACTION(func_800633E4)
ZRV_TRACED_REACTION(func_80063C84)
ZRV_TRACED_REACTION(func_800645A0)
ZRV_TRACED_REACTION(func_800675C0)
}

// A common routine of the character: two frames, then back.
ZRV_FUNC void common_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = 2;
    func_8005A88C(rdram, ctx);
}

// The opponent announces each code until the CPU reacts to it, then
// nothing until the CPU is back in its default decision (or at once after
// a decline), then the next.
ZRV_FUNC void announcer(uint8_t* rdram, zrv_context* ctx) {
    auto sleep = [&](int n) {
        ctx->r4 = n;
        func_8005A88C(rdram, ctx);
    };
    for (const Reaction& r : kReactions) {
        sleep(30);
        const size_t calls = g_calls.size();
        zrv::mem_hu(rdram, current(rdram) + 0x3F6) = r.code;
        while (g_calls.size() == calls) sleep(1);
        zrv::mem_hu(rdram, current(rdram) + 0x3F6) = 0;
        if (!r.declines) {
            const size_t from = g_calls.back().execs_before;
            for (;;) {
                bool back = false;
                for (size_t i = from + 1; i < g_execs.size(); ++i) back = back || g_execs[i] == kDefaultDecision;
                if (back) break;
                sleep(1);
            }
        }
    }
    g_done = true;
    for (;;) sleep(1);
}

namespace {

void lay_out(GameMemory& m) {
    lay_out_fight(m, kOA, kOB, kFightData);
    m.hu(kOA + obj::kId) = 1;
    m.hu(kOB + obj::kId) = 2;
    m.h(kOB + fobj::kX) = 330;
    m.h(0x802576EC) = -1000;  // the arena's edges far away
    m.h(0x802576F0) = 1000;
    m.hu(0x802575EC) = 1;     // the fight runs
    // The reactions of category 4.
    m.w(kReactionTable + 4 * 4) = kCategory4;
    for (const Reaction& r : kReactions) m.w(kCategory4 + 4 * (r.code & 0xFF)) = r.routine;
    chance_table(m, 0x800A97CC, 0);  // moving opponent: never reacts at level 3 ...
    m.hu(0x80156A66) = 0;            // ... without quick repeats
    chance_table(m, 0x800A9BF8, 7);  // repeat limits: the history never forces B
    chance_table(m, 0x800A9BE4, 0);  // reaction chances: the choice declines
    m.w(0x800A98C4) = 0x8005F11C;    // the entry's choice pair
    m.w(0x800A98C8) = 0x8005F11C;
    chance_table(m, 0x800A9B68, 0);  // level chance: the stance and the wait
    m.h(0x800A994C) = -1;
    m.h(0x800A99A4) = -1;
    // Decisions that close in or pose, without jumps.
    for (uint32_t at : {0x800A9084u, 0x800A9098u, 0x800A90A8u}) routine_list(m, at, {0x8005E81C});
    for (uint32_t at : {0x800A90C0u, 0x800A90DCu, 0x800A9108u, 0x800A913Cu, 0x800A9150u}) routine_list(m, at, {0x800600FC});
    chance_table(m, 0x800A90F4, 0);
    chance_table(m, 0x800A911C, 0);
    m.hu(0x800A9250) = 0;
}

TEST(ReactionsAScenario, EachCodeTriggersItsReactionOnce) {
    load_game_code();
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006E384, {2468, 13});
        lay_out(m);
        zrv::overlays::add_loaded_function(int32_t(kCommonRoutine), common_routine);
        g_cpu = runner.start(1, kDefaultDecision, func_8005DEA8);
        const uint32_t opp = runner.start(2, kAnnouncer, announcer);
        link_opponents(m, g_cpu, kOA, opp, kOB);
        int passes = 0;
        while (!g_done && passes < 20000) {
            runner.pass();
            move_object(m, kOA);
            ++passes;
        }
        ASSERT_TRUE(g_done) << "after " << passes << " passes";
        ASSERT_TRUE(runner.active(g_cpu));

        ASSERT_EQ(g_calls.size(), std::size(kReactions)) << "each code once";
        for (size_t i = 0; i < g_calls.size(); ++i) {
            const Reaction& r = kReactions[i];
            const Call& k = g_calls[i];
            EXPECT_EQ(k.code, r.code);
            EXPECT_EQ(k.returned, r.declines) << std::hex << r.code;
            if (r.declines) {
                EXPECT_TRUE(k.restored) << std::hex << r.code << ": the running action goes on";
                continue;
            }
            // The hand-over target the reaction's text names.
            ASSERT_LT(k.execs_before, g_execs.size());
            const uint32_t target = g_execs[k.execs_before];
            switch (r.code) {
                case 0x402:
                    EXPECT_EQ(target, 0x8005F478u);
                    break;
                case 0x404:
                    // Near: the watch and the pose end the action; far: the jump.
                    EXPECT_EQ(target, k.dx < 140 ? kDefaultDecision : 0x8005F774u) << k.dx;
                    break;
                case 0x405:
                    EXPECT_EQ(target, 0x80061204u);
                    break;
            }
            bool back = false;
            for (size_t e = k.execs_before + 1; e < g_execs.size(); ++e) back = back || g_execs[e] == kDefaultDecision;
            EXPECT_TRUE(back || target == kDefaultDecision) << std::hex << r.code << ": back in the default decision";
        }
    });
}

}  // namespace
