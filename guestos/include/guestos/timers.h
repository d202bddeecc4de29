#pragma once
// Guest time and timers. The guest's count register runs at 46,875,000 counts
// per second from the runtime's start time point on the steady clock; the
// timer thread posts a timer's message through the external message queue
// when it falls due.
#include <chrono>
#include <cstdint>

namespace guestos {

inline constexpr uint64_t kCountsPerSecond = 46875000;

// Offsets in the guest timer record.
namespace timer_field {
inline constexpr uint32_t interval = 0x08;  // u64, one host-order value; 0 one-shot
inline constexpr uint32_t value = 0x10;     // u64, one host-order value: absolute due count
inline constexpr uint32_t queue = 0x18;
inline constexpr uint32_t message = 0x1C;
}  // namespace timer_field

std::chrono::steady_clock::time_point get_start_time();
std::chrono::nanoseconds time_since_start();
uint32_t get_speed_multiplier();  // always 1

// Conversions between host time and counts, through whole microseconds.
uint64_t time_to_count(std::chrono::nanoseconds since_start);
std::chrono::steady_clock::time_point count_to_time(uint64_t count);

// Counts since the start time point; the guest sees the low 32 bits.
uint64_t get_count();
// Counts minus the offset set_time gave.
uint64_t get_time();
void set_time(uint64_t time);

// Arms a timer: due after countdown counts (or interval when countdown is 0),
// then every interval counts when interval is not 0.
void set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t mq, uint32_t message);
void stop_timer(uint32_t timer);
// Arms a timer whose record is already filled (value is absolute).
void add_timer(uint32_t timer);

// The timer thread reads timer records in guest memory: stop it before guest
// memory goes away. Start again after a stop begins with no timers armed.
void start_timer_thread(uint8_t* rdram);
void stop_timer_thread();

void sleep_milliseconds(uint32_t ms);
// Sleeps until the time point, rounded up to whole milliseconds; returns at
// once when it has passed.
void sleep_until(std::chrono::steady_clock::time_point when);

}  // namespace guestos
