/*
 * Measures intervals and averages a ring of samples. end clears startTime, and logAndRestart takes
 * zero to mean that no interval is running.
 */
#include "dlr/gpu_core/timer.h"

#include <numeric>

namespace DLR {

int64_t ProfilingTimer::end() {
    // Integer division drops the remainder: a difference of 2,500,999 returns 2500 and adds 2.5 to
    // accumulated.
    const int64_t elapsed = (now() - startTime) / 1000;
    startTime = 0;
    accumulated += static_cast<double>(elapsed) / 1e3;
    return elapsed;
}

void ProfilingTimer::addValue(double milliseconds) {
    if (samples.empty()) {
        return;
    }
    samples[index] = milliseconds;
    // Wraps so that the oldest sample is overwritten next.
    index = (index + 1) % static_cast<uint32_t>(samples.size());
}

void ProfilingTimer::logAndRestart() {
    if (startTime == 0) {
        reset();
        start();
    }
    end();
    log();
    reset();
    start();
}

double ProfilingTimer::average() const {
    if (samples.empty()) {
        return 0.0;
    }
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

}  // namespace DLR
