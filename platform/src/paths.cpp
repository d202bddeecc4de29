#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include "platform/env.h"

namespace platform {

std::filesystem::path local_app_data_folder() {
    if (auto xdg = get_env("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
        return *xdg;
    }
    std::optional<std::string> home = get_env("HOME");
    if (!home || home->empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    if (!home || home->empty()) {
        return {};
    }
    return std::filesystem::path(*home) / ".local" / "share";
}

std::filesystem::path program_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

std::filesystem::path program_folder() {
    auto p = program_path();
    return p.empty() ? p : p.parent_path();
}

bool is_safe_path_component(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0' || c == ':') {
            return false;
        }
    }
    return true;
}

}  // namespace platform
