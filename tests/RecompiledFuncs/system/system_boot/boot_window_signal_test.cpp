// The boot program in its window ends on a signal from the system as it
// does without one: SIGTERM or SIGINT during the attract loop's fight ends
// it with the signal's status, under the quit prompt the window's close
// opened too, and leaves its data folder's files whole.
#include <signal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "boot_report.h"
#include "game_image.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class BootWindowSignal : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        link_assets();
        game_image::write_rom(dir_ / "game.z64");
        title_ = kTitle;
    }

    // The game on the display until its attract loop's fight runs: player
    // 1 presses A until the title shows (the power-on screen takes A), then
    // nothing; false when no fight comes.
    bool start_fight(XServer& x) {
        x_ = &x;
        const fs::path fifo = dir_ / "presses";
        if (mkfifo(fifo.c_str(), 0600) != 0) return false;
        // Opened for reading too, so it never waits for the game's end.
        presses_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        std::map<std::string, std::string> e = {
            {"DISPLAY", x.name()}, {"ZRV_INPUT_SCRIPT", "0-1:P2"}, {"ZRV_BOOT_PRESSES", fifo.string()}};
        if (const char* fps = std::getenv("ZRV_FPS")) e["ZRV_FPS"] = fps;
        // Without its shader cache lavapipe starts no thread of the idle
        // policy: on a busy machine the one it keeps for the cache held the
        // program's end up to half a minute by itself.
        e["MESA_SHADER_CACHE_DISABLE"] = "true";
        // This process as a shell's background job or a blocked section
        // would hand them on: SIGINT and SIGQUIT ignored, SIGTERM and SIGHUP
        // blocked. The game starts as a session starts it, without either.
        struct sigaction ignore {}, old_int {}, old_quit {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &old_int);
        sigaction(SIGQUIT, &ignore, &old_quit);
        sigset_t blocked, old_mask;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
        game_ = start({"--rom", "game.z64", "--seconds", "1800"}, env(e));
        pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        if (game_ <= 0 || presses_ < 0 || x.wait_for(kTitle, 120s) == 0) return false;
        bool title = false;
        for (auto deadline = std::chrono::steady_clock::now() + 300s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(1s)) {
            const std::string out = read_text(dir_ / "stdout.txt");
            if (title && !boot_report::fight_lines(out).empty()) return true;
            for (const boot_report::Second& second : boot_report::seconds(out))
                title = title || second.arena == 24 || second.arena == 43;
            if (!title && write(presses_, "0-12:P1+A\n", 10) != 10) return false;
        }
        return false;
    }
    void TearDown() override {
        if (presses_ >= 0) close(presses_);
        ShotProgram::TearDown();
    }

    // What is not whole in the data folder: a temporary file left, or a
    // settings file that is empty or cut short of its closing brace.
    std::string unwhole_files() const {
        std::string found;
        size_t settings = 0;
        for (const auto& entry : fs::recursive_directory_iterator(data())) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".temp") || name.ends_with(".part")) found += " left " + name;
            if (!name.ends_with(".json")) continue;
            settings++;
            std::string text = read_text(entry.path());
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
            if (text.empty() || text.front() != '{' || text.back() != '}') found += " cut " + name;
        }
        return settings == 0 ? "no settings files" : found;
    }

    void ends_on(int signal, bool prompt_first);

    int presses_ = -1;
};

// Whether the left edge of the game's screen (320 x 240, scaled to fit the
// window and centred) shows the fight's arena in its own colour; the quit
// prompt dims it.
bool arena_shown(const rhi_test::Screenshot& s) {
    namespace sp = game_image::sprites;
    const uint16_t c = sp::screen_colour(sp::scene_record_colour(0));
    const double scale = std::min(s.width / 320.0, s.height / 240.0);
    const uint8_t* p = s.at(uint32_t((s.width - 320 * scale) / 2 + 1.5 * scale), s.height / 2);
    const int want[3] = {int(sp::channel(c, 11)), int(sp::channel(c, 6)), int(sp::channel(c, 1))};
    for (int i = 0; i < 3; i++)
        if (std::abs(p[i] - want[i]) > 12) return false;
    return true;
}

// The signal mid-fight; with prompt_first the window manager's close opens
// the quit prompt before it: the prompt holds the game, not the signal.
// The signal runs the quit as the quit icon does (the game's end, its
// saves), which on a loaded machine takes tens of seconds, so the end is
// waited for as long as the other quit tests wait. Each case is a test of
// its own: a start, its fight and its end fit ctest's limit one at a time.
void BootWindowSignal::ends_on(int signal, bool prompt_first) {
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    ASSERT_TRUE(start_fight(x)) << "no round began\n" << read_text(dir_ / "stderr.txt");
    if (prompt_first) {
        wait_for_shot("fight", [](const rhi_test::Screenshot& s) {
            return arena_shown(s) ? "" : "no arena";
        });
        x.request_close(x.find(kTitle));
        wait_for_shot("quit prompt", [](const rhi_test::Screenshot& s) {
            return arena_shown(s) ? "no quit prompt over the fight" : "";
        });
    }
    ASSERT_EQ(kill(game_, signal), 0);
    const auto sent = std::chrono::steady_clock::now();
    const int status = wait_for_exit(300s);
    EXPECT_EQ(status, 128 + signal) << (status < 0 ? "waited 300 s for the program's end after the signal\n" : "")
                                    << read_text(dir_ / "stderr.txt");
    std::printf("[test] the program ended %.1f s after %s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), strsignal(signal));
    EXPECT_EQ(unwhole_files(), "");
    if (game_ > 0) {
        kill(game_, SIGKILL);
        waitpid(game_, nullptr, 0);
        game_ = -1;
    }
}

TEST_F(BootWindowSignal, ASignalMidFightEndsTheProgramWithItsStatusAndWholeFiles) {
    ends_on(SIGTERM, false);
}

TEST_F(BootWindowSignal, ASignalUnderTheQuitPromptEndsTheProgramWithItsStatusAndWholeFiles) {
    ends_on(SIGINT, true);
}

}  // namespace
