/*
 * Holds the program's version and its app folder, and converts versions to and from text. Both
 * values are plain globals without a lock; the stored ROM paths are built from the folder, so it
 * has to be set before ROMs are checked or loaded.
 */
#include "zrv/runtime.h"

#include <charconv>

namespace zrv {
namespace {

std::filesystem::path g_app_folder;
Version g_project_version;

// A decimal number of at most 65535 filling [begin, end) exactly.
bool parse_part(const char* begin, const char* end, int& out) {
    if (begin == end || *begin < '0' || *begin > '9') {
        return false;
    }
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // ptr != end refuses trailing characters such as "1x", and the last test refuses numbers like
    // 70000.
    if (ec != std::errc() || ptr != end || value > 0xFFFF) {
        return false;
    }
    out = int(value);
    return true;
}

}  // namespace

bool Version::from_string(const std::string& text, Version& out) {
    size_t dot1 = text.find('.');
    if (dot1 == std::string::npos) return false;
    size_t dot2 = text.find('.', dot1 + 1);
    if (dot2 == std::string::npos) return false;
    const char* s = text.data();
    Version v;
    if (!parse_part(s, s + dot1, v.major) || !parse_part(s + dot1 + 1, s + dot2, v.minor)) {
        return false;
    }
    size_t patch_end = dot2 + 1;
    while (patch_end < text.size() && text[patch_end] >= '0' && text[patch_end] <= '9') {
        ++patch_end;
    }
    if (!parse_part(s + dot2 + 1, s + patch_end, v.patch)) {
        return false;
    }
    if (patch_end < text.size()) {
        if (text[patch_end] != '+' && text[patch_end] != '-') {
            return false;
        }
        // The sign stays in the suffix, so to_string can simply append it.
        v.suffix = text.substr(patch_end);
    }
    out = v;
    return true;
}

std::string Version::to_string() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}

void set_project_version(const Version& version) {
    g_project_version = version;
}

Version get_project_version() {
    return g_project_version;
}

void set_app_folder_path(const std::filesystem::path& path) {
    g_app_folder = path;
}

std::filesystem::path get_app_folder_path() {
    return g_app_folder;
}

}  // namespace zrv
