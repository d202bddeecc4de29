#pragma once
// The steady clock as plain nanoseconds, for schedules kept in integers.
#include <chrono>
#include <cstdint>

namespace platform {

inline int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform
