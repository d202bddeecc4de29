// A command process on the real scheduler and the process fibers:
// player 2's process runs a list whose second entry matches the scripted
// input ring, and the fighter's main process restarts at that entry's move
// routine with a fresh stack; player 1's process runs on untouched.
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

namespace {

constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kRing1P2 = 0x80169CA0;
constexpr uint32_t kList = 0x80420000;
constexpr uint32_t kIdle1 = 0x80410000, kIdle2 = 0x80410100, kCommandEntry = 0x80410200, kMove = 0x80410300;

std::vector<std::string> g_log;
uint32_t g_move_sp = 0;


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

namespace {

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

        const uint32_t main1 = runner.start(1, kIdle1, idle1);
        const uint32_t main2 = runner.start(2, kIdle2, idle2);
        for (auto [p, own, opp, other] : {std::tuple{main1, kP1, kP2, main2}, std::tuple{main2, kP2, kP1, main1}}) {
            m.w(p + 0x418) = own;
            m.w(p + 0x3BC) = opp;
            m.w(p + 0x3C0) = other;
            m.hu(p + 0x3F8) = 180;
        }
        runner.pass();
        const ProcessBlock p1_before = read_block(m, main1);
        const uint32_t command = runner.start(0x300, kCommandEntry, command_entry);
        m.w(command + 0x418) = kP2;
        m.w(command + 0x3D8) = main2;
        m.w(command + 0x3BC) = kP1;
        m.w(command + 0x3C0) = main1;
        m.w(command + 0x3B8) = 0x8014C374;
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

}  // namespace
