// A computer fighter's frame-by-frame action on the real scheduler and the
// process fibers, against an opponent that announces a scripted
// sequence of action codes: the tick reacts once to each new code, one
// reaction declines through the reaction choice (budget and param_table
// restored), another hands the process over; the draws are counted on the
// real generator.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
extern "C" void game_yield(uint8_t*) {}

namespace {

constexpr uint32_t kCpuAction = 0x80410000;
constexpr uint32_t kAnnouncer = 0x80410100;
constexpr uint32_t kReactDecline = 0x80410200;
constexpr uint32_t kReactTake = 0x80410300;
constexpr uint32_t kAnswered = 0x80410400;
constexpr uint32_t kCpuObject = 0x80390000;
constexpr uint32_t kOppObject = 0x80391000;
constexpr uint32_t kPair = 0x80380000;
constexpr uint32_t kList = 0x80380010;
constexpr uint16_t kScript[] = {0x101, 0x101, 0, 0x101, 0x102, 0x102, 0x101, 0};

std::vector<std::string> g_log;
uint32_t g_pass = 0;
uint32_t g_cpu = 0;
uint32_t g_budget_after_decline = 0, g_table_after_decline = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }
void log(const std::string& s) { g_log.push_back("pass " + std::to_string(g_pass) + ": " + s); }

}  // namespace

// Callees on paths this scenario does not take.
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80061808)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80061B2C)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_800601F4)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8008074C)
ZRV_FAKE_NORETURN(func_80082B24)

// scratch_value = the owner's move history, as its own text gives it.
extern "C" void func_8005A260(uint8_t* rdram, zrv_context* ctx) {
    const bool p1 = uint32_t(ctx->r4) == zrv::mem_wu(rdram, addr::kPlayer1Object);
    zrv::mem_wu(rdram, current(rdram) + 0x420) = p1 ? 0x802576D0 : 0x802576E0;
}

// The action: a budget and a parameter table, then a frame and the tick
// each pass.
ZRV_FUNC void cpu_action(uint8_t* rdram, zrv_context* ctx) {
    MEM_W(0x440, current(rdram)) = 40;
    MEM_W(0x444, current(rdram)) = int32_t(0x80388000);
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
        MEM_W(0x440, current(rdram)) = ADD32(MEM_W(0x440, current(rdram)), -1);
        func_80062714(rdram, ctx);
    }
}

// The opponent announces the next code of its script each pass.
ZRV_FUNC void announcer(uint8_t* rdram, zrv_context* ctx) {
    for (uint32_t i = 0;; ++i) {
        MEM_H(0x3F6, current(rdram)) = kScript[i % std::size(kScript)];
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// Reaction to 0x101: the action's values changed, then the choice, which
// declines with a reaction chance of 0.
ZRV_FUNC void react_decline(uint8_t* rdram, zrv_context* ctx) {
    log("react 101");
    MEM_W(0x440, current(rdram)) = 999;
    MEM_W(0x444, current(rdram)) = 0;
    ctx->r4 = 0x101;
    ctx->r5 = S64(int32_t(kPair));
    func_8006844C(rdram, ctx);
    g_budget_after_decline = MEM_W(0x440, current(rdram));
    g_table_after_decline = MEM_W(0x444, current(rdram));
}

// Reaction to 0x102: the list's chance of 1000 hands the process over.
ZRV_FUNC void react_take(uint8_t* rdram, zrv_context* ctx) {
    log("react 102");
    ctx->r4 = S64(int32_t(kList));
    func_800609E4(rdram, ctx);
    log("not handed over");
}

ZRV_FUNC void answered(uint8_t* rdram, zrv_context* ctx) {
    log("answered");
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

ZRV_FUNC void never(uint8_t* rdram, zrv_context* ctx) {
    log("routine of the pair ran");
}

namespace {

TEST(CpuScenario, TheTickReactsOnceToEachNewCode) {
    std::thread([] {
        g_log.clear();
        fakes().reset();
        for (auto [a, f] : {std::pair<uint32_t, zrv_func_t*>{kCpuAction, cpu_action}, {kAnnouncer, announcer}, {kReactDecline, react_decline},
                            {kReactTake, react_take}, {kAnswered, answered}, {0x80410500u, never}}) {
            zrv::overlays::add_loaded_function(int32_t(a), f);
        }
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        c.call(func_8006E384, {4321, 99});
        m.h(0x80257694) = 4;               // cpu_level
        m.hu(0x800A9BF8 + 8) = 7;          // repeat limit: the history never forces B
        m.hu(0x800A9BE4 + 8) = 0;          // reaction chance 0: the choice declines
        m.w(kPair) = 0x80410500;
        m.w(kPair + 4) = 0x80410500;
        m.hu(kList) = 1000;
        m.w(kList + 4) = kAnswered;
        // Character 0's reactions: category 1, items 1 and 2.
        m.w(0x800A96D4) = 0x80386000;
        m.w(0x80386000 + 4) = 0x80387000;
        m.w(0x80387000 + 4) = kReactDecline;
        m.w(0x80387000 + 8) = kReactTake;

        g_cpu = c.call(func_8005A380, {1, kCpuAction});
        const uint32_t opp = c.call(func_8005A380, {2, kAnnouncer});  // runs first each pass
        write_fighter(m, g_cpu, {.owner = kCpuObject, .opponent = kOppObject, .opponent_process = opp, .kind = 1});
        write_fighter(m, opp, {.owner = kOppObject, .opponent = kCpuObject, .opponent_process = g_cpu, .kind = 2});
        m.w(addr::kPlayer1Object) = kCpuObject;

        const std::array<uint16_t, 3> before = {m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)};
        for (g_pass = 1; g_pass <= 12; ++g_pass) {
            c.call(func_8005A758);
        }
        // The CPU's first tick comes on pass 2 (its action starts on pass 1
        // and sleeps) and sees what the opponent announced earlier in that
        // pass: 0x101 reacts on pass 2, not again on passes 3 and 4 (the 0 in
        // between changes nothing); 0x102 reacts on pass 5 and hands the
        // process over at once, so nothing reacts after.
        EXPECT_EQ(g_log, (std::vector<std::string>{"pass 2: react 101", "pass 5: react 102", "pass 5: answered"}));
        EXPECT_EQ(g_budget_after_decline, 40u - 1) << "budget restored by the decline";
        EXPECT_EQ(g_table_after_decline, 0x80388000u);
        EXPECT_EQ(m.w(g_cpu + 0x3E4), 40u - 4) << "saved before the second reaction";
        EXPECT_EQ(m.hu(g_cpu + 0x3F0), 0x102u);
        // answered sleeps on a fresh stack: only the sleep's own frame below the top.
        EXPECT_LT(m.w(g_cpu + 8 + 4), g_cpu + 0x3A0);
        EXPECT_GE(m.w(g_cpu + 8 + 4), g_cpu + 0x3A0 - 0x40);

        // Two draws: the decline's reaction chance and the list's chance.
        const std::array<uint16_t, 3> after = {m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)};
        m.hu(addr::kRngX) = before[0];
        m.hu(addr::kRngY) = before[1];
        m.hu(addr::kRngN) = before[2];
        int steps = 0;
        while (steps < 10 && std::array<uint16_t, 3>{m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)} != after) {
            c.call(func_8006E3DC);
            ++steps;
        }
        EXPECT_EQ(steps, 4) << "two draws of two steps";
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{opp, g_cpu}));
    }).join();
}

}  // namespace
