// A computer fighter in its default decision on the real scheduler and
// process fibers with the whole translated game code, against an opponent
// that announces five action codes in turn, each named in the fighter's
// reaction table: an alternative-chance reaction, a height response, a
// multi-step reaction, a fixed action and a closing-group reaction. Each
// code triggers its reaction once; the declining ones leave the action
// that ran with its budget and table, the others hand the process over to
// the routine they name, which runs until the fighter decides again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "call.h"
#include "../cpu_scenario.h"
#include "fighter_motion.h"
#include "game_memory.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "recompiled/funcs.h"
#include "records.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;
using namespace cpu_scenario;

namespace {

constexpr uint32_t kDecision = 0x8005DEA8;
constexpr uint32_t kAnnouncer = 0x80410200;
constexpr uint32_t kCategory5 = 0x80396200;
constexpr uint32_t kOppMoveList = 0x80397000;  // every slot: a move with its point far above
constexpr uint32_t kOppMove = 0x80397100;
constexpr uint32_t kReacted = 0x10000000;  // trace: a reaction entered, | its code
constexpr uint32_t kDeclined = 0x20000000;  // trace: a reaction returned, | its code
constexpr uint16_t kCodes[] = {0x501, 0x502, 0x503, 0x504, 0x505};

std::vector<uint32_t> g_trace;
std::vector<int> g_dx;    // the distance at each reaction
int g_next = 0;           // the code the announcer holds
bool g_kept = true;       // every decline left budget and table as the action had them

// A reaction called by the tick: traced, and on return checked against the
// budget and table the tick saved from the running action.
template <void (*Real)(uint8_t*, zrv_context*)>
void traced(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t p = current(rdram);
    const uint16_t code = zrv::mem_hu(rdram, zrv::mem_wu(rdram, p + 0x3C0) + 0x3F6);
    const uint32_t budget = zrv::mem_wu(rdram, p + 0x440), table = zrv::mem_wu(rdram, p + 0x444);
    g_trace.push_back(kReacted | code);
    g_dx.push_back(std::abs(zrv::mem_h(rdram, zrv::mem_wu(rdram, p + 0x418) + 0x14) -
                            zrv::mem_h(rdram, zrv::mem_wu(rdram, p + 0x3BC) + 0x14)));
    Real(rdram, ctx);
    g_trace.push_back(kDeclined | code);
    g_kept = g_kept && zrv::mem_wu(rdram, p + 0x440) == budget && zrv::mem_wu(rdram, p + 0x444) == table;
}

}  // namespace

extern "C" {
void __real_process_exec(uint8_t*, zrv_context*);
void __real_func_80066170(uint8_t*, zrv_context*);
void __real_func_80063CB8(uint8_t*, zrv_context*);
void __real_func_80066C30(uint8_t*, zrv_context*);
void __real_func_80064C54(uint8_t*, zrv_context*);
void __real_func_80067C24(uint8_t*, zrv_context*);

// Every hand-over: the routine continued as.
void __wrap_process_exec(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(zrv::mem_wu(rdram, uint32_t(ctx->r4)));
    __real_process_exec(rdram, ctx);
}
void __wrap_func_80066170(uint8_t* r, zrv_context* c) { traced<__real_func_80066170>(r, c); }
void __wrap_func_80063CB8(uint8_t* r, zrv_context* c) { traced<__real_func_80063CB8>(r, c); }
void __wrap_func_80066C30(uint8_t* r, zrv_context* c) { traced<__real_func_80066C30>(r, c); }
void __wrap_func_80064C54(uint8_t* r, zrv_context* c) { traced<__real_func_80064C54>(r, c); }
void __wrap_func_80067C24(uint8_t* r, zrv_context* c) { traced<__real_func_80067C24>(r, c); }
}

// The common routines of the characters: two frames, then back.
ZRV_FUNC void common_routine(uint8_t* rdram, zrv_context* ctx) {
    g_trace.push_back(kCommonRoutine);
    ctx->r4 = 2;
    func_8005A88C(rdram, ctx);
}

// The opponent: it stands and announces a code until the fighter reacts,
// then nothing until the fighter decides again (or the reaction
// declined), then the next code.
ZRV_FUNC void announcer(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        const uint32_t p = current(rdram);
        bool reacted = false, back = false;
        if (g_next < int(std::size(kCodes))) {
            for (uint32_t t : g_trace) {
                if (t == (kReacted | kCodes[g_next])) reacted = true;
                if (reacted && (t == kDecision || t == (kDeclined | kCodes[g_next]))) back = true;
            }
            if (back) ++g_next;
        }
        const bool more = g_next < int(std::size(kCodes));
        zrv::mem_hu(rdram, p + 0x3F6) = more && (back || !reacted) ? kCodes[g_next] : 0;
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

namespace {

// Where `v` stands in the trace after `from`, or -1.
int find(const std::vector<uint32_t>& trace, uint32_t v, int from = 0) {
    for (int i = from; i < int(trace.size()); ++i) {
        if (trace[i] == v) return i;
    }
    return -1;
}

TEST(ReactionsScenario, EachCodeReactsOnceAndTheHandOversRunUntilTheNextDecision) {
    load_game_code();
    // Same code, own functions at their own addresses.
    EXPECT_EQ(get_function(int32_t(0x80066DA0)), &func_80066DA0);
    EXPECT_EQ(get_function(int32_t(0x80066A08)), &func_80066A08);

    on_fresh_thread([] {
        g_trace.clear();
        g_dx.clear();
        g_next = 0;
        g_kept = true;
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006E384, {4321, 99});
        lay_out_fight(m, kOA, kOB, kFightData);
        m.h(kOB + fobj::kX) = 200;
        zrv::overlays::add_loaded_function(int32_t(kCommonRoutine), common_routine);
        // Character 1's reactions to category 5: one of each kind.
        m.w(kReactionTable + 4 * 5) = kCategory5;
        m.w(kCategory5 + 4 * 1) = 0x80066170;  // alternative chance (1000): attack jump within 140
        m.w(kCategory5 + 4 * 2) = 0x80063CB8;  // the opponent's move point above the own: declines
        m.w(kCategory5 + 4 * 3) = 0x80066C30;  // steps until near, then the pose
        m.w(kCategory5 + 4 * 4) = 0x80064C54;  // common routine 4
        m.w(kCategory5 + 4 * 5) = 0x80067C24;  // no move fits: declines
        for (uint32_t i = 0; i < 10; ++i) m.hu(0x800A9BD0 + 2 * i) = 1000;
        m.w(0x800AFDB0 + 4 * 2) = kOppMoveList;
        for (uint32_t s = 0; s < 32; ++s) m.w(kOppMoveList + 4 * s) = kOppMove;
        m.h(kOppMove + 2) = -150;

        const uint32_t cpu = runner.start(1, kDecision, func_8005DEA8);
        const uint32_t opp = runner.start(2, kAnnouncer, announcer);
        write_fighter(m, cpu, {.owner = kOA, .opponent = kOB, .opponent_process = opp, .kind = 1, .floor = 200});
        write_fighter(m, opp, {.owner = kOB, .opponent = kOA, .opponent_process = cpu, .kind = 2, .floor = 200});
        int pass = 0;
        for (; pass < 1500 && g_next < int(std::size(kCodes)); ++pass) {
            runner.pass();
            move_object(m, kOA);
        }
        for (int k = 0; k < 200; ++k, ++pass) {  // and the last hand-over runs out
            runner.pass();
            move_object(m, kOA);
        }
        std::string dump;
        for (uint32_t v : g_trace) dump += " " + std::to_string(v >> 28) + ":" + std::to_string(v & 0xFFFFFFF);
        ASSERT_EQ(g_next, int(std::size(kCodes))) << "passes " << pass << dump.substr(0, 3000);
        EXPECT_TRUE(runner.active(cpu));
        EXPECT_TRUE(g_kept) << "a decline changed the running action's budget or table";

        const std::vector<uint32_t>& t = g_trace;
        for (uint16_t code : kCodes) EXPECT_EQ(count(t, kReacted | code), 1) << std::hex << code;
        // Declines return to the action; the others never do.
        for (uint16_t code : {0x502, 0x505}) EXPECT_EQ(count(t, kDeclined | code), 1) << std::hex << code;
        for (uint16_t code : {0x501, 0x503, 0x504}) EXPECT_EQ(count(t, kDeclined | code), 0) << std::hex << code;
        // The hand-over each names, then the decision again.
        struct HandOver {
            uint16_t code;
            uint32_t target;
        } hand_overs[] = {{0x501, 0x8005F2CC}, {0x503, 0x80061204}, {0x504, kCommonRoutine}};
        EXPECT_LE(g_dx[0], 140) << "0x501 within 140: the attack jump";
        for (const HandOver& h : hand_overs) {
            const int at = find(t, kReacted | h.code);
            const int target = find(t, h.target, at);
            ASSERT_GE(target, 0) << std::hex << h.code;
            EXPECT_EQ(target, at + 1) << std::hex << h.code << ": the first thing after the reaction";
            EXPECT_GE(find(t, kDecision, target), 0) << std::hex << h.code << ": back in the default decision";
        }
    });
}

}  // namespace
