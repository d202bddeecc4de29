#pragma once
// Shared between the settings store's sources.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zrv::config {

// Says what is wrong with a parsed document's shape, or nothing.
using DocumentCheck = std::function<std::string(const nlohmann::json&)>;

// The shapes a page store's and a mod store's documents must have.
std::string page_document_problem(const nlohmann::json& document);
std::string mod_document_problem(const nlohmann::json& document);

// read_json_with_backup, where a document that fails the check counts as
// unreadable like a syntax error. One line on stderr for a broken file,
// unless report is false (a read before a write).
bool read_json_file_checked(const std::filesystem::path& path, nlohmann::json& document, const DocumentCheck& check,
                            bool report = true, std::string* passing = nullptr);

// The journals beside a file ("<file>.<order>.journal", the name cut short
// as the temporary files' are), which hold saves another program writes
// later: written whole under a name of their own (no lock needed, as no
// other writer takes that name) and found in the order they were written.
// name (when given) gets the journal's name.
bool write_journal(const std::filesystem::path& path, const nlohmann::json& journal, std::string& why,
                   std::filesystem::path* name = nullptr);
bool read_journal(const std::filesystem::path& journal_path, nlohmann::json& journal, std::string& why);
std::vector<std::filesystem::path> find_journals(const std::filesystem::path& path);

}  // namespace zrv::config
