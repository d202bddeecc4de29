#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "platform/env.h"

namespace platform {

std::filesystem::path local_app_data_folder(std::string* why_none) {
    const std::optional<std::string> xdg = get_env("XDG_DATA_HOME");
    if (xdg && !xdg->empty() && xdg->front() == '/') {
        return *xdg;
    }
    const std::optional<std::string> home_env = get_env("HOME");
    std::optional<std::string> home = home_env;
    const passwd* pw = nullptr;
    if (!home || home->empty()) {
        if (pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
            home = pw->pw_dir;
        }
    }
    if (home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share";
    }
    if (why_none != nullptr) {
        std::string why = !xdg           ? "XDG_DATA_HOME is unset"
                          : xdg->empty() ? "XDG_DATA_HOME is empty"
                                         : "XDG_DATA_HOME (\"" + *xdg + "\") is not an absolute path";
        why += !home_env ? ", HOME is unset" : ", HOME is empty";
        why += " and user " + std::to_string(getuid()) +
               (pw == nullptr ? " has no entry in the user database" : " has no home folder in the user database");
        *why_none = why;
    }
    return {};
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
