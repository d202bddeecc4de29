#pragma once
// The online dialogs' remembered values, kept in "online.txt": one setting
// per line, a key, a blank and the value.
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

struct OnlineSettings {
    int port = 7848;   // 1-65535
    int delay = 3;     // 1-30
    std::string last_host;  // at most 63 characters
};

// The program's settings and the file they live in.
OnlineSettings& online_settings();
void set_online_settings_path(const std::filesystem::path& path);
// Reads the file over the current values (a missing file keeps them all),
// then forces a port or delay out of range back to its default.
void load_online_settings();
// Writes the file anew; false (with a line on stderr) when it cannot.
bool save_online_settings();

// The pairs of a settings text, read over `into`; stops at a pair that is
// not whole. Values are not range-checked here.
void read_online_settings(std::string_view text, OnlineSettings& into);
std::string online_settings_text(const OnlineSettings& s);

}  // namespace host
