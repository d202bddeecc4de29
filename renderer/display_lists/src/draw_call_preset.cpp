// Draw-call presets: their JSON forms and the matching of closing frames'
// calls against them.
#include "dlr/display_lists/draw_call_preset.h"

#include <imgui.h>

namespace DLR {

namespace {

// Fills the whole key from either JSON layout. Absent fields become 0, and a value of the wrong
// type raises the JSON library's exception.
void readKey(const nlohmann::json &object, DrawCallKey &key) {
    if (object.contains("textureHashes")) {
        for (uint64_t &hash : key.tmemHashes) {
            hash = ~uint64_t(0);  // older hashes mean nothing any more: match no real texture
        }
    } else {
        const nlohmann::json hashes = object.value("tmemHashes", nlohmann::json::array());
        if (!hashes.is_array()) {
            (void)hashes.at(0);  // raises the type error of a non-array
        }
        for (uint32_t i = 0; i < DrawCallKey::TileCount; i++) {
            // A short array is padded with 0 and entries past TileCount are ignored. Zero marks an
            // unused slot: allFound skips it and foundBeforeGap stops at it.
            key.tmemHashes[i] = i < hashes.size() ? hashes[i].get<uint64_t>() : 0;
        }
    }
    // The single 64-bit form is split with the low word in combineL: 0x0000000200000001 gives
    // combineL 1 and combineH 2.
    if (object.contains("combine")) {
        const uint64_t combine = object.value("combine", uint64_t(0));
        key.combineL = uint32_t(combine);
        key.combineH = uint32_t(combine >> 32);
    } else {
        key.combineL = object.value("combineL", uint32_t(0));
        key.combineH = object.value("combineH", uint32_t(0));
    }
    key.otherModeL = object.value("otherModeL", uint32_t(0));
    key.otherModeH = object.value("otherModeH", uint32_t(0));
    key.geometryMode = object.value("geometryMode", uint32_t(0));
}

// A missing attribute field becomes 0, which switches off every test in drawCallKeyMatches.
void readMask(const nlohmann::json &object, DrawCallMask &mask) {
    mask.otherModeL = object.value("otherModeL", uint32_t(0));
    mask.otherModeH = object.value("otherModeH", uint32_t(0));
    mask.geometryMode = object.value("geometryMode", uint32_t(0));
    mask.attribute = object.value("attribute", uint64_t(0));
}

// The object under name, an empty one when missing; a present value that
// is not an object raises the JSON library's type error.
nlohmann::json memberObject(const nlohmann::json &entry, const char *name) {
    const auto found = entry.find(name);
    if (found == entry.end()) {
        return nlohmann::json::object();
    }
    if (!found->is_object()) {
        (void)found->value("", 0);  // raises "cannot use value() with ..."
    }
    return *found;
}

}  // namespace

bool PresetDrawCall::read(const nlohmann::json &entry) {
    // The base part is read first; if it refuses the entry, key and mask stay as they were.
    if (!PresetBase::read(entry)) {
        return false;
    }
    if (entry.contains("filter")) {
        const nlohmann::json filter = memberObject(entry, "filter");
        readKey(filter, key);
        // The filter layout carries no field masks, so all bits of these words take part in the
        // comparison.
        mask.otherModeL = mask.otherModeH = mask.geometryMode = 0xFFFFFFFF;
        // Going through int64_t extends the sign: a stored -1 becomes 64 set bits, enabling every
        // attribute, where a plain unsigned 32-bit step would leave the upper half clear.
        mask.attribute = uint64_t(int64_t(filter.value("enabledAttributes", int32_t(0))));
    } else {
        readKey(memberObject(entry, "key"), key);
        readMask(memberObject(entry, "mask"), mask);
    }
    materialPresetName = entry.value("materialPresetName", std::string());
    return true;
}

bool PresetDrawCall::write(nlohmann::json &entry) const {
    if (!PresetBase::write(entry)) {
        return false;
    }
    nlohmann::json hashes = nlohmann::json::array();
    for (uint64_t hash : key.tmemHashes) {
        hashes.push_back(hash);
    }
    // Only the key and mask layout is produced, so a preset that was read from a filter is saved
    // in this form.
    entry["key"] = {{"tmemHashes", std::move(hashes)},  {"combineL", key.combineL},
                    {"combineH", key.combineH},         {"otherModeL", key.otherModeL},
                    {"otherModeH", key.otherModeH},     {"geometryMode", key.geometryMode}};
    entry["mask"] = {{"otherModeL", mask.otherModeL},
                     {"otherModeH", mask.otherModeH},
                     {"geometryMode", mask.geometryMode},
                     {"attribute", mask.attribute}};
    entry["materialPresetName"] = materialPresetName;
    return true;
}

// Returns positions in materialPresets, in presetMap order; two presets naming the same material
// yield its position twice. The span views a list held in the cache, so it must not be used after
// resetCaches.
std::span<const uint32_t> PresetDrawCallLibrary::findMaterialIndex(const DrawCallKey &key,
                                                                   const PresetMaterialLibrary &materials) {
    if (presetMap.empty()) {
        return {};  // nothing can match; the caches stay small while no preset exists
    }
    const uint64_t hash = drawCallKeyHash(key);
    // The empty list is inserted before the search, so a key without any match is remembered too.
    // A later change to the presets is not seen for a cached key until resetCaches runs.
    const auto [found, added] = materialIndicesByKeyHash.try_emplace(hash);
    std::vector<uint32_t> &indices = found->second;
    if (!added) {
        return indices;
    }
    for (const auto &[name, preset] : presetMap) {
        if (!preset.enabled || !preset.matches(key)) {
            continue;
        }
        const auto material = materials.presetMap.find(preset.materialPresetName);
        if (material == materials.presetMap.end()) {
            continue;
        }
        // The current size is the position the material takes once pushed below: with 2 materials
        // held, a new name gets 2. A known name keeps its first position and nothing is pushed.
        const auto [position, resolved] =
            materialIndexByName.try_emplace(preset.materialPresetName, uint32_t(materialPresets.size()));
        if (resolved) {
            materialPresets.push_back(material->second);
        }
        indices.push_back(position->second);
    }
    return indices;
}

// All three are cleared together, because the name map and the index lists hold positions in
// materialPresets.
void PresetDrawCallLibrary::resetCaches() {
    materialPresets.clear();
    materialIndexByName.clear();
    materialIndicesByKeyHash.clear();
}

// Overwrites the copy in place, so cached indices stay valid. A name not yet resolved needs
// nothing here, as findMaterialIndex copies it from the library on first use.
void PresetDrawCallLibrary::updateMaterialPreset(const std::string &name, const PresetMaterial &preset) {
    const auto found = materialIndexByName.find(name);
    if (found != materialIndexByName.end()) {
        materialPresets[found->second] = preset;
    }
}

// Starts the new preset from the given key with every mask bit set, the strictest comparison.
void PresetDrawCallInspector::openNewPresetPopup(const DrawCallKey &key) {
    newPreset.key = key;
    newPreset.mask.otherModeL = newPreset.mask.otherModeH = newPreset.mask.geometryMode = 0xFFFFFFFF;
    newPreset.mask.attribute = ~uint64_t(0);
    openNewPresetRequested = true;
    // The window calls need a current ImGui context; without one the request flag is still set.
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGui::SetWindowCollapsed(windowName, false);
        ImGui::SetWindowFocus(windowName);
    }
}

}  // namespace DLR
