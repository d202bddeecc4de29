#pragma once
// The cartridge image of the game-input test program: a valid header and,
// in the code copied to guest memory at start, the game data the input code
// reads (the counter rate, the stick travel and the derived-bit pairs).
#include <cstdint>
#include <cstring>
#include <vector>

namespace input_game {

inline constexpr const char* kGameId = "test.gameinput";
inline constexpr const char* kInternalName = "ZRV GAME INPUT TEST ";
inline constexpr uint32_t kCodeStart = 0x80001000;  // copied from ROM offset 0x1000
inline constexpr uint32_t kEntry = kCodeStart;
inline constexpr uint32_t kIdleEntry = kCodeStart + 0x100;
inline constexpr uint32_t kMainEntry = kCodeStart + 0x200;
inline constexpr uint32_t kSchedulerEntry = kCodeStart + 0x300;

inline void put_be32(std::vector<uint8_t>& rom, uint32_t guest, uint32_t v) {
    const uint32_t at = guest - kCodeStart + 0x1000;
    for (int i = 0; i < 4; ++i) rom[at + i] = uint8_t(v >> (24 - 8 * i));
}

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom(0x102000, 0);
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), magic, 4);
    std::memcpy(rom.data() + 0x20, kInternalName, std::strlen(kInternalName));
    put_be32(rom, 0x800F7D50, 0);  // counter rate, high word first
    put_be32(rom, 0x800F7D54, 46875000);
    put_be32(rom, 0x800F7820, 80);  // stick travel x, y
    put_be32(rom, 0x800F7824, 80);
    const uint32_t pairs[4][2] = {{0x0800, 0x100000}, {0x0400, 0x200000}, {0x0200, 0x400000}, {0x0100, 0x800000}};
    for (uint32_t i = 0; i < 4; ++i) {
        put_be32(rom, 0x800F7828 + 8 * i, pairs[i][0]);
        put_be32(rom, 0x800F782C + 8 * i, pairs[i][1]);
    }
    return rom;
}

}  // namespace input_game
