// The game's audio end to end on the real runtime: the sound program
// (sound_run_main.cpp) loads its banks through the game's start-up, the
// frame scheduler asks for an audio task every retrace, the synthesizer
// builds the command lists, aspMain runs them on the task thread and the
// audio dump receives the frames: of the computed sample counts at
// 22050 Hz, silent until the sound starts, sounding within a few frames of
// the start and silent again soon after the stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "child_program.h"
#include "sound_game.h"

namespace {

using child_program::RunResult;

struct Wav {
    uint32_t rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;  // interleaved left, right
};

Wav read_wav(const std::string& bytes) {
    Wav w;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return w;
    w.channels = u32(22) & 0xFFFF;
    w.rate = u32(24);
    w.bits = u32(34) & 0xFFFF;
    const uint32_t size = std::min<uint32_t>(u32(40), uint32_t(bytes.size() - 44));
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        w.samples.push_back(int16_t(uint16_t(uint8_t(bytes[44 + i])) | uint16_t(uint8_t(bytes[45 + i])) << 8));
    }
    return w;
}

// The audio frames the program reports, in the order of their tasks'
// starts: the sample count, the retrace of the start, the sample frames the
// output had by then gone without, and whether the task ran before the
// frame's buffer went out (it started before the next frame was built).
struct Frame {
    uint32_t count = 0;
    uint64_t retrace = 0;
    uint64_t behind = 0;
    bool whole = true;
};
std::vector<Frame> reported_frames(const std::string& out) {
    std::vector<Frame> frames;
    const std::string prefix = "[sound] audio frame ";
    for (size_t p = out.find(prefix); p != std::string::npos; p = out.find(prefix, p + 1)) {
        const std::string line = out.substr(p, out.find('\n', p) - p);
        Frame f;
        f.count = uint32_t(std::strtoul(line.c_str() + prefix.size(), nullptr, 10));
        const size_t at = line.find(" at retrace ");
        if (at != std::string::npos) f.retrace = std::strtoull(line.c_str() + at + 12, nullptr, 10);
        const size_t behind = line.find(" behind ");
        if (behind != std::string::npos) f.behind = std::strtoull(line.c_str() + behind + 8, nullptr, 10);
        f.whole = line.find(", ") == std::string::npos;
        frames.push_back(f);
    }
    return frames;
}

// Whether the machine gave the run real time: every task started within two
// retraces of the one before, and the output, once the first ten frames had
// filled it, never ran dry. A loaded machine that holds the game back for
// longer lets the output run dry and then has the game build the frames it
// missed in a burst, which overfills the output for longer than the run.
bool given_real_time(const std::vector<Frame>& frames) {
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].retrace > frames[i - 1].retrace + 2) return false;
    }
    return frames.size() > 10 && frames.back().behind == frames[10].behind;
}

uint64_t position(const std::string& out, const std::string& prefix) {
    const size_t p = out.find(prefix);
    EXPECT_NE(p, std::string::npos) << prefix << "\n" << out;
    if (p == std::string::npos) return 0;
    const size_t after = out.find(" after ", p);
    return std::strtoull(out.c_str() + after + 7, nullptr, 10);
}

// The loudest sample frame of [from, to) (sample frames of two channels).
int loudest(const Wav& w, uint64_t from, uint64_t to) {
    int peak = 0;
    for (uint64_t i = 2 * from; i < std::min<uint64_t>(2 * to, w.samples.size()); ++i) {
        peak = std::max(peak, std::abs(int(w.samples[i])));
    }
    return peak;
}

// The square wave over [from, to) per channel: the count of zero samples
// and the lengths of the runs of one sign between the span's ends.
struct Runs {
    uint64_t zeros = 0;
    std::vector<uint64_t> inner;
};
Runs sign_runs(const Wav& w, uint64_t from, uint64_t to, int channel) {
    Runs r;
    std::vector<uint64_t> runs;
    int sign = 0;
    for (uint64_t i = from; i < std::min<uint64_t>(to, w.samples.size() / 2); ++i) {
        const int s = w.samples[2 * i + uint64_t(channel)];
        if (s == 0) ++r.zeros;
        const int now = s > 0 ? 1 : -1;
        if (now == sign) {
            ++runs.back();
        } else {
            runs.push_back(1);
            sign = now;
        }
    }
    if (runs.size() > 2) r.inner.assign(runs.begin() + 1, runs.end() - 1);
    return r;
}

class SoundRun : public testing::Test {
protected:
    child_program::Folder folder_{"zrv_sound_run", SOUND_RUN_PATH, sound_game::make_rom()};
};

// A run of 180 frames (3 seconds at full speed); its --seconds are a
// deadline for a busy machine. The output's pace is judged on a run the
// machine gave real time, of up to three.
TEST_F(SoundRun, AStartedSoundReachesTheDumpAndAStopSilencesIt) {
    ASSERT_EQ(folder_.run({"--import", folder_.rom_path().string(), "--headless"}).status, 0);
    const std::string dump = (folder_.dir() / "dump.wav").string();
    RunResult r;
    bool real_time = false;
    for (int run = 0; run < 3 && !real_time; ++run) {
        r = folder_.run({"--headless", "--seconds", "300"}, {"ZRV_AUDIO_DUMP=" + dump, "ZRV_SOUND_FRAMES=180"});
        real_time = r.status == 0 && given_real_time(reported_frames(r.out));
    }
    EXPECT_EQ(r.out.find(" seconds elapsed"), std::string::npos) << "the 180 frames never came\n" << r.out;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[sound] banks loaded: 1, 1 sounds\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("[sound] start 1 after "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("not translated"), std::string::npos) << r.err;

    const std::vector<Frame> frames = reported_frames(r.out);
    ASSERT_GE(frames.size(), 120u) << r.out;
    for (const Frame& f : frames) {
        EXPECT_TRUE(f.count >= 352 && f.count <= 554 && f.count % 16 == 0) << f.count;
    }
    const Wav w = read_wav(child_program::read_text(dump));
    EXPECT_EQ(w.rate, 22050u);
    EXPECT_EQ(w.channels, 2u);
    EXPECT_EQ(w.bits, 16u);
    // The dump holds whole frames in the order they were built: the first
    // ones reported, unless frames started after the program's last report.
    std::vector<uint64_t> prefix = {0};
    for (const Frame& f : frames) prefix.push_back(prefix.back() + f.count);
    const uint64_t dumped = w.samples.size() / 2;
    EXPECT_EQ(dumped % 16, 0u) << dumped << " sample frames";
    const auto in_dump = std::find(prefix.begin(), prefix.end(), dumped);
    if (dumped <= prefix.back()) {
        EXPECT_NE(in_dump, prefix.end()) << dumped << " sample frames";
    }
    ASSERT_GT(dumped, prefix[100]);
    if (!real_time) {
        std::printf("The machine gave none of three runs real time (a task two retraces late, or the output run "
                    "dry): the output's pace is not judged.\n");
    }
    // Headless, the output plays on the run's retraces: the frames settle at
    // 352 and 368 samples and keep up with the retraces. From the tenth
    // frame (the first ones fill the output) to the last in the dump, the
    // samples started before a frame, less its start's retraces' worth, stay
    // within one largest frame and the spare. A task that starts late (a
    // loaded machine) only lowers its frame's figure, so each end of the run
    // takes the highest of 30 frames. Largest frames (544) make up for late
    // tasks: a few of the run's some 170 where the machine is loaded or the
    // build sanitized (5 seen), where an output that falls behind takes
    // them in a row.
    const size_t last = std::min<size_t>(in_dump - prefix.begin(), frames.size()) - 1;
    ASSERT_GT(last, 70u);
    if (real_time) {
        EXPECT_LE(std::count_if(frames.begin() + 10, frames.end(), [](const Frame& f) { return f.count == 544; }), 8)
            << r.out;
        auto ahead = [&](size_t i) { return double(prefix[i]) - double(frames[i].retrace) * 22050 / 60; };
        double early = ahead(10), late = ahead(last);
        for (size_t i = 0; i < 30; ++i) {
            early = std::max(early, ahead(10 + i));
            late = std::max(late, ahead(last - i));
        }
        EXPECT_NEAR(late, early, 724) << "frames 10 to " << last << "\n" << r.out;
    }

    const uint64_t start = position(r.out, "[sound] start "), stop = position(r.out, "[sound] stop ");
    ASSERT_LT(start, stop);
    EXPECT_EQ(loudest(w, 0, start), 0) << "silent before the start";
    EXPECT_GT(loudest(w, start, start + 4 * 554), 1000) << "sounding within a few frames";
    EXPECT_GT(loudest(w, stop - 554, stop), 1000) << "still sounding at the stop";
    EXPECT_EQ(loudest(w, stop + 8 * 554, dumped), 0) << "silent soon after the stop";
    // The synthetic square wave whole: no zero sample while it sounds and a
    // sign flip every 25 samples. A frame whose task started after its
    // buffer went out (the signal processor still busy with the one before,
    // on a loaded machine), or never, is in the dump as its buffer was: the
    // wave is checked over the runs of the other frames, which are most.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    size_t sounding = 0, broken = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint64_t from = std::max(prefix[i], start + 4 * 554), to = std::min(prefix[i + 1], stop);
        if (from >= to) continue;
        ++sounding;
        if (!frames[i].whole) {
            ++broken;
        } else if (!spans.empty() && spans.back().second == from) {
            spans.back().second = to;
        } else {
            spans.emplace_back(from, to);
        }
    }
    EXPECT_LE(broken * 4, sounding) << broken << " of " << sounding << " sounding frames' tasks ran late";
    for (int channel = 0; channel < 2; channel++) {
        Runs runs;
        for (const auto& [from, to] : spans) {
            const Runs span = sign_runs(w, from, to, channel);
            runs.zeros += span.zeros;
            runs.inner.insert(runs.inner.end(), span.inner.begin(), span.inner.end());
        }
        EXPECT_EQ(runs.zeros, 0u) << "channel " << channel;
        ASSERT_GT(runs.inner.size(), 10u) << "channel " << channel;
        for (uint64_t n : runs.inner) EXPECT_EQ(n, 25u) << "channel " << channel;
    }
}

}  // namespace

namespace {

class SoundRunSdl : public testing::Test {
protected:
    child_program::Folder folder_{"zrv_sound_run_sdl", SOUND_RUN_SDL_PATH, sound_game::make_rom()};
};

// The same run on SDL's dummy audio device in place of the dump, for 400
// frames (the race trace reports every 300 buffers, one a frame): it compares
// every buffer sent with its copy when the next one comes, and counts the
// buffers queued while their task had not run and those sent past the wait
// limit.
TEST_F(SoundRunSdl, HeldBuffersWaitForTheirTaskAndNoneChangesAfterItsCopy) {
    ASSERT_EQ(folder_.run({"--import", folder_.rom_path().string(), "--headless"}).status, 0);
    const RunResult r =
        folder_.run({"--headless", "--seconds", "300"},
                    {"SDL_AUDIODRIVER=dummy", "ZRV_TRACE_AUDIO=1", "ZRV_TRACE_AUDIO_RACE=1", "ZRV_SOUND_FRAMES=400"});
    EXPECT_EQ(r.out.find(" seconds elapsed"), std::string::npos) << "the 400 frames never came\n" << r.out;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[audio] output frequency 22050 Hz\n"), std::string::npos);
    EXPECT_EQ(r.err.find("[audio] SDL"), std::string::npos) << r.err;
    const size_t race = r.out.find("[audio-race] ");
    ASSERT_NE(race, std::string::npos) << r.err;
    unsigned changed = 1, compared = 0, held = 0, late = 1;
    ASSERT_EQ(std::sscanf(r.out.c_str() + race,
                          "[audio-race] %u of %u buffers changed after we copied them; %u held for their task, %u "
                          "sent late",
                          &changed, &compared, &held, &late),
              4);
    EXPECT_EQ(compared, 300u);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(late, 0u);
    // A frame's buffer is queued at the next retrace, after the scheduler
    // has started that frame's task, and a task has run once its start
    // returns: none waits for its task, unless a busy machine keeps the
    // scheduler's thread from the processor past the next retrace now and
    // then (those wait, as the counts above show).
    EXPECT_LE(held, compared / 30);
    // Once a second: at most the buffer just queued waits; none stays held.
    unsigned lines = 0;
    for (size_t p = r.out.find("[audio] queued "); p != std::string::npos; p = r.out.find("[audio] queued ", p + 1)) {
        unsigned frames = 0, waiting = 1;
        ASSERT_EQ(std::sscanf(r.out.c_str() + p, "[audio] queued %u frames, %u buffers held", &frames, &waiting), 2);
        EXPECT_LE(waiting, 1u);
        ++lines;
    }
    EXPECT_GE(lines, 4u);
}

}  // namespace
