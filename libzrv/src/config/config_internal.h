#pragma once
// Shared between the settings store's sources.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zrv/config/config.h"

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

// The journals beside a file ("<file>.<order><writer>.journal", the name
// cut short as the temporary files' are), which hold saves another program
// writes later: written whole under a name of their own (no lock needed, as
// no other writer takes that name). order is one past every journal of the
// file found as it is written, so a later journal sorts after the ones it
// saw whatever the clock says; writer is the process that wrote it and its
// start, so that only its newest is taken.
struct FoundJournal {
    std::filesystem::path name;
    uint64_t order = 0;
    uint64_t writer = 0;
};
uint64_t this_writer();
// name (when given) gets the journal's name.
bool write_journal(const std::filesystem::path& path, const nlohmann::json& journal, std::string& why,
                   std::filesystem::path* name = nullptr);
// In their order; those a newer one of the same writer replaces are in
// replaced.
std::vector<FoundJournal> find_journals(const std::filesystem::path& path,
                                        std::vector<FoundJournal>* replaced = nullptr);
// Reads and checks a journal of path (see kJournalBytes): false, with why,
// for one that can't be taken.
bool read_journal(const std::filesystem::path& path, const std::filesystem::path& journal_path,
                  nlohmann::json& journal, std::string& why);
// The kind of a settings store's save ("store").
JournalKind store_kind();
// The kind registered under name; empty when none is.
JournalKind find_journal_kind(const std::string& name);

}  // namespace zrv::config
