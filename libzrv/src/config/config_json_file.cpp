// Reading and writing a settings store's JSON file through the safe
// replacement: ".temp" for the new contents, ".bak" for the old ones.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "config_internal.h"
#include "zrv/files.h"

namespace zrv::config {
namespace fs = std::filesystem;

namespace {

// Parses one JSON value from an opened stream; text after it is ignored.
bool parse_stream(std::istream& in, nlohmann::json& document, std::string& error) {
    try {
        nlohmann::json parsed;
        in >> parsed;
        document = std::move(parsed);
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

// Empty when the file parsed and has the expected shape; "missing" when
// nothing is there. A file that is there but can't be read (a FIFO, a
// folder, no permission) is refused with its reason.
std::string read_one(platform::RegularFileStream&& in, nlohmann::json& document, const DocumentCheck& check) {
    if (!in.is_open()) {
        return in.file().absent() ? "missing" : in.file().reason();
    }
    nlohmann::json parsed;
    std::string error;
    if (!parse_stream(in, parsed, error)) {
        return error;
    }
    if (check) {
        if (std::string problem = check(parsed); !problem.empty()) {
            return problem;
        }
    }
    document = std::move(parsed);
    return {};
}

}  // namespace

bool read_json_file_checked(const fs::path& path, nlohmann::json& document, const DocumentCheck& check) {
    std::string primary = read_one(platform::RegularFileStream(path), document, check);
    if (primary.empty()) {
        return true;
    }
    std::string backup = read_one(open_backup_input_file(path, std::ios_base::in), document, check);
    if (backup.empty()) {
        std::fprintf(stderr, "[config] %s: %s; read its backup copy instead\n", path.c_str(), primary.c_str());
        return true;
    }
    if (primary != "missing") {
        std::fprintf(stderr, "[config] %s: %s; no usable backup copy, using the defaults\n", path.c_str(),
                     primary.c_str());
    } else if (backup != "missing") {
        std::fprintf(stderr, "[config] %s: missing and its backup copy is unusable (%s); using the defaults\n",
                     path.c_str(), backup.c_str());
    }
    return false;
}

bool read_json_with_backup(const fs::path& path, nlohmann::json& document) {
    return read_json_file_checked(path, document, {});
}

bool write_json_with_backup(const fs::path& path, const nlohmann::json& document) {
    // Invalid UTF-8 in a text value is replaced rather than thrown on.
    std::string failure;
    if (replace_file_contents(path, document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace),
                              &failure)) {
        return true;
    }
    // One line per failed save, naming the file and the reason.
    std::fprintf(stderr, "[config] Couldn't save %s: %s\n", path.c_str(), failure.c_str());
    return false;
}

}  // namespace zrv::config
