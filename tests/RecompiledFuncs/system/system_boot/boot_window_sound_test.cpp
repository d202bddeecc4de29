// The boot program's sound in its window, played through a PulseAudio
// server of the test's own (a null sink): the output's queue, as the audio
// trace reports it once a second, stays within about 100 ms of sound from
// the first report on, although the server takes nothing in the stream's
// first second.
#include <signal.h>

#include <cstdio>
#include <fstream>

#include "game_image.h"
#include "pulse_server.h"
#include "windowed_fixture.h"

namespace {
using namespace windowed_test;

class BootWindowSound : public ShotProgram {
protected:
    void SetUp() override {
        ShotProgram::SetUp();
        link_assets();
        const std::vector<uint8_t> rom = game_image::make_rom();
        std::ofstream(dir_ / "game.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
    }

    // The game on the display for the seconds, its sound to the server;
    // its exit status.
    int run_game(XServer& x, const pulse_test::PulseServer& pulse, unsigned seconds,
                 const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> e = env({{"DISPLAY", x.name()}, {"ZRV_INPUT_SCRIPT", "0-1:P2"}});
        for (const auto& [k, v] : pulse.client_env()) e[k] = v;
        e["SDL_AUDIODRIVER"] = "pulseaudio";
        for (const auto& [k, v] : extra) e[k] = v;
        game_ = start({"--rom", "game.z64", "--seconds", std::to_string(seconds)}, e);
        return wait_for_exit(std::chrono::seconds(seconds + 60));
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
    ASSERT_EQ(run_game(x, pulse, 10, {{"ZRV_TRACE_AUDIO", "1"}}), 0) << read_text(dir_ / "stderr.txt");
    const std::string out = read_text(dir_ / "stdout.txt");
    const std::vector<unsigned> queued = queue_reports(out);
    ASSERT_GE(queued.size(), 4u) << out;
    std::string figures;
    for (unsigned q : queued) figures += " " + std::to_string(q);
    std::printf("[test] queued frames each second:%s\n", figures.c_str());
    // 100 ms at 22,050 Hz and the largest buffer the game makes.
    for (unsigned q : queued) {
        EXPECT_LE(q, 2205u + 554u) << "queued frames each second:" << figures;
    }
}

// The sound frames of a dump (16-bit stereo, 44-byte header) with a sample
// that is not 0.
size_t sounding_frames(const std::string& wav) {
    size_t n = 0;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
        n += wav[at] != 0 || wav[at + 1] != 0 || wav[at + 2] != 0 || wav[at + 3] != 0;
    }
    return n;
}

// The first fight's opening tone (two seconds of a wave, alone in the run
// without demonstration arenas) reaches the dump in a window as it does
// headless. Before, the audio tasks waited for the renderer's graphics task,
// ran up to several retraces late on command lists the game had built again
// for later frames, and the dump stayed silent.
TEST_F(BootWindowSound, TheOpeningToneReachesTheDump) {
    pulse_test::PulseServer pulse(dir_ / "pulse");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    XServer x(dir_);
    ASSERT_NE(x.display(), nullptr) << "no X server could be started";
    const fs::path dump = dir_ / "dump.wav";
    ASSERT_EQ(run_game(x, pulse, 12, {{"ZRV_AUDIO_DUMP", dump.string()}, {"ZRV_BOOT_DEMO_ARENAS", "0"}}), 0)
        << read_text(dir_ / "stderr.txt");
    const size_t frames = sounding_frames(read_text(dump));
    std::printf("[test] %zu sounding frames in the dump\n", frames);
    EXPECT_GE(frames, 22050u * 3 / 2);
}

}  // namespace
