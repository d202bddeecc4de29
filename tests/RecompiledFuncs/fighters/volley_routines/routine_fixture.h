#pragma once
// Two fighters for the routine tests: the fighter's process (current) and
// object, the opponent's, the floor line, and counts of the fakes' calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"

namespace volley {

inline constexpr uint32_t kProc = 0x8012D328;
inline constexpr uint32_t kOppProc = kProc + 0x450;
inline constexpr uint32_t kObject = 0x80390000;
inline constexpr uint32_t kOpponent = 0x80391000;
inline constexpr uint32_t kFloorY = 0x802576CE;
inline constexpr uint32_t kPlayer1Object = 0x8016994C;

class Routine : public testing::Test {
protected:
    void SetUp() override {
        kit::fakes().reset();
        kit::write_fighter_pair(m, kProc, kObject, kOppProc, kOpponent);
        m.w(kPlayer1Object) = kObject;
        m.h(kFloorY) = 200;
    }
    size_t count(const std::string& name) const { return kit::fakes().calls_of(name).size(); }
    // The position of the first call of `name` in the trace, or -1.
    int first(const std::string& name) const {
        const auto& calls = kit::fakes().calls;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == name) {
                return int(i);
            }
        }
        return -1;
    }
    kit::FakeCall call_of(const std::string& name, size_t i = 0) const { return kit::fakes().calls_of(name).at(i); }

    kit::GameMemory m;
    kit::Caller c{m};
};

}  // namespace volley
