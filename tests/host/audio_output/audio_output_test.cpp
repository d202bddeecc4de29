// The SDL audio output under SDL's "disk" driver, whose file holds exactly
// the float frames the device played (silence where the queue ran dry).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "host/audio_output.h"
#include "pulse_server.h"
#include "host/host_callbacks.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "guestmem/guest_memory.h"

namespace {
namespace fs = std::filesystem;

const fs::path& disk_file() {
    static const fs::path p = fs::temp_directory_path() / ("zrv_audio_disk_" + std::to_string(getpid()) + ".raw");
    return p;
}

int64_t g_fake_now = 0;
int64_t fake_now() { return g_fake_now; }

class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove(disk_file());
        host::reset_audio_output();
        host::set_audio_clock(nullptr);
        zrvui::config::reset_for_testing();
        // Every run that plays sound has the sound tab, whose volume it reads.
        zrvui::config::create_sound_tab("Sound");
        rdram_.assign(zrv::kConsoleRamSize, 0);
    }
    void TearDown() override {
        host::reset_audio_output();
        host::set_audio_clock(nullptr);
        zrvui::config::reset_for_testing();
        fs::remove(disk_file());
    }

    uint8_t* rdram() { return rdram_.data(); }
    int16_t* buffer_at(uint32_t address) { return reinterpret_cast<int16_t*>(rdram() + (address - zrv::kGuestBase)); }

    // An audio task at `task` whose output buffer is `buffer`.
    void make_task(uint32_t task, uint32_t type, uint32_t buffer) {
        zrv::mem_w(rdram(), task) = int32_t(type);
        zrv::mem_w(rdram(), task - 8) = int32_t(buffer);
    }
    const guestos::OSTask* task_record(uint32_t task) {
        return reinterpret_cast<const guestos::OSTask*>(rdram() + (task - zrv::kGuestBase));
    }

    // Waits until the device has played what was queued, closes it (which
    // flushes the file) and returns the file's floats without leading and
    // trailing silence.
    std::vector<float> played() {
        const SDL_AudioDeviceID dev = host::audio_output_stats().device;
        for (int i = 0; i < 400 && dev != 0 && SDL_GetQueuedAudioSize(dev) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        host::reset_audio_output();
        std::ifstream in(disk_file(), std::ios::binary);
        std::vector<float> all;
        float f;
        while (in.read(reinterpret_cast<char*>(&f), sizeof(f))) all.push_back(f);
        size_t first = 0, last = all.size();
        while (first < last && all[first] == 0.0f) ++first;
        while (last > first && all[last - 1] == 0.0f) --last;
        return {all.begin() + long(first), all.begin() + long(last)};
    }

    std::vector<uint8_t> rdram_;
};

TEST(AudioConversion, VolumeAndWordOrder) {
    struct Case {
        double volume;
        std::vector<int16_t> in;  // guest word order: pairs swapped
        std::vector<float> out;
    };
    const Case cases[] = {
        {100, {32767, -32768}, {-1.0f, 32767.0f / 32768.0f}},
        {100, {0, 16384, -1, 1}, {0.5f, 0.0f, 1.0f / 32768.0f, -1.0f / 32768.0f}},
        {50, {-32768, 0}, {0.0f, -0.5f}},
        {0, {32767, -32768, 123, -5}, {0.0f, 0.0f, 0.0f, 0.0f}},
        // An odd count: the lone sample keeps its channel, its missing partner is silence.
        {100, {8192, 16384, -16384}, {0.5f, 0.25f, 0.0f, -0.5f}},
    };
    for (const Case& c : cases) {
        std::vector<float> out;
        host::convert_audio_samples(c.in.data(), c.in.size(), float(c.volume) / 3276800.0f, out);
        EXPECT_EQ(out, c.out) << "volume " << c.volume << ", " << c.in.size() << " samples";
    }
}

TEST_F(AudioOutput, QueuedBufferIsPlayedConvertedAtFullVolume) {
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[audio] output frequency 48000 Hz\n");
    ASSERT_NE(host::audio_output_stats().device, 0u) << SDL_GetError();
    int16_t* samples = buffer_at(0x80300000);
    const int16_t in[] = {-32768, 32767, 100, -200, 1, 2};
    std::copy(std::begin(in), std::end(in), samples);
    host::audio_queue_samples(samples, 6);
    EXPECT_EQ(host::audio_output_stats().last_buffer_frames, 3u);
    const std::vector<float> expected = {32767.0f / 32768.0f, -1.0f, -200.0f / 32768.0f, 100.0f / 32768.0f,
                                         2.0f / 32768.0f, 1.0f / 32768.0f};
    EXPECT_EQ(played(), expected);
}

TEST_F(AudioOutput, VolumeZeroPlaysSilence) {
    zrvui::config::get_sound_config().set_option_value("main_volume", zrv::config::ConfigValue(0.0));
    EXPECT_EQ(zrvui::config::get_main_volume(), 0.0);
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    testing::internal::GetCapturedStdout();
    int16_t* samples = buffer_at(0x80300000);
    for (int i = 0; i < 64; ++i) samples[i] = int16_t(1000 + i);
    host::audio_queue_samples(samples, 64);
    EXPECT_TRUE(played().empty());
}

// The UI changes the volume while guest threads queue sound: each read sees
// one whole value.
TEST_F(AudioOutput, VolumeChangesWhileSoundIsQueued) {
    zrv::config::Config& sound = zrvui::config::get_sound_config();
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    testing::internal::GetCapturedStdout();
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        for (int i = 0; !stop.load(); ++i) {
            sound.set_option_value("main_volume", zrv::config::ConfigValue(i % 2 == 0 ? 25.0 : 75.0));
        }
    });
    int16_t* samples = buffer_at(0x80300000);
    for (int round = 0; round < 200; ++round) {
        const double volume = zrvui::config::get_main_volume();
        EXPECT_TRUE(volume == 25.0 || volume == 75.0 || volume == 100.0) << volume;
        host::audio_queue_samples(samples, 16);
    }
    stop = true;
    ui.join();
    sound.set_option_value("main_volume", zrv::config::ConfigValue(40.0));
    EXPECT_EQ(zrvui::config::get_main_volume(), 40.0);
}

TEST_F(AudioOutput, HeldBufferWaitsForItsTaskAndTakesLaterBuffersAlong) {
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    testing::internal::GetCapturedStdout();
    const uint32_t task = 0x80100008, held = 0x80200000, later = 0x80201000;
    make_task(task, guestos::kAudioTask, held);
    host::hold_audio_buffer(rdram(), task);
    host::hold_audio_buffer(rdram(), task);  // once only
    EXPECT_EQ(host::audio_output_stats().held_buffers, 1u);

    host::audio_queue_samples(buffer_at(held), 4);
    host::audio_queue_samples(buffer_at(later), 4);
    host::AudioOutputStats s = host::audio_output_stats();
    EXPECT_EQ(s.waiting_buffers, 2u);
    EXPECT_EQ(s.queued_while_held, 1u);
    EXPECT_EQ(s.last_buffer_frames, 0u);

    // The buffers are read when sent: the task fills the held one meanwhile.
    const int16_t a[] = {2, 1, 4, 3}, b[] = {6, 5, 8, 7};
    std::copy(std::begin(a), std::end(a), buffer_at(held));
    std::copy(std::begin(b), std::end(b), buffer_at(later));
    host::release_audio_buffer(task_record(task));
    s = host::audio_output_stats();
    EXPECT_EQ(s.waiting_buffers, 0u);
    EXPECT_EQ(s.held_buffers, 0u);
    EXPECT_EQ(s.sent_late, 0u);
    std::vector<float> expected;
    for (int v = 1; v <= 8; ++v) expected.push_back(float(v) / 32768.0f);
    EXPECT_EQ(played(), expected);
}

// Headless, without a device, a buffer handed over before its task has run
// waits for the task too, so it is dumped only once the task has filled it.
TEST_F(AudioOutput, HeadlessBuffersWaitForTheirTask) {
    const uint32_t task = 0x80100008, held = 0x80200000;
    make_task(task, guestos::kAudioTask, held);
    host::hold_audio_buffer(rdram(), task);
    host::headless_queue_samples(buffer_at(held), 4);
    host::headless_queue_samples(buffer_at(0x80201000), 4);
    EXPECT_EQ(host::audio_output_stats().waiting_buffers, 2u);
    host::release_audio_buffer(task_record(task));
    EXPECT_EQ(host::audio_output_stats().waiting_buffers, 0u);
    EXPECT_EQ(host::audio_output_stats().device, 0u);
}

TEST_F(AudioOutput, HeldBufferOlderThanTheLimitIsSentLate) {
    host::set_audio_clock(fake_now);
    g_fake_now = 1'000'000'000;
    const uint32_t task = 0x80100008, held = 0x80200000, next = 0x80201000;
    make_task(task, guestos::kAudioTask, held);
    host::hold_audio_buffer(rdram(), task);
    host::audio_queue_samples(buffer_at(held), 4);
    g_fake_now += host::kHeldBufferLimitNs - 1;
    host::audio_queue_samples(buffer_at(next), 4);
    EXPECT_EQ(host::audio_output_stats().waiting_buffers, 2u);
    g_fake_now += 1;
    host::audio_queue_samples(buffer_at(next), 4);
    host::AudioOutputStats s = host::audio_output_stats();
    EXPECT_EQ(s.waiting_buffers, 0u);
    EXPECT_EQ(s.sent_late, 1u);
    EXPECT_EQ(s.held_buffers, 1u);  // its task still has not run

    // A release also drains: a late buffer leaves then.
    host::audio_queue_samples(buffer_at(held), 4);
    g_fake_now += host::kHeldBufferLimitNs;
    make_task(0x80100108, guestos::kAudioTask, 0x80202000);
    host::release_audio_buffer(task_record(0x80100108));
    s = host::audio_output_stats();
    EXPECT_EQ(s.waiting_buffers, 0u);
    EXPECT_EQ(s.sent_late, 2u);
}

TEST_F(AudioOutput, MalformedTasksAreIgnoredByHoldAndRelease) {
    // Release before any hold has noted guest memory.
    make_task(0x80100008, guestos::kAudioTask, 0x80200000);
    host::release_audio_buffer(task_record(0x80100008));
    struct Case {
        uint32_t task, type, buffer;
    };
    const Case cases[] = {
        {0x80000004, guestos::kAudioTask, 0x80200000},  // task below 0x80000008
        {0x80800000, guestos::kAudioTask, 0x80200000},  // beyond the first 8 MiB
        {0x80100008, guestos::kGraphicsTask, 0x80200000},
        {0x80100008, 7, 0x80200000},
        {0x80100008, guestos::kAudioTask, 0x80800000},  // buffer beyond 8 MiB
        {0x80100008, guestos::kAudioTask, 0x00200000},  // not a direct-mapped address
    };
    for (const Case& c : cases) {
        if (c.task + 4 <= zrv::kGuestBase + zrv::kConsoleRamSize && c.task >= zrv::kGuestBase + 8) {
            make_task(c.task, c.type, c.buffer);
        }
        host::hold_audio_buffer(rdram(), c.task);
        EXPECT_EQ(host::audio_output_stats().held_buffers, 0u) << std::hex << c.task << " " << c.buffer;
    }
    host::hold_audio_buffer(nullptr, 0x80100008);
    EXPECT_EQ(host::audio_output_stats().held_buffers, 0u);
    // Counts of 0 and above 32768 are ignored.
    make_task(0x80100008, guestos::kAudioTask, 0x80200000);
    host::hold_audio_buffer(rdram(), 0x80100008);
    host::audio_queue_samples(buffer_at(0x80200000), 0);
    host::audio_queue_samples(buffer_at(0x80200000), host::kMaxQueuedSamples + 1);
    EXPECT_EQ(host::audio_output_stats().waiting_buffers, 0u);
}

TEST_F(AudioOutput, FramesRemaining) {
    EXPECT_EQ(host::audio_frames_remaining(), 0u);  // no device
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    testing::internal::GetCapturedStdout();
    // Less than 40 ms of sound queued.
    host::audio_queue_samples(buffer_at(0x80300000), 2000);
    EXPECT_EQ(host::audio_frames_remaining(), 0u);
    // A long wait behind a held buffer: at most the last buffer's frames.
    host::audio_queue_samples(buffer_at(0x80300000), 8000);
    make_task(0x80100008, guestos::kAudioTask, 0x80200000);
    host::hold_audio_buffer(rdram(), 0x80100008);
    host::audio_queue_samples(buffer_at(0x80200000), host::kMaxQueuedSamples);
    EXPECT_EQ(host::audio_frames_remaining(), 4000u);
}

TEST_F(AudioOutput, FrequencyChangesReopenTheDevice) {
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    const SDL_AudioDeviceID first = host::audio_output_stats().device;
    host::audio_queue_samples(buffer_at(0x80300000), 8000);
    ASSERT_GT(SDL_GetQueuedAudioSize(first), 0u);
    host::audio_set_frequency(32000);
    const SDL_AudioDeviceID second = host::audio_output_stats().device;
    // A new device (SDL may give it the old id) without what the old one had queued.
    const Uint32 queued_after_reopen = SDL_GetQueuedAudioSize(second);
    host::audio_set_frequency(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[audio] output frequency 48000 Hz\n[audio] output frequency 32000 Hz\n[audio] output frequency 0 Hz\n");
    EXPECT_NE(second, 0u);
    EXPECT_EQ(queued_after_reopen, 0u);
    EXPECT_NE(host::audio_output_stats().device, 0u);  // a requested rate of 0 still opens
    EXPECT_EQ(host::audio_output_stats().frequency, host::kDefaultAudioFrequency);
}

TEST_F(AudioOutput, RaceTraceCountsBuffersChangedAfterTheirCopy) {
    // Without a device the buffers are only compared and dumped.
    int16_t* a = buffer_at(0x80300000);
    testing::internal::CaptureStdout();
    for (int i = 0; i <= 300; ++i) {
        host::audio_queue_samples(a, 8);
        if (i == 10) a[3] = 77;  // the game wrote into the buffer after we sent it
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[audio-race] 1 of 300 buffers changed after we copied them; 0 held for their task, 0 sent late\n");
}

// The lines of a text that are the program's ("[audio] ...").
std::string program_lines(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[audio] ", 0) == 0) kept += line + "\n";
    }
    return kept;
}

// A device that takes its sound slowly (the disk driver's delay: 256
// frames every 100 ms) while buffers come in quickly: past 100 ms queued
// the oldest sound is dropped, the newest 50 ms stay, and every frame is
// either played, in order, or counted as dropped.
TEST_F(AudioOutput, BacklogPastALimitDropsTheOldestSound) {
    setenv("SDL_DISKAUDIODELAY", "100", 1);
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    testing::internal::GetCapturedStdout();
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    const SDL_AudioDeviceID dev = host::audio_output_stats().device;
    ASSERT_NE(dev, 0u) << SDL_GetError();
    // Frame i holds i + 1 in both channels.
    constexpr uint32_t kFrames = 1024, kBuffers = 12;
    int16_t* samples = buffer_at(0x80300000);
    uint32_t most = 0;
    for (uint32_t b = 0; b < kBuffers; ++b) {
        for (uint32_t i = 0; i < kFrames; ++i) samples[2 * i] = samples[2 * i + 1] = int16_t(b * kFrames + i + 1);
        host::audio_queue_samples(samples, 2 * kFrames);
        most = std::max(most, SDL_GetQueuedAudioSize(dev) / 8);
    }
    const host::AudioOutputStats s = host::audio_output_stats();
    EXPECT_GE(s.drops, 1u);
    EXPECT_LE(most, 48000 / 10 + kFrames);
    const std::vector<float> out = played();
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.size() % 2, 0u);
    for (size_t i = 2; i < out.size(); i += 2) {
        ASSERT_GT(out[i], out[i - 2]) << "frame " << i / 2 << " out of order";
    }
    EXPECT_EQ(out.back(), float(kBuffers * kFrames) / 32768.0f) << "the newest sound is kept";
    EXPECT_EQ(out.size() / 2 + s.dropped_frames, kBuffers * kFrames);
}

// A device the driver loses (the disk driver's file full) is said once and
// closed; the next buffer a second later opens the default device again,
// which plays what comes after.
TEST_F(AudioOutput, LostDeviceIsSaidAndOpensAgainWhenThereIsOne) {
    host::set_audio_clock(fake_now);
    g_fake_now = 5'000'000'000;
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    testing::internal::CaptureStdout();
    host::audio_set_frequency(32000);
    testing::internal::GetCapturedStdout();
    setenv("SDL_DISKAUDIOFILE", disk_file().c_str(), 1);
    const SDL_AudioDeviceID dev = host::audio_output_stats().device;
    ASSERT_NE(dev, 0u) << SDL_GetError();
    for (int i = 0; i < 400 && SDL_GetAudioDeviceStatus(dev) != SDL_AUDIO_STOPPED; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(SDL_GetAudioDeviceStatus(dev), SDL_AUDIO_STOPPED) << "the driver never lost its device";

    int16_t* samples = buffer_at(0x80300000);
    testing::internal::CaptureStderr();
    host::audio_queue_samples(samples, 64);
    EXPECT_TRUE(host::audio_output_stats().lost);
    EXPECT_EQ(host::audio_output_stats().device, 0u);
    EXPECT_EQ(host::audio_frames_remaining(), 0u);
    g_fake_now += host::kReopenIntervalNs - 1;
    host::audio_queue_samples(samples, 64);  // too soon to try again
    EXPECT_EQ(host::audio_output_stats().device, 0u);
    g_fake_now += 1;
    const int16_t in[] = {2, 1, 4, 3};
    std::copy(std::begin(in), std::end(in), samples);
    host::audio_queue_samples(samples, 4);
    // The disk driver says its own lines at every open.
    EXPECT_EQ(program_lines(testing::internal::GetCapturedStderr()),
              "[audio] The sound device was lost; sound is off until one can be opened again.\n"
              "[audio] A sound device is open again; sound is back.\n");
    const host::AudioOutputStats s = host::audio_output_stats();
    EXPECT_FALSE(s.lost);
    EXPECT_NE(s.device, 0u);
    EXPECT_EQ(s.frequency, 32000u);
    EXPECT_EQ(played(), (std::vector<float>{1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f, 4 / 32768.0f}));
}

// Sound through a PulseAudio server of the test's own that stops and starts
// again: the loss is said, and once the server is back the device opens
// again by itself and the sound reaches the new server's sink.
TEST_F(AudioOutput, ASoundServerThatGoesAndComesBackGetsTheSoundAgain) {
    const fs::path folder = fs::temp_directory_path() / ("zrv_audio_pulse_" + std::to_string(getpid()));
    struct Removed {
        fs::path path;
        ~Removed() { fs::remove_all(path); }
    } removed{folder};
    pulse_test::PulseServer pulse(folder / "server");
    ASSERT_TRUE(pulse.start()) << pulse.log();
    for (const auto& [k, v] : pulse.client_env()) setenv(k.c_str(), v.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    host::audio_set_frequency(22050);
    const bool opened = host::audio_output_stats().device != 0;
    // A square wave, 10 ms a buffer, until the condition holds (at most 10 s).
    int16_t* samples = buffer_at(0x80300000);
    for (int i = 0; i < 440; ++i) samples[i] = (i / 20) % 2 == 0 ? 8000 : -8000;
    auto play_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            host::audio_queue_samples(samples, 440);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    int ticks = 0;
    play_until([&] { return ++ticks > 50; });
    pulse.stop();
    const bool lost = play_until([] { return host::audio_output_stats().lost; });
    ASSERT_TRUE(pulse.start()) << pulse.log();
    const fs::path recorded = folder / "recorded.raw";
    const bool recording = pulse.start_recording(recorded);
    const bool back = play_until([] { return !host::audio_output_stats().lost; });
    // A new stream's first second reaches the sink late.
    ticks = 0;
    play_until([&] { return ++ticks > 300; });
    pulse.stop_recording();
    host::reset_audio_output();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    testing::internal::GetCapturedStdout();
    const std::string err = program_lines(testing::internal::GetCapturedStderr());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    for (const auto& [k, v] : pulse.client_env()) unsetenv(k.c_str());
    ASSERT_TRUE(opened);
    EXPECT_TRUE(lost);
    EXPECT_TRUE(recording);
    EXPECT_TRUE(back);
    EXPECT_EQ(err,
              "[audio] The sound device was lost; sound is off until one can be opened again.\n"
              "[audio] A sound device is open again; sound is back.\n");
    std::ifstream in(recorded, std::ios::binary);
    size_t loud = 0;
    for (int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) loud += std::abs(int(v)) > 1000;
    EXPECT_GT(loud, 22050u / 2) << "samples of the wave the new server played";
}

// Leaves SDL's audio subsystem down; the next test's device brings it up.
TEST_F(AudioOutput, DeviceFailureLeavesOnlyTheDumpAndIsSaidOnce) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    host::audio_set_frequency(32000);  // the same failure again: nothing new
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[audio] SDL audio init failed: ", 0), 0u) << err;
    const std::string silent = "\n[audio] No sound device could be opened: the game runs silent.\n";
    ASSERT_GE(err.size(), silent.size());
    EXPECT_EQ(err.substr(err.size() - silent.size()), silent) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(host::audio_output_stats().device, 0u);
    host::audio_queue_samples(buffer_at(0x80300000), 64);
    EXPECT_EQ(host::audio_frames_remaining(), 0u);
    setenv("SDL_AUDIODRIVER", "disk", 1);
}

// The system sound library's own complaints (no sound card here, say) stay
// off the terminal; only the program's lines are printed.
TEST_F(AudioOutput, SoundLibraryErrorsStayOffTheTerminal) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    host::audio_set_frequency(48000);
    host::reset_audio_output();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("[audio] ", 0), 0u) << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", disk_file().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    setenv("ZRV_TRACE_AUDIO_RACE", "1", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
