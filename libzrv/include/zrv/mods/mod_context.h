#pragma once
// The mod system's state: the opened mod packages, their order, the
// registered content, container and game types, and the queries the rest of
// the program reaches through the runtime's locked access functions.
// Which mods are enabled and their order live in "mods.json"; each mod's
// settings in its own file. Both are written by one saving thread a second
// after the last change of a burst.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <array>
#include <memory>
#include <optional>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "mips_recomp/context.h"
#include "mips_recomp/live_generator.h"
#include "zrv/config/config.h"
#include "zrv/game.h"
#include "zrv/mods/manifest.h"
#include "zrv/mods/mod_code.h"
#include "zrv/mods/mod_errors.h"
#include "zrv/overlays.h"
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

    // What loading fills (kept until the next load replaces it).
    std::unique_ptr<MipsRecomp::Context> recompiler_context = std::make_unique<MipsRecomp::Context>();
    std::unique_ptr<ModCodeHandle> code_handle;
    std::vector<uint32_t> section_load_addresses;
    std::unordered_map<std::string, size_t> exports_by_name;  // function index
    std::unordered_map<std::string, size_t> events_by_name;   // position among the mod's events
    std::unordered_map<std::string, zrv_func_t*> native_exports_by_name;
    std::vector<std::unique_ptr<DynamicLibrary>> loaded_native_libraries;

    // The mod's exported function of that name: its own code first, then
    // its native libraries.
    bool get_export_function(const std::string& name, GenericFunction& out) const;
    // The event's global index: its position plus the code's base index.
    bool get_global_event_index(const std::string& name, size_t& out) const;
};

// One hooked game function to recompile.
struct RegeneratedHook {
    uint32_t section_rom = 0;
    uint32_t function_vram = 0;
    bool at_return = false;
    size_t slot = 0;
};

// What recompiling hooked game functions gathers from the game's tables.
struct RegenerationInfo {
    struct Section {
        uint32_t rom_addr = 0;
        uint32_t ram_addr = 0;
        uint16_t game_section = 0;
        size_t first_function = 0;
        size_t first_reloc = 0;
        bool has_relocs = false;
        std::optional<uint32_t> extra;
    };
    struct Function {
        uint32_t offset = 0;
        uint32_t size = 0;
    };
    struct Reloc {
        uint32_t offset = 0;
        uint16_t target_section = 0;
        uint32_t target_offset = 0;
        uint8_t type = 0;
    };
    struct PatchHook {
        uint16_t patch_section = 0;
        size_t patch_function = 0;
        HookDefinition definition;
        size_t slot = 0;
    };
    std::vector<Section> sections;
    std::vector<Function> functions;
    std::vector<Reloc> relocations;
    std::vector<zrv_func_t*> redirected;  // one per function
    std::unordered_map<size_t, size_t> start_hooks;
    std::unordered_map<size_t, size_t> return_hooks;
    std::vector<PatchHook> patch_hooks;
};

using PatchFunctionMap = std::unordered_map<zrv_func_t*, std::pair<uint16_t, size_t>>;

// Gathers the hooked functions (sorted by section ROM address, then
// function address) from the game's section tables, or from the program's
// patch sections. Good, or the failure with the hooked place.
CodeModLoadError gather_regeneration_info(const std::vector<RegeneratedHook>& hooks,
                                          const std::map<uint32_t, uint16_t>& section_map,
                                          const PatchFunctionMap& patch_functions, bool patch_sections,
                                          std::span<const uint8_t> image, RegenerationInfo& info,
                                          const RegeneratedHook*& failed);
// By section ROM address, then function address (the order gathering needs).
void sort_regenerated_hooks(std::vector<RegeneratedHook>& hooks);
MipsRecomp::Context build_regenerated_context(const RegenerationInfo& info, std::span<const uint8_t> image);
// Null when the code can't be recompiled or its calls into the game can't
// be bound. The hooked functions are not redirected yet.
std::unique_ptr<LiveRecompilerCodeHandle> create_regenerated_code_handle(const RegenerationInfo& info,
                                                                         std::span<const uint8_t> image);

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
// is taken as empty. A file that can't be opened for a passing cause also
// gives false, and passing (when given) names it and the cause.
bool read_mods_json(const std::filesystem::path& path, std::string& latest_game_mode,
                    std::unordered_set<std::string>& enabled, std::vector<std::string>& order,
                    std::string* passing = nullptr);
bool write_mods_json(const std::filesystem::path& path, const std::string& latest_game_mode,
                     const std::unordered_set<std::string>& enabled, const std::vector<std::string>& order);
// Makes the saves of "mods.json" known to a program that writes their
// journals (config::register_journal_kind); its saves do it themselves.
void register_mods_journal();
// The document write_mods_json writes; the enabled mods sorted.
nlohmann::json mods_json_document(const std::string& latest_game_mode, const std::unordered_set<std::string>& enabled,
                                  const std::vector<std::string>& order);
// Writes document over the file as it stands, under its lock: what differs
// from base (what this program last read or wrote) goes over the file's,
// the rest keeps another program's saves. Each enabled mod is a change of
// its own, the order one change; only mods that document lists in its order
// (those opened here) are written. A file that can't be read, or a base
// that is not a document (null), gives the file document; one that can't be
// opened for a passing cause is not written.
bool write_mods_json_changes(const std::filesystem::path& path, const nlohmann::json& base,
                             const nlohmann::json& document);

class ModContext {
public:
    ModContext();
    // Ends the saving thread once it has written what is pending.
    ~ModContext();
    // The same at the program's end, before the end's saves; a change made
    // after it is written at once, on its caller's thread.
    void finish_config_saves();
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
    // Files the last scan found but couldn't open for a passing cause (out
    // of descriptors or memory), each as "path: cause": the mods folder,
    // packages, their manifests and settings files, "mods.json". What was
    // opened is then not the whole of the user's mods, and "mods.json" is
    // not saved until a scan opens them all.
    const std::vector<std::string>& unread_files() const { return unread_files_; }
    void note_unread(const std::string& file_and_cause);
    // Checks, patches, places, links and hooks the enabled mods of the game;
    // one record per failure, after which nothing of the load is left.
    std::vector<ModLoadErrorDetails> load_mods(const GameEntry& game, const std::string& game_mode_id,
                                               uint8_t* rdram, int32_t load_address, uint32_t& ram_used);
    ModLoadError load_mod(ModHandle& mod, std::string& error_param);
    void check_dependencies(ModHandle& mod, std::vector<std::pair<ModLoadError, std::string>>& errors);
    CodeModLoadError load_mod_code(uint8_t* rdram, const std::unordered_map<uint32_t, uint16_t>& section_map,
                                   ModHandle& mod, int32_t load_address, bool hooks_available, uint32_t& ram_used);
    // A library that doesn't serve leaves why in `reason`, when given.
    CodeModLoadError create_mod_code_handles(uint8_t* rdram, ModHandle& mod, uint32_t base_event_index,
                                             std::string& error_param, std::string* reason = nullptr);
    CodeModLoadError resolve_mod_code(ModHandle& mod, size_t mod_index, const PatchFunctionMap& patch_functions,
                                      std::string& error_param);
    std::vector<ModLoadErrorDetails> regenerate_hooked_functions(std::vector<RegeneratedHook> hooks,
                                                                 const std::map<uint32_t, uint16_t>& section_map,
                                                                 const PatchFunctionMap& patch_functions,
                                                                 std::span<const uint8_t> rom);
    // Puts back every overwritten game function, then drops what the load
    // made; code is released only once no game function jumps into it.
    void unload_mods();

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
    size_t hook_slot_count() const { return hook_slots_.size(); }
    bool has_regenerated_code() const { return regenerated_code_handle_ != nullptr; }
    size_t patched_function_count() const { return patched_functions_.size(); }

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
    // Writes the settings files of the mods and, when due, mods.json, as the
    // saving thread does after a burst. Without the locks.
    void write_config_changes(const std::set<std::string>& mod_ids, bool mods_json_due);
    // Once the saving thread has ended, what was queued, on this thread.
    // Under mod_config_end_lock_.
    void write_queued_changes();
    // Declared before a sender's locks: once it has let them go, what it
    // queued is written if the saving thread has ended.
    struct WrittenIfEnded {
        ModContext& context;
        ~WrittenIfEnded();
    };
    // The mods.json document for the state held now; under mod_lock_.
    nlohmann::json current_mods_json() const;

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
    size_t num_events_ = 0;
    std::unordered_map<HookDefinition, size_t> hook_slots_;
    std::vector<bool> processed_hook_slots_;
    std::vector<std::unique_ptr<MipsRecomp::ShimFunction>> shim_functions_;
    // Overwritten game functions: their first bytes as they were, and the
    // replacing mod (empty for redirects to recompiled game code).
    struct PatchedFunction {
        std::array<uint8_t, kPatchedBytes> original;
        std::string mod_id;
    };
    std::unordered_map<zrv_func_t*, PatchedFunction> patched_functions_;
    std::unique_ptr<ModCodeHandle> regenerated_code_handle_;
    std::unique_ptr<ModCodeHandle> regenerated_patch_code_handle_;
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::string latest_game_mode_id_;
    // mods.json as this program last read or wrote it (mods_json_document).
    nlohmann::json mods_json_base_;
    std::vector<std::string> unread_files_;
    int64_t active_game_index_ = -1;
    // Guards the option values of all settings stores against the saving
    // thread; taken inside mod_lock_ when both are held.
    mutable std::mutex mod_config_lock_;
    moodycamel::BlockingConcurrentQueue<ModConfigQueue> mod_config_queue_{192};
    std::thread mod_config_thread_;
    std::mutex mod_config_end_lock_;
    // Set under mod_lock_ and mod_config_lock_, which the senders queue
    // under: a message queued before it is the end's to write, one queued
    // after it its sender's.
    std::atomic<bool> config_saves_ended_{false};

    // Saves the function's first bytes under the mod id and writes the jump.
    bool redirect_function(zrv_func_t* target, GenericFunction to, const std::string& mod_id);
    CodeModLoadError load_native_library(ModHandle& mod, const NativeLibraryManifest& entry,
                                         std::string& error_param, std::string& reason);

    friend void on_code_mod_enabled(ModContext& context, ModHandle& mod);
};

// The enable callback of "mod_syms.bin": a mod being loaded whose package
// holds code goes on the list of code to load.
void on_code_mod_enabled(ModContext& context, ModHandle& mod);

}  // namespace zrv::mods
