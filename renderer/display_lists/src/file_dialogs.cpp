#include "dlr/display_lists/file_dialogs.h"

#include "dlr/common/utf8.h"
#include "dlr/display_lists/state.h"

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
    State *state = this;
    switch (callback) {
    case FileDialogCallback::LoadPack:
    case FileDialogCallback::LoadDirectory:
    case FileDialogCallback::DumpFolder:
        return [state, callback](const std::filesystem::path &path) {
            FileDialogResults &results = *state->fileDialogResults;
            std::scoped_lock lock(results.mutex);
            std::filesystem::path &field = callback == FileDialogCallback::LoadPack        ? results.packPath
                                  : callback == FileDialogCallback::LoadDirectory ? results.directoryPath
                                                                                  : results.dumpPath;
            store(field, path);
        };
    case FileDialogCallback::LoadPacks:
    case FileDialogCallback::LoadDirectories:
        return [state, callback](const std::filesystem::path &path) {
            FileDialogResults &results = *state->fileDialogResults;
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
