// Scene presets' JSON form: floats written as their doubles, colours as
// arrays of three.
#include "dlr/frame/scene_preset.h"

namespace DLR {

namespace {

// The colour of key, black when missing; raises the JSON library's error
// for a value of the wrong shape.
void readColor(const nlohmann::json &entry, const char *key, float (&color)[3]) {
    const auto found = entry.find(key);
    if (found == entry.end()) {
        // A missing colour overwrites the old one, so reading into a preset already in use keeps
        // nothing from before.
        color[0] = color[1] = color[2] = 0.0f;
    } else {
        // An array of two throws at the third element, with the first two already stored; a fourth
        // element is ignored.
        floatsFromJson(*found, color, 3);
    }
}

}  // namespace

// Sets every field it handles, using a default for an absent key: an empty object gives a disabled
// preset with ambient estimation on, intensity 0.03 and zeros elsewhere. A value of the wrong type
// throws, leaving the fields before it already changed.
bool PresetScene::read(const nlohmann::json &entry) {
    if (!PresetBase::read(entry)) {
        return false;
    }
    estimateAmbientLight = entry.value("estimateAmbientLight", true);
    ambientLightIntensity = entry.value("ambientLightIntensity", 0.03f);
    readColor(entry, "ambientBaseColor", ambientBaseColor);
    readColor(entry, "ambientNoGIColor", ambientNoGIColor);
    readColor(entry, "eyeLightDiffuseColor", eyeLightDiffuseColor);
    readColor(entry, "eyeLightSpecularColor", eyeLightSpecularColor);
    // The default also picks the type read, so it must stay a float literal; a plain 0 would cut
    // 0.5 down to 0.
    giDiffuseStrength = entry.value("giDiffuseStrength", 0.0f);
    giBackgroundStrength = entry.value("giBackgroundStrength", 0.0f);
    tonemapExposure = entry.value("tonemapExposure", 0.0f);
    tonemapWhite = entry.value("tonemapWhite", 0.0f);
    tonemapBlack = entry.value("tonemapBlack", 0.0f);
    minLuminance = entry.value("minLuminance", 0.0f);
    luminanceRange = entry.value("luminanceRange", 0.0f);
    lumaUpdateTime = entry.value("lumaUpdateTime", 0.0f);
    return true;
}

// Keys must match those in read exactly, since a misspelt one would silently load as its default.
bool PresetScene::write(nlohmann::json &entry) const {
    if (!PresetBase::write(entry)) {
        return false;
    }
    entry["estimateAmbientLight"] = estimateAmbientLight;
    // Widening to double is exact, so reading back gives the same float, though 0.03 appears in
    // the text as 0.02999999933.
    entry["ambientLightIntensity"] = double(ambientLightIntensity);
    entry["ambientBaseColor"] = floatsToJson(ambientBaseColor, 3);
    entry["ambientNoGIColor"] = floatsToJson(ambientNoGIColor, 3);
    entry["eyeLightDiffuseColor"] = floatsToJson(eyeLightDiffuseColor, 3);
    entry["eyeLightSpecularColor"] = floatsToJson(eyeLightSpecularColor, 3);
    entry["giDiffuseStrength"] = double(giDiffuseStrength);
    entry["giBackgroundStrength"] = double(giBackgroundStrength);
    entry["tonemapExposure"] = double(tonemapExposure);
    entry["tonemapWhite"] = double(tonemapWhite);
    entry["tonemapBlack"] = double(tonemapBlack);
    entry["minLuminance"] = double(minLuminance);
    entry["luminanceRange"] = double(luminanceRange);
    entry["lumaUpdateTime"] = double(lumaUpdateTime);
    return true;
}

}  // namespace DLR
