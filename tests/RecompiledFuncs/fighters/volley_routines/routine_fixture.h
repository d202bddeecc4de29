#pragma once
// Two fighters for the routine tests: the fighter's process (current) and
// object, the opponent's, the floor line, and counts of the fakes' calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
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
inline constexpr uint32_t kChildren = 0x80420000;  // process records made by the fake, 0x450 apart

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
    // func_8005A380 answers with fresh records, kept in `started`; `also`
    // runs at each start.
    void records_from_start(std::function<void()> also = nullptr) {
        kit::fakes().on("func_8005A380", [this, also](uint8_t*, zrv_context*) {
            const uint32_t r = kChildren + 0x450 * uint32_t(started.size());
            started.push_back(r);
            if (also) {
                also();
            }
            kit::fakes().script("func_8005A380", {r});
        });
    }
    kit::FakeCall call_of(const std::string& name, size_t i = 0) const { return kit::fakes().calls_of(name).at(i); }
    // The script runs in call order: "section" for func_8000DB98 (to the
    // section end) and "end word" for func_8000E59C, each with its ticks.
    std::vector<std::pair<std::string, uint32_t>> script_runs() const {
        std::vector<std::pair<std::string, uint32_t>> runs;
        for (const kit::FakeCall& k : kit::fakes().calls) {
            if (k.name == "func_8000DB98" || k.name == "func_8000E59C") {
                runs.emplace_back(k.name == "func_8000DB98" ? "section" : "end word", k.a[0]);
            }
        }
        return runs;
    }

    kit::GameMemory m;
    kit::Caller c{m};
    std::vector<uint32_t> started;
};

}  // namespace volley
