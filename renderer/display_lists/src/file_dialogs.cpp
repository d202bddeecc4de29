#include "dlr/display_lists/file_dialogs.h"

#include "dlr/common/utf8.h"
#include "dlr/display_lists/state.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "platform/utf8.h"

namespace DLR {

FileFilter::FileFilter(const std::string &description_, const std::string &extensions_)
    : description(win32::Utf8ToUtf16(description_)), extensions(win32::Utf8ToUtf16(extensions_)) {}

namespace {

// Assigns unless the string is assigned to itself.
void store(std::filesystem::path &field, const std::filesystem::path &path) {
    if (&field != &path) {
        field = path;
    }
}

}  // namespace

std::function<void(const std::filesystem::path &)> State::fileDialogCallback(FileDialogCallback callback) {
    // The dialog thread may answer after the state has gone: the callbacks
    // hold the results themselves.
    const std::shared_ptr<FileDialogResults> shared = fileDialogResults;
    switch (callback) {
    case FileDialogCallback::LoadPack:
    case FileDialogCallback::LoadDirectory:
    case FileDialogCallback::DumpFolder:
        return [shared, callback](const std::filesystem::path &path) {
            FileDialogResults &results = *shared;
            std::scoped_lock lock(results.mutex);
            std::filesystem::path &field = callback == FileDialogCallback::LoadPack        ? results.packPath
                                  : callback == FileDialogCallback::LoadDirectory ? results.directoryPath
                                                                                  : results.dumpPath;
            store(field, path);
        };
    case FileDialogCallback::LoadPacks:
    case FileDialogCallback::LoadDirectories:
        return [shared, callback](const std::filesystem::path &path) {
            FileDialogResults &results = *shared;
            std::scoped_lock lock(results.mutex);
            if (!path.empty()) {
                results.directories.push_back({path});
            } else if (callback == FileDialogCallback::LoadPacks) {
                results.loadPacksRequested = false;
            } else {
                results.loadDirectoriesRequested = false;
            }
        };
    }
    return {};
}

void serviceFileDialogs(State &state, FileDialogHost &host, bool saveDatabaseRequested) {
    State::FileDialogResults &results = *state.fileDialogResults;
    std::scoped_lock lock(results.mutex);
    if (!results.packPath.empty()) {
        host.loadReplacementDirectories({{results.packPath}});
        results.packPath.clear();
    } else if (!results.directoryPath.empty()) {
        host.loadReplacementDirectories({{results.directoryPath}});
        results.directoryPath.clear();
    } else if (saveDatabaseRequested) {
        host.saveReplacementDatabase();
    } else if (!results.dumpPath.empty()) {
        // A new folder gets every texture again.
        state.textureDumpPath = results.dumpPath;
        results.dumpPath.clear();
        state.textureUploadTracker.dumpedHashes.clear();
    }

    if (results.loadPacksRequested) {
        host.openFileDialog({FileFilter("DLZ Files", "dlz")}, state.fileDialogCallback(FileDialogCallback::LoadPacks));
    } else if (results.loadDirectoriesRequested) {
        host.openFolderDialog(state.fileDialogCallback(FileDialogCallback::LoadDirectories));
    } else if (!results.directories.empty()) {
        host.loadReplacementDirectories(results.directories);
        results.directories.clear();
    }
}

}  // namespace DLR

namespace DLR {

std::atomic<bool> FileDialog::isOpen{false};

namespace {

std::string toUtf8(const std::u16string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char32_t cp = text[i];
        // The filters come from UTF-8, so their surrogates always pair.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
        }
        platform::append_utf8(out, cp);
    }
    return out;
}

std::vector<platform::FileDialogFilter> platformFilters(const std::vector<FileFilter> &filters) {
    std::vector<platform::FileDialogFilter> out;
    for (const FileFilter &filter : filters) {
        out.push_back({toUtf8(filter.description), toUtf8(filter.extensions)});
    }
    return out;
}

// Queues the dialog on the dialog thread, off the caller's locks (the
// graphics thread draws the developer window under the present queue's),
// where a quit closes it as it does the UI's. Its first path, or an empty
// one, goes to the callback there; a dialog a close dropped before it
// showed answers as cancelled. isOpen holds until the callback has
// returned, and while it does a further dialog is refused: its callback is
// never called.
void runDialog(std::function<platform::FileDialogResult()> dialog, FileDialogPathCallback callback) {
    if (!callback) {
        throw std::bad_function_call();
    }
    if (FileDialog::isOpen.exchange(true)) {
        return;
    }
    struct Closed {
        ~Closed() { FileDialog::isOpen.store(false); }
    };
    platform::run_on_dialog_thread(
        [dialog = std::move(dialog), callback] {
            Closed closed;
            const platform::FileDialogResult result = dialog();
            std::filesystem::path path;
            if (result.ok && !result.paths.empty()) {
                path = result.paths.front();
            }
            callback(path);
        },
        [callback] {
            Closed closed;
            callback({});
        });
}

}  // namespace

bool FileDialog::initialize() {
    return true;
}

void FileDialog::finish() {}

void FileDialog::openFileDialog(const std::vector<FileFilter> &filters, const FileDialogPathCallback &callback) {
    runDialog([filters = platformFilters(filters)] { return platform::open_file_dialog(false, filters); }, callback);
}

void FileDialog::saveFileDialog(const std::vector<FileFilter> &filters, const FileDialogPathCallback &callback) {
    runDialog([filters = platformFilters(filters)] { return platform::save_file_dialog(filters); }, callback);
}

void FileDialog::openFolderDialog(const FileDialogPathCallback &callback) {
    runDialog([] { return platform::open_folder_dialog(); }, callback);
}

}  // namespace DLR
