#pragma once
// What the full sync asks of the developer tools' preset libraries: the
// materials of the draw-call presets a call matches and the light presets.
// The libraries themselves come with the developer tools; until they are
// connected nothing matches and there are no preset lights.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dlr/frame/frame_records.h"

namespace DLR {

// A draw-call preset's material: values for the attributes whose bit is set
// in enabledMask, and what its light preset is adapted with.
struct PresetMaterial {
    DrawMaterial values;
    uint32_t enabledMask = 0;
    std::string lightPresetName;
    float lightPrimColorTint = 0.0f;
    float lightPrimAlphaAttenuation = 0.0f;
    float lightEnvColorTint = 0.0f;
    float lightEnvAlphaAttenuation = 0.0f;
    float lightScale = 1.0f;
    bool interpolationEnabled = true;
};

struct PresetLight {
    LightRecord light;
    bool enabled = true;
};

struct LightPreset {
    bool enabled = true;
    std::map<std::string, PresetLight> lights;  // in name order
};

struct DrawPresets {
    virtual ~DrawPresets() = default;
    // The materials of the presets matching the call, in match order.
    virtual void findMaterials(const DrawCall &call, std::vector<const PresetMaterial *> &materials) = 0;
    // Light presets by name.
    virtual const std::map<std::string, LightPreset> &lightPresets() = 0;
};

// No preset matches, no light preset exists.
DrawPresets &noDrawPresets();

// Copies the attributes of the material whose mask bit is set.
void applyPresetMaterial(const PresetMaterial &preset, DrawMaterial &material);
// A preset light placed for a call: scaled, moved to the call's world
// translation and tinted by its primitive and environment colours.
LightRecord adaptPresetLight(const LightRecord &light, const PresetMaterial &preset, const float4 &translation,
                             const float4 &primColor, const float4 &envColor);

}  // namespace DLR
