#pragma once
// The developer tools' modal file dialogs, their filters, and the pass through which the developer windows act
// on what their modal dialogs picked: texture packs and folders to load and
// the folder textures are dumped into.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dlr/textures/replacement_map.h"

namespace DLR {

struct State;

// One open-file dialog filter, as in {"DLZ Files", "dlz"}.
struct FileFilter {
    std::u16string description;
    std::u16string extensions;

    // Throws win32::Utf8ConversionException for text that is not UTF-8.
    FileFilter(const std::string &description, const std::string &extensions);
};

using FileDialogPathCallback = std::function<void(const std::filesystem::path &)>;

// Open, save and folder dialogs in one calling style: the call queues the
// dialog on the platform's dialog thread and returns; there the callback
// gets the chosen path, or an empty one on cancel, error or a quit's close,
// and the caller acts on what it stored in a later frame. One dialog at a
// time: one asked for while another is open is refused, its callback never
// called. An empty callback throws std::bad_function_call at the call.
struct FileDialog {
    // True from the call that queued a dialog until its callback returned;
    // the window listener then leaves the inspector alone.
    static std::atomic<bool> isOpen;

    // The dialogs need no library start here: both are no-ops, kept for the
    // application's start and end.
    static bool initialize();
    static void finish();
    static void openFileDialog(const std::vector<FileFilter> &filters, const FileDialogPathCallback &callback);
    static void saveFileDialog(const std::vector<FileFilter> &filters, const FileDialogPathCallback &callback);
    static void openFolderDialog(const FileDialogPathCallback &callback);
};

enum class FileDialogCallback { LoadPack, LoadDirectory, DumpFolder, LoadPacks, LoadDirectories };

// What the pass needs of the developer window: the dialogs (whose callbacks
// may come in a later pass) and the texture cache's loads.
struct FileDialogHost {
    virtual ~FileDialogHost() = default;
    virtual void openFileDialog(const std::vector<FileFilter> &filters, std::function<void(const std::filesystem::path &)> callback) = 0;
    virtual void openFolderDialog(std::function<void(const std::filesystem::path &)> callback) = 0;
    // Loads the directories in one call, in order.
    virtual void loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories) = 0;
    virtual void saveReplacementDatabase() = 0;
};

// One pass of the developer window over the state's dialog results: loads a
// picked pack or folder, saves the database when asked, takes a new dump
// folder; then offers the next dialog of a running "Load packs" or "Load
// directories" loop, or loads what such a loop collected.
void serviceFileDialogs(State &state, FileDialogHost &host, bool saveDatabaseRequested);

}  // namespace DLR
