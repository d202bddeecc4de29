// Mods at game start on the real runtime: the mod test game's program runs
// headless with a native mod (replacing a function) and a recompiled mod
// (hooking one and replacing another) enabled in its data folder; a broken
// mod stops the start with the runtime's message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "mod_code_fixture.h"
#include "mod_game.h"
#include "child_program.h"
#include "zip_fixture.h"
#include "zrv/mods/mod_context.h"

namespace {
namespace fs = std::filesystem;
using zrv::mods::test::ModCode;
using zrv::mods::test::text_of;

std::string manifest(const std::string& id) {
    return R"({"game_id": "modgame", "id": ")" + id + R"(", "display_name": "Mod )" + id +
           R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.0.1"})";
}

class ModGameStart : public zrv::mods::test::PackageFolder {
protected:
    void SetUp() override {
        PackageFolder::SetUp();
        ASSERT_EQ(game_.run({"--import", game_.rom_path().string(), "--headless"}).status, 0);
        fs::create_directories(mods());

        // Native: game_double becomes a0 * 100 + a1.
        ModCode native = ModCode::hooks();
        native.replace(native.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
        auto files = native.files();
        files["mod.json"] = manifest("native");
        write_zip(mods() / "Native.offline.zrm", files);
        fs::copy_file(ZRV_TEST_NATIVE_MOD, mods() / "Native.offline.so");

        // Recompiled: game_add's result is stored at 0x80100004 by a return
        // hook, and game_negate gives 99.
        ModCode hooks = ModCode::hooks();
        hooks.import_return_value();
        hooks.hook(hooks.function(0x20, 0x24), 0x1000, mod_game::kAdd, true);
        hooks.replace(hooks.function(0x70, 8), 0x1000, mod_game::kNegate);
        files = hooks.files();
        files["mod.json"] = manifest("hooks");
        write_zip(mods() / "Hooks.zrm", files);
    }

    fs::path mods() const { return game_.dir() / "bin" / "zrv_data" / "mods"; }
    void enable(const std::unordered_set<std::string>& ids) {
        ASSERT_TRUE(zrv::mods::write_mods_json(game_.dir() / "bin" / "zrv_data" / "mods.json", "", ids, {}));
    }

    child_program::Folder game_{"zrv_mod_game_start", MOD_GAME_PATH, mod_game::make_rom()};
};

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(ModGameStart, BothModsTakeEffect) {
    enable({"native", "hooks"});
    const child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* line : {"Loading mod hooks\n", "Loading mod native\n", "[game] entry\n",
                             "[game] double 21 -> 2100\n", "[game] add 2 3 -> 5\n", "[game] hook saw 5\n",
                             "[game] negate 5 -> 99\n"}) {
        EXPECT_EQ(count(r.out, line), 1) << line << "\n" << r.out << r.err;
    }
}

TEST_F(ModGameStart, BrokenModsStopTheStartWithOneLineEach) {
    ModCode code = ModCode::hooks();
    code.function(0x60, 8);
    auto files = code.files();
    files.erase("mod_binary.bin");
    files["mod.json"] = manifest("broken");
    write_zip(mods() / "Broken.zrm", files);
    files["mod.json"] = manifest("broken_too");
    write_zip(mods() / "BrokenToo.zrm", files);
    enable({"native", "hooks", "broken", "broken_too"});
    child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
    EXPECT_NE(r.err.find("Error loading mods:\n\n"
                         "Mod broken: Failed to load mod code (Mod has a symbol file but no binary file)\n"
                         "Mod broken_too: Failed to load mod code (Mod has a symbol file but no binary file)\n\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;

    // Linking fails after placement.
    fs::remove(mods() / "Broken.zrm");
    fs::remove(mods() / "BrokenToo.zrm");
    ModCode bad = ModCode::hooks();
    bad.replace(bad.function(0x60, 8), 0x1000, 0x80001004u);
    files = bad.files();
    files["mod.json"] = manifest("misplaced");
    write_zip(mods() / "Misplaced.zrm", files);
    enable({"native", "hooks", "misplaced"});
    r = game_.run({"--headless", "--seconds", "1"});
    EXPECT_NE(r.err.find("Error loading mods:\n\nMod misplaced: Failed to load mod code (Function to be replaced "
                         "does not exist:section: 0x1000 func: 0x80001004)\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;
}

}  // namespace
