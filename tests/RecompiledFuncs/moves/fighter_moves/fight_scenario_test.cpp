// One attack on the real scheduler and the process fibers: the
// attacker's window connects, the defender restarts at its clean-hit
// reaction with a fresh stack and loses the dealt health, and the attacker's
// move ends at its idle entry.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_8000126C)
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
ZRV_FAKE(func_8004FF24)
ZRV_FAKE(func_8004FF50)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8007F69C)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8008074C)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
extern "C" void game_yield(uint8_t*) {}

namespace {

constexpr uint32_t kAttackerEntry = 0x80410000;
constexpr uint32_t kDefenderEntry = 0x80410100;
constexpr uint32_t kReaction = 0x80410200;
constexpr uint32_t kComputerIdle = 0x8005DEA8;
constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kDefenderObject = 0x80391000;
constexpr uint32_t kDescriptor = 0x80392000;
constexpr uint32_t kEndWord = 0x80393000;

std::vector<std::string> g_log;
uint32_t g_reaction_sp = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The damage taken by the opponent process, as its own description has it.
extern "C" void func_8006C53C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006C53C", rdram, ctx);
    const uint32_t opponent = zrv::mem_wu(rdram, current(rdram) + 0x3C0);
    zrv::mem_hu(rdram, opponent + 0x402) = uint16_t(zrv::mem_hu(rdram, opponent + 0x402) + uint32_t(ctx->r4));
    fakes().leave("func_8006C53C", ctx);
}

// The attacker's move: the window (no preparation, action 0x0215, a
// lead-in that has ended, 5 ticks of attack 0); a connect ends the move.
ZRV_FUNC void attacker_move(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    g_log.push_back("attack");
    ctx->r4 = 4;
    ctx->r5 = 1;
    ctx->r6 = 0x0215;
    ctx->r7 = S64(-1);
    MEM_W(0x10, ctx->r29) = 5;
    MEM_W(0x14, ctx->r29) = 0;
    func_8003F298(rdram, ctx);
    g_log.push_back(ctx->r2 == 0x8000 ? "connect" : "miss");
    ctx->r4 = MEM_W(0x418, MEM_W(0, addr::kProcessCurrent));
    func_8004C13C(rdram, ctx);
}

// Idle routines that log each turn.
ZRV_FUNC void defender_idle(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        g_log.push_back("defender idle");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}
ZRV_FUNC void defender_reaction(uint8_t* rdram, zrv_context* ctx) {
    g_reaction_sp = uint32_t(ctx->r29);
    for (;;) {
        g_log.push_back("reaction");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}
ZRV_FUNC void computer_idle(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        g_log.push_back("attacker idle");
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

namespace {

TEST(FightScenario, AConnectRestartsTheDefenderAndEndsTheMove) {
    std::thread([] {
        fakes().reset();
        g_log.clear();
        zrv::overlays::add_loaded_function(int32_t(kAttackerEntry), attacker_move);
        zrv::overlays::add_loaded_function(int32_t(kDefenderEntry), defender_idle);
        zrv::overlays::add_loaded_function(int32_t(kReaction), defender_reaction);
        zrv::overlays::add_loaded_function(int32_t(kComputerIdle), computer_idle);
        fakes().results["func_8007F628"].assign(8, 0x4000);
        fakes().results["func_8006CBE4"].assign(8, 0x4000);
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);

        // Two fighters facing each other 20 pixels apart on the ground.
        for (uint32_t o : {kAttackerObject, kDefenderObject}) {
            m.w(o + 0x3C) = o + 0x60;
            m.h(o + 0x60 + 4) = 40;  // height, width, y and x origins
            m.h(o + 0x60 + 6) = 20;
            m.h(o + 0x60 + 12) = 40;
            m.h(o + 0x60 + 14) = 10;
            m.h(o + 0x18) = 180;
        }
        m.h(kAttackerObject + 0x14) = 100;
        m.h(kDefenderObject + 0x14) = 120;
        m.hu(kDefenderObject + 0x30) = 2;
        m.w(addr::kPlayer1Object) = kAttackerObject;
        m.w(addr::kPlayer2Object) = kDefenderObject;
        m.hu(0x8016998C) = 166;
        m.hu(0x80169C60) = 166;
        // Attack 0 of character 0: x 30, y -30, 20 x 20; damage 20 clean.
        m.w(0x800AFDB0) = 0x80280000;
        m.w(0x80280000) = kDescriptor;
        m.h(kDescriptor + 0) = 30;
        m.h(kDescriptor + 2) = -30;
        m.h(kDescriptor + 4) = 20;
        m.h(kDescriptor + 6) = 20;
        m.hu(kDescriptor + 8) = 0x0100;
        m.hu(kDescriptor + 10) = 0x1403;
        m.w(0x800A8AE0 + 4) = kReaction;

        // Created from the main loop each goes to the front: the defender runs first.
        const uint32_t attacker = c.call(func_8005A380, {1, kAttackerEntry});
        const uint32_t defender = c.call(func_8005A380, {2, kDefenderEntry});
        m.w(attacker + 0x418) = kAttackerObject;
        m.w(attacker + 0x3BC) = kDefenderObject;
        m.w(attacker + 0x3C0) = defender;
        m.w(attacker + 0x41C) = kEndWord;  // the lead-in script has ended
        m.hu(attacker + 0x3F8) = 180;
        m.w(defender + 0x418) = kDefenderObject;
        m.w(defender + 0x3BC) = kAttackerObject;
        m.w(defender + 0x3C0) = attacker;
        m.hu(defender + 0x3F8) = 180;

        c.call(func_8005A758);  // the defender stands, the attacker connects and ends its move
        c.call(func_8005A758);  // the defender's next turn: its reaction
        c.call(func_8005A758);
        EXPECT_EQ(g_log, (std::vector<std::string>{"defender idle", "attack", "connect", "attacker idle", "reaction",
                                                   "attacker idle", "reaction", "attacker idle"}));
        EXPECT_EQ(m.hu(0x80169C60), 166u - 20);
        EXPECT_EQ(m.hu(defender + 0x402), 20u);
        EXPECT_EQ(m.hu(defender + 0x400), 0x0215u);
        EXPECT_EQ(m.hu(defender + 0x3FA) & 4, 4u);
        EXPECT_EQ(g_reaction_sp, defender + 0x3A0) << "a fresh stack";
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{defender, attacker}));
    }).join();
}

}  // namespace
