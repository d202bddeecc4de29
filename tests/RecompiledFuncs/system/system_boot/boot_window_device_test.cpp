// The boot program's renderer in its window draws each frame the game hands
// over once, with a sound device (a PulseAudio server's null sink) and with
// none (an audio driver that does not exist): the display lists of the
// graphics trace, counted against the game's frames, come to the same share
// of them. The game starts an audio task every retrace, device or none, and
// each has the running graphics task give way: a task drawn again after it
// gave way would show as more lists than frames.
#include <signal.h>

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "boot_report.h"
#include "game_image.h"
#include "pulse_server.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// The longest the window's game may take to hand over the frames counted:
// its start and its renderer's pipelines take up to 20 s on a busy machine,
// and longer under the sanitizers.
constexpr auto kPatience = std::chrono::seconds(420);

// The game's frames a run counts; the game hands over 15 to 40 a second
// on lavapipe, most of which give way to an audio task while drawn.
constexpr unsigned kFrames = 150;

// The renderer's display lists and the game's frames over a stretch of a
// run: from the game's report after the renderer's second graphics report
// with lists (its start, pipelines and all, is over then) to the first
// report of the game at which the stretch holds the frames counted. The
// graphics report counts the lists of the second before it and the game
// reports once a second too, each end of the stretch at a graphics report
// and the game's next one, so the lists and the frames are counted over
// seconds of the same length, shifted alike at both ends.
struct Count {
    unsigned frames = 0, lists = 0;
};

// The stretch of the output; none while it does not hold the frames.
std::optional<Count> count(const std::string& out) {
    std::optional<Count> first;
    unsigned lists = 0, reports = 0;
    bool reported = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        unsigned vi = 0, n = 0;
        if (std::sscanf(line.c_str(), "[gfx] VI %u: %u DLs", &vi, &n) == 2) {
            lists += n;
            reports += lists > 0;
            reported = true;
            continue;
        }
        const std::vector<boot_report::Second> second = boot_report::seconds(line);
        if (second.empty() || !reported || reports < 2) continue;
        reported = false;
        const Count at{second.front().frames, lists};
        if (!first) {
            first = at;
        } else if (at.frames >= first->frames + kFrames) {
            return Count{at.frames - first->frames, at.lists - first->lists};
        }
    }
    return std::nullopt;
}

// One run of the game: its folder, program and count.
struct GameRun {
    fs::path dir;
    pid_t pid = -1;
    std::optional<Count> counted;
    std::string out() const { return read_text(dir / "stdout.txt"); }
    std::string errors() const { return read_text(dir / "stderr.txt"); }
};

class BootWindowDevice : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        link_assets();
    }
    void TearDown() override {
        for (GameRun* r : {&device_, &none_}) end(*r);
        ShotProgram::TearDown();
    }

    // The game on the display with the graphics trace, in a folder of its
    // own; it runs until the test ends it.
    void start_game(GameRun& r, const std::string& name, XServer& x, const std::map<std::string, std::string>& extra) {
        r.dir = dir_ / name;
        fs::create_directories(r.dir);
        game_image::write_rom(r.dir / "game.z64");
        std::map<std::string, std::string> e = env({{"DISPLAY", x.name()},
                                                    {"ZRV_INPUT_SCRIPT", "0-1:P2"},
                                                    {"ZRV_TRACE_GFX", "1"},
                                                    {"XDG_DATA_HOME", (r.dir / "xdg").string()}});
        for (const auto& [k, v] : extra) e[k] = v;
        r.pid = spawn({exe_.string(), "--rom", "game.z64", "--seconds", "3600"}, e, r.dir, r.dir / "stdout.txt",
                      r.dir / "stderr.txt");
        ASSERT_GT(r.pid, 0);
    }

    // Both runs' counts, each program ended once it has one.
    void wait_for_counts() {
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             (device_.pid > 0 || none_.pid > 0) && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            for (GameRun* r : {&device_, &none_}) {
                if (r->pid <= 0) continue;
                r->counted = count(r->out());
                int raw = 0;
                if (r->counted) {
                    end(*r);
                } else if (waitpid(r->pid, &raw, WNOHANG) == r->pid) {
                    r->pid = -1;
                    ADD_FAILURE() << "the program ended, status " << raw << "\n" << r->errors();
                }
            }
        }
        for (GameRun* r : {&device_, &none_}) {
            end(*r);
            EXPECT_TRUE(r->counted) << "the game handed over too few frames within the time\n"
                                    << r->out() << r->errors();
        }
    }

    static void end(GameRun& r) {
        if (r.pid > 0) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, nullptr, 0);
            r.pid = -1;
        }
    }

    GameRun device_, none_;
};

// Both runs go at once, so that a busy machine slows them alike.
TEST_F(BootWindowDevice, TheRendererDrawsEachFrameOnceWithAndWithoutASoundDevice) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    pulse_test::PulseServer pulse(dir_ / "pulse");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    std::map<std::string, std::string> with_device = pulse.client_env();
    with_device["SDL_AUDIODRIVER"] = "pulseaudio";
    ASSERT_NO_FATAL_FAILURE(start_game(device_, "device", x, with_device));
    ASSERT_NO_FATAL_FAILURE(start_game(none_, "none", x, {{"SDL_AUDIODRIVER", "nosuch"}}));
    ASSERT_NO_FATAL_FAILURE(wait_for_counts());
    ASSERT_TRUE(device_.counted && none_.counted);
    EXPECT_EQ(device_.errors().find("No sound device"), std::string::npos) << device_.errors();
    EXPECT_NE(none_.errors().find("No sound device could be opened"), std::string::npos) << none_.errors();

    const Count& device = *device_.counted;
    const Count& none = *none_.counted;
    std::printf("[test] with a device: %u lists for %u frames; without: %u for %u\n", device.lists, device.frames,
                none.lists, none.frames);
    // The renderer draws no more lists than the game hands over (frames it
    // replaced while they waited are not drawn at all). The two counts'
    // seconds are the renderer's and the game's, which a busy machine puts
    // a few frames apart at each end; a task drawn again after it gave way
    // adds a third and more.
    const auto most = [](unsigned frames) { return frames + frames / 20 + 2; };
    EXPECT_LE(device.lists, most(device.frames)) << "with a device";
    EXPECT_LE(none.lists, most(none.frames)) << "without a device";
    // The share drawn (two thirds or so on lavapipe) varies by a tenth
    // between runs as the renderer keeps up; a task drawn twice after it
    // gave way would add about half of it.
    EXPECT_NEAR(double(device.lists) / device.frames, double(none.lists) / none.frames, 0.2);
}

}  // namespace
