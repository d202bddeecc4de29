// The game's registration record. The ROM digests are build settings
// (ZRV_ROM_XXH3, ZRV_ROM_SHA1): the player supplies the image.
#include <cstdlib>

#include "hooks/overlay_table.h"
#include "host/program.h"
#include "recompiled/aspMain.h"
#include "recompiled/function_table.h"

// C linkage keeps the name unmangled, so this reference and the entry's definition meet at link
// time.
extern "C" void func_80001000(uint8_t* rdram, zrv_context* ctx);

#ifndef ZRV_ROM_XXH3
#define ZRV_ROM_XXH3 ""
#endif
#ifndef ZRV_ROM_SHA1
#define ZRV_ROM_SHA1 ""
#endif

namespace host {
namespace {

void register_sections() {
    hooks::overlays::register_overlay_sections(recompiled::function_lists());
}

}  // namespace

// Returns a filled record and runs none of it: the sections are registered only when
// register_sections is called through the record.
GameRegistration steel_fist_saga() {
    GameRegistration g;
    const char* hash = ZRV_ROM_XXH3;
    g.rom_hash_known = hash[0] != '\0';
    // Read as hexadecimal, with or without a 0x prefix. The flag above tells a digest of zero from
    // none given.
    g.entry.rom_hash = g.rom_hash_known ? std::strtoull(hash, nullptr, 16) : 0;
    g.sha1 = ZRV_ROM_SHA1;
    // Padded with spaces to 20 characters, the width of the name field in an N64 ROM header.
    g.entry.internal_name = "SteelFistSaga       ";
    g.entry.display_name = "Steel Fist Saga";
    g.entry.game_id = "zrv.n64.us.rev2";
    g.entry.mod_game_id = "zrv";
    g.entry.save_type = zrv::SaveType::AllowAll;
    g.entry.is_enabled = true;
    g.entry.entrypoint_address = 0x80001000u;
    g.entry.entrypoint = func_80001000;
    g.register_sections = register_sections;
    g.audio_microcode = aspMain;
    return g;
}

}  // namespace host
