// The leaping grab-and-carry on the real scheduler and the process fibers,
// against a defender process, with the real airborne arc, hit test, seizure
// and end of a move: the carry lasts 48 ticks and sends the defender on,
// or ends early when the defender's process sets bit 0x40 of its flags;
// both fighters end in their neutral routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duel_setup.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "scheduler_runner.h"

using namespace kit;
using namespace rush_scenarios;

// Sounds, shakes, effects, images and palettes: outside the fight.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_8006E554)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_800029A4)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002EA8)
ZRV_FAKE(func_800035E4)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_80042934)
// Paths the clean grab does not take: throws, knock-downs, buttons, decisions,
// other moves and the guarded bounce's landing.
ZRV_FAKE(func_8001B338)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_80040BFC)
ZRV_FAKE(func_80042698)
ZRV_FAKE(func_800475D4)
ZRV_FAKE(func_80049910)
ZRV_FAKE(func_8004FF24)
ZRV_FAKE(func_8004FF50)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_80057790)
ZRV_FAKE(func_800583F8)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_800587C0)
ZRV_FAKE(func_800587FC)
ZRV_FAKE(func_80058C78)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_8006E5CC)
ZRV_FAKE(func_80076D70)
ZRV_FAKE(func_8007A44C)
ZRV_FAKE(func_8007A570)
ZRV_FAKE(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kCarrierObject = 0x80390000;
constexpr uint32_t kDefenderObject = 0x80391000;
constexpr uint32_t kCarriedAway = 0x800554B8;
constexpr uint32_t kHeldIdle = 0x8005C9F8;

std::vector<std::string> g_log;

void idle_as(uint8_t* rdram, zrv_context* ctx, const char* what) {
    g_log.push_back(std::string(what) + " " +
                    std::to_string(zrv::mem_hu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x40C)));
    sleeping_routine(rdram, ctx);
}

}  // namespace

ZRV_FUNC void grab_idle(uint8_t* rdram, zrv_context* ctx) { idle_as(rdram, ctx, "idle"); }
ZRV_FUNC void grab_held_idle(uint8_t* rdram, zrv_context* ctx) { idle_as(rdram, ctx, "held idle"); }
// The flight the carried fighter is sent into: it ends its move at once.
ZRV_FUNC void grab_carried_away(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("carried away");
    ctx->r4 = zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418);
    func_8004C13C(rdram, ctx);
}

namespace {

struct Grab {
    GameMemory m;
    SchedulerRunner runner{m};
    uint32_t carrier = 0;
    uint32_t defender = 0;

    // A computer's leaping grab (variant 0) at a defender 30 pixels away on
    // the ground; attack 18 is a 40 x 40 box 20 pixels ahead.
    Grab() {
        zrv::overlays::add_loaded_function(int32_t(kComputerIdle), grab_idle);
        zrv::overlays::add_loaded_function(int32_t(kHeldIdle), grab_held_idle);
        zrv::overlays::add_loaded_function(int32_t(kCarriedAway), grab_carried_away);
        zrv::overlays::add_loaded_function(0x8004B02C, func_8004B02C);
        zrv::overlays::add_loaded_function(0x8004B42C, func_8004B42C);
        zrv::overlays::add_loaded_function(0x8004AF04, func_8004AF04);
        defender = runner.start(2, kDefenderEntry, sleeping_routine);
        carrier = runner.start(1, 0x8004AEB0, func_8004AEB0);
        // In reach of the strike when the hook first tests, on the leap's
        // seventh tick; the frame shown is a 20 x 40 record.
        rush_scenarios::write_duel(m, kCarrierObject, kDefenderObject, 100, 185, kFloor, kScripts, kAttacks,
                                   kDescriptor);
        for (uint32_t o : {kCarrierObject, kDefenderObject}) m.w(o + 0x34) = kScripts + 0x100;
        m.w(kScripts + 0x100) = 0x120;
        m.h(kScripts + 0x120 + 4) = 40;
        m.h(kScripts + 0x120 + 6) = 20;
        m.h(kScripts + 0x120 + 8) = 10;
        m.h(kScripts + 0x120 + 10) = 20;
        m.w(0x800A8AE0 + 4) = kComputerIdle;
        write_fighter(m, carrier, {.owner = kCarrierObject, .opponent = kDefenderObject,
                                   .opponent_process = defender, .kind = 1, .floor = kFloor});
        write_fighter(m, defender, {.owner = kDefenderObject, .opponent = kCarrierObject,
                                    .opponent_process = carrier, .kind = 2, .floor = kFloor});
    }
    // Passes with both fighters moved by their speeds; `each` runs after
    // every pass. The passes run until both idle.
    int run(int limit, const std::function<void(int)>& each = [](int) {}) {
        int pass = 0;
        return runner.run_until(
            [&, this] {
                move_object(m, kCarrierObject);
                move_object(m, kDefenderObject);
                each(++pass);
                return idles() == 2;
            },
            limit);
    }
    int idles() const {
        int n = 0;
        for (const std::string& s : g_log) n += s.find("idle") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST(GrabScenario, CarryLastsFortyEightTicksThenBothIdle) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        Grab g;
        int carry_start = 0;
        int carry_end = 0;
        bool carrying = false;
        const int passes = g.run(200, [&](int pass) {
            const bool seized = g.m.hu(g.defender + 0x400) == 0x20D;
            if (seized && carry_start == 0) carry_start = pass;
            carrying = carrying || g.m.w(g.carrier + 0x3CC) != 0;
            if (carrying && carry_end == 0 && g.m.w(g.carrier + 0x3CC) == 0) carry_end = pass;
        });
        ASSERT_LT(passes, 200);
        ASSERT_GT(carry_start, 0) << "the grab seized the defender";
        // The seizure's pass, one more tick, then 48 carry ticks.
        EXPECT_EQ(carry_end - carry_start, 1 + 48);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "carried away"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "idle 1"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "idle 2"), 1);
        EXPECT_EQ(g.m.w(g.carrier + 0x08), kComputerIdle);
        EXPECT_EQ(g.m.w(g.defender + 0x08), kComputerIdle);
    });
}

TEST(GrabScenario, CarryEndsWhenTheDefenderBreaksFree) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        Grab g;
        int carry_start = 0;
        const int passes = g.run(200, [&](int pass) {
            if (carry_start == 0 && g.m.hu(g.defender + 0x400) == 0x20D) carry_start = pass;
            // The defender's own code frees it 10 passes into the carry.
            if (carry_start != 0 && pass == carry_start + 10) {
                g.m.hu(g.defender + 0x3FA) = uint16_t(g.m.hu(g.defender + 0x3FA) | 0x40);
            }
        });
        ASSERT_LT(passes, 200);
        ASSERT_GT(carry_start, 0);
        // Freed after the seizure's extra tick and 9 carry ticks: 39 left.
        EXPECT_EQ(g.m.w(g.carrier + 0x3CC), 48u - 9) << "the carry ended on the next tick";
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "carried away"), 0);
        EXPECT_EQ(g.m.w(g.carrier + 0x08), kComputerIdle);
        EXPECT_EQ(g.m.w(g.defender + 0x08), kHeldIdle) << "its own end of the move, flag 0x40 set";
    });
}

}  // namespace
