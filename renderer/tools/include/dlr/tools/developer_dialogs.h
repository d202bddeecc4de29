#pragma once
// The "Textures" tab's dialogs and pack loads: the developer tools' modal
// dialogs, and the texture cache's loads and saves.
#include "dlr/display_lists/file_dialogs.h"

namespace DLR {

struct TextureCache;

struct TextureCacheDialogs : FileDialogHost {
    TextureCache *cache = nullptr;  // null: loads and saves do nothing

    explicit TextureCacheDialogs(TextureCache *cache_) : cache(cache_) {}
    void openFileDialog(const std::vector<FileFilter> &filters,
                        std::function<void(const std::filesystem::path &)> callback) override;
    void openFolderDialog(std::function<void(const std::filesystem::path &)> callback) override;
    void loadReplacementDirectories(const std::vector<ReplacementDirectory> &directories) override;
    void saveReplacementDatabase() override;
};

}  // namespace DLR
