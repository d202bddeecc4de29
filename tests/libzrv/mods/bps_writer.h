#pragma once
// The BPS format's numbers, for patches that tests write.
#include <cstdint>
#include <vector>

namespace zrv::mods::test {

inline void put_number(std::vector<uint8_t>& out, uint64_t value) {
    for (;;) {
        const uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

}  // namespace zrv::mods::test
