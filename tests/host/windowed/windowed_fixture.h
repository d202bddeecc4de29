#pragma once
// The windowed program's tests: the synthetic test game in a folder of the
// test's own, an X server of the test's own (Xvfb on a free display) with
// screenshots, keys and the close request, and the test program that
// presses a virtual pad.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stb_image_write.h"
#include "synthetic_game.h"
#include "x_server.h"

extern char** environ;

namespace windowed_test {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The programs started on each display. An X server that goes ends its
// programs first: one that loses its display exits while its threads still
// draw, and the validation layer, torn down under them, then reports
// nonsense.
struct DisplayClients {
    std::mutex mutex;
    std::multimap<std::string, pid_t> pids;
};
inline DisplayClients& display_clients() {
    static DisplayClients clients;
    return clients;
}

inline pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const fs::path& cwd,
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
    // The program starts as a session would start it: the signals a test
    // sends take their default action and none is blocked, whatever this
    // process was started with (a background job ignores SIGINT and SIGQUIT,
    // and exec keeps that).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&defaults, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, a[0].c_str(), &actions, &attr, argv.data(), envp.data());
    fs::current_path(before);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (const auto display = env.find("DISPLAY"); display != env.end()) {
        DisplayClients& clients = display_clients();
        const std::lock_guard lock(clients.mutex);
        clients.pids.emplace(display->second, pid);
    }
    return pid;
}

inline int wait_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The process's exit status (128 + the signal for a signal's end) once it
// ends within the time; -1 while it runs.
inline int exit_status_within(pid_t pid, std::chrono::milliseconds within) {
    for (auto deadline = std::chrono::steady_clock::now() + within;; std::this_thread::sleep_for(50ms)) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (std::chrono::steady_clock::now() >= deadline) return -1;
    }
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
        open(":" + number);
    }
    // Xorg's dummy driver instead, its screen in the first of the modes
    // ("WIDTHxHEIGHT"), which resize_screen switches between.
    XServer(const fs::path& dir, const std::vector<std::string>& modes, int virtual_width = 0) {
        xorg_ = std::make_unique<rhi_test::XorgServer>();
        if (xorg_->start(dir, modes, error_, virtual_width)) open(xorg_->display);
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        end_clients();
        window_manager_.reset();
        xorg_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            wait_status(pid_);
        }
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    // Why the server is not there.
    const std::string& error() const { return error_; }

    // openbox on the display, once it manages the screen.
    bool start_window_manager(std::string& error) {
        window_manager_ = std::make_unique<rhi_test::WindowManager>();
        return window_manager_->start(name_, error);
    }
    // Xorg's screen in another of its modes, through xrandr.
    bool resize_screen(const std::string& mode) { return xorg_ != nullptr && xorg_->resize(mode); }
    // A second monitor in the mode right of the first (Xorg's only).
    bool add_monitor_right(const std::string& mode) { return xorg_ != nullptr && xorg_->addMonitorRight(mode); }
    // The same on the side ("--left-of", "--right-of").
    bool add_monitor(const std::string& mode, const std::string& side) {
        return xorg_ != nullptr && xorg_->addMonitor(mode, side);
    }
    // Both monitors changed at once, the second right of the first.
    bool arrange_monitors(const std::string& first, const std::string& second) {
        return xorg_ != nullptr && xorg_->arrange(first, second);
    }
    // A monitor that goes: the output ("DUMMY0", "DUMMY1") turned off.
    bool turn_off(const std::string& output) { return xorg_ != nullptr && xorg_->turnOff(output); }
    // A monitor set on the screen without an event (Xorg's only).
    bool set_monitor(const std::string& name, const std::string& geometry, const std::string& output) {
        return xorg_ != nullptr && xorg_->setMonitor(name, geometry, output);
    }
    // The window manager ended as a crash ends it: what it set on the root
    // and on the windows stays.
    void kill_window_manager() {
        if (window_manager_ == nullptr || window_manager_->pid <= 0) return;
        kill(window_manager_->pid, SIGKILL);
        waitpid(window_manager_->pid, nullptr, 0);
        window_manager_->pid = -1;
    }

private:
    void open(const std::string& name) {
        name_ = name;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) error_ = "the display " + name_ + " could not be opened";
        // Windows of the program may go while they are looked at.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }

    // Kills the programs on this display that still run and waits until
    // they have ended, leaving them to be reaped by their test.
    void end_clients() {
        if (name_.empty()) return;
        DisplayClients& clients = display_clients();
        const std::lock_guard lock(clients.mutex);
        const auto [first, last] = clients.pids.equal_range(name_);
        for (auto it = first; it != last; ++it) {
            siginfo_t info{};
            if (waitid(P_PID, id_t(it->second), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) continue;
            kill(it->second, SIGKILL);
            waitid(P_PID, id_t(it->second), &info, WEXITED | WNOWAIT);
        }
        clients.pids.erase(first, last);
    }

public:

    // The shown window whose title is the text, once the same one is found
    // twice in a row, within the time (a loaded machine starts slowly); 0
    // for none.
    Window wait_for(const std::string& title, std::chrono::milliseconds within = 300s) {
        Window last = 0;
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
            std::this_thread::sleep_for(100ms);
            Window w = find_below(DefaultRootWindow(display_), title);
            XWindowAttributes a{};
            if (w == 0 || XGetWindowAttributes(display_, w, &a) == 0 || a.map_state != IsViewable) continue;
            if (w == last) return w;
            last = w;
        }
        return 0;
    }

    // A screenshot of the window with the title. A window can go while it
    // is taken (SDL replaces a window it first made without the support a
    // later call needs), so the window is looked up again until one is
    // taken within the time.
    bool screenshot(const std::string& title, rhi_test::Screenshot& shot, std::string& error,
                    std::chrono::milliseconds within = 300s) {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
            const Window w = find_below(DefaultRootWindow(display_), title);
            XWindowAttributes a{};
            if (w != 0 && XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable &&
                rhi_test::screenshotWindow(name_, w, shot, error)) {
                return true;
            }
            if (w == 0) error = "no window titled \"" + title + "\"";
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The keyboard focus to the window: without it the program takes no
    // keys, nor a pad's unless background input is on.
    void focus(Window w) {
        XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
    }

    // A key pressed and released through the test extension, to the window
    // given the keyboard focus.
    void key(Window w, KeySym symbol) {
        focus(w);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

    // The pointer to the point of the window, through the test extension.
    void pointer(Window w, int px, int py) {
        Window child;
        int rx = 0, ry = 0;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), px, py, &rx, &ry, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
        XSync(display_, False);
    }
    // A pointer button pressed or released: 1 left, 3 right, 4 and 5 the
    // wheel up and down.
    void button(unsigned number, bool down) {
        XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
        XSync(display_, False);
    }
    // A click of the left button at the point of the window, the pointer
    // left there.
    void click(Window w, int px, int py) {
        pointer(w, px, py);
        std::this_thread::sleep_for(100ms);
        button(1, true);
        button(1, false);
    }

    Window find(const std::string& title) { return find_below(DefaultRootWindow(display_), title); }

    // What the screen shows where the shown window is (inside the screen),
    // read from the root window. Not xwd -root: it composes its picture
    // window by window where a window's visual is not the root's (GTK's
    // are not), and draws such a window stacked over another black.
    bool screen_area(Window w, rhi_test::Screenshot& shot) {
        const Window root = DefaultRootWindow(display_);
        XWindowAttributes a{};
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes(display_, w, &a) == 0 || a.map_state != IsViewable ||
            !XTranslateCoordinates(display_, w, root, 0, 0, &x, &y, &child))
            return false;
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + a.width, DisplayWidth(display_, DefaultScreen(display_)));
        const int y1 = std::min(y + a.height, DisplayHeight(display_, DefaultScreen(display_)));
        if (x1 <= x0 || y1 <= y0) return false;
        XImage* image = XGetImage(display_, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            return uint8_t((pixel & mask) >> __builtin_ctzl(mask));
        };
        shot.width = uint32_t(x1 - x0);
        shot.height = uint32_t(y1 - y0);
        shot.rgb.resize(size_t(shot.width) * shot.height * 3);
        for (uint32_t row = 0; row < shot.height; ++row) {
            for (uint32_t column = 0; column < shot.width; ++column) {
                const unsigned long p = XGetPixel(image, int(column), int(row));
                uint8_t* out = &shot.rgb[(size_t(row) * shot.width + column) * 3];
                out[0] = channel(p, image->red_mask);
                out[1] = channel(p, image->green_mask);
                out[2] = channel(p, image->blue_mask);
            }
        }
        XDestroyImage(image);
        return true;
    }

    // The window manager's close request.
    void request_close(Window w) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = w;
        close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &close);
        XFlush(display_);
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
    std::string error_ = "Xvfb did not start";
    std::unique_ptr<rhi_test::XorgServer> xorg_;
    std::unique_ptr<rhi_test::WindowManager> window_manager_;
};

// The light and the dark pixels of a shot: a GTK box is mostly light,
// its text dark.
struct LightAndDark {
    size_t light = 0, dark = 0;
};
inline LightAndDark light_and_dark(const rhi_test::Screenshot& seen) {
    LightAndDark n;
    for (uint32_t y = 0; y < seen.height; y++) {
        for (uint32_t column = 0; column < seen.width; column++) {
            const uint8_t* p = seen.at(column, y);
            n.light += p[0] > 200 && p[1] > 200 && p[2] > 200;
            n.dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
        }
    }
    return n;
}

// A GTK message box as it is seen: light, with dark text, its middle at
// the middle of the 1920 x 1080 screen.
inline void expect_a_message_box(XServer& x, Window box, const rhi_test::Screenshot& seen) {
    const auto [light, dark] = light_and_dark(seen);
    EXPECT_GT(light, size_t(seen.width) * seen.height / 2);
    EXPECT_GT(dark, 200u);
    XWindowAttributes a{};
    XGetWindowAttributes(x.display(), box, &a);
    int left = 0, top = 0;
    Window child = 0;
    XTranslateCoordinates(x.display(), box, DefaultRootWindow(x.display()), 0, 0, &left, &top, &child);
    EXPECT_NEAR(left + a.width / 2, 1920 / 2, 40);
    EXPECT_NEAR(top + a.height / 2, 1080 / 2, 40);
}

// A shot of the window once two in a row agree, and differ from the shot
// given, within the time.
inline rhi_test::Screenshot steady(XServer& x, Window w, const rhi_test::Screenshot* unlike, const std::string& what,
                                   std::chrono::seconds within) {
    rhi_test::Screenshot last, shot;
    std::string error;
    for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
        if (!rhi_test::screenshotWindow(x.name(), w, shot, error)) continue;
        const bool same = !last.rgb.empty() && last.rgb == shot.rgb;
        if (same && (unlike == nullptr || unlike->rgb != shot.rgb)) return shot;
        last = shot;
    }
    ADD_FAILURE() << "waited " << within.count() << " s for " << what << " to settle";
    return shot;
}

// Ctrl+A to the window: a GTK entry with the focus selects its text whole,
// and GTK makes it the primary selection.
inline void select_all(XServer& x, Window w) {
    Display* d = x.display();
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L), a = XKeysymToKeycode(d, XK_a);
    x.focus(w);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XTestFakeKeyEvent(d, a, False, CurrentTime);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
}

// The text selected in the display's programs (the primary selection), as
// its owner gives it within the time; empty when none is given.
inline std::string selected_text(XServer& x, std::chrono::seconds within) {
    Display* d = x.display();
    const Window me = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), into = XInternAtom(d, "ZRV_TEST_SELECTION", False);
    XConvertSelection(d, XA_PRIMARY, utf8, into, me, CurrentTime);
    XFlush(d);
    std::string text;
    XEvent e{};
    for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
        if (!XCheckTypedWindowEvent(d, me, SelectionNotify, &e)) continue;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (e.xselection.property != None &&
            XGetWindowProperty(d, me, into, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after, &bytes) ==
                Success &&
            bytes != nullptr) {
            text.assign(reinterpret_cast<const char*>(bytes), count);
        }
        if (bytes != nullptr) XFree(bytes);
        break;
    }
    XDestroyWindow(d, me);
    return text;
}

// Ctrl+A pressed again and again until the primary selection is good or
// the time is up; returns the text last selected. Under a window manager a
// click is held until the manager lets it through, and keys pressed right
// after it reach the window first: the click then undoes their selection.
inline std::string select_all_until(XServer& x, Window w, const std::function<bool(const std::string&)>& good,
                                    std::chrono::seconds within) {
    std::string text;
    for (auto deadline = std::chrono::steady_clock::now() + within;; std::this_thread::sleep_for(100ms)) {
        select_all(x, w);
        text = selected_text(x, within);
        if (good(text) || std::chrono::steady_clock::now() >= deadline) return text;
    }
}

constexpr const char* kTitle = "Steel Fist Saga PC";
constexpr const char* kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// Pixels that differ between two shots inside [x0, x1) x [y0, y1).
inline size_t changed(const rhi_test::Screenshot& a, const rhi_test::Screenshot& b, uint32_t x0, uint32_t y0, uint32_t x1,
               uint32_t y1) {
    size_t n = 0;
    for (uint32_t y = y0; y < std::min({y1, a.height, b.height}); y++) {
        for (uint32_t x = x0; x < std::min({x1, a.width, b.width}); x++) {
            n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
        }
    }
    return n;
}

// The running test's name for a file name (a parameterized test's holds a
// slash).
inline std::string test_name() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// With ZRV_KEEP_SCREENSHOTS naming a folder, the screenshots a test probes
// are written there as PNG files, named by the test and the probe.
inline void keep(const rhi_test::Screenshot& shot, const std::string& what) {
    const char* folder = std::getenv("ZRV_KEEP_SCREENSHOTS");
    if (folder == nullptr || shot.rgb.empty()) return;
    const std::string path = std::string(folder) + "/" + test_name() + "-" + what + ".png";
    stbi_write_png(path.c_str(), int(shot.width), int(shot.height), 3, shot.rgb.data(), int(shot.width) * 3);
}

class WindowedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_windowed_" + std::to_string(getpid()) + "_" + test_name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        exe_ = dir_ / "bin" / "game";
        fs::copy_file(SYNTHETIC_GAME_PATH, exe_);
        const std::vector<uint8_t> rom = synthetic::make_rom();
        std::ofstream(dir_ / "synthetic.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
        // The validation layer writes every error, warning and performance
        // note of the program's Vulkan use into a file of the test's own.
        std::ofstream(dir_ / "vk_layer_settings.txt")
            << "khronos_validation.report_flags = error,warn,perf\n"
            << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
            << "khronos_validation.log_filename = " << validation_log().string() << "\n";
    }
    // Any message of the validation layer fails the test.
    void TearDown() override {
        const std::string validation = read_text(validation_log());
        EXPECT_EQ(validation, "") << "the validation layer reported on the program's Vulkan use";
        fs::remove_all(dir_);
    }
    fs::path validation_log() const { return dir_ / "validation.txt"; }

    std::map<std::string, std::string> env(const std::map<std::string, std::string>& extra = {}) const {
        // Windows are drawn on lavapipe, under the validation layer.
        std::map<std::string, std::string> e = {{"XDG_DATA_HOME", (dir_ / "xdg").string()},
                                                {"SDL_AUDIODRIVER", "dummy"},
                                                {"VK_ICD_FILENAMES", kLavapipe},
                                                {"VK_DRIVER_FILES", kLavapipe},
                                                {"VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation"},
                                                {"VK_LAYER_SETTINGS_PATH", (dir_ / "vk_layer_settings.txt").string()}};
        e.insert(extra.begin(), extra.end());
        return e;
    }
    pid_t start(const std::vector<std::string>& args, const std::map<std::string, std::string>& e) {
        std::vector<std::string> a{exe_.string()};
        a.insert(a.end(), args.begin(), args.end());
        return spawn(a, e, dir_, file("stdout.txt"), file("stderr.txt"));
    }
    // A file of the program the helpers act on: its output ("stdout.txt",
    // "stderr.txt") or its pad's schedule ("pad").
    fs::path file(const std::string& name) const { return dir_ / (files_ + name); }
    fs::path data() const { return dir_ / "xdg" / "SteelFistPC"; }

    // Whether the standard output shows the text at or after the position,
    // within the time; at is where.
    bool wait_for_output(const std::string& text, size_t& at, std::chrono::seconds within = 300s) {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(20ms)) {
            const size_t found = read_text(file("stdout.txt")).find(text, at);
            if (found != std::string::npos) {
                at = found;
                return true;
            }
        }
        return false;
    }

    fs::path dir_, exe_;
    std::string files_;  // the start of the names of that program's files
};

// The test program that presses a virtual pad on its test's schedule
// (scheduled_pad.cpp), run with its schedule on a FIFO.
class PadProgram : public WindowedProgram {
protected:
    void SetUp() override {
        WindowedProgram::SetUp();
        // A schedule written to a program that has ended fails the test
        // rather than ending it.
        signal(SIGPIPE, SIG_IGN);
        fs::copy_file(PAD_GAME_PATH, exe_, fs::copy_options::overwrite_existing);
        ASSERT_EQ(mkfifo(file("pad").c_str(), 0600), 0);
    }
    void TearDown() override {
        if (pad_ >= 0) close(pad_);
        if (game_ > 0 && waitpid(game_, nullptr, WNOHANG) == 0) {
            kill(game_, SIGKILL);
            waitpid(game_, nullptr, 0);
        }
        WindowedProgram::TearDown();
    }

    // The program on the display, once it reads its schedule (within the
    // time).
    void start_with_pad(const std::vector<std::string>& args, const XServer& x, std::chrono::seconds within = 300s) {
        game_ = start(args, env({{"DISPLAY", x.name()}, {"SCHEDULED_PAD_FIFO", file("pad").string()}}));
        ASSERT_GT(game_, 0);
        // The program's reader opens its end once it runs.
        for (auto deadline = std::chrono::steady_clock::now() + within;
             pad_ < 0 && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
            pad_ = open(file("pad").c_str(), O_WRONLY | O_NONBLOCK);
        }
        ASSERT_GE(pad_, 0) << "the program never read its pad's schedule";
        fcntl(pad_, F_SETFL, 0);
    }

    // A command to the pad, once the program reports it done.
    void pad(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(write(pad_, line.data(), line.size()), ssize_t(line.size()));
        const std::string done = "[pad] " + command + "\n";
        ASSERT_TRUE(wait_for_output("[pad] ", pad_reports_)) << "the pad never did " << command;
        const std::string out = read_text(file("stdout.txt"));
        EXPECT_EQ(out.compare(pad_reports_, done.size(), done), 0) << out.substr(pad_reports_, out.find('\n', pad_reports_) - pad_reports_);
        pad_reports_++;
    }

    // What the pad's command reports on its line ("values", "prompt").
    std::string reported(const std::string& command) {
        pad(command);
        const std::string out = read_text(file("stdout.txt"));
        const std::string head = "[" + command + "] ";
        const size_t at = out.rfind(head);
        return at == std::string::npos ? "" : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
    }
    // Once the program holds a change the pad's "values" did not show.
    void wait_for_change(const std::string& before) {
        std::string now;
        for (auto deadline = std::chrono::steady_clock::now() + 300s;
             (now = reported("values")) == before && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(100ms);
        ASSERT_NE(now, before) << "the program never held the change";
    }

    // The settings' state as the program reports it: "no page" while they
    // are closed, "tab <index>" while open.
    std::string settings() {
        pad("texts");
        const std::string out = read_text(file("stdout.txt"));
        const size_t at = out.rfind("[texts] ");
        if (at == std::string::npos) return "";
        const std::string line = out.substr(at + 8, out.find('\n', at) - at - 8);
        if (line == "no page") return line;
        const size_t tab = line.find(" tab ");
        return tab == std::string::npos ? line : line.substr(tab + 1, line.find(':') - tab - 1);
    }
    // Whether the settings reach the state within the time.
    bool wait_settings(const std::string& state, std::chrono::seconds within = 300s) {
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(200ms)) {
            if (settings() == state) return true;
        }
        return false;
    }

    // The program's exit status once it ends within the time; -1 when it
    // does not.
    int wait_for_exit(std::chrono::seconds within = 300s) {
        const int status = exit_status_within(game_, within);
        if (status >= 0) game_ = -1;
        return status;
    }

    pid_t game_ = -1;
    int pad_ = -1;
    size_t pad_reports_ = 0;
};

// The pad program probed in screenshots of its window.
class ShotProgram : public PadProgram {
protected:
    // The build's assets beside the program, all but the one named skip.
    void link_assets(const std::string& skip = "") {
        const fs::path assets = dir_ / "bin" / "assets";
        fs::create_directories(assets);
        for (const auto& entry : fs::directory_iterator(ZRV_TEST_ASSETS))
            if (entry.path().filename() != skip) fs::create_symlink(entry.path(), assets / entry.path().filename());
    }

    // Screenshots until the probe finds nothing wrong (it returns what is
    // wrong) within the time; the last one is kept in shot.
    void wait_for_shot(const std::string& what, const std::function<std::string(const rhi_test::Screenshot&)>& probe,
                       std::chrono::seconds within = 300s) {
        std::string fault, error;
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            if (!x_->screenshot(title_, shot, error)) {
                fault = error;
                continue;
            }
            fault = probe(shot);
            if (fault.empty()) break;
        }
        keep(shot, std::to_string(++shots_) + "-" + what);
        ASSERT_EQ(fault, "") << what << "\n" << read_text(file("stderr.txt"));
    }

    // The program on an X server of its own, the pointer away from where
    // the window opens (it hovers nothing), its window shown (each within
    // the time).
    void start_shown(XServer& x, const std::vector<std::string>& args, const std::string& title,
                     std::chrono::seconds within = 300s) {
        x_ = &x;
        XWarpPointer(x.display(), 0, DefaultRootWindow(x.display()), 0, 0, 0, 0, 2, 2);
        XSync(x.display(), False);
        ASSERT_NO_FATAL_FAILURE(start_with_pad(args, x, within));
        title_ = title;
        ASSERT_NE(x.wait_for(title_, within), 0u) << "waited " << within.count() << " s for the window \"" << title_
                                                  << "\"\n" << read_text(file("stderr.txt"));
    }
    // The same without a stored ROM: the window's title says so.
    void start_without_rom(XServer& x) {
        start_shown(x, {},
                    std::string(kTitle) + " - No ROM is stored in " + data().string() +
                        ": choose Load ROM, or start with --rom <file>.");
    }

    // A click of the left button at the point of the window, the pointer
    // left there.
    void click_at(Window w, int px, int py) { x_->click(w, px, py); }
    // Keys pressed one after another to the window.
    void keys(Window w, std::initializer_list<KeySym> list) {
        for (KeySym k : list) {
            x_->key(w, k);
            std::this_thread::sleep_for(100ms);
        }
    }

    // The helpers act on one program at a time. A test that runs another
    // one beside it keeps that one's state here, its files named from
    // files; switch_program trades it for the state the helpers act on.
    struct OtherProgram {
        std::string files;
        XServer* x = nullptr;
        std::string title;
        pid_t game = -1;
        int pad = -1;
        size_t pad_reports = 0;
    };
    void switch_program(OtherProgram& other) {
        std::swap(files_, other.files);
        std::swap(x_, other.x);
        std::swap(title_, other.title);
        std::swap(game_, other.game);
        std::swap(pad_, other.pad);
        std::swap(pad_reports_, other.pad_reports);
    }

    XServer* x_ = nullptr;
    std::string title_;
    int shots_ = 0;
    rhi_test::Screenshot shot;
};

// The launcher's entries: light text in a column in the lower middle.
inline std::string launcher_entries_fault(const rhi_test::Screenshot& s) {
    size_t text = 0;
    for (uint32_t y = s.height * 45 / 100; y < s.height * 80 / 100; y++)
        for (uint32_t x = s.width * 35 / 100; x < s.width * 65 / 100; x++) text += s.at(x, y)[0] > 150;
    return text > 500 ? "" : "no launcher entries";
}

}  // namespace windowed_test
