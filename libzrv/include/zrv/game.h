#pragma once
// Game registration and stored ROMs.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "zrv/context.h"

namespace zrv {

enum class SaveType : uint32_t {
    None = 0,
    Eep4k = 1,
    Eep16k = 2,
    Sram = 3,
    Flashram = 4,
    AllowAll = 5,
};

struct GameEntry {
    uint64_t rom_hash = 0;             // XXH3-64 of the big-endian image
    std::string internal_name;         // compared with the header name at 0x20
    std::string display_name;          // must not be empty
    std::string game_id;               // names the stored ROM and the save file
    std::string mod_game_id;           // short id; empty: no mods
    SaveType save_type = SaveType::None;
    std::span<const uint8_t> thumbnail;
    bool is_enabled = false;           // support flag
    std::vector<uint8_t> (*decompression_routine)(std::span<const uint8_t> compressed_rom) = nullptr;
    bool has_compressed_code = false;
    uint32_t entrypoint_address = 0;
    zrv_func_t* entrypoint = nullptr;
    void (*thread_create_callback)(uint8_t* rdram, zrv_context* ctx) = nullptr;
    void (*on_init_callback)(uint8_t* rdram, zrv_context* ctx) = nullptr;
};

enum class RomValidationError : int {
    Good = 0,
    FailedToOpen = 1,
    NotARom = 2,
    IncorrectRom = 3,
    NotYetSupported = 4,
    IncorrectVersion = 5,
    OtherError = 6,
};

// Registers a game; the first record under an id stays. An empty display
// name is fatal; a game id that is not one safe file-name component is
// refused with a message.
void register_game(const GameEntry& entry);

// Copy of the record registered under the id; null when there is none.
const GameEntry* find_game(const std::string& game_id);
std::vector<GameEntry> registered_games();

// No cartridge image is larger: a bigger file is refused before it is read.
inline constexpr uint64_t kMaxRomFileSize = 256ull << 20;

// Stored ROMs that can't be read (missing, a folder) count as absent and
// stay; a readable one that doesn't match is deleted. A game registered
// without a ROM hash (0) can't be checked: its stored ROM is left alone and
// never valid. Each stored ROM deleted is added to `removed`, when given.
void check_all_stored_roms(std::vector<std::filesystem::path>* removed = nullptr);
bool is_rom_valid(const std::string& game_id);
// Checks a user's cartridge file and stores it. Only regular files are
// read; the header is looked at first. Reason, when given, says why a file
// couldn't be opened or was refused (empty when there is nothing to add).
RomValidationError select_rom(const std::filesystem::path& rom_path, const std::string& game_id,
                              std::string* reason = nullptr);
bool load_stored_rom(const std::string& game_id);
std::filesystem::path stored_rom_path(const std::string& game_id);

std::span<const uint8_t> get_rom();
void set_rom_contents(std::vector<uint8_t>&& contents);

// Byte order of a cartridge image, from its first four bytes.
enum class RomByteOrder { Unknown, BigEndian, LittleEndian, ByteSwapped };
RomByteOrder detect_byte_order(std::span<const uint8_t> image);
// Turns an image of the given order into big-endian, in place.
void fix_byte_order(std::span<uint8_t> image, RomByteOrder order);
uint64_t rom_hash(std::span<const uint8_t> image);
// Both at once, in one pass over the image: the check of a user's file.
uint64_t fix_byte_order_and_hash(std::span<uint8_t> image, RomByteOrder order);

}  // namespace zrv
