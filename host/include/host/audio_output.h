#pragma once
// Sound through an SDL audio device with queued output. The game's 16-bit
// stereo buffers are converted to 32-bit float at the main volume. A buffer
// whose audio task has not run yet waits (with every buffer behind it) until
// the task has run, or until the first drain 100 ms after it was queued.
// The device is kept at most 100 ms behind (the oldest sound is dropped), and
// a device that is lost is said once and opened again when one is there.
// The game hook hold_audio_task_buffer (hooks/hook_points.h) hands its
// task to hold_audio_buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "guestos/os_task.h"

namespace host {

inline constexpr uint32_t kDefaultAudioFrequency = 22050;
inline constexpr uint32_t kMaxQueuedSamples = 32768;
inline constexpr int64_t kHeldBufferLimitNs = 100'000'000;
// How often a lost device is tried again.
inline constexpr int64_t kReopenIntervalNs = 1'000'000'000;

// The runtime's three audio callbacks of windowed runs.
void audio_queue_samples(int16_t* samples, size_t count);
uint32_t audio_frames_remaining();
void audio_set_frequency(uint32_t rate);

// Holds the output buffer of an audio task (guest address of the task
// record) until the task has run; other tasks and addresses are ignored.
void hold_audio_buffer(uint8_t* rdram, uint32_t task);

// Called once the audio microcode has run over the task (host pointer to
// the task record in guest memory): its output buffer is no longer held.
void release_audio_buffer(const guestos::OSTask* task);

// Samples in guest word order (pairs swapped) to interleaved floats; an odd
// last sample has no partner and becomes 0 in a last, padded frame.
void convert_audio_samples(const int16_t* samples, size_t count, float gain, std::vector<float>& out);

struct AudioOutputStats {
    uint32_t device = 0;  // 0 while no device is open
    uint32_t frequency = 0;
    uint32_t last_buffer_frames = 0;
    size_t held_buffers = 0;  // tasks started and not yet run
    size_t waiting_buffers = 0;
    size_t queued_while_held = 0;
    size_t sent_late = 0;
    // Sound dropped (its oldest part) to keep the device at most 100 ms
    // behind, in frames and in times.
    uint64_t dropped_frames = 0;
    size_t drops = 0;
    bool lost = false;  // the device was lost and has not opened again
};
AudioOutputStats audio_output_stats();

// Closes the device and forgets every buffer and count (end of a run, tests).
void reset_audio_output();
// The steady clock (nanoseconds) the 100 ms limit is measured with; null
// gives the real one back (tests).
void set_audio_clock(int64_t (*now_ns)());

}  // namespace host
