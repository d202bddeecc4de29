#include "host/frame_limiter.h"

#include <chrono>
#include <thread>

#include "host/env_switches.h"

namespace host {

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameLimiter::FrameLimiter(double rate, Clock clock, SleepUntil sleep_until)
    : clock_(clock ? std::move(clock) : Clock(steady_now_ns)), sleep_until_(std::move(sleep_until)) {
    if (rate > 0) {
        period_ = int64_t(1.0 / rate * 1e9);
    }
    if (!sleep_until_) {
        sleep_until_ = [](int64_t when) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(when - steady_now_ns()));
        };
    }
}

void FrameLimiter::wait() {
    if (period_ <= 0) {
        return;
    }
    int64_t now = clock_();
    if (!started_ || now - next_ > 4 * period_) {
        started_ = true;
        next_ = now + period_;
        return;
    }
    if (next_ - now > 2'000'000) {
        sleep_until_(next_ - 1'500'000);
    }
    while (clock_() < next_) {
        std::this_thread::yield();
    }
    next_ += period_;
}

void limit_frame_rate() {
    static FrameLimiter limiter([] {
        auto text = env_value("ZRV_FPS");
        return text ? parse_lenient_double(*text) : 0.0;
    }());
    limiter.wait();
}

}  // namespace host
