// The saves of files that programs share: one record per file of the
// changes this program has not written into it yet (their base, the latest
// save, its journal and its failure), and the journals other programs left
// beside it, written with them in one write under the file's lock.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "config_internal.h"
#include "zrv/config/config.h"
#include "zrv/files.h"

namespace zrv::config {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct JournalKinds {
    std::mutex mutex;
    std::map<std::string, JournalKind> by_name;
};

JournalKinds& journal_kinds() {
    static JournalKinds* kinds = [] {
        auto* made = new JournalKinds;
        made->by_name["store"] = store_kind();
        return made;
    }();
    return *kinds;
}

// What this program has not written into a file yet.
struct FileRecord {
    // The changes from base (the file as this program last knew it) to the
    // latest save: its kind and data, or a write of its own.
    json base;
    std::string kind;
    json data;
    ChangesWrite write;
    // Which save of this program's the latest is, in the order they were made.
    uint64_t order = 0;
    enum class State { Waiting, Failed, Refused };
    // Failed: the last write failed, and the next save or the end makes it.
    // Refused: by what the file holds; the base stays for the next save.
    State state = State::Waiting;
    // A write under way took the saves up to this one; a save made meanwhile
    // went from base_after, the file once that write is in.
    uint64_t taken = 0;
    std::optional<json> base_after;
    // This program's journal of them (empty: none), what it holds and up to
    // which save: once another program has written and removed it, only
    // the changes since are left.
    fs::path journal;
    json journal_text;
    uint64_t journal_order = 0;
};

struct Records {
    std::mutex mutex;
    std::map<fs::path, FileRecord> by_path;
    uint64_t last_order = 0;
    // Journals written into their file but not removed: not taken again.
    std::set<fs::path> taken_unremoved;
};

Records& records() {
    // Never destroyed: a save may still be made while the program ends.
    static Records* made = new Records;
    return *made;
}

// One line per journal that is left as it is, the first time.
void say_journal_once(const fs::path& journal, const std::string& why) {
    static std::mutex mutex;
    static std::set<fs::path>* said = new std::set<fs::path>;
    {
        std::lock_guard guard(mutex);
        if (!said->insert(journal).second) return;
    }
    std::fprintf(stderr, "[config] %s: %s; left as it is\n", journal.c_str(), why.c_str());
}

// Under the mutex: this program's journal is gone, written by another
// program that wrote the file meanwhile; what it held is the base now.
void rebase_if_written(FileRecord& record) {
    if (record.journal.empty()) return;
    struct stat st{};
    if (::lstat(record.journal.c_str(), &st) == 0 || errno != ENOENT) return;
    record.base = record.journal_text["data"]["document"];
    record.journal.clear();
    if (record.order == record.journal_order && record.taken == 0) {
        record.kind.clear();
        record.data = nullptr;
        record.write = nullptr;
        record.order = 0;
    }
}

bool has_changes(const FileRecord& record) { return record.order != 0; }

// One change of a file, in the order they are written: a journal (named) or
// this program's save.
struct Step {
    json base;
    json data;
    fs::path journal;
    uint64_t writer = 0;
    bool refused = false;
};

// The journals of path that other programs left and that can be taken, in
// their order, all of one kind (kind, when not empty, else the first's).
std::vector<Step> journal_steps(const fs::path& path, std::string& kind, std::vector<FoundJournal>& replaced) {
    // Not this program's own journal of its saves not written yet: they go
    // last, from its record. One it handed on is another's.
    std::set<fs::path> skip;
    {
        Records& all = records();
        std::lock_guard guard(all.mutex);
        skip = all.taken_unremoved;
        if (auto it = all.by_path.find(path); it != all.by_path.end() && !it->second.journal.empty()) {
            skip.insert(it->second.journal);
        }
    }
    std::vector<Step> steps;
    for (const FoundJournal& found : find_journals(path, &replaced)) {
        if (skip.count(found.name) != 0) continue;
        json journal;
        std::string why;
        if (!read_journal(path, found.name, journal, why)) {
            // One its writer wrote anew under another name meanwhile is gone.
            std::error_code error;
            if (fs::symlink_status(found.name, error).type() != fs::file_type::not_found) {
                say_journal_once(found.name, why);
            }
            continue;
        }
        const std::string its_kind = journal["kind"].get<std::string>();
        if (kind.empty()) kind = its_kind;
        if (its_kind != kind) {
            say_journal_once(found.name, "a save of the kind \"" + its_kind + "\", not of \"" + kind + "\" as " +
                                             path.filename().string() + "'s other saves");
            continue;
        }
        steps.push_back({journal["base"], journal["data"], found.name, found.writer});
    }
    return steps;
}

// What the steps make of the file: merged in memory, in their order, from
// the file as the kind reads it (or from what a reader found, `from`).
struct Merged {
    bool any = false;
    bool not_now = false;
    json document;
};
Merged merge_steps(const fs::path& path, const JournalKind& kind, std::vector<Step>& steps,
                   const std::optional<KindRead>& from = std::nullopt) {
    Merged merged;
    if (steps.empty()) return merged;
    KindRead state = from ? *from : kind.read(path, steps.front().data);
    if (state.state == KindRead::State::NotNow) {
        merged.not_now = true;
        return merged;
    }
    for (Step& step : steps) {
        std::optional<json> made;
        try {
            made = kind.merge(path, state, step.base, step.data);
        } catch (const std::exception& e) {
            // A kind's merge of what its check let through does not throw;
            // this one is left all the same.
            if (!step.journal.empty()) say_journal_once(step.journal, e.what());
            step.refused = true;
            continue;
        }
        if (!made) {
            step.refused = true;
            continue;
        }
        state.state = KindRead::State::Read;
        state.document = std::move(*made);
        merged.any = true;
    }
    merged.document = std::move(state.document);
    return merged;
}

// After a write of the steps (or the refusal of each): their journals go,
// with the older ones of the same writers.
void remove_journals(const std::vector<Step>& steps, const std::vector<FoundJournal>& replaced) {
    std::set<uint64_t> writers;
    std::vector<fs::path> names;
    for (const Step& step : steps) {
        if (step.journal.empty()) continue;
        writers.insert(step.writer);
        names.push_back(step.journal);
    }
    for (const FoundJournal& older : replaced) {
        if (writers.count(older.writer) != 0) names.push_back(older.name);
    }
    for (const fs::path& name : names) {
        std::error_code error;
        if (fs::remove(name, error) || !error) continue;
        {
            Records& all = records();
            std::lock_guard guard(all.mutex);
            all.taken_unremoved.insert(name);
        }
        say_journal_once(name, "written, but it can't be removed (" + error.message() + "), so not taken again");
    }
}

// Under path's lock: the journals other programs left beside path, then
// this program's saves not written yet (when own; at a retry only a failed
// write's), in one write; this program's journal of them goes with it.
bool write_file(const fs::path& path, bool own, bool retry) {
    Records& all = records();
    std::optional<Step> mine;
    std::string kind_name;
    ChangesWrite own_write;
    uint64_t taken = 0;
    {
        std::lock_guard guard(all.mutex);
        auto it = all.by_path.find(path);
        if (own && it != all.by_path.end()) {
            FileRecord& record = it->second;
            rebase_if_written(record);
            if (has_changes(record) && (!retry || record.state == FileRecord::State::Failed)) {
                mine = Step{record.base, record.data, {}, 0, false};
                kind_name = record.kind;
                own_write = record.write;
                taken = record.taken = record.order;
                record.base_after.reset();
            } else if (!has_changes(record) && record.taken == 0) {
                all.by_path.erase(it);
            }
        }
    }
    if (retry && !mine) return true;
    std::vector<FoundJournal> replaced;
    std::vector<Step> steps = journal_steps(path, kind_name, replaced);
    const JournalKind kind = find_journal_kind(kind_name);
    WriteResult result(true);
    bool journals_written = true;
    if (mine && own_write) {
        // A save with a write of its own: the journals go first, on their own.
        if (!steps.empty() && kind.merge) {
            const Merged merged = merge_steps(path, kind, steps);
            journals_written = !merged.not_now && (!merged.any || kind.write(path, merged.document));
        }
        if (journals_written) remove_journals(steps, replaced);
        result = own_write(mine->base);
    } else {
        if (mine) steps.push_back(*mine);
        if (!steps.empty() && kind.merge) {
            const Merged merged = merge_steps(path, kind, steps);
            if (merged.not_now) {
                result = WriteResult(false);
            } else if (merged.any) {
                result = WriteResult(kind.write(path, merged.document));
            } else {
                result = WriteResult::Kind::Refused;
            }
        }
        journals_written = result.kind != WriteResult::Kind::Failed;
        if (mine && steps.back().refused && journals_written) result = WriteResult::Kind::Refused;
        if (mine) steps.pop_back();
        if (journals_written) remove_journals(steps, replaced);
    }
    if (!mine) return journals_written;
    std::lock_guard guard(all.mutex);
    auto it = all.by_path.find(path);
    if (it == all.by_path.end()) return result.kind == WriteResult::Kind::Written;
    FileRecord& record = it->second;
    const bool later = record.order != taken;
    record.taken = 0;
    const std::optional<json> base_after = std::exchange(record.base_after, std::nullopt);
    if (result.kind != WriteResult::Kind::Failed && !record.journal.empty() && record.journal_order <= taken) {
        std::error_code error;
        fs::remove(record.journal, error);
        record.journal.clear();
    }
    switch (result.kind) {
    case WriteResult::Kind::Written:
        if (!later) {
            if (record.journal.empty()) all.by_path.erase(it);
            else record.order = 0;
            return true;
        }
        if (base_after) record.base = *base_after;
        record.state = FileRecord::State::Waiting;
        return true;
    case WriteResult::Kind::Failed:
        record.state = later ? FileRecord::State::Waiting : FileRecord::State::Failed;
        return false;
    case WriteResult::Kind::Refused:
        record.state = later ? FileRecord::State::Waiting : FileRecord::State::Refused;
        return false;
    }
    return false;
}

// Keeps this program's saves of path that wait for another program's lock
// in its journal, written anew (under a new name, the one before then
// removed) whenever they change. Handed on at the end, it is no longer this
// program's to write or remove. False, told as a failed save, when no
// journal can be written.
bool journal_file(const fs::path& path, bool handed) {
    static std::mutex journal_mutex;
    std::lock_guard journal_guard(journal_mutex);
    Records& all = records();
    json text;
    fs::path before;
    uint64_t order = 0;
    {
        std::lock_guard guard(all.mutex);
        auto it = all.by_path.find(path);
        if (it != all.by_path.end()) rebase_if_written(it->second);
        if (it == all.by_path.end() || !has_changes(it->second)) {
            // Written meanwhile; what is left in a journal is the helper's now.
            const bool kept = it != all.by_path.end() && !it->second.journal.empty();
            if (handed && it != all.by_path.end()) all.by_path.erase(it);
            return handed ? kept : true;
        }
        FileRecord& record = it->second;
        if (record.kind.empty()) {
            if (!handed) return true;
            all.by_path.erase(it);
            std::fprintf(stderr,
                         "[files] Couldn't save %s: it stayed locked by another program until this one ended\n",
                         path.c_str());
            return false;
        }
        text = {{"file", fs::absolute(path).string()}, {"kind", record.kind}, {"base", record.base},
                {"data", record.data}};
        if (!record.journal.empty() && record.journal_text == text) {
            if (handed) all.by_path.erase(it);
            return true;
        }
        before = record.journal;
        order = record.order;
    }
    std::string why;
    fs::path name;
    if (!write_journal(path, text, why, &name)) {
        report_failed_save("config", path,
                           std::string(handed ? "it stayed locked by another program until this one ended"
                                              : "it is locked by another program") +
                               ", and its changes can't be kept for later (" + why + ")");
        return false;
    }
    std::lock_guard guard(all.mutex);
    std::error_code error;
    if (!before.empty()) fs::remove(before, error);
    auto it = all.by_path.find(path);
    if (it == all.by_path.end() || !has_changes(it->second) || it->second.order < order) {
        // Written meanwhile by this program: the journal would write it twice.
        fs::remove(name, error);
        if (it != all.by_path.end() && it->second.journal == before) it->second.journal.clear();
        return true;
    }
    if (handed) {
        all.by_path.erase(it);
        return true;
    }
    FileRecord& record = it->second;
    record.journal = name;
    record.journal_text = std::move(text);
    record.journal_order = order;
    return true;
}

SaveJournal journal_of(const fs::path& path) {
    return {[path] { return journal_file(path, false); }, [path] { return journal_file(path, true); }};
}

// A save of path's changes since base, kept in its record.
bool save_record(const fs::path& path, const json& base, std::string kind, json data, ChangesWrite write) {
    {
        Records& all = records();
        std::lock_guard guard(all.mutex);
        auto [it, fresh] = all.by_path.try_emplace(path);
        FileRecord& record = it->second;
        if (fresh || (!has_changes(record) && record.taken == 0 && record.state != FileRecord::State::Failed &&
                      record.state != FileRecord::State::Refused)) {
            record.base = base;
        } else if (record.taken != 0 && !record.base_after) {
            record.base_after = base;
        }
        record.kind = std::move(kind);
        record.data = std::move(data);
        record.write = std::move(write);
        record.order = ++all.last_order;
        if (record.taken == 0) record.state = FileRecord::State::Waiting;
    }
    // Whichever write of path comes first, perhaps later on a thread of its
    // own, writes every save made by then.
    return with_file_lock(path, [path] { return write_file(path, true, false); }, journal_of(path));
}

}  // namespace

JournalKind find_journal_kind(const std::string& name) {
    JournalKinds& kinds = journal_kinds();
    std::lock_guard guard(kinds.mutex);
    auto it = kinds.by_name.find(name);
    return it != kinds.by_name.end() ? it->second : JournalKind();
}

void register_journal_kind(const std::string& kind, JournalKind journal_kind) {
    JournalKinds& kinds = journal_kinds();
    std::lock_guard guard(kinds.mutex);
    kinds.by_name[kind] = std::move(journal_kind);
}

bool save_changes(const fs::path& path, const json& base, ChangesWrite write) {
    return save_record(path, base, {}, nullptr, std::move(write));
}

bool save_changes(const fs::path& path, const json& base, const std::string& kind, json data) {
    if (!find_journal_kind(kind).merge) throw std::logic_error("no save of the kind \"" + kind + "\" is known here");
    return save_record(path, base, kind, std::move(data), nullptr);
}

bool apply_journals(const fs::path& path) {
    return write_file(path, false, false);
}

bool roll_journals_forward(const fs::path& path) {
    std::string kind;
    std::vector<FoundJournal> replaced;
    if (journal_steps(path, kind, replaced).empty()) return true;
    // Written in only when the write went through; else the reader merges
    // them in memory.
    const std::optional<bool> written = with_free_file_lock(path, [&] { return apply_journals(path); });
    return written.value_or(false);
}

json with_journals(const fs::path& path, const json& document, bool read) {
    std::string kind_name;
    std::vector<FoundJournal> replaced;
    std::vector<Step> steps = journal_steps(path, kind_name, replaced);
    const JournalKind kind = find_journal_kind(kind_name);
    if (steps.empty() || !kind.merge) return document;
    KindRead from;
    from.state = read ? KindRead::State::Read : KindRead::State::Unusable;
    from.document = document;
    const Merged merged = merge_steps(path, kind, steps, from);
    return merged.any ? merged.document : document;
}

void write_failed_saves() {
    std::vector<fs::path> standing;
    {
        Records& all = records();
        std::lock_guard guard(all.mutex);
        for (const auto& [path, record] : all.by_path) {
            if (has_changes(record) && record.state == FileRecord::State::Failed) standing.push_back(path);
        }
    }
    for (const fs::path& path : standing) {
        with_file_lock(path, [path] { return write_file(path, true, true); }, journal_of(path));
    }
}

void forget_failed_save(const fs::path& path) {
    Records& all = records();
    std::lock_guard guard(all.mutex);
    auto it = all.by_path.find(path);
    if (it == all.by_path.end()) return;
    if (!it->second.journal.empty()) {
        std::error_code error;
        fs::remove(it->second.journal, error);
    }
    if (it->second.taken != 0) {
        // A write under way: what it took is written, nothing after.
        it->second.journal.clear();
        it->second.order = it->second.taken;
        it->second.state = FileRecord::State::Waiting;
        return;
    }
    all.by_path.erase(it);
}

}  // namespace zrv::config
