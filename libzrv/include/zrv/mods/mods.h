#pragma once
// The runtime's access to the mod context: each call takes the mod-context
// lock, forwards to the context and returns a copy of the result.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "zrv/mods/mod_context.h"

namespace zrv::mods {

// The lock and the context; only for the runtime's own start-up and game
// start, which hold the lock across long operations.
std::mutex& mod_context_mutex();
ModContext& mod_context();

void register_game(const std::string& mod_game_id);
// Registrations the program itself does not make; offered for completeness.
ModContentTypeId register_content_type(const ModContentType& type);
bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest);
void register_embedded_mod(const std::string& mod_id, std::span<const uint8_t> data);
void register_unsupported_mod(const std::string& mod_id, UnsupportedModReason reason, const Version& version);
Version get_unsupported_mod_version(const std::string& mod_id);
void clear_mods();
// At the program's end: writes the mods' state and settings changed within
// the last second and ends their saving thread.
void finish_config_saves();
// Opens the packages now in the mods folder and applies the stored state;
// prints a line for each package that failed to open. Returns the files it
// found but couldn't open for a passing cause ("path: cause"; the folder,
// packages, their settings, "mods.json"): then what is open is not all the
// user has.
std::vector<std::string> scan_mods();
void enable_mod(const std::string& mod_id, bool enabled);
size_t get_mod_count(const std::string& mod_game_id, bool include_disabled);
std::vector<ModDetails> get_all_mod_details(const std::string& mod_game_id);
std::pair<ModDetails, bool> get_mod_details(const std::string& mod_id);
std::string get_latest_game_mode_id();
// A pointer into the mod context (the mod's settings store), or null.
config::Config* get_mod_config(const std::string& mod_id);
config::ConfigSchema get_mod_config_schema(const std::string& mod_id);
config::ConfigValue get_mod_config_value(size_t mod_index, const std::string& option_id);
void set_mod_config_value(const std::string& mod_id, const std::string& option_id, const config::ConfigValue& value);
uint32_t get_unsupported_mod_reason(const std::string& mod_id);
std::string get_mod_display_name(size_t mod_index);
std::filesystem::path get_mod_file_path(const std::string& mod_id);
std::string get_mod_id(size_t mod_index);
std::string get_mod_id_from_filename(const std::filesystem::path& filename);
std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index);
int64_t get_mod_order_index(const std::string& mod_id);
std::filesystem::path get_mod_file_path_by_index(size_t mod_index);
std::vector<char> get_mod_thumbnail(const std::string& mod_id);
Version get_mod_version(size_t mod_index);
DependencyStatus is_dependency_met(size_t mod_index, const std::string& dependency_id);
bool is_mod_auto_enabled(const std::string& mod_id);
bool is_mod_version_unsupported(const std::string& mod_id, const Version& version);
bool is_mod_enabled(const std::string& mod_id);
void set_latest_game_mode_id(const std::string& game_mode_id);
void set_mod_order(const std::string& game_mode_id, const std::string& mod_id, size_t index);

// Without the lock.
std::filesystem::path get_mods_folder_path();
std::string get_mod_error_text(uint32_t reason);

}  // namespace zrv::mods
