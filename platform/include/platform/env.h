#pragma once
// Environment reads (GetEnvironmentVariableA).
#include <optional>
#include <string>

namespace platform {

// The variable's value, or nothing when it is not set.
std::optional<std::string> get_env(const char* name);

}  // namespace platform
