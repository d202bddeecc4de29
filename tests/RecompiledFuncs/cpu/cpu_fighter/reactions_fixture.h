#pragma once
// Two fighters for the computer fighter's reaction routines: the owner at
// x 100 and the opponent dx to its right, the tick's saved budget and
// table beside the running action's, chance tables of 0 or 1000 per mille
// on the real generator, and the routine the process continued as.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

namespace reactions {

using namespace kit;

inline constexpr uint32_t kA = 0x8012D328;
inline constexpr uint32_t kB = kA + 0x450;
inline constexpr uint32_t kOA = 0x80390000;
inline constexpr uint32_t kOB = 0x80391000;
inline constexpr uint32_t kMoveList = 0x80394000;
inline constexpr uint32_t kYes = 0x8000, kNo = 0x4000;
inline constexpr uint32_t kLevel = 0x80257694;
inline constexpr uint32_t kSavedBudget = 40, kSavedTable = 0x80389000;
inline constexpr uint32_t kBudget = 11, kTable = 0x80388000;
inline constexpr uint16_t kOpponentCode = 0x8305;

class Reactions : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.hu(kOA + obj::kId) = 1;
        m.hu(kOB + obj::kId) = 2;
        m.h(kOA + fobj::kX) = 100;
        at(100);
        m.h(kLevel) = 3;
        m.hu(kB + fighter::kActionCode) = kOpponentCode;
        m.w(kA + fighter::kBudget) = kBudget;
        m.w(kA + fighter::kParamTable) = kTable;
        m.w(kA + fighter::kSavedBudget) = kSavedBudget;
        m.w(kA + fighter::kSavedParamTable) = kSavedTable;
        for (uint32_t ch = 0; ch < 32; ++ch) {
            m.w(0x800AFDB0 + 4 * ch) = kMoveList;
        }
        // The character dispatch lists name nobody.
        m.h(0x800A994C) = -1;
        m.h(0x800A99A4) = -1;
        c.call(func_8006E384, {1234, 77});
        // No move of the owner's or the opponent's fits.
        always("func_8003E620", kNo);
    }

    void at(int16_t dx) { m.h(kOB + fobj::kX) = int16_t(100 + dx); }
    void character(int16_t own) { m.hu(kOA + fobj::kCharacter) = uint16_t(own); }
    void chances(uint32_t table, uint16_t per_mille) {
        for (uint32_t i = 0; i < 10; ++i) m.hu(table + 2 * i) = per_mille;
    }
    void always(const std::string& name, uint32_t v) { fakes().results[name].assign(1 << 16, v); }
    // The next answers of a fake, in place of any before; then 0.
    void answers(const std::string& name, std::initializer_list<uint32_t> v) { fakes().results[name].assign(v); }

    // The routine the process continued as (ra of its block).
    uint32_t continued_as() const { return m.w(kA + 8); }
    std::string run(zrv_func_t* f) { return c.run_to_exit(f); }
    // "process_exec" and the routine it continued as, or the exit's name.
    std::string ends(zrv_func_t* f) {
        const std::string e = run(f);
        if (e != "process_exec") return e;
        char buf[32];
        std::snprintf(buf, sizeof buf, "exec %08X", continued_as());
        return buf;
    }
    bool declined() const {
        return m.w(kA + fighter::kBudget) == kSavedBudget && m.w(kA + fighter::kParamTable) == kSavedTable;
    }
    bool untouched() const {
        return m.w(kA + fighter::kBudget) == kBudget && m.w(kA + fighter::kParamTable) == kTable;
    }

    std::array<uint16_t, 3> rng() const { return {m.hu(addr::kRngX), m.hu(addr::kRngY), m.hu(addr::kRngN)}; }
    // Numbers drawn (two generator steps each) by `body`, found by replaying
    // single steps from the state before it.
    int draws(const std::function<void()>& body) {
        const auto before = rng();
        body();
        const auto after = rng();
        m.hu(addr::kRngX) = before[0];
        m.hu(addr::kRngY) = before[1];
        m.hu(addr::kRngN) = before[2];
        Caller replay{m};
        for (int k = 0; k < 16; ++k) {
            if (rng() == after) return k / 2;
            replay.call(func_8006E3DC);
        }
        return -1;
    }

    GameMemory m;
    Caller c{m};
};

}  // namespace reactions
