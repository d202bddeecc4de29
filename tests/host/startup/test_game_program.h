#pragma once
// What every test game program registers: a game entry for a synthetic
// cartridge image, and its one code section at 0x80001000 (ROM 0x1000).
#include <span>
#include <vector>

#include "host/program.h"
#include "zrv/game.h"
#include "zrv/overlays.h"

namespace test_game {

struct Identity {
    const char* internal_name;
    const char* display_name;
    const char* game_id;
    const char* short_id;
    const char* sha1;
};

inline host::GameRegistration registration(const std::vector<uint8_t>& rom, const Identity& id, zrv_func_t* entry,
                                           void (*register_sections)()) {
    host::GameRegistration g;
    g.entry.rom_hash = zrv::rom_hash(rom);
    g.entry.internal_name = id.internal_name;
    g.entry.display_name = id.display_name;
    g.entry.game_id = id.game_id;
    g.entry.mod_game_id = id.short_id;
    g.entry.save_type = zrv::SaveType::AllowAll;
    g.entry.is_enabled = true;
    g.entry.entrypoint_address = 0x80001000u;
    g.entry.entrypoint = entry;
    g.sha1 = id.sha1;
    g.register_sections = register_sections;
    return g;
}

// Registers the functions as the one code section (kept for the run).
inline void register_main_section(std::span<zrv::overlays::FuncEntry> funcs, uint32_t size) {
    static zrv::overlays::SectionTableEntry section;
    section = {0x1000, 0x80001000, size, funcs.data(), funcs.size(), nullptr, 0, 0, 0};
    zrv::overlays::register_overlays(&section, 1, 1, nullptr, 0);
}

}  // namespace test_game
