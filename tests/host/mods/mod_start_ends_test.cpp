// Game starts with mods that hold the load: the program must still end. A
// quit that comes while mods load ends the program once the load has
// failed, and a library path that is a FIFO is refused at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mod_code_fixture.h"
#include "mod_game_folder.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mod_game::manifest;
using zrv::mods::test::ModCode;

class ModStartEnds : public mod_game::GameFolder {
protected:
    // A package named `id` with the given manifest fields added.
    void write_package(const std::string& file, const std::string& id, std::map<std::string, std::string> files,
                       const std::string& manifest_extra = "") {
        std::string json = manifest(id);
        json.insert(json.size() - 1, manifest_extra);
        files["mod.json"] = json;
        write_zip(mods() / file, files);
    }

    // A headless run (of one second, unless other arguments are given); one
    // that has not ended within the guard's time is killed and fails the test.
    child_program::RunResult run_guarded(std::vector<std::string> args = {"--headless", "--seconds", "1"}) {
        const child_program::Folder::Started started = game_.start(std::move(args));
        const auto deadline = std::chrono::steady_clock::now() + 45s;
        siginfo_t info{};
        while (waitid(P_PID, id_t(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program still runs 45 s after its start";
                kill(started.pid, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return child_program::Folder::wait(started);
    }
};

// The gate library's load lasts until the one-second quit; the mod then
// fails, and the start must not wait for another game start.
TEST_F(ModStartEnds, QuitDuringAModLoadThatFailsEndsTheProgram) {
    write_package("Slow.zrm", "slow", ModCode::hooks().files(), R"(, "native_libraries": {"gate": ["not_there"]})");
    fs::copy_file(ZRV_TEST_QUIT_GATE, mods() / "gate.so");
    enable({"slow"});
    const child_program::RunResult r = run_guarded();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("[gate] the quit came during the load\n"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("seconds elapsed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Error loading mods:\n\nMod slow: Failed to load mod code (Failed to find native "
                         "export:gate:not_there)\n"),
              std::string::npos)
        << r.err;
}

// A FIFO where a library is looked for, which would hold the open until
// something writes into it: the offline library beside a package and a
// manifest's native library.
TEST_F(ModStartEnds, LibrariesThatAreFifosAreRefused) {
    ModCode offline = ModCode::hooks();
    offline.replace(offline.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
    const fs::path offline_library = mods() / "Hostile.offline.so";
    const fs::path native_library = mods() / "helper.so";
    struct Case {
        const char* name;
        bool offline;
    };
    const Case cases[] = {{"offline library", true}, {"native library", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& old : {mods() / "Hostile.zrm", mods() / "Hostile.offline.zrm", offline_library,
                                    native_library}) {
            fs::remove(old);
        }
        if (c.offline) {
            write_package("Hostile.offline.zrm", "hostile", offline.files());
        } else {
            write_package("Hostile.zrm", "hostile", ModCode::hooks().files(), R"(, "native_libraries": {"helper": []})");
        }
        const fs::path& fifo = c.offline ? offline_library : native_library;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
        enable({"hostile"});
        const child_program::RunResult r = run_guarded();
        EXPECT_EQ(r.status, 1) << r.err;
        const std::string line =
            (c.offline ? "Failed to load offline mod library:" + offline_library.string() + "): "
                       : std::string("Failed to load mod library:helper.so): ")) +
            "not a regular file\n";
        EXPECT_NE(r.err.find("Error loading mods:\n\nMod hostile: Failed to load mod code (" + line),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;
    }
}

// With no launcher to go back to, a start whose mods fail ends the run at
// once, says why once, and ends with a failure.
TEST_F(ModStartEnds, AHeadlessStartWhoseModsFailEndsWithAFailure) {
    ModCode offline = ModCode::hooks();
    offline.replace(offline.function(0x60, 8, "native_add"), 0x1000, mod_game::kDouble);
    write_package("Lost.offline.zrm", "lost", offline.files());  // no library beside it
    enable({"lost"});
    const child_program::RunResult r = run_guarded({"--headless"});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string message = "Error loading mods:\n\nMod lost: Failed to load mod code (Failed to load offline mod library:";
    size_t n = 0;
    for (size_t at = r.err.find(message); at != std::string::npos; at = r.err.find(message, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << r.err;
    EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << r.out;
}

}  // namespace
