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

// The saves of a path whose write failed since the last that succeeded:
// the base of the first, whose changes on are not in the file, and the
// write of the last, which holds the latest document (with its kind and
// data when it has a kind); retried unless the last was refused for good.
struct FailedSave {
    nlohmann::json base;
    ChangesWrite write;
    std::string kind;
    nlohmann::json data;
    bool retry = true;
    // Which save of this program's the last was, in the order they were made.
    uint64_t order = 0;
};
// What this program keeps of each path, under its mutex.
template <typename Entry>
struct ByPath {
    std::mutex mutex;
    std::map<fs::path, Entry> by_path;
};
using FailedSaves = ByPath<FailedSave>;

FailedSaves& failed_saves() {
    // Never destroyed: a save may still be made while the program ends.
    static FailedSaves* saves = new FailedSaves;
    return *saves;
}

// Under path's lock: write from the base of a failed save when one stands.
// A retry writes only while one stands that may still be made.
bool run_changes_write(const fs::path& path, const nlohmann::json& base, const FailedSave& save, bool retry) {
    FailedSaves& failed = failed_saves();
    nlohmann::json from = base;
    {
        std::lock_guard guard(failed.mutex);
        auto it = failed.by_path.find(path);
        if (it != failed.by_path.end() && (!retry || it->second.retry)) {
            from = it->second.base;
        } else if (retry) {
            return true;
        }
    }
    const auto failed_now = [&] { return FailedSave{from, save.write, save.kind, save.data, true, save.order}; };
    WriteResult result(false);
    try {
        result = save.write(from);
    } catch (...) {
        std::lock_guard guard(failed.mutex);
        failed.by_path.insert_or_assign(path, failed_now());
        throw;
    }
    std::lock_guard guard(failed.mutex);
    switch (result.kind) {
    case WriteResult::Kind::Written:
        failed.by_path.erase(path);
        return true;
    case WriteResult::Kind::Failed:
        failed.by_path.insert_or_assign(path, failed_now());
        break;
    case WriteResult::Kind::Refused:
        // The changes since a failed base are still not in the file.
        if (auto it = failed.by_path.find(path); it != failed.by_path.end()) it->second.retry = false;
        break;
    }
    return false;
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

// The saves of a path that no write has taken yet, as one: the base of the
// first and the write of the last.
FailedSaves& pending_saves() {
    static FailedSaves* saves = new FailedSaves;
    return *saves;
}

// Under path's lock: the saves of path not taken yet, in one write; nothing
// when none is left. taken gets the order of the last.
std::optional<bool> write_pending(const fs::path& path, uint64_t& taken) {
    std::optional<FailedSave> save;
    {
        FailedSaves& pending = pending_saves();
        std::lock_guard guard(pending.mutex);
        auto it = pending.by_path.find(path);
        if (it == pending.by_path.end()) return std::nullopt;
        save = std::move(it->second);
        pending.by_path.erase(it);
    }
    taken = save->order;
    return run_changes_write(path, save->base, *save, false);
}

std::atomic<uint64_t> last_save_order{0};

// This program's journal of each path's save that waits for another
// program's lock: its name and what it holds, up to which save.
struct OwnJournal {
    fs::path name;
    nlohmann::json journal;
    uint64_t order = 0;
};
using OwnJournals = ByPath<OwnJournal>;

OwnJournals& own_journals() {
    // Never destroyed: a save may still be made while the program ends.
    static OwnJournals* journals = new OwnJournals;
    return *journals;
}

// Removes this program's journal of path once the saves it holds are in the
// file (or refused for good): nothing is left to write it twice. A failed
// write keeps it, as it keeps the failed save.
void drop_own_journal(const fs::path& path, uint64_t written) {
    OwnJournals& own = own_journals();
    std::lock_guard guard(own.mutex);
    auto it = own.by_path.find(path);
    if (it == own.by_path.end() || it->second.order > written) return;
    {
        FailedSaves& failed = failed_saves();
        std::lock_guard failed_guard(failed.mutex);
        if (auto f = failed.by_path.find(path); f != failed.by_path.end() && f->second.retry) return;
    }
    std::error_code error;
    fs::remove(it->second.name, error);
    own.by_path.erase(it);
}

bool apply_journals_except(const fs::path& path, const fs::path& own);

struct JournalKinds {
    std::mutex mutex;
    std::map<std::string, JournalKind> by_name;
};

ChangesWrite store_write(const fs::path& path, const nlohmann::json& data);

JournalKinds& journal_kinds() {
    static JournalKinds* kinds = [] {
        auto* made = new JournalKinds;
        made->by_name["store"] = store_write;
        return made;
    }();
    return *kinds;
}

JournalKind find_journal_kind(const std::string& kind) {
    JournalKinds& kinds = journal_kinds();
    std::lock_guard guard(kinds.mutex);
    auto it = kinds.by_name.find(kind);
    return it != kinds.by_name.end() ? it->second : JournalKind();
}

// The journals of path that can't be read or have no kind known here, said
// once each.
void say_journal_left_once(const fs::path& journal, const std::string& why) {
    static std::mutex mutex;
    static std::set<fs::path>* said = new std::set<fs::path>;
    {
        std::lock_guard guard(mutex);
        if (!said->insert(journal).second) return;
    }
    std::fprintf(stderr, "[config] %s: %s; left as it is\n", journal.c_str(), why.c_str());
}

// What path's saves not written yet would write (from the base of a failed
// write where one stands); taken from this program's saves when handed on.
std::optional<FailedSave> unwritten_save(const fs::path& path, bool take) {
    std::optional<FailedSave> save;
    {
        FailedSaves& pending = pending_saves();
        std::lock_guard guard(pending.mutex);
        if (auto it = pending.by_path.find(path); it != pending.by_path.end()) {
            save = it->second;
            if (take) pending.by_path.erase(it);
        }
    }
    FailedSaves& failed = failed_saves();
    std::lock_guard guard(failed.mutex);
    if (auto it = failed.by_path.find(path); it != failed.by_path.end()) {
        if (!save) {
            if (it->second.retry) save = it->second;
        } else {
            save->base = it->second.base;
        }
        if (take) failed.by_path.erase(it);
    }
    return save;
}

// For a save of path waiting for another program's lock: what it would
// write, kept in this program's journal of path, which is written anew
// (under a new name, the one before then removed) whenever that changes.
// Handed on at the end, it is no longer this program's to write or remove.
// False, told as a failed save, when no journal can be written.
bool journal_waiting_save(const fs::path& path, bool handed) {
    OwnJournals& own = own_journals();
    std::lock_guard guard(own.mutex);
    const std::optional<FailedSave> save = unwritten_save(path, handed);
    auto it = own.by_path.find(path);
    const auto hand_on = [&] {
        if (handed && it != own.by_path.end()) own.by_path.erase(it);
    };
    if (!save) {
        // Written meanwhile; what is left in a journal is the helper's now.
        const bool kept = handed && it != own.by_path.end();
        hand_on();
        return handed ? kept : true;
    }
    if (save->kind.empty()) {
        if (!handed) return true;
        std::fprintf(stderr, "[files] Couldn't save %s: it stayed locked by another program until this one ended\n",
                     path.c_str());
        return false;
    }
    const nlohmann::json journal = {
        {"file", path.string()}, {"kind", save->kind}, {"base", save->base}, {"data", save->data}};
    if (it != own.by_path.end() && it->second.journal == journal) {
        hand_on();
        return true;
    }
    std::string why;
    fs::path name;
    if (!write_journal(path, journal, why, &name)) {
        report_failed_save("config", path,
                           std::string(handed ? "it stayed locked by another program until this one ended"
                                              : "it is locked by another program") +
                               ", and its changes can't be kept for later (" + why + ")");
        return false;
    }
    if (it != own.by_path.end()) {
        std::error_code error;
        fs::remove(it->second.name, error);
    }
    if (handed) {
        hand_on();
    } else {
        own.by_path.insert_or_assign(path, OwnJournal{name, journal, save->order});
    }
    return true;
}

// Under path's lock: the journals beside path that other programs left
// (when with_journals), then this program's saves not written yet (or the
// failed save retry stands for), in one write; this program's journal of
// them goes with it, so that nothing writes them twice.
bool write_unwritten(const fs::path& path, bool with_journals, const FailedSave* retry) {
    if (with_journals) {
        fs::path mine;
        {
            OwnJournals& own = own_journals();
            std::lock_guard guard(own.mutex);
            if (auto it = own.by_path.find(path); it != own.by_path.end()) mine = it->second.name;
        }
        apply_journals_except(path, mine);
    }
    uint64_t taken = 0;
    std::optional<bool> written = write_pending(path, taken);
    if (!written && retry != nullptr) {
        written = run_changes_write(path, nlohmann::json(), *retry, true);
        taken = retry->order;
    }
    if (!written) return true;
    drop_own_journal(path, taken);
    return *written;
}

}  // namespace

bool save_changes(const fs::path& path, const nlohmann::json& base, ChangesWrite write) {
    {
        FailedSaves& pending = pending_saves();
        std::lock_guard guard(pending.mutex);
        const uint64_t order = ++last_save_order;
        auto [it, fresh] = pending.by_path.try_emplace(path, FailedSave{base, write, {}, nullptr, true, order});
        if (!fresh) {
            it->second.write = std::move(write);
            it->second.kind.clear();
            it->second.data = nullptr;
            it->second.order = order;
        }
    }
    // Whichever write of path comes first, perhaps later on a thread of its
    // own, writes every save made by then.
    return with_file_lock(path, [path] { return write_unwritten(path, false, nullptr); },
                          [path](bool handed) { return journal_waiting_save(path, handed); });
}

bool save_changes(const fs::path& path, const nlohmann::json& base, const std::string& kind, nlohmann::json data) {
    const JournalKind make_write = find_journal_kind(kind);
    if (!make_write) throw std::logic_error("no save of the kind \"" + kind + "\" is known here");
    ChangesWrite write = make_write(path, data);
    {
        FailedSaves& pending = pending_saves();
        std::lock_guard guard(pending.mutex);
        const uint64_t order = ++last_save_order;
        auto [it, fresh] = pending.by_path.try_emplace(path, FailedSave{base, write, kind, data, true, order});
        if (!fresh) {
            it->second.write = std::move(write);
            it->second.kind = kind;
            it->second.data = std::move(data);
            it->second.order = order;
        }
    }
    return with_file_lock(path, [path] { return write_unwritten(path, true, nullptr); },
                          [path](bool handed) { return journal_waiting_save(path, handed); });
}

void register_journal_kind(const std::string& kind, JournalKind make_write) {
    JournalKinds& kinds = journal_kinds();
    std::lock_guard guard(kinds.mutex);
    kinds.by_name[kind] = std::move(make_write);
}

bool apply_journals(const fs::path& path) {
    return apply_journals_except(path, fs::path());
}

namespace {

bool apply_journals_except(const fs::path& path, const fs::path& own) {
    for (const fs::path& journal_path : find_journals(path)) {
        if (journal_path == own) continue;
        nlohmann::json journal;
        std::string why;
        if (!read_journal(journal_path, journal, why)) {
            // One this program wrote anew under another name meanwhile is gone.
            std::error_code error;
            if (fs::symlink_status(journal_path, error).type() != fs::file_type::not_found) {
                say_journal_left_once(journal_path, why);
            }
            continue;
        }
        const std::string kind = journal.value("kind", std::string());
        const JournalKind make_write = find_journal_kind(kind);
        if (!make_write) {
            say_journal_left_once(journal_path, "no save of the kind \"" + kind + "\" is known here");
            continue;
        }
        WriteResult result(false);
        try {
            result = make_write(path, journal["data"])(journal["base"]);
        } catch (const std::exception& e) {
            report_failed_save("config", path, e.what());
        }
        if (result.kind == WriteResult::Kind::Failed) return false;
        // Refused for good, it would only be refused again.
        std::error_code error;
        fs::remove(journal_path, error);
    }
    return true;
}

}  // namespace

void write_failed_saves() {
    std::vector<std::pair<fs::path, FailedSave>> standing;
    {
        FailedSaves& failed = failed_saves();
        std::lock_guard guard(failed.mutex);
        for (const auto& [path, save] : failed.by_path) {
            if (save.retry) standing.emplace_back(path, save);
        }
    }
    for (const auto& [path, save] : standing) {
        with_file_lock(
            path,
            [path = path, save = save] { return write_unwritten(path, !save.kind.empty(), &save); },
            [path = path](bool handed) { return journal_waiting_save(path, handed); });
    }
}

void forget_failed_save(const fs::path& path) {
    {
        FailedSaves& failed = failed_saves();
        std::lock_guard guard(failed.mutex);
        failed.by_path.erase(path);
    }
    // Nor is a save still waiting for another program's lock what the store
    // holds once it has read the file: its changes were read over, in its
    // journal too.
    {
        FailedSaves& pending = pending_saves();
        std::lock_guard guard(pending.mutex);
        pending.by_path.erase(path);
    }
    OwnJournals& own = own_journals();
    std::lock_guard guard(own.mutex);
    if (auto it = own.by_path.find(path); it != own.by_path.end()) {
        std::error_code error;
        fs::remove(it->second.name, error);
        own.by_path.erase(it);
    }
}

void set_save_failure_listener(SaveFailureListener listener) {
    SaveFailureNotices& notices = save_failure_notices();
    std::lock_guard guard(notices.mutex);
    notices.listener = std::move(listener);
}

void report_failed_save(const char* area, const fs::path& path, const std::string& why) {
    std::fprintf(stderr, "[%s] Couldn't save %s: %s\n", area, path.c_str(), why.c_str());
    SaveFailureListener listener;
    {
        SaveFailureNotices& notices = save_failure_notices();
        std::lock_guard guard(notices.mutex);
        if (!notices.listener || !notices.told.insert(path).second) return;
        listener = notices.listener;
    }
    listener(path, why);
}

void report_saved(const fs::path& path) {
    SaveFailureNotices& notices = save_failure_notices();
    std::lock_guard guard(notices.mutex);
    notices.told.erase(path);
}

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
    if (!report) {
        return backup.empty();
    }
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

nlohmann::json merge_json_changes(const nlohmann::json& current, const nlohmann::json& base,
                                  const nlohmann::json& mine) {
    if (mine == base) {
        return current;
    }
    if (!current.is_object() || !base.is_object() || !mine.is_object()) {
        return mine;
    }
    nlohmann::json merged = current;
    for (const auto& [key, value] : base.items()) {
        if (!mine.contains(key)) merged.erase(key);
    }
    for (const auto& [key, value] : mine.items()) {
        auto was = base.find(key);
        if (was == base.end()) {
            merged[key] = value;
        } else if (*was != value) {
            auto now = current.find(key);
            merged[key] = now != current.end() ? merge_json_changes(*now, *was, value) : value;
        }
    }
    return merged;
}

namespace {

// A store's write: data holds its document and whether it is a mod's.
ChangesWrite store_write(const fs::path& path, const nlohmann::json& data) {
    const nlohmann::json document = data.value("document", nlohmann::json());
    const bool mod_store = data.value("mod_store", false);
    return [path, document, mod_store](const nlohmann::json& base) -> WriteResult {
        nlohmann::json current;
        std::string passing;
        const bool readable = read_json_file_checked(path, current, [&](const nlohmann::json& read) {
            if (!mod_store) return page_document_problem(read);
            std::string problem = mod_document_problem(read);
            if (problem.empty() && (!document.is_object() || read.value("mod_id", nlohmann::json()) !=
                                                                 document.value("mod_id", nlohmann::json()))) {
                problem = "another mod's settings";
            }
            return problem;
        }, false, &passing);
        if (!readable) {
            return writable_after_read(path, passing) && write_json_with_backup(path, document);
        }
        nlohmann::json merged = merge_json_changes(current, base, document);
        nlohmann::json* storage = &merged;
        const nlohmann::json* ours = &document;
        const nlohmann::json* known = &base;
        static const nlohmann::json none;
        if (mod_store) {
            storage = merged.is_object() && merged.contains("storage") ? &merged["storage"] : nullptr;
            ours = document.is_object() && document.contains("storage") ? &document["storage"] : &none;
            known = base.is_object() && base.contains("storage") ? &base["storage"] : &none;
        }
        if (storage != nullptr && storage->is_object()) {
            for (auto it = storage->begin(); it != storage->end();) {
                const bool listed = (ours->is_object() && ours->contains(it.key())) ||
                                    (known->is_object() && known->contains(it.key()));
                it = listed ? std::next(it) : storage->erase(it);
            }
        }
        return write_json_with_backup(path, merged);
    };
}

}  // namespace

bool write_store_changes(const fs::path& path, const nlohmann::json& base, const nlohmann::json& document,
                         bool mod_store) {
    return save_changes(path, base, "store", {{"document", document}, {"mod_store", mod_store}});
}

bool read_json_with_backup(const fs::path& path, nlohmann::json& document, bool report, std::string* passing) {
    return read_json_file_checked(path, document, {}, report, passing);
}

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
        report_saved(path);
        return true;
    }
    // One line per failed save, naming the file and the reason.
    report_failed_save("config", path, failure);
    return false;
}

}  // namespace zrv::config
