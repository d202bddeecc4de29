#pragma once
// Audio output services: buffers and rates handed to the host's audio callbacks.
#include <cstddef>
#include <cstdint>

namespace guestos {

struct audio_callbacks_t {
    // 16-bit samples in guest memory's word order; the host converts them.
    using queue_samples_t = void(int16_t* samples, size_t sample_count);
    using get_frames_remaining_t = uint32_t();  // stereo frames still queued
    using set_frequency_t = void(uint32_t rate);
    queue_samples_t* queue_samples = nullptr;
    get_frames_remaining_t* get_frames_remaining = nullptr;
    set_frequency_t* set_frequency = nullptr;
};
void set_audio_callbacks(const audio_callbacks_t& callbacks);

// set_audio_frequency(48000).
void init_audio();
void set_audio_frequency(uint32_t rate);
uint32_t get_audio_frequency();
// Bytes still queued for output, less a margin of two thirds of a frame's
// worth (800 bytes at 48000 Hz).
uint32_t get_remaining_audio_bytes();
// Hands size / 2 samples at the guest address to the host.
void queue_audio_buffer(uint8_t* rdram, uint32_t buffer, uint32_t size);

}  // namespace guestos
