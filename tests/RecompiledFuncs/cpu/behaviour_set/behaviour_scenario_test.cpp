// The behaviour set on the real scheduler and process fibers with the
// whole of the translated game code: a round that the fight runner decides
// from the healths and ends with result 3, whose computer winner carries
// out a finishing plan on the dazed opponent; the routine of characters 30
// and 31 picking the set's actions for a player, which run to their end;
// and the difficulty selector's tables read at entry 1 from 4 on.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "../cpu_scenario.h"
#include "call.h"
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

constexpr uint32_t kFighterIdle = 0x80410000;
constexpr uint32_t kFlow = 0x80410100;
constexpr uint32_t kFinishMove = 0x80410200;
constexpr uint32_t kPark = 0x80410300;
constexpr uint32_t kHelper = 0x80410400;
constexpr uint32_t kPlayerRoutine = 0x8003C45C;
constexpr uint32_t kArenaMove = 0x8002701C;

struct Trace {
    std::vector<uint32_t> exec;  // every hand-over of the first process
    uint32_t first = 0;          // that process
    int pass = 0;
    int special_pass = -1;       // the pass the special move started in
    uint16_t dazed_tag = 0;      // the opponent's wait_tag then
    int dx_at_special = -1;
    std::vector<uint32_t> selected;  // animations selected by the first process
    int hit_tests = 0;
};
Trace g;
std::deque<uint32_t> g_draws_350, g_draws_400;

int dx(const uint8_t* rdram) {
    const int a = zrv::mem_h(const_cast<uint8_t*>(rdram), kOA + 0x14);
    const int b = zrv::mem_h(const_cast<uint8_t*>(rdram), kOB + 0x14);
    return a > b ? a - b : b - a;
}

void special_started(uint8_t* rdram) {
    const uint32_t p = current(rdram);
    g.special_pass = g.pass;
    g.dazed_tag = zrv::mem_hu(rdram, zrv::mem_wu(rdram, p + 0x3C0) + 0x414);
    g.dx_at_special = dx(rdram);
}

void park(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        ctx->r4 = 64;
        func_8005A88C(rdram, ctx);
    }
}

}  // namespace

extern "C" {
void __real_process_exec(uint8_t*, zrv_context*);
void __real_func_8006E50C(uint8_t*, zrv_context*);
void __real_func_8000F910(uint8_t*, zrv_context*);
void __real_func_8003E620(uint8_t*, zrv_context*);

// Every hand-over of the first process; the player routine after an action
// is where a scenario stops (the process parks there).
void __wrap_process_exec(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t block = uint32_t(ctx->r4);
    if (block == g.first + 8) {
        if (zrv::mem_wu(rdram, block) == kPlayerRoutine) {
            zrv::mem_wu(rdram, block) = kPark;
        }
        g.exec.push_back(zrv::mem_wu(rdram, block));
    }
    __real_process_exec(rdram, ctx);
}
// The chance draws of the plan choice, scripted; every other draw real.
void __wrap_func_8006E50C(uint8_t* rdram, zrv_context* ctx) {
    std::deque<uint32_t>* script = nullptr;
    if ((ctx->r4 & 0xFFFF) == 350) script = &g_draws_350;
    if ((ctx->r4 & 0xFFFF) == 400) script = &g_draws_400;
    if (script != nullptr && !script->empty()) {
        ctx->r2 = script->front();
        script->pop_front();
        return;
    }
    __real_func_8006E50C(rdram, ctx);
}
void __wrap_func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    if (current(rdram) == g.first) g.selected.push_back(uint32_t(ctx->r5));
    __real_func_8000F910(rdram, ctx);
}
void __wrap_func_8003E620(uint8_t* rdram, zrv_context* ctx) {
    if (current(rdram) == g.first) ++g.hit_tests;
    __real_func_8003E620(rdram, ctx);
}
// The arena plan's special move (a routine of another issue's set): its
// start recorded, then parked.
void __wrap_func_8002701C(uint8_t* rdram, zrv_context* ctx) {
    special_started(rdram);
    park(rdram, ctx);
}
}

// A special move of the plain plan's list.
ZRV_FUNC void finish_move(uint8_t* rdram, zrv_context* ctx) {
    special_started(rdram);
    park(rdram, ctx);
}

ZRV_FUNC void park_routine(uint8_t* rdram, zrv_context* ctx) { park(rdram, ctx); }

// A fighter between actions: the per-frame round check, a pass at a time.
ZRV_FUNC void fighter_idle(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        func_8003DACC(rdram, ctx);
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// The fight runner at the end of the round: the winner from the healths,
// its round counted, then the window with result 3.
ZRV_FUNC void flow_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = 8;
    func_8005A88C(rdram, ctx);
    func_800390B8(rdram, ctx);
    ctx->r4 = ctx->r2;
    func_80038ED4(rdram, ctx);
    func_8003A370(rdram, ctx);
    park(rdram, ctx);
}

namespace {

void lay_out(GameMemory& m) {
    place_fighters(m, kOA, kOB, 250, kAnimBase);  // round stage 4: the clock still runs
    for (uint32_t ch = 0; ch < 32; ++ch) {
        m.w(0x800AFDB0 + 4 * ch) = kMoveList;
        m.h(0x800A9160 + 2 * ch) = -1;
        m.h(0x800A91DC + 2 * ch) = -1;
        m.h(0x800A19FC + 2 * ch) = -1;
    }
    for (uint32_t s = 0; s < 32; ++s) m.w(kMoveList + 4 * s) = kMoveRecord;
    for (uint32_t g2 = 0; g2 < 10; ++g2) m.w(0x800A19D4 + 4 * g2) = kMoveRecord;
    for (uint32_t ch : {1u, 2u, 30u, 31u}) {
        for (uint32_t table : {0x800A37B0u, 0x800A3830u}) {
            m.h(table + 4 * ch) = 2;
            m.h(table + 4 * ch + 2) = 0x3000;  // 3 units a frame
        }
    }
    for (uint32_t i = 0; i < 64; ++i) m.w(0x800A5590 + 4 * i) = kHelper;  // side processes
    m.w(0x80156AC4) = 1;  // music off
    m.hu(0x801B3D08) = 1;  // sounds off
    // The plain plan's list: one special move.
    m.hu(0x800A9284 + 2) = 1;
    m.w(0x800A9284 + 4) = kFinishMove;
}

void register_routines() {
    zrv::overlays::add_loaded_function(int32_t(kFighterIdle), fighter_idle);
    zrv::overlays::add_loaded_function(int32_t(kFlow), flow_routine);
    zrv::overlays::add_loaded_function(int32_t(kFinishMove), finish_move);
    zrv::overlays::add_loaded_function(int32_t(kPark), park_routine);
    zrv::overlays::add_loaded_function(int32_t(kHelper), sleeping_routine);
}

void link_fighters(GameMemory& m, uint32_t a, uint32_t b) {
    link_opponents(m, a, kOA, b, kOB);
    m.hu(a + proc::kKind) = 1;
    m.hu(b + proc::kKind) = 2;
}

struct Finish {
    std::vector<uint32_t> exec;
    int special_pass = -1;
    uint16_t dazed_tag = 0;
    int dx_at_special = -1;
    uint16_t result = 0;
    uint16_t rounds1 = 0;
    int victory_pass = -1;
};

// Player 1 (a round ahead, more health) finishes player 2 under result 3;
// a dazed opponent unless `opponent_dazes` is false (then it only sleeps).
Finish finish_round(uint16_t arena, bool opponent_dazes) {
    Finish out;
    on_fresh_thread([&] {
        g = Trace{};
        g_draws_350 = {0x4000};
        g_draws_400 = {0x8000};
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006E384, {99, 7});
        lay_out(m);
        register_routines();
        m.hu(0x80257684) = arena;
        m.hu(0x801699B8) = 1;  // rounds won
        m.hu(0x80169C8A) = 0;
        m.hu(0x8016998C) = 120;  // healths
        m.hu(0x80169C60) = 40;
        m.hu(0x802576A4) = 1;  // the second round
        const uint32_t a = runner.start(1, kFighterIdle, fighter_idle);
        const uint32_t b = runner.start(2, opponent_dazes ? kFighterIdle : kPark,
                                        opponent_dazes ? fighter_idle : park_routine);
        runner.start(7, kFlow, flow_routine);
        g.first = a;
        link_fighters(m, a, b);
        for (g.pass = 0; g.pass < 400 && g.special_pass < 0; ++g.pass) {
            runner.pass();
            move_object(m, kOA);
            move_object(m, kOB);
            if (out.victory_pass < 0 && !g.exec.empty() && g.exec.back() == 0x8005C300) out.victory_pass = g.pass;
        }
        out.exec = g.exec;
        out.special_pass = g.special_pass;
        out.dazed_tag = g.dazed_tag;
        out.dx_at_special = g.dx_at_special;
        out.result = m.hu(0x802576A8);
        out.rounds1 = m.hu(0x801699B8);
    });
    return out;
}

bool contains(const std::vector<uint32_t>& v, uint32_t x) {
    for (uint32_t e : v) {
        if (e == x) return true;
    }
    return false;
}

TEST(BehaviourScenario, ResultThreeWinnerCarriesOutItsFinishingPlan) {
    load_game_code();
    for (uint16_t arena : {0, 7, 10, 12, 17, 25, 3, 26}) {
        const bool own = arena != 3 && arena != 26;
        const Finish f = finish_round(arena, true);
        EXPECT_EQ(f.result, 3u) << arena;
        EXPECT_EQ(f.rounds1, 2u) << "the healths decided the round for player 1";
        ASSERT_GE(f.exec.size(), 2u) << arena;
        EXPECT_EQ(f.exec[0], 0x80061BBCu) << arena;
        EXPECT_EQ(f.exec[1], own ? 0x80061DF8u : 0x80061D1Cu) << arena;
        ASSERT_GE(f.special_pass, 0) << arena;
        EXPECT_EQ(f.dazed_tag, 2u) << "the opponent waits dazed";
        EXPECT_LT(f.dx_at_special, 50) << "walked in";
        EXPECT_FALSE(contains(f.exec, 0x8005C300)) << arena;
    }
}

TEST(BehaviourScenario, NoDazedWaitMeansTheVictoryPoseAfter64Passes) {
    load_game_code();
    const Finish f = finish_round(3, false);
    EXPECT_LT(f.special_pass, 0);
    ASSERT_TRUE(contains(f.exec, 0x8005C300));
    EXPECT_EQ(f.exec[1], 0x80061D1Cu);
    ASSERT_GE(f.victory_pass, 64);
}

// The routine of characters 30 and 31 for a player: the command in
// resume_code picks one of the set's actions, which ends through the
// fighter's own routine back in the player routine.
struct Pick {
    std::vector<uint32_t> exec;
    std::vector<uint32_t> selected;
    int hit_tests = 0;
    int passes = 0;
};

Pick pick_action(uint16_t character, uint16_t command) {
    Pick out;
    on_fresh_thread([&] {
        g = Trace{};
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006E384, {5, 6});
        lay_out(m);
        register_routines();
        m.hu(kOA + fobj::kCharacter) = character;
        m.hu(0x802576A8) = 0;
        const uint32_t a = runner.start(1, 0x8003D384, func_8003D384);
        const uint32_t b = runner.start(2, kPark, park_routine);
        g.first = a;
        link_fighters(m, a, b);
        m.hu(a + fighter::kControlBits) = 1;  // played by a person
        m.hu(a + fighter::kResumeCode) = command;
        m.w(a + fighter::kInputPtr) = 0x8014C376;
        for (g.pass = 0; g.pass < 600; ++g.pass) {
            runner.pass();
            move_object(m, kOA);
            if (!g.exec.empty() && g.exec.back() == kPark) break;
        }
        out.exec = g.exec;
        out.selected = g.selected;
        out.hit_tests = g.hit_tests;
        out.passes = g.pass;
    });
    return out;
}

TEST(BehaviourScenario, Characters30And31PickTheSetsActionsForAPlayer) {
    load_game_code();
    struct Case {
        uint16_t character, command;
        uint32_t animation;  // the action's own animation
        int hit_tests;
    } cases[] = {
        {31, 9, 14, 1},   // the 0x101 attack
        {31, 12, 17, 2},  // the 0x103 attack
        {31, 13, 17, 2},
        {30, 12, 17, 4},  // the guarded advance
        {30, 9, 0, 3},    // the attack of the record (animation 0 in an empty record)
    };
    for (const Case& k : cases) {
        const Pick p = pick_action(k.character, k.command);
        ASSERT_FALSE(p.exec.empty()) << k.character << " " << k.command;
        EXPECT_EQ(p.exec.back(), kPark) << "back to the player routine through the fighter's end";
        EXPECT_TRUE(contains(p.selected, k.animation)) << k.character << " " << k.command;
        EXPECT_EQ(p.hit_tests, k.hit_tests) << k.character << " " << k.command;
    }
}

TEST(BehaviourScenario, SelectorFromFourOnReadsEntryOne) {
    load_game_code();
    on_fresh_thread([] {
        GameMemory m;
        Caller c(m);
        lay_out(m);
        m.w(0x8014C31C) = 0x8012D328;
        link_fighters(m, 0x8012D328, 0x8012D328 + 0x450);
        m.hu(0x800AA238 + 2) = 1000;  // entry 1 always, the others never
        m.hu(0x800AA240 + 2) = 1000;
        for (uint32_t table : {0x800AA238u, 0x800AA240u}) {
            for (uint32_t i : {0u, 2u, 3u}) m.hu(table + 2 * i) = 0;
        }
        for (int16_t selector : {4, 7}) {
            m.h(0x802576BE) = selector;
            EXPECT_EQ(c.call(func_8006ACFC), 0x8000u) << selector;
            EXPECT_EQ(c.call(func_8006ACA4), 0x8000u) << selector;
        }
        m.h(0x802576BE) = 2;
        EXPECT_EQ(c.call(func_8006ACFC), 0x4000u);
    });
}

}  // namespace
