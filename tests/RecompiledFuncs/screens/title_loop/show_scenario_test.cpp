// Show entries on the real scheduler and process fibers: a caption-only
// show, a demonstration (the fight runner faked: it sleeps a while) and a
// preset start (the one-player game faked the same way) each end with the
// scene reset and a restart at the title loop's restart point on a fresh
// stack; the random show restarts at the table's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80008E30)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_80002094)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_803E3588_s24)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8003A0E0)
ZRV_FAKE(func_800397AC)
// Fakes of what the rest of the two files call; the shows here do not.
ZRV_FAKE(func_800106B8)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80070F9C)
ZRV_FAKE(func_8006DF8C)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_8003A770)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003B518)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_800020E0)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)

// The fight runner and the one-player game: each sleeps 50 passes.
extern "C" void func_800715A4(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_800715A4", rdram, ctx);
    ctx->r4 = 50;
    func_8005A88C(rdram, ctx);
    fakes().leave("func_800715A4", ctx);
}
extern "C" void func_8003849C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003849C", rdram, ctx);
    ctx->r4 = 50;
    func_8005A88C(rdram, ctx);
    fakes().leave("func_8003849C", ctx);
}

namespace {

struct Landing {
    std::string at;
    uint32_t record, sp;
};
std::vector<Landing> landings;

// Where a restarted process arrives: it notes its stack and stays.
template <uint32_t Address>
void landing(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t record = zrv::mem_wu(rdram, addr::kProcessCurrent);
    landings.push_back({std::to_string(Address), record, uint32_t(ctx->r29)});
    fakes().calls.push_back({"landed", {Address, 0, 0, 0}, {0, 0}});
    sleeping_routine(rdram, ctx);
}

TEST(ShowsOnTheScheduler, EachShowEndsWithTheSceneResetAndTheTitleRestart) {
    on_fresh_thread([] {
        const struct {
            const char* name;
            uint32_t entry;
            zrv_func_t* routine;
            const char* middle;  // what runs before the end
            int ticks;           // the caption's 192, the faked fight or game's 50
        } shows[] = {
            {"overlay caption", 0x80034D3C, func_80034D3C, "func_803E3588_s24", 192},
            {"demonstration", 0x8003506C, func_8003506C, "func_800715A4", 242},
            {"preset start", 0x800354EC, func_800354EC, "func_8003849C", 50},
        };
        for (const auto& show : shows) {
            fakes().reset();
            landings.clear();
            GameMemory m;
            SchedulerRunner run(m);
            zrv::overlays::add_loaded_function(int32_t(0x800344C0), landing<0x800344C0>);
            zrv::overlays::add_loaded_function(int32_t(0x80034528), func_80034528);
            const uint32_t p = run.start(0x30, show.entry, show.routine);
            ASSERT_NE(p, 0u);
            const int passes = run.run_until([] { return !landings.empty(); }, 2000);
            ASSERT_EQ(landings.size(), 1u) << show.name;
            EXPECT_EQ(landings[0].record, p) << show.name;
            EXPECT_EQ(landings[0].sp, p + 0x3A0) << show.name;
            EXPECT_TRUE(run.active(p));
            const auto names = fakes().names();
            ASSERT_GE(names.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                      (std::vector<std::string>{"func_8006D2FC", "landed"}))
                << show.name;
            EXPECT_NE(std::find(names.begin(), names.end(), show.middle), names.end()) << show.name;
            EXPECT_GE(passes, show.ticks) << show.name;
        }
    });
}

TEST(ShowsOnTheScheduler, RandomShowRestartsAtTheDrawnTableWord) {
    on_fresh_thread([] {
        for (uint32_t n : {1u, 12u}) {
            fakes().reset();
            landings.clear();
            GameMemory m;
            SchedulerRunner run(m);
            m.w(0x800A6824) = 0x80600004;
            m.w(0x800A6850) = 0x80600030;
            zrv::overlays::add_loaded_function(int32_t(0x80600004), landing<0x80600004>);
            zrv::overlays::add_loaded_function(int32_t(0x80600030), landing<0x80600030>);
            fakes().script("func_8006E490", {n});
            const uint32_t p = run.start(0x30, 0x80034B68, func_80034B68);
            run.run_until([] { return !landings.empty(); }, 10);
            ASSERT_EQ(landings.size(), 1u);
            EXPECT_EQ(landings[0].at, std::to_string(n == 1 ? 0x80600004u : 0x80600030u));
            EXPECT_EQ(landings[0].sp, p + 0x3A0);
        }
    });
}

}  // namespace
