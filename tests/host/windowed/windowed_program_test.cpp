// The windowed program with the synthetic test game: its window on an X
// server of the test's own (Xvfb on a free display), a screenshot of it,
// closing it, and the settings files of a first and a second start.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "synthetic_game.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const fs::path& cwd,
            const fs::path& out, const fs::path& err) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ZRV_", 4) != 0 && std::strncmp(*e, "SDL_", 4) != 0 &&
            std::strncmp(*e, "DISPLAY=", 8) != 0)
            env_strings.emplace_back(*e);
    }
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const fs::path before = fs::current_path();
    fs::current_path(cwd);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    fs::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int wait_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An X server of the test's own on the first free display number.
class XServer {
public:
    // Xvfb picks the display number itself (-displayfd), so tests that run
    // at the same time never share a server.
    explicit XServer(const fs::path& dir, const std::string& screen = "1920x1080x24") {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The read end first: it may be descriptor 3 itself.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        const fs::path err = dir / "xvfb.err";
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            return;
        }
        pid_ = pid;
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        // Windows of the program may go while they are looked at.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait_status(pid_);
        }
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // The shown window whose title is the text, once the same one is found
    // twice in a row (SDL may replace its first window while it starts),
    // within 5 s; 0 for none.
    Window wait_for(const std::string& title) {
        Window last = 0;
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(100ms);
            Window w = find_below(DefaultRootWindow(display_), title);
            XWindowAttributes a{};
            if (w == 0 || XGetWindowAttributes(display_, w, &a) == 0 || a.map_state != IsViewable) continue;
            if (w == last) return w;
            last = w;
        }
        return 0;
    }

private:
    Window find_below(Window w, const std::string& title) {
        char* name = nullptr;
        if (XFetchName(display_, w, &name) != 0 && name != nullptr) {
            const bool match = title == name;
            XFree(name);
            if (match) return w;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, w, &root, &parent, &children, &count) == 0) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) found = find_below(children[i], title);
        if (children != nullptr) XFree(children);
        return found;
    }

    Display* display_ = nullptr;
    pid_t pid_ = -1;
    std::string name_;
};

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

class WindowedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_windowed_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        exe_ = dir_ / "bin" / "game";
        fs::copy_file(SYNTHETIC_GAME_PATH, exe_);
        const std::vector<uint8_t> rom = synthetic::make_rom();
        std::ofstream(dir_ / "synthetic.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> e = {{"XDG_DATA_HOME", (dir_ / "xdg").string()},
                                                {"SDL_AUDIODRIVER", "dummy"}};
        e.insert(extra.begin(), extra.end());
        return e;
    }
    pid_t start(const std::vector<std::string>& args, const std::map<std::string, std::string>& e) {
        std::vector<std::string> a{exe_.string()};
        a.insert(a.end(), args.begin(), args.end());
        return spawn(a, e, dir_, dir_ / "stdout.txt", dir_ / "stderr.txt");
    }
    fs::path data() const { return dir_ / "xdg" / "SteelFistPC"; }

    fs::path dir_, exe_;
};

TEST_F(WindowedProgram, ShowsItsWindowUnderXvfb) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "2"}, env({{"DISPLAY", x.name()}}));
    ASSERT_GT(game, 0);
    const Window w = x.wait_for("Steel Fist Saga PC");
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(x.display(), w, &attributes), 0);
    EXPECT_EQ(attributes.width, 1600);
    EXPECT_EQ(attributes.height, 900);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // A screenshot of the window while the game runs.
    std::this_thread::sleep_for(300ms);
    const fs::path shot = dir_ / "window.xwd";
    const pid_t xwd = spawn({"xwd", "-display", x.name(), "-id", std::to_string(w), "-silent", "-out", shot.string()},
                            {}, dir_, dir_ / "xwd.out", dir_ / "xwd.err");
    ASSERT_GT(xwd, 0);
    ASSERT_EQ(wait_status(xwd), 0) << read_text(dir_ / "xwd.err") << read_text(dir_ / "stdout.txt") << read_text(dir_ / "stderr.txt");
    const std::string image = read_text(shot);
    ASSERT_GE(image.size(), 100u);
    EXPECT_EQ(be32(image, 4), 7u);  // XWD version
    EXPECT_EQ(be32(image, 16), 1600u);
    EXPECT_EQ(be32(image, 20), 900u);
    if (const char* keep = std::getenv("ZRV_KEEP_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

    EXPECT_EQ(wait_status(game), 0);
    const std::string out = read_text(dir_ / "stdout.txt");
    EXPECT_NE(out.find("[game] first frame"), std::string::npos) << out;
    EXPECT_NE(out.find("[host] 2 seconds elapsed"), std::string::npos) << out;
}

// A display smaller than the window's size: the window opens inside it, as
// large as it fits with its aspect, centred. The sound runs on SDL's own
// choice of driver: the system sound library's complaints (a machine
// without a sound card) stay off the terminal.
TEST_F(WindowedProgram, WindowFitsASmallDisplay) {
    XServer x(dir_, "1280x800x24");
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    auto e = env({{"DISPLAY", x.name()}});
    e.erase("SDL_AUDIODRIVER");
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "2"}, e);
    ASSERT_GT(game, 0);
    const Window w = x.wait_for("Steel Fist Saga PC");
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
    EXPECT_EQ(wait_status(game), 0);
    const std::string out = read_text(dir_ / "stdout.txt"), err = read_text(dir_ / "stderr.txt");
    EXPECT_NE(out.find("[game] first frame"), std::string::npos) << out;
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
    const std::string advice = "No ROM is stored in " + data().string() + ": start with --rom <file>.";
    const Window w = x.wait_for("Steel Fist Saga PC - " + advice);
    ASSERT_NE(w, 0u) << read_text(dir_ / "stderr.txt");
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display(), w, &attributes);
    EXPECT_EQ(attributes.x, 30000);  // off every screen
    EXPECT_EQ(attributes.y, 30000);
    // The window manager's close request.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display(), w, False, NoEventMask, &close);
    XFlush(x.display());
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

// Without a display nothing would be seen: the program says so and ends.
TEST_F(WindowedProgram, WithoutADisplaySaysSoAndEnds) {
    const pid_t game = start({"--rom", "synthetic.z64", "--seconds", "3"}, env());
    ASSERT_GT(game, 0);
    EXPECT_EQ(wait_status(game), 1);
    EXPECT_NE(read_text(dir_ / "stderr.txt").find("[frontend] There is no display to show the window on"),
              std::string::npos)
        << read_text(dir_ / "stderr.txt");
}

TEST_F(WindowedProgram, FrameRateIsResetOncePerDataFolder) {
    const auto e = env({{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(wait_status(start({"--rom", "synthetic.z64", "--seconds", "1"}, e)), 0) << read_text(dir_ / "stderr.txt");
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

}  // namespace
