// The boot program's sound in its window, played through a PulseAudio
// server of the test's own (a null sink): the output's queue, as the audio
// trace reports it once a second, stays within about 100 ms of sound from
// the first report on, although the server takes nothing in the stream's
// first second; the first fight's opening tone reaches the dump. Each test
// waits for the state it checks, however slowly the game comes up.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "boot_report.h"
#include "game_image.h"
#include "pulse_server.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

// The longest the window's game may take to reach what a test waits for:
// its start and its renderer's pipelines take up to 20 s on a busy machine,
// and longer under the sanitizers.
constexpr auto kPatience = std::chrono::seconds(420);

// The sound frames of a dump (16-bit stereo, 44-byte header) with a sample
// that is not 0.
size_t sounding_frames(const std::string& wav) {
    size_t n = 0;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
        n += wav[at] != 0 || wav[at + 1] != 0 || wav[at + 2] != 0 || wav[at + 3] != 0;
    }
    return n;
}

// The retrace of the game's first report line with a fighter, or 0 before.
unsigned fight_retrace(const std::string& out) {
    for (const boot_report::Second& s : boot_report::seconds(out)) {
        if (s.fighter_x[0] != 0 || s.fighter_x[1] != 0) return s.retrace;
    }
    return 0;
}

// The game's latest retrace.
unsigned last_retrace(const std::string& out) {
    const std::vector<boot_report::Second> all = boot_report::seconds(out);
    return all.empty() ? 0 : all.back().retrace;
}

// The first fight's opening tone is two seconds of a wave at its start,
// alone in a run without demonstration arenas.
constexpr size_t kToneFrames = 22050 * 3 / 2;
// Retraces from the fight's first report after which the tone has been
// made (the game makes sound every retrace, 60 a second).
constexpr unsigned kToneMadeRetraces = 600;

// Whether a run has made the opening tone: its dump holds the whole tone,
// or its game has played the fight long enough past its start to have made
// it; `frames` gets the dump's sounding frames.
bool tone_made(const fs::path& dump, const fs::path& stdout_file, size_t& frames) {
    frames = sounding_frames(read_text(dump));
    const std::string out = read_text(stdout_file);
    const unsigned fight = fight_retrace(out);
    return frames >= kToneFrames || (fight != 0 && last_retrace(out) >= fight + kToneMadeRetraces);
}

// Kills and reaps a game that is still running; marks it gone.
void end_run(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// Ten games at once, or as many as the machine's free memory holds: a game
// takes up to about 0.6 GB, under AddressSanitizer up to 3.5 GB (ten of
// those on a 23 GB machine were killed by the kernel for want of memory).
size_t games_at_once() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr unsigned long long kGameKb = 4ull << 20;
#else
    constexpr unsigned long long kGameKb = 1ull << 20;
#endif
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    while (meminfo >> key >> kb && key != "MemAvailable:") {
        meminfo.ignore(64, '\n');
    }
    return key == "MemAvailable:" ? std::clamp<size_t>(size_t(kb / kGameKb), 2, 10) : 10;
}

class BootWindowSound : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        link_assets();
        game_image::write_rom(dir_ / "game.z64");
    }

    // The game on the display, its sound to the server; it runs until the
    // test ends it (the fixture does at the latest).
    void start_game(XServer& x, const pulse_test::PulseServer& pulse,
                    const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> e = env({{"DISPLAY", x.name()}, {"ZRV_INPUT_SCRIPT", "0-1:P2"}});
        for (const auto& [k, v] : pulse.client_env()) e[k] = v;
        e["SDL_AUDIODRIVER"] = "pulseaudio";
        for (const auto& [k, v] : extra) e[k] = v;
        game_ = start({"--rom", "game.z64", "--seconds", "3600"}, e);
        ASSERT_GT(game_, 0);
    }

    // Whether `done` holds within the patience; the program must run all
    // the while.
    bool wait_until(const std::function<bool()>& done) {
        for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(100ms)) {
            if (done()) return true;
            int raw = 0;
            if (waitpid(game_, &raw, WNOHANG) == game_) {
                game_ = -1;
                ADD_FAILURE() << "the program ended, status " << raw << "\n" << read_text(dir_ / "stderr.txt");
                return false;
            }
        }
        return false;
    }

    // The sounding frames of the dump once it holds the whole opening tone,
    // or once the game has played the fight long enough past its start to
    // have made it; the game is ended then.
    size_t wait_for_tone(const fs::path& dump) {
        size_t frames = 0;
        const bool came = wait_until([&] { return tone_made(dump, dir_ / "stdout.txt", frames); });
        end_run(game_);
        EXPECT_TRUE(came) << "no fight within the time\n" << read_text(dir_ / "stdout.txt");
        return frames;
    }
};

// The queued frames of every "[audio] queued" report.
std::vector<unsigned> queue_reports(const std::string& out) {
    std::vector<unsigned> all;
    const std::string head = "[audio] queued ";
    for (size_t p = out.find(head); p != std::string::npos; p = out.find(head, p + 1)) {
        unsigned frames = 0;
        if (std::sscanf(out.c_str() + p, "[audio] queued %u frames", &frames) == 1) all.push_back(frames);
    }
    return all;
}

// Before, the server's first second left a second of sound queued (some
// 22,000 frames at 22,050 Hz), which the game drained by about 1,000 frames
// a second.
TEST_F(BootWindowSound, TheQueueStaysWithinATenthOfASecondFromTheFirstSecondOn) {
    pulse_test::PulseServer pulse(dir_ / "pulse");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_NO_FATAL_FAILURE(start_game(x, pulse, {{"ZRV_TRACE_AUDIO", "1"}}));
    std::vector<unsigned> queued;
    const bool reported = wait_until([&] {
        queued = queue_reports(read_text(dir_ / "stdout.txt"));
        return queued.size() >= 8;
    });
    end_run(game_);
    ASSERT_TRUE(reported) << read_text(dir_ / "stdout.txt");
    std::string figures;
    for (unsigned q : queued) figures += " " + std::to_string(q);
    std::printf("[test] queued frames each second:%s\n", figures.c_str());
    // 100 ms at 22,050 Hz and the largest buffer the game makes.
    for (unsigned q : queued) {
        EXPECT_LE(q, 2205u + 554u) << "queued frames each second:" << figures;
    }
}

// Before, the audio tasks waited for the renderer's graphics task, ran up
// to several retraces late on command lists the game had built again for
// later frames, and the dump stayed silent.
TEST_F(BootWindowSound, TheOpeningToneReachesTheDump) {
    pulse_test::PulseServer pulse(dir_ / "pulse");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const fs::path dump = dir_ / "dump.wav";
    ASSERT_NO_FATAL_FAILURE(start_game(x, pulse, {{"ZRV_AUDIO_DUMP", dump.string()}, {"ZRV_BOOT_DEMO_ARENAS", "0"}}));
    size_t frames = 0;
    ASSERT_NO_FATAL_FAILURE(frames = wait_for_tone(dump));
    std::printf("[test] %zu sounding frames in the dump\n", frames);
    EXPECT_GE(frames, kToneFrames);
}

// Before, on a busy machine the game's scheduler, held up, handled retraces
// back to back before the SP message of the task under way, and one of them
// put the next audio task in the place of the one waiting to start (14-20 a
// run), which never ran; where that was the task in which the tone's voice
// started, the whole tone was silent (one run in ten). Ten games at once
// (fewer where the memory is short), beside a spinning thread for each
// core, make the machine busy; every one of them has the tone.
TEST_F(BootWindowSound, TenGamesAtOnceOnABusyMachineEachHaveTheOpeningTone) {
    pulse_test::PulseServer pulse(dir_ / "pulse");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    std::atomic<bool> busy{true};
    std::vector<std::thread> spinners;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
        spinners.emplace_back([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    }
    struct Run {
        std::string files;
        pid_t pid = -1;
        fs::path dump;
        size_t frames = 0;
        bool done = false;
    };
    std::vector<Run> runs(games_at_once());
    std::printf("[test] %zu games at once\n", runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& r = runs[i];
        r.files = "run" + std::to_string(i) + "_";
        r.dump = dir_ / (r.files + "dump.wav");
        files_ = r.files;
        start_game(x, pulse, {{"ZRV_AUDIO_DUMP", r.dump.string()}, {"ZRV_BOOT_DEMO_ARENAS", "0"}});
        r.pid = game_;
        game_ = -1;
    }
    files_.clear();
    // Each run until its dump holds the tone or its fight has gone on past
    // it; a run that ends by itself fails.
    size_t left = 0;
    for (auto deadline = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(200ms)) {
        left = 0;
        for (Run& r : runs) {
            if (r.done || r.pid <= 0) continue;
            int raw = 0;
            if (waitpid(r.pid, &raw, WNOHANG) == r.pid) {
                r.pid = -1;
                ADD_FAILURE() << r.files << " ended, status " << raw << "\n"
                              << read_text(dir_ / (r.files + "stderr.txt"));
                continue;
            }
            r.done = tone_made(r.dump, dir_ / (r.files + "stdout.txt"), r.frames);
            if (r.done) {
                end_run(r.pid);
            } else {
                ++left;
            }
        }
        if (left == 0) break;
    }
    busy = false;
    for (std::thread& t : spinners) t.join();
    for (Run& r : runs) {
        end_run(r.pid);
        std::printf("[test] %s: %zu sounding frames in the dump\n", r.files.c_str(), r.frames);
        EXPECT_TRUE(r.done) << r.files << ": no fight within the time\n" << read_text(dir_ / (r.files + "stdout.txt"));
        EXPECT_GE(r.frames, kToneFrames) << r.files;
    }
}

}  // namespace
