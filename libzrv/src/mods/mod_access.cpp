#include "zrv/mods/mods.h"

#include <cstdio>

namespace zrv::mods {
namespace {

// Runs one mod-context operation under the mod-context lock.
template <typename F>
auto locked(F&& f) {
    std::lock_guard lock(mod_context_mutex());
    return f(mod_context());
}

}  // namespace

std::mutex& mod_context_mutex() {
    static std::mutex m;
    return m;
}

ModContext& mod_context() {
    static ModContext context;
    return context;
}

void register_game(const std::string& mod_game_id) {
    locked([&](ModContext& c) { c.register_game(mod_game_id); });
}
ModContentTypeId register_content_type(const ModContentType& type) {
    return locked([&](ModContext& c) { return c.register_content_type(type); });
}
bool register_container_type(const std::string& extension, const std::vector<ModContentTypeId>& content_types,
                             bool requires_manifest) {
    return locked([&](ModContext& c) { return c.register_container_type(extension, content_types, requires_manifest); });
}
void register_embedded_mod(const std::string& mod_id, std::span<const uint8_t> data) {
    locked([&](ModContext& c) { c.register_embedded_mod(mod_id, data); });
}
void register_unsupported_mod(const std::string& mod_id, UnsupportedModReason reason, const Version& version) {
    locked([&](ModContext& c) { c.register_unsupported_mod(mod_id, reason, version); });
}
Version get_unsupported_mod_version(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_unsupported_mod_version(mod_id); });
}
void clear_mods() {
    locked([](ModContext& c) { c.clear_mods(); });
}
void finish_config_saves() {
    // Not under the context's lock: the saving thread's last writes may wait for a file's lock.
    mod_context().finish_config_saves();
}
std::vector<std::string> scan_mods() {
    std::vector<std::string> unread;
    const std::vector<ModOpenErrorDetails> failures = locked([&](ModContext& c) {
        std::vector<ModOpenErrorDetails> found = c.scan_mod_folder(get_mods_folder_path());
        c.load_mods_config();
        unread = c.unread_files();
        return found;
    });
    for (const ModOpenErrorDetails& f : failures) {
        std::printf("Error opening mod %s: %s (%s)\n", f.mod_path.string().c_str(), error_to_string(f.error).c_str(),
                    f.error_param.c_str());
    }
    return unread;
}
void enable_mod(const std::string& mod_id, bool enabled) {
    locked([&](ModContext& c) { c.enable_mod(mod_id, enabled, true); });
}
size_t get_mod_count(const std::string& mod_game_id, bool include_disabled) {
    return locked([&](ModContext& c) { return c.count_game_mode_mods(mod_game_id, include_disabled); });
}
std::vector<ModDetails> get_all_mod_details(const std::string& mod_game_id) {
    return locked([&](ModContext& c) { return c.get_all_mod_details(mod_game_id); });
}
std::pair<ModDetails, bool> get_mod_details(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_details(mod_id); });
}
std::string get_latest_game_mode_id() {
    return locked([](ModContext& c) { return c.get_latest_game_mode_id(); });
}
config::Config* get_mod_config(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_config(mod_id); });
}
config::ConfigSchema get_mod_config_schema(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_config_schema(mod_id); });
}
config::ConfigValue get_mod_config_value(size_t mod_index, const std::string& option_id) {
    return locked([&](ModContext& c) { return c.get_mod_config_value(mod_index, option_id); });
}
void set_mod_config_value(const std::string& mod_id, const std::string& option_id, const config::ConfigValue& value) {
    locked([&](ModContext& c) { c.set_mod_config_value(mod_id, option_id, value); });
}
uint32_t get_unsupported_mod_reason(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_unsupported_mod_reason(mod_id); });
}
std::string get_mod_display_name(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_display_name(mod_index); });
}
std::filesystem::path get_mod_file_path(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_file_path(mod_id); });
}
std::string get_mod_id(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_id(mod_index); });
}
std::string get_mod_id_from_filename(const std::filesystem::path& filename) {
    return locked([&](ModContext& c) { return c.get_mod_id_from_filename(filename); });
}
std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index) {
    return locked([&](ModContext& c) { return c.get_mod_import_info(mod_index, import_index); });
}
int64_t get_mod_order_index(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_order_index(mod_id); });
}
std::filesystem::path get_mod_file_path_by_index(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_file_path_by_index(mod_index); });
}
std::vector<char> get_mod_thumbnail(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.get_mod_thumbnail(mod_id); });
}
Version get_mod_version(size_t mod_index) {
    return locked([&](ModContext& c) { return c.get_mod_version(mod_index); });
}
DependencyStatus is_dependency_met(size_t mod_index, const std::string& dependency_id) {
    return locked([&](ModContext& c) { return c.is_dependency_met(mod_index, dependency_id); });
}
bool is_mod_auto_enabled(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.is_mod_auto_enabled(mod_id); });
}
bool is_mod_version_unsupported(const std::string& mod_id, const Version& version) {
    return locked([&](ModContext& c) { return c.is_mod_version_unsupported(mod_id, version); });
}
bool is_mod_enabled(const std::string& mod_id) {
    return locked([&](ModContext& c) { return c.is_mod_enabled(mod_id); });
}
void set_latest_game_mode_id(const std::string& game_mode_id) {
    locked([&](ModContext& c) { c.set_latest_game_mode_id(game_mode_id); });
}
void set_mod_order(const std::string& game_mode_id, const std::string& mod_id, size_t index) {
    locked([&](ModContext& c) { c.set_mod_order(game_mode_id, mod_id, index); });
}

std::filesystem::path get_mods_folder_path() {
    return get_app_folder_path() / "mods";
}

std::string get_mod_error_text(uint32_t reason) {
    switch (reason) {
        case 1: return "This mod has already been integrated into the game";
        case 2: return "This version of the mod is known to cause issues. Please update it";
        case 3: return "This mod is known to cause issues. Please uninstall it";
        default: return "Reason is unknown";
    }
}

}  // namespace zrv::mods
