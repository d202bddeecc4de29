#pragma once
// A synthetic test game: a small cartridge image with the right header and
// its own internal name, and the values the game program registers for it.
#include <cstdint>
#include <cstring>
#include <vector>

namespace synthetic {

inline constexpr const char* kGameId = "test.synthetic";
inline constexpr const char* kShortId = "synth";
inline constexpr const char* kInternalName = "ZRV SYNTHETIC TEST  ";
inline constexpr const char* kSha1 = "0123456789abcdef0123456789abcdef01234567";
inline constexpr uint32_t kRomSize = 0x102000;
inline constexpr uint32_t kDataOffset = 0x101000;  // a block the game reads by DMA
inline constexpr uint32_t kDataSize = 0x100;
inline constexpr uint32_t kSaveBytes = 0x80;  // written at save offset 0

inline uint8_t data_byte(uint32_t i) { return uint8_t(i * 7 + 3); }
inline uint8_t save_byte(uint32_t i) { return uint8_t(0xA5 ^ i); }

// Big-endian image; other_name gives a ROM of some other game.
inline std::vector<uint8_t> make_rom(const char* name = kInternalName) {
    std::vector<uint8_t> rom(kRomSize, 0);
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), magic, 4);
    std::memcpy(rom.data() + 0x20, name, std::strlen(name));
    for (uint32_t i = 0; i < kDataSize; ++i) {
        rom[kDataOffset + i] = data_byte(i);
    }
    return rom;
}

}  // namespace synthetic
