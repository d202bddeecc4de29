// The windowed program with the synthetic test game: its window on an X
// server of the test's own, a screenshot of it, closing it, the settings
// files of a first and a second start, and a pad attached while it runs.
#include <X11/keysym.h>

#include <algorithm>

#include "file_size_limit.h"
#include "lock_holder.h"
#include "settings_files.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// The program ended once its checks are done: a run of the game would end
// only by its time or through the quit prompt.
void end_program(pid_t game) {
    kill(game, SIGKILL);
    wait_status(game);
}

// A timed run starts the game at once; the screenshot is taken once the
// game has drawn its first frame, however long a loaded machine's start
// takes, and the program is ended then.
TEST_F(WindowedProgram, ShowsItsWindowUnderXvfb) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "3600"}, env({{"DISPLAY", x.name()}}));
    ASSERT_GT(game, 0);
    const Window w = x.wait_for(kTitle);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(x.display(), w, &attributes), 0);
    EXPECT_EQ(attributes.width, 1600);
    EXPECT_EQ(attributes.height, 900);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // A screenshot of the window while the game runs.
    size_t at = 0;
    EXPECT_TRUE(wait_for_output("[game] first frame", at)) << read_text(dir_ / "stdout.txt");
    rhi_test::Screenshot shot;
    std::string error;
    ASSERT_TRUE(x.screenshot(kTitle, shot, error)) << error << read_text(dir_ / "stderr.txt");
    EXPECT_EQ(shot.width, 1600u);
    EXPECT_EQ(shot.height, 900u);
    keep(shot, "game");

    end_program(game);
}

// A program still on a display when its X server goes is ended before the
// server, not by losing its display (which exits with its threads still
// drawing, under a validation layer torn down beneath them).
TEST_F(WindowedProgram, AProgramOnADisplayEndsBeforeItsServer) {
    pid_t clock = -1;
    {
        XServer x(dir_);
        ASSERT_NE(x.display(), nullptr) << "no X server could be started";
        clock = spawn({"xclock"}, {{"DISPLAY", x.name()}}, dir_, dir_ / "clock.out", dir_ / "clock.err");
        ASSERT_GT(clock, 0);
        ASSERT_NE(x.wait_for("xclock"), 0u) << read_text(dir_ / "clock.err");
    }
    EXPECT_EQ(wait_status(clock), 128 + SIGKILL) << read_text(dir_ / "clock.err");
}

// A display smaller than the window's size: the window opens inside it, as
// large as it fits with its aspect, centred. The sound runs on SDL's own
// choice of driver: the system sound library's complaints (a machine
// without a sound card) stay off the terminal. The program is ended once
// the game has drawn its first frame.
TEST_F(WindowedProgram, WindowFitsASmallDisplay) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    auto e = env({{"DISPLAY", x.name()}});
    e.erase("SDL_AUDIODRIVER");
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "3600"}, e);
    ASSERT_GT(game, 0);
    const Window w = x.wait_for(kTitle);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    XWindowAttributes a{};
    ASSERT_NE(XGetWindowAttributes(x.display(), w, &a), 0);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &left, &top, &child);
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 720);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 40);
    size_t at = 0;
    EXPECT_TRUE(wait_for_output("[game] first frame", at)) << read_text(dir_ / "stdout.txt");
    end_program(game);
    const std::string out = read_text(dir_ / "stdout.txt"), err = read_text(dir_ / "stderr.txt");
    for (const std::string* text : {&out, &err}) {
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;
        }
    }
    // Without a sound card the program says so once.
    const std::string silent = "[audio] No sound device could be opened: the game runs silent.\n";
    const size_t said = err.find(silent);
    EXPECT_EQ(err.find(silent, said + 1), std::string::npos) << err;
    if (!fs::exists("/dev/snd")) {
        EXPECT_NE(said, std::string::npos) << err;
    }
}

TEST_F(WindowedProgram, WithoutRomReachesTheLauncherAndEndsWhenTheWindowCloses) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const pid_t game = start({}, env({{"DISPLAY", x.name()}, {"ZRV_TEST_OFFSCREEN", "1"}}));
    ASSERT_GT(game, 0);
    // No launcher yet: the title and the console say what to do.
    const std::string advice =
        "No ROM is stored in " + data().string() + ": choose Load ROM, or start with --rom <file>.";
    const Window w = x.wait_for("Steel Fist Saga PC - " + advice);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display(), w, &attributes);
    EXPECT_EQ(attributes.x, 30000);  // off every screen
    EXPECT_EQ(attributes.y, 30000);
    x.request_close(w);
    EXPECT_EQ(wait_status(game), 0) << read_text(dir_ / "stderr.txt");
    EXPECT_NE(read_text(dir_ / "stdout.txt").find("[host] " + advice + "\n"), std::string::npos);
}

// A data folder the program may not write (read-only; the run drops root's
// rights, which ignore modes): each failed settings save says so with the
// path, leaves no ".temp", and the one-time reset is not marked done.
TEST_F(WindowedProgram, ReadOnlyDataFolderSaysWhySettingsAreNotSaved) {
    fs::create_directories(data() / "saves");
    fs::create_directories(data() / "mods");
    fs::create_directories(data() / "mod_config");
    fs::copy_file(dir_ / "synthetic.z64", data() / (std::string(synthetic::kGameId) + ".z64"));
    for (const fs::path& p : {dir_, dir_ / "xdg"}) fs::permissions(p, fs::perms::all);
    for (const fs::path& p : {data(), data() / "saves", data() / "mods", data() / "mod_config"}) {
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    std::vector<std::string> args = {exe_.string(), "--seconds", "1"};
    if (geteuid() == 0) {
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const pid_t game = spawn(args, env({{"SDL_VIDEODRIVER", "dummy"}}), dir_, dir_ / "stdout.txt", dir_ / "stderr.txt");
    ASSERT_GT(game, 0);
    const int status = wait_status(game);
    const std::string err = read_text(dir_ / "stderr.txt");
    fs::permissions(data(), fs::perms::all);
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("[config] Couldn't save " + (data() / "graphics.json").string() +
                       ": the new file can't be created (Permission denied)\n"),
              std::string::npos)
        << err;
    for (const auto& entry : fs::directory_iterator(data())) {
        EXPECT_NE(entry.path().extension(), ".temp") << entry.path();
    }
    EXPECT_FALSE(fs::exists(data() / "zrv_framerate_v1"));
}

// A data folder that can't be written, with its stored ROM but without its
// "mods" folder yet: the run ends with status 1 and one line that names the
// folder and the reason; a windowed run shows it in one message box too,
// which Enter closes. The runs drop root's rights, which ignore modes.
TEST_F(WindowedProgram, ADataFolderThatCanNotBeWrittenEndsTheRunWithItsReason) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        const fs::path folder = headless ? dir_ / "bin" / "zrv_data" : data();
        fs::create_directories(folder);
        fs::copy_file(dir_ / "synthetic.z64", folder / (std::string(synthetic::kGameId) + ".z64"),
                      fs::copy_options::overwrite_existing);
        fs::create_directories(dir_ / "xdg");
        for (const fs::path& p : {dir_, dir_ / "bin", dir_ / "xdg"}) fs::permissions(p, fs::perms::all);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        std::vector<std::string> args = {exe_.string(), "--seconds", "5"};
        if (headless) args.push_back("--headless");
        if (geteuid() == 0) args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        const pid_t game = spawn(args, env({{"DISPLAY", x.name()}}), dir_, dir_ / "stdout.txt", dir_ / "stderr.txt");
        ASSERT_GT(game, 0);
        if (!headless) {
            const Window box = x.wait_for("Synthetic Test Game");
            ASSERT_NE(box, 0u) << read_text(dir_ / "stderr.txt");
            rhi_test::Screenshot shot;
            std::string error;
            EXPECT_TRUE(rhi_test::screenshotWindow(x.name(), box, shot, error)) << error;
            keep(shot, "box");
            x.key(box, XK_Return);
        }
        const int status = wait_status(game);
        fs::permissions(folder, fs::perms::all);
        const std::string err = read_text(dir_ / "stderr.txt");
        EXPECT_EQ(status, 1) << err;
        const std::string text = "Can't create the folder " + (folder / "mods").string() +
                                 " in the data folder: Permission denied\n";
        const std::string line = (headless ? "[host] " : "Synthetic Test Game: ") + text;
        const size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find("Can't", at + line.size()), std::string::npos) << err;
        // A windowed run has its settings' failed saves said before.
        std::istringstream lines(err);
        int others = 0;
        for (std::string l; std::getline(lines, l);) others += l.rfind("[config] Couldn't save ", 0) != 0;
        EXPECT_EQ(others, 1) << err;
        EXPECT_EQ(err.find("exception"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(folder / "mods"));
    }
}

// A timed windowed run starts the game at once, so without a stored ROM it
// ends with status 1 after one warning box (titled with the game's name,
// over the middle of the screen, before any window of the program's), whose
// copy on stderr follows the "No ROM yet" line and names the folder looked
// in, which stderr says once; Enter closes it. No watchdog was started. A
// build without the ROM hash says its text once too.
TEST_F(WindowedProgram, ATimedRunWithoutAStoredRomShowsOneWarningBox) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const pid_t game = start({"--seconds", "5"}, env({{"DISPLAY", x.name()}}));
    ASSERT_GT(game, 0);
    const Window box = x.wait_for("Synthetic Test Game");
    ASSERT_NE(box, 0u) << read_text(dir_ / "stderr.txt");
    rhi_test::Screenshot seen;
    std::string error;
    ASSERT_TRUE(rhi_test::screenshotWindow(x.name(), box, seen, error)) << error;
    keep(seen, "box");
    expect_a_message_box(x, box, seen);
    EXPECT_EQ(x.find(kTitle), 0u) << "the program's window came before the box";

    x.key(box, XK_Return);
    EXPECT_EQ(wait_status(game), 1);
    EXPECT_EQ(x.find("Synthetic Test Game"), 0u) << "a box is still there";
    const std::string looked = "Looked for a stored ROM in " + data().string() + ".";
    EXPECT_EQ(read_text(dir_ / "stderr.txt"),
              "[host] No ROM yet: run once with --rom <path to the Synthetic Test Game ROM>.\n"
              "Synthetic Test Game: The game's ROM is not set up yet. Start Synthetic Test Game once and pick your ROM "
              "in the launcher.\n" + looked + "\n");
    EXPECT_EQ(read_text(dir_ / "stdout.txt").find("seconds elapsed"), std::string::npos);

    // A build without the ROM hash: its text once, as the box's copy.
    fs::copy_file(PAD_GAME_UNHASHED_PATH, exe_, fs::copy_options::overwrite_existing);
    const pid_t unhashed = start({"--seconds", "5"}, env({{"DISPLAY", x.name()}}));
    ASSERT_GT(unhashed, 0);
    const Window no_hash_box = x.wait_for("Synthetic Test Game");
    ASSERT_NE(no_hash_box, 0u) << read_text(dir_ / "stderr.txt");
    x.key(no_hash_box, XK_Return);
    EXPECT_EQ(wait_status(unhashed), 1);
    EXPECT_EQ(read_text(dir_ / "stderr.txt"),
              "Synthetic Test Game: This build has no ROM hash for Synthetic Test Game, so no ROM can be checked: "
              "configure it with -DZRV_ROM_XXH3=<hash> (and -DZRV_ROM_SHA1=<digest>), see the README.\n");
}

// Without a display nothing would be seen: the program says so and ends.
TEST_F(WindowedProgram, WithoutADisplaySaysSoAndEnds) {
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "3"}, env());
    ASSERT_GT(game, 0);
    EXPECT_EQ(wait_status(game), 1);
    EXPECT_NE(read_text(dir_ / "stderr.txt").find("[frontend] There is no display to show the window on"),
              std::string::npos)
        << read_text(dir_ / "stderr.txt");
}

// The end without a display comes before the runtime's own, while another
// program holds the General page's file: the defaults' save left waiting
// for its lock is handed on all the same. The journal helper writes it once
// that program lets go; on a full disk, where it can't be kept, the end
// says so and promises nothing.
class NoDisplayWithAHeldFile : public WindowedProgram {
protected:
    void SetUp() override {
        WindowedProgram::SetUp();
        fs::copy_file(JOURNAL_HELPER_PATH, dir_ / "bin" / "zrv-journal");
        fs::create_directories(data());
    }
    fs::path general() const { return data() / "general.json"; }
    // The program's end status and what it wrote on stderr.
    int run(std::string& err) {
        const int status = wait_status(start({"--rom", "synthetic.z64"}, env()));
        err = read_text(file("stderr.txt"));
        return status;
    }
    // The same with no ROM to store and no file larger than the size, the
    // output read from pipes: the limit meets only the program's own files.
    int run_on_a_full_disk(std::string& err, rlim_t file_size) {
        for (const char* name : {"stdout.txt", "stderr.txt"}) {
            if (mkfifo(file(name).c_str(), 0600) != 0) return -1;
        }
        const int out = open(file("stdout.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int errors = open(file("stderr.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        pid_t pid = -1;
        {
            zrvtest::FileSizeLimit full(file_size);
            pid = start({}, env());
        }
        const int status = pid > 0 ? wait_status(pid) : -1;
        char buffer[4096];
        for (ssize_t n; (n = read(errors, buffer, sizeof buffer)) > 0;) err.append(buffer, size_t(n));
        close(out);
        close(errors);
        return status;
    }
    std::vector<fs::path> journals() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(data())) {
            if (entry.path().extension() == ".journal") found.push_back(entry.path());
        }
        return found;
    }
};

TEST_F(NoDisplayWithAHeldFile, TheWaitingSaveIsWrittenOnceTheLockGoes) {
    zrvtest::LockHolder holder(fs::path(general().string() + ".lock"));
    ASSERT_TRUE(holder.held());
    std::string err;
    EXPECT_EQ(run(err), 1) << err;
    EXPECT_NE(err.find("[frontend] There is no display"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(general())) << "written while another program held it";
    holder.let_go();
    std::string written;
    for (auto deadline = std::chrono::steady_clock::now() + 300s;
         std::chrono::steady_clock::now() < deadline && (written = read_text(general())).empty();) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(written.find("\"two_players\": \"Off\""), std::string::npos) << written << "\n" << err;
}

TEST_F(NoDisplayWithAHeldFile, OnAFullDiskTheEndSaysTheChangeCantBeKept) {
    zrvtest::LockHolder holder(fs::path(general().string() + ".lock"));
    ASSERT_TRUE(holder.held());
    std::string err;
    EXPECT_EQ(run_on_a_full_disk(err, 1), 1) << err;
    const size_t ending = err.find("[frontend] There is no display");
    ASSERT_NE(ending, std::string::npos) << err;
    // After the end begins: a line naming the file that says its changes
    // can't be kept, and no process promised to save it.
    std::istringstream end(err.substr(ending));
    bool told = false;
    for (std::string line; std::getline(end, line);) {
        const bool names = line.find(general().string()) != std::string::npos;
        told = told || (names && line.find("can't be kept") != std::string::npos);
        EXPECT_EQ(line.find("a process of its own saves it"), std::string::npos) << err;
    }
    EXPECT_TRUE(told) << err;
    EXPECT_EQ(journals(), std::vector<fs::path>{});
    holder.let_go();
    EXPECT_FALSE(fs::exists(general()));
}

TEST_F(WindowedProgram, FrameRateIsResetOncePerDataFolder) {
    const auto e = env({{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(wait_status(start({"--rom", "synthetic.z64", "--seconds", "1"}, e)), 0) << read_text(dir_ / "stderr.txt");
    EXPECT_NE(read_text(dir_ / "stdout.txt").find("[host] 1 seconds elapsed"), std::string::npos)
        << read_text(dir_ / "stdout.txt");
    EXPECT_EQ(read_text(data() / "zrv_framerate_v1"), "frame rate set to Original\n");
    std::string graphics = read_text(data() / "graphics.json");
    const size_t at = graphics.find("\"rr_option\": \"Original\"");
    ASSERT_NE(at, std::string::npos) << graphics;
    EXPECT_NE(read_text(data() / "general.json").find("\"two_players\": \"Off\""), std::string::npos);

    // The player's later choice stays.
    graphics.replace(at, std::strlen("\"rr_option\": \"Original\""), "\"rr_option\": \"Manual\"");
    std::ofstream(data() / "graphics.json", std::ios::trunc) << graphics;
    ASSERT_EQ(wait_status(start({"--seconds", "1"}, e)), 0) << read_text(dir_ / "stderr.txt");
    EXPECT_NE(read_text(data() / "graphics.json").find("\"rr_option\": \"Manual\""), std::string::npos)
        << read_text(data() / "graphics.json");
}

// A pad attached while the game runs is its first controller: its X is the
// game's A.
TEST_F(PadProgram, APadAttachedWhileTheGameRunsReachesIt) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_with_pad({"--rom", "synthetic.z64", "--seconds", "60"}, x));
    const Window w = x.wait_for(kTitle);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    x.focus(w);
    size_t at = 0;
    ASSERT_TRUE(wait_for_output("[game] first frame", at)) << read_text(dir_ / "stderr.txt");
    ASSERT_NO_FATAL_FAILURE(pad("attach"));
    ASSERT_NO_FATAL_FAILURE(pad("press x"));
    EXPECT_TRUE(wait_for_output("[game] A held at VI", at)) << read_text(dir_ / "stdout.txt");
    ASSERT_NO_FATAL_FAILURE(pad("release x"));
}

}  // namespace
