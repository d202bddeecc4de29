#define XXH_STATIC_LINKING_ONLY  // XXH3_state_t on the stack
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "guestos/error_handling.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "guestmem/byteswap.h"
#include "zrv/files.h"
#include "zrv/game.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"

namespace zrv {
namespace fs = std::filesystem;

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, GameEntry> games;
    std::vector<std::string> order;  // registration order, for listings
    std::unordered_set<std::string> valid_roms;
    std::mutex valid_mutex;
    std::vector<uint8_t> rom;
};

Registry& registry() {
    static Registry r;
    return r;
}

// A cartridge file, opened for reading. Only regular files: a pipe or
// device could block for ever or never end.
class RomFile {
public:
    explicit RomFile(const fs::path& path) {
        if (!file_.open(path)) {
            problem_ = file_.reason();
        } else if (file_.size() == 0) {
            problem_ = kEmpty;
        }
    }

    static constexpr const char* kEmpty = "the file is empty";

    // Empty when the file can be read; else why not.
    const std::string& problem() const { return problem_; }
    uint64_t size() const { return file_.size(); }

    // Up to `count` bytes from the start; false (with the reason) on a read error.
    bool read(std::vector<uint8_t>& out, uint64_t count) {
        out.resize(size_t(std::min(count, file_.size())));
        const int64_t done = file_.read_at(out.data(), out.size(), 0);  // less when it shrank meanwhile
        if (done < 0) {
            problem_ = file_.reason();
            return false;
        }
        out.resize(size_t(done));
        return true;
    }

private:
    platform::RegularFile file_;
    std::string problem_;
};

// The stored ROM's bytes; nullopt when it can't be read (missing, a folder,
// unreadable), which counts as no stored ROM and is never deleted. A file
// too large to be the ROM reads as empty.
std::optional<std::vector<uint8_t>> read_stored_rom(const fs::path& path) {
    RomFile file(path);
    std::vector<uint8_t> data;
    if (!file.problem().empty()) {
        return file.problem() == RomFile::kEmpty ? std::optional(data) : std::nullopt;
    }
    if (file.size() > kMaxRomFileSize) {
        return data;
    }
    if (!file.read(data, file.size())) {
        return std::nullopt;
    }
    return data;
}

// Deletes a stored ROM that no longer matches; its absence is no error. One
// that can't be removed (a read-only folder) stays, unused, with a line.
// True when a file was removed.
bool remove_stored_rom(const fs::path& path) {
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (ec) {
        std::fprintf(stderr, "The stored ROM %s doesn't match the game and couldn't be removed: %s\n",
                     path.c_str(), ec.message().c_str());
    }
    return removed;
}

// A build without the game's ROM digest can't tell a good stored ROM from a
// bad one: it leaves them alone and unused. The program says why, once, with
// what to do about it.
bool can_check_rom(const GameEntry& game) {
    return game.rom_hash != 0;
}

}  // namespace

void register_game(const GameEntry& entry) {
    if (entry.display_name.empty()) {
        guestos::error_handling::show_error_message("Game display name was not set.");
        ZRV_QUICK_EXIT();
    }
    if (!platform::is_safe_path_component(entry.game_id)) {
        guestos::error_handling::show_error_message(
            "Game id \"" + entry.game_id +
            "\" was refused: a game id names files and must be one plain file name (not empty, no '/', '\\', ':', "
            "\"..\" or NUL).");
        return;
    }
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (!r.games.emplace(entry.game_id, entry).second) {
            return;
        }
        r.order.push_back(entry.game_id);
    }
    if (!entry.mod_game_id.empty()) {
        mods::register_game(entry.mod_game_id);
    }
}

const GameEntry* find_game(const std::string& game_id) {
    Registry& r = registry();
    auto it = r.games.find(game_id);
    return it == r.games.end() ? nullptr : &it->second;
}

std::vector<GameEntry> registered_games() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<GameEntry> out;
    for (const auto& id : r.order) {
        out.push_back(r.games.at(id));
    }
    return out;
}

fs::path stored_rom_path(const std::string& game_id) {
    return get_app_folder_path() / (game_id + ".z64");
}

RomByteOrder detect_byte_order(std::span<const uint8_t> image) {
    if (image.size() < 4) {
        return RomByteOrder::Unknown;
    }
    const uint8_t* b = image.data();
    if (b[0] == 0x80 && b[1] == 0x37 && b[2] == 0x12 && b[3] == 0x40) return RomByteOrder::BigEndian;
    if (b[0] == 0x40 && b[1] == 0x12 && b[2] == 0x37 && b[3] == 0x80) return RomByteOrder::LittleEndian;
    if (b[0] == 0x37 && b[1] == 0x80 && b[2] == 0x40 && b[3] == 0x12) return RomByteOrder::ByteSwapped;
    return RomByteOrder::Unknown;
}

void fix_byte_order(std::span<uint8_t> image, RomByteOrder order) {
    if (order == RomByteOrder::LittleEndian) {
        detail::reverse_words(image.data(), image.data(), image.size());
    } else if (order == RomByteOrder::ByteSwapped) {
        detail::swap_halves(image.data(), image.data(), image.size());
    }
}

uint64_t rom_hash(std::span<const uint8_t> image) {
    return XXH3_64bits(image.data(), image.size());
}

uint64_t fix_byte_order_and_hash(std::span<uint8_t> image, RomByteOrder order) {
    if (order == RomByteOrder::BigEndian || order == RomByteOrder::Unknown) {
        return rom_hash(image);
    }
    // Fixed and hashed a cache-sized chunk at a time: one pass over memory.
    constexpr size_t kChunk = 128 * 1024;
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    for (size_t off = 0; off < image.size(); off += kChunk) {
        auto chunk = image.subspan(off, std::min(kChunk, image.size() - off));
        fix_byte_order(chunk, order);
        XXH3_64bits_update(&state, chunk.data(), chunk.size());
    }
    return XXH3_64bits_digest(&state);
}

void check_all_stored_roms(std::vector<fs::path>* removed) {
    Registry& r = registry();
    for (const auto& [id, game] : r.games) {
        if (!can_check_rom(game)) {
            continue;
        }
        fs::path path = stored_rom_path(id);
        std::optional<std::vector<uint8_t>> data = read_stored_rom(path);
        if (!data) {
            continue;  // none there, or none that can be read
        }
        if (rom_hash(*data) == game.rom_hash) {
            std::lock_guard lock(r.valid_mutex);
            r.valid_roms.insert(id);
        } else if (remove_stored_rom(path) && removed != nullptr) {
            removed->push_back(path);
        }
    }
}

bool is_rom_valid(const std::string& game_id) {
    Registry& r = registry();
    std::lock_guard lock(r.valid_mutex);
    return r.valid_roms.count(game_id) != 0;
}

RomValidationError select_rom(const fs::path& rom_path, const std::string& game_id, std::string* reason) {
    std::string unused;
    std::string& why = reason != nullptr ? *reason : unused;
    why.clear();
    const GameEntry* game = find_game(game_id);
    if (game == nullptr) {
        return RomValidationError::OtherError;
    }
    RomFile file(rom_path);
    if (!file.problem().empty()) {
        why = file.problem();
        return RomValidationError::FailedToOpen;
    }
    // The header first: a large file that is no ROM costs four bytes.
    std::vector<uint8_t> image;
    if (!file.read(image, 4)) {
        why = file.problem();
        return RomValidationError::FailedToOpen;
    }
    image.resize(4, 0);
    RomByteOrder order = detect_byte_order(image);
    if (order == RomByteOrder::Unknown) {
        return RomValidationError::NotARom;
    }
    if (file.size() > kMaxRomFileSize) {
        why = "the file has " + std::to_string(file.size()) + " bytes, more than any cartridge image (" +
              std::to_string(kMaxRomFileSize >> 20) + " MiB)";
        return RomValidationError::NotARom;
    }
    if (!file.read(image, file.size())) {
        why = file.problem();
        return RomValidationError::FailedToOpen;
    }
    image.resize((image.size() + 3) & ~size_t(3), 0);
    if (fix_byte_order_and_hash(image, order) == game->rom_hash) {
        std::string failure;
        if (!write_file_durably(stored_rom_path(game_id), image, &failure)) {
            // Not a success: nothing usable was stored.
            std::fprintf(stderr, "Failed to write the stored ROM %s: %s\n", stored_rom_path(game_id).c_str(),
                         failure.c_str());
            return RomValidationError::OtherError;
        }
        return RomValidationError::Good;
    }
    const std::string& name = game->internal_name;
    bool same_name = image.size() >= 0x20 + name.size() && std::memcmp(image.data() + 0x20, name.data(), name.size()) == 0;
    return same_name ? RomValidationError::IncorrectVersion : RomValidationError::IncorrectRom;
}

bool load_stored_rom(const std::string& game_id) {
    const GameEntry* game = find_game(game_id);
    if (game == nullptr) {
        return false;
    }
    if (!can_check_rom(*game)) {
        return false;
    }
    fs::path path = stored_rom_path(game_id);
    std::optional<std::vector<uint8_t>> data = read_stored_rom(path);
    if (!data) {
        return false;
    }
    if (rom_hash(*data) != game->rom_hash) {
        remove_stored_rom(path);
        return false;
    }
    registry().rom = std::move(*data);
    return true;
}

std::span<const uint8_t> get_rom() {
    return registry().rom;
}

void set_rom_contents(std::vector<uint8_t>&& contents) {
    registry().rom = std::move(contents);
}

}  // namespace zrv
