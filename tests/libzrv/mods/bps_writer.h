#pragma once
// The BPS format's numbers and footer, for patches that tests write.
#include <zlib.h>

#include <cstdint>
#include <span>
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

inline void put_crc(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
    const uint32_t crc = uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(crc >> shift));
}

// The footer of a patch from source to result: the three CRC-32 values.
inline void put_footer(std::vector<uint8_t>& patch, std::span<const uint8_t> source, std::span<const uint8_t> result) {
    put_crc(patch, source);
    put_crc(patch, result);
    const std::vector<uint8_t> before = patch;
    put_crc(patch, before);
}

// A patch that keeps the source but for one byte at `at`.
inline std::vector<uint8_t> bps_one_byte(const std::vector<uint8_t>& source, size_t at, uint8_t value) {
    const size_t size = source.size();
    std::vector<uint8_t> p = {'B', 'P', 'S', '1'};
    put_number(p, size);
    put_number(p, size);
    put_number(p, 0);
    put_number(p, ((at - 1) << 2) | 0);  // source read
    put_number(p, (0 << 2) | 1);         // target read of one byte
    p.push_back(value);
    put_number(p, ((size - at - 2) << 2) | 0);
    std::vector<uint8_t> result = source;
    result[at] = value;
    put_footer(p, source, result);
    return p;
}

}  // namespace zrv::mods::test
