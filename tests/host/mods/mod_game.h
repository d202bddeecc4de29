#pragma once
// The mod test game: its cartridge image holds, at 0x1000, the MIPS form of
// the functions its program runs natively (tests/libzrv/mods/mips/game.s),
// which is what hooked functions are recompiled from.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mod_game {

inline constexpr const char* kGameId = "test.modgame";
inline constexpr const char* kShortId = "modgame";
inline constexpr const char* kInternalName = "ZRV MOD TEST GAME   ";
inline constexpr const char* kSha1 = "00112233445566778899aabbccddeeff00112233";

// Guest addresses of its functions.
inline constexpr uint32_t kAdd = 0x80001000u, kDouble = 0x80001010u, kNegate = 0x80001030u;

// A package's manifest for the mod test game.
inline std::string manifest(const std::string& id) {
    return R"({"game_id": "modgame", "id": ")" + id + R"(", "display_name": "Mod )" + id +
           R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.0.1"})";
}

inline std::vector<uint8_t> make_rom() {
    std::vector<uint8_t> rom(0x104000, 0);
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    std::memcpy(rom.data(), magic, 4);
    std::memcpy(rom.data() + 0x20, kInternalName, std::strlen(kInternalName));
    std::ifstream in(ZRV_TEST_GAME_CODE, std::ios::binary);
    const std::vector<char> code{std::istreambuf_iterator<char>(in), {}};
    std::memcpy(rom.data() + 0x1000, code.data(), code.size());
    return rom;
}

}  // namespace mod_game
