#pragma once
// A fighter and its opponent for the special moves' tests: the current
// process and the opponent's, their objects (player 1 and player 2), the
// attack list of the own character with descriptor n at kAttack + 0x100 n,
// and helpers that run a move to its exit and note the tick of each hit
// test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "game_memory.h"
#include "records.h"
#include "recompiled/funcs.h"

namespace rush {

using namespace kit;

inline constexpr uint32_t kProc = 0x8012D328 + 3 * 0x450;
inline constexpr uint32_t kOppProc = 0x8012D328;
inline constexpr uint32_t kOwn = 0x80390000;
inline constexpr uint32_t kOpp = 0x80391000;
inline constexpr uint32_t kAttackList = 0x80280000;
inline constexpr uint32_t kAttack = 0x80281000;
inline constexpr uint32_t kGuardFlag = 0x8014C3B8;
inline constexpr uint32_t kGroundLine = 0x802576CE;
inline constexpr uint16_t kFloor = 180;

inline constexpr uint32_t attack(uint32_t n) { return kAttack + 0x100 * n; }

class MoveTest : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        test_ticks.clear();
        for (uint32_t record : {kProc, kOppProc}) {
            for (uint32_t i = 0; i < 0x450; i += 4) m.w(record + i) = 0;
        }
        for (uint32_t object : {kOwn, kOpp}) {
            for (uint32_t i = 0; i < 0x70; i += 4) m.w(object + i) = 0;
        }
        m.hu(kGuardFlag) = 0;
        m.hu(0x802575E4) = 0;
        m.w(kit::kPlayerSpeedP1) = 0;
        m.w(kit::kPlayerSpeedP2) = 0;
        write_fighter(m, kProc, {.owner = kOwn, .opponent = kOpp, .opponent_process = kOppProc, .kind = 1,
                                 .floor = kFloor});
        write_fighter(m, kOppProc, {.owner = kOpp, .opponent = kOwn, .opponent_process = kProc, .kind = 2,
                                    .floor = kFloor});
        m.w(addr::kProcessCurrent) = kProc;
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(addr::kPlayer2Object) = kOpp;
        m.w(0x800AFDB0) = kAttackList;
        for (uint32_t n = 0; n < 40; ++n) {
            m.w(kAttackList + 4 * n) = attack(n);
        }
        m.h(kOwn + fobj::kY) = int16_t(kFloor);
        m.h(kOpp + fobj::kY) = int16_t(kFloor);
        m.h(kGroundLine) = int16_t(kFloor);
        fakes().on("func_8003E620", [this](uint8_t*, zrv_context*) { test_ticks.push_back(fakes().ticks); });
    }

    // The name of the never-returning call the routine ended in.
    std::string run(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) {
        return c.run_to_exit(f, args);
    }
    // The attack number of each hit test, in order.
    std::vector<uint32_t> attacks_tested() const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of("func_8003E620")) {
            out.push_back((k.a[0] - kAttack) / 0x100);
        }
        return out;
    }
    // The hit test answers 0x4000 `misses` times, then 0x8000.
    static void connect_after(int misses) {
        for (int i = 0; i < misses; ++i) {
            fakes().script("func_8003E620", {0x4000});
        }
        fakes().script("func_8003E620", {0x8000});
    }
    // Each tick moves the own object by its speeds.
    void move_on_sleep(uint32_t object = kOwn) {
        fakes().on("func_8005A88C", [this, object](uint8_t*, zrv_context*) { move_object(m, object); });
    }
    static FakeCall last(const std::string& name) {
        const auto all = fakes().calls_of(name);
        return all.empty() ? FakeCall{} : all.back();
    }
    uint32_t saved_entry() const { return m.w(kProc + 0x08); }

    GameMemory m;
    Caller c{m};
    std::vector<uint64_t> test_ticks;
};

}  // namespace rush
