/*
 * Writes the game's sound to a WAV file when ZRV_AUDIO_DUMP is set; without an open file, samples
 * are dropped. One dump serves the whole process: its first use opens the file, and its mutex
 * guards file, rate and byte count together. Every append or rate change rewrites the header, so
 * the sizes in it keep up with the data while the program still runs.
 */
#include "host/audio_dump.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hooks/env_switches.h"
#include "host/program.h"

namespace host {
namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

AudioDump& process_dump() {
    static AudioDump dump;
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto path = hooks::env_value("ZRV_AUDIO_DUMP")) {
            dump.open(resolve_user_path(*path));
        }
    });
    return dump;
}

}  // namespace

AudioDump::~AudioDump() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool AudioDump::open(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        std::fprintf(stderr, "[host] No audio dump: %s can't be written (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    write_header();
    return true;
}

// The caller holds mutex_ and has file_ open. The first size leaves out the header's first 8
// bytes: with 8 bytes of sound it is 44, and the data size is 8.
void AudioDump::write_header() {
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, bytes_ + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, rate_);
    put32(h + 28, rate_ * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, bytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    // Without this seek the next append would start right after the header and overwrite the
    // earliest sound.
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
}

void AudioDump::append(const int16_t* samples, uint32_t count) {
    std::lock_guard lock(mutex_);
    if (file_ == nullptr || count == 0) {
        return;
    }
    std::vector<int16_t> out(count);
    // The two samples of each 32-bit word arrive swapped: {10, 20} goes out as {20, 10}.
    for (uint32_t i = 0; i < count; i += 2) {
        if (i + 1 < count) {
            out[i] = samples[i + 1];
            out[i + 1] = samples[i];
        } else {
            out[i] = 0;
        }
    }
    // Little-endian 16-bit samples, whatever the host's order.
    std::vector<uint8_t> bytes(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {
        put16(&bytes[size_t(i) * 2], uint16_t(out[i]));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    bytes_ += count * 2;
    write_header();
}

void AudioDump::set_sample_rate(uint32_t rate) {
    std::lock_guard lock(mutex_);
    // Kept even with no file open, for the header that open writes. The file has one rate, so a
    // change also applies to the sound already in it.
    rate_ = rate;
    if (file_ != nullptr) {
        write_header();
    }
}

void dump_audio_samples(const int16_t* samples, uint32_t count) {
    process_dump().append(samples, count);
}

void set_dump_sample_rate(uint32_t rate) {
    process_dump().set_sample_rate(rate);
}

}  // namespace host
