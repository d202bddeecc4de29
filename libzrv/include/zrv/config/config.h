#pragma once
// Settings stores: a named set of typed options, their current and pending
// values, rules that disable or hide options by the value of another, a
// queue of what the settings page must redraw, and one JSON file per store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace zrv::config {

enum class ConfigOptionType : uint32_t {
    None = 0,
    Enum = 1,
    Number = 2,
    String = 3,
    Bool = 4,
};

// "Enum", "Number", "String", "Bool" (exact case) to their kinds; the
// manifest reader looks declared kinds up here.
const std::unordered_map<std::string, ConfigOptionType>& config_option_type_names();

// No value, Enum value, Number, String, Bool.
using ConfigValue = std::variant<std::monostate, uint32_t, double, std::string, bool>;

struct ConfigOptionEnumOption {
    uint32_t value = 0;
    std::string key;   // as written in the file; read back ignoring ASCII case
    std::string name;  // label
};

struct ConfigOptionEnum {
    std::vector<ConfigOptionEnumOption> options;
    uint32_t default_value = 0;  // a choice's value, not its position
};

struct ConfigOptionNumber {
    double min = 0.0;
    double max = 0.0;
    double step = 0.0;
    int32_t precision = 0;  // 0 also stores the value as an integer
    bool percent = false;
    double default_value = 0.0;
};

struct ConfigOptionString {
    std::string default_value;
};

struct ConfigOptionBool {
    bool default_value = false;
};

using ConfigOptionVariant =
    std::variant<ConfigOptionEnum, ConfigOptionNumber, ConfigOptionString, ConfigOptionBool>;

struct ConfigOption {
    std::string id;
    std::string name;
    std::string description;
    bool hidden = false;
    ConfigOptionType type = ConfigOptionType::None;
    ConfigOptionVariant payload;  // the alternative matching type
};

struct OptionDependencyTable {
    std::unordered_map<size_t, std::set<size_t>> dependents;        // source -> dependents
    std::unordered_map<size_t, std::vector<ConfigValue>> trigger_values;  // dependent -> values

    void add_dependency(size_t dependent, size_t source, const std::vector<ConfigValue>& values);
    // Dependent -> whether the source value puts it into the table's state.
    std::map<size_t, bool> evaluate(size_t source, const ConfigValue& value) const;
};

struct ConfigSchema {
    std::vector<ConfigOption> options;
    std::unordered_map<std::string, size_t> options_by_id;
    OptionDependencyTable disable_dependencies;
    OptionDependencyTable hidden_dependencies;
};

enum class ConfigOptionUpdateType : uint32_t {
    Disabled = 0,
    Hidden = 1,
    DisabledReason = 2,
    EnumDisabled = 3,
    Value = 4,
    Description = 5,
};

struct ConfigOptionUpdate {
    size_t option_index = 0;
    std::vector<ConfigOptionUpdateType> types;  // in queue order, repeats kept
};

enum class OptionChangeContext : uint32_t {
    Load = 0,       // read from the file (or defaulted because it was absent)
    Temporary = 1,  // the pending value changed
    Permanent = 2,  // the current value changed
};

using OptionChangeCallback = std::function<void(ConfigValue new_value, ConfigValue old_value, OptionChangeContext context)>;
using ConfigCallback = std::function<void()>;
using ConfigLoader = std::function<bool(nlohmann::json& document)>;
using OptionValueReader = std::function<ConfigValue(const nlohmann::json& member)>;
using OptionValueWriter = std::function<nlohmann::json(const ConfigValue& value)>;

// The store's file functions: written with an indent of 4 through ".temp"
// with the old file kept as ".bak"; read with a fallback to ".bak", saying
// what was wrong with a file unless report is false (a save's own read).
// A file that can't be opened for a passing cause (platform::is_passing_error)
// is not read at all: false, and passing (when given) names the file and the
// cause; the caller must neither take defaults for it nor write over it.
bool read_json_with_backup(const std::filesystem::path& path, nlohmann::json& document, bool report = true,
                           std::string* passing = nullptr);
bool write_json_with_backup(const std::filesystem::path& path, const nlohmann::json& document);
// For a save whose read of the file failed: true when it may write the whole
// file (nothing usable was there); false, with one line, when passing (as
// read_json_with_backup fills it) says the file couldn't be read for now.
bool writable_after_read(const std::filesystem::path& path, const std::string& passing);

// What `current` (a file as it stands) becomes with the changes that
// `mine` (a program's document) makes to `base` (what that program last read
// from the file or wrote to it): a member mine adds, removes or changes goes
// so into current, an object member changed on both sides is merged member
// by member, and everything mine leaves as base had it keeps current's
// value, another program's change. Where mine and base are not both objects
// and differ, mine.
nlohmann::json merge_json_changes(const nlohmann::json& current, const nlohmann::json& base,
                                  const nlohmann::json& mine);

// A save of the changes a program made to a file it shares with others
// since base (what it last read from the file or wrote to it): write(from)
// merges the changes from `from` to the program's document into the file as
// it stands and writes it, under the file's lock (zrv::with_file_lock, so
// perhaps later on a thread of its own). A write that fails leaves those
// changes out of the file: the next save of the path merges from the failed
// write's base in place of its own, so that they go with it, and at the end
// (write_failed_saves) a failure still standing is written once more. A
// write refused for good by what the file holds (a form that can't take
// only the changes) is not tried again: it would only be refused again.
struct WriteResult {
    enum class Kind { Written, Failed, Refused };
    Kind kind;
    WriteResult(bool written) : kind(written ? Kind::Written : Kind::Failed) {}
    WriteResult(Kind k) : kind(k) {}
};
using ChangesWrite = std::function<WriteResult(const nlohmann::json& from)>;
bool save_changes(const std::filesystem::path& path, const nlohmann::json& base, ChangesWrite write);
// A save of a kind: its write is the kind's, made from data (which holds the
// program's document as "document" and what else the kind's write needs).
// Such a save left waiting for another program's lock is kept in a journal
// beside the file ("<file>.<order>.journal": the file, the kind, base and
// data) from then on, removed once this program writes it; at the program's
// end, or after it is killed, a process of its own, or else the next program
// that reads or saves the file, writes it.
bool save_changes(const std::filesystem::path& path, const nlohmann::json& base, const std::string& kind,
                  nlohmann::json data);

// What a kind's read of its file found: its document, when it could be read
// as a file of the kind; when it couldn't be read for now (out of
// descriptors), the kind has said so and nothing may be written.
struct KindRead {
    enum class State { Read, Unusable, NotNow };
    State state = State::Unusable;
    nlohmann::json document;
};
// A kind of save. check says what is wrong with a journal's data for this
// kind (its "document" already found to be an object), or nothing; read
// reads the file as the save finds it; merge gives what the file becomes
// with the changes from base to the data's document (nothing: refused for
// good, said by the kind); write writes that over the file. A file's
// journals and this program's save of it are merged in memory, in their
// order, and written once.
struct JournalKind {
    std::function<std::string(const nlohmann::json& data)> check;
    std::function<KindRead(const std::filesystem::path& path, const nlohmann::json& data)> read;
    std::function<std::optional<nlohmann::json>(const std::filesystem::path& path, const KindRead& current,
                                                const nlohmann::json& base, const nlohmann::json& data)>
        merge;
    std::function<bool(const std::filesystem::path& path, const nlohmann::json& document)> write;
};
// Set once per kind before its first save, in every program that may write
// its journals.
void register_journal_kind(const std::string& kind, JournalKind journal_kind);

// A journal is outside input, as any file another program may have written.
// One is taken only when it is a regular file of this user (no link
// followed) of at most kJournalBytes, a JSON object whose "file" names this
// file, whose "kind" is known here, whose "base" is an object or null and
// whose "data" is an object holding a "document" object and what its kind
// checks; only the newest journal of each program that wrote them is taken.
// Any other is left where it is and said once (one line), and is no failed
// save of the file. Settings files of more than kSettingsFileBytes are not
// read.
constexpr uint64_t kJournalBytes = 24u << 20;
constexpr uint64_t kSettingsFileBytes = 8u << 20;

// Under path's lock: writes path's journals into it in their order, in one
// write, and removes each that is written (or refused for good); when the
// write fails they all stay. False when it failed.
bool apply_journals(const std::filesystem::path& path);
// For a reader of path: when journals stand beside it, writes them into it
// first, under its lock, if that is free now; nothing when there are none.
// False when another program holds the lock or the write failed: the
// reader then takes with_journals of what it read.
bool roll_journals_forward(const std::filesystem::path& path);
// document (what was read from path; read false when it couldn't be) with
// path's journals merged in, in memory. The journals stay for their writer.
nlohmann::json with_journals(const std::filesystem::path& path, const nlohmann::json& document, bool read);
// At the program's end, after zrv::finish_deferred_saves.
void write_failed_saves();
// Forgets path's failed write, and its save still waiting for another
// program's lock: its store is read again and takes what the file holds, so
// the next save goes from what that read found, not from the older base,
// and writes no change the store no longer holds.
void forget_failed_save(const std::filesystem::path& path);

// Told of a file that can't be saved, with why ("the new file can't be
// created (Read-only file system)"): once per file until a save of it
// succeeds. The layer that can show it to the user sets it at start-up; it
// runs on the saving thread, so it must not wait on the UI.
using SaveFailureListener = std::function<void(const std::filesystem::path& file, const std::string& why)>;
void set_save_failure_listener(SaveFailureListener listener);
// The savers of shared files say so: "[<area>] Couldn't save <path>: <why>"
// on stderr, and the listener as above.
void report_failed_save(const char* area, const std::filesystem::path& path, const std::string& why);
// A save of path succeeded: its next failure is told again.
void report_saved(const std::filesystem::path& path);

// Writes a store's document over its file as the file stands, holding the
// file's lock (zrv::with_file_lock) from the read to the commit: the
// options whose member in document differs from base (what this program
// last read from the file or wrote to it) take document's, the others keep
// the file's, another program's save; members that neither document nor
// base holds, options no longer there, are left out. A file that can't be
// read, or holds another mod's store, gets document whole. True also when
// the write is left to a thread until another program lets go of the lock.
bool write_store_changes(const std::filesystem::path& path, const nlohmann::json& base,
                         const nlohmann::json& document, bool mod_store);

// The store's lock: recursive, since the options' change callbacks run
// under it and may call the store again. A copy of a store gets a lock of
// its own.
struct StoreLock {
    mutable std::recursive_mutex mutex;
    StoreLock() = default;
    StoreLock(const StoreLock&) noexcept {}
    StoreLock& operator=(const StoreLock&) noexcept { return *this; }
};
struct StoreGuard {
    explicit StoreGuard(const StoreLock& lock) : guard(lock.mutex) {}
    std::lock_guard<std::recursive_mutex> guard;
};

// Every public operation holds the store's lock, so the UI thread may read
// and edit a store while other threads change it. Operations that hand out
// references (the schema and its options) are safe only while no thread
// adds options or replaces descriptions; the copying forms are safe always.
// Copying or moving a store is not: it is done before threads share it.
class Config {
public:
    // A page store.
    Config(std::string name, std::string id, bool requires_confirmation);
    // A mod store: named "Mod Config", without id until set_id.
    Config();

    Config(const Config&) = default;
    Config(Config&&) noexcept = default;
    Config& operator=(const Config&) = default;
    Config& operator=(Config&&) noexcept = default;

    // Identity. The id names the file, so it must be one safe path
    // component; a store with any other id reads and writes no file.
    void set_id(const std::string& id);
    void set_mod_version(const std::string& version);
    // The program version written into a mod store's file; unset, the
    // program's own (zrv::get_project_version).
    void set_zrv_version(const std::string& version);
    // The folder the store's file lies in. Unset, the data folder for a page
    // store and its "mod_config" folder for a mod store, taken when the file
    // is used; with neither no file is used.
    void set_folder_path(const std::filesystem::path& folder);

    const std::string& get_name() const { return name; }
    const std::string& get_id() const { return id; }
    const std::string& get_file_name() const { return file_name; }
    const std::string& get_mod_version() const { return mod_version; }
    std::filesystem::path get_folder_path() const;
    bool is_mod_config_store() const { return is_mod_config; }
    bool requires_confirmation_to_apply() const { return requires_confirmation; }

    // Options.
    void add_option(const ConfigOption& option);
    void add_enum_option(const std::string& id, const std::string& name, const std::string& description,
                         const std::vector<ConfigOptionEnumOption>& choices, uint32_t default_value,
                         bool hidden = false);
    void add_number_option(const std::string& id, const std::string& name, const std::string& description,
                           double min, double max, double step, int32_t precision, bool percent,
                           double default_value, bool hidden = false);
    void add_percent_option(const std::string& id, const std::string& name, const std::string& description,
                            double default_value, bool hidden = false);
    void add_string_option(const std::string& id, const std::string& name, const std::string& description,
                           const std::string& default_value, bool hidden = false);
    void add_bool_option(const std::string& id, const std::string& name, const std::string& description,
                         bool default_value, bool hidden = false);

    const ConfigSchema& get_config_schema() const { return schema; }
    ConfigSchema copy_config_schema() const;
    // Empty for an unknown id.
    std::string get_option_description(const std::string& id) const;
    // Throw std::out_of_range for an unknown id or index.
    const ConfigOption& get_option(const std::string& id) const;
    const ConfigOption& get_option_by_index(size_t index) const;
    bool has_option(const std::string& id) const;

    // Dependency rules; ids that name no option are ignored.
    void add_option_disable_dependency(const std::string& dependent_id, const std::string& source_id,
                                       const std::vector<ConfigValue>& values);
    void add_option_hidden_dependency(const std::string& dependent_id, const std::string& source_id,
                                      const std::vector<ConfigValue>& values);

    // Availability; unknown ids and indices are ignored (queries say false).
    void set_option_disabled(size_t index, bool disabled);
    void set_option_disabled(const std::string& id, bool disabled);
    bool is_option_disabled(size_t index) const;
    void set_option_hidden(size_t index, bool hidden);
    void set_option_hidden(const std::string& id, bool hidden);
    bool is_option_hidden(size_t index) const;
    void set_option_disabled_reason(const std::string& id, const std::string& reason);
    std::string get_option_disabled_reason(size_t index) const;
    void set_enum_option_value_disabled(const std::string& id, uint32_t value, bool disabled);
    bool is_enum_option_value_disabled(size_t index, uint32_t value) const;
    void set_option_description(const std::string& id, const std::string& description);

    // Redraw queue.
    void queue_option_update(size_t index, ConfigOptionUpdateType type);
    std::vector<ConfigOptionUpdate> get_option_updates() const;
    void clear_option_updates();
    // The list and its emptying in one step, so that nothing queued in
    // between is lost.
    std::vector<ConfigOptionUpdate> take_option_updates();

    // Values. Unknown ids give no value.
    ConfigValue get_option_value(const std::string& id) const;
    ConfigValue get_temp_option_value(const std::string& id) const;
    ConfigValue get_option_default_value(const std::string& id) const;
    // Pending in a store that requires confirmation, else current.
    ConfigValue get_effective_option_value(const std::string& id) const;
    // A value of another kind than the option's is refused. A value set
    // queues a Value update, so that an open page shows it.
    void set_option_value(const std::string& id, const ConfigValue& value);
    // The same as set_option_value.
    void set_option_value_and_refresh(const std::string& id, const ConfigValue& value);
    bool has_pending_changes() const;
    void commit_temp_option_value(const std::string& id);
    void revert_temp_config();
    bool save_config();

    // Callbacks and custom file forms.
    void set_option_change_callback(const std::string& id, OptionChangeCallback callback);
    void set_load_callback(ConfigCallback callback);
    void set_save_callback(ConfigCallback callback);
    void set_option_value_reader(const std::string& id, OptionValueReader reader);
    void set_option_value_writer(const std::string& id, OptionValueWriter writer);

    // Files. A file that can't be opened for a passing cause is not taken
    // for a missing one: false, the defaults stay without being written, and
    // unread_reason() names the file and the cause until the next load.
    bool load_config(const ConfigLoader& loader = {});
    const std::string& unread_reason() const { return unread; }
    nlohmann::json to_json() const;
    // Writes the options in which document differs from the file document
    // over the file as it stands (write_store_changes), so that a program
    // sharing the data folder keeps its saves; the document is then the
    // file document.
    bool write_config_file(const nlohmann::json& document);
    // What the store last read from its file or wrote to it, in to_json's
    // form; null before either. A writer that builds the document under the
    // store's lock and writes it after (the mod system) gives the file
    // write_store_changes of it and this, and sets this after the write.
    nlohmann::json get_file_document() const;
    void set_file_document(const nlohmann::json& document);
    // folder / file name; empty when the store can't name a file.
    std::filesystem::path get_file_path() const;

    // Dependency rules for one option or for all, by effective value.
    void update_option_dependencies(size_t index);
    void update_all_option_dependencies();

private:
    // The later of two options with the same id owns the id.
    bool owns_id(size_t index) const;
    ConfigValue default_value(const ConfigOption& option) const;
    ConfigValue value_or_default(const std::unordered_map<std::string, ConfigValue>& map,
                                 const std::string& option_id) const;
    ConfigValue effective_value(size_t index) const;
    void notify_option_change(size_t index, const ConfigValue& new_value, const ConfigValue& old_value,
                              OptionChangeContext context);
    void commit_option_value(size_t index);
    bool index_of(const std::string& id, size_t& index) const;
    ConfigValue option_value_from_json(const nlohmann::json& member, const ConfigOption& option,
                                       std::string& problem) const;
    bool option_value_to_json(const ConfigOption& option, const ConfigValue& value, nlohmann::json& out) const;
    void add_dependency(OptionDependencyTable& table, const std::string& dependent_id,
                        const std::string& source_id, const std::vector<ConfigValue>& values);

    StoreLock store_lock;
    std::string name;
    std::string id;
    bool requires_confirmation = false;
    std::set<size_t> modified_options;
    bool is_mod_config = false;
    std::string file_name;
    std::string mod_version;
    std::string zrv_version;
    std::filesystem::path folder_path;
    ConfigSchema schema;
    std::unordered_map<std::string, ConfigValue> values;
    std::unordered_map<std::string, ConfigValue> temp_values;
    std::unordered_map<size_t, OptionChangeCallback> change_callbacks;
    ConfigCallback load_callback;
    ConfigCallback save_callback;
    std::vector<ConfigOptionUpdate> pending_updates;
    std::set<size_t> disabled_options;
    std::set<size_t> hidden_options;
    std::unordered_map<size_t, std::string> disabled_reasons;
    std::unordered_map<size_t, std::set<uint32_t>> disabled_enum_values;
    std::unordered_map<std::string, OptionValueReader> value_readers;
    std::unordered_map<std::string, OptionValueWriter> value_writers;
    nlohmann::json file_document;
    std::string unread;
};

}  // namespace zrv::config
