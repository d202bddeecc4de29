// Reading and writing a settings store's JSON file through the safe
// replacement: ".temp" for the new contents, ".bak" for the old ones.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "config_internal.h"
#include "zrv/config/config.h"
#include "zrv/files.h"

namespace zrv::config {
namespace fs = std::filesystem;

namespace {

// Parses one JSON value from an opened stream; text after it is ignored.
bool parse_stream(std::istream& in, nlohmann::json& document, std::string& error) {
    try {
        // Parsed into a local value, so a syntax error halfway leaves the caller's document as it
        // was.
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
// folder, no permission) is refused with its reason; passing tells whether
// that reason says nothing of the file (out of descriptors or memory).
std::string read_one(platform::RegularFileStream&& in, nlohmann::json& document, const DocumentCheck& check,
                     bool& passing) {
    passing = false;
    if (!in.is_open()) {
        passing = in.file().passing();
        return in.file().absent() ? "missing" : in.file().reason();
    }
    if (in.file().size() > kSettingsFileBytes) {
        return "it is " + std::to_string(in.file().size()) + " bytes, more than the " +
               std::to_string(kSettingsFileBytes) + " a settings file may hold";
    }
    nlohmann::json parsed;
    std::string error;
    if (!parse_stream(in, parsed, error)) {
        return error;
    }
    // An empty check, as read_json_with_backup passes, accepts whatever parses.
    if (check) {
        if (std::string problem = check(parsed); !problem.empty()) {
            return problem;
        }
    }
    // The only place the caller's document changes; after a refusal it still holds what the caller
    // put in, such as its defaults.
    document = std::move(parsed);
    return {};
}

// Who is told of files that can't be saved, and the files told of since
// their last good save.
struct SaveFailureNotices {
    std::mutex mutex;
    SaveFailureListener listener;
    std::set<fs::path> told;
};

SaveFailureNotices& save_failure_notices() {
    // Never destroyed: a save may still fail while the program ends.
    static SaveFailureNotices* notices = new SaveFailureNotices;
    return *notices;
}

}  // namespace

void set_save_failure_listener(SaveFailureListener listener) {
    SaveFailureNotices& notices = save_failure_notices();
    std::lock_guard guard(notices.mutex);
    notices.listener = std::move(listener);
}

// The line on stderr comes with every failure, but the listener hears of a file only once until
// report_saved clears its mark.
void report_failed_save(const char* area, const fs::path& path, const std::string& why) {
    std::fprintf(stderr, "[%s] Couldn't save %s: %s\n", area, path.c_str(), why.c_str());
    SaveFailureListener listener;
    {
        SaveFailureNotices& notices = save_failure_notices();
        std::lock_guard guard(notices.mutex);
        // The listener is tested first, so a failure without one leaves no mark and a listener set
        // later still hears of that file.
        if (!notices.listener || !notices.told.insert(path).second) return;
        listener = notices.listener;
    }
    // Called on a copy with the mutex free, so a listener may call back into these functions
    // without a deadlock.
    listener(path, why);
}

void report_saved(const fs::path& path) {
    SaveFailureNotices& notices = save_failure_notices();
    std::lock_guard guard(notices.mutex);
    notices.told.erase(path);
}

// True when the file or its backup gave a document. On false the document is unchanged, and
// passing, when given, is non-empty only if the cause says nothing about the file, which tells the
// caller not to overwrite it.
bool read_json_file_checked(const fs::path& path, nlohmann::json& document, const DocumentCheck& check,
                            bool report, std::string* passing) {
    if (passing != nullptr) passing->clear();
    bool primary_passing = false, backup_passing = false;
    std::string primary = read_one(platform::RegularFileStream(path), document, check, primary_passing);
    if (primary.empty()) {
        return true;
    }
    // Not the backup in the file's place: the file is there and may well be
    // good, and the older copy would pass for it.
    std::string backup;
    if (!primary_passing) {
        backup = read_one(open_backup_input_file(path, std::ios_base::in), document, check, backup_passing);
    }
    if (primary_passing || backup_passing) {
        const fs::path unread = primary_passing ? path : backup_path(path);
        const std::string& why = primary_passing ? primary : backup;
        if (passing != nullptr) *passing = unread.string() + ": " + why;
        if (report) {
            std::fprintf(stderr, "[config] %s: %s; not read, and left as it is\n", unread.c_str(), why.c_str());
        }
        return false;
    }
    // The file itself has failed by now, so the result rests on the backup alone.
    if (!report) {
        return backup.empty();
    }
    if (backup.empty()) {
        std::fprintf(stderr, "[config] %s: %s; read its backup copy instead\n", path.c_str(), primary.c_str());
        return true;
    }
    // When both are missing nothing is printed, as this is simply a file not saved yet.
    if (primary != "missing") {
        std::fprintf(stderr, "[config] %s: %s; no usable backup copy, using the defaults\n", path.c_str(),
                     primary.c_str());
    } else if (backup != "missing") {
        std::fprintf(stderr, "[config] %s: missing and its backup copy is unusable (%s); using the defaults\n",
                     path.c_str(), backup.c_str());
    }
    return false;
}

// A three-way merge: base is what this program last knew, mine what it wants now, current what the
// file holds. Base {a:1, b:2}, mine {a:4, b:2} and current {a:1, b:5, c:3} give {a:4, b:5, c:3}: a
// was changed here, while b and c come from the file.
nlohmann::json merge_json_changes(const nlohmann::json& current, const nlohmann::json& base,
                                  const nlohmann::json& mine) {
    if (mine == base) {
        return current;
    }
    // Only objects are merged by key. Anything else, arrays included, is taken whole from mine, as
    // is everything when base is null.
    if (!current.is_object() || !base.is_object() || !mine.is_object()) {
        return mine;
    }
    nlohmann::json merged = current;
    for (const auto& [key, value] : base.items()) {
        // A key that base had and mine lacks was removed here, so it goes even if the file's value
        // has changed since.
        if (!mine.contains(key)) merged.erase(key);
    }
    for (const auto& [key, value] : mine.items()) {
        auto was = base.find(key);
        if (was == base.end()) {
            merged[key] = value;
        } else if (*was != value) {
            auto now = current.find(key);
            // Nested objects merge by the same rules. A key changed here but gone from the file
            // comes back with this program's value.
            merged[key] = now != current.end() ? merge_json_changes(*now, *was, value) : value;
        }
    }
    return merged;
}

// A store's save: data holds its document and whether it is a mod's.
JournalKind store_kind() {
    JournalKind kind;
    kind.check = [](const nlohmann::json& data) -> std::string {
        auto mod_store = data.find("mod_store");
        if (mod_store == data.end() || !mod_store->is_boolean()) return "its \"mod_store\" is not true or false";
        const std::string problem =
            mod_store->get<bool>() ? mod_document_problem(data["document"]) : page_document_problem(data["document"]);
        return problem.empty() ? problem : "its document is not a store's (" + problem + ")";
    };
    kind.read = [](const fs::path& path, const nlohmann::json& data) {
        const nlohmann::json document = data.value("document", nlohmann::json());
        const bool mod_store = data.value("mod_store", false);
        KindRead read;
        std::string passing;
        // The check also compares mod ids, so a file of another mod counts as unreadable and is
        // not merged with; the backup is then tried under the same check.
        const bool readable = read_json_file_checked(path, read.document, [&](const nlohmann::json& found) {
            if (!mod_store) return page_document_problem(found);
            std::string problem = mod_document_problem(found);
            if (problem.empty() && (!document.is_object() || found.value("mod_id", nlohmann::json()) !=
                                                                 document.value("mod_id", nlohmann::json()))) {
                problem = "another mod's settings";
            }
            return problem;
        }, false, &passing);
        // Unusable lets the save go ahead without the file's contents, while NotNow means a
        // passing cause hid them. writable_after_read also reports the failed save in that last
        // case.
        read.state = readable ? KindRead::State::Read
                              : writable_after_read(path, passing) ? KindRead::State::Unusable
                                                                   : KindRead::State::NotNow;
        return read;
    };
    kind.merge = [](const fs::path&, const KindRead& current, const nlohmann::json& base,
                    const nlohmann::json& data) -> std::optional<nlohmann::json> {
        const nlohmann::json document = data.value("document", nlohmann::json());
        // With nothing readable to merge into, the document is stored whole.
        if (current.state != KindRead::State::Read) return document;
        nlohmann::json merged = merge_json_changes(current.document, base, document);
        nlohmann::json* storage = &merged;
        const nlohmann::json* ours = &document;
        const nlohmann::json* known = &base;
        // A null value for a missing "storage": it is no object, so it lists no keys in the loop
        // below.
        static const nlohmann::json none;
        if (data.value("mod_store", false)) {
            // A mod's settings lie under "storage" and a page's at the top level. For a mod
            // document without "storage" the pointer is null and no key is dropped.
            storage = merged.is_object() && merged.contains("storage") ? &merged["storage"] : nullptr;
            ours = document.is_object() && document.contains("storage") ? &document["storage"] : &none;
            known = base.is_object() && base.contains("storage") ? &base["storage"] : &none;
        }
        if (storage != nullptr && storage->is_object()) {
            for (auto it = storage->begin(); it != storage->end();) {
                // A setting stays only if this program's document or its base knows it. With a and
                // b known and a, b and c in the file, c is dropped, although the merge above had
                // kept it.
                const bool listed = (ours->is_object() && ours->contains(it.key())) ||
                                    (known->is_object() && known->contains(it.key()));
                // erase returns the element after the removed one, so the loop neither skips a key
                // nor uses a dead iterator.
                it = listed ? std::next(it) : storage->erase(it);
            }
        }
        return merged;
    };
    kind.write = write_json_with_backup;
    return kind;
}

bool write_store_changes(const fs::path& path, const nlohmann::json& base, const nlohmann::json& document,
                         bool mod_store) {
    // The two members are those that store_kind's functions look up again, so their names must
    // match there.
    return save_changes(path, base, "store", {{"document", document}, {"mod_store", mod_store}});
}

bool read_json_with_backup(const fs::path& path, nlohmann::json& document, bool report, std::string* passing) {
    return read_json_file_checked(path, document, {}, report, passing);
}

// An empty passing text means the read either worked or failed because of the file itself, and
// both allow a write.
bool writable_after_read(const fs::path& path, const std::string& passing) {
    if (passing.empty()) return true;
    report_failed_save("config", path, "what it holds can't be read first (" + passing + ")");
    return false;
}

bool write_json_with_backup(const fs::path& path, const nlohmann::json& document) {
    // Invalid UTF-8 in a text value is replaced rather than thrown on.
    std::string failure;
    if (replace_file_contents(path, document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace),
                              &failure)) {
        // Clears the file's mark, so the listener is told again if a later save fails.
        report_saved(path);
        return true;
    }
    // One line per failed save, naming the file and the reason.
    report_failed_save("config", path, failure);
    return false;
}

}  // namespace zrv::config
