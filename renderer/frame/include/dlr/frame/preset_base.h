#pragma once
// The base of the developer tools' presets and the JSON form of their float
// arrays; frame records carry scene presets, so these live with them.
#include <nlohmann/json.hpp>

namespace DLR {

// A preset's own values are read from and written into its library entry.
struct PresetBase {
    bool enabled = true;

    PresetBase() = default;
    PresetBase(const PresetBase &) = default;
    PresetBase &operator=(const PresetBase &) = default;
    virtual ~PresetBase() = default;
    // "enabled" of the entry, false when missing.
    virtual bool read(const nlohmann::json &entry);
    virtual bool write(nlohmann::json &entry) const;
};

// JSON arrays of three or four floats (doubles on write); a short array, a
// non-array or a non-number element raises the JSON library's error.
void floatsFromJson(const nlohmann::json &value, float *out, int count);
nlohmann::json floatsToJson(const float *values, int count);

}  // namespace DLR
