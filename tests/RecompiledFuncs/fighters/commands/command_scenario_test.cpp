// Command processes on the real scheduler and the process fibers:
// player 2's process runs a list whose second entry matches the scripted
// input ring, and the fighter's main process restarts at that entry's move
// routine with a fresh stack; player 1's process runs on untouched. And
// player 1's entry whose condition is a cooldown with the 25-57 window:
// its move starts at 57 and stamps the pair, not at 58 nor within the
// cooldown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocking_process_fake.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
// What the linked services call elsewhere, not reached here.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_80061B2C)
ZRV_FAKE(func_80061654)

namespace {

constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kRing1P2 = 0x80169CA0;
constexpr uint32_t kList = 0x80420000;
constexpr uint32_t kIdle1 = 0x80410000, kIdle2 = 0x80410100, kCommandEntry = 0x80410200, kMove = 0x80410300;

std::vector<std::string> g_log;
uint32_t g_move_sp = 0;
int g_timed_starts = 0;
constexpr uint32_t kTimedEntry = 0x80410500, kTimedMove = 0x80410600, kCooldown = 0x80050F50;
constexpr uint32_t kPair = 0x80257758;


}  // namespace


// The two fighters' routines, the command process and the move.
ZRV_FUNC void idle1(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        g_log.push_back("p1 idle");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}
ZRV_FUNC void idle2(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        g_log.push_back("p2 idle");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}
ZRV_FUNC void command_entry(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("command");
    ctx->r4 = int32_t(kList);
    func_8004BEB0(rdram, ctx);
}
ZRV_FUNC void move(uint8_t* rdram, zrv_context* ctx) {
    g_move_sp = uint32_t(ctx->r29);
    for (;;) {
        g_log.push_back("p2 move");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// Player 1's command: its list's one entry, then the move, which stamps
// the side's pair as a move routine does.
ZRV_FUNC void timed_entry(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("command");
    ctx->r4 = int32_t(kList);
    func_8004BEB0(rdram, ctx);
}
ZRV_FUNC void timed_move(uint8_t* rdram, zrv_context* ctx) {
    g_move_sp = uint32_t(ctx->r29);
    ++g_timed_starts;
    const uint32_t self = zrv::mem_wu(rdram, addr::kProcessCurrent);
    ctx->r4 = int32_t(kPair);
    ctx->r5 = int32_t(zrv::mem_wu(rdram, self + 0x418));
    func_8006D010(rdram, ctx);
    for (;;) {
        g_log.push_back("p1 move");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

namespace {

// The two fighters' main processes, idling, each facing the other.
std::pair<uint32_t, uint32_t> start_fighters(GameMemory& m, SchedulerRunner& runner) {
    const uint32_t main1 = runner.start(1, kIdle1, idle1);
    const uint32_t main2 = runner.start(2, kIdle2, idle2);
    for (auto [p, own, opp, other] : {std::tuple{main1, kP1, kP2, main2}, std::tuple{main2, kP2, kP1, main1}}) {
        m.w(p + 0x418) = own;
        m.w(p + 0x3BC) = opp;
        m.w(p + 0x3C0) = other;
        m.hu(p + 0x3F8) = 180;
    }
    return {main1, main2};
}

// A command process of player `player` for its fighter's main process.
uint32_t start_command(GameMemory& m, SchedulerRunner& runner, uint32_t entry, zrv_func_t* routine, int player,
                       uint32_t main, uint32_t other) {
    const uint32_t k = runner.start(0x300, entry, routine);
    m.w(k + 0x418) = player == 1 ? kP1 : kP2;
    m.w(k + 0x3D8) = main;
    m.w(k + 0x3BC) = player == 1 ? kP2 : kP1;
    m.w(k + 0x3C0) = other;
    m.w(k + 0x3B8) = player == 1 ? 0x8014C376 : 0x8014C374;
    return k;
}

TEST(CommandScenario, TheSecondEntryRestartsPlayer2AtItsMove) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        GameMemory m;
        SchedulerRunner runner(m);
        zrv::overlays::add_loaded_function(int32_t(kMove), move);
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.h(kP1 + 0x14) = 200;
        m.h(kP2 + 0x14) = 100;  // player 2 left of player 1: sequence A
        m.h(kP1 + 0x18) = 180;
        m.h(kP2 + 0x18) = 180;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
        m.hu(0x8014C374) = 0x0020;  // player 2 holds one command button
        m.hu(0x8012C6A4) = 500;
        // Player 2's ring 1: code 3 now, code 2 ten frames ago.
        m.w(kRing1P2) = 9;
        m.w(kRing1P2 + 4 * 8) = 0x00030000 | 498;
        m.w(kRing1P2 + 4 * 7) = 0x00020000 | 490;
        // Entry 1 wants the other order; entry 2 matches (kind 1).
        for (uint32_t e = 0; e < 2; ++e) {
            const uint32_t at = kList + 44 * e;
            m.hu(at) = 0x00FC;
            m.hu(at + 2) = 0x00FC;
            m.w(at + 4) = 1;
            m.w(at + 8) = 0;
            m.w(at + 12) = e == 0 ? 0x80410400 : kMove;
            m.hu(at + 0x10) = 30;
            m.hu(at + 0x12) = e == 0 ? 2 : 3;
            m.hu(at + 0x14) = e == 0 ? 3 : 2;
        }
        m.hu(kList + 88) = 0;

        const auto [main1, main2] = start_fighters(m, runner);
        runner.pass();
        const ProcessBlock p1_before = read_block(m, main1);
        const uint32_t command = start_command(m, runner, kCommandEntry, command_entry, 2, main2, main1);
        runner.pass();
        runner.pass();
        EXPECT_EQ(g_log, (std::vector<std::string>{"p2 idle", "p1 idle", "command", "p2 move", "p1 idle", "p2 move",
                                                   "p1 idle"}));
        EXPECT_FALSE(runner.active(command));
        EXPECT_EQ(g_move_sp, main2 + 0x3A0) << "a fresh stack";
        EXPECT_EQ(m.hu(main2 + 0x414), 0u);
        const ProcessBlock p1_after = read_block(m, main1);
        EXPECT_EQ(p1_after.ra, p1_before.ra);
        EXPECT_EQ(p1_after.sp, p1_before.sp);
        EXPECT_EQ(m.w(0x80169CA0), 9u);
    });
}

TEST(CommandScenario, CooldownAndWindowDecidePlayer1sMove) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        g_timed_starts = 0;
        GameMemory m;
        SchedulerRunner runner(m);
        zrv::overlays::add_loaded_function(int32_t(kTimedMove), timed_move);
        zrv::overlays::add_loaded_function(int32_t(kCooldown), func_80050F50);
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.hu(kP1 + 0x30) = 1;
        m.hu(kP2 + 0x30) = 2;
        m.h(kP1 + 0x18) = 180;
        m.h(kP2 + 0x18) = 180;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
        m.hu(0x8014C376) = 0x0010;  // player 1 holds one command button
        m.hu(0x802576A8) = 3;       // the window after a decided match
        m.hu(0x8012C6A4) = 1000;
        // One entry: any command button, no input window, kind 1, the
        // cooldown of 128 frames on the pair with the 25-57 window.
        m.hu(kList) = 0x00FC;
        m.hu(kList + 2) = 0x00FC;
        m.w(kList + 4) = 1;
        m.w(kList + 8) = kCooldown;
        m.w(kList + 12) = kTimedMove;
        m.hu(kList + 0x10) = 0;
        m.hu(kList + 44) = 0;

        const auto [main1, main2] = start_fighters(m, runner);
        runner.pass();
        const auto command = [&](int16_t d) {
            m.h(kP1 + 0x14) = 100;
            m.h(kP2 + 0x14) = int16_t(100 + d);
            const uint32_t k = start_command(m, runner, kTimedEntry, timed_entry, 1, main1, main2);
            g_log.clear();
            runner.pass();
            runner.pass();
            EXPECT_FALSE(runner.active(k)) << "the command process ends, its list run";
            EXPECT_EQ(runner.count(0x300), 0);
        };
        const auto unchanged = [&](const ProcessBlock& before, const char* what) {
            const ProcessBlock after = read_block(m, main1);
            EXPECT_EQ(after.ra, before.ra) << what;
            EXPECT_EQ(after.sp, before.sp) << what;
        };

        // 58 apart: refused; the main process idles on.
        ProcessBlock before = read_block(m, main1);
        command(58);
        unchanged(before, "at 58");
        EXPECT_EQ(g_timed_starts, 0);
        EXPECT_EQ(g_log, (std::vector<std::string>{"command", "p2 idle", "p1 idle", "p2 idle", "p1 idle"}));
        EXPECT_EQ(m.w(kPair), 0u);

        // 57 apart: the move restarts the main process with a fresh stack
        // and stamps side 1's half of the pair.
        command(57);
        EXPECT_EQ(g_timed_starts, 1);
        EXPECT_EQ(g_move_sp, main1 + 0x3A0) << "a fresh stack";
        EXPECT_EQ(g_log, (std::vector<std::string>{"command", "p2 idle", "p1 move", "p2 idle", "p1 move"}));
        EXPECT_EQ(m.hu(kPair), 1000u);
        EXPECT_EQ(m.hu(kPair + 2), 0u);

        // 127 frames later: still within the cooldown; the move runs on.
        m.hu(0x8012C6A4) = 1127;
        before = read_block(m, main1);
        command(57);
        unchanged(before, "within the cooldown");
        EXPECT_EQ(g_timed_starts, 1);
        EXPECT_EQ(g_log, (std::vector<std::string>{"command", "p2 idle", "p1 move", "p2 idle", "p1 move"}));
        EXPECT_EQ(m.hu(kPair), 1000u);

        // 128 frames after the stamp the move may start again.
        m.hu(0x8012C6A4) = 1128;
        command(57);
        EXPECT_EQ(g_timed_starts, 2);
        EXPECT_EQ(m.hu(kPair), 1128u);
    });
}

}  // namespace
