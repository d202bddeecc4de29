#pragma once
// The mod system's state: the opened mod packages, their order, the
// registered content, container and game types, and the queries the rest of
// the program reaches through the runtime's locked access functions.
// Which mods are enabled and their order live in "mods.json"; each mod's
// settings in its own file. Both are written by one saving thread a second
// after the last change of a burst.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "zrv/config/config.h"
#include "zrv/game.h"
#include "zrv/mods/manifest.h"
#include "zrv/mods/mod_errors.h"
#include "zrv/runtime.h"

namespace zrv::mods {

struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    Version version;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;
    bool runtime_toggleable = false;
    bool enabled_by_default = false;
    bool custom_gamemode = false;
};

class ModContext;
struct ModHandle;

using ModContentTypeId = size_t;

// A kind of file a package may hold ("mod_syms.bin", "patch.bps").
struct ModContentType {
    std::string content_filename;
    bool allow_runtime_toggle = false;
    std::function<void(ModContext&, ModHandle&)> on_enabled;
    std::function<void(ModContext&, ModHandle&)> on_disabled;
    std::function<void(ModContext&)> on_reordered;
};

// A package file extension; no content types listed means all of them.
struct ModContainerType {
    std::vector<ModContentTypeId> supported_content_types;
    bool requires_manifest = true;
};

enum class UnsupportedModReason : uint32_t { None = 0, Integrated = 1, KnownBadVersion = 2, KnownBadMod = 3 };

struct UnsupportedModEntry {
    UnsupportedModReason reason = UnsupportedModReason::None;
    Version version{-1, -1, -1, ""};  // -1.-1.-1: every version
};

// One opened mod. Moved, never copied.
struct ModHandle {
    ModManifest manifest;
    config::Config config;
    std::vector<ModContentTypeId> mod_content_types;
    std::vector<char> thumbnail;
    std::vector<size_t> game_indices;
    bool runtime_toggleable = true;
};

enum class DependencyStatus : int {
    Met = 0,
    NotDeclared = 1,
    NotLoaded = 2,
    VersionTooOld = 3,
};

// Messages to the saving thread.
struct ModConfigQueueSaveMod {
    std::string mod_id;
};
struct ModConfigQueueSave {};
struct ModConfigQueueEnd {};
struct ModConfigSetLatestGamemode {};
using ModConfigQueue = std::variant<ModConfigQueueSaveMod, ModConfigQueueSave, ModConfigQueueEnd, ModConfigSetLatestGamemode>;

// "mods.json": missing, unreadable or not JSON (and the same for its ".bak")
// gives false and changes nothing. A list with an element of the wrong type
// is taken as empty.
bool read_mods_json(const std::filesystem::path& path, std::string& latest_game_mode,
                    std::unordered_set<std::string>& enabled, std::vector<std::string>& order);
bool write_mods_json(const std::filesystem::path& path, const std::string& latest_game_mode,
                     const std::unordered_set<std::string>& enabled, const std::vector<std::string>& order);

class ModContext {
public:
    ModContext();
    // Ends the saving thread once it has written what is pending.
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    // Registration.
    ModContentTypeId register_content_type(const ModContentType& type);
    // False for an unknown content type id, an extension holding a "." or
    // one already registered.
    bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                                 bool requires_manifest);
    void register_game(const std::string& mod_game_id);
    // The bytes (a zip package) must live as long as the program.
    void register_embedded_mod(const std::string& mod_id, std::span<const uint8_t> data);
    void register_unsupported_mod(const std::string& mod_id, UnsupportedModReason reason, const Version& version);

    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);

    // Forgets every opened mod and opens the packages of the folder (sorted
    // by file name, so the order does not depend on the file system), then
    // the embedded mods no package supplied. One record per failure.
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& folder);
    ModOpenError open_mod_from_path(const std::filesystem::path& path, std::string& error_param,
                                    const std::vector<ModContentTypeId>& supported, bool requires_manifest);
    ModOpenError open_mod_from_memory(std::span<const uint8_t> data, std::string& error_param,
                                      const std::vector<ModContentTypeId>& supported, bool requires_manifest);
    ModOpenError open_mod_from_file_handle(ModManifest& manifest, std::string& error_param,
                                           const std::vector<ModContentTypeId>& supported, bool requires_manifest);
    void add_opened_mod(ModManifest&& manifest, config::Config&& config, std::vector<size_t>&& game_indices,
                        std::vector<ModContentTypeId>&& content_types, std::vector<char>&& thumbnail);
    void clear_mods();
    void rebuild_mod_order_lookup();

    void load_mods_config();
    std::vector<ModLoadErrorDetails> load_mods(const GameEntry& game, const std::string& game_mode_id,
                                               uint8_t* rdram, int32_t load_address, uint32_t& ram_used);

    void enable_mod(const std::string& mod_id, bool enabled, bool trigger_save);
    size_t count_game_mode_mods(const std::string& mod_game_id, bool include_disabled) const;
    std::vector<ModDetails> get_all_mod_details(const std::string& mod_game_id) const;
    std::pair<ModDetails, bool> get_mod_details(const std::string& mod_id) const;
    std::string get_latest_game_mode_id() const;
    config::Config* get_mod_config(const std::string& mod_id);
    config::ConfigSchema get_mod_config_schema(const std::string& mod_id) const;
    config::ConfigValue get_mod_config_value(size_t mod_index, const std::string& option_id) const;
    config::ConfigValue get_mod_config_value_by_id(const std::string& mod_id, const std::string& option_id) const;
    void set_mod_config_value(const std::string& mod_id, const std::string& option_id, const config::ConfigValue& value);
    void set_mod_config_value_by_index(size_t mod_index, const std::string& option_id,
                                       const config::ConfigValue& value);
    uint32_t get_unsupported_mod_reason(const std::string& mod_id) const;
    Version get_unsupported_mod_version(const std::string& mod_id) const;
    std::string get_mod_display_name(size_t mod_index) const;
    std::filesystem::path get_mod_file_path(const std::string& mod_id) const;
    std::string get_mod_id(size_t mod_index) const;
    std::string get_mod_id_from_filename(const std::filesystem::path& filename) const;
    std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index) const;
    int64_t get_mod_order_index(const std::string& mod_id) const;
    size_t get_mod_order_index_at(size_t mod_index) const;
    std::filesystem::path get_mod_file_path_by_index(size_t mod_index) const;
    std::vector<char> get_mod_thumbnail(const std::string& mod_id) const;
    Version get_mod_version(size_t mod_index) const;
    DependencyStatus is_dependency_met(size_t mod_index, const std::string& dependency_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    bool is_mod_version_unsupported(const std::string& mod_id, const Version& version) const;
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_content_runtime_toggleable(ModContentTypeId id) const;
    void set_latest_game_mode_id(const std::string& game_mode_id);
    void set_mod_order(const std::string& game_mode_id, const std::string& mod_id, size_t index);

    // For tests and the tools.
    const std::vector<ModContentType>& content_types() const { return content_types_; }
    const std::unordered_map<std::string, ModContainerType>& container_types() const { return container_types_; }
    size_t opened_mod_count() const { return opened_mods_.size(); }
    const ModHandle& opened_mod(size_t index) const { return opened_mods_.at(index); }

    // The game index mods are loaded for, -1 while none are.
    int64_t active_game_index() const { return active_game_index_; }
    void set_active_game_index(int64_t index) { active_game_index_ = index; }

    ModContentTypeId code_content_type_id = 0;
    ModContentTypeId bps_patch_content_type_id = 0;

private:
    bool passes_game_filter(const ModHandle& mod, int64_t game_index) const;
    int64_t game_index_of(const std::string& mod_game_id) const;
    ModDetails details_of(const ModHandle& mod) const;
    void call_content_callbacks(ModHandle& mod, bool enabled);
    // The dependency walk from one enabled mod into `into`; calls the enable
    // callbacks of newly added opened mods when asked.
    void auto_enable_dependencies(const std::string& mod_id, std::unordered_set<std::string>& into, bool callbacks);
    void queue_message(ModConfigQueue&& message);
    void mod_config_saving_thread();

    std::vector<ModContentType> content_types_;
    std::unordered_map<std::string, ModContainerType> container_types_;
    std::unordered_map<std::string, size_t> mod_game_indices_;
    std::map<std::string, std::span<const uint8_t>> embedded_mods_;
    std::vector<ModHandle> opened_mods_;
    std::unordered_map<std::string, size_t> opened_mods_by_id_;
    std::map<std::filesystem::path, size_t> opened_mods_by_filename_;
    std::vector<size_t> mod_order_;
    std::vector<size_t> mod_order_lookup_;
    mutable std::mutex mod_lock_;
    std::unordered_set<std::string> opened_mod_ids_;
    std::unordered_set<std::string> enabled_mods_;
    std::unordered_set<std::string> auto_enabled_mods_;
    std::unordered_map<std::string, UnsupportedModEntry> unsupported_mods_;
    std::unordered_map<std::string, size_t> loaded_mods_by_id_;
    std::vector<size_t> loaded_code_mods_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::string latest_game_mode_id_;
    int64_t active_game_index_ = -1;
    // Guards the option values of all settings stores against the saving
    // thread; taken inside mod_lock_ when both are held.
    mutable std::mutex mod_config_lock_;
    moodycamel::BlockingConcurrentQueue<ModConfigQueue> mod_config_queue_{192};
    std::thread mod_config_thread_;

    friend void on_code_mod_enabled(ModContext& context, ModHandle& mod);
};

// The enable callback of "mod_syms.bin": a mod being loaded whose package
// holds code goes on the list of code to load.
void on_code_mod_enabled(ModContext& context, ModHandle& mod);

}  // namespace zrv::mods
