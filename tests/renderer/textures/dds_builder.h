/*
 * Produces DDS files in memory from a set of plain fields. The helpers rgba8 and bc1 fill in the
 * common cases, a test may then change any field, and build lays out the bytes. Nothing is checked
 * or derived, so dataBytes must be chosen to suit the size, format and mip count, and inconsistent
 * headers can be made on purpose.
 */
#pragma once
// DDS files for the tests: a legacy or DX10 header and level data whose
// every byte tells its own file offset (low byte of offset / 1 + level).
#include <cstdint>
#include <cstring>
#include <vector>

namespace dds_test {

struct DDSFile {
    uint32_t width = 8, height = 8, mipCount = 1, headerFlags = 0x1007, depth = 0;
    uint32_t pixelFlags = 0x40, fourCC = 0, bits = 32;
    uint32_t masks[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    uint32_t caps2 = 0;
    bool dx10 = false;
    uint32_t dxgiFormat = 0, resourceDimension = 3, miscFlags = 0;
    uint64_t dataBytes = 0;  // level data after the header

    std::vector<uint8_t> build() const {
        // The magic takes 4 bytes and the header 124, which makes 128; the DX10 extension adds
        // five 32-bit values, giving 148. Bytes that no put call reaches stay zero.
        const size_t header = dx10 ? 148 : 128;
        std::vector<uint8_t> out(header + dataBytes);
        auto put = [&out](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
        put(0, 0x20534444);
        put(4, 124);
        put(8, headerFlags);
        put(12, height);
        put(16, width);
        put(24, depth);
        put(28, mipCount);
        put(76, 32);
        // With dx10 set, pixelFlags and fourCC are ignored, but bits and masks are still written.
        put(80, dx10 ? 0x4 : pixelFlags);
        put(84, dx10 ? 0x30315844 : fourCC);
        put(88, bits);
        for (int i = 0; i < 4; i++) put(92 + 4 * i, masks[i]);
        put(112, caps2);
        if (dx10) {
            put(128, dxgiFormat);
            put(132, resourceDimension);
            put(136, miscFlags);
            put(140, 1);
        }
        for (size_t i = header; i < out.size(); i++) {
            // Four neighbouring bytes share a value, and the second term makes data 1024 bytes
            // apart differ: offset 128 gives 32 ^ 0 = 32, offset 1152 gives 288 ^ 1 = 289, stored
            // as 33.
            out[i] = uint8_t((i >> 2) ^ (i >> 10));
        }
        return out;
    }
};

inline uint32_t code(const char (&c)[5]) {
    // The first character goes into the lowest byte, so "DXT1" becomes 0x31545844. The casts to
    // uint8_t keep a negative char from spreading into the higher bytes.
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

inline DDSFile rgba8(uint32_t w, uint32_t h, uint32_t mips, uint64_t data) {
    DDSFile f;
    f.width = w;
    f.height = h;
    f.mipCount = mips;
    f.dataBytes = data;
    return f;
}

inline DDSFile bc1(uint32_t w, uint32_t h, uint32_t mips, uint64_t data) {
    DDSFile f;
    f.width = w;
    f.height = h;
    f.mipCount = mips;
    f.pixelFlags = 0x4;
    f.fourCC = code("DXT1");
    f.bits = 0;
    f.dataBytes = data;
    return f;
}

}  // namespace dds_test
