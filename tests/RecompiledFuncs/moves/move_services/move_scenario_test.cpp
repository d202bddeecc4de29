// Move services on the real scheduler and the process fibers: a
// fighter jumps while the spacing process runs against its opponent, then
// spawns a projectile whose flight carries it off the screen, where it is
// destroyed with its process; and the state switch restarting a process
// again and again on an empty stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/processes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000DEE4)
ZRV_FAKE(func_8000DF14)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8003E2A0)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kFighterEntry = 0x80410000;
constexpr uint32_t kOpponentEntry = 0x80410100;
constexpr uint32_t kShotEntry = 0x80410200;
constexpr uint32_t kFlightHook = 0x80410300;
constexpr uint32_t kStateEntry = 0x80410400;
constexpr uint32_t kSpacingEntry = 0x80070A08;
constexpr uint32_t kFighter = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kShot = 0x80392000;
constexpr uint32_t kP1Speed = 0x80169984;
constexpr int16_t kFloor = 180;

struct Trace {
    std::vector<int16_t> flight_y;     // at each pass of the flight, after the hook
    std::vector<int32_t> flight_vx;    // the fighter's x velocity then
    std::vector<int16_t> shot_x;       // at each pass of the projectile
    uint32_t shot_process = 0;
    bool fighter_done = false;
    std::vector<uint32_t> state_sp;
};
Trace g;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// As their own texts have them: the speed store, the stop and the side.
extern "C" void func_8003DB80(uint8_t* rdram, zrv_context* ctx) {
    if (uint32_t(ctx->r4) == zrv::mem_wu(rdram, addr::kPlayer1Object)) zrv::mem_wu(rdram, kP1Speed) = uint32_t(ctx->r5);
    Fakes::scramble(ctx);
}
extern "C" void func_8003DB54(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4);
    zrv::mem_wu(rdram, o + 0x08) = 0;
    zrv::mem_wu(rdram, o + 0x0C) = 0;
    zrv::mem_wu(rdram, o + 0x10) = 0;
    ctx->r5 = 0;
    func_8003DB80(rdram, ctx);
}
extern "C" void func_8006D228(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t p = uint32_t(ctx->r4);
    const int32_t own = int32_t(zrv::mem_wu(rdram, zrv::mem_wu(rdram, p + 0x418) + 0x14));
    const int32_t opp = int32_t(zrv::mem_wu(rdram, zrv::mem_wu(rdram, p + 0x3BC) + 0x14));
    Fakes::scramble(ctx);
    ctx->r2 = own < opp ? 0x8000 : 0x4000;
}
// The projectile never connects.
extern "C" void func_8003E620(uint8_t*, zrv_context* ctx) {
    Fakes::scramble(ctx);
    ctx->r2 = 0x4000;
}

// The fighter: a jump away from the opponent, then a projectile from the
// object made last; then it ends.
ZRV_FUNC void fighter_move(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    const uint32_t p = current(rdram);
    zrv::mem_wu(rdram, p + 0x438) = kFlightHook;
    ctx->r4 = S32(kFighter);
    ctx->r5 = 0x20000;
    ctx->r6 = S32(0xFFF80000);  // 8 pixels a tick upward
    ctx->r7 = 0x10000;
    MEM_W(0x10, ctx->r29) = 13;
    MEM_W(0x14, ctx->r29) = -1;
    func_8006EC50(rdram, ctx);
    zrv::mem_wu(rdram, current(rdram) + 0x440) = kShot;
    ctx->r4 = S32(kShotEntry);
    func_8007F014(rdram, ctx);
    g.shot_process = uint32_t(ctx->r2);
    g.fighter_done = true;
    func_8005A69C(rdram, ctx);
}
ZRV_FUNC void flight_hook(uint8_t* rdram, zrv_context*) {
    g.flight_y.push_back(zrv::mem_h(rdram, kFighter + 0x18));
    g.flight_vx.push_back(int32_t(zrv::mem_wu(rdram, kFighter + 0x0C)));
}
// The projectile: 16 pixels a tick in its facing direction, its object
// driven by its own process.
ZRV_FUNC void shot_flight(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t p = current(rdram);
    zrv::mem_wu(rdram, p + 0x438) = 0;
    zrv::mem_wu(rdram, kShot + 0x04) = p;
    ctx->r4 = S32(kShot);
    ctx->r5 = 0x100000;
    ctx->r6 = 13;
    func_8007F27C(rdram, ctx);
    ctx->r4 = S32(kShot);
    ctx->r5 = 9;
    func_8007F2C8(rdram, ctx);
    ADD_FAILURE() << "the shot hit";
}

// A state routine that switches to itself until it has run five times.
ZRV_FUNC void state_routine(uint8_t* rdram, zrv_context* ctx) {
    g.state_sp.push_back(uint32_t(ctx->r29));
    ctx->r29 = ADD32(ctx->r29, -0x40);  // a frame that a growing stack would keep
    ctx->r4 = 1;
    func_8005A88C(rdram, ctx);
    ctx->r4 = g.state_sp.size() < 5 ? 0x10007 : 56;
    func_80076F70(rdram, ctx);
}

namespace {

// The object mover of the main loop: velocities and gravity, 16.16.
void move_objects(GameMemory& m, std::initializer_list<uint32_t> objects) {
    for (uint32_t o : objects) {
        m.w(o + 0x10) = m.w(o + 0x10) + m.w(o + 0x08);
        m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
        m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
    }
}

void expect_pool_whole(GameMemory& m) {
    std::vector<uint32_t> all = m.list(addr::kProcessListHead, 200);
    const std::vector<uint32_t> free = m.list(addr::kProcessFreeList, 200);
    all.insert(all.end(), free.begin(), free.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 115u);
    for (uint32_t i = 0; i < 115; ++i) ASSERT_EQ(all[i], process_record(i));
}

// The routines reached through guest addresses other than the process
// starts of the runner: the projectile, the flight hook and the state.
void setup_world() {
    g = Trace{};
    fakes().reset();
    const std::pair<uint32_t, zrv_func_t*> routines[] = {
        {kShotEntry, shot_flight}, {kFlightHook, flight_hook}, {kStateEntry, state_routine}};
    for (const auto& [a, f] : routines) {
        zrv::overlays::add_loaded_function(int32_t(a), f);
    }
}

TEST(MoveScenario, JumpWithSpacingThenAProjectileOffTheScreen) {
    on_fresh_thread([] {
        GameMemory m;
        Caller c{m};
        setup_world();
        SchedulerRunner runner(m);
        // Fighter and opponent 150 pixels apart on the floor, 100 high.
        for (uint32_t o : {kFighter, kOpponent}) {
            m.w(o + 0x3C) = o + 0x60;
            m.h(o + 0x60 + 4) = 100;
            m.h(o + 0x60 + 12) = 100;
            m.h(o + 0x18) = kFloor;
        }
        m.w(kFighter + 0x14) = 100u << 16;
        m.w(kOpponent + 0x14) = 250u << 16;
        m.hu(kFighter + 0x30) = 1;
        m.hu(kOpponent + 0x30) = 2;
        m.w(addr::kPlayer1Object) = kFighter;
        m.w(addr::kPlayer2Object) = kOpponent;
        // The shot: no frame box of its own, 8 wide, facing right.
        m.w(kShot + 0x14) = 100u << 16;
        m.hu(kShot + 0x4A) = 8;
        m.hu(kShot + 0x40) = 0xFFFF;
        m.w(0x800AFDB0) = 0x80280000;  // character 0's move table
        m.h(0x8015D6D8) = 0;

        const uint32_t spacing = runner.start(11, kSpacingEntry, func_80070A08);
        const uint32_t opponent = runner.start(2, kOpponentEntry, kit::sleeping_routine);
        const uint32_t fighter = runner.start(1, kFighterEntry, fighter_move);
        m.w(fighter + 0x418) = kFighter;
        m.w(fighter + 0x3BC) = kOpponent;
        m.w(fighter + 0x3C0) = opponent;
        m.h(fighter + 0x3F8) = kFloor;
        m.w(opponent + 0x418) = kOpponent;
        m.w(opponent + 0x3BC) = kFighter;
        m.w(opponent + 0x3C0) = fighter;
        m.w(spacing + 0x418) = 0;

        int passes = 0;
        while (!g.fighter_done && passes < 100) {
            move_objects(m, {kFighter, kOpponent});
            runner.pass();
            ++passes;
        }
        ASSERT_TRUE(g.fighter_done);
        // The mover runs before each pass: up by 7, 6, ... 1, 0, then down by
        // 1 ... 7 to the floor line: 15 passes, the last one on the line.
        ASSERT_EQ(g.flight_y.size(), 15u);
        EXPECT_EQ(*std::min_element(g.flight_y.begin(), g.flight_y.end()), kFloor - 28);
        EXPECT_EQ(g.flight_y.back(), kFloor);
        EXPECT_EQ(m.h(kFighter + 0x18), kFloor);
        EXPECT_EQ(m.w(kFighter + 0x08), 0u);
        EXPECT_EQ(m.w(kFighter + 0x10), 0u);
        EXPECT_EQ(m.w(kP1Speed), 0u);
        // Away from the opponent: the spacing process, after the fighter in
        // the list, applies the speed word from the second pass on; the
        // mover then carries the fighter 2 pixels a tick for 14 ticks.
        EXPECT_EQ(g.flight_vx[0], 0);
        EXPECT_EQ(g.flight_vx[1], -0x20000);
        EXPECT_EQ(m.h(kFighter + 0x14), 100 - 2 * 14);
        EXPECT_EQ(m.h(kOpponent + 0x14), 250);

        ASSERT_NE(g.shot_process, 0u);
        EXPECT_EQ(m.hu(g.shot_process + 0x40C), 0x700u);
        EXPECT_EQ(m.w(g.shot_process + 0x418), kShot);
        EXPECT_EQ(m.w(g.shot_process + 0x3C0), opponent);
        const std::vector<uint32_t> active = m.list(addr::kProcessListHead);
        EXPECT_EQ(std::count(active.begin(), active.end(), fighter), 0) << "the fighter's process ended";

        // The shot from x 100 at 16 a tick: on screen up to x 319, gone at 324.
        // Its process ran first right behind its creator, in the same pass.
        int shot_passes = 0;
        while (m.list(addr::kProcessListHead).size() > 2 && shot_passes < 100) {
            move_objects(m, {kShot});
            runner.pass();
            ++shot_passes;
        }
        EXPECT_EQ(m.h(kShot + 0x14), 324);
        EXPECT_EQ(shot_passes, 14);
        const auto removed = fakes().calls_of("func_80001730");
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0].a[0], kShot);
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{opponent, spacing}));
        expect_pool_whole(m);
        EXPECT_EQ(hooks::processes::process_stats().finished, 0u);
    });
}

TEST(MoveScenario, StateSwitchesRestartOnAnEmptyStack) {
    on_fresh_thread([] {
        GameMemory m;
        Caller c{m};
        setup_world();
        SchedulerRunner runner(m);
        for (uint32_t i = 0; i < 56; ++i) m.w(0x800AB140 + 4 * i) = 0x80400000;
        m.w(0x800AB140 + 4 * 7) = kStateEntry;
        const uint32_t p = runner.start(1, kStateEntry, state_routine);
        m.w(p + 0x418) = kFighter;
        for (int pass = 0; pass < 5; ++pass) runner.pass();
        c.prepare();
        EXPECT_THROW(func_8005A758(m.rdram(), &c.ctx()), GuestExit) << "56 ends the move";
        EXPECT_EQ(g.state_sp, std::vector<uint32_t>(5, p + 0x3A0));
        EXPECT_EQ(fakes().calls_of("func_8004C13C").at(0).a[0], kFighter);
    });
}

}  // namespace
