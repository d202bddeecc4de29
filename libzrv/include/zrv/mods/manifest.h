#pragma once
// The mod manifest "mod.json": the record every later stage reads, and its
// reader, which checks every member of this outside input and never throws.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "zrv/config/config.h"
#include "zrv/mods/mod_errors.h"
#include "zrv/mods/mod_files.h"
#include "zrv/runtime.h"

namespace zrv::mods {

struct Dependency {
    std::string mod_id;
    Version version;  // the lowest version required; 0.0.0 when none is named
    bool optional = false;
};

struct NativeLibraryManifest {
    std::string name;  // without extension
    std::vector<std::string> exports;
};

struct ModManifest {
    std::filesystem::path mod_root_path;  // empty for a package in memory
    std::vector<std::string> mod_game_ids;
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    std::vector<std::string> authors;
    std::vector<Dependency> dependencies;  // required ones first
    std::unordered_map<std::string, size_t> dependencies_by_id;  // the first entry of an id
    Version minimum_zrv_version;
    Version version;
    bool enabled_by_default = true;
    bool custom_gamemode = false;
    std::vector<NativeLibraryManifest> native_libraries;
    std::unique_ptr<ModFileHandle> file_handle;
};

// Fills the manifest (not its path and handle) from the file's bytes; with a
// settings store, every option goes into it. The mod's id must be one plain
// file-name component, since it names its settings file and save folder.
ModOpenError parse_manifest(ModManifest& manifest, const std::vector<char>& data, std::string& error_param,
                            config::Config* config);

// The longest mod id: "<id>.json.temp", its settings file while written,
// stays well inside a file name's 255 bytes.
inline constexpr size_t kMaxModIdLength = 128;
// A mod id names "mod_config/<id>.json" and "saves/<id>/": one plain file
// name component of at most kMaxModIdLength bytes.
bool is_valid_mod_id(std::string_view id);

// "<id>" or "<id>:<version>".
bool parse_dependency(const std::string& text, Dependency& dependency);
// "." or "*", or an ASCII letter or "_" followed by letters, digits and "_".
bool validate_dependency_id(const std::string& text);
ModOpenError parse_manifest_version(Version& version, const nlohmann::json& object, const std::string& key,
                                    std::string& error_param, ModOpenError bad_text_error);

// Member readers: a missing required member gives MissingManifestField, a
// member of another type IncorrectManifestFieldType, each with the key.
ModOpenError get_json_string(std::string& out, const nlohmann::json& object, const std::string& key, bool required,
                             std::string& error_param, const std::string& default_value = {});
ModOpenError get_json_bool(bool& out, const nlohmann::json& object, const std::string& key, bool required,
                           std::string& error_param, bool default_value = false);
ModOpenError get_json_string_array(std::vector<std::string>& out, const nlohmann::json& object,
                                   const std::string& key, bool required, std::string& error_param);

// Loads a mod's stored settings: accepted only when the file's "mod_id" is
// the mod's and its "storage" is an object. True when loaded.
bool parse_mod_config_storage(const std::string& mod_id, config::Config& config);

}  // namespace zrv::mods
