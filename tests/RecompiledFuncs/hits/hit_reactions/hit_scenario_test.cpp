// Two standing hits on the real scheduler and the process fibers: an
// attacker restarts one victim at the standing hit and another at the stun;
// each runs the reaction entry with its bookkeeping and move history, the
// shake or the stun's passes and the push-back, and ends in the fighter's
// return to its routine (a fake that ends the process).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80042934)
// Callees on paths this scenario does not take.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8003DA98)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8003EB54)
ZRV_FAKE(func_8005A16C)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80082AE8)
ZRV_FAKE_NORETURN(func_80057790)
ZRV_FAKE_NORETURN(func_80058438)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_NORETURN(func_80082B24)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
extern "C" void game_yield(uint8_t*) {}

namespace {

constexpr uint32_t kAttackerEntry = 0x80410000;
constexpr uint32_t kIdle = 0x80410100;
constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kVictimObject1 = 0x80391000;
constexpr uint32_t kVictimObject2 = 0x80392000;
constexpr uint32_t kHistoryP2 = 0x802576E0;

std::vector<std::string> g_log;
uint32_t g_pass = 0;
uint32_t g_victim1 = 0, g_victim2 = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// Back to the fighter's routine: logged, and the process ends.
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8004C13C", rdram, ctx);
    g_log.push_back("pass " + std::to_string(g_pass) + ": " + (current(rdram) == g_victim1 ? "victim 1" : "victim 2") +
                    " back to its routine");
    func_8005A69C(rdram, ctx);
}

// Character 31 takes index 0; everyone else the value.
extern "C" void func_80055154(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80055154", rdram, ctx);
    const uint32_t character = zrv::mem_hu(rdram, zrv::mem_wu(rdram, current(rdram) + 0x418) + 0x38);
    const uint32_t a0 = uint32_t(ctx->r4) & 0xFFFF;
    fakes().leave("func_80055154", ctx);
    ctx->r2 = character == 31 ? 0 : a0;
}

// The attacker restarts both victims on its first turn, then idles.
ZRV_FUNC void attacker_entry(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("pass " + std::to_string(g_pass) + ": attacker hits");
    ctx->r4 = g_victim1;
    ctx->r5 = S64(int32_t(0x80057BEC));
    func_8006D3B4(rdram, ctx);
    ctx->r4 = g_victim2;
    ctx->r5 = S64(int32_t(0x80057EA0));
    func_8006D3B4(rdram, ctx);
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}


namespace {

TEST(HitScenario, StandingHitAndStunOnRealFibers) {
    std::thread([] {
        fakes().reset();
        g_log.clear();
        zrv::overlays::add_loaded_function(int32_t(kAttackerEntry), attacker_entry);
        zrv::overlays::add_loaded_function(int32_t(kIdle), kit::sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(0x80057BEC), func_80057BEC);
        zrv::overlays::add_loaded_function(int32_t(0x80057EA0), func_80057EA0);
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        m.w(addr::kPlayer1Object) = kAttackerObject;
        m.w(addr::kPlayer2Object) = kVictimObject1;
        for (uint32_t i = 0; i < 6; ++i) {
            m.hu(kHistoryP2 + 2 * i) = uint16_t(i + 1);
        }

        g_victim2 = c.call(func_8005A380, {2, kIdle});
        g_victim1 = c.call(func_8005A380, {2, kIdle});
        const uint32_t attacker = c.call(func_8005A380, {1, kAttackerEntry});
        write_fighter(m, attacker, {.owner = kAttackerObject, .opponent = kVictimObject1, .opponent_process = g_victim1,
                                    .kind = 1});
        for (auto [victim, object, move] : {std::tuple{g_victim1, kVictimObject1, 0x111}, {g_victim2, kVictimObject2, 0x222}}) {
            // Played by a person, standing right of the attacker.
            write_fighter(m, victim, {.owner = object, .opponent = kAttackerObject, .opponent_process = attacker,
                                      .kind = 2, .control_bits = 1, .move_id = uint16_t(move)});
            m.w(object + 0x14) = 200u << 16;
            m.w(object + 0x24) = 0x184;
            m.hu(object + 0x50) = 0x10;  // facing the attacker
        }
        m.w(kAttackerObject + 0x14) = 100u << 16;

        for (g_pass = 1; g_pass <= 40; ++g_pass) {
            c.call(func_8005A758);
        }
        // The attacker runs first (created last, it heads the list); the
        // victims' turns come later in the same pass, and the stun sleeps 36.
        EXPECT_EQ(g_log, (std::vector<std::string>{"pass 1: attacker hits", "pass 1: victim 1 back to its routine",
                                                   "pass 37: victim 2 back to its routine"}));
        // The calls of the standing hit, in order, then the stun's.
        std::vector<std::string> names;
        for (const std::string& n : fakes().names()) {
            if (n != "func_8000E184") {
                names.push_back(n);
            }
        }
        const std::vector<std::string> entry = {"func_8006D288", "func_8000F9B0", "func_8003DB54", "func_800704D8",
                                                "func_8003E07C"};
        std::vector<std::string> want = entry;
        want.insert(want.end(), {"func_8002A750", "func_8006EBB0", "func_8000D98C", "func_8004C13C", "func_80055154"});
        want.insert(want.end(), entry.begin(), entry.end() - 1);  // no airborne routine: not asked
        want.insert(want.end(), {"func_80004FE4", "func_8000D12C", "func_8006EBB0", "func_8000E13C", "func_8004C13C"});
        EXPECT_EQ(names, want);
        EXPECT_EQ(fakes().calls_of("func_8000E184").size(), 36u);
        EXPECT_EQ(fakes().calls_of("func_8006EBB0")[0].a[2], 0x33333u);
        EXPECT_EQ(fakes().calls_of("func_8006EBB0")[1].a[2], 0x26666u);
        EXPECT_TRUE(fakes().calls_of("func_8000E374").empty()) << "both already faced the attacker";

        for (uint32_t v : {g_victim1, g_victim2}) {
            EXPECT_EQ(m.hu(v + fighter::kComboHits), 1u);
            EXPECT_EQ(m.hu(v + fighter::kActionCode), 0x503u);
            EXPECT_EQ(m.hu(v + fighter::kControlBits), 5u);
        }
        EXPECT_EQ(m.w(kVictimObject1 + 0x24), 0x18u);
        // Both owners are not player 1's object: player 2's history, newest first.
        std::vector<uint16_t> history;
        for (uint32_t i = 0; i < 6; ++i) {
            history.push_back(m.hu(kHistoryP2 + 2 * i));
        }
        EXPECT_EQ(history, (std::vector<uint16_t>{0x222, 0x111, 1, 2, 3, 4}));
        // The attacker's tally: 1164 per hit on move ids other than 257/258/278/292.
        EXPECT_EQ(m.hu(0x801699BC), 2u * 1164);

        // Pool invariants: the attacker alone is active, the other 114 free.
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{attacker}));
        std::vector<uint32_t> free = m.list(addr::kProcessFreeList);
        EXPECT_EQ(free.size(), 114u);
        std::sort(free.begin(), free.end());
        EXPECT_TRUE(std::adjacent_find(free.begin(), free.end()) == free.end());
        EXPECT_TRUE(std::binary_search(free.begin(), free.end(), g_victim1));
        EXPECT_TRUE(std::binary_search(free.begin(), free.end(), g_victim2));
    }).join();
}

}  // namespace
