/*
 * Holds the fixed table of switches and answers questions about the environment and about numbers
 * written as text. The environment queries go through platform::get_env at each call, with no
 * value cached here. Both integer forms share one 64-bit parser, and skip_blanks gives it and
 * is_plain_number the same starting point.
 */
#include "hooks/env_switches.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "platform/env.h"

namespace hooks {
namespace {

using F = SwitchForm;
// The length is written out, so a dropped row would still compile and leave a last entry whose
// name is null. No row sets both mode flags.
constexpr std::array<EnvSwitch, 26> kSwitches{{
    {"ZRV_CONSOLE", F::Presence, false, false},
    {"ZRV_HEADLESS", F::Presence, false, false},
    {"ZRV_EXIT_STACK", F::Presence, false, false},
    {"ZRV_STACKS", F::Presence, false, false},
    {"ZRV_TRACE", F::Presence, false, false},
    {"ZRV_TRACE_SWITCHES", F::Presence, false, false},
    {"ZRV_TEST_GOD", F::Presence, false, false},
    {"ZRV_TEST_P2WEAK", F::Presence, false, false},
    {"ZRV_TEST_MATCHES", F::Number, false, false},
    {"ZRV_TEST_STAGES", F::Number, false, false},
    {"ZRV_TRACE_DMA", F::Presence, false, false},
    {"ZRV_TRACE_OVERLAYS", F::Presence, false, false},
    {"ZRV_TRACE_PROCS", F::Presence, false, false},
    {"ZRV_TRACE_INPUT", F::Presence, true, false},
    {"ZRV_DEV_MODE", F::Presence, true, false},
    {"ZRV_TEST_OFFSCREEN", F::Presence, true, false},
    {"ZRV_DL_STATS", F::Number, false, true},
    {"ZRV_CAPTURE_OBJ", F::Path, false, true},
    {"ZRV_PROFILE_GFX", F::Presence, true, false},
    {"ZRV_TRACE_GFX", F::Presence, true, false},
    {"ZRV_FPS", F::Fraction, false, false},
    {"ZRV_INPUT_SCRIPT", F::Text, false, false},
    {"ZRV_AUDIO_DUMP", F::Path, false, false},
    {"ZRV_TRACE_AUDIO", F::Presence, true, false},
    {"ZRV_TRACE_AUDIO_RACE", F::Presence, true, false},
    {"ZRV_NET_DUMP", F::Path, false, false},
}};

size_t skip_blanks(std::string_view text) {
    size_t i = 0;
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    return i;
}

}  // namespace

std::span<const EnvSwitch> env_switches() {
    return kSwitches;
}

bool env_present(const char* name) {
    return platform::get_env(name).has_value();
}

std::optional<std::string> env_value(const char* name) {
    return platform::get_env(name);
}

int64_t parse_lenient_int(std::string_view text) {
    size_t i = skip_blanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated negatively so that the most negative value fits; saturates.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tests for overflow before multiplying. The division rounds towards zero, so for digit 8
        // the limit is -922337203685477580, and that value times 10 minus 8 is exactly the
        // minimum. Digit 9 moves the limit to ...579, and the same value saturates. Once
        // saturated, further digits keep it there.
        if (value < (kMin + digit) / 10) {
            value = kMin;
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) {
        return value;
    }
    // The minimum has no positive counterpart, so negating it would overflow.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t parse_lenient_int32(std::string_view text) {
    int64_t v = parse_lenient_int(text);
    // Clamps instead of wrapping: "3000000000" gives 2147483647, not -1294967296.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

double parse_lenient_double(std::string_view text) {
    // strtod needs a terminating null, which a string_view need not have. It also reads exponents,
    // so "1e3" gives 1000.
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

bool is_plain_number(std::string_view text) {
    size_t i = skip_blanks(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Empty text, blanks alone and a lone sign end here. Range is not tested: a number too long
    // for 64 bits still counts as plain.
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace hooks
