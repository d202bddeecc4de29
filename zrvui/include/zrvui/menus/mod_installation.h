#pragma once
// Installing mods from files the user dropped or picked: each mod package,
// texture pack or archive of them is examined and staged beside its target
// in the mods folder as the target's name plus ".new"; the caller then
// commits the staged files (the previous file kept as ".old" until its
// replacement is in) or throws them away.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zrv/runtime.h"

namespace zrvui {

struct ModInstallation {
    struct Mod {
        std::string mod_id;
        std::string display_name;
        zrv::Version mod_version{-1, -1, -1, ""};
        // The final file in the mods folder (without ".new").
        std::filesystem::path mod_path;
        // Native libraries that came with the mod, by their final paths.
        std::vector<std::filesystem::path> additional_files;
        bool needs_overwrite_confirmation = false;
    };
    std::vector<std::string> errors;
    std::vector<Mod> mods;
};

// Resets installation, then stages every mod the files hold and records one
// message per problem.
void start_mod_installation(const std::vector<std::filesystem::path>& file_paths, ModInstallation& installation);
// Renames the staged files into place; errors receives a message per failed
// rename.
void finish_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors);
// Removes the staged files; errors is only cleared.
void cancel_mod_installation(const ModInstallation& installation, std::vector<std::string>& errors);
void commit_installed_file(std::vector<std::string>& errors, const std::filesystem::path& target);

// What one archive may write into the mods folder: each entry and all of
// them together. Tests lower them; zero restores the defaults.
void set_install_limits_for_testing(uint64_t per_entry, uint64_t total);

}  // namespace zrvui
