// Settings store: identity, options, dependency rules, availability and the
// redraw queue.
#include <stdexcept>

#include "zrv/config/config.h"
#include "zrv/runtime.h"

namespace zrv::config {

namespace {

// Makes the set hold value exactly when member is true. Repeating a call changes nothing: insert
// ignores a value already there and erase one that is absent.
template <typename T>
void set_membership(std::set<T>& set, T value, bool member) {
    if (member) {
        set.insert(value);
    } else {
        set.erase(value);
    }
}

}  // namespace

// Built once, on the first call, and then shared, so the returned reference stays valid between
// calls. The lookup is by exact spelling: "Enum" is found, "enum" is not.
const std::unordered_map<std::string, ConfigOptionType>& config_option_type_names() {
    static const std::unordered_map<std::string, ConfigOptionType> names = {
        {"Enum", ConfigOptionType::Enum},
        {"Number", ConfigOptionType::Number},
        {"String", ConfigOptionType::String},
        {"Bool", ConfigOptionType::Bool},
    };
    return names;
}

// Two maps are filled: source to its dependents, for evaluate to start from, and dependent to the
// values that trigger it. The values are kept by dependent, so a later call for the same one
// replaces its list instead of adding to it.
void OptionDependencyTable::add_dependency(size_t dependent, size_t source, const std::vector<ConfigValue>& values) {
    dependents[source].insert(dependent);
    trigger_values[dependent] = values;
}

// Tells for each dependent of source whether value triggers it. With dependent 5 triggered by the
// values 1 and 3, a source value of 3 gives {5: true} and 0 gives {5: false}. A source without
// dependents gives an empty map.
std::map<size_t, bool> OptionDependencyTable::evaluate(size_t source, const ConfigValue& value) const {
    std::map<size_t, bool> result;
    auto it = dependents.find(source);
    if (it == dependents.end()) {
        return result;
    }
    for (size_t dependent : it->second) {
        bool hit = false;
        if (auto triggers = trigger_values.find(dependent); triggers != trigger_values.end()) {
            for (const ConfigValue& trigger : triggers->second) {
                if (trigger == value) {
                    hit = true;
                    break;
                }
            }
        }
        // A miss is recorded as false rather than left out, so the caller can also undo an effect
        // that an earlier value of the source had.
        result[dependent] = hit;
    }
    return result;
}

Config::Config(std::string name_, std::string id_, bool requires_confirmation_)
    : name(std::move(name_)), id(std::move(id_)), requires_confirmation(requires_confirmation_) {
    // Built from the member id: the parameter id_ has been moved from by now. An id of "video"
    // gives "video.json".
    file_name = id + ".json";
}

// A mod's config starts without an id or file name of its own; set_id supplies both. The
// is_mod_config flag is what sends it to a subfolder in get_folder_path.
Config::Config() : name("Mod Config"), is_mod_config(true) {}

// The id and the file name derived from it change under one lock, so code holding the lock never
// sees the new id with the old name.
void Config::set_id(const std::string& new_id) {
    const StoreGuard guard(store_lock);
    id = new_id;
    file_name = id + ".json";
}

void Config::set_mod_version(const std::string& version) {
    const StoreGuard guard(store_lock);
    mod_version = version;
}

void Config::set_zrv_version(const std::string& version) {
    const StoreGuard guard(store_lock);
    zrv_version = version;
}

void Config::set_folder_path(const std::filesystem::path& folder) {
    const StoreGuard guard(store_lock);
    folder_path = folder;
}

// A folder set explicitly wins. Otherwise it is the app folder, or "mod_config" inside it for a
// mod's config. The result is empty when neither is known, so callers have to expect an empty
// path.
std::filesystem::path Config::get_folder_path() const {
    const StoreGuard guard(store_lock);
    if (!folder_path.empty()) {
        return folder_path;
    }
    std::filesystem::path app = get_app_folder_path();
    // Without this return, a mod's config would get the relative path "mod_config", which depends
    // on the working directory.
    if (app.empty()) {
        return {};
    }
    return is_mod_config ? app / "mod_config" : app;
}

// The option's type picks which payload is read. When the payload holds another kind, std::get
// throws std::bad_variant_access, which add_option relies on to reject the option.
ConfigValue Config::default_value(const ConfigOption& option) const {
    switch (option.type) {
    case ConfigOptionType::Enum:
        return std::get<ConfigOptionEnum>(option.payload).default_value;
    case ConfigOptionType::Number:
        return std::get<ConfigOptionNumber>(option.payload).default_value;
    case ConfigOptionType::String:
        return std::get<ConfigOptionString>(option.payload).default_value;
    case ConfigOptionType::Bool:
        return std::get<ConfigOptionBool>(option.payload).default_value;
    default:
        return std::monostate{};
    }
}

// Appends the option and starts its value at the default. Adding an id a second time appends
// another entry, points the id to it and resets the value; the earlier entry keeps its index but
// is no longer found by id (see owns_id).
void Config::add_option(const ConfigOption& option) {
    const StoreGuard guard(store_lock);
    // The default first: a payload of the wrong kind throws before the
    // schema changes.
    ConfigValue value = default_value(option);
    schema.options.push_back(option);
    // An option's index is its position in the order of adding: the third one gets 2.
    // Dependencies, availability sets and queued updates all refer to options by this index, so
    // entries must not be reordered or removed.
    schema.options_by_id[option.id] = schema.options.size() - 1;
    values[option.id] = value;
    // With confirmation the temporary value starts equal to the real one.
    if (requires_confirmation) {
        temp_values[option.id] = std::move(value);
    }
}

void Config::add_enum_option(const std::string& option_id, const std::string& option_name,
                             const std::string& description, const std::vector<ConfigOptionEnumOption>& choices,
                             uint32_t default_value, bool hidden) {
    // add_option takes the same lock again on this thread, as do other nested calls in this class,
    // so store_lock must allow being taken repeatedly by its holder.
    const StoreGuard guard(store_lock);
    add_option(ConfigOption{option_id, option_name, description, hidden, ConfigOptionType::Enum,
                            ConfigOptionEnum{choices, default_value}});
}

void Config::add_number_option(const std::string& option_id, const std::string& option_name,
                               const std::string& description, double min, double max, double step,
                               int32_t precision, bool percent, double default_value, bool hidden) {
    const StoreGuard guard(store_lock);
    add_option(ConfigOption{option_id, option_name, description, hidden, ConfigOptionType::Number,
                            ConfigOptionNumber{min, max, step, precision, percent, default_value}});
}

// A number option from 0 to 100 in steps of 1 with no decimals. The default is on that scale too:
// half is 50.0, not 0.5.
void Config::add_percent_option(const std::string& option_id, const std::string& option_name,
                                const std::string& description, double default_value, bool hidden) {
    const StoreGuard guard(store_lock);
    add_number_option(option_id, option_name, description, 0.0, 100.0, 1.0, 0, true, default_value, hidden);
}

void Config::add_string_option(const std::string& option_id, const std::string& option_name,
                               const std::string& description, const std::string& default_value, bool hidden) {
    const StoreGuard guard(store_lock);
    add_option(ConfigOption{option_id, option_name, description, hidden, ConfigOptionType::String,
                            ConfigOptionString{default_value}});
}

void Config::add_bool_option(const std::string& option_id, const std::string& option_name,
                             const std::string& description, bool default_value, bool hidden) {
    const StoreGuard guard(store_lock);
    add_option(ConfigOption{option_id, option_name, description, hidden, ConfigOptionType::Bool,
                            ConfigOptionBool{default_value}});
}

// The reference points into the schema itself and outlives the lock taken here. Don't keep it
// across a later add_option, which may move the options; copy_config_schema gives a copy that
// stays as it is.
const ConfigOption& Config::get_option(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    auto it = schema.options_by_id.find(option_id);
    if (it == schema.options_by_id.end()) {
        throw std::out_of_range("Option ID not found: " + option_id);
    }
    return schema.options[it->second];
}

const ConfigOption& Config::get_option_by_index(size_t index) const {
    const StoreGuard guard(store_lock);
    if (index >= schema.options.size()) {
        throw std::out_of_range("Option index out of range: " + std::to_string(index));
    }
    return schema.options[index];
}

bool Config::has_option(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    return schema.options_by_id.count(option_id) != 0;
}

// Takes no lock, so the caller must hold store_lock. On an unknown id, index is left untouched.
bool Config::index_of(const std::string& option_id, size_t& index) const {
    auto it = schema.options_by_id.find(option_id);
    if (it == schema.options_by_id.end()) {
        return false;
    }
    index = it->second;
    return true;
}

// False for an entry whose id a later one took over: with "volume" added at index 0 and again at
// 3, owns_id(0) is false and owns_id(3) true. The index must be in range, and the caller must hold
// the lock.
bool Config::owns_id(size_t index) const {
    auto it = schema.options_by_id.find(schema.options[index].id);
    return it != schema.options_by_id.end() && it->second == index;
}

// Ids are turned into indices right here, so both options must be added before the dependency; if
// either is unknown, nothing is recorded. Recording doesn't evaluate anything, so no option
// changes its state yet.
void Config::add_dependency(OptionDependencyTable& table, const std::string& dependent_id,
                            const std::string& source_id, const std::vector<ConfigValue>& trigger_values) {
    size_t dependent = 0;
    size_t source = 0;
    if (index_of(dependent_id, dependent) && index_of(source_id, source)) {
        table.add_dependency(dependent, source, trigger_values);
    }
}

void Config::add_option_disable_dependency(const std::string& dependent_id, const std::string& source_id,
                                           const std::vector<ConfigValue>& trigger_values) {
    const StoreGuard guard(store_lock);
    add_dependency(schema.disable_dependencies, dependent_id, source_id, trigger_values);
}

void Config::add_option_hidden_dependency(const std::string& dependent_id, const std::string& source_id,
                                          const std::vector<ConfigValue>& trigger_values) {
    const StoreGuard guard(store_lock);
    add_dependency(schema.hidden_dependencies, dependent_id, source_id, trigger_values);
}

void Config::set_option_disabled(size_t index, bool disabled) {
    const StoreGuard guard(store_lock);
    // The range check keeps unknown indices out of the set, since is_option_disabled reports those
    // as enabled. Comparing with the current state means a repeated call queues no redraw.
    if (index < schema.options.size() && is_option_disabled(index) != disabled) {
        set_membership(disabled_options, index, disabled);
        queue_option_update(index, ConfigOptionUpdateType::Disabled);
    }
}

void Config::set_option_disabled(const std::string& option_id, bool disabled) {
    const StoreGuard guard(store_lock);
    if (size_t index = 0; index_of(option_id, index)) {
        set_option_disabled(index, disabled);
    }
}

bool Config::is_option_disabled(size_t index) const {
    const StoreGuard guard(store_lock);
    return disabled_options.count(index) != 0;
}

void Config::set_option_hidden(size_t index, bool hidden) {
    const StoreGuard guard(store_lock);
    // An option hidden by its own definition is skipped: is_option_hidden stays true for it
    // whatever the set holds, so showing it would queue an update each time without any effect.
    if (index < schema.options.size() && !schema.options[index].hidden && is_option_hidden(index) != hidden) {
        set_membership(hidden_options, index, hidden);
        queue_option_update(index, ConfigOptionUpdateType::Hidden);
    }
}

void Config::set_option_hidden(const std::string& option_id, bool hidden) {
    const StoreGuard guard(store_lock);
    if (size_t index = 0; index_of(option_id, index)) {
        set_option_hidden(index, hidden);
    }
}

// Hidden either by definition or at run time through set_option_hidden. An index out of range
// counts as not hidden.
bool Config::is_option_hidden(size_t index) const {
    const StoreGuard guard(store_lock);
    if (index >= schema.options.size()) {
        return false;
    }
    return schema.options[index].hidden || hidden_options.count(index) != 0;
}

// The reason is kept apart from the disabled state, so it can be set before the option is disabled
// and survives enabling it. An update is queued even when the text is the same.
void Config::set_option_disabled_reason(const std::string& option_id, const std::string& reason) {
    const StoreGuard guard(store_lock);
    if (size_t index = 0; index_of(option_id, index)) {
        disabled_reasons[index] = reason;
        queue_option_update(index, ConfigOptionUpdateType::DisabledReason);
    }
}

std::string Config::get_option_disabled_reason(size_t index) const {
    const StoreGuard guard(store_lock);
    auto it = disabled_reasons.find(index);
    return it == disabled_reasons.end() ? std::string() : it->second;
}

void Config::set_enum_option_value_disabled(const std::string& option_id, uint32_t value, bool disabled) {
    const StoreGuard guard(store_lock);
    if (size_t index = 0; index_of(option_id, index)) {
        // Indexing creates an empty set on first use, even when enabling; the query below treats
        // that like no entry, as nothing is disabled.
        set_membership(disabled_enum_values[index], value, disabled);
        queue_option_update(index, ConfigOptionUpdateType::EnumDisabled);
    }
}

bool Config::is_enum_option_value_disabled(size_t index, uint32_t value) const {
    const StoreGuard guard(store_lock);
    auto it = disabled_enum_values.find(index);
    return it != disabled_enum_values.end() && it->second.count(value) != 0;
}

void Config::set_option_description(const std::string& option_id, const std::string& description) {
    const StoreGuard guard(store_lock);
    if (size_t index = 0; index_of(option_id, index)) {
        schema.options[index].description = description;
        queue_option_update(index, ConfigOptionUpdateType::Description);
    }
}

// Keeps one entry per option, in the order of their first change, and appends the types without
// merging repeats. Disabled on 2, Hidden on 5, then Disabled on 2 leaves 2 with two Disabled
// entries, followed by 5 with Hidden.
void Config::queue_option_update(size_t index, ConfigOptionUpdateType type) {
    const StoreGuard guard(store_lock);
    for (ConfigOptionUpdate& update : pending_updates) {
        if (update.option_index == index) {
            update.types.push_back(type);
            return;
        }
    }
    pending_updates.push_back(ConfigOptionUpdate{index, {type}});
}

std::vector<ConfigOptionUpdate> Config::get_option_updates() const {
    const StoreGuard guard(store_lock);
    return pending_updates;
}

void Config::clear_option_updates() {
    const StoreGuard guard(store_lock);
    pending_updates.clear();
}

// Reads and empties the queue under one lock. With get_option_updates followed by
// clear_option_updates, an update queued between the two calls would be dropped unseen.
std::vector<ConfigOptionUpdate> Config::take_option_updates() {
    const StoreGuard guard(store_lock);
    std::vector<ConfigOptionUpdate> updates;
    updates.swap(pending_updates);
    return updates;
}

ConfigSchema Config::copy_config_schema() const {
    const StoreGuard guard(store_lock);
    return schema;
}

// An unknown id gives an empty string, the same as an option with an empty description; has_option
// tells them apart.
std::string Config::get_option_description(const std::string& option_id) const {
    const StoreGuard guard(store_lock);
    size_t index = 0;
    return index_of(option_id, index) ? schema.options[index].description : std::string();
}

bool Config::has_pending_changes() const {
    const StoreGuard guard(store_lock);
    return !modified_options.empty();
}

// Only stores the callback, replacing the previous one; it is not called here, even if a load has
// already taken place.
void Config::set_load_callback(ConfigCallback callback) {
    const StoreGuard guard(store_lock);
    load_callback = std::move(callback);
}

void Config::set_save_callback(ConfigCallback callback) {
    const StoreGuard guard(store_lock);
    save_callback = std::move(callback);
}

}  // namespace zrv::config
