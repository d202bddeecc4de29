#pragma once
// Open-file, save-file and folder dialogs: GTK's native file chooser, which uses the
// desktop's portal where there is one. Without a display, a cancel or an
// error the dialog counts as failed.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct FileDialogResult {
    bool ok = false;
    std::vector<std::filesystem::path> paths;  // in the dialog's order
};

// One choice of the dialog's file-type list, as {"DLZ Files", "dlz"};
// extensions are separated by commas and matched in any case.
struct FileDialogFilter {
    std::string name;
    std::string extensions;
};

enum class FileDialogKind { Open, OpenMultiple, Save, Folder };

// What a dialog was asked for, as a scripted provider sees it.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::vector<FileDialogFilter> filters;
};

// Block until the dialog closes, or a close_dialogs (dialog_thread.h)
// cancels it. Without a display they answer at once, cancelled, with one
// line on stderr.
FileDialogResult open_file_dialog(bool multiple, const std::vector<FileDialogFilter>& filters = {});
// The save dialog asks before a chosen file is replaced.
FileDialogResult save_file_dialog(const std::vector<FileDialogFilter>& filters = {});
FileDialogResult open_folder_dialog();

// Tests give the open-file dialog's answer here; an empty function restores
// the real dialog.
void set_file_dialog_for_testing(std::function<FileDialogResult(bool multiple)> answer);
// Tests answer every kind of dialog here (it goes before the answer above);
// an empty function restores the real dialogs.
void set_file_dialog_provider(std::function<FileDialogResult(const FileDialogRequest&)> provider);

// A chooser on screen, as a test sees it.
class ShownFileDialog {
public:
    virtual ~ShownFileDialog() = default;
    virtual std::string title() const = 0;
    // True once the chooser's window is mapped on the display.
    virtual bool on_screen() const = 0;
    virtual bool selects_folders() const = 0;
    virtual bool selects_multiple() const = 0;
    virtual std::vector<std::string> filter_names() const = 0;
    // Whether the chosen filter lets the file show.
    virtual bool shows(const std::filesystem::path& file) const = 0;
    // Closes the chooser as its Cancel button does.
    virtual void cancel() = 0;
    // Selects the path (a save chooser's names a file that need not exist)
    // and closes the chooser as its Open or Save button does; false when
    // the chooser did not take it within a few seconds.
    virtual bool choose(const std::filesystem::path& path) = 0;
};

// Tests: run once each real chooser is on screen (or has not appeared
// within a few seconds), inside the dialog's event loop. Empty: none.
void set_file_dialog_shown_hook(std::function<void(ShownFileDialog&)> hook);

}  // namespace platform
