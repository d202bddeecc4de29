// The watching camera process handing itself over to the players' camera
// process through the process exec, on the real scheduler and the host's
// real process fibers.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "hooks/processes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8000BA94)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}

namespace {

constexpr uint32_t kObj = 0x80392000;
constexpr uint32_t kWatched = 0x80393000;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;

// "L" for func_8000BA94(1), "R" for (0), "S" for a stop, since `from`.
std::string scrolls(size_t from) {
    std::string s;
    for (size_t i = from; i < fakes().calls.size(); ++i) {
        const FakeCall& f = fakes().calls[i];
        s += f.name == "func_8000AEE4" ? "S" : f.a[0] == 1 ? "L" : "R";
    }
    return s;
}

TEST(CameraHandover, TheWatchingCameraContinuesAsThePlayersCamera) {
    std::thread([] {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(0x8000B600), func_8000B600);
        zrv::overlays::add_loaded_function(int32_t(0x8000B20C), func_8000B20C);
        GameMemory m;
        Caller c{m};
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.h(0x802576EC) = 0;
        m.h(0x802576F0) = 600;
        m.h(0x8015D6D8) = 100;
        m.h(kObj + 0x14) = 120;  // 20 right of the camera: scroll left
        m.h(kP1 + 0x14) = 150;   // the players: rightmost 300 right of it
        m.h(kP2 + 0x14) = 400;

        const uint32_t r = c.call(func_8005A380, {8, 0x8000B600});
        ASSERT_NE(r, 0u);
        m.w(r + 0x3CC) = kObj;
        m.w(r + 0x3D0) = kWatched;
        m.w(r + 0x3D4) = 0x623;
        m.hu(kWatched + 0x3F6) = 0x623;

        c.call(func_8005A758);  // the watching camera: one frame
        EXPECT_EQ(scrolls(0), "L");
        c.call(func_8005A758);
        EXPECT_EQ(scrolls(0), "LL");

        m.hu(kWatched + 0x3F6) = 0x624;
        const size_t before = fakes().calls.size();
        c.call(func_8005A758);  // hands over; the players' camera sleeps first
        EXPECT_EQ(scrolls(before), "");
        EXPECT_EQ(m.w(r + 0x08), 0x8000B20Cu) << "continued at the players' camera";
        m.w(r + 0x438) = m.w(kP1 + 0x18);
        m.w(r + 0x43C) = m.w(kP2 + 0x18);
        m.w(kP1 + 0x18) = 4u << 16;
        c.call(func_8005A758);  // the players' camera: one frame
        c.call(func_8005A758);
        EXPECT_EQ(scrolls(before), "RR");
        EXPECT_EQ(m.w(0x8015D690), 2u << 16);  // the vertical follow ran
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{r}));
        EXPECT_EQ(m.hu(r + 0x40C), 8u);
        const hooks::processes::ProcessStats stats = hooks::processes::process_stats();
        EXPECT_EQ(stats.records, 1u);
        EXPECT_EQ(stats.fibers_created, 2u);
        EXPECT_EQ(stats.fibers_deleted, 1u);
    }).join();
}

}  // namespace
