/*
 * Reads and writes the preset's enabled flag, false when missing, and converts between float
 * arrays and JSON arrays.
 */
#include "dlr/frame/preset_base.h"

namespace DLR {

bool PresetBase::read(const nlohmann::json &entry) {
    enabled = entry.value("enabled", false);
    return true;
}

bool PresetBase::write(nlohmann::json &entry) const {
    entry["enabled"] = enabled;
    return true;
}

// Elements past count are ignored; a shorter array throws after the earlier floats were stored.
void floatsFromJson(const nlohmann::json &value, float *out, int count) {
    for (int i = 0; i < count; i++) {
        out[i] = value.at(size_t(i)).get<float>();
    }
}

nlohmann::json floatsToJson(const float *values, int count) {
    nlohmann::json array = nlohmann::json::array();
    for (int i = 0; i < count; i++) {
        array.push_back(double(values[i]));
    }
    return array;
}

}  // namespace DLR
