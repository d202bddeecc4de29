#pragma once
// Draw-call presets: a key and a mask that pick out draw calls and the
// material preset applied to them; the library that matches the calls of
// each closing frame against them, caching the answer per key hash.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "dlr/display_lists/draw_call_key.h"
#include "dlr/display_lists/material_preset.h"
#include "dlr/display_lists/preset_library.h"

namespace DLR {

struct PresetDrawCall : PresetBase {
    DrawCallKey key;
    DrawCallMask mask;
    std::string materialPresetName;  // empty: none

    // Takes the older form too: a "filter" object holding the key, with
    // "enabledAttributes" as a signed mask, "textureHashes" and "combine".
    bool read(const nlohmann::json &entry) override;
    bool write(nlohmann::json &entry) const override;
    // Whether the preset's key matches a call's under its mask; `enabled`
    // is not looked at.
    bool matches(const DrawCallKey &callKey) const { return drawCallKeyMatches(key, mask, callKey); }
};

struct PresetDrawCallLibrary : PresetLibrary<PresetDrawCall> {
    // Copies of the material presets that matching presets named, in the
    // order each name was first resolved; the frames read them by position.
    std::vector<PresetMaterial> materialPresets;
    std::unordered_map<std::string, uint32_t> materialIndexByName;
    // Per key hash matched so far (an empty list: matched, none apply), the
    // positions in materialPresets of the matching presets' materials, in
    // the presets' name order.
    std::unordered_map<uint64_t, std::vector<uint32_t>> materialIndicesByKeyHash;

    // The material positions of the enabled presets matching the key;
    // matched once per key hash until the caches are reset. The span stays
    // valid until then.
    std::span<const uint32_t> findMaterialIndex(const DrawCallKey &key, const PresetMaterialLibrary &materials);
    // After any change that can alter a match; the presets stay.
    void resetCaches();
    // Overwrites the copy of a material already resolved; nothing otherwise.
    void updateMaterialPreset(const std::string &name, const PresetMaterial &preset);
};

// The draw-call library's list panel, with its new-preset value and the
// requests the panel carries out on its next drawing.
struct PresetDrawCallInspector : PresetLibraryInspector<PresetDrawCall, PresetDrawCallLibrary> {
    char windowName[32] = "Draw call library";
    PresetDrawCall newPreset;
    bool openNewPresetRequested = false;
    bool scrollToSelected = false;

    // A new preset from a call's key that compares everything, named in the
    // popup the panel opens next; uncollapses and focuses the panel's window
    // when a UI frame is being built.
    void openNewPresetPopup(const DrawCallKey &key);
};

}  // namespace DLR
