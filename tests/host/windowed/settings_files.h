#pragma once
// The settings files of the windowed program as its tests read them.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "windowed_fixture.h"

namespace windowed_test {

// The file's document, or null while it is missing or not whole.
inline nlohmann::json read_json(const std::filesystem::path& path) {
    return nlohmann::json::parse(read_text(path), nullptr, false);
}

// The inputs whose bindings the profile of the device ("Keyboard" or
// "Controller") in the controls file leaves empty.
inline std::set<std::string> cleared_inputs(const nlohmann::json& controls, const std::string& device) {
    std::set<std::string> cleared;
    if (!controls.is_object() || !controls.contains("profiles")) return cleared;
    for (const nlohmann::json& profile : controls["profiles"]) {
        if (profile.value("device", "") != device || !profile.contains("mappings")) continue;
        for (const auto& [input, fields] : profile["mappings"].items()) {
            bool bound = false;
            for (const nlohmann::json& field : fields) bound = bound || field.value("input_type", 0u) != 0;
            if (!bound) cleared.insert(input);
        }
    }
    return cleared;
}

// A number in a settings file (a mod's in its storage), or the default.
inline double number(const nlohmann::json& settings, const std::string& id, double default_value) {
    const nlohmann::json& values =
        settings.is_object() && settings.contains("storage") ? settings["storage"] : settings;
    return values.is_object() ? values.value(id, default_value) : default_value;
}

}  // namespace windowed_test
