#pragma once
// The program's identity and folders, the asset path and the open-file
// dialogs.
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <string_view>

namespace zrvui {

namespace programconfig {
void set_program_id(const std::string& id);
// Throws std::runtime_error while no id is set.
const std::string& get_program_id();
void set_program_name(const std::string& name);
// Throws std::runtime_error while no name is set.
const std::string& get_program_name();
// The absolute working folder when "portable.txt" (file or folder) is there,
// otherwise the per-user data folder plus the program id; empty when there
// is no per-user folder. Creates nothing.
std::filesystem::path get_app_folder_path();
}  // namespace programconfig

// "assets" joined with the name: relative, as the program runs from its own
// folder.
std::filesystem::path get_asset_path(std::string_view name);

// Run the dialog, then the callback with (success, the chosen path or paths).
// One chooser at a time: asked for while another is open or waiting to open,
// none opens and the callback is never called.
void open_file_dialog(std::function<void(bool success, const std::filesystem::path& path)> callback);
void open_file_dialog_multiple(
    std::function<void(bool success, const std::list<std::filesystem::path>& paths)> callback);

// An error box titled with the program name, then "[ERROR] %s\n" on the
// standard output. Does not end the program.
void message_box(const char* text);
void message_box(const std::string& text);

}  // namespace zrvui
