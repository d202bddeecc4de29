#pragma once
// The "ZRV_" environment switches that steer automated runs, tests and
// diagnostics, and the lenient number forms their values (and the command
// line's numbers) are read in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hooks {

enum class SwitchForm { Presence, Number, Fraction, Path, Text };

struct EnvSwitch {
    const char* name;
    SwitchForm form;
    bool windowed_only;
    bool headless_only;
};

// All 26 switches.
std::span<const EnvSwitch> env_switches();

// On when the variable exists, whatever its value ("0" included).
bool env_present(const char* name);
std::optional<std::string> env_value(const char* name);

// Leading blanks, an optional sign, decimal digits up to the first other
// character; 0 when there are none. Never refuses a value.
int64_t parse_lenient_int(std::string_view text);
// The same, saturated to 32 bits.
int32_t parse_lenient_int32(std::string_view text);
// A decimal fraction read the same lenient way (strtod); 0 when none.
double parse_lenient_double(std::string_view text);
// True when the text is an optional sign and digits only (after blanks):
// what the lenient parse reads in full.
bool is_plain_number(std::string_view text);

}  // namespace hooks
