/*
 * Forwards file and folder picking to FileDialog, and hands loading and saving of texture
 * replacements to a texture cache, doing nothing when that cache is null.
 */
#include "dlr/tools/developer_dialogs.h"

#include "dlr/textures/texture_cache.h"

namespace DLR {

void TextureCacheDialogs::openFileDialog(const std::vector<FileFilter> &filters,
                                         std::function<void(const std::filesystem::path &)> callback) {
    FileDialog::openFileDialog(filters, callback);
}

void TextureCacheDialogs::openFolderDialog(std::function<void(const std::filesystem::path &)> callback) {
    FileDialog::openFolderDialog(callback);
}

void TextureCacheDialogs::loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories) {
    if (cache == nullptr) {
        return;
    }
    // One directory takes the single-directory loader; every other count, zero included, goes to
    // the list loader.
    if (directories.size() == 1) {
        cache->loadReplacementDirectory(directories.front());
    } else {
        cache->loadReplacementDirectories(directories);
    }
}

void TextureCacheDialogs::saveReplacementDatabase() {
    if (cache != nullptr) {
        cache->saveReplacementDatabase();
    }
}

}  // namespace DLR
