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
    // The rate set_frequency last received: a lost device opens again at it.
    uint32_t requested_rate = kDefaultAudioFrequency;
    // A device lost while sound played, and when it was last tried again.
    bool lost = false;
    int64_t last_reopen_ns = 0;
    // The newest frames queued (interleaved floats), enough to keep the
    // queue's newest part when its oldest is dropped.
    std::vector<float> recent;
    uint64_t dropped_frames = 0;
    size_t drops = 0;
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

void close_audio_device(AudioState& s) {
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);
        s.device = 0;
    }
    s.recent.clear();
}

// Opens the default device at the rate; a failure is reported unless
// `quiet` (a lost device tried again).
void open_audio_device(AudioState& s, uint32_t rate, bool quiet = false) {
    platform::quiet_sound_library();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!quiet) report_no_device(s, std::string("[audio] SDL audio init failed: ") + SDL_GetError());
        return;
    }
    close_audio_device(s);
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_F32LSB;
    want.channels = 2;
    want.samples = 256;
    want.callback = nullptr;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        if (!quiet) report_no_device(s, std::string("[audio] SDL_OpenAudioDevice failed: ") + SDL_GetError());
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

// A device that stopped playing (SDL disables a device whose driver lost
// it: a sound server gone, a card unplugged) is closed, once with a line.
void note_lost_device(AudioState& s) {
    std::fprintf(stderr, "[audio] The sound device was lost; sound is off until one can be opened again.\n");
    close_audio_device(s);
    s.lost = true;
    s.last_reopen_ns = s.now_ns();
}

// A lost device is tried again once a second, at the rate last set. The
// audio subsystem starts anew, since a driver keeps its lost connection
// (PulseAudio's context of a server that went) for as long as it runs.
void reopen_lost_device(AudioState& s) {
    const int64_t now = s.now_ns();
    if (now - s.last_reopen_ns < kReopenIntervalNs) {
        return;
    }
    s.last_reopen_ns = now;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_audio_device(s, s.requested_rate, true);
    if (s.device != 0) {
        s.lost = false;
        std::fprintf(stderr, "[audio] A sound device is open again; sound is back.\n");
    }
}

// Keeps the device at most 100 ms behind: when more is queued, the oldest
// sound is dropped and the newest 50 ms stay (queued again from the copy
// of the newest frames). A device that takes nothing for a while (a sound
// server starting a stream) would otherwise leave every later sound that
// far behind the picture, since the game, which makes at least 352 frames
// a retrace, drains such a backlog by less than 1,000 frames a second.
void drop_backlog(AudioState& s) {
    const uint32_t limit = s.frequency / 10;
    if (SDL_GetQueuedAudioSize(s.device) / 8 <= limit) {
        return;
    }
    SDL_LockAudioDevice(s.device);
    const uint32_t queued = SDL_GetQueuedAudioSize(s.device) / 8;
    const uint32_t keep = std::min<uint32_t>(uint32_t(s.recent.size() / 2), s.frequency / 20);
    if (queued > limit && queued > keep) {
        SDL_ClearQueuedAudio(s.device);
        SDL_QueueAudio(s.device, s.recent.data() + (s.recent.size() - size_t(keep) * 2), keep * 8);
        s.dropped_frames += queued - keep;
        ++s.drops;
        if (trace_audio()) {
            std::printf("[audio] %u frames queued: dropped the oldest %u\n", queued, queued - keep);
        }
    }
    SDL_UnlockAudioDevice(s.device);
}

void remember_recent(AudioState& s) {
    const size_t most = size_t(s.frequency / 20) * 2;
    s.recent.insert(s.recent.end(), s.converted.begin(), s.converted.end());
    if (s.recent.size() > most) {
        s.recent.erase(s.recent.begin(), s.recent.end() - long(most));
    }
}

void send_audio_buffer(AudioState& s, int16_t* samples, uint32_t count) {
    if (trace_audio_race()) {
        race_check(s, samples, count);
    }
    dump_audio_samples(samples, count);
    if (s.device == 0) {
        return;
    }
    if (SDL_GetAudioDeviceStatus(s.device) == SDL_AUDIO_STOPPED) {
        note_lost_device(s);
        return;
    }
    const float gain = float(zrvui::config::get_main_volume()) / 3276800.0f;
    convert_audio_samples(samples, count, gain, s.converted);
    s.last_buffer_frames = count / 2;
    drop_backlog(s);
    if (SDL_QueueAudio(s.device, s.converted.data(), uint32_t(s.converted.size() * sizeof(float))) != 0) {
        note_lost_device(s);
        return;
    }
    remember_recent(s);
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
    if (s.lost) {
        reopen_lost_device(s);
    }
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
    s.requested_rate = rate;
    s.lost = false;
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
    return {s.device,    s.frequency,         s.last_buffer_frames, s.held.size(), s.waiting.size(),
            s.queued_while_held, s.sent_late, s.dropped_frames, s.drops,        s.lost};
}

void reset_audio_output() {
    AudioState& s = state();
    std::lock_guard lock(s.mutex);
    close_audio_device(s);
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
    s.requested_rate = kDefaultAudioFrequency;
    s.lost = false;
    s.last_reopen_ns = 0;
    s.dropped_frames = 0;
    s.drops = 0;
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
