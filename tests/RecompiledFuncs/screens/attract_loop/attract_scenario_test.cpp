// The attract loop from its entry on the real scheduler: the power-on
// screen once with the audio word switched on, then the title screens,
// demonstration, presentations and demonstration fights in order over two
// cycles, with the presentation and pair indices advancing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attract_fakes.h"
#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_NORETURN(func_8006D628)

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kPresentation = 0x80257728, kPairIndex = 0x800AAEAC;

TEST(AttractOnTheScheduler, TwoCyclesFromTheEntry) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        SchedulerRunner run(m);
        // The processes the loop starts at routines of other ranges each
        // sleep a pass at a time until they are ended.
        for (uint32_t a : {0x80002708u, 0x80009748u, 0x80070A08u, 0x8000B20Cu, 0x8003AA24u}) {
            zrv::overlays::add_loaded_function(int32_t(a), kit::sleeping_routine);
        }
        zrv::overlays::add_loaded_function(int32_t(0x800713F0), func_800713F0);
        m.w(0x8016994C) = object_record(1);
        m.w(0x80169BF4) = object_record(2);
        m.w(0x80169958) = process_record(100);
        m.w(0x80169C08) = process_record(101);
        m.w(0x802AECFC) = 1;
        m.hu(0x8014C376) = 0x0800;  // the one player answers the message
        m.hu(kPresentation) = 25;
        m.hu(kPairIndex) = 16;
        for (uint32_t i = 0; i < 18; ++i) {
            m.hu(0x800AAEB0 + 4 * i) = uint16_t(100 + i);
        }
        m.hu(0x800A9C0C + 0x14) = 0;
        const uint32_t p = run.start(21, 0x80071F0C, func_80071F0C);
        ASSERT_NE(p, 0u);
        int titles = 0;
        std::vector<std::string> order;
        std::vector<uint32_t> pairs;
        for (const char* name : {"func_80082D94", "func_8003436C", "func_80002184", "func_8000E7D4", "func_8003A6BC"}) {
            fakes().on(name, [&, name](uint8_t*, zrv_context*) {
                order.push_back(name);
                titles += std::string(name) == "func_8003436C";
                if (std::string(name) == "func_8003A6BC") {
                    pairs.push_back(m.hu(0x8016997C));
                }
            });
        }
        fakes().on("func_80032E38", [&](uint8_t*, zrv_context* ctx) {
            order.push_back("presentation " + std::to_string(uint32_t(ctx->r4)));
        });
        const int passes = run.run_until([&] { return titles == 3; }, 20000);
        ASSERT_EQ(titles, 3);
        // Power-on (4 + 2 + 4), titles (192 + 6), presentations (720) and
        // fights (828), twice; the start and the hand-overs take a few.
        EXPECT_GE(passes, 10 + 2 * (198 + 2 * (720 + 828)));
        EXPECT_LE(passes, 10 + 2 * (198 + 2 * (720 + 828)) + 16);
        const std::vector<std::string> cycle = {"func_8003436C", "func_80002184", "func_8000E7D4"};
        std::vector<std::string> want = {"func_80082D94"};
        want.insert(want.end(), cycle.begin(), cycle.end());
        want.insert(want.end(), {"presentation 25", "func_8003A6BC", "presentation 26", "func_8003A6BC"});
        want.insert(want.end(), cycle.begin(), cycle.end());
        want.insert(want.end(), {"presentation 0", "func_8003A6BC", "presentation 1", "func_8003A6BC"});
        want.push_back("func_8003436C");
        EXPECT_EQ(order, want);
        EXPECT_EQ(pairs, (std::vector<uint32_t>{116, 117, 100, 101}));
        EXPECT_EQ(m.hu(kPresentation), 2);
        EXPECT_EQ(m.hu(kPairIndex), 2);
        EXPECT_EQ(m.hu(0x800A4CF0), 1);
        EXPECT_EQ(m.w(0x800CA6A0), 1u);
        EXPECT_EQ(m.hu(p + 0x40C), 21);
        EXPECT_EQ(fakes().calls_of("func_80082D94").size(), 1u);
    });
}

}  // namespace
