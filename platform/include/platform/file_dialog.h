#pragma once
// Open-file dialogs: zenity run as a subprocess with an argument vector,
// never through a shell. No zenity, no display, a cancel or an error count
// as a failed dialog.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct FileDialogResult {
    bool ok = false;
    std::vector<std::filesystem::path> paths;  // in the dialog's order
};

// Blocks until the dialog closes.
FileDialogResult open_file_dialog(bool multiple);

// Tests give the dialog's answer here; an empty function restores zenity.
void set_file_dialog_for_testing(std::function<FileDialogResult(bool multiple)> answer);

// Runs a program found on PATH with these arguments (argv[0] included) and
// collects its standard output; answers its exit status, or -1 when it
// could not be started.
int run_and_capture(const std::vector<std::string>& argv, std::string& output);

}  // namespace platform
