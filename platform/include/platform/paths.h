#pragma once
// Folders: the per-user local data folder (FOLDERID_LocalAppData) and the
// program's own path (GetModuleFileNameW).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// $XDG_DATA_HOME, or ~/.local/share; empty when neither can be found, and
// then why_none, when given, says why (which variables are unset, and that
// the user database has no home for the user).
std::filesystem::path local_app_data_folder(std::string* why_none = nullptr);

// The running program's file, from /proc/self/exe; empty on failure.
std::filesystem::path program_path();

// The folder holding the running program; empty on failure.
std::filesystem::path program_folder();

// True when the text is one safe path component: not empty, not "." or "..",
// no separator ('/' or '\\'), no NUL, no ':' (a drive or stream on Windows).
bool is_safe_path_component(std::string_view name);

}  // namespace platform
