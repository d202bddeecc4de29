// The projectile moves on the real scheduler and the process fibers, each
// started through its move entry and the state switch. The homing
// projectile runs the step table in guest memory, homes in with its
// lock-on marker on the opponent and hits through the real hit test into
// the opponent's real reaction, or times out; a reflecting opponent sends
// it home to its thrower. The bomb bounces twice and its explosion hits;
// the chain flies with its six segments and hits. The pools end as they
// were.
#define SHOT_SCENARIO_REAL_SYSTEM_UTILITIES
#include "shot_scenario_env.h"

using namespace shot_scenario;

namespace {

constexpr uint32_t kSteps = 0x800AB220;
constexpr uint32_t kHealthP1 = 0x8016998C;
constexpr uint32_t kDrawList = 0x80156A70;

const std::pair<uint32_t, zrv_func_t*> kRoutines[] = {
    {0x8007BF38, func_8007BF38}, {0x8007C068, func_8007C068}, {0x8007C25C, func_8007C25C},
    {0x8007C4AC, func_8007C4AC}, {0x8007C81C, func_8007C81C}, {0x8007C854, func_8007C854},
    {0x8007C88C, func_8007C88C}, {0x8007B1B0, func_8007B1B0}, {0x8007BBB8, func_8007BBB8},
    {0x8007FBFC, func_8007FBFC}, {0x8007FD8C, func_8007FD8C}, {kStandingHit, func_80057BEC}};

}  // namespace

namespace {

struct Outcome {
    int launched_pass = 0, homing_pass = 0, end_pass = 0, hit_pass = 0, passes = 0;
    int most_markers = 0, marker_passes = 0;
    size_t most_drawn = 0;  // the most objects in the draw list after a pass
    std::vector<uint16_t> frames;  // the direction frame at each pass of the flight
    std::vector<bool> mirrored;
    uint16_t health1 = 0, health2 = 0;
    uint32_t last_target = 0;
    std::vector<std::string> log;
};

// A move started through its entry and the state switch's table slot,
// the process of `kind` watched as its projectile.
struct Move {
    zrv_func_t* entry;
    uint32_t entry_address, number, routine;
    uint16_t kind;
};
constexpr Move kHoming{func_8004F544, 0x8004F544, 8, 0x8007BF38, 0x704};

// The move against the defender at `defender_x`; `reflector` makes the
// defender character 30; the stage's floor line at `stage_floor`.
Outcome run(int16_t defender_x, bool reflector, const Move& mv = kHoming, int16_t stage_floor = kFloor) {
    Outcome out;
    on_fresh_thread([&] {
        fakes().reset();
        g_log.clear();
        GameMemory m;
        SchedulerRunner runner(m);
        runner.caller().call(func_8006DE14);
        for (const auto& [a, f] : kRoutines) zrv::overlays::add_loaded_function(int32_t(a), f);
        zrv::overlays::add_loaded_function(int32_t(kIdle), kit::sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(mv.entry_address), mv.entry);
        m.w(kStateTable + 4 * mv.number) = mv.routine;
        m.w(kCleanReactions + 4) = kStandingHit;
        // The step table: three ticks straight on (the empty routine), then
        // a rise of 0x2000 a tick for two ticks, then the homing flight.
        const uint32_t steps[][3] = {{0x8007C88C, 0, 4}, {0x8007C81C, 0x2000, 3}, {0x8007C4AC, 0, 2}, {0, 0, 0}};
        for (size_t i = 0; i < 4; ++i) {
            m.w(kSteps + 8 * i) = steps[i][0];
            m.h(kSteps + 8 * i + 4) = int16_t(steps[i][1]);
            m.hu(kSteps + 8 * i + 6) = uint16_t(steps[i][2]);
        }
        // Characters 0, 8 and 30: one descriptor with a box 160 wide around
        // the carrier and 170 high up to it (20 damage, clean reaction 1).
        for (uint32_t character : {0, 8, 30}) m.w(0x800AFDB0 + 4 * character) = kMoveTable;
        for (uint32_t k = 0; k < 40; ++k) m.w(kMoveTable + 4 * k) = kDescriptor;
        m.h(kDescriptor + 0) = 100;
        m.h(kDescriptor + 2) = -200;
        m.h(kDescriptor + 4) = 200;
        m.h(kDescriptor + 6) = 200;
        m.hu(kDescriptor + 8) = 0x0100;
        m.hu(kDescriptor + 10) = 0x1403;
        m.h(0x802576CE) = stage_floor;
        place_fighters(m, defender_x);
        m.w(kDefender + 0x58) = kAnimations;
        if (reflector) m.hu(kDefender + 0x38) = 30;

        g_defender = runner.start(2, kIdle, kit::sleeping_routine);
        g_attacker = runner.start(1, mv.entry_address, mv.entry);
        link_fighters(m);
        // Choosing an animation points the process's script at it.
        fakes().on("func_8000F910", [](uint8_t* rdram, zrv_context*) {
            zrv::mem_wu(rdram, current(rdram) + 0x41C) = kScript;
        });
        const size_t free_objects_before = m.list(addr::kObjectFreeList, 400).size();

        for (g_pass = 1; g_pass <= 400; ++g_pass) {
            runner.pass();
            // The main loop's mover: every object of the draw list by its speeds.
            const std::vector<uint32_t> drawn = m.list(kDrawList, 400);
            out.most_drawn = std::max(out.most_drawn, drawn.size());
            for (uint32_t o : drawn) {
                m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
                m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
            }
            // The projectile's process.
            uint32_t shot = 0;
            for (uint32_t p : m.list(addr::kProcessListHead, 200)) {
                if (m.hu(p + 0x40C) == mv.kind) shot = p;
            }
            if (shot != 0) {
                if (out.launched_pass == 0) out.launched_pass = int(g_pass);
                if (out.homing_pass == 0 && m.w(shot + 0x3D0) == 2) out.homing_pass = int(g_pass);
                out.frames.push_back(m.hu(shot + 0x436));
                out.mirrored.push_back((m.hu(m.w(shot + 0x418) + 0x50) & 0x10) != 0);
                out.last_target = m.w(shot + 0x3BC);
                const uint32_t marker = m.w(shot + 0x3E0);
                const int markers = int(std::count(drawn.begin(), drawn.end(), marker));
                out.most_markers = std::max(out.most_markers, markers);
                out.marker_passes += markers;
            } else if (out.launched_pass != 0 && out.end_pass == 0) {
                out.end_pass = int(g_pass);
            }
            if (out.hit_pass == 0 && (m.hu(kHealthP1) != 166 || m.hu(kHealthP2) != 166)) out.hit_pass = int(g_pass);
            const auto backs = [](const char* who) {
                return std::count_if(g_log.begin(), g_log.end(),
                                     [who](const std::string& s) { return s.rfind(who, 0) == 0; });
            };
            // Each fighter back in control after its move or its reaction.
            const bool both_back = backs("attacker") >= (m.hu(kHealthP1) == 166 ? 1 : 2) &&
                                   backs("defender") >= (m.hu(kHealthP2) == 166 ? 0 : 1);
            if (out.end_pass != 0 && both_back && m.list(addr::kProcessListHead).size() == 2) {
                out.passes = int(g_pass);
                break;
            }
        }
        out.log = g_log;
        out.health1 = m.hu(kHealthP1);
        out.health2 = m.hu(kHealthP2);
        EXPECT_GT(out.passes, 0) << "the active list back to the two fighters";
        EXPECT_EQ(m.list(addr::kProcessListHead).size(), 2u);
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), 113u);
        EXPECT_EQ(m.list(addr::kObjectFreeList, 400).size(), free_objects_before);
        EXPECT_TRUE(m.list(kDrawList, 400).empty()) << "projectile and marker gone";
    });
    return out;
}

std::string back(const char* who, int pass) { return std::string(who) + " back in control at pass " + std::to_string(pass); }

TEST(HomingScenario, StepsThenHomesInAndHitsTheOpponent) {
    const Outcome r = run(200, false);
    EXPECT_EQ(r.launched_pass, 1);
    // Four ticks of the first step, three of the second, then the homing.
    EXPECT_EQ(r.homing_pass, 1 + 4 + 3);
    EXPECT_GT(r.end_pass, r.homing_pass + 10);
    EXPECT_EQ(r.health2, 166 - 20) << "the defender's real reaction took the hit";
    EXPECT_EQ(r.health1, 166);
    EXPECT_EQ(r.last_target, kDefender);
    // Flying right at the defender: never mirrored, frames of the right half.
    ASSERT_GT(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[1], 3) << "straight across on the first tick";
    for (size_t i = 1; i < r.frames.size(); ++i) {
        EXPECT_FALSE(r.mirrored[i]) << i;
        EXPECT_GE(r.frames[i] % 4, 2) << "more across than up or down, pass " << i;
    }
    EXPECT_EQ(r.most_markers, 1);
    EXPECT_EQ(r.most_drawn, 2u) << "the projectile and its marker";
    EXPECT_EQ(r.marker_passes, r.end_pass - r.launched_pass) << "the marker lives as long as the flight";
    EXPECT_EQ(r.hit_pass, r.end_pass) << "the hit at the arrival, in the projectile's last pass";
    // From 65 + 7 x 4.8 on pass 8, some 100 pixels at 5 a tick.
    EXPECT_EQ(r.end_pass, 28);
    EXPECT_EQ(r.log, (std::vector<std::string>{back("defender", 28), back("attacker", 33)}));
}

TEST(HomingScenario, FarOpponentTimesOutWithoutAHit) {
    const Outcome r = run(3000, false);
    // 4 + 3 step ticks, the homing step's first tick, 128 homing ticks.
    EXPECT_EQ(r.end_pass - r.launched_pass, 4 + 3 + 1 + 128);
    EXPECT_EQ(r.health2, 166);
    EXPECT_EQ(r.health1, 166);
    EXPECT_EQ(r.most_markers, 1);
}

TEST(HomingScenario, ReflectorSendsItHomeToItsThrower) {
    const Outcome r = run(200, true);
    EXPECT_EQ(r.health2, 166) << "the reflector is not hit";
    EXPECT_EQ(r.health1, 166 - 20) << "the thrower's real reaction took it";
    EXPECT_EQ(r.last_target, kAttacker);
    // It turned back once: mirrored from some pass on.
    const auto turn = std::find(r.mirrored.begin(), r.mirrored.end(), true);
    ASSERT_NE(turn, r.mirrored.end());
    EXPECT_EQ(std::count(turn, r.mirrored.end(), false), 0);
    EXPECT_EQ(r.most_markers, 1) << "one marker at a time: the first removed before the second";
}

TEST(ProjectileScenario, BombBouncesTwiceAndItsExplosionHits) {
    // The stage's floor line at 280: the bomb lands 17 above it.
    const Outcome r = run(150, false, {func_8004F624, 0x8004F624, 13, 0x8007B1B0, 36}, 280);
    EXPECT_EQ(r.launched_pass, 1);
    EXPECT_EQ(r.health2, 166 - 20);
    EXPECT_EQ(r.hit_pass, r.end_pass) << "destroyed on the explosion's first tick, which hits";
    // A fall of some 15 ticks, bounces of 21 and 13, 64 ticks at rest.
    EXPECT_EQ(r.end_pass, 115);
    EXPECT_EQ(r.log, (std::vector<std::string>{back("attacker", 23), back("defender", 115)}))
        << "the toss pose and 22 ticks";
}

TEST(ProjectileScenario, ChainFliesWithItsSegmentsAndHits) {
    const Outcome r = run(200, false, {func_8004FAA4, 0x8004FAA4, 47, 0x8007FBFC, 0x700});
    EXPECT_EQ(r.health2, 166 - 20);
    // The 8-tick wind-up, then five flight ticks to the defender; the lead
    // plays out at once (its animation is faked), the fighter winds down 32.
    EXPECT_EQ(r.hit_pass, 14);
    EXPECT_EQ(r.end_pass, 14);
    EXPECT_EQ(r.most_drawn, 1u + 6u) << "the lead and its six segments, from the real pool";
    EXPECT_EQ(r.log, (std::vector<std::string>{back("defender", 14), back("attacker", 41)}));
}

}  // namespace
