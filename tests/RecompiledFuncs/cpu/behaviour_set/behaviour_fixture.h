#pragma once
// Two fighters for the behaviour set's routines against fakes: the current
// process A with its object, the opponent B, the distance between them,
// the block a hand-over leaves, and readers of the fakes' calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

namespace behaviour_test {

using namespace kit;

inline constexpr uint32_t kA = 0x8012D328;
inline constexpr uint32_t kB = kA + 0x450;
inline constexpr uint32_t kOA = 0x80390000;
inline constexpr uint32_t kOB = 0x80391000;
inline constexpr uint32_t kMoves = 0x80393000;  // the owner's move list
inline constexpr uint32_t kYes = 0x8000, kNo = 0x4000;

class Fighters : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void reset() {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(0x8016994C) = kOA;
        m.w(0x80169BF4) = kOB;
        m.h(kOA + fobj::kX) = 100;
        m.h(kOB + fobj::kX) = 300;
        m.h(kA + fighter::kFloor) = 200;
        m.h(kOA + fobj::kY) = 200;
        m.hu(kOA + fobj::kCharacter) = 3;
        m.w(0x800AFDB0 + 4 * 3) = kMoves;
        for (uint32_t k = 0; k < 8; ++k) m.w(kMoves + 4 * k) = 0x80394000 + 0x10 * k;
        m.w(kA + fighter::kSavedBudget) = 0x11;
        m.w(kA + fighter::kSavedParamTable) = 0x22;
        m.w(kA + fighter::kBudget) = 0x33;
        m.w(kA + fighter::kParamTable) = 0x44;
    }
    void always(const std::string& name, uint32_t v) { fakes().results[name].assign(1 << 12, v); }
    void script(const std::string& name, std::initializer_list<uint32_t> v) { fakes().script(name, v); }
    // These values only (an earlier always() dropped).
    void only(const std::string& name, std::initializer_list<uint32_t> v) {
        fakes().results[name].clear();
        fakes().script(name, v);
    }
    // The opponent dx to the right of the owner.
    void at(int16_t dx) { m.h(kOB + fobj::kX) = int16_t(100 + dx); }
    uint32_t continued_as() const { return m.w(kA + 8); }
    std::string run(zrv_func_t* f, std::initializer_list<uint32_t> args = {}) { return c.run_to_exit(f, args); }
    bool declined() const { return m.w(kA + fighter::kBudget) == 0x11 && m.w(kA + fighter::kParamTable) == 0x22; }
    size_t count(const std::string& name) const { return fakes().calls_of(name).size(); }
    // a0 of every call of `name`.
    std::vector<uint32_t> a0(const std::string& name) const {
        std::vector<uint32_t> out;
        for (const FakeCall& k : fakes().calls_of(name)) out.push_back(k.a[0]);
        return out;
    }
    bool called(const std::string& name) const { return count(name) != 0; }

    GameMemory m;
    Caller c{m};
};

}  // namespace behaviour_test
