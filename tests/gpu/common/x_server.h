// An X server of the test's own (Xvfb, or Xorg's dummy driver, whose screen
// xrandr can resize), a window manager (openbox) on it, and what the window
// tests need around them: programs found on the PATH and run with an
// argument vector, and XWD screenshots read as RGB rows.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace rhi_test {

// The program on the PATH, or empty.
inline std::string findProgram(const char *name) {
    const char *path = getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos) end = paths.size();
        std::string candidate = paths.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Runs a program with an argument vector, standard output and error to
// /dev/null; returns its exit status or -1.
inline pid_t spawn(const std::vector<std::string> &arguments, posix_spawn_file_actions_t *actions) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

inline int run(const std::vector<std::string> &arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a program prints on its standard output, read through a pipe (its
// errors go nowhere), and its exit status or -1. No file is made: a GTK
// chooser of a program under test may watch the temporary folder, and GLib
// leaks a little of each change it hears of there.
inline int outputBytesOf(const std::vector<std::string> &arguments, std::vector<uint8_t> &output) {
    output.clear();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t child = spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (child > 0) {
        uint8_t buffer[65536];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof(buffer))) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            output.insert(output.end(), buffer, buffer + n);
        }
    }
    close(ends[0]);
    if (child <= 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a program prints on its standard output; empty when it can't be run.
inline std::string outputOf(const std::vector<std::string> &arguments) {
    std::vector<uint8_t> output;
    outputBytesOf(arguments, output);
    return std::string(output.begin(), output.end());
}

// The display number a server started with -displayfd writes on the pipe,
// as ":N"; empty when none came within ten seconds.
inline std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd poller = {fd, POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&poller, 1, 10000) > 0) {
        char buffer[16];
        ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) break;
        number.append(buffer, size_t(n));
    }
    close(fd);
    if (number.find('\n') == std::string::npos) return {};
    return ":" + number.substr(0, number.find('\n'));
}

inline void endProcess(pid_t &pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// A server started with the arguments and "-displayfd", its standard
// error to the file (or nowhere); display is the number it reports, empty
// when it reports none.
inline pid_t spawnServer(std::vector<std::string> arguments, const std::string &errors, std::string &display) {
    int fds[2];
    display.clear();
    if (pipe(fds) != 0) {
        return -1;
    }
    arguments.push_back("-displayfd");
    arguments.push_back(std::to_string(fds[1]));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (pid > 0) {
        display = readDisplayNumber(fds[0]);
    } else {
        close(fds[0]);
    }
    return pid;
}

// An Xvfb server on a display number it picks itself.
struct XServer {
    pid_t pid = -1;
    std::string display;

    // screen: width x height x depth of the server's one screen.
    bool start(const std::string &program, std::string &error, const std::string &screen = "640x480x24") {
        pid = spawnServer({program, "-screen", "0", screen, "-nolisten", "tcp"}, "", display);
        if (display.empty()) {
            error = "Xvfb did not report a display number";
            return false;
        }
        return true;
    }

    ~XServer() { endProcess(pid); }
};

// Xorg with the dummy video driver on a display number it picks itself,
// configured by a file of the test's own in the folder: one screen whose
// modes (each "WIDTHxHEIGHT", the first the starting one) xrandr switches
// between. The server runs as the test's own process.
struct XorgServer {
    pid_t pid = -1;
    std::string display;

    // virtualWidth: the screen's widest, for monitors side by side.
    bool start(const std::filesystem::path &folder, const std::vector<std::string> &modes, std::string &error,
               int virtualWidth = 0) {
        const std::string program = findProgram("Xorg");
        if (program.empty() || modes.empty()) {
            error = "Xorg is not installed (packages xserver-xorg-core, xserver-xorg-video-dummy)";
            return false;
        }
        int width = 0, height = 0;
        std::string names;
        for (const std::string &mode : modes) {
            int w = 0, h = 0;
            if (sscanf(mode.c_str(), "%dx%d", &w, &h) != 2) {
                error = "a mode is WIDTHxHEIGHT: " + mode;
                return false;
            }
            width = std::max(width, w);
            height = std::max(height, h);
            names += " \"" + mode + "\"";
        }
        width = std::max(width, virtualWidth);
        const std::filesystem::path config = folder / "xorg.conf";
        std::ofstream(config) << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
                              << "  VideoRam " << (width * height * 4 / 1024 + 4096) << "\nEndSection\n"
                              << "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0 - 1000.0\n"
                              << "  VertRefresh 5.0 - 200.0\nEndSection\n"
                              << "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
                              << "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
                              << "    Depth 24\n    Modes" << names << "\n    Virtual " << width << " " << height
                              << "\n  EndSubSection\nEndSection\n"
                              << "Section \"ServerFlags\"\n  Option \"AutoAddDevices\" \"false\"\n"
                              << "  Option \"DontVTSwitch\" \"true\"\nEndSection\n";
        pid = spawnServer({program, "-config", config.string(), "-configdir", (folder / "xorg.conf.d").string(),
                           "-logfile", (folder / "xorg.log").string(), "-nolisten", "tcp", "-noreset", "-novtswitch",
                           "-sharevts"},
                          (folder / "xorg.err").string(), display);
        if (display.empty()) {
            error = "Xorg did not report a display number (see xorg.log)";
            return false;
        }
        return true;
    }

    // The screen switched to another of its modes, through xrandr.
    bool resize(const std::string &mode) const {
        const std::string xrandr = findProgram("xrandr");
        return !xrandr.empty() && run({xrandr, "-display", display, "-s", mode}) == 0;
    }

    // A second monitor in one of the screen's modes right of the first
    // (the dummy driver's outputs DUMMY0 and DUMMY1), through xrandr, once
    // the server reports it.
    bool addMonitorRight(const std::string &mode) const { return addMonitor(mode, "--right-of"); }
    // The same on the side ("--left-of", "--right-of"); a mode the dummy
    // driver lacks (1366x768) is made first.
    bool addMonitor(const std::string &mode, const std::string &side) const {
        const std::string xrandr = findProgram("xrandr");
        if (xrandr.empty() || !addSecondMode(xrandr, mode) ||
            run({xrandr, "-display", display, "--output", "DUMMY1", "--mode", mode, side, "DUMMY0"}) != 0) {
            return false;
        }
        const std::string shown = "DUMMY1 connected " + mode + "+";
        return waitForXrandr({xrandr, "-display", display}, [&](const std::string &text) {
            return text.find(shown) != std::string::npos;
        });
    }
    // Both monitors changed: the first (DUMMY0) in one of the screen's
    // modes, the second right of it, once the server reports them. As a
    // layout tool may do it, the second changes its mode where it is, then
    // the first its mode while the second only moves.
    bool arrange(const std::string &first, const std::string &second) const {
        const std::string xrandr = findProgram("xrandr");
        int width = 0, height = 0;
        if (xrandr.empty() || sscanf(first.c_str(), "%dx%d", &width, &height) != 2 || !addSecondMode(xrandr, second) ||
            run({xrandr, "-display", display, "--output", "DUMMY1", "--mode", second, "--right-of", "DUMMY0"}) != 0 ||
            run({xrandr, "-display", display, "--output", "DUMMY0", "--mode", first, "--output", "DUMMY1", "--pos",
                 std::to_string(width) + "x0"}) != 0) {
            return false;
        }
        const std::string left = " " + first + "+0+0", right = "DUMMY1 connected " + second + "+" +
                                                             std::to_string(width) + "+0";
        return waitForXrandr({xrandr, "-display", display}, [&](const std::string &text) {
            return text.find(left) != std::string::npos && text.find(right) != std::string::npos;
        });
    }
    // The output turned off ("DUMMY0", "DUMMY1"), as a monitor that goes,
    // once the server reports it.
    bool turnOff(const std::string &output) const {
        const std::string xrandr = findProgram("xrandr");
        const std::string listed = " " + output + "\n";
        return !xrandr.empty() && run({xrandr, "-display", display, "--output", output, "--off"}) == 0 &&
               waitForXrandr({xrandr, "-display", display, "--listmonitors"}, [&](const std::string &text) {
                   return text.find(listed) == std::string::npos;
               });
    }

    // A monitor of RandR 1.5's own (xrandr --setmonitor, which sends no
    // screen-change event): its name, its geometry "W/MMWxH/MMH+X+Y" and the
    // output it shows or "none"; once the server lists it.
    bool setMonitor(const std::string &name, const std::string &geometry, const std::string &output) const {
        const std::string xrandr = findProgram("xrandr");
        const std::string listed = name + " ";
        return !xrandr.empty() && run({xrandr, "-display", display, "--setmonitor", name, geometry, output}) == 0 &&
               waitForXrandr({xrandr, "-display", display, "--listmonitors"}, [&](const std::string &text) {
                   return text.find(listed) != std::string::npos;
               });
    }

    ~XorgServer() { endProcess(pid); }

private:
    // The mode on the second output; one the dummy driver lacks (1366x768)
    // is made first.
    bool addSecondMode(const std::string &xrandr, const std::string &mode) const {
        int width = 0, height = 0;
        if (sscanf(mode.c_str(), "%dx%d", &width, &height) != 2) return false;
        // A mode added before stays; the --output that follows tells.
        if (run({xrandr, "-display", display, "--addmode", "DUMMY1", mode}) != 0) {
            // 60 Hz with short blanking, inside the dummy monitor's ranges.
            const int htotal = width + 160, vtotal = height + 30;
            const std::string clock = std::to_string(double(htotal) * vtotal * 60 / 1e6);
            run({xrandr, "-display", display, "--newmode", mode, clock, std::to_string(width),
                 std::to_string(width + 48), std::to_string(width + 80), std::to_string(htotal),
                 std::to_string(height), std::to_string(height + 3), std::to_string(height + 8),
                 std::to_string(vtotal)});
            run({xrandr, "-display", display, "--addmode", "DUMMY1", mode});
        }
        return true;
    }

    // Whether what xrandr prints comes to hold within 20 seconds.
    template <typename Holds>
    static bool waitForXrandr(const std::vector<std::string> &arguments, const Holds &holds) {
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            if (holds(outputOf(arguments))) return true;
        }
        return false;
    }
};

// openbox on the display, once it has taken the screen (it names its
// check window on the root window); its settings are those of the system.
struct WindowManager {
    pid_t pid = -1;

    bool start(const std::string &display, std::string &error, std::chrono::seconds within = std::chrono::seconds(20)) {
        const std::string program = findProgram("openbox");
        if (program.empty()) {
            error = "openbox is not installed (package openbox)";
            return false;
        }
        std::vector<std::string> environment;
        for (char **e = environ; *e != nullptr; ++e)
            if (strncmp(*e, "DISPLAY=", 8) != 0) environment.emplace_back(*e);
        environment.push_back("DISPLAY=" + display);
        std::vector<char *> envp;
        for (std::string &entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = {program, "--sm-disable"};
        std::vector<char *> argv;
        for (std::string &argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int status = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (status != 0) {
            pid = -1;
            error = "openbox could not be started";
            return false;
        }
        const std::string xprop = findProgram("xprop");
        for (auto deadline = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            if (xprop.empty()) {
                error = "xprop is not installed (package x11-utils)";
                return false;
            }
            if (supportingCheckSet(xprop, display)) {
                return true;
            }
        }
        error = "openbox did not take the screen";
        return false;
    }

    ~WindowManager() { endProcess(pid); }

private:
    static bool supportingCheckSet(const std::string &xprop, const std::string &display) {
        return outputOf({xprop, "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
               std::string::npos;
    }
};

// An XWD file of a window in ZPixmap form (32 or 24 bits a pixel), as RGB
// rows.
struct Screenshot {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t *at(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline bool readXwd(const std::vector<uint8_t> &bytes, Screenshot &shot, std::string &error) {
    auto word = [&](size_t index) {
        const uint8_t *p = &bytes[index * 4];
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    if (bytes.size() < 100) {
        error = "XWD file too short";
        return false;
    }
    const uint32_t headerSize = word(0), format = word(2), byteOrder = word(7), bitsPerPixel = word(11);
    const uint32_t bytesPerLine = word(12), redMask = word(14), greenMask = word(15), blueMask = word(16);
    const uint32_t colors = word(19);
    shot.width = word(4);
    shot.height = word(5);
    // The server may pack a depth-24 image in three bytes a pixel.
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
        error = "unexpected XWD format " + std::to_string(format) + " with " + std::to_string(bitsPerPixel) + " bits";
        return false;
    }
    const size_t data = headerSize + size_t(colors) * 12;
    if (bytes.size() < data + size_t(bytesPerLine) * shot.height) {
        error = "XWD file truncated";
        return false;
    }
    auto channel = [](uint32_t pixel, uint32_t mask) {
        return uint8_t((pixel & mask) >> __builtin_ctz(mask));
    };
    shot.rgb.resize(size_t(shot.width) * shot.height * 3);
    for (uint32_t y = 0; y < shot.height; y++) {
        for (uint32_t x = 0; x < shot.width; x++) {
            const uint32_t size = bitsPerPixel / 8;
            const uint8_t *p = &bytes[data + size_t(y) * bytesPerLine + x * size];
            uint32_t pixel = 0;
            for (uint32_t i = 0; i < size; i++) {
                pixel |= uint32_t(p[byteOrder == 0 ? i : size - 1 - i]) << (8 * i);
            }
            uint8_t *out = &shot.rgb[(size_t(y) * shot.width + x) * 3];
            out[0] = channel(pixel, redMask);
            out[1] = channel(pixel, greenMask);
            out[2] = channel(pixel, blueMask);
        }
    }
    return true;
}

// An xwd screenshot of one window of the display, read from xwd's output.
inline bool screenshotWindow(const std::string &display, uint64_t window, Screenshot &shot, std::string &error) {
    char id[32];
    snprintf(id, sizeof(id), "0x%llx", static_cast<unsigned long long>(window));
    const std::string xwd = findProgram("xwd");
    if (xwd.empty()) {
        error = "xwd is not installed (package x11-apps)";
        return false;
    }
    std::vector<uint8_t> bytes;
    const int status = outputBytesOf({xwd, "-display", display, "-id", id, "-silent"}, bytes);
    if (status != 0) {
        error = "xwd status " + std::to_string(status);
        return false;
    }
    return readXwd(bytes, shot, error);
}

}  // namespace rhi_test
