// The wrap-around flight on the real scheduler and the process
// fibers: an attacker restarts its victim at the flight; the real flight
// runs pass by pass under the real edge hook while the test's object mover
// applies the speeds between passes; the victim leaves the screen at the
// left edge once, reappears at the right edge, lands and ends in the
// knockdown tail (impact, the landing segment, four passes, the get-up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The reaction entry, the sounds, shakes and effects, and the animation
// calls: recorded only.
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8006C3B0)
// Callees on paths this scenario does not take.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8003F558)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_80005434)
ZRV_FAKE(func_80056C24)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_8006CE9C)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800052F4)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_8006C740)
ZRV_FAKE(func_8006C568)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80082B24)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_LEFT_OF_OPPONENT(func_8006D228)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kVictimObject = 0x80391000;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kAttackerEntry = 0x80410100;
constexpr uint32_t kWrapFlight = 0x80056ECC;
constexpr uint32_t kEdgeHook = 0x80056FEC;
constexpr uint32_t kComputerGetUp = 0x80060D8C;
constexpr uint32_t kCameraEntry = 0x80410200;
constexpr uint32_t kCameraFollows = 0x8000B600;
constexpr uint32_t kCameraX = 0x8015D6D8;
constexpr int16_t kCamera = 100;
constexpr int16_t kFloor = 150;

std::vector<std::string> g_log;
int g_pass = 0;
int g_hook_calls = 0;
int g_camera_follows_at = 0;
uint32_t g_victim = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

}  // namespace

// The victim is played by the computer.
extern "C" void func_8006CD44(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006CD44", rdram, ctx);
    fakes().leave("func_8006CD44", ctx);
    ctx->r2 = 0x4000;
}

// The edge hook counted, then the real one.
ZRV_FUNC void counted_edge_hook(uint8_t* rdram, zrv_context* ctx) {
    ++g_hook_calls;
    func_80056FEC(rdram, ctx);
}
// The computer's get-up: logged, and the process ends.
ZRV_FUNC void computer_get_up(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("get-up at pass " + std::to_string(g_pass));
    func_8005A69C(rdram, ctx);
}
// The camera's routine that follows the opponent: the pass it first ran.
ZRV_FUNC void camera_follows(uint8_t* rdram, zrv_context* ctx) {
    g_camera_follows_at = g_pass;
    kit::sleeping_routine(rdram, ctx);
}
// Restarts the victim at the wrap-around flight, then idles.
ZRV_FUNC void attacker(uint8_t* rdram, zrv_context* ctx) {
    g_log.push_back("hit at pass " + std::to_string(g_pass));
    ctx->r4 = S32(g_victim);
    ctx->r5 = S64(int32_t(kWrapFlight));
    func_8006D3B4(rdram, ctx);
    kit::sleeping_routine(rdram, ctx);
}

namespace {


TEST(WrapFlightScenario, LeavesTheScreenOnceReappearsAtTheOtherEdgeAndLands) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        g_hook_calls = 0;
        g_camera_follows_at = 0;
        zrv::overlays::add_loaded_function(int32_t(kWrapFlight), func_80056ECC);
        zrv::overlays::add_loaded_function(int32_t(kEdgeHook), counted_edge_hook);
        zrv::overlays::add_loaded_function(int32_t(kComputerGetUp), computer_get_up);
        zrv::overlays::add_loaded_function(int32_t(kCameraFollows), camera_follows);
        GameMemory m;
        SchedulerRunner runner(m);
        g_victim = runner.start(2, kIdle, kit::sleeping_routine);
        const uint32_t hitter = runner.start(1, kAttackerEntry, attacker);
        const uint32_t camera = runner.start(8, kCameraEntry, kit::sleeping_routine);
        write_fighter(m, hitter, {.owner = kAttackerObject, .opponent = kVictimObject, .opponent_process = g_victim,
                                  .kind = 1});
        write_fighter(m, g_victim, {.owner = kVictimObject, .opponent = kAttackerObject, .opponent_process = hitter,
                                    .kind = 2, .floor = uint16_t(kFloor)});
        m.hu(g_victim + fighter::kComboDamage) = 52;  // 31 percent: marked 0x800
        m.w(addr::kPlayer1Object) = kAttackerObject;
        m.w(addr::kPlayer2Object) = kVictimObject;
        m.h(kCameraX) = kCamera;
        // Left of the attacker: pushed away, it flies to the left.
        m.w(kVictimObject + fobj::kX) = uint32_t(kCamera + 30) << 16;
        m.w(kAttackerObject + fobj::kX) = uint32_t(kCamera + 80) << 16;
        m.w(kVictimObject + fobj::kY) = uint32_t(kFloor) << 16;
        m.w(kVictimObject + 0x24) = 0x20;

        std::vector<int16_t> xs;
        int landed = 0;
        bool flag_400_seen = false;
        for (g_pass = 1; g_pass <= 80 && g_log.size() < 2; ++g_pass) {
            runner.pass();
            flag_400_seen = flag_400_seen || (m.w(kVictimObject + 0x24) & 0x400) != 0;
            if (m.w(kPlayerSpeedP2) != 0) {
                move_object(m, kVictimObject);
                xs.push_back(m.h(kVictimObject + fobj::kX));
            } else if (landed == 0 && !xs.empty()) {
                landed = g_pass;
            }
        }
        ASSERT_EQ(g_log.size(), 2u);
        EXPECT_EQ(g_log[0], "hit at pass 1");
        // The attacker heads the list: the victim sets off later in the same
        // pass, flies one pass a tick until the pass it has landed in, then
        // the tail sleeps four passes.
        EXPECT_GT(landed, 30);
        EXPECT_EQ(g_log[1], "get-up at pass " + std::to_string(landed + 4));

        // Seven pixels a pass to the left; one jump from the left edge to
        // the right edge, never another.
        ASSERT_GT(xs.size(), 10u);
        int wraps = 0;
        for (size_t i = 1; i < xs.size(); ++i) {
            const int step = xs[i] - xs[i - 1];
            if (step > 0) {
                ++wraps;
                EXPECT_LE(xs[i - 1], kCamera);
                EXPECT_EQ(xs[i], kCamera + 319 - 7);
            } else {
                EXPECT_EQ(step, -7) << "pass " << i;
            }
        }
        EXPECT_EQ(wraps, 1);
        // The hook ran each pass until the fighter had left the screen (the
        // pass after it was at x 100 or less), then removed itself.
        const int out_at = int(std::find_if(xs.begin(), xs.end(), [](int16_t x) { return x <= kCamera; }) - xs.begin());
        EXPECT_EQ(g_hook_calls, out_at + 1);
        EXPECT_EQ(m.w(g_victim + 0x3D8), 0u);
        EXPECT_EQ(m.w(g_victim + fighter::kEdgeDistRight), kEdgeHook);
        EXPECT_TRUE(flag_400_seen);
        EXPECT_EQ(m.w(kVictimObject + 0x24) & 0xC20, 0x800u);
        // Landed on its floor with its speeds and gravity gone.
        EXPECT_EQ(m.h(kVictimObject + fobj::kY), kFloor);
        EXPECT_EQ(m.w(kVictimObject + fobj::kAccelY), 0u);
        const std::vector<FakeCall> shakes = fakes().calls_of("func_8002A750");
        ASSERT_EQ(shakes.size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_80058BA0").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_8000D12C").at(0).a[0], 30u);
        EXPECT_EQ(fakes().calls_of("func_8000E184").size(), size_t(landed - 1));
        // The camera process follows the victim's opponent from the pass
        // after the flight began.
        EXPECT_EQ(g_camera_follows_at, 2);
        EXPECT_EQ(m.w(camera + 0x3CC), kAttackerObject);
        EXPECT_EQ(m.w(camera + 0x3D0), g_victim);
        // The victim has ended; the attacker and the camera idle.
        EXPECT_EQ(m.list(addr::kProcessListHead), (std::vector<uint32_t>{camera, hitter}));
    });
}

}  // namespace
