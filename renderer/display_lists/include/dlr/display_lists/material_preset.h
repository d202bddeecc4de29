#pragma once
// Material presets: the material attributes a preset lays over the draw
// calls its draw-call presets match, with the lights preset it adds; and the
// lights presets they name.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "dlr/display_lists/preset_library.h"
#include "dlr/frame/frame_records.h"

namespace DLR {

// The material values of a draw call; in a preset, `enabledAttributes`
// says which of them the preset sets.
using MaterialAttributes = DrawMaterial;

// Every value and the mask 0: what a preset is built with.
MaterialAttributes zeroMaterialAttributes();

// The "description" object: missing keys take their defaults (1 for the
// specular colour and exponent and the two alpha multipliers, else 0); the
// unnamed value is neither read nor written.
void from_json(const nlohmann::json &value, DrawMaterial &attributes);
void to_json(nlohmann::json &value, const DrawMaterial &attributes);

struct PresetMaterial : PresetBase {
    MaterialAttributes description = zeroMaterialAttributes();
    std::string lightPresetName;  // empty: none
    float lightPrimColorTint = 0.0f;
    float lightPrimAlphaAttenuation = 0.0f;
    float lightEnvColorTint = 0.0f;
    float lightEnvAlphaAttenuation = 0.0f;
    float lightScale = 1.0f;
    bool interpolationEnabled = true;

    // False, with the preset untouched, for an entry without "description".
    bool read(const nlohmann::json &entry) override;
    bool write(nlohmann::json &entry) const override;
};

struct PresetMaterialLibrary : PresetLibrary<PresetMaterial> {};

struct PresetLight {
    LightRecord light;
    bool enabled = true;
};

// Named lights a material preset adds around the calls it applies to.
struct PresetLights : PresetBase {
    std::map<std::string, PresetLight> lights;  // in name order
};

// Nothing in the program fills it; presets are looked up in it by name.
struct PresetLightsLibrary {
    std::map<std::string, PresetLights> presetMap;
};

// Copies the preset's attributes whose mask bit is set over the call's.
void applyMaterialPreset(const PresetMaterial &preset, MaterialAttributes &material);
// A preset light placed for a call: scaled, moved to the call's world
// translation and tinted by its primitive and environment colours.
LightRecord adaptPresetLight(const LightRecord &light, const PresetMaterial &preset, const float4 &translation,
                             const float4 &primColor, const float4 &envColor);

}  // namespace DLR
