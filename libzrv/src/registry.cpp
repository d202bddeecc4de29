#define XXH_STATIC_LINKING_ONLY  // XXH3_state_t on the stack
#include <xxhash.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "zrv/byteswap.h"
#include "guestos/error_handling.h"
#include "platform/paths.h"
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

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size <= 0) {
        return {};
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(data.data()), size);
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

// Deletes a stored ROM that no longer matches; its absence is no error.
void remove_stored_rom(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) {
        throw fs::filesystem_error("remove", path, ec);
    }
}

bool write_file(const fs::path& path, std::span<const uint8_t> data) {
    // Written beside the target and renamed over it: a failed or interrupted
    // write never leaves a partial stored ROM.
    fs::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(part, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        return false;
    }
    return true;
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

void check_all_stored_roms() {
    Registry& r = registry();
    for (const auto& [id, game] : r.games) {
        fs::path path = stored_rom_path(id);
        std::vector<uint8_t> data = read_file(path);
        if (rom_hash(data) == game.rom_hash) {
            std::lock_guard lock(r.valid_mutex);
            r.valid_roms.insert(id);
        } else {
            remove_stored_rom(path);
        }
    }
}

bool is_rom_valid(const std::string& game_id) {
    Registry& r = registry();
    std::lock_guard lock(r.valid_mutex);
    return r.valid_roms.count(game_id) != 0;
}

RomValidationError select_rom(const fs::path& rom_path, const std::string& game_id) {
    const GameEntry* game = find_game(game_id);
    if (game == nullptr) {
        return RomValidationError::OtherError;
    }
    std::vector<uint8_t> image = read_file(rom_path);
    if (image.empty()) {
        return RomValidationError::FailedToOpen;
    }
    image.resize((image.size() + 3) & ~size_t(3), 0);
    RomByteOrder order = detect_byte_order(image);
    if (order == RomByteOrder::Unknown) {
        return RomValidationError::NotARom;
    }
    if (fix_byte_order_and_hash(image, order) == game->rom_hash) {
        if (!write_file(stored_rom_path(game_id), image)) {
            // Not a success: nothing usable was stored.
            std::fprintf(stderr, "Failed to write the stored ROM %s\n", stored_rom_path(game_id).c_str());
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
    fs::path path = stored_rom_path(game_id);
    std::vector<uint8_t> data = read_file(path);
    if (rom_hash(data) != game->rom_hash) {
        remove_stored_rom(path);
        return false;
    }
    registry().rom = std::move(data);
    return true;
}

std::span<const uint8_t> get_rom() {
    return registry().rom;
}

void set_rom_contents(std::vector<uint8_t>&& contents) {
    registry().rom = std::move(contents);
}

}  // namespace zrv
