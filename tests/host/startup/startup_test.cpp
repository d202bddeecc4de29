// The program end to end: the synthetic test game's program is copied into
// a fresh folder per test and run there as a child process, so that its
// "zrv_data" folder next to the program is the test's own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "synthetic_game.h"
#include "unreadable_files.h"
#include "zrv/save.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

int test_count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class Program : public ::testing::Test {
protected:
    virtual const char* program_under_test() const { return SYNTHETIC_GAME_PATH; }

    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_startup_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        exe_ = dir_ / "bin" / "game";
        fs::copy_file(program_under_test(), exe_);
        rom_ = dir_ / "synthetic.z64";
        write_bytes(rom_, synthetic::make_rom());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the program (`exe`, by default the test's) from the test's
    // folder with its arguments (no shell) and the environment without
    // inherited ZRV_ switches and the variables of unset_, plus `env`; its
    // output goes to `out` and `err`.
    pid_t start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const fs::path& out, const fs::path& err, const fs::path& exe = {}) {
        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view name(*e, std::strcspn(*e, "="));
            if (name.substr(0, 4) != "ZRV_" && std::find(unset_.begin(), unset_.end(), name) == unset_.end()) {
                env_strings.emplace_back(*e);
            }
        }
        for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : env_strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argv_strings = prefix_;
        argv_strings.push_back(exe.empty() ? exe_.string() : exe.string());
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argv_strings) argv.push_back(s.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Relative paths are taken from the folder the program starts in.
        fs::path cwd = fs::current_path();
        fs::current_path(dir_);
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        fs::current_path(cwd);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "posix_spawn failed: " << std::strerror(rc);
            return -1;
        }
        return pid;
    }

    RunResult finish(pid_t pid, const fs::path& out, const fs::path& err) {
        RunResult r;
        if (pid <= 0) return r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_text(out);
        r.err = read_text(err);
        return r;
    }

    RunResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        return finish(start(args, env, out, err), out, err);
    }

    // As run, for a run that could wait for ever: one still going after
    // `deadline` is killed and fails the test.
    RunResult run_within(std::chrono::seconds deadline, const std::vector<std::string>& args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const pid_t pid = start(args, {}, out, err);
        const auto end = std::chrono::steady_clock::now() + deadline;
        siginfo_t info{};
        // Waited for without reaping it: finish reaps it and reads its output.
        while (pid > 0 && waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid, SIGKILL);
                ADD_FAILURE() << args.front() << " " << args.back() << ": still running after " << deadline.count()
                              << " s (it waits)";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return finish(pid, out, err);
    }

    fs::path data_folder() const { return dir_ / "bin" / "zrv_data"; }

    fs::path dir_, exe_, rom_;
    std::vector<std::string> prefix_;  // a command the program runs under
    std::vector<std::string> unset_;   // variables the program doesn't inherit
};

TEST_F(Program, ImportStoresTheRomOrSaysWhyNot) {
    write_bytes(dir_ / "garbage.bin", {1, 2, 3, 4, 5, 6, 7, 8});
    write_bytes(dir_ / "empty.z64", {});
    write_bytes(dir_ / "other.z64", synthetic::make_rom("SOME OTHER GAME     "));
    struct Case {
        std::string file;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"missing.z64", 1,
         "[import] The file couldn't be opened.\n[import] " + (dir_ / "missing.z64").string() +
             ": No such file or directory\n"},
        {"empty.z64", 1, "[import] The file couldn't be opened.\n[import] " + (dir_ / "empty.z64").string() +
                             ": the file is empty\n"},
        {"bin", 1, "[import] The file couldn't be opened.\n[import] " + (dir_ / "bin").string() +
                       ": it is a folder, not a file\n"},
        {"garbage.bin", 1, "[import] The file isn't an N64 ROM.\n"},
        {"other.z64", 1,
         std::string("[import] This isn't Steel Fist Saga (USA) (Rev 2) for the N64 (SHA-1 ") + synthetic::kSha1 +
             ").\n"},
        {"synthetic.z64", 0, "[import] ROM stored\n"},
    };
    // An import says its result on stdout, a refusal too.
    for (const Case& c : cases) {
        RunResult r = run({"--import", c.file, "--headless"});
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.out, c.line) << c.file;
        EXPECT_EQ(r.err, "") << c.file;
    }
    fs::path stored = data_folder() / (std::string(synthetic::kGameId) + ".z64");
    ASSERT_TRUE(fs::exists(stored));
    EXPECT_EQ(fs::file_size(stored), synthetic::kRomSize);
}

TEST_F(Program, DataFolderFollowsTheKindOfRun) {
    const std::string stored = std::string(synthetic::kGameId) + ".z64";
    // Windowed: the per-user folder, named by the program id.
    ASSERT_EQ(run({"--import", "synthetic.z64"}, {{"XDG_DATA_HOME", (dir_ / "xdg").string()}}).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "xdg" / "SteelFistPC" / stored));
    EXPECT_FALSE(fs::exists(data_folder()));
    // Portable: the program's folder holds "portable.txt".
    std::ofstream(dir_ / "bin" / "portable.txt") << "";
    ASSERT_EQ(run({"--import", "synthetic.z64"}, {{"XDG_DATA_HOME", (dir_ / "xdg2").string()}}).status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "bin" / stored));
    EXPECT_FALSE(fs::exists(dir_ / "xdg2"));
    // Headless: "zrv_data" next to the program.
    ASSERT_EQ(run({"--headless", "--import", "synthetic.z64"}).status, 0);
    EXPECT_TRUE(fs::exists(data_folder() / stored));
}

TEST_F(Program, HeadlessWithoutRomSaysSoAndEndsWithStatusOne) {
    const std::string no_rom = "[host] No ROM yet: run once with --rom <path to the Synthetic Test Game ROM>.\n"
                               "[host] Looked for a stored ROM in " + data_folder().string() + ".\n";
    RunResult r = run({"--headless"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, no_rom);
    EXPECT_TRUE(fs::is_directory(data_folder()));
    // ZRV_HEADLESS is the same as --headless.
    RunResult by_switch = run({}, {{"ZRV_HEADLESS", "0"}});
    EXPECT_EQ(by_switch.status, 1);
    EXPECT_EQ(by_switch.err, no_rom);
}

// A start without a usable ROM says what is missing and what to do on one
// line (two with the folder looked in); a stored ROM is named only when a
// file is there.
class UnhashedProgram : public Program {
protected:
    const char* program_under_test() const override { return UNHASHED_GAME_PATH; }
};

TEST_F(UnhashedProgram, StartWithoutUsableRomSaysSoOnce) {
    const fs::path stored = data_folder() / (std::string(synthetic::kGameId) + ".z64");
    const std::string no_hash =
        "[host] This build has no ROM hash for Synthetic Test Game, so no ROM can be checked: configure it with "
        "-DZRV_ROM_XXH3=<hash> (and -DZRV_ROM_SHA1=<digest>), see the README.";
    RunResult none = run({"--headless"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, no_hash + "\n");
    // A stored ROM that a hashed build imported stays, unused, and is named.
    write_bytes(stored, synthetic::make_rom());
    RunResult kept = run({"--headless", "--seconds", "1"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, no_hash + " The stored ROM " + stored.string() + " is left as it is.\n");
    EXPECT_TRUE(fs::exists(stored));
    // --import and --rom refuse with the same line, the import on stdout and
    // --rom on stderr; a file that can't be opened is said as such first.
    RunResult imp = run({"--headless", "--import", rom_.string()});
    EXPECT_EQ(imp.status, 1);
    EXPECT_EQ(imp.err, "");
    EXPECT_EQ(imp.out, "[import] " + no_hash.substr(7) + " The stored ROM " + stored.string() + " is left as it is.\n");
    for (const char* option : {"--import", "--rom"}) {
        RunResult missing = run({"--headless", option, "missing.z64"});
        const bool import = option == std::string("--import");
        const std::string tag = import ? "[import] " : "[host] ";
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(import ? missing.out : missing.err, tag + "The file couldn't be opened.\n" + tag +
                                                          (dir_ / "missing.z64").string() + ": No such file or directory\n");
        if (import) {
            EXPECT_EQ(missing.err, "");
        }
    }
}

// A stored ROM damaged since it was stored, or another game's, is removed
// at the next start, which says so before it says that there is no ROM.
TEST_F(Program, StoredRomThatDoesNotMatchIsRemovedAndTheStartSaysSo) {
    const fs::path stored = data_folder() / (std::string(synthetic::kGameId) + ".z64");
    std::vector<uint8_t> damaged = synthetic::make_rom();
    damaged[0x1000] ^= 0x01;
    for (const std::vector<uint8_t>& bytes : {damaged, synthetic::make_rom("SOME OTHER GAME     ")}) {
        fs::create_directories(data_folder());
        write_bytes(stored, bytes);
        RunResult r = run({"--headless"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "[host] The stored ROM " + stored.string() +
                             " failed its check (it no longer matches Synthetic Test Game) and was removed.\n"
                             "[host] No ROM yet: run once with --rom <path to the Synthetic Test Game ROM>.\n"
                             "[host] Looked for a stored ROM in " + data_folder().string() + ".\n");
        EXPECT_FALSE(fs::exists(stored));
    }
}

// The runtime makes "mods" and "mod_config" when it starts: a run that ends
// at the ROM check leaves none behind.
TEST_F(Program, TheRuntimesFoldersComeOnlyWithTheRuntime) {
    write_bytes(dir_ / "garbage.bin", {9, 9, 9, 9});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless"}, {"--headless", "--rom", "garbage.bin"}}) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(fs::is_directory(data_folder()));
        EXPECT_FALSE(fs::exists(data_folder() / "mods")) << args.back();
        EXPECT_FALSE(fs::exists(data_folder() / "mod_config")) << args.back();
    }
    RunResult r = run({"--headless", "--seconds", "1", "--rom", "synthetic.z64"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(data_folder() / "mods"));
    EXPECT_TRUE(fs::is_directory(data_folder() / "mod_config"));
}

// A runtime folder that can't be made ends a run that has its ROM with
// status 1 and one line naming the folder and the reason, at once rather
// than at the end of its time. The read-only run drops root's rights, which
// ignore modes.
TEST_F(Program, ARuntimeFolderThatCanNotBeMadeEndsTheRunWithALine) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    struct Case {
        const char* folder;
        bool read_only;  // else a file of that name stands in the way
        const char* reason;
    };
    for (const Case& c : {Case{"mods", true, "Permission denied"},
                          Case{"mod_config", false, "a file of that name is in the way"}}) {
        SCOPED_TRACE(c.folder);
        if (c.read_only) {
            fs::permissions(data_folder(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            for (const fs::path& p : {dir_, dir_ / "bin"}) fs::permissions(p, fs::perms::all);
            if (geteuid() == 0) prefix_ = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        } else {
            fs::permissions(data_folder(), fs::perms::all);
            prefix_.clear();
            std::ofstream(data_folder() / c.folder) << "x";
        }
        RunResult r = run({"--headless", "--seconds", "30"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err, "[host] Can't create the folder " + (data_folder() / c.folder).string() +
                             " in the data folder: " + c.reason + "\n");
        EXPECT_EQ(r.out.find("seconds elapsed"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::is_directory(data_folder() / c.folder));
    }
}

// A data folder that can't be made (a file stands where its parent should
// be) ends the run with one line naming it and the reason.
TEST_F(Program, DataFolderThatCanNotBeMadeEndsWithALine) {
    std::ofstream(dir_ / "not_a_folder") << "x";
    RunResult r = run({"--import", "synthetic.z64"}, {{"XDG_DATA_HOME", (dir_ / "not_a_folder").string()}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[host] Can't create the data folder " + (dir_ / "not_a_folder" / "SteelFistPC").string() +
                         ": Not a directory\n"),
              std::string::npos)
        << r.err;
}

// Without HOME and XDG_DATA_HOME, for a user the user database doesn't know,
// there is no per-user data folder: the line says so and why. Root's runs
// take such a user's id.
TEST_F(Program, NoPerUserDataFolderIsSaidWithTheReason) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run the program as a user without an entry in the user database";
    }
    ASSERT_EQ(getpwuid(4242), nullptr) << "user 4242 has an entry here";
    prefix_ = {"setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"};
    unset_ = {"HOME", "XDG_DATA_HOME"};
    RunResult r = run({"--import", "synthetic.z64"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "[host] Can't find a per-user data folder: XDG_DATA_HOME is unset, HOME is unset and user 4242 "
                     "has no entry in the user database. Set HOME or XDG_DATA_HOME, or put a file named portable.txt "
                     "in the program's folder " + (dir_ / "bin").string() + " to keep the data there.\n");
}

// Diagnostic outputs that can't be written and switch values that can't be
// used each get one line; the run goes on.
TEST_F(Program, UnusableSwitchValuesGetALineEach) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    RunResult r = run({"--headless", "--seconds", "1"}, {{"ZRV_AUDIO_DUMP", "no/such/dump.wav"},
                                                         {"ZRV_CAPTURE_OBJ", "no/such/capture.obj"},
                                                         {"ZRV_INPUT_SCRIPT", "junk,5:BOGUS"},
                                                         {"ZRV_DL_STATS", "-3"},
                                                         {"ZRV_FPS", "abc"}});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line :
         {"[host] No audio dump: " + (dir_ / "no/such/dump.wav").string() + " can't be written (No such file or directory)\n",
          "[capture] No geometry capture: " + (dir_ / "no/such/capture.obj").string() +
              " can't be written (No such file or directory)\n",
          std::string("[host] ZRV_INPUT_SCRIPT: ignoring \"junk\" (not <from>[-<to>]:<tokens>)\n"),
          std::string("[host] ZRV_INPUT_SCRIPT: ignoring the unknown token \"BOGUS\" in \"5:BOGUS\"\n"),
          std::string("[host] ZRV_DL_STATS=\"-3\" is not a VI count (a whole number, 0 or more): read as 0\n"),
          std::string("[host] ZRV_FPS=\"abc\" is not a number: no frame limit\n")}) {
        EXPECT_EQ(test_count(r.err, line), 1) << line << "\n" << r.err;
    }
    EXPECT_NE(r.out.find("[dlstats]"), std::string::npos) << r.out;  // at once
}

// Headless, the runtime's errors reach the host's "[host] " line; a save that
// can't be written is said once per attempt, through that line alone.
TEST_F(Program, HeadlessSaveFailureIsSaidOnceThroughTheHost) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    const fs::path save = data_folder() / "saves" / (std::string(synthetic::kGameId) + ".bin");
    fs::create_directories(save / "in_the_way");  // a folder where the file goes
    RunResult r = run({"--headless", "--seconds", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text =
        "Failed to write to the save file. Check your file permissions and whether the save folder has been moved "
        "to Dropbox or similar, as this can cause issues.\n" + save.string() + ": ";
    EXPECT_GE(test_count(r.err, "[host] " + text), 1) << r.err;
    EXPECT_EQ(test_count(r.err, text), test_count(r.err, "[host] " + text)) << r.err;
}

// Files of the data folder that are no regular files (a FIFO without a
// writer, a folder, a device) read as files that can't be read: the start
// takes the backup or the defaults, says so once per file, and runs on.
TEST_F(Program, DataFilesThatAreNoRegularFilesAreRefusedWithALine) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    const fs::path mods = data_folder() / "mods.json";
    const fs::path save = data_folder() / "saves" / (std::string(synthetic::kGameId) + ".bin");
    const fs::path mods_bak = mods.string() + ".bak", save_bak = save.string() + ".bak";
    for (const zrvtest::UnreadableKind& k : zrvtest::kUnreadableKinds) {
        for (bool at_backup : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (at_backup ? " as the backups" : " as the files"));
            for (const fs::path& p : {mods, mods_bak, save, save_bak}) fs::remove_all(p);
            zrvtest::put_unreadable(at_backup ? mods_bak : mods, k.name);
            zrvtest::put_unreadable(at_backup ? save_bak : save, k.name);
            RunResult r = run_within(std::chrono::seconds(30), {"--headless", "--seconds", "1"});
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string lines[] = {
                at_backup ? "[config] " + mods.string() + ": missing and its backup copy is unusable (" + k.reason +
                                "); using the defaults\n"
                          : "[config] " + mods.string() + ": " + k.reason + "; no usable backup copy, using the defaults\n",
                "[save] " + (at_backup ? save_bak : save).string() + ": " + k.reason + "; the save starts empty\n",
            };
            for (const std::string& line : lines) {
                EXPECT_EQ(test_count(r.err, line), 1) << line << "\n" << r.err;
            }
        }
    }
}

TEST_F(Program, RefusedRomAndBadOptionsGiveClearMessages) {
    write_bytes(dir_ / "garbage.bin", {9, 9, 9, 9});
    RunResult refused = run({"--headless", "--rom", "garbage.bin"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("[host] The file isn't an N64 ROM.\n"), std::string::npos) << refused.err;

    // Bad values and unknown options are reported and ignored; with no
    // stored ROM the headless run then stops at the ROM check.
    RunResult bad = run({"--headless", "--seconds", "-5", "--frobnicate", "--seconds", "abc", "--rom"});
    EXPECT_EQ(bad.status, 1);
    for (const char* line : {"[host] --seconds -5: not above 0, so the run has no time limit\n",
                             "[host] ignoring unknown option --frobnicate (see --help)\n",
                             "[host] --seconds: \"abc\" is not a number; read as 0\n",
                             "[host] ignoring --rom: it needs a value\n", "[host] No ROM yet"}) {
        EXPECT_NE(bad.err.find(line), std::string::npos) << line << "\n" << bad.err;
    }
    EXPECT_EQ(bad.out.find("seconds elapsed"), std::string::npos);

    RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: zrv"), std::string::npos);
    EXPECT_NE(help.out.find("ZRV_DEV_MODE, or \"developer_mode\": true in graphics.json"), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("F1 then shows and hides the developer window"), std::string::npos) << help.out;
}

TEST_F(Program, OnlineRunsEndWhenNoSessionConnects) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {{"--headless", "--host", "0", "--loopback", "--net-wait", "1"}, 1, "[host] Nobody joined the game.\n"},
        {{"--headless", "--join", "127.0.0.1:1", "--loopback", "--net-wait", "1"}, 1,
         "[host] Could not join the game (see the log for the reason).\n"},
        {{"--headless", "--mp", "join"}, 0, "[host] The online dialogs need a window"},  // and end the run
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1];
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("[game] entry"), std::string::npos) << c.args[1];
    }
}

// A port nothing listens on now, for a session between two programs.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(a);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// Two programs play online from the test's folder: a relative ZRV_NET_DUMP
// is taken from there, not from the programs' own folders.
TEST_F(Program, ARelativeNetDumpFolderIsTakenFromTheStartFolder) {
    const fs::path guest_exe = dir_ / "bin2" / "game";
    fs::create_directories(guest_exe.parent_path());
    fs::copy_file(exe_, guest_exe);
    fs::create_directories(dir_ / "netdump");
    for (const fs::path& program : {exe_, guest_exe}) fs::create_directories(program.parent_path() / "netdump");
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    fs::copy(data_folder(), dir_ / "bin2" / "zrv_data", fs::copy_options::recursive);

    const std::string port = std::to_string(free_port());
    const std::map<std::string, std::string> env = {{"ZRV_NET_DUMP", "netdump"}};
    const pid_t host = start({"--headless", "--seconds", "3", "--host", port, "--loopback", "--net-wait", "30"}, env,
                             dir_ / "host.out", dir_ / "host.err");
    const pid_t guest = start({"--headless", "--seconds", "3", "--join", "127.0.0.1:" + port, "--loopback"}, env,
                              dir_ / "guest.out", dir_ / "guest.err", guest_exe);
    const RunResult g = finish(guest, dir_ / "guest.out", dir_ / "guest.err");
    const RunResult h = finish(host, dir_ / "host.out", dir_ / "host.err");
    EXPECT_EQ(h.status, 0) << h.out << h.err;
    EXPECT_EQ(g.status, 0) << g.out << g.err;
    for (const char* role : {"host", "guest"}) {
        const fs::path log = dir_ / "netdump" / (std::string(role) + "_inputs.txt");
        EXPECT_TRUE(fs::exists(log)) << log;
        EXPECT_FALSE(read_text(log).empty()) << log;
    }
    for (const fs::path& program : {exe_, guest_exe}) EXPECT_TRUE(fs::is_empty(program.parent_path() / "netdump"));
}

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
    return v;
}

TEST_F(Program, SyntheticGameRunsHeadlessForTwoSeconds) {
    ASSERT_EQ(run({"--import", rom_.string(), "--headless"}).status, 0);
    RunResult r = run({"--headless", "--seconds", "2"}, {{"ZRV_AUDIO_DUMP", "dump.wav"},
                                                         {"ZRV_CAPTURE_OBJ", "capture.obj"},
                                                         {"ZRV_INPUT_SCRIPT", "30-40:A"},
                                                         {"ZRV_DL_STATS", "10"},
                                                         {"ZRV_STACKS", ""}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* line : {"[game] entry\n", "[game] ping 1 -> 101\n", "[game] ping 3 -> 103\n",
                             "[game] dma ok\n", "[game] save written\n", "[game] audio ucode 0x80270000\n",
                             "[game] audio queued\n", "[game] first frame, controllers 0x01\n", "[game] A held at VI 3",
                             "[null renderer] display list #1: ucode=0x80270000 data_ptr=0x80260000 size=0x18\n",
                             "[null renderer] display list #3:", "[dlstats] 2 commands\n", "[null renderer] shutdown after ",
                             "[capture] 3 vertices, 1 triangles -> ", "[host] 2 seconds elapsed, ",
                             "[stacks] thread "}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("[null renderer] display list #4:"), std::string::npos);

    fs::path save = data_folder() / "saves" / (std::string(synthetic::kGameId) + ".bin");
    ASSERT_TRUE(fs::exists(save));
    EXPECT_EQ(fs::file_size(save), zrv::save::get_save_size(zrv::SaveType::AllowAll));
    std::string save_bytes = read_text(save);
    for (uint32_t i = 0; i < synthetic::kSaveBytes; ++i) {
        ASSERT_EQ(uint8_t(save_bytes[i]), synthetic::save_byte(i)) << i;
    }

    std::string wav = read_text(dir_ / "dump.wav");
    ASSERT_EQ(wav.size(), 44u + 0x400);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 24), 48000u);
    EXPECT_EQ(le32(wav, 40), 0x400u);

    std::string obj = read_text(dir_ / "capture.obj");
    EXPECT_EQ(obj, "v 0.000 0.000 0.000\nv 100.000 0.000 0.000\nv 0.000 100.000 0.000\n"
                   "g tex_000000_vtx_261000\nf 1 2 3\n");
}

#ifdef ZRV_PROGRAM_PATH
// The real program: without the ROM hash in the build it says so plainly.
class RealProgram : public Program {
protected:
    const char* program_under_test() const override { return ZRV_PROGRAM_PATH; }
};

TEST_F(RealProgram, WithoutTheRomHashImportAndRomSaySo) {
    if (ZRV_ROM_HASH_SET) {
        GTEST_SKIP() << "this build carries the ROM hash";
    }
    RunResult imp = run({"--import", rom_.string()});
    EXPECT_EQ(imp.status, 1);
    EXPECT_EQ(imp.out.rfind("[import] This build has no ROM hash for Steel Fist Saga", 0), 0u) << imp.out;
    RunResult rom = run({"--headless", rom_.string()});
    EXPECT_EQ(rom.status, 1);
    EXPECT_NE(rom.err.find("[host] This build has no ROM hash"), std::string::npos) << rom.err;
    // A stored ROM that another (hashed) build imported stays where it is.
    fs::create_directories(data_folder());
    const fs::path stored = data_folder() / "zrv.n64.us.rev2.z64";
    fs::copy_file(rom_, stored);
    RunResult none = run({"--headless", "--seconds", "1"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(fs::exists(stored));
    EXPECT_EQ(none.err.rfind("[host] This build has no ROM hash for Steel Fist Saga", 0), 0u) << none.err;
    EXPECT_EQ(test_count(none.err, "\n"), 1) << none.err;
    EXPECT_NE(none.err.find(" The stored ROM " + stored.string() + " is left as it is.\n"), std::string::npos)
        << none.err;
}

// A FIFO, a folder or a device given to --import or --rom is a file that
// can't be read, said at once as such, whether the build has the ROM hash
// or not.
TEST_F(RealProgram, ImportAndRomRefuseFilesThatAreNoRegularFiles) {
    for (const zrvtest::UnreadableKind& k : zrvtest::kUnreadableKinds) {
        const fs::path path = dir_ / (std::string("given_") + k.name);
        zrvtest::put_unreadable(path, k.name);
        for (const std::string option : {"--import", "--rom"}) {
            SCOPED_TRACE(option + " " + k.name);
            RunResult r = run_within(std::chrono::seconds(10), {"--headless", option, path.string()});
            const std::string tag = option == "--import" ? "[import] " : "[host] ";
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(option == "--import" ? r.out : r.err,
                      tag + "The file couldn't be opened.\n" + tag + path.string() + ": " + k.reason + "\n");
        }
    }
}
#endif

}  // namespace
