// Settings store: current and pending values, change callbacks, and the
// store's file.
#include <cmath>
#include <cstdio>
#include <limits>

#include "config_internal.h"
#include "platform/paths.h"
#include "zrv/config/config.h"
#include "zrv/runtime.h"

namespace zrv::config {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Folds only A to Z, byte by byte, so the result doesn't depend on the locale: "FullScreen" equals
// "fullscreen", while bytes outside ASCII must match exactly.
bool ascii_iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The value alternative that belongs to a kind.
bool value_fits(ConfigOptionType type, const ConfigValue& value) {
    // Nothing is converted: a uint32_t given to a Number option doesn't fit, so callers have to
    // pass the exact alternative.
    switch (type) {
    case ConfigOptionType::None: return std::holds_alternative<std::monostate>(value);
    case ConfigOptionType::Enum: return std::holds_alternative<uint32_t>(value);
    case ConfigOptionType::Number: return std::holds_alternative<double>(value);
    case ConfigOptionType::String: return std::holds_alternative<std::string>(value);
    case ConfigOptionType::Bool: return std::holds_alternative<bool>(value);
    }
    return false;
}

// Precision 0 stores a signed 32-bit integer: truncate toward zero,
// saturating where the value doesn't fit.
int32_t to_int32_saturated(double value) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The bounds are tested before the cast, because casting a double outside the int32_t range is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647. NaN passes both tests, so
    // the caller has to sort it out first.
    if (value <= lo) return std::numeric_limits<int32_t>::min();
    if (value >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

// An empty result means the document is usable. Null counts as usable because to_json gives null
// for a store that has no members to write.
std::string page_document_problem(const json& document) {
    return document.is_object() || document.is_null() ? std::string() : "not a JSON object";
}

// The wrapper has to be an object, but "storage" may be absent or null; load_config then treats
// the options as missing from the file.
std::string mod_document_problem(const json& document) {
    if (!document.is_object()) {
        return "not a JSON object";
    }
    auto storage = document.find("storage");
    if (storage != document.end() && !storage->is_object() && !storage->is_null()) {
        return "\"storage\" is not a JSON object";
    }
    return {};
}

// An empty path means that the store has no file; loading and saving test for it before they touch
// the disk. The guard is taken here although callers already hold it, so store_lock has to allow
// the same thread to lock it again.
fs::path Config::get_file_path() const {
    const StoreGuard guard(store_lock);
    fs::path folder = get_folder_path();
    if (folder.empty() || !platform::is_safe_path_component(id)) {
        return {};
    }
    return folder / file_name;
}

// An id outside the schema gives monostate, a known id without an entry in the map gives the
// schema's default, and otherwise the stored value is returned. Callers hold the lock.
ConfigValue Config::value_or_default(const std::unordered_map<std::string, ConfigValue>& map,
                                     const std::string& option_id) const {
    size_t index = 0;
    if (!index_of(option_id, index)) {
        return std::monostate{};
    }
    auto it = map.find(option_id);
    return it != map.end() ? it->second : default_value(schema.options[index]);
}

ConfigValue Config::get_option_value(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    return value_or_default(values, option_id);
}

ConfigValue Config::get_temp_option_value(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    return value_or_default(temp_values, option_id);
}

ConfigValue Config::get_option_default_value(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    size_t index = 0;
    return index_of(option_id, index) ? default_value(schema.options[index]) : ConfigValue{};
}

// With confirmation the pending value counts, so dependent options are disabled or hidden as soon
// as a choice is made, before it is saved.
ConfigValue Config::get_effective_option_value(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    return requires_confirmation ? get_temp_option_value(option_id) : get_option_value(option_id);
}

ConfigValue Config::effective_value(size_t index) const {
    return get_effective_option_value(schema.options[index].id);
}

// Callers store the new value before they call this, so a callback that reads the store finds it
// there. The callback runs with the store's lock held.
void Config::notify_option_change(size_t index, const ConfigValue& new_value, const ConfigValue& old_value,
                                  OptionChangeContext context) {
    auto it = change_callbacks.find(index);
    // Setting an empty callback is the way to remove one: the entry stays in the map, and calling
    // it would throw.
    if (it == change_callbacks.end() || !it->second) {
        return;
    }
    // Loading passes the same value as old and new, so the context has to let it through;
    // otherwise a callback would not hear of loaded values.
    if (context == OptionChangeContext::Load || new_value != old_value) {
        // A copy: the callback may replace itself.
        OptionChangeCallback callback = it->second;
        callback(new_value, old_value, context);
    }
}

void Config::update_option_dependencies(size_t index) {
    const StoreGuard guard(store_lock);
    if (index >= schema.options.size()) {
        return;
    }
    // The value is read once from the store, so a change has to be stored before this is called.
    // One option may switch several dependents.
    ConfigValue value = effective_value(index);
    for (auto [dependent, disabled] : schema.disable_dependencies.evaluate(index, value)) {
        set_option_disabled(dependent, disabled);
    }
    for (auto [dependent, hidden] : schema.hidden_dependencies.evaluate(index, value)) {
        set_option_hidden(dependent, hidden);
    }
}

void Config::update_all_option_dependencies() {
    const StoreGuard guard(store_lock);
    for (size_t i = 0; i < schema.options.size(); i++) {
        update_option_dependencies(i);
    }
}

// An unknown id or a value of the wrong kind is ignored without a message. With confirmation only
// the pending map changes, and the current value waits for a commit.
void Config::set_option_value(const std::string& option_id, const ConfigValue& value) {
    const StoreGuard guard(store_lock);
    size_t index = 0;
    if (!index_of(option_id, index) || !value_fits(schema.options[index].type, value)) {
        return;
    }
    auto& target = requires_confirmation ? temp_values : values;
    auto it = target.find(option_id);
    // Only an existing entry is overwritten; an option without one in the target map stays
    // without, and nobody is notified.
    if (it == target.end()) {
        return;
    }
    // Copied before the overwrite, since the callback gets both values.
    ConfigValue old_value = it->second;
    it->second = value;
    if (requires_confirmation) {
        // modified_options holds the options whose pending value differs from the current one.
        // With 3 current, setting 5 inserts the index and setting 3 again removes it.
        if (get_option_value(option_id) != value) {
            modified_options.insert(index);
        } else {
            modified_options.erase(index);
        }
        notify_option_change(index, value, old_value, OptionChangeContext::Temporary);
    } else {
        notify_option_change(index, value, old_value, OptionChangeContext::Permanent);
    }
    // An open page shows the value whoever set it (the window-mode key).
    queue_option_update(index, ConfigOptionUpdateType::Value);
    // Comes after the value is stored, because the dependencies are worked out from the store and
    // not from the argument.
    update_option_dependencies(index);
}

// Needs nothing more, as set_option_value queues the page's update itself.
void Config::set_option_value_and_refresh(const std::string& option_id, const ConfigValue& value) {
    set_option_value(option_id, value);
}

// Takes no lock and leaves modified_options alone; both are up to the callers. The old value has
// to be read before the assignment, or the callback would see no difference and stay silent.
void Config::commit_option_value(size_t index) {
    const std::string& option_id = schema.options[index].id;
    ConfigValue old_value = get_option_value(option_id);
    ConfigValue new_value = get_temp_option_value(option_id);
    values[option_id] = new_value;
    notify_option_change(index, new_value, old_value, OptionChangeContext::Permanent);
}

void Config::commit_temp_option_value(const std::string& option_id) {
    const StoreGuard guard(store_lock);
    // Without confirmation there is nothing pending; committing would put
    // the default over the current value.
    size_t index = 0;
    if (!requires_confirmation || !index_of(option_id, index)) {
        return;
    }
    commit_option_value(index);
    modified_options.erase(index);
}

void Config::revert_temp_config() {
    const StoreGuard guard(store_lock);
    if (!requires_confirmation) {
        return;
    }
    modified_options.clear();
    for (size_t i = 0; i < schema.options.size(); i++) {
        if (!owns_id(i)) {
            continue;
        }
        const std::string& option_id = schema.options[i].id;
        ConfigValue old_value = get_temp_option_value(option_id);
        ConfigValue new_value = get_option_value(option_id);
        temp_values[option_id] = new_value;
        // The discarded choice is the old value here: with 3 current and 5 pending, the callback
        // gets 3 as new and 5 as old. Options without a pending change are not notified.
        notify_option_change(i, new_value, old_value, OptionChangeContext::Temporary);
    }
    // Goes over the whole schema, including the options that the loop above skipped.
    for (size_t i = 0; i < schema.options.size(); i++) {
        queue_option_update(i, ConfigOptionUpdateType::Value);
    }
    update_all_option_dependencies();
}

bool Config::save_config() {
    const StoreGuard guard(store_lock);
    if (requires_confirmation) {
        // Pending values have to become current before the document is built, since to_json reads
        // only current ones. They stay committed even when the write then fails; the result speaks
        // of the file alone.
        for (size_t i = 0; i < schema.options.size(); i++) {
            if (owns_id(i)) {
                commit_option_value(i);
            }
        }
        modified_options.clear();
    }
    return write_config_file(to_json());
}

void Config::set_option_change_callback(const std::string& option_id, OptionChangeCallback callback) {
    const StoreGuard guard(store_lock);
    // Callbacks are kept by index, so the id has to be in the schema already; an unknown one is
    // ignored.
    if (size_t index = 0; index_of(option_id, index)) {
        change_callbacks[index] = std::move(callback);
    }
}

// Kept by id without a look at the schema. A reader takes part only in loads made after it is set.
void Config::set_option_value_reader(const std::string& option_id, OptionValueReader reader) {
    const StoreGuard guard(store_lock);
    value_readers[option_id] = std::move(reader);
}

void Config::set_option_value_writer(const std::string& option_id, OptionValueWriter writer) {
    const StoreGuard guard(store_lock);
    value_writers[option_id] = std::move(writer);
}

// False means that the value has no form in the file; out is then untouched and to_json leaves the
// member out.
bool Config::option_value_to_json(const ConfigOption& option, const ConfigValue& value, json& out) const {
    if (!value_fits(option.type, value)) {
        return false;
    }
    switch (option.type) {
    case ConfigOptionType::Enum: {
        // The file holds the choice's key, not its number. A number that matches no choice is not
        // written, and if two choices share a number the first key is used.
        uint32_t selected = std::get<uint32_t>(value);
        for (const ConfigOptionEnumOption& choice : std::get<ConfigOptionEnum>(option.payload).options) {
            if (choice.value == selected) {
                out = choice.key;
                return true;
            }
        }
        return false;
    }
    case ConfigOptionType::Number: {
        double number = std::get<double>(value);
        if (std::isnan(number)) {
            return false;
        }
        // At precision 0 an infinity still saturates to an integer, but otherwise it is refused,
        // because JSON has no way to write it.
        if (std::get<ConfigOptionNumber>(option.payload).precision == 0) {
            out = to_int32_saturated(number);
        } else if (std::isfinite(number)) {
            out = number;
        } else {
            return false;
        }
        return true;
    }
    case ConfigOptionType::String: out = std::get<std::string>(value); return true;
    case ConfigOptionType::Bool: out = std::get<bool>(value); return true;
    default: return false;
    }
}

ConfigValue Config::option_value_from_json(const json& member, const ConfigOption& option,
                                           std::string& problem) const {
    // A reader replaces the checks below: it gets the raw member, null if the file has none, and
    // its result is used without a test of its kind. An exception from it turns into the default
    // and a reported problem.
    if (auto reader = value_readers.find(option.id); reader != value_readers.end() && reader->second) {
        try {
            return reader->second(member);
        } catch (const std::exception& e) {
            problem = std::string("rejected (") + e.what() + ")";
            return default_value(option);
        }
    }
    const char* wrong = nullptr;
    switch (option.type) {
    case ConfigOptionType::Enum:
        if (member.is_string()) {
            const std::string& text = member.get_ref<const std::string&>();
            for (const ConfigOptionEnumOption& choice : std::get<ConfigOptionEnum>(option.payload).options) {
                // Case is ignored only on reading: "AUTO" selects a choice whose key is "Auto",
                // and the next document built has the schema's spelling.
                if (ascii_iequal(choice.key, text)) {
                    return choice.value;
                }
            }
            // Long text is cut for the message: 45 bytes are shown as the first 40 and "...".
            problem = "unknown choice \"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
            return default_value(option);
        }
        wrong = "not a choice";
        break;
    case ConfigOptionType::Number:
        // Integers and fractions both count and become double, so a number written at precision 0
        // reads back as the kind that value_fits expects.
        if (member.is_number()) {
            return member.get<double>();
        }
        wrong = "not a number";
        break;
    case ConfigOptionType::String:
        if (member.is_string()) {
            return member.get<std::string>();
        }
        wrong = "not a text";
        break;
    case ConfigOptionType::Bool:
        if (member.is_boolean()) {
            return member.get<bool>();
        }
        wrong = "not true or false";
        break;
    default:
        return std::monostate{};
    }
    // load_config hands over null for an absent member, so absent and null are both reported as
    // missing, not as a wrong kind.
    problem = member.is_null() ? "missing" : wrong;
    return default_value(option);
}

// Takes the current values only, so a pending choice is not in the document until it is committed.
json Config::to_json() const {
    const StoreGuard guard(store_lock);
    json storage;  // stays null without members
    for (size_t i = 0; i < schema.options.size(); i++) {
        if (!owns_id(i)) {
            continue;
        }
        const ConfigOption& option = schema.options[i];
        ConfigValue value = get_option_value(option.id);
        if (auto writer = value_writers.find(option.id); writer != value_writers.end() && writer->second) {
            // The first assignment turns the null into an object. What a writer returns is stored
            // as it is, even null.
            storage[option.id] = writer->second(value);
        } else if (json member; option_value_to_json(option, value, member)) {
            storage[option.id] = std::move(member);
        }
    }
    if (!is_mod_config) {
        return storage;
    }
    json wrapper = json::object();
    wrapper["mod_id"] = id;
    wrapper["mod_version"] = mod_version;
    wrapper["zrv_version"] = zrv_version.empty() ? get_project_version().to_string() : zrv_version;
    wrapper["storage"] = std::move(storage);
    return wrapper;
}

bool Config::write_config_file(const json& document) {
    const StoreGuard guard(store_lock);
    bool result = false;
    fs::path path = get_file_path();
    if (path.empty()) {
        std::fprintf(stderr, "[config] Settings \"%s\" not saved: the store id \"%s\" can't name a file here\n",
                     name.c_str(), id.c_str());
    } else {
        // Gets both the document last known to be in the file and the new one. The known one moves
        // on only after a successful write, so after a failure the next save starts from the same
        // point.
        result = write_store_changes(path, file_document, document, is_mod_config);
        if (result) {
            file_document = document;
        }
    }
    // Runs after failed saves too, and with the lock held.
    if (save_callback) {
        save_callback();
    }
    return result;
}

json Config::get_file_document() const {
    const StoreGuard guard(store_lock);
    return file_document;
}

void Config::set_file_document(const json& document) {
    const StoreGuard guard(store_lock);
    file_document = document;
}

// Reads the file, lays journals over it where needed, then fills the values option by option.
// False means that no file can be named, that the file was left as unread, or that the loader
// refused the document.
bool Config::load_config(const ConfigLoader& loader) {
    const StoreGuard guard(store_lock);
    fs::path path = get_file_path();
    if (path.empty()) {
        std::fprintf(stderr, "[config] Settings \"%s\" not loaded: the store id \"%s\" can't name a file here\n",
                     name.c_str(), id.c_str());
        return false;
    }
    // What a failed write left for later saves predates what is read now.
    forget_failed_save(path);
    // Journals other programs left are written first, or while another
    // program holds the lock, taken in memory.
    const bool rolled = roll_journals_forward(path);
    json document;
    bool read = read_json_file_checked(path, document, is_mod_config ? mod_document_problem : page_document_problem,
                                       true, &unread);
    // Only needed if the journals could not be written to the file. The merged document has to
    // pass the same check as a file before it replaces what was read, and it can stand in for a
    // file that gave nothing.
    if (!rolled && unread.empty()) {
        json merged = with_journals(path, read ? document : json(), read);
        if (!merged.is_null() && (is_mod_config ? mod_document_problem : page_document_problem)(merged).empty()) {
            document = std::move(merged);
            read = true;
        }
    }
    if (!read) {
        if (requires_confirmation) {
            revert_temp_config();
        }
        // The defaults are no change: a file another program writes
        // meanwhile keeps its values.
        file_document = to_json();
        // A page's store gets its file at once, while a mod's waits for its first save. A file
        // noted in unread is not written over here.
        if (!is_mod_config && unread.empty()) {
            save_config();
        }
        update_all_option_dependencies();
        clear_option_updates();
        return unread.empty();
    }
    // Asked before any value changes, so a refusal leaves the values and file_document as they
    // were.
    if (loader && !loader(document)) {
        return false;
    }
    // Gives the pointers below something to point at when a member is absent.
    static const json null_member;
    const json* storage = &document;
    if (is_mod_config) {
        auto it = document.find("storage");
        storage = it != document.end() ? &*it : &null_member;
    }
    std::string problems;
    for (size_t i = 0; i < schema.options.size(); i++) {
        if (!owns_id(i)) {
            continue;
        }
        const ConfigOption& option = schema.options[i];
        const json* member = &null_member;
        // With a null storage each option keeps null_member and is handled as missing.
        if (storage->is_object()) {
            if (auto it = storage->find(option.id); it != storage->end()) {
                member = &*it;
            }
        }
        std::string problem;
        ConfigValue value = option_value_from_json(*member, option, problem);
        if (!problem.empty()) {
            // Gathers the options that fell back into one message, such as: volume (missing), mode
            // (not a choice).
            problems += (problems.empty() ? "" : ", ") + option.id + " (" + problem + ")";
        }
        values[option.id] = value;
        if (requires_confirmation) {
            temp_values[option.id] = value;
        }
        // Sent while the loop still runs, so a callback that reads an option further down the
        // schema finds its value from before the load.
        notify_option_change(i, value, value, OptionChangeContext::Load);
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "[config] %s: using the default for %s\n", path.c_str(), problems.c_str());
    }
    // Built from the values and not copied from what was read, so a default put in for a bad
    // member doesn't count as a change of its own.
    file_document = to_json();
    update_all_option_dependencies();
    clear_option_updates();
    if (load_callback) {
        // Called last, when the values and dependencies are all in place.
        load_callback();
    }
    return true;
}

}  // namespace zrv::config
