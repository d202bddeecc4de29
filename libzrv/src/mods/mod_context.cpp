#include "zrv/mods/mod_context.h"

#include <algorithm>

namespace zrv::mods {

void ModContext::set_mods_config_path(const std::filesystem::path& path) {
    mods_config_path_ = path;
}

void ModContext::set_mod_config_directory(const std::filesystem::path& path) {
    mod_config_directory_ = path;
}

std::vector<ModOpenErrorDetails> ModContext::scan_mod_folder(const std::filesystem::path&) {
    return {};
}

void ModContext::load_mods_config() {}

void ModContext::register_game(const std::string& mod_game_id) {
    if (std::find(game_ids_.begin(), game_ids_.end(), mod_game_id) == game_ids_.end()) {
        game_ids_.push_back(mod_game_id);
    }
}

std::vector<ModLoadErrorDetails> ModContext::load_mods(const GameEntry&, const std::string&, uint8_t*, int32_t,
                                                       uint32_t&) {
    return {};
}

void ModContext::clear_mods() {}
void ModContext::enable_mod(const std::string&, bool, bool) {}
size_t ModContext::count_game_mode_mods(const std::string&, bool) const { return 0; }
std::vector<ModDetails> ModContext::get_all_mod_details(const std::string&) const { return {}; }
std::pair<ModDetails, bool> ModContext::get_mod_details(const std::string&) const { return {ModDetails{}, false}; }
std::string ModContext::get_latest_game_mode_id() const { return latest_game_mode_id_; }
config::Config* ModContext::get_mod_config(const std::string&) { return nullptr; }
config::ConfigSchema ModContext::get_mod_config_schema(const std::string&) const { return {}; }
config::ConfigValue ModContext::get_mod_config_value(size_t, const std::string&) const { return {}; }
void ModContext::set_mod_config_value(const std::string&, const std::string&, const config::ConfigValue&) {}
uint32_t ModContext::get_unsupported_mod_reason(const std::string&) const { return 0; }
std::string ModContext::get_mod_display_name(size_t) const { return {}; }
std::filesystem::path ModContext::get_mod_file_path(const std::string&) const { return {}; }
std::string ModContext::get_mod_id(size_t) const { return {}; }
std::string ModContext::get_mod_id_from_filename(const std::filesystem::path&) const { return {}; }
std::pair<std::string, std::string> ModContext::get_mod_import_info(size_t, size_t) const { return {}; }
int64_t ModContext::get_mod_order_index(const std::string&) const { return -1; }
std::filesystem::path ModContext::get_mod_file_path_by_index(size_t) const { return {}; }
std::vector<char> ModContext::get_mod_thumbnail(const std::string&) const { return {}; }
Version ModContext::get_mod_version(size_t) const { return {}; }
DependencyStatus ModContext::is_dependency_met(size_t, const std::string&) const {
    return DependencyStatus::InvalidDependency;
}
bool ModContext::is_mod_auto_enabled(const std::string&) const { return false; }
bool ModContext::is_mod_version_unsupported(const std::string&, const Version&) const { return false; }
bool ModContext::is_mod_enabled(const std::string&) const { return false; }
void ModContext::set_latest_game_mode_id(const std::string& game_mode_id) {
    latest_game_mode_id_ = game_mode_id;
}
void ModContext::set_mod_order(const std::string&, const std::string&, size_t) {}

}  // namespace zrv::mods
