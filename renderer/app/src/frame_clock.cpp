/*
 * Gives callers one shared clock whose readings and deadlines both count nanoseconds of the steady
 * clock, so a deadline can be a reading plus an interval.
 */
#include "dlr/app/frame_clock.h"

#include <chrono>

#include "dlr/app/app_support.h"

namespace DLR {

namespace {

struct SteadyFrameClock final : FrameClock {
    int64_t nowNanoseconds() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void waitUntilNanoseconds(int64_t deadline) override {
        preciseWaitUntil(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
    }
};

}  // namespace

FrameClock &FrameClock::steady() {
    // Built on the first call, even with several threads calling; callers don't own it.
    static SteadyFrameClock clock;
    return clock;
}

}  // namespace DLR
