#pragma once
// A ring of timestamped input codes (the fighters' button and code rings):
// word +0 the index of the next slot, 1..20; slot i at +4i.
#include <cstdint>

namespace recompiled::game::data {

struct DispatchRing {
    static constexpr int32_t next = 0;
    static constexpr int32_t slots = 20;
    static constexpr int32_t slot(int32_t i) { return 4 * i; }
};
using InputRing = DispatchRing;

}  // namespace recompiled::game::data
