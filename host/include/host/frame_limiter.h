#pragma once
// The frame limiter (ZRV_FPS): paces display lists to a fixed rate on a
// steady schedule that restarts after a stall instead of releasing a burst.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

// The rates the limiter keeps to; a rate outside is taken as the nearer end.
inline constexpr double kMinFrameRate = 1.0;
inline constexpr double kMaxFrameRate = 1000.0;

class FrameLimiter {
public:
    using Clock = std::function<int64_t()>;               // steady nanoseconds
    using SleepUntil = std::function<void(int64_t)>;      // coarse sleep
    static constexpr int64_t kMinPeriodNs = int64_t(1e9 / kMaxFrameRate);
    static constexpr int64_t kMaxPeriodNs = int64_t(1e9 / kMinFrameRate);
    // rate <= 0 (or not a number): no limit.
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

// The rate of a ZRV_FPS text (nullopt: the switch is absent, no limit); a
// text that is no number, or a rate outside the range, gets one warning line.
double frame_rate_from_switch(const std::optional<std::string>& text);

// The process's limiter, at the rate of ZRV_FPS (read once).
void limit_frame_rate();

}  // namespace host
