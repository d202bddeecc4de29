#pragma once
// The frame limiter (ZRV_FPS): paces display lists to a fixed rate on a
// steady schedule that restarts after a stall instead of releasing a burst.
#include <cstdint>
#include <functional>

namespace host {

class FrameLimiter {
public:
    using Clock = std::function<int64_t()>;               // steady nanoseconds
    using SleepUntil = std::function<void(int64_t)>;      // coarse sleep
    // rate <= 0: no limit.
    explicit FrameLimiter(double rate, Clock clock = {}, SleepUntil sleep_until = {});

    // Returns when the next display list may be sent.
    void wait();

    int64_t period_ns() const { return period_; }
    int64_t next_deadline() const { return next_; }

private:
    int64_t period_ = 0;
    bool started_ = false;
    int64_t next_ = 0;
    Clock clock_;
    SleepUntil sleep_until_;
};

int64_t steady_now_ns();

// The process's limiter, at the rate of ZRV_FPS (read once).
void limit_frame_rate();

}  // namespace host
