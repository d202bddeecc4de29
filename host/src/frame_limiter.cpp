/*
 * Paces the caller to a frame rate by holding each call until a deadline that moves on one period
 * at a time. The rate comes from the text of a switch, and one limiter built on first use keeps
 * the deadline between calls. A rate that isn't above zero sets no period here.
 */
#include "host/frame_limiter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "hooks/env_switches.h"
#include "platform/clock.h"

namespace host {

FrameLimiter::FrameLimiter(double rate, Clock clock, SleepUntil sleep_until)
    : clock_(clock ? std::move(clock) : Clock(platform::steady_now_ns)), sleep_until_(std::move(sleep_until)) {
    if (rate > 0) {
        // In double first: a tiny rate would not fit the integer.
        const double period = 1.0 / rate * 1e9;
        period_ = period > double(kMaxPeriodNs) ? kMaxPeriodNs : int64_t(period);
        period_ = std::max(period_, kMinPeriodNs);
    }
    if (!sleep_until_) {
        sleep_until_ = [](int64_t when) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(when - platform::steady_now_ns()));
        };
    }
}

void FrameLimiter::wait() {
    if (period_ <= 0) {
        return;
    }
    int64_t now = clock_();
    // The first call only sets the deadline. At 50 frames per second, a call over 80 ms late
    // starts afresh instead of rushing through the missed frames.
    if (!started_ || now - next_ > 4 * period_) {
        started_ = true;
        next_ = now + period_;
        return;
    }
    // Sleeping can overrun, so the last 1.5 ms are spent yielding.
    if (next_ - now > 2'000'000) {
        sleep_until_(next_ - 1'500'000);
    }
    while (clock_() < next_) {
        std::this_thread::yield();
    }
    // Counted from the deadline, not from now, so small delays don't add up.
    next_ += period_;
}

double frame_rate_from_switch(const std::optional<std::string>& text) {
    if (!text) {
        return 0.0;
    }
    char* end = nullptr;
    const double rate = std::strtod(text->c_str(), &end);
    // Only text with no leading number ends here: "60abc" gives 60.
    if (end == text->c_str()) {
        std::fprintf(stderr, "[host] ZRV_FPS=\"%s\" is not a number: no frame limit\n", text->c_str());
        return 0.0;
    }
    if (rate > 0 && !(rate >= kMinFrameRate && rate <= kMaxFrameRate)) {
        std::fprintf(stderr, "[host] ZRV_FPS=\"%s\" is outside %g to %g frames per second: using %g\n",
                     text->c_str(), kMinFrameRate, kMaxFrameRate, rate < kMinFrameRate ? kMinFrameRate : kMaxFrameRate);
    }
    return rate;
}

void limit_frame_rate() {
    static FrameLimiter limiter(frame_rate_from_switch(hooks::env_value("ZRV_FPS")));
    limiter.wait();
}

}  // namespace host
