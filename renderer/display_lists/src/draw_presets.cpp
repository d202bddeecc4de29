// The narrow view of the preset libraries and how a preset's values reach a
// draw call.
#include "dlr/display_lists/draw_presets.h"

#include <algorithm>

namespace DLR {

namespace {

// Stands in where no presets exist. findMaterials empties the caller's list, so results of an
// earlier lookup do not linger.
struct NoDrawPresets final : DrawPresets {
    std::map<std::string, LightPreset> none;
    void findMaterials(const DrawCall &, std::vector<const PresetMaterial *> &materials) override { materials.clear(); }
    const std::map<std::string, LightPreset> &lightPresets() override { return none; }
};

}  // namespace

DrawPresets &noDrawPresets() {
    // Built on the first call and shared by all callers; the reference stays valid until the
    // program shuts down.
    static NoDrawPresets presets;
    return presets;
}

// Overwrites only the fields whose bit is set in enabledMask, so presets can be applied one after
// another and the last one to set a field wins. A mask of 0x21 has bits 0 and 5, changing
// ignoreNormalFactor and refractionFactor alone.
void applyPresetMaterial(const PresetMaterial &preset, DrawMaterial &material) {
    const DrawMaterial &v = preset.values;
    const uint32_t mask = preset.enabledMask;
    auto on = [mask](uint32_t bit) { return (mask & (1u << bit)) != 0; };
    if (on(17)) material.rspLightDiffuseMix = v.rspLightDiffuseMix;
    if (on(0)) material.ignoreNormalFactor = v.ignoreNormalFactor;
    if (on(1)) material.uvDetailScale = v.uvDetailScale;
    if (on(2)) material.reflectionFactor = v.reflectionFactor;
    if (on(3)) material.reflectionFresnelFactor = v.reflectionFresnelFactor;
    if (on(4)) material.roughnessFactor = v.roughnessFactor;
    if (on(5)) material.refractionFactor = v.refractionFactor;
    if (on(6)) material.shadowCatcherFactor = v.shadowCatcherFactor;
    if (on(7)) std::copy(std::begin(v.specularColor), std::end(v.specularColor), material.specularColor);
    if (on(8)) material.specularExponent = v.specularExponent;
    if (on(9)) material.solidAlphaMultiplier = v.solidAlphaMultiplier;
    if (on(10)) material.shadowAlphaMultiplier = v.shadowAlphaMultiplier;
    if (on(11)) material.depthOrderBias = v.depthOrderBias;
    // Bit 12 stands for nothing; the decal bias has bit 18.
    if (on(18)) material.depthDecalBias = v.depthDecalBias;
    if (on(13)) material.shadowRayBias = v.shadowRayBias;
    if (on(14)) std::copy(std::begin(v.selfLight), std::end(v.selfLight), material.selfLight);
    if (on(15)) material.lightGroupMaskBits = v.lightGroupMaskBits;
    if (on(16)) std::copy(std::begin(v.diffuseColorMix), std::end(v.diffuseColorMix), material.diffuseColorMix);
}

// Works on a copy, leaving the source light unchanged.
LightRecord adaptPresetLight(const LightRecord &source, const PresetMaterial &preset, const float4 &translation,
                             const float4 &primColor, const float4 &envColor) {
    LightRecord light = source;
    const float t[3] = {translation.x, translation.y, translation.z};
    for (int i = 0; i < 3; i++) {
        // Scaling comes before the move, so the translation itself is not scaled: position 2,
        // scale 3 and translation 10 give 16.
        light.position[i] = light.position[i] * preset.lightScale + t[i];
    }
    light.attenuation *= preset.lightScale;  // float 9: a distance
    auto tint = [&light](const float4 &color, float colorTint, float alphaAttenuation) {
        if (colorTint > 0.0f) {
            const float c[3] = {color.x, color.y, color.z};
            for (int i = 0; i < 3; i++) {
                // Blends from 1 towards the colour: channel 0.5 with tint 0.5 gives 0.75, and tint
                // 1 gives the channel itself. A tint of 0 or less is skipped above.
                const float factor = 1.0f + (c[i] - 1.0f) * colorTint;
                light.color[i] *= factor;
                light.secondColor[i] *= factor;
            }
        }
        if (alphaAttenuation > 0.0f) {
            // Alpha shortens the already scaled distance the same way: alpha 0.5 at full strength
            // halves it.
            light.attenuation *= 1.0f + (color.w - 1.0f) * alphaAttenuation;
        }
    };
    // The two tints multiply, so factors of 0.75 and 0.5 leave 0.375 of a channel.
    tint(primColor, preset.lightPrimColorTint, preset.lightPrimAlphaAttenuation);
    tint(envColor, preset.lightEnvColorTint, preset.lightEnvAlphaAttenuation);
    return light;
}

}  // namespace DLR
