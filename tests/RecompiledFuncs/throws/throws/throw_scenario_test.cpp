// A whole throw on the real scheduler and the process fibers: the
// thrower runs the throw move func_80040C68 from its seizure to its end;
// the opponent's process is restarted into the hold loop, released into the
// flight func_80040F48, flies down under the test's object mover, takes the
// damage of the table at 0x800A7F50 for the thrower's character, is knocked
// down and gets up; both processes end in the player routine.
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

// Sounds, shakes, begin-move set-ups, animation steps and bookkeeping
// outside the throw: recorded only.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800704EC)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8000F9B0)
// Callees on paths this scenario does not take.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80082AE8)
ZRV_FAKE_NORETURN(func_80076E48)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_LEFT_OF_OPPONENT(func_8006D228)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kThrowMove = 0x80040C68;
constexpr uint32_t kHoldLoop = 0x80042600;
constexpr uint32_t kFlight = 0x80040F48;
constexpr uint32_t kPlayerRoutine = 0x8003C45C;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kThrowerObject = 0x80390000;
constexpr uint32_t kOpponentObject = 0x80391000;
constexpr uint32_t kOpponentScript = 0x80500000;  // the noted script: all frame words 0
constexpr uint32_t kThrowerScript = 0x80502000;
constexpr uint32_t kDamageTable = 0x800A7F50;
constexpr uint32_t kHealthP2 = 0x80169C60;
constexpr uint32_t kNoButtons = 0x80501000;
constexpr uint16_t kCharacter = 7;
constexpr uint16_t kDamage = 23;
constexpr int16_t kFloor = 150;
constexpr int kScriptFrames = 3;  // of the thrower's part of the throw

std::vector<std::string> g_log;
int g_pass = 0;
uint32_t g_thrower = 0, g_opponent = 0;
int g_frames = 0;
uint32_t g_cursor_at_release = 0;
uint16_t g_bits_at_release = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }
inline std::string who(uint8_t* rdram) { return current(rdram) == g_thrower ? "thrower" : "opponent"; }
inline void log(uint8_t* rdram, const std::string& what) {
    g_log.push_back(who(rdram) + " " + what + " at pass " + std::to_string(g_pass));
}

}  // namespace

// The script runners as their texts have them: one step of both scripts
// (the noted one advanced; its move commands lift the opponent 20 pixels a
// frame; the own script ends after kScriptFrames), and the runner that
// repeats it with sleeps while the opponent flag stays clear.
extern "C" void func_8000E3CC(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E3CC", rdram, ctx);
    const uint32_t p = current(rdram);
    zrv::mem_wu(rdram, p + 0x444) += 4;
    zrv::mem_h(rdram, zrv::mem_wu(rdram, p + 0x440) + 0x18) -= 20;
    fakes().leave("func_8000E3CC", ctx);
    ctx->r2 = ++g_frames == kScriptFrames ? 2 : 0;
}
extern "C" void func_80075774(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80075774", rdram, ctx);
    const uint32_t ticks = uint32_t(ctx->r4) & 0xFFFF;
    auto flagged = [&] {
        return (zrv::mem_hu(rdram, zrv::mem_wu(rdram, current(rdram) + 0x3C0) + 0x3FA) & 0x40) != 0;
    };
    func_8000E3CC(rdram, ctx);
    while ((uint32_t(ctx->r2) & 3) != 2 && !flagged()) {
        ctx->r4 = ticks;
        func_8005A88C(rdram, ctx);
        if (flagged()) {
            break;
        }
        func_8000E3CC(rdram, ctx);
    }
}
// Selecting a script puts the cursor at its start: the opponent's scripts
// at kOpponentScript, the thrower's at kThrowerScript. v0 = the cursor.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    const uint32_t p = current(rdram);
    const uint32_t at = p == g_opponent ? kOpponentScript : kThrowerScript;
    zrv::mem_wu(rdram, p + 0x41C) = at;
    fakes().leave("func_8000F910", ctx);
    ctx->r2 = at;
}
// The damage off the victim's health, as its text has it.
extern "C" void func_8003EB54(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003EB54", rdram, ctx);
    const uint32_t health = uint32_t(ctx->r4) == 0 ? 0x8016998C : kHealthP2;
    const uint32_t amount = zrv::mem_hu(rdram, uint32_t(ctx->r5));
    if (zrv::mem_hu(rdram, 0x8016998C) != 0 && zrv::mem_hu(rdram, kHealthP2) != 0) {
        const uint32_t h = zrv::mem_hu(rdram, health);
        zrv::mem_hu(rdram, health) = uint16_t(h > amount ? h - amount : 0);
    }
}
// Both fighters are played by people (control bit 0); both on the floor.
extern "C" void func_8006CD44(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = (zrv::mem_hu(rdram, current(rdram) + 0x3FA) & 1) != 0 ? 0x8000 : 0x4000;
}
extern "C" void func_8003E07C(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = 0x4000;
}

// The routines the processes pass through, logged on entry.
ZRV_FUNC void logged_hold_loop(uint8_t* rdram, zrv_context* ctx) {
    log(rdram, "held");
    func_80042600(rdram, ctx);
}
ZRV_FUNC void logged_flight(uint8_t* rdram, zrv_context* ctx) {
    log(rdram, "thrown");
    g_cursor_at_release = zrv::mem_wu(rdram, current(rdram) + 0x41C);
    g_bits_at_release = zrv::mem_hu(rdram, current(rdram) + 0x3FA);
    func_80040F48(rdram, ctx);
}
ZRV_FUNC void player_routine(uint8_t* rdram, zrv_context* ctx) {
    log(rdram, "neutral");
    kit::sleeping_routine(rdram, ctx);
}

namespace {


TEST(ThrowScenario, SeizureToLandingAcrossTwoProcesses) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        g_frames = 0;
        zrv::overlays::add_loaded_function(int32_t(kThrowMove), func_80040C68);
        zrv::overlays::add_loaded_function(int32_t(kHoldLoop), logged_hold_loop);
        zrv::overlays::add_loaded_function(int32_t(kFlight), logged_flight);
        zrv::overlays::add_loaded_function(int32_t(kPlayerRoutine), player_routine);
        GameMemory m;
        SchedulerRunner runner(m);
        g_opponent = runner.start(2, kIdle, kit::sleeping_routine);
        g_thrower = runner.start(1, kThrowMove, func_80040C68);
        write_fighter(m, g_thrower, {.owner = kThrowerObject, .opponent = kOpponentObject,
                                     .opponent_process = g_opponent, .input_ptr = kNoButtons, .kind = 1,
                                     .floor = uint16_t(kFloor), .control_bits = 1});
        write_fighter(m, g_opponent, {.owner = kOpponentObject, .opponent = kThrowerObject,
                                      .opponent_process = g_thrower, .input_ptr = kNoButtons, .kind = 2,
                                      .floor = uint16_t(kFloor), .control_bits = 1});
        m.w(addr::kPlayer1Object) = kThrowerObject;
        m.w(addr::kPlayer2Object) = kOpponentObject;
        m.hu(kThrowerObject + fobj::kCharacter) = kCharacter;
        m.hu(kDamageTable + 2 * kCharacter) = kDamage;
        m.hu(kDamageTable + 2 * kCharacter + 2) = 99;  // a neighbour's entry, not taken
        m.hu(0x8016998C) = 166;
        m.hu(kHealthP2) = 166;
        m.w(kThrowerObject + fobj::kX) = 100u << 16;
        m.w(kOpponentObject + fobj::kX) = 130u << 16;
        m.w(kThrowerObject + fobj::kY) = uint32_t(kFloor) << 16;
        m.w(kOpponentObject + fobj::kY) = uint32_t(kFloor) << 16;

        bool holding = false, thrown_high = false;
        int landed = 0;
        for (g_pass = 1; g_pass <= 200 && g_log.size() < 4; ++g_pass) {
            runner.pass();
            holding = holding || m.hu(g_thrower + fighter::kActionCode) == 0x504;
            thrown_high = thrown_high || m.h(kOpponentObject + fobj::kY) < kFloor - 50;
            if (thrown_high && landed == 0 && m.h(kOpponentObject + fobj::kY) == kFloor) {
                landed = g_pass;
            }
            move_object(m, kOpponentObject);
        }
        // Held from the seizure's pass; released after the wait of 3 and the
        // three frames 3 ticks apart; the thrower ends after its wait of 10,
        // the opponent 4 + 2 passes after its landing (knockdown rest, then
        // the get-up's last frame).
        ASSERT_EQ(g_log.size(), 4u);
        EXPECT_EQ(g_log[0], "opponent held at pass 1");
        EXPECT_EQ(g_log[1], "opponent thrown at pass 10");
        EXPECT_EQ(g_log[2], "thrower neutral at pass 20");
        EXPECT_GT(landed, 15);
        EXPECT_EQ(g_log[3], "opponent neutral at pass " + std::to_string(landed + 6));
        EXPECT_TRUE(holding);
        EXPECT_TRUE(thrown_high);

        // The throw's damage from the table, once, and the seizure's bonus.
        EXPECT_EQ(m.hu(kHealthP2), 166 - kDamage);
        EXPECT_EQ(m.hu(0x8016998C), 166u);
        EXPECT_EQ(fakes().calls_of("func_8003EB54").size(), 1u);
        EXPECT_EQ(m.hu(0x801699BC), 1164u);
        // Released held, with the noted script advanced by the three
        // frames; back on its floor at the end.
        EXPECT_EQ(g_cursor_at_release, kOpponentScript + 4 * kScriptFrames);
        EXPECT_EQ(g_bits_at_release & 4, 4u);
        EXPECT_EQ(m.h(kOpponentObject + fobj::kY), kFloor);
        // Both processes alive, each in the player routine.
        EXPECT_EQ(read_block(m, g_thrower).ra, kPlayerRoutine);
        EXPECT_EQ(read_block(m, g_opponent).ra, kPlayerRoutine);
        EXPECT_EQ(m.list(addr::kProcessListHead).size(), 2u);
    });
}

}  // namespace
