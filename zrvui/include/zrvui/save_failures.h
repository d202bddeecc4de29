#pragma once
// Settings files that can't be saved, told to the user: the savers below
// the UI report each file once until a save of it succeeds; the UI shows
// the file and why in its information prompt, or, where the window no
// longer can, in a message box at the end.
#include <cstddef>
#include <filesystem>
#include <string>

namespace zrvui {

// The most characters a line of the notice holds: the prompt fits about
// 67 of the UI's font, whatever the window's size.
constexpr size_t kNoticeLineChars = 56;

// A notice's line: "Couldn't save <name> in <folder>: <why>.", the name
// first, the name and the folder broken after a "/" (or within a name too
// long for a line) so that no run without a space is longer than a line.
std::string save_failure_line(const std::filesystem::path& file, const std::string& why);

// Takes the savers' reports from now on. At start-up, before the settings
// stores are loaded (the defaults they write may fail).
void install_save_failure_notices();

// On the UI's thread each frame: the files reported since, in the
// information prompt, once the prompt is free and while the program is not
// ending.
void show_save_failure_notices();

// At the end, after the last saves: the files the window did not show, in
// one message box.
void show_save_failures_left();

}  // namespace zrvui
