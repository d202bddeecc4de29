#include "zrvui/save_failures.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "zrv/config/config.h"
#include "zrv/runtime.h"
#include "zrvui/program_config.h"
#include "zrvui/prompts.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {

struct Notices {
    std::mutex mutex;
    std::vector<std::string> waiting;  // save_failure_line's
};

Notices& notices() {
    // Never destroyed: a save may still fail while the program ends.
    static Notices* held = new Notices;
    return *held;
}

// The byte after the character at start: a UTF-8 sequence as long as its
// lead byte says and its bytes follow, else the one byte (a name need not
// be UTF-8).
size_t next_character(const std::string& text, size_t start) {
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    size_t end = start + 1;
    while (end < start + length && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end == start + length ? end : start + 1;
}

// The text with a line break wherever a run since the last break would
// pass a line's characters: after the last "/" that fits, else at the
// line's end, never within a character.
std::string broken(const std::string& text) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        for (size_t n = 0; n < kNoticeLineChars && end < text.size(); ++n) end = next_character(text, end);
        if (end == text.size()) break;
        const size_t slash = text.rfind('/', end - 1);
        if (slash != std::string::npos && slash > start) end = slash + 1;
        out.append(text, start, end - start).push_back('\n');
        start = end;
    }
    return out.append(text, start);
}

std::vector<std::string> take_waiting() {
    Notices& n = notices();
    std::lock_guard lock(n.mutex);
    return std::move(n.waiting);
}

std::string notice_text(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& line : files) text += line + "\n";
    return text + (files.size() == 1 ? "Your changes to it are kept only until the program ends."
                                     : "Your changes to them are kept only until the program ends.");
}

}  // namespace

std::string save_failure_line(const std::filesystem::path& file, const std::string& why) {
    const std::string folder = file.parent_path().string();
    std::string line = "Couldn't save " + broken(file.filename().string());
    if (!folder.empty()) line += " in " + broken(folder);
    return line + ": " + why + ".";
}

void install_save_failure_notices() {
    zrv::config::set_save_failure_listener([](const std::filesystem::path& file, const std::string& why) {
        Notices& n = notices();
        std::lock_guard lock(n.mutex);
        n.waiting.push_back(save_failure_line(file, why));
    });
}

void show_save_failure_notices() {
    if (zrv::exit_requested()) return;
    {
        Notices& n = notices();
        std::lock_guard lock(n.mutex);
        if (n.waiting.empty()) return;
    }
    // A question on screen is not replaced: its answer matters more.
    if (is_context_shown(get_prompt_context().ui_context)) return;
    open_info_prompt("Settings not saved", notice_text(take_waiting()), "OK", {}, ButtonStyle::Elevated);
}

void show_save_failures_left() {
    const std::vector<std::string> left = take_waiting();
    if (left.empty()) return;
    std::string title;
    try {
        title = programconfig::get_program_name();
    } catch (const std::runtime_error&) {
    }
    platform::show_message_box(platform::MessageBoxKind::Warning, title, notice_text(left));
}

}  // namespace zrvui
