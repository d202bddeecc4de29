/*
 * Copies an environment variable out, telling unset (nullopt) from set but empty.
 */
#include "platform/env.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> get_env(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) {
        return std::nullopt;
    }
    return std::string(v);
}

}  // namespace platform
