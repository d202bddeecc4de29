#pragma once
// Helpers that name the calling thread, set its priority and sleep.
#include <cstdint>
#include <string>
#include <string_view>

namespace DLR {

struct Thread {
    enum class Priority : int32_t { Idle = 0, Lowest = 1, Low = 2, Normal = 3, High = 4, Highest = 5 };

    // The system keeps 15 bytes of a thread's name.
    static constexpr size_t MaxNameBytes = 15;

    // Throws win32::Utf8ConversionException for a name that is not UTF-8.
    static void setCurrentThreadName(const std::string &name);
    // Idle, Lowest and Low raise the thread's nice value (Idle to the
    // highest, 19), High and Highest lower it (which needs privileges and is
    // otherwise left as it is); any other value counts as Normal.
    static void setCurrentThreadPriority(Priority priority);
    static void sleepMilliseconds(uint32_t milliseconds);

    // The longest prefix of name within MaxNameBytes that ends on a whole
    // character.
    static std::string systemThreadName(std::string_view name);
    // The nice value a priority maps to.
    static int niceValue(Priority priority);
};

}  // namespace DLR
