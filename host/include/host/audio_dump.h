#pragma once
// The audio dump (ZRV_AUDIO_DUMP): every sound buffer the game queues,
// appended to a 16-bit stereo PCM WAV file whose header is rewritten (and
// the file flushed) after every write, so the file is valid at every moment.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace host {

inline constexpr uint32_t kDefaultDumpRate = 22050;

class AudioDump {
public:
    AudioDump() = default;
    ~AudioDump();
    AudioDump(const AudioDump&) = delete;
    AudioDump& operator=(const AudioDump&) = delete;

    // Creates (truncates) the file and writes the header; false when it
    // can't be created (the dump then stays off).
    bool open(const std::filesystem::path& path);
    bool is_open() const { return file_ != nullptr; }

    // count 16-bit samples in guest-memory word order (the two samples of
    // each 32-bit word swapped); an odd last sample is written as 0.
    void append(const int16_t* samples, uint32_t count);
    void set_sample_rate(uint32_t rate);

    uint32_t sample_rate() const { return rate_; }
    uint32_t byte_count() const { return bytes_; }

private:
    void write_header();

    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    uint32_t rate_ = kDefaultDumpRate;
    uint32_t bytes_ = 0;
};

// The process's dump, opened from ZRV_AUDIO_DUMP on the first call of either.
void dump_audio_samples(const int16_t* samples, uint32_t count);
void set_dump_sample_rate(uint32_t rate);

}  // namespace host
