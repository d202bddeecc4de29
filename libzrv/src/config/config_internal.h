#pragma once
// Shared between the settings store's sources.
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zrv::config {

// Says what is wrong with a parsed document's shape, or nothing.
using DocumentCheck = std::function<std::string(const nlohmann::json&)>;

// read_json_with_backup, where a document that fails the check counts as
// unreadable like a syntax error. One line on stderr for a broken file.
bool read_json_file_checked(const std::filesystem::path& path, nlohmann::json& document, const DocumentCheck& check);

}  // namespace zrv::config
