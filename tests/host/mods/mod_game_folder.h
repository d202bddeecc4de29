#pragma once
// The mod test game's program in a folder of its own, its ROM imported and
// its mods folder made, for tests that run it with packages.
#include <filesystem>
#include <string>
#include <unordered_set>

#include "child_program.h"
#include "mod_game.h"
#include "zip_fixture.h"
#include "zrv/mods/mod_context.h"

namespace mod_game {

class GameFolder : public zrv::mods::test::PackageFolder {
protected:
    void SetUp() override {
        PackageFolder::SetUp();
        ASSERT_EQ(game_.run({"--import", game_.rom_path().string(), "--headless"}).status, 0);
        std::filesystem::create_directories(mods());
    }

    std::filesystem::path mods() const { return game_.dir() / "bin" / "zrv_data" / "mods"; }
    void enable(const std::unordered_set<std::string>& ids) {
        ASSERT_TRUE(zrv::mods::write_mods_json(game_.dir() / "bin" / "zrv_data" / "mods.json", "", ids, {}));
    }

    child_program::Folder game_{"zrv_mod_game_start", MOD_GAME_PATH, make_rom()};
};

}  // namespace mod_game
