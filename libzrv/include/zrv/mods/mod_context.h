#pragma once
// The mod system's state. Until mod packages are supported this context
// opens no packages: every query answers as for an empty mods folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "zrv/config/config.h"
#include "zrv/game.h"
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
    bool runtime_toggleable = false;
    bool enabled_by_default = false;
    bool custom_gamemode = false;
};

enum class DependencyStatus : int {
    Met = 0,
    InvalidDependency = 1,
    NotFound = 2,
    WrongVersion = 3,
};

class ModContext {
public:
    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    std::vector<ModOpenErrorDetails> scan_mod_folder(const std::filesystem::path& folder);
    void load_mods_config();
    void register_game(const std::string& mod_game_id);
    std::vector<ModLoadErrorDetails> load_mods(const GameEntry& game, const std::string& game_mode_id,
                                               uint8_t* rdram, int32_t load_address, uint32_t& ram_used);

    void clear_mods();
    void enable_mod(const std::string& mod_id, bool enabled, bool trigger_save);
    size_t count_game_mode_mods(const std::string& mod_game_id, bool include_disabled) const;
    std::vector<ModDetails> get_all_mod_details(const std::string& mod_game_id) const;
    std::pair<ModDetails, bool> get_mod_details(const std::string& mod_id) const;
    std::string get_latest_game_mode_id() const;
    config::Config* get_mod_config(const std::string& mod_id);
    config::ConfigSchema get_mod_config_schema(const std::string& mod_id) const;
    config::ConfigValue get_mod_config_value(size_t mod_index, const std::string& option_id) const;
    void set_mod_config_value(const std::string& mod_id, const std::string& option_id, const config::ConfigValue& value);
    uint32_t get_unsupported_mod_reason(const std::string& mod_id) const;
    std::string get_mod_display_name(size_t mod_index) const;
    std::filesystem::path get_mod_file_path(const std::string& mod_id) const;
    std::string get_mod_id(size_t mod_index) const;
    std::string get_mod_id_from_filename(const std::filesystem::path& filename) const;
    std::pair<std::string, std::string> get_mod_import_info(size_t mod_index, size_t import_index) const;
    int64_t get_mod_order_index(const std::string& mod_id) const;
    std::filesystem::path get_mod_file_path_by_index(size_t mod_index) const;
    std::vector<char> get_mod_thumbnail(const std::string& mod_id) const;
    Version get_mod_version(size_t mod_index) const;
    DependencyStatus is_dependency_met(size_t mod_index, const std::string& dependency_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    bool is_mod_version_unsupported(const std::string& mod_id, const Version& version) const;
    bool is_mod_enabled(const std::string& mod_id) const;
    void set_latest_game_mode_id(const std::string& game_mode_id);
    void set_mod_order(const std::string& game_mode_id, const std::string& mod_id, size_t index);

private:
    std::filesystem::path mods_config_path_;
    std::filesystem::path mod_config_directory_;
    std::vector<std::string> game_ids_;
    std::string latest_game_mode_id_;
};

}  // namespace zrv::mods
