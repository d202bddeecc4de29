#pragma once
// The system-layer boot program's cartridge image: the header, and at their
// guest addresses (ROM offset = address - 0x80000000) the values the boot
// code reads at start: clock rate, video modes, the graphics task's fixed
// fields, the pending video state, the stick dead zone and the main loop's
// argument; past the code, a block the main loop reads by DMA, and a file
// and an overlay it loads by table number.
#include <cstdint>
#include <cstring>
#include <vector>

namespace boot_game {

inline constexpr const char* kGameId = "test.syslayer";
inline constexpr const char* kShortId = "syslayer";
inline constexpr const char* kInternalName = "ZRV SYSTEM LAYER    ";
inline constexpr uint32_t kRomSize = 0x110000;
inline constexpr uint32_t kDataOffset = 0x101000;  // read by DMA: two chunks
inline constexpr uint32_t kDataSize = 0x7001;
inline constexpr uint32_t kDataRam = 0x80300000;
inline constexpr uint32_t kUcode = 0x80270000;
// A fighter-side file and an overlay the main loop loads by table number.
inline constexpr uint32_t kFileOffset = 0x109000;
inline constexpr uint32_t kFileSize = 0x1235;  // not a multiple of 8
inline constexpr uint32_t kOverlayOffset = 0x10B000;
inline constexpr uint32_t kOverlaySize = 0x2010;
inline constexpr uint32_t kOverlayRam = 0x80310000;

inline uint8_t data_byte(uint32_t i) {
    return uint8_t(i * 13 + 5);
}

inline uint8_t file_byte(uint32_t i) {
    return uint8_t(i * 7 + 3);
}
inline uint8_t overlay_byte(uint32_t i) {
    return uint8_t(i * 11 + 1);
}

inline void put_word(std::vector<uint8_t>& rom, uint32_t address, uint32_t value) {
    const uint32_t at = address - 0x80000000u;
    rom[at] = uint8_t(value >> 24);
    rom[at + 1] = uint8_t(value >> 16);
    rom[at + 2] = uint8_t(value >> 8);
    rom[at + 3] = uint8_t(value);
}

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom(kRomSize, 0);
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), magic, 4);
    std::memcpy(rom.data() + 0x20, kInternalName, std::strlen(kInternalName));
    put_word(rom, 0x800F7D50, 0);  // clock rate, 64-bit
    put_word(rom, 0x800F7D54, 46875000);  // the count register's rate
    for (uint32_t mode : {0x800F7D60u, 0x800F81C0u}) {
        put_word(rom, mode + 0x04, 0x311E);  // control
        put_word(rom, mode + 0x08, 320);     // width
    }
    put_word(rom, 0x800F86F4, 0x800F8700);  // pending video state
    put_word(rom, 0x800F96B0, 0x3E4CCCCD);  // dead zone 0.2
    put_word(rom, 0x800CA6A8, 3);           // main loop argument: halfword at 0x800CA6AA
    put_word(rom, 0x800CA6B0, 1);           // graphics task
    put_word(rom, 0x800CA6B0 + 0x10, kUcode);
    put_word(rom, 0x800CA6B0 + 0x14, 0x1000);
    for (uint32_t i = 0; i < kDataSize; ++i) {
        rom[kDataOffset + i] = data_byte(i);
    }
    for (uint32_t i = 0; i < kFileSize; ++i) {
        rom[kFileOffset + i] = file_byte(i);
    }
    for (uint32_t i = 0; i < kOverlaySize; ++i) {
        rom[kOverlayOffset + i] = overlay_byte(i);
    }
    return rom;
}

}  // namespace boot_game
