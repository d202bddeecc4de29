// Which mods are enabled and in which order, "mods.json", and the thread
// that writes it and the mods' settings files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The wait starts anew after each message: messages at 0, 0.6 and 1.4 seconds lead to a single
// write at about 2.4 seconds.
constexpr int64_t kQuietWindowMicroseconds = 1'000'000;

// Every element a string, or nothing.
bool take_strings(const json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    std::vector<std::string> strings;
    for (const json& element : value) {
        if (!element.is_string()) return false;
        strings.push_back(element.get<std::string>());
    }
    // Replaces what out held, and is reached only when all elements passed; after a false result
    // out is as it was. An empty array is a success and empties out.
    out = std::move(strings);
    return true;
}

}  // namespace

// Returns false when there is no document to be had. A document that isn't an object counts as
// read but changes none of the three values. Ids are added to enabled, not put in its place, and a
// member missing from the document leaves its argument alone.
bool read_mods_json(const fs::path& path, std::string& latest_game_mode, std::unordered_set<std::string>& enabled,
                    std::vector<std::string>& order, std::string* passing) {
    // Journals other programs left are written first, or while another
    // program holds the lock, taken in memory.
    register_mods_journal();
    // The kind is registered just before this because a journal is carried out with the read,
    // merge and write of its kind.
    const bool rolled = config::roll_journals_forward(path);
    json document;
    std::string unread;
    bool read = config::read_json_with_backup(path, document, true, &unread);
    if (passing != nullptr) *passing = unread;
    // Skipped when a file couldn't be read for now, as the journals would then be laid over an
    // incomplete state. Without a document they are applied to null, and may yield one by
    // themselves.
    if (!rolled && unread.empty()) {
        json merged = config::with_journals(path, read ? document : json(), read);
        if (!merged.is_null()) {
            document = std::move(merged);
            read = true;
        }
    }
    if (!read) return false;
    if (!document.is_object()) return true;
    if (auto it = document.find("enabled_mods"); it != document.end()) {
        if (std::vector<std::string> ids; take_strings(*it, ids)) enabled.insert(ids.begin(), ids.end());
    }
    if (auto it = document.find("mod_order"); it != document.end()) {
        // A list with a wrong element is dropped as a whole, and the order then counts as not
        // stored.
        if (!take_strings(*it, order)) order.clear();
    }
    if (auto it = document.find("latest_game_mode"); it != document.end()) {
        latest_game_mode = it->is_string() ? it->get<std::string>() : std::string();
    }
    return true;
}

// The enabled ids are sorted because a set has no fixed order: the same state must give the same
// document, or comparing it with an earlier one would show changes where there are none. The mod
// order is kept as given, since there the sequence is the content.
json mods_json_document(const std::string& latest_game_mode, const std::unordered_set<std::string>& enabled,
                        const std::vector<std::string>& order) {
    json document = json::object();
    std::vector<std::string> sorted(enabled.begin(), enabled.end());
    std::sort(sorted.begin(), sorted.end());
    document["enabled_mods"] = sorted;
    document["latest_game_mode"] = latest_game_mode;
    document["mod_order"] = order;
    return document;
}

// With null as the base there is nothing to compare with, so the merge takes the document as a
// whole.
bool write_mods_json(const fs::path& path, const std::string& latest_game_mode,
                     const std::unordered_set<std::string>& enabled, const std::vector<std::string>& order) {
    return write_mods_json_changes(path, json(), mods_json_document(latest_game_mode, enabled, order));
}

namespace {

// The enabled mods as an object of ids, so that the merge takes each mod's
// switch on its own; a list of anything but ids stays as it is.
json enabled_as_members(json document) {
    // For example, ["a", "b"] becomes {"a": true, "b": true}. As lists, two changes to different
    // mods would be changes to the same value, and one would displace the other.
    if (!document.is_object()) return document;
    auto it = document.find("enabled_mods");
    if (std::vector<std::string> ids; it != document.end() && take_strings(*it, ids)) {
        json members = json::object();
        for (const std::string& id : ids) members[id] = true;
        *it = std::move(members);
    }
    return document;
}

}  // namespace

namespace {

// A save of "mods.json": data holds its document.
config::JournalKind mods_json_kind() {
    config::JournalKind kind;
    // Tells three cases apart: an object can be merged with, an unusable file may be replaced, and
    // a file that can't be read at the moment has to wait, so that its content isn't overwritten
    // unseen.
    kind.read = [](const fs::path& path, const json&) {
        config::KindRead read;
        std::string passing;
        if (config::read_json_with_backup(path, read.document, false, &passing)) {
            read.state = read.document.is_object() ? config::KindRead::State::Read : config::KindRead::State::Unusable;
        } else {
            read.state = config::writable_after_read(path, passing) ? config::KindRead::State::Unusable
                                                                    : config::KindRead::State::NotNow;
        }
        return read;
    };
    kind.merge = [](const fs::path&, const config::KindRead& current, const json& base,
                    const json& data) -> std::optional<json> {
        const json document = data.value("document", json());
        // Without a base, or without a usable file to merge into, the saved document is taken as
        // it is.
        if (!base.is_object() || !document.is_object() || current.state != config::KindRead::State::Read) {
            return document;
        }
        // If the base has a and b enabled and the document just a, the change is b switched off,
        // and that is applied to what the file holds now.
        json merged = config::merge_json_changes(enabled_as_members(current.document), enabled_as_members(base),
                                                 enabled_as_members(document));
        // Only mods opened here are written, all of them in the order.
        std::vector<std::string> opened;
        take_strings(document.value("mod_order", json()), opened);
        const std::set<std::string> here(opened.begin(), opened.end());
        // Turns the members back into the list form of the file. The value isn't looked at: an id
        // that is present is enabled.
        if (auto it = merged.find("enabled_mods"); it != merged.end() && it->is_object()) {
            json ids = json::array();
            for (const auto& [id, on] : it->items()) {
                if (here.count(id) != 0) ids.push_back(id);
            }
            *it = std::move(ids);
        }
        // The merged order comes first, without repeats and unknown mods, then the opened mods it
        // lacks. Merged c, a, a, x with a, b, c opened gives c, a, b.
        std::vector<std::string> order, kept;
        take_strings(merged.value("mod_order", json()), order);
        std::set<std::string> listed;
        for (const std::string& id : order) {
            if (here.count(id) != 0 && listed.insert(id).second) kept.push_back(id);
        }
        for (const std::string& id : opened) {
            if (listed.insert(id).second) kept.push_back(id);
        }
        merged["mod_order"] = kept;
        return merged;
    };
    // Counterpart of the reading above, which falls back on the backup.
    kind.write = config::write_json_with_backup;
    return kind;
}

}  // namespace

void register_mods_journal() {
    // A static local is initialized once, even with several threads, so reading and saving can
    // both call this without registering twice. The comma operator supplies the value, whatever
    // the registration returns.
    static const bool registered = (config::register_journal_kind("mods", mods_json_kind()), true);
    (void)registered;
}

// The member name "document" is the one the merge looks up, and "mods" is the name under which the
// kind is registered.
bool write_mods_json_changes(const fs::path& path, const json& base, const json& document) {
    register_mods_journal();
    return config::save_changes(path, base, "mods", {{"document", document}});
}

// Messages are taken out by the saving thread, or by write_queued_changes on the thread that calls
// it.
void ModContext::queue_message(ModConfigQueue&& message) {
    // Lost only when memory is exhausted.
    mod_config_queue_.enqueue(std::move(message));
}

// enable_mod calls this with mod_lock_ held, so the callbacks run under that lock.
void ModContext::call_content_callbacks(ModHandle& mod, bool enabled) {
    for (ModContentTypeId id : mod.mod_content_types) {
        const auto& callback = enabled ? content_types_[id].on_enabled : content_types_[id].on_disabled;
        if (callback) callback(*this, mod);
    }
}

// Walks the required dependencies with a stack, adding them to into, which also serves as the
// record of what was visited. That ends cycles: if a needs b and b needs a, both are added once
// and the walk stops. The starting mod itself is added only through such a cycle.
void ModContext::auto_enable_dependencies(const std::string& mod_id, std::unordered_set<std::string>& into,
                                          bool callbacks) {
    std::vector<std::string> stack{mod_id};
    while (!stack.empty()) {
        const std::string id = std::move(stack.back());
        stack.pop_back();
        auto found = opened_mods_by_id_.find(id);
        if (found == opened_mods_by_id_.end()) continue;
        // Copied: the callbacks below may not touch the list, but the loop
        // must not depend on that.
        const std::vector<Dependency> dependencies = opened_mods_[found->second].manifest.dependencies;
        for (const Dependency& dependency : dependencies) {
            // The walk doesn't go beyond a skipped dependency, so what that one needs isn't added
            // through it.
            if (dependency.optional || into.count(dependency.mod_id) != 0 ||
                is_mod_version_unsupported(dependency.mod_id, dependency.version)) {
                continue;
            }
            // Added before it is pushed, so a mod that two others need gets on the stack once.
            into.insert(dependency.mod_id);
            stack.push_back(dependency.mod_id);
            if (callbacks) {
                // A dependency can be in the set without being opened, so it is looked up before
                // its callbacks are called.
                if (auto dep = opened_mods_by_id_.find(dependency.mod_id); dep != opened_mods_by_id_.end()) {
                    call_content_callbacks(opened_mods_[dep->second], true);
                }
            }
        }
    }
}

// Ignores unknown ids and mods of an unsupported version. While a game is active, it also ignores
// mods that can't be switched at runtime or don't belong to that game. None of these cases queues
// a save.
void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool trigger_save) {
    // Declared before the lock, so that its destructor runs after mod_lock_ has been released, on
    // the early returns too.
    const WrittenIfEnded written{*this};
    std::lock_guard lock(mod_lock_);
    auto found = opened_mods_by_id_.find(mod_id);
    if (found == opened_mods_by_id_.end()) return;
    ModHandle& mod = opened_mods_[found->second];
    const bool loaded = active_game_index_ != -1;
    if (loaded && (!mod.runtime_toggleable || std::find(mod.game_indices.begin(), mod.game_indices.end(),
                                                        size_t(active_game_index_)) == mod.game_indices.end())) {
        return;
    }
    if (is_mod_version_unsupported(mod_id, mod.manifest.version)) return;

    if (enabled) {
        // Enabling a mod twice calls no callbacks the second time. Callbacks are left out while no
        // game is active.
        if (enabled_mods_.insert(mod_id).second) {
            if (loaded) call_content_callbacks(mod, true);
            auto_enable_dependencies(mod_id, auto_enabled_mods_, loaded);
        }
    } else if (enabled_mods_.erase(mod_id) != 0) {
        if (loaded) call_content_callbacks(mod, false);
        // Built anew from the mods still enabled, since a dependency may have several users. If a
        // and b both need d and a alone needs e, disabling a keeps d and drops e.
        std::unordered_set<std::string> rebuilt;
        // No callbacks here: the dependencies that remain had theirs when they were added.
        for (const std::string& id : enabled_mods_) auto_enable_dependencies(id, rebuilt, false);
        if (loaded) {
            // Calls the disabling callbacks for those that dropped out, which takes the old set,
            // so it is replaced only afterwards.
            for (const std::string& id : auto_enabled_mods_) {
                auto dep = opened_mods_by_id_.find(id);
                if (rebuilt.count(id) == 0 && dep != opened_mods_by_id_.end()) {
                    call_content_callbacks(opened_mods_[dep->second], false);
                }
            }
        }
        auto_enabled_mods_ = std::move(rebuilt);
    }
    if (trigger_save) queue_message(ModConfigQueueSave{});
}

// The index counts only mods that pass the filter for the given game; the others keep their
// sequence.
void ModContext::set_mod_order(const std::string& game_mode_id, const std::string& mod_id, size_t index) {
    const WrittenIfEnded written{*this};
    std::lock_guard lock(mod_lock_);
    const int64_t game = game_mode_id.empty() ? -2 : game_index_of(game_mode_id);
    auto found = opened_mods_by_id_.find(mod_id);
    if (found == opened_mods_by_id_.end()) return;
    const size_t moved = found->second;
    // Removed before counting, so index is a position in the list without the moved mod. With a,
    // x, b, c, where x belongs to another game, moving c to 1 counts a as 0 and b as 1 and gives
    // a, x, c, b.
    mod_order_.erase(std::remove(mod_order_.begin(), mod_order_.end(), moved), mod_order_.end());
    // Stays at the end if the index is larger than the number of mods counted, so the mod then
    // goes last.
    auto target = mod_order_.end();
    size_t counted = 0;
    for (auto it = mod_order_.begin(); it != mod_order_.end(); ++it) {
        if (passes_game_filter(opened_mods_[*it], game) && counted++ == index) {
            target = it;
            break;
        }
    }
    mod_order_.insert(target, moved);
    // The lookup is derived from mod_order_ and has to match it before the callbacks below run.
    rebuild_mod_order_lookup();
    for (ModContentTypeId id : opened_mods_[moved].mod_content_types) {
        if (content_types_[id].on_reordered) content_types_[id].on_reordered(*this);
    }
    queue_message(ModConfigQueueSave{});
}

void ModContext::load_mods_config() {
    std::unordered_set<std::string> stored_enabled;
    std::vector<bool> listed;
    {
        std::lock_guard lock(mod_lock_);
        std::vector<std::string> stored_order;
        std::string passing;
        config::forget_failed_save(mods_config_path_);
        read_mods_json(mods_config_path_, latest_game_mode_id_, stored_enabled, stored_order, &passing);
        // A file noted here keeps write_config_changes from saving the state, which may be
        // incomplete.
        if (!passing.empty()) unread_files_.push_back(passing);
        const size_t n = opened_mods_.size();
        std::vector<size_t> key(n);
        listed.assign(n, false);
        for (size_t i = 0; i < n; ++i) key[i] = i;
        for (size_t p = 0; p < stored_order.size(); ++p) {
            if (auto it = opened_mods_by_id_.find(stored_order[p]); it != opened_mods_by_id_.end()) {
                // Mods the file doesn't list keep keys below n and come first, in the order they
                // were opened. With a, b, c opened and c, a stored, the keys are 4, 1, 3 and the
                // order is b, c, a. If an id is stored twice, its last place counts.
                key[it->second] = n + p;
                listed[it->second] = true;
            }
        }
        mod_order_.resize(n);
        for (size_t i = 0; i < n; ++i) mod_order_[i] = i;
        // No two keys are equal, so the result doesn't depend on the sort being stable.
        std::sort(mod_order_.begin(), mod_order_.end(), [&](size_t a, size_t b) { return key[a] < key[b]; });
        rebuild_mod_order_lookup();
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        const ModManifest& manifest = opened_mods_[i].manifest;
        // The default applies just to mods missing from the stored order. A listed mod that isn't
        // enabled was switched off, and stays off.
        if ((!listed[i] && manifest.enabled_by_default) || stored_enabled.count(manifest.mod_id) != 0) {
            // Takes mod_lock_ itself, which is why the block above ends first. No save is asked
            // for, as this state comes from loading.
            enable_mod(manifest.mod_id, true, false);
        }
    }
    std::lock_guard lock(mod_lock_);
    // The base that write_config_changes passes with the next save.
    mods_json_base_ = current_mods_json();
}

// Takes no lock: both callers hold mod_lock_. Automatically enabled mods aren't included, since
// enable_mod derives them again from the enabled ones.
json ModContext::current_mods_json() const {
    std::vector<std::string> order;
    for (size_t index : mod_order_) order.push_back(opened_mods_[index].manifest.mod_id);
    return mods_json_document(latest_game_mode_id_, enabled_mods_, order);
}

namespace {

// What a burst of messages asks to be written.
struct ConfigChanges {
    // A set, so that many changes to one mod's settings lead to one write.
    std::set<std::string> mod_ids;
    bool mods_json_due = false;
    bool ending = false;

    void take(ModConfigQueue& message) {
        if (auto* save_mod = std::get_if<ModConfigQueueSaveMod>(&message)) {
            mod_ids.insert(std::move(save_mod->mod_id));
        } else if (std::holds_alternative<ModConfigQueueEnd>(message)) {
            ending = true;
        } else {
            // Any message that neither names a mod nor ends the thread counts as a request to save
            // "mods.json".
            mods_json_due = true;
        }
    }
};

}  // namespace

// Gathers a burst of messages until a second passes without one, then
// writes each file once. The end message writes what is pending first, so
// changes of the last second before exit are kept.
void ModContext::mod_config_saving_thread() {
    ConfigChanges changes;
    while (!changes.ending) {
        ModConfigQueue message;
        // Waits without a limit for the first message, so the thread is idle while nothing
        // changes.
        mod_config_queue_.wait_dequeue(message);
        changes.take(message);
        // Stops at the end message at once, without waiting out the quiet time. Later messages
        // stay in the queue.
        while (!changes.ending && mod_config_queue_.wait_dequeue_timed(message, kQuietWindowMicroseconds)) {
            changes.take(message);
        }
        write_config_changes(changes.mod_ids, changes.mods_json_due);
        changes.mod_ids.clear();
        changes.mods_json_due = false;
    }
}

// Empties the queue without waiting and writes on the calling thread. An end message found there
// has no effect.
void ModContext::write_queued_changes() {
    ConfigChanges changes;
    ModConfigQueue message;
    while (mod_config_queue_.try_dequeue(message)) changes.take(message);
    if (!changes.mod_ids.empty() || changes.mods_json_due) write_config_changes(changes.mod_ids, changes.mods_json_due);
}

void ModContext::write_config_changes(const std::set<std::string>& mod_ids, bool mods_json_due) {
    // Built under the locks, written after them: a rescan may destroy the
    // stores meanwhile. Each write gives the file what this program changed
    // since it last read or wrote it.
    struct ModFile {
        std::string mod_id;
        fs::path path;
        json base, document;
    };
    std::vector<ModFile> mod_files;
    json mods_base, mods_document;
    fs::path mods_json_path;
    {
        std::lock_guard lock(mod_lock_);
        for (const std::string& id : mod_ids) {
            auto found = opened_mods_by_id_.find(id);
            if (found == opened_mods_by_id_.end()) continue;
            // Taken inside mod_lock_, here and below. Code that needs both locks has to keep this
            // order, or two threads could block each other.
            std::lock_guard config_lock(mod_config_lock_);
            const config::Config& store = opened_mods_[found->second].config;
            // The base is what the file was last known to hold, the document what the store holds
            // now.
            mod_files.push_back({id, store.get_file_path(), store.get_file_document(), store.to_json()});
        }
        // A scan that couldn't open all it found has not all the user's
        // mods, and would drop the others from the file.
        if (mods_json_due && !unread_files_.empty()) {
            std::fprintf(stderr, "[mods] %s not saved: %s couldn't be opened, and the state would lose it\n",
                         mods_config_path_.c_str(), unread_files_.front().c_str());
        } else if (mods_json_due) {
            mods_base = mods_json_base_;
            mods_document = current_mods_json();
            mods_json_path = mods_config_path_;
        }
    }
    std::vector<const ModFile*> written;
    for (const ModFile& file : mod_files) {
        // A failed write leaves the store's base as it is, so the next save of this mod includes
        // the same changes again.
        if (!file.path.empty() && config::write_store_changes(file.path, file.base, file.document, true)) {
            written.push_back(&file);
        }
    }
    // The path is still empty if the save was refused above, and then nothing is written.
    const bool mods_written = mods_json_due && !mods_json_path.empty() &&
                              write_mods_json_changes(mods_json_path, mods_base, mods_document);
    std::lock_guard lock(mod_lock_);
    for (const ModFile* file : written) {
        // Looked up again by id, because the mods may have been closed or got other indexes while
        // no lock was held.
        auto found = opened_mods_by_id_.find(file->mod_id);
        if (found == opened_mods_by_id_.end()) continue;
        std::lock_guard config_lock(mod_config_lock_);
        // Unless the store was read again meanwhile.
        config::Config& store = opened_mods_[found->second].config;
        if (store.get_file_document() == file->base) store.set_file_document(file->document);
    }
    // A base that has changed since it was copied comes from a newer read and is kept; otherwise
    // the written document becomes the base for the next save.
    if (mods_written && mods_json_base_ == mods_base) mods_json_base_ = std::move(mods_document);
}

}  // namespace zrv::mods
