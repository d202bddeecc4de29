#pragma once
// "controls.json": the profile store kept between runs.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zrvinput/game_input.h"

namespace zrvinput {

constexpr int controls_file_version = 3;

// Fills the profile store from the file (or its ".bak"), or with defaults;
// a file that can't be opened for now gets the defaults too, but no save
// writes them over it, only changes made after.
void load_controls_config(const std::filesystem::path& path);
// Writes the whole store; true when the file was written and committed.
bool save_controls_config(const std::filesystem::path& path);
// Makes the saves of the controls known to a program that writes their
// journals (zrv::config::register_journal_kind); the saves do it themselves.
void register_controls_journal();

// Parses the file, else its ".bak"; false when neither parses. A file that
// can't be opened for a passing cause (out of descriptors or memory) is not
// read, nor its backup in its place: false, one line, and passing (when
// given) names it and the cause.
bool read_json_file(const std::filesystem::path& path, nlohmann::json& out, std::string* passing = nullptr);
// Writes through a temporary file and commits; false, with a line that names
// the file and the reason, when nothing was replaced.
bool write_json_file(const std::filesystem::path& path, const nlohmann::json& value);

// Reads object[member] as a mappings object into a profile; false (and no
// change) when there is no such member.
bool read_profile_mappings(const nlohmann::json& object, int profile, InputDevice device, const std::string& member);
void write_input_mappings(nlohmann::json& mappings, int profile, GameInput input);
// Copies up to two defaults into slots 0 and 1; slots without one keep theirs.
void copy_default_bindings(int profile, GameInput input, const std::vector<InputField>& defaults);

}  // namespace zrvinput
