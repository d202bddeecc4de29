/*
 * Keeps the program's id and name, works out its folders, and shows native file choosers and error
 * boxes. The choosers go through one flag that lets a single one run at a time. Their dialog part
 * returns a second function that carries the result to the caller's callback. The id has to be set
 * before the app folder is asked for, unless the program runs in portable mode.
 */
#include "zrvui/program_config.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {
std::string program_id;
std::string program_name;
}  // namespace

namespace programconfig {

void set_program_id(const std::string& id) {
    if (&id != &program_id) program_id = id;
}

const std::string& get_program_id() {
    // Empty counts as not set, so setting an empty id makes this throw too.
    if (program_id.empty())
        throw std::runtime_error("Program ID has not been set. Run zrvui::programconfig::set_program_id(...) first.");
    return program_id;
}

void set_program_name(const std::string& name) {
    if (&name != &program_name) program_name = name;
}

const std::string& get_program_name() {
    if (program_name.empty())
        throw std::runtime_error(
            "Program name has not been set. Run zrvui::programconfig::set_program_name(...) first.");
    return program_name;
}

std::filesystem::path get_app_folder_path() {
    // Looked up in the current directory, which then serves as the app folder itself; no program
    // id is needed in that case.
    if (std::filesystem::exists("portable.txt")) return std::filesystem::current_path();
    std::filesystem::path base = platform::local_app_data_folder();
    // An empty path tells the caller that the platform gave no data folder.
    return base.empty() ? std::filesystem::path() : base / get_program_id();
}

}  // namespace programconfig

std::filesystem::path get_asset_path(std::string_view name) { return std::filesystem::path("assets") / name; }

namespace {

// The UI's choosers, one at a time: set from the ask until the chooser has
// closed (or a quit dropped it before it showed).
std::atomic<bool> chooser_asked{false};

void run_chooser(std::function<std::function<void()>()> chooser) {
    // The exchange tests and sets in one step, so two threads cannot both pass. A refused ask
    // returns without its callback being called.
    if (chooser_asked.exchange(true)) return;
    run_native_dialog(
        [chooser = std::move(chooser)] {
            // The destructor clears the flag even if the chooser throws. It runs before the
            // returned function can be called, so a callback may ask for the next chooser.
            struct Closed {
                ~Closed() { chooser_asked.store(false); }
            } closed;
            return chooser();
        },
        [] { chooser_asked.store(false); });
}

}  // namespace

void open_file_dialog(std::function<void(bool success, const std::filesystem::path& path)> callback) {
    run_chooser([callback = std::move(callback)]() -> std::function<void()> {
        platform::FileDialogResult result = platform::open_file_dialog(false);
        // Success without a path is reported as failure, so a callback that gets true can rely on
        // having a path.
        const bool ok = result.ok && !result.paths.empty();
        return [callback, ok, path = ok ? result.paths.front() : std::filesystem::path()] { callback(ok, path); };
    });
}

void open_file_dialog_multiple(
    std::function<void(bool success, const std::list<std::filesystem::path>& paths)> callback) {
    run_chooser([callback = std::move(callback)]() -> std::function<void()> {
        platform::FileDialogResult result = platform::open_file_dialog(true);
        std::list<std::filesystem::path> paths;
        if (result.ok) paths.assign(result.paths.begin(), result.paths.end());
        // Unlike the single chooser, ok is passed on as it came, so it does not promise a
        // non-empty list.
        return [callback, ok = result.ok, paths] { callback(ok, paths); };
    });
}

void message_box(const char* text) {
    // Headless runs never set the name: the box goes untitled rather than
    // raising the missing-name error out of an error report. Its one line
    // on the console is the one below.
    run_native_dialog([title = program_name, text = std::string(text)]() -> std::function<void()> {
        platform::show_message_box_only(platform::MessageBoxKind::Error, title, text);
        return {};
    });
    std::printf("[ERROR] %s\n", text);
    std::fflush(stdout);
}

void message_box(const std::string& text) { message_box(text.c_str()); }

}  // namespace zrvui
