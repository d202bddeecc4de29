// The ground rush 0x213 and the long rush on the real scheduler and the
// process fibers, against a defender process, with the real hit test,
// guard decision, damage, motion and end of the move: a clean connect
// takes the descriptor's damage and restarts the defender at its clean-hit
// reaction, a guarded one sets the guard flag and the move takes its
// guarded ending; the mover ends at its idle entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duel_setup.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "scheduler_runner.h"

using namespace kit;
using namespace rush_scenarios;

// Sounds, effects, images and palettes: outside the fight.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_8006E554)
ZRV_FAKE_NORETURN(func_80082B24)
// Paths these fights do not take, and the computer's decisions.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_80005708)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_8004FF24)
ZRV_FAKE(func_8004FF50)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_8007A44C)
ZRV_FAKE(func_8007A570)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F75C)
ZRV_FAKE(func_8007F7A8)
ZRV_FAKE(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kDefenderObject = 0x80391000;
constexpr uint32_t kCleanReaction = 0x80410200;
constexpr uint32_t kGuardReaction = 0x80410300;
constexpr uint32_t kPlayerIdle = 0x8003C45C;
constexpr uint32_t kHealthP2 = 0x80169C60;
constexpr uint32_t kGuardFlag = 0x8014C3B8;

std::vector<std::string> g_log;

void logged_sleeper(uint8_t* rdram, zrv_context* ctx, const char* what) {
    for (;;) {
        g_log.push_back(what);
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

}  // namespace

ZRV_FUNC void rush_defender_idle(uint8_t* rdram, zrv_context* ctx) { logged_sleeper(rdram, ctx, "defender idle"); }
ZRV_FUNC void rush_clean_reaction(uint8_t* rdram, zrv_context* ctx) { logged_sleeper(rdram, ctx, "clean reaction"); }
ZRV_FUNC void rush_guard_reaction(uint8_t* rdram, zrv_context* ctx) { logged_sleeper(rdram, ctx, "guard reaction"); }
ZRV_FUNC void rush_attacker_idle(uint8_t* rdram, zrv_context* ctx) { logged_sleeper(rdram, ctx, "attacker idle"); }

namespace {

struct Fight {
    GameMemory m;
    SchedulerRunner runner{m};
    uint32_t attacker = 0;
    uint32_t defender = 0;

    // Two computer fighters 30 pixels apart on the ground; attack n of
    // character 0 is a 40 x 40 box 20 pixels ahead, 20 points clean, chip 3.
    Fight(uint32_t move, zrv_func_t* routine, uint16_t defender_action) {
        zrv::overlays::add_loaded_function(int32_t(kCleanReaction), rush_clean_reaction);
        zrv::overlays::add_loaded_function(int32_t(kGuardReaction), rush_guard_reaction);
        zrv::overlays::add_loaded_function(int32_t(kComputerIdle), rush_attacker_idle);
        zrv::overlays::add_loaded_function(int32_t(kPlayerIdle), rush_attacker_idle);
        defender = runner.start(2, kDefenderEntry, rush_defender_idle);
        attacker = runner.start(1, move, routine);
        rush_scenarios::write_duel(m, kAttackerObject, kDefenderObject, 100, 130, kFloor, kScripts, kAttacks,
                                   kDescriptor);
        m.w(0x800A8AE0 + 4) = kCleanReaction;
        m.w(0x800A8D28) = kGuardReaction;
        write_fighter(m, attacker, {.owner = kAttackerObject, .opponent = kDefenderObject,
                                    .opponent_process = defender, .kind = 1, .floor = kFloor});
        write_fighter(m, defender, {.owner = kDefenderObject, .opponent = kAttackerObject,
                                    .opponent_process = attacker, .kind = 2, .floor = kFloor,
                                    .action_code = defender_action});
    }
    // Passes with the mover moving the attacker by its speeds, until the
    // attacker idles.
    int run(int limit) {
        return runner.run_until(
            [this] {
                move_object(m, kAttackerObject);
                codes.push_back(m.hu(attacker + 0x3F6));
                speeds.push_back(int32_t(m.w(kPlayerSpeedP1)));
                return count("attacker idle") > 0;
            },
            limit);
    }
    bool seen(uint16_t code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    std::vector<uint16_t> codes;
    std::vector<int32_t> speeds;
    int count(const std::string& what) const { return int(std::count(g_log.begin(), g_log.end(), what)); }
};

TEST(RushScenario, GroundRushCleanConnectHurtsAndRestartsTheDefender) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        Fight f(0x80046F38, func_80046F38, 0);
        const int passes = f.run(60);
        EXPECT_EQ(f.m.hu(kHealthP2), 166u - 20);
        EXPECT_EQ(f.m.hu(f.defender + 0x402), 20u);
        EXPECT_EQ(f.m.hu(f.defender + 0x400), 0x213u);
        EXPECT_EQ(f.m.hu(kGuardFlag), 0u);
        EXPECT_EQ(f.m.w(f.attacker + 0x3CC), 1u) << "one connect";
        EXPECT_GT(f.count("clean reaction"), 0);
        EXPECT_EQ(f.count("guard reaction"), 0);
        EXPECT_FALSE(f.seen(0x61F));
        // 26 ticks of the rush and the end of the move.
        EXPECT_EQ(passes, 27);
        EXPECT_EQ(f.m.w(f.attacker + 0x08), kComputerIdle);
        EXPECT_EQ(f.m.hu(f.attacker + 0x3F6), 0u) << "the end of the move reset the action";
        EXPECT_EQ(f.m.w(kPlayerSpeedP1), 0u);
    });
}

TEST(RushScenario, GroundRushGuardedConnectTakesTheGuardedEnding) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        Fight f(0x80046F38, func_80046F38, 0x0700);
        const int passes = f.run(80);
        EXPECT_EQ(f.m.hu(kGuardFlag), 1u);
        EXPECT_EQ(f.m.hu(kHealthP2), 166u - 3) << "the chip damage";
        EXPECT_GT(f.count("guard reaction"), 0);
        EXPECT_EQ(f.count("clean reaction"), 0);
        EXPECT_TRUE(f.seen(0x61F)) << "the guarded ending";
        // The connect on the first tick, then the shake of 24 ticks.
        EXPECT_EQ(passes, 1 + 24 + 1);
        EXPECT_EQ(f.m.w(f.attacker + 0x08), kComputerIdle);
    });
}

// The long rush of a player's fighter connects on its first tick at 8
// pixels a tick: the speed is cut to 3.2, the hold countdown set to 32,
// and after 4 ticks and its ending the move ends at the player's entry.
TEST(RushScenario, LongRushCleanConnectCutsTheSpeedAndEndsAtThePlayersEntry) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        Fight f(0x80048A20, func_80048A20, 0);
        f.m.hu(f.attacker + 0x3FA) = 1;
        const int passes = f.run(40);
        EXPECT_EQ(f.m.hu(kHealthP2), 166u - 20);
        EXPECT_GT(f.count("clean reaction"), 0);
        // Two lead-in frames of 3 ticks, the full speed from the seventh
        // pass, the connect on the next: the speed cut in that pass, 4
        // ticks, the end.
        EXPECT_EQ(f.speeds, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0x80000, 0x33333, 0x33333, 0x33333, 0x33333,
                                                  0}));
        EXPECT_EQ(passes, 12);
        EXPECT_EQ(f.m.w(f.attacker + 0x08), kPlayerIdle);
        EXPECT_EQ(f.m.hu(f.attacker + 0x412), 1u);
    });
}

}  // namespace
