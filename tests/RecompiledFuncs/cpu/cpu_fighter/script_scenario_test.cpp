// A three-step script from guest memory played on the real scheduler and
// process fibers with the whole translated game code: for a person, the
// first input inside its window, the second with one stray button, the
// third with two (the step fails); for a computer fighter at level 2 every
// step without a window. The passes between the poses, the poses and move
// tests made, and the end through the real end of an action.
#include <gtest/gtest.h>

#include <vector>

#include "../cpu_scenario.h"
#include "call.h"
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

constexpr uint32_t kScript = 0x80393000;
constexpr uint32_t kFlags = 0x80396000;
constexpr uint32_t kRunner = 0x80410200;
constexpr uint32_t kParked = 0x80410300;
constexpr uint32_t kLatches[5] = {0x8012C670, 0x8012C674, 0x8012C678, 0x8012C680, 0x8012C684};

struct Pose {
    int pass;
    uint32_t set, number;
};

uint32_t g_proc = 0;
int g_pass = 0;
std::vector<Pose> g_poses;
std::vector<uint32_t> g_moves;
std::vector<uint32_t> g_handovers;

}  // namespace

extern "C" {
void __real_process_exec(uint8_t*, zrv_context*);
void __real_func_8000F910(uint8_t*, zrv_context*);

// The end of the action hands the process on; the routine it names is
// recorded and the process parked there instead of running the fighter's
// main routine without its data.
void __wrap_process_exec(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t block = uint32_t(ctx->r4);
    if (block == g_proc + 8) {
        g_handovers.push_back(zrv::mem_wu(rdram, block));
        zrv::mem_wu(rdram, block) = kParked;
    }
    __real_process_exec(rdram, ctx);
}
void __wrap_func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    if (current(rdram) == g_proc) {
        g_poses.push_back({g_pass, uint32_t(ctx->r4) & 0xFFFF, uint32_t(ctx->r5) & 0xFFFF});
    }
    __real_func_8000F910(rdram, ctx);
}
// The move test of each step connects.
void __wrap_func_8003E620(uint8_t* rdram, zrv_context* ctx) {
    g_moves.push_back(uint32_t(ctx->r4));
    ctx->r2 = 0x8000;
}
}

ZRV_FUNC void script_runner(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = int32_t(kScript);
    func_8005CFBC(rdram, ctx);
    kit::sleeping_routine(rdram, ctx);
}

namespace {

void step(GameMemory& m, uint32_t at, uint16_t window, uint16_t pose, uint16_t input, uint16_t fail_pose, uint16_t move,
          uint32_t next) {
    m.hu(at) = window;
    m.hu(at + 2) = pose;
    m.hu(at + 4) = input;
    m.hu(at + 6) = fail_pose;
    m.hu(at + 8) = move;
    m.w(at + 0xC) = next;
}

void lay_out(GameMemory& m, bool person) {
    for (uint32_t o : {kOA, kOB}) {
        m.h(o + fobj::kY) = 200;
        m.w(o + 0x58) = kAnimBase;
        m.w(o + 0x3C) = o + 0x800;
    }
    m.h(kOA + fobj::kX) = 100;
    m.h(kOB + fobj::kX) = 160;
    m.w(0x8016994C) = kOA;
    m.w(0x80169BF4) = kOB;
    m.h(0x80257694) = 2;  // cpu_level
    m.h(0x8025766A) = 1;  // script mode with windows
    // Three steps: windows of 8, inputs 1-3, moves 1-3; the last ends the
    // script after 10 passes.
    step(m, kScript, 0x8008, 0x0102, 0x0301, 0x0501, 0x0100, kScript + 16);
    step(m, kScript + 16, 0x8008, 0x0202, 0x0302, 0x0601, 0x0200, kScript + 32);
    step(m, kScript + 32, 0x8008, 0x0302, 0x0303, 0x0701, 0x0300, 10);
    for (uint32_t i = 0; i < 4; ++i) m.w(0x800B1C4C + 4 * i) = 0x80395000 + 0x10 * i;
    for (uint32_t code = 0; code < 16; ++code) m.w(0x800A4CF4 + 8 * code + 4) = kFlags + 4 * code;
    for (uint32_t code : {1u, 2u, 3u}) m.hu(kFlags + 4 * code) = 1;  // every input given
    (void)person;
}

struct ScriptRun {
    std::vector<Pose> poses;
    std::vector<uint32_t> moves, handovers;
    int end_pass = 0;
};

ScriptRun play(bool person) {
    ScriptRun out;
    on_fresh_thread([&] {
        g_poses.clear();
        g_moves.clear();
        g_handovers.clear();
        GameMemory m;
        SchedulerRunner runner(m);
        lay_out(m, person);
        zrv::overlays::add_loaded_function(int32_t(kParked), kit::sleeping_routine);
        g_proc = runner.start(1, kRunner, script_runner);
        const uint32_t other = runner.start(2, kParked, kit::sleeping_routine);
        m.w(g_proc + proc::kOwner) = kOA;
        m.w(g_proc + fighter::kOpponent) = kOB;
        m.w(g_proc + fighter::kOpponentProcess) = other;
        m.hu(g_proc + fighter::kFloor) = 200;
        m.hu(g_proc + fighter::kControlBits) = person ? 1 : 0;
        m.w(other + proc::kOwner) = kOB;
        for (g_pass = 1; g_pass <= 80 && g_handovers.empty(); ++g_pass) {
            // The stray buttons latched while a step waits: none for the
            // first, one for the second, two for the third.
            const uint32_t last = m.w(g_proc + 0x43C);
            const int strays = last == 0 ? 0 : last == kScript ? 1 : 2;
            for (int k = 0; k < 5; ++k) m.hu(kLatches[k]) = 0;
            if (strays >= 1) m.hu(kLatches[4]) = 1;
            if (strays >= 2) m.hu(kLatches[3]) = 1;
            runner.pass();
            out.end_pass = g_pass;
        }
        out.poses = g_poses;
        out.moves = g_moves;
        out.handovers = g_handovers;
        g_proc = 0;
    });
    return out;
}

class ScriptScenario : public testing::Test {
protected:
    static void SetUpTestSuite() {
        load_game_code();
    }
};

TEST_F(ScriptScenario, PersonMatchesWithOneStrayButtonAndFailsWithTwo) {
    const ScriptRun r = play(true);
    // Pose 1 after its window's 3 passes and one test, pose 2 likewise,
    // then the third window runs out (3 + 5 passes) and the failure pose
    // follows 5 passes later.
    ASSERT_EQ(r.poses.size(), 3u);
    EXPECT_EQ(r.poses[0].number, 1u);
    EXPECT_EQ(r.poses[1].number, 2u);
    EXPECT_EQ(r.poses[2].number, 7u) << "the third step's failure pose";
    EXPECT_EQ(r.poses[1].pass - r.poses[0].pass, 4);
    EXPECT_EQ(r.poses[2].pass - r.poses[1].pass, 8 + 5);
    EXPECT_EQ(r.moves, (std::vector<uint32_t>{0x80395010, 0x80395020})) << "moves 1 and 2 tested";
    ASSERT_EQ(r.handovers.size(), 1u);
    EXPECT_EQ(r.handovers[0], 0x8003C45Cu) << "back to the player routine";
}

TEST_F(ScriptScenario, ComputerAtLevelTwoRunsEveryStepWithoutWindows) {
    const ScriptRun r = play(false);
    ASSERT_EQ(r.poses.size(), 3u);
    EXPECT_EQ(r.poses[0].number, 1u);
    EXPECT_EQ(r.poses[1].number, 2u);
    EXPECT_EQ(r.poses[2].number, 3u);
    EXPECT_EQ(r.poses[1].pass - r.poses[0].pass, 4);
    EXPECT_EQ(r.poses[2].pass - r.poses[1].pass, 4);
    EXPECT_EQ(r.moves.size(), 3u);
    ASSERT_EQ(r.handovers.size(), 1u);
    EXPECT_EQ(r.handovers[0], 0x8005DEA8u) << "back to the default decision";
    EXPECT_EQ(r.end_pass - r.poses[2].pass, 10) << "the last step's 10 passes";
}

}  // namespace
