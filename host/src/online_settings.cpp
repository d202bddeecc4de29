/*
 * Keeps port, input delay and last host in one process-wide object and stores them as text, one
 * key and value per line. The path must be set before loading or saving. Loading reads over what
 * the object already holds and then replaces an out-of-range port or delay.
 */
#include "host/online_settings.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "hooks/env_switches.h"
#include "platform/files.h"
#include "zrv/files.h"

namespace host {
namespace {

constexpr size_t kLastHostMax = 63;

std::filesystem::path g_path;

}  // namespace

OnlineSettings& online_settings() {
    static OnlineSettings settings;
    return settings;
}

void set_online_settings_path(const std::filesystem::path& path) {
    g_path = path;
}

// Takes words in pairs. An unknown key is skipped with its value, a missing key leaves its field
// alone, and the last of several equal keys wins.
void read_online_settings(std::string_view text, OnlineSettings& into) {
    std::istringstream in{std::string(text)};
    std::string key, value;
    while (in >> key >> value) {
        if (key == "port") {
            into.port = hooks::parse_lenient_int32(value);
        } else if (key == "delay") {
            into.delay = hooks::parse_lenient_int32(value);
        } else if (key == "last_host") {
            into.last_host = value.substr(0, kLastHostMax);
        }
    }
}

std::string online_settings_text(const OnlineSettings& s) {
    std::string out = "port " + std::to_string(s.port) + "\ndelay " + std::to_string(s.delay) + "\n";
    // A key without a value would break the pairs the reader expects.
    if (!s.last_host.empty()) {
        out += "last_host " + s.last_host + "\n";
    }
    return out;
}

void load_online_settings() {
    OnlineSettings& s = online_settings();
    platform::RegularFileStream in(g_path);
    // A missing file is normal and goes unreported.
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        read_online_settings(text.str(), s);
    } else if (!in.file().absent()) {
        std::fprintf(stderr, "[online] cannot read %s: %s\n", g_path.c_str(),
                     in.file().reason().c_str());
    }
    // Runs even when nothing was read. A port of 70000 becomes 7848.
    if (s.port < 1 || s.port > 65535) {
        s.port = 7848;
    }
    if (s.delay < 1 || s.delay > 30) {
        s.delay = 3;
    }
}

// Written to a new file beside it and renamed over it, so a failed write
// never leaves half a file.
bool save_online_settings() {
    const std::string text = online_settings_text(online_settings());
    std::string reason;
    if (!zrv::write_file_durably(g_path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &reason)) {
        std::fprintf(stderr, "[online] cannot write %s: %s\n", g_path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

}  // namespace host
