#pragma once
// The UI functions for mods: exports of the mod export table whose names
// begin with "zrvui_", and the textures mods make from guest bytes.
#include <cstdint>
#include <string>

namespace zrvui {

// Registers every "zrvui_" export; called once while the launcher is set up.
void register_ui_exports();

// Mod textures: ids from 0 up, never reused; the name the UI knows one by.
uint32_t create_texture_id();
std::string get_texture_name(uint32_t id);
// False when the id is not live (never made or already released).
bool release_texture(uint32_t id);

}  // namespace zrvui
