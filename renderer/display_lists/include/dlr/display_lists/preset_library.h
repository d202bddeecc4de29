#pragma once
// Presets of the developer tools: named records kept by kind in libraries
// that load from and save to JSON files, and what a library's list panel
// keeps between frames.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "dlr/frame/preset_base.h"

namespace DLR {

// Reads the JSON document at path and hands it to fromJson. A file that
// cannot be opened, is not JSON or holds a value of the wrong shape says so
// on the standard error stream and gives false; what fromJson stored before
// the error stays.
bool readPresetFile(const std::filesystem::path &path, const std::function<void(nlohmann::json &)> &fromJson);
// Writes the document (four-space indentation, a closing line break) over
// path through a temporary file, so a failed save leaves the old file.
bool writePresetFile(const std::filesystem::path &path, const nlohmann::json &document);

// The presets of one kind by name, in ascending byte order of names.
template <typename Preset>
struct PresetLibrary {
    using PresetType = Preset;

    std::map<std::string, Preset> presetMap;

    // Adds the file's presets to the map; false when the file could not be
    // read whole.
    bool load(const std::filesystem::path &path) {
        return readPresetFile(path, [this](nlohmann::json &document) { fromJson(document); });
    }
    bool save(const std::filesystem::path &path) const {
        nlohmann::json document;
        toJson(document);
        return writePresetFile(path, document);
    }

    // Adds the entries of "presets" (an array, the values of an object, or
    // one value); an entry without a name or with an empty one is skipped, a
    // later entry of a name replaces an earlier one. A value of the wrong
    // shape raises the JSON library's error.
    void fromJson(nlohmann::json &document) {
        const nlohmann::json &presets = document["presets"];
        for (const nlohmann::json &entry : presets) {
            if (!entry.is_object()) {
                (void)entry["name"];  // raises the type error of a non-object
            }
            const auto name = entry.find("name");
            if (name == entry.end()) {
                continue;
            }
            std::string presetName = name->get<std::string>();
            if (presetName.empty()) {
                continue;
            }
            Preset preset;
            if (preset.read(entry)) {
                presetMap.insert_or_assign(std::move(presetName), std::move(preset));
            }
        }
    }
    // One entry per preset, in name order; with no presets the document
    // stays null.
    void toJson(nlohmann::json &document) const {
        for (const auto &[name, preset] : presetMap) {
            nlohmann::json entry = nlohmann::json::object();
            entry["name"] = name;
            if (preset.write(entry)) {
                document["presets"].push_back(std::move(entry));
            }
        }
    }
};

// What a library's list panel keeps between frames: the selection, the
// name being typed, a confirmed deletion and the paths its dialogs chose.
template <typename Preset, typename Library>
struct PresetLibraryInspector {
    // The dialogs' callbacks run inside the dialog call, on the thread that
    // already holds the mutex; hence a recursive one.
    struct FileDialogResults {
        std::recursive_mutex mutex;
        std::filesystem::path loadPath;
        std::filesystem::path savePath;
    };

    char namePopupTitle[32] = "New preset name";
    char deletePopupTitle[32] = "Delete preset";
    std::string selectedPresetName;       // empty: none; the old name while renaming
    std::string pendingDeletePresetName;  // empty: none
    char presetNameBuffer[256] = {};
    bool renameRequested = false;
    std::shared_ptr<FileDialogResults> fileDialogResults = std::make_shared<FileDialogResults>();
};

}  // namespace DLR
