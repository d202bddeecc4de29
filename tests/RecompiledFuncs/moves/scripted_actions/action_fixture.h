#pragma once
// The fixture of the scripted fighter actions: a fighter and its opponent
// with their processes, objects made by the object fake from a bump pool,
// processes handed out by the process fakes, and the trace helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

namespace actions {

inline constexpr uint32_t kProc = 0x8012D328;
inline constexpr uint32_t kOpponentProc = kProc + 0x450;
inline constexpr uint32_t kChildren = kProc + 4 * 0x450;  // processes the fakes hand out
inline constexpr uint32_t kFighter = 0x80390000;
inline constexpr uint32_t kOpponent = 0x80391000;
inline constexpr uint32_t kNewObjects = 0x80392000;  // objects the object fake hands out
inline constexpr uint32_t kBase = 0x80520000;    // animation base of both fighters
inline constexpr uint32_t kScript = 0x80510000;  // script position of both processes
inline constexpr uint32_t kGroundY = 0x802576CE;
inline constexpr uint32_t kViewX = 0x8015D6D8;
inline constexpr uint32_t kViewY = 0x8015D690;

// The counters of the object and process fakes.
struct Pools {
    uint32_t objects = 0;
    uint32_t processes = 0;
};
Pools& pools();

class Actions : public testing::Test {
protected:
    void SetUp() override;

    // Calls of `name`, their a0 values.
    std::vector<uint32_t> a0s(const std::string& name) const {
        std::vector<uint32_t> out;
        for (const auto& c : kit::fakes().calls_of(name)) {
            out.push_back(c.a[0]);
        }
        return out;
    }
    // The names of the trace, without the sleeps.
    std::vector<std::string> trace_without_sleeps() const {
        std::vector<std::string> out;
        for (const auto& c : kit::fakes().calls) {
            if (c.name != "func_8005A88C") {
                out.push_back(c.name);
            }
        }
        return out;
    }
    // Index of the first call of `name` from `from` on, or -1.
    int index_of(const std::string& name, size_t from = 0) const {
        const auto& calls = kit::fakes().calls;
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].name == name) {
                return int(i);
            }
        }
        return -1;
    }
    // Ticks slept between two trace indexes.
    uint32_t ticks_between(int from, int to) const {
        uint32_t n = 0;
        const auto& calls = kit::fakes().calls;
        for (int i = from + 1; i < to; ++i) {
            if (calls[size_t(i)].name == "func_8005A88C") {
                n += calls[size_t(i)].a[0] & 0xFFFF;
            }
        }
        return n;
    }
    uint32_t own() const { return m.w(kProc + 0x418); }

    kit::GameMemory m;
    kit::Caller c{m};
};

}  // namespace actions
