#pragma once
// A stopwatch and a ring of recent durations (milliseconds) for the
// developer plots.
#include <chrono>
#include <cstdint>
#include <vector>

namespace DLR {

struct Timer {
    std::chrono::steady_clock::time_point startTime;

    Timer() : startTime(std::chrono::steady_clock::now()) {}

    int64_t elapsedMicroseconds() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - startTime).count() / 1000;
    }
    double elapsedMilliseconds() const { return static_cast<double>(elapsedMicroseconds()) / 1e3; }
    double elapsedSeconds() const { return static_cast<double>(elapsedMicroseconds()) / 1e6; }
};

struct ProfilingTimer {
    std::vector<double> samples;
    uint32_t index = 0;
    double accumulated = 0.0;
    int64_t startTime = 0;  // steady-clock nanoseconds; 0 when not started

    explicit ProfilingTimer(uint32_t sampleCount) : samples(sampleCount, 0.0) {}

    void start() { startTime = now(); }
    // Starts at a steady-clock reading the caller already took.
    void startAt(int64_t steadyNanoseconds) { startTime = steadyNanoseconds; }
    // Microseconds since start; adds them to accumulated.
    int64_t end();
    void log() { addValue(accumulated); }
    void addValue(double milliseconds);
    void reset() { accumulated = 0.0; }
    // Records the time since the previous call (about 0 on the first).
    void logAndRestart();
    double average() const;

    const double *data() const { return samples.data(); }
    uint32_t size() const { return static_cast<uint32_t>(samples.size()); }

private:
    static int64_t now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

}  // namespace DLR
