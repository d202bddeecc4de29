#include "host/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "host/audio_dump.h"
#include "hooks/env_switches.h"
#include "zrvui/menus/settings_tabs.h"
#include "platform/clock.h"
#include "platform/sound_library.h"
#include "guestmem/guest_memory.h"

namespace host {
namespace {

struct HeldAudioBuffer {
    int16_t* samples;
    uint32_t count;
    int64_t queued_ns;
};

struct AudioState {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    uint32_t frequency = kDefaultAudioFrequency;
    uint32_t last_buffer_frames = 0;
    std::vector<int16_t*> held;
    uint8_t* rdram = nullptr;
    std::deque<HeldAudioBuffer> waiting;
    std::vector<float> converted;
    size_t queued_while_held = 0;
    size_t sent_late = 0;
    // Race trace.
    int16_t* last_sent = nullptr;
    std::vector<int16_t> last_copy;
    size_t compared = 0;
    size_t changed = 0;
    // Audio trace.
    bool trace_noted = false;
    uint32_t trace_ticks = 0;
    int64_t (*now_ns)() = platform::steady_now_ns;
    // The last device failure reported.
    std::string last_failure;
};

AudioState& state() {
    static AudioState s;
    return s;
}

bool trace_audio() {
    static const bool on = hooks::env_present("ZRV_TRACE_AUDIO");
    return on;
}

bool trace_audio_race() {
    static const bool on = hooks::env_present("ZRV_TRACE_AUDIO_RACE");
    return on;
}

// A device that can't be had is said once per reason, with what it means
// for the run; a device that opens again makes the next failure news.
void report_no_device(AudioState& s, const std::string& line) {
    if (line == s.last_failure) {
        return;
    }
    s.last_failure = line;
    std::fprintf(stderr, "%s\n[audio] No sound device could be opened: the game runs silent.\n", line.c_str());
}

void open_audio_device(AudioState& s, uint32_t rate) {
    platform::quiet_sound_library();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        report_no_device(s, std::string("[audio] SDL audio init failed: ") + SDL_GetError());
        return;
    }
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32LSB;
    want.channels = 2;
    want.samples = 256;
    want.callback = nullptr;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        report_no_device(s, std::string("[audio] SDL_OpenAudioDevice failed: ") + SDL_GetError());
        return;
    }
    s.last_failure.clear();
    SDL_PauseAudioDevice(s.device, 0);
}

void race_check(AudioState& s, int16_t* samples, uint32_t count) {
    if (s.last_sent != nullptr) {
        if (std::memcmp(s.last_sent, s.last_copy.data(), s.last_copy.size() * sizeof(int16_t)) != 0) {
            ++s.changed;
        }
        if (++s.compared % 300 == 0) {
            std::printf("[audio-race] %zu of %zu buffers changed after we copied them; %zu held for their task, %zu "
                        "sent late\n",
                        s.changed, s.compared, s.queued_while_held, s.sent_late);
        }
    }
    s.last_sent = samples;
    s.last_copy.assign(samples, samples + count);
}

void send_audio_buffer(AudioState& s, int16_t* samples, uint32_t count) {
    if (trace_audio_race()) {
        race_check(s, samples, count);
    }
    dump_audio_samples(samples, count);
    if (s.device == 0) {
        return;
    }
    const float gain = float(zrvui::config::get_main_volume()) / 3276800.0f;
    convert_audio_samples(samples, count, gain, s.converted);
    s.last_buffer_frames = count / 2;
    SDL_QueueAudio(s.device, s.converted.data(), uint32_t(s.converted.size() * sizeof(float)));
}

bool is_held(const AudioState& s, const int16_t* samples) {
    return std::find(s.held.begin(), s.held.end(), samples) != s.held.end();
}

void drain_held_audio(AudioState& s) {
    const int64_t now = s.now_ns();
    while (!s.waiting.empty()) {
        const HeldAudioBuffer& first = s.waiting.front();
        if (is_held(s, first.samples)) {
            if (now - first.queued_ns < kHeldBufferLimitNs) {
                return;
            }
            ++s.sent_late;
        }
        HeldAudioBuffer b = first;
        s.waiting.pop_front();
        send_audio_buffer(s, b.samples, b.count);
    }
}

// An output buffer's guest address from the word before a task record.
bool output_buffer_address(uint32_t word, uint32_t& address) {
    if (word < zrv::kGuestBase || word > 0x807FFFFFu) {
        return false;
    }
    address = word;
    return true;
}

}  // namespace

void convert_audio_samples(const int16_t* samples, size_t count, float gain, std::vector<float>& out) {
    out.resize(count + (count & 1));
    size_t j = 0;
    for (; j + 1 < count; j += 2) {
        out[j] = float(samples[j + 1]) * gain;
        out[j + 1] = float(samples[j]) * gain;
    }
    if (j < count) {
        // The lone sample is the second of its word (the word's high half).
        out[j] = 0.0f;
        out[j + 1] = float(samples[j]) * gain;
    }
}

void audio_queue_samples(int16_t* samples, size_t count) {
    if (count == 0 || count > kMaxQueuedSamples) {
        return;
    }
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    const bool held = is_held(s, samples);
    if (held || !s.waiting.empty()) {
        if (held) {
            ++s.queued_while_held;
        }
        s.waiting.push_back({samples, uint32_t(count), s.now_ns()});
        drain_held_audio(s);
    } else {
        send_audio_buffer(s, samples, uint32_t(count));
    }
    if (trace_audio() && s.device != 0) {
        const uint32_t ticks = SDL_GetTicks();
        if (!s.trace_noted) {
            s.trace_noted = true;
            s.trace_ticks = ticks;
        } else if (ticks - s.trace_ticks > 999) {
            std::printf("[audio] queued %u frames, %zu buffers held\n", SDL_GetQueuedAudioSize(s.device) / 8,
                        s.waiting.size());
            s.trace_ticks = ticks;
        }
    }
}

uint32_t audio_frames_remaining() {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.device == 0) {
        return 0;
    }
    uint64_t total = SDL_GetQueuedAudioSize(s.device) / 8;
    for (const HeldAudioBuffer& b : s.waiting) {
        total += b.count / 2;
    }
    const uint64_t margin = s.frequency / 25;
    total = total > margin ? total - margin : 0;
    return uint32_t(std::min<uint64_t>(total, s.last_buffer_frames));
}

void audio_set_frequency(uint32_t rate) {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    std::printf("[audio] output frequency %u Hz\n", rate);
    s.frequency = rate == 0 ? kDefaultAudioFrequency : rate;
    open_audio_device(s, rate);
}

void release_audio_buffer(const guestos::OSTask* task) {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.rdram == nullptr || task == nullptr) {
        return;
    }
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(task) - 8, sizeof(word));
    uint32_t address;
    if (!output_buffer_address(word, address)) {
        return;
    }
    int16_t* buffer = reinterpret_cast<int16_t*>(s.rdram + (address - zrv::kGuestBase));
    auto it = std::find(s.held.begin(), s.held.end(), buffer);
    if (it != s.held.end()) {
        s.held.erase(it);
    }
    drain_held_audio(s);
}

AudioOutputStats audio_output_stats() {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.device, s.frequency, s.last_buffer_frames, s.held.size(), s.waiting.size(), s.queued_while_held,
            s.sent_late};
}

void reset_audio_output() {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);
    }
    s.device = 0;
    s.frequency = kDefaultAudioFrequency;
    s.last_buffer_frames = 0;
    s.held.clear();
    s.rdram = nullptr;
    s.waiting.clear();
    s.queued_while_held = 0;
    s.sent_late = 0;
    s.last_sent = nullptr;
    s.last_copy.clear();
    s.compared = 0;
    s.changed = 0;
    s.trace_noted = false;
    s.last_failure.clear();
}

void set_audio_clock(int64_t (*now_ns)()) {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    s.now_ns = now_ns != nullptr ? now_ns : platform::steady_now_ns;
}

}  // namespace host

void host::hold_audio_buffer(uint8_t* rdram, uint32_t task) {
    if (rdram == nullptr || task < 0x80000008u || task > 0x807FFFFFu) {
        return;
    }
    if (uint32_t(zrv::mem_w(rdram, task)) != guestos::kAudioTask) {
        return;
    }
    uint32_t address;
    if (!output_buffer_address(uint32_t(zrv::mem_w(rdram, task - 8)), address)) {
        return;
    }
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    s.rdram = rdram;
    int16_t* buffer = reinterpret_cast<int16_t*>(rdram + (address - zrv::kGuestBase));
    if (!is_held(s, buffer)) {
        s.held.push_back(buffer);
    }
}
