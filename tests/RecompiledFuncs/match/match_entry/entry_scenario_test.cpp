// On the real scheduler: player 1's start process in the title sequence
// runs the select menu to match kind 0, becomes the flow process 7 at the
// match start on a fresh stack, and the flow reaches the announcer of round
// 1 (sound 17); player 2's start during the fight is a challenger entry
// after which player 1 still plays.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
extern "C" void trace_match_check(uint8_t*) {}
[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

// The rest of the game: screens, sounds, objects, the selection screen and
// the fighters, faked.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_8000210C)
ZRV_FAKE(func_80002234)
ZRV_FAKE(func_800029A4)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80003238)
ZRV_FAKE(func_800034BC)
ZRV_FAKE(func_80003520)
ZRV_FAKE(func_800035EC)
ZRV_FAKE(func_8000370C)
ZRV_FAKE(func_80004220)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_80004650)
ZRV_FAKE(func_80004808)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80005E94)
ZRV_FAKE(func_800061DC)
ZRV_FAKE_NORETURN(func_800063A8)
ZRV_FAKE(func_80006720)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000E7D4)
ZRV_FAKE(func_8000EC54)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80010160)
ZRV_FAKE(func_80010830)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002DF2C)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_80030DA0)
ZRV_FAKE(func_80031314)
ZRV_FAKE(func_80032550)
ZRV_FAKE(func_80035D5C)
ZRV_FAKE(func_80036054)
ZRV_FAKE(func_80039434)
ZRV_FAKE(func_800394D4)
ZRV_FAKE(func_8003A370)
ZRV_FAKE(func_8003A568)
ZRV_FAKE(func_8003A640)
ZRV_FAKE(func_8003A6BC)
ZRV_FAKE(func_8003B378)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B518)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003E620)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800529A8)
ZRV_FAKE(func_8005A910)
ZRV_FAKE(func_8005B7A0)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D010)
ZRV_FAKE(func_8006D19C)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_8006D380)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006DFC4)
ZRV_FAKE(func_8006E14C)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EECC)
ZRV_FAKE(func_8006EF00)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8006EFF8)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8008B048)
ZRV_FAKE(func_8008BFD4)
ZRV_FAKE(func_8008C2B4)
ZRV_FAKE(func_80093D50)
ZRV_FAKE(func_80093DF0)

namespace {

constexpr uint32_t kState1 = 0x80169938, kState2 = 0x80169BD0, kPhase = 0x80169924, kKind = 0x8015D610;
constexpr uint32_t kButtons1 = 0x8014C376;
constexpr uint32_t kStartSeen = 0x80600000;  // pass + 1 of the match start
constexpr uint32_t kStartKind = 0x80600004;
constexpr uint32_t kStartSp = 0x80600008;
constexpr uint32_t kStartRecord = 0x8060000C;
int pass_number = 0;

extern "C" void match_start(uint8_t* rdram, zrv_context* ctx) {
    if (zrv::mem_wu(rdram, kStartSeen) == 0) {
        const uint32_t p = zrv::mem_wu(rdram, addr::kProcessCurrent);
        zrv::mem_wu(rdram, kStartSeen) = uint32_t(pass_number + 1);
        zrv::mem_wu(rdram, kStartKind) = zrv::mem_hu(rdram, p + proc::kKind);
        zrv::mem_wu(rdram, kStartSp) = uint32_t(ctx->r29);
        zrv::mem_wu(rdram, kStartRecord) = p;
    }
    func_800372EC(rdram, ctx);
}

// The fighters: they let the fight start and then stand.
extern "C" void fighters(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_hu(rdram, 0x80169B3C) = 1;
    sleeping_routine(rdram, ctx);
}

void register_routines() {
    const std::pair<uint32_t, zrv_func_t*> routines[] = {
        {0x800151A8, func_800151A8}, {0x80015330, func_80015330}, {0x800372EC, match_start},
        {0x800373C8, func_800373C8}, {0x8003745C, func_8003745C}, {0x800374BC, func_800374BC},
        {0x80031C7C, func_80031C7C}, {0x80031C50, func_80031C50}, {0x8006C850, sleeping_routine},
        {0x80070A08, sleeping_routine}, {0x8000B20C, fighters},       {0x80039B78, func_80039B78},
        {0x8003AAD4, sleeping_routine}, {0x80037684, sleeping_routine}, {0x800387B8, sleeping_routine},
    };
    for (const auto& [address, routine] : routines) {
        zrv::overlays::add_loaded_function(int32_t(address), routine);
    }
}

TEST(EntryOnTheScheduler, Player1StartsAMatchAndPlayer2ChallengesDuringTheFirstRound) {
    on_fresh_thread([] {
        GameMemory m;
        fakes().reset();
        SchedulerRunner run(m);
        register_routines();
        m.h(0x800A4CF0) = 1;       // the start processes act
        m.hu(kPhase) = 1;          // the title sequence
        m.w(0x800A758C) = 0x800374BC;  // kind 0's flow
        m.hu(0x800A5E58) = 0;      // item 0 is match kind 0
        m.h(0x8016991C) = 5;       // continues
        m.hu(kButtons1) = 0x0800;  // player 1 confirms at the menu's first poll
        for (uint32_t i = 0; i < 16; ++i) {
            fakes().script("func_8006DBC8", {object_record(40 + i)});
        }
        // The selection settles the entering player as playing.
        fakes().on("func_80031314", [&](uint8_t*, zrv_context*) {
            for (uint32_t s : {kState1, kState2}) {
                if (m.hu(s) == 3) {
                    m.hu(s) = 1;
                }
            }
        });
        // The display reset ends every process whose id has bit 15 clear.
        fakes().on("func_8006D380", [&](uint8_t* rdram, zrv_context* ctx) {
            ctx->r4 = 0;
            ctx->r5 = 0x8000;
            func_8005A570(rdram, ctx);
        });
        std::vector<std::pair<uint32_t, int>> sounds;
        fakes().on("func_800054A8", [&](uint8_t*, zrv_context* ctx) {
            sounds.emplace_back(uint32_t(ctx->r4), pass_number);
        });
        const uint32_t start1 = run.start(0x40, 0x800151A8, func_800151A8);
        ASSERT_NE(start1, 0u);
        pass_number = 0;
        auto announced = [&] {
            for (const auto& s : sounds) {
                if (s.first == 17) {
                    return true;
                }
            }
            return false;
        };
        run.run_until(
            [&] {
                ++pass_number;
                if (m.hu(kPhase) == 20) {
                    m.hu(kButtons1) = 0x0800;
                } else {
                    m.hu(kButtons1) = 0;
                }
                return announced() && m.hu(kPhase) == 2;
            },
            3000);
        ASSERT_TRUE(announced());
        ASSERT_EQ(m.hu(kPhase), 2);
        // The menu chose kind 0, player 1 entered, and the start process
        // became process 7 at the match start on a fresh stack.
        EXPECT_EQ(m.hu(kKind), 0);
        ASSERT_NE(m.w(kStartSeen), 0u);
        EXPECT_EQ(m.w(kStartRecord), start1);
        EXPECT_EQ(m.w(kStartKind), 7u);
        EXPECT_EQ(m.w(kStartSp), start1 + 0x3A0);
        EXPECT_EQ(m.hu(start1 + proc::kKind), 7);
        EXPECT_EQ(m.hu(0x802576A4), 1) << "round 1";
        EXPECT_EQ(m.hu(kState1), 1);
        EXPECT_EQ(m.hu(kState2), 0);
        // The menu's confirmation sound came before the announcer's 17.
        std::vector<uint32_t> order;
        for (const auto& s : sounds) {
            if (s.first == 111 || s.first == 17) {
                order.push_back(s.first);
            }
        }
        EXPECT_EQ(order, (std::vector<uint32_t>{111, 17}));

        // Player 2 presses start during the fight.
        fakes().calls.clear();
        const uint32_t start2 = run.start(0x41, 0x80015330, func_80015330);
        ASSERT_NE(start2, 0u);
        run.run_until([&] { return m.hu(kPhase) == 20; }, 200);
        EXPECT_EQ(m.hu(kPhase), 20) << "player 2's select menu";
        EXPECT_EQ(m.hu(kState1), 1) << "player 1 still plays after the match reset";
        EXPECT_EQ(m.hu(kState2), 3);
        EXPECT_EQ(m.hu(start2 + proc::kKind), 7);
        EXPECT_FALSE(run.active(start1)) << "the old flow process was ended";
        EXPECT_EQ(fakes().calls_of("func_8006C810").size(), 1u);
        EXPECT_EQ(m.hu(0x8016992C), 1);
        EXPECT_EQ(m.hu(0x8016992E), 0);
    });
}

}  // namespace
