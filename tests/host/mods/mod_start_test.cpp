// Mods at game start on the real runtime: the mod test game's program runs
// headless with a native mod (replacing a function) and a recompiled mod
// (hooking one and replacing another) enabled in its data folder; a broken
// mod stops the start with the runtime's message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "bps_writer.h"
#include "mod_code_fixture.h"
#include "mod_game_folder.h"

namespace {
namespace fs = std::filesystem;
using zrv::mods::test::ModCode;
using zrv::mods::test::text_of;
using zrv::mods::test::Bytes;

using mod_game::manifest;

// Both packages are written anew for each test, but a test chooses what is loaded by the ids it
// passes to enable(). Tests may add packages, or overwrite or remove the ones written here, before
// they start the program.
class ModGameStart : public mod_game::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would write packages into a folder that may not be ready.
        if (HasFatalFailure()) return;

        // Native: game_double becomes a0 * 100 + a1.
        ModCode native = ModCode::hooks();
        // The name given to function() is the export looked up in the native library; 0x1000 is
        // the section and kDouble the address of the game function that it replaces.
        native.replace(native.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
        auto files = native.files();
        files["mod.json"] = manifest("native");
        write_zip(mods() / "Native.offline.zrm", files);
        // The library shares the package's name up to the extension: Native.offline.zrm goes with
        // Native.offline.so in the same folder.
        fs::copy_file(ZRV_TEST_NATIVE_MOD, mods() / "Native.offline.so");

        // Recompiled: game_add's result is stored at 0x80100004 by a return
        // hook, and game_negate gives 99.
        ModCode hooks = ModCode::hooks();
        hooks.import_return_value();
        // The last argument, true, puts the hook at the function's return instead of its entry, so
        // it sees the result of 2 + 3, which is 5.
        hooks.hook(hooks.function(0x20, 0x24), 0x1000, mod_game::kAdd, true);
        hooks.replace(hooks.function(0x70, 8), 0x1000, mod_game::kNegate);
        files = hooks.files();
        files["mod.json"] = manifest("hooks");
        write_zip(mods() / "Hooks.zrm", files);
    }

};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(ModGameStart, BothModsTakeEffect) {
    enable({"native", "hooks"});
    const child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // With 21 as a0 and 0 as a1 the native replacement gives 21 * 100 + 0 = 2100. The add line
    // still says 5, since the return hook reads the result and leaves it as it is.
    for (const char* line : {"Loading mod hooks\n", "Loading mod native\n", "[game] entry\n",
                             "[game] double 21 -> 2100\n", "[game] add 2 3 -> 5\n", "[game] hook saw 5\n",
                             "[game] negate 5 -> 99\n"}) {
        // A count of exactly one also catches a mod that is loaded twice or a hook that runs
        // twice, which a plain search would miss.
        EXPECT_EQ(count(r.out, line), 1) << line << "\n" << r.out << r.err;
    }
}

// The native mod needs libdep.so, which lies beside it in the mods folder.
TEST_F(ModGameStart, ANativeModFindsALibraryBesideIt) {
    // SetUp has already put a library under this name, and copy_file throws on an existing target
    // unless it is told to overwrite.
    fs::copy_file(ZRV_TEST_NATIVE_DEP_MOD, mods() / "Native.offline.so", fs::copy_options::overwrite_existing);
    fs::copy_file(ZRV_TEST_MOD_DEP, mods() / "libdep.so");
    enable({"native"});
    const child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count(r.out, "[game] double 21 -> 2100\n"), 1) << r.out << r.err;
}

// Two good mods are enabled along with the broken ones: a single failing mod is enough to keep the
// game from starting, and the good ones get no line in the message.
TEST_F(ModGameStart, BrokenModsStopTheStartWithOneLineEach) {
    ModCode code = ModCode::hooks();
    code.function(0x60, 8);
    auto files = code.files();
    // The symbol file stays in the package while the binary it describes is gone, which is the
    // mismatch the expected message reports.
    files.erase("mod_binary.bin");
    files["mod.json"] = manifest("broken");
    write_zip(mods() / "Broken.zrm", files);
    // Only the manifest changes between the two packages, so both fail for the same reason and
    // differ in the message by id alone.
    files["mod.json"] = manifest("broken_too");
    write_zip(mods() / "BrokenToo.zrm", files);
    enable({"native", "hooks", "broken", "broken_too"});
    child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
    // The match runs from the heading to the blank line after the last mod, so a line for any
    // other mod in between would fail it.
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
    // game_add starts at 0x80001000, so this address lies 4 bytes inside it, where no function
    // begins.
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

// Hostile packages beside the good mods: the process lives, and the message
// names the failing mod.
TEST_F(ModGameStart, HostilePackagesAreNamedAndTheProgramGoesOn) {
    ModCode fixed = ModCode::hooks();
    fixed.fixed_section(0x00001000);
    ModCode native = ModCode::hooks();
    native.replace(native.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
    ModCode missing_hook = ModCode::hooks();
    missing_hook.hook(missing_hook.function(0x00, 0x14), 0x1000, mod_game::kAdd + 4, false);
    // This patch is whole; the truncated case below packs only its first half.
    const Bytes patch = zrv::mods::test::bps_one_byte(mod_game::make_rom(), 0x2000, 0xAB);
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        // The extra text goes inside the manifest's JSON object, so it has to start with a comma
        // when it isn't empty.
        std::string package, manifest_extra;
        bool truncated_library;  // the first third of the native mod beside the package
        // The text expected right after the heading. For the truncated library it stops before the
        // path and the loader's reason, which are not compared.
        std::string line;
    };
    const Case cases[] = {
        {"fixed section outside guest memory", fixed.files(), "Hostile.zrm", "", false,
         "Mod hostile: Failed to load mod code (Failed to parse mod symbol file)\n"},
        {"truncated offline library", native.files(), "Hostile.offline.zrm", "", true,
         "Mod hostile: Failed to load mod code (Failed to load offline mod library:"},
        {"hook on a missing function", missing_hook.files(), "Hostile.zrm", "", false,
         "Mod hostile: Failed to load mod code (Function to be hooked does not exist:section: 0x1000 func: "
         "0x80001004)\n"},
        {"truncated ROM patch", {{"patch.bps", text_of(Bytes(patch.begin(), patch.begin() + patch.size() / 2))}},
         "Hostile.zrm", "", false, "Mod hostile: Invalid ROM patch\n"},
        {"no functions and a library outside", ModCode::hooks().files(), "Hostile.zrm",
         R"(, "native_libraries": {"../helper": []})", false,
         "Mod hostile: Failed to load mod code (Failed to load mod library:../helper.so): not a plain file name (one "
         "without \"/\", \"\\\" or \":\", other than \".\" and \"..\")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one mods folder, so a package left by the case before would carry the
        // same id as the new one. Removing a file that isn't there is no error.
        for (const char* old : {"Hostile.zrm", "Hostile.offline.zrm", "Hostile.offline.so"}) fs::remove(mods() / old);
        auto files = c.files;
        std::string json = manifest("hostile");
        // Inserting before the last character relies on the manifest ending in its closing brace,
        // with nothing after it, not even a newline.
        json.insert(json.size() - 1, c.manifest_extra);
        files["mod.json"] = json;
        write_zip(mods() / c.package, files);
        if (c.truncated_library) {
            const Bytes whole = zrv::mods::test::read_file(ZRV_TEST_NATIVE_MOD);
            // The stream is a temporary that closes at the end of this statement, so the shortened
            // library is fully on disk before the program starts.
            std::ofstream(mods() / "Hostile.offline.so", std::ios::binary)
                .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() / 3));
        }
        enable({"native", "hooks", "hostile"});
        const child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
        EXPECT_EQ(r.status, 1) << r.err;
        // The heading must be followed directly by the hostile mod's line, so a line for native or
        // hooks ahead of it would fail here.
        EXPECT_NE(r.err.find("Error loading mods:\n\n" + c.line), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;
    }
}

// A native mod's library that doesn't load: the message's line names it as
// before, and says why beside it.
TEST_F(ModGameStart, ALibraryThatDoesNotLoadSaysWhy) {
    ModCode unexported = ModCode::hooks();
    unexported.replace(unexported.function(0x60, 8, "not_there"), 0x1000, mod_game::kDouble);
    ModCode native = ModCode::hooks();
    native.replace(native.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
    struct Case {
        const char* name;
        std::string package;
        // A reference to one of the two objects above, which must outlive the array; files() is
        // called on it for each case.
        const ModCode& code;
        const char* library;
        std::string reason;
    };
    // In the first case both code and library are good, and only the package name differs, so the
    // refusal can come from the name alone. In the second, libdep.so is deliberately not copied.
    // In the third, the library loads but lacks the export; the mod has one function, hence index
    // 0.
    const Case cases[] = {
        {"a loader token in its name", "L8$ORIGIN", native, ZRV_TEST_NATIVE_MOD,
         "refused, since the file name holds \"$ORIGIN\""},
        {"a library it needs is missing", "Dep", native, ZRV_TEST_NATIVE_DEP_MOD,
         "libdep.so: cannot open shared object file"},
        {"a mod function it does not export", "Unexported", unexported, ZRV_TEST_NATIVE_MOD,
         "the library exports no function \"not_there\" (mod function 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also clears the Native.offline files from SetUp. Hooks.zrm stays, but is not
        // enabled.
        for (const fs::directory_entry& old : fs::directory_iterator(mods())) {
            if (old.path().filename().string().find(".offline.") != std::string::npos) fs::remove(old.path());
        }
        auto files = c.code.files();
        files["mod.json"] = manifest("hostile");
        write_zip(mods() / (c.package + ".offline.zrm"), files);
        const fs::path library = mods() / (c.package + ".offline.so");
        fs::copy_file(c.library, library);
        enable({"hostile"});
        const child_program::RunResult r = game_.run({"--headless", "--seconds", "1"});
        const std::string line =
            "Mod hostile: Failed to load mod code (Failed to load offline mod library:" + library.string() + "): ";
        const size_t at = r.err.find(line);
        // The cut below needs a real position, so a missing line ends the test here with the whole
        // error output.
        ASSERT_NE(at, std::string::npos) << r.err;
        // Keeps what stands between the prefix and the end of its line. With the prefix at 20, 100
        // characters long, and the newline at 150, that is 150 - 20 - 100 = 30 characters from
        // position 120. Without a newline the length is huge and substr stops at the end of the
        // text.
        const std::string said = r.err.substr(at + line.size(), r.err.find('\n', at) - at - line.size());
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

}  // namespace
