#pragma once
// The shot scenarios' world on the real scheduler: fakes of the callees
// outside the real components, the fighters' return to control (logged
// with the pass), and the airborne test, the edges, moves, turns and
// placing as their texts have them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "call.h"
#include "fighter_motion.h"
#include "hooks/hook_points.h"
#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

namespace shot_scenario {

inline constexpr uint32_t kIdle = 0x80410000;
inline std::vector<std::string> g_log;
inline uint32_t g_pass = 0;
inline uint32_t g_attacker = 0, g_defender = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, kit::addr::kProcessCurrent); }

// The two fighters' objects and the data every move of theirs finds.
inline constexpr uint32_t kAttacker = 0x80390000;
inline constexpr uint32_t kDefender = 0x80391000;
inline constexpr uint32_t kFrameRecord = 0x80392000;  // all-zero frame of the placed objects
inline constexpr uint32_t kAnimations = 0x80393000;   // the attacker's animation table: every frame all zero
inline constexpr uint32_t kScript = 0x80394000;       // the script every animation points at: one frame word 0
inline constexpr uint32_t kMoveTable = 0x80280000;    // character 0's moves: all one descriptor
inline constexpr uint32_t kDescriptor = 0x80281000;
inline constexpr uint32_t kSteering = 0x80282000;
inline constexpr uint32_t kStateTable = 0x800AB140;
inline constexpr uint32_t kCleanReactions = 0x800A8AE0;
inline constexpr uint32_t kStandingHit = 0x80057BEC;
inline constexpr uint32_t kHealthP2 = 0x80169C60;
inline constexpr int16_t kFloor = 180;

// The fighters' objects: the attacker at 60 facing right, the defender at
// `defender_x` facing it, both on the floor, full health.
inline void place_fighters(kit::GameMemory& m, int16_t defender_x) {
    m.h(0x8015D6D8) = 0;
    m.hu(0x8016998C) = 166;
    m.hu(kHealthP2) = 166;
    m.w(kit::addr::kPlayer1Object) = kAttacker;
    m.w(kit::addr::kPlayer2Object) = kDefender;
    for (uint32_t o : {kAttacker, kDefender}) {
        m.w(o + 0x3C) = kFrameRecord;
        m.hu(o + 0x40) = 0xFFFF;
        m.h(o + 0x18) = kFloor;
    }
    m.w(kAttacker + 0x58) = kAnimations;
    m.w(kAnimations) = 0x200;
    m.h(kAttacker + 0x14) = 60;
    m.h(kDefender + 0x14) = defender_x;
    m.hu(kAttacker + 0x30) = 1;
    m.hu(kDefender + 0x30) = 2;
    m.hu(kDefender + 0x50) = 0x10;
}

// The fighters' processes linked to their objects and each other, on the
// floor, played by a person, with the steering word and the script.
inline void link_fighters(kit::GameMemory& m) {
    for (auto [p, own, opp, other] : {std::tuple{g_attacker, kAttacker, kDefender, g_defender},
                                      {g_defender, kDefender, kAttacker, g_attacker}}) {
        m.w(p + 0x418) = own;
        m.w(p + 0x3BC) = opp;
        m.w(p + 0x3C0) = other;
        m.hu(p + 0x3F8) = uint16_t(kFloor);
        m.hu(p + 0x3FA) = 1;  // played by a person
        m.w(p + 0x3B8) = kSteering;
        m.w(p + 0x41C) = kScript;
    }
}

}  // namespace shot_scenario

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_800035E4)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800056B0)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D1F4)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000D9CC)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DB28)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003B498)
ZRV_FAKE(func_8003B5D4)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_80040BA0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8005A16C)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_800671D0)
ZRV_FAKE(func_8006CAD4)
ZRV_FAKE(func_8006CBE4)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D0AC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006E5CC)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_8008074C)
// A scenario linking the real system utilities defines
// SHOT_SCENARIO_REAL_SYSTEM_UTILITIES first.
#ifndef SHOT_SCENARIO_REAL_SYSTEM_UTILITIES
ZRV_FAKE(func_80082AE8)
ZRV_FAKE_NORETURN(func_80082B24)
#endif
ZRV_FAKE_NORETURN(func_80057790)
ZRV_FAKE_NORETURN(func_80058438)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_80050318)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE_LEFT_OF_OPPONENT(func_8006D228)

// Back to the fighter's control: logged; the process goes on at its idle
// routine standing (state 0x303).
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8004C13C", rdram, ctx);
    using namespace shot_scenario;
    const uint32_t p = current(rdram);
    g_log.push_back(std::string(p == g_attacker ? "attacker" : p == g_defender ? "defender" : "other") +
                    " back in control at pass " + std::to_string(g_pass));
    zrv::mem_hu(rdram, p + 0x3F6) = 0x303;
    zrv::mem_wu(rdram, p + 0x08) = kIdle;
    zrv::mem_wu(rdram, p + 0x0C) = p + 0x3A0;
    zrv::mem_wu(rdram, p + 0x10) = p + 0x3A0;
    ctx->r4 = S32(p + 0x08);
    process_exec(rdram, ctx);
}

// In the air: moving vertically or off the current process's floor line.
extern "C" void func_8003E07C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4);
    const bool air = zrv::mem_wu(rdram, o + 0x10) != 0 ||
                     zrv::mem_h(rdram, o + 0x18) != zrv::mem_h(rdram, shot_scenario::current(rdram) + 0x3F8);
    ctx->r2 = air ? 0x8000 : 0x4000;
}
// Character 31 takes index 0; everyone else the value.
extern "C" void func_80055154(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t character = zrv::mem_hu(rdram, zrv::mem_wu(rdram, shot_scenario::current(rdram) + 0x418) + 0x38);
    ctx->r2 = character == 31 ? 0 : (uint32_t(ctx->r4) & 0xFFFF);
}
// Edges and motion as their texts have them, from the integer position:
// a body 20 wide and 40 high standing on its y.
extern "C" void func_8000DEE4(uint8_t* rdram, zrv_context* ctx) { ctx->r2 = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14); }
extern "C" void func_8000DF14(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14) + 20;
}
extern "C" void func_8000DE80(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18) - 40;
}
extern "C" void func_8000DEB0(uint8_t* rdram, zrv_context* ctx) { ctx->r2 = zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18); }
extern "C" void func_8000DD3C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4);
    int32_t dx = int16_t(ctx->r5);
    if (zrv::mem_hu(rdram, o + 0x50) & 0x10) dx = -dx;
    zrv::mem_h(rdram, o + 0x14) = int16_t(zrv::mem_h(rdram, o + 0x14) + dx);
    zrv::mem_h(rdram, o + 0x18) = int16_t(zrv::mem_h(rdram, o + 0x18) + int16_t(ctx->r6));
}
extern "C" void func_8000E374(uint8_t* rdram, zrv_context* ctx) { zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10; }
extern "C" void func_8000E564(uint8_t* rdram, zrv_context* ctx) { zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10; }
extern "C" void func_8000DD94(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t s = uint32_t(ctx->r4), t = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, t + 0x14) = zrv::mem_wu(rdram, s + 0x14);
    zrv::mem_wu(rdram, t + 0x18) = zrv::mem_wu(rdram, s + 0x18);
    zrv::mem_hu(rdram, t + 0x50) = uint16_t((zrv::mem_hu(rdram, t + 0x50) & ~0x10) | (zrv::mem_hu(rdram, s + 0x50) & 0x10));
}
