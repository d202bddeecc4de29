/*
 * Hands the game's audio buffers to the host through optional callbacks and keeps the sample rate,
 * from which the count of remaining bytes takes its margin.
 */
#include "guestos/audio.h"

#include <atomic>
#include <cstdio>

#include "guestmem/guest_memory.h"

namespace guestos {
namespace {

audio_callbacks_t g_callbacks;
std::atomic<uint32_t> g_sample_rate{48000};
constexpr float kMarginFactor = 0.5f;

}  // namespace

void set_audio_callbacks(const audio_callbacks_t& callbacks) {
    g_callbacks = callbacks;
}

void init_audio() {
    set_audio_frequency(48000);
}

void set_audio_frequency(uint32_t rate) {
    if (g_callbacks.set_frequency != nullptr) {
        g_callbacks.set_frequency(rate);
    }
    g_sample_rate.store(rate);
}

uint32_t get_audio_frequency() {
    return g_sample_rate.load();
}

uint32_t get_remaining_audio_bytes() {
    uint32_t bytes = 100;
    if (g_callbacks.get_frames_remaining != nullptr) {
        bytes = g_callbacks.get_frames_remaining() * 4;
    }
    // At 48000 the margin is 48000 / 60 = 800 bytes, as the factors multiply to 1: with 1000
    // frames left, 4000 - 800 = 3200 is reported.
    const uint32_t margin = uint32_t(float(g_sample_rate.load() / 60) * (kMarginFactor * 2.0f));
    // The values are unsigned, so a count at or below the margin must give 0 instead of wrapping
    // around.
    return bytes > margin ? bytes - margin : 0;
}

void queue_audio_buffer(uint8_t* rdram, uint32_t buffer, uint32_t size) {
    // Counts 16-bit values, not frames: an odd last byte is left out, and a size of 1 queues
    // nothing.
    const size_t samples = size / 2;
    if (samples == 0 || g_callbacks.queue_samples == nullptr) {
        return;
    }
    // The host reads the buffer through a plain pointer: it must lie in guest memory.
    const uint64_t offset = zrv::guest_offset(buffer);
    if (offset + uint64_t(samples) * 2 > zrv::kGuestMemorySize) {
        std::fprintf(stderr, "[audio] buffer 0x%08X of %u bytes lies outside guest memory, dropped\n", buffer, size);
        return;
    }
    g_callbacks.queue_samples(reinterpret_cast<int16_t*>(rdram + offset), samples);
}

}  // namespace guestos
