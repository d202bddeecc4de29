#pragma once
// Scene presets: scene-wide lighting and tone-mapping values. Every
// framebuffer pair the renderer records carries one; nothing reads it yet.
#include <nlohmann/json.hpp>

#include "dlr/frame/preset_base.h"

namespace DLR {

// Built with the renderer's values; read from a library entry, a missing
// key reads as 0 (black colours) except "estimateAmbientLight" (true) and
// "ambientLightIntensity" (0.03).
struct PresetScene : PresetBase {
    bool estimateAmbientLight = true;
    float ambientLightIntensity = 0.03f;
    float ambientBaseColor[3] = {0.03f, 0.03f, 0.03f};  // red, green, blue
    float ambientNoGIColor[3] = {0.03f, 0.03f, 0.03f};
    float eyeLightDiffuseColor[3] = {0.008f, 0.008f, 0.008f};
    float eyeLightSpecularColor[3] = {0.004f, 0.004f, 0.004f};
    float giDiffuseStrength = 1.5f;
    float giBackgroundStrength = 0.5f;
    float tonemapExposure = 0.35f;
    float tonemapWhite = 1.05f;
    float tonemapBlack = 0.0f;
    float minLuminance = 0.3f;
    float luminanceRange = 0.0f;
    float lumaUpdateTime = 1.1f;

    bool read(const nlohmann::json &entry) override;
    bool write(nlohmann::json &entry) const override;
};

}  // namespace DLR
