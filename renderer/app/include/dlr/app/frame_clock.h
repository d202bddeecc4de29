#pragma once
// The one clock and wait of the frame threads, injectable so that pacing and
// frame drops can be driven without real sleeps.
#include <cstdint>

namespace DLR {

struct FrameClock {
    virtual ~FrameClock() = default;
    // Steady-clock nanoseconds.
    virtual int64_t nowNanoseconds() = 0;
    // Returns at the deadline, not before.
    virtual void waitUntilNanoseconds(int64_t deadline) = 0;

    int64_t nowMicroseconds() { return nowNanoseconds() / 1000; }

    // The steady clock with the precise wait.
    static FrameClock &steady();
};

}  // namespace DLR
