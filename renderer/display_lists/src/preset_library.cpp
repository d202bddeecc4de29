// Preset library files: JSON documents read whole or not at all reported,
// and written through a temporary file.
#include "dlr/display_lists/preset_library.h"

#include <fstream>

#include "platform/files.h"
#include "zrv/files.h"

namespace DLR {

bool readPresetFile(const std::filesystem::path &path, const std::function<void(nlohmann::json &)> &fromJson) {
    // A FIFO or a folder at the path is refused at once, with its reason.
    platform::RegularFileStream file(path);
    if (!file.is_open()) {
        if (file.file().absent()) {
            fprintf(stderr, "Unable to open file at %s.\n", path.string().c_str());
        } else {
            fprintf(stderr, "Unable to open file at %s: %s.\n", path.string().c_str(), file.file().reason().c_str());
        }
        return false;
    }
    try {
        nlohmann::json document;
        file >> document;  // what follows the first value is not read
        fromJson(document);
    } catch (const nlohmann::json::exception &error) {
        fprintf(stderr, "Unable to read presets from %s: %s\n", path.string().c_str(), error.what());
        return false;
    }
    return true;
}

bool writePresetFile(const std::filesystem::path &path, const nlohmann::json &document) {
    auto file = zrv::open_temp_output_file(path, std::ios_base::out);
    if (!file.is_open()) {
        fprintf(stderr, "Unable to save file to %s.\n", path.string().c_str());
        return false;
    }
    // Invalid UTF-8 in a name is replaced rather than thrown on.
    file << document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    file.close();
    if (file.bad() || file.fail() || !zrv::commit_temp_output_file(path)) {
        fprintf(stderr, "Error when saving file to %s.\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace DLR
