// Material presets: their JSON form and how their values and lights reach a
// draw call.
#include "dlr/display_lists/material_preset.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace DLR {

namespace {

// One attribute of a material preset: its key, mask bit and place in the
// record; the value it reads as when its key is missing.
struct AttributeField {
    const char *key;
    // A bit position, not a mask: applyMaterialPreset shifts 1 by it, so it must stay below 32 and
    // be unique in the table.
    uint32_t bit;
    size_t offset;
    int count;  // floats, or 1 for the unsigned mask bits
    // Used for each component of a vector. The unsigned entry does not use it, since from_json
    // falls back to integer 0 there.
    float missing;
    bool isUnsigned;
};

// The JSON key and the offset both come from the member's name, so renaming such a member in
// DrawMaterial also changes the key that preset files must use.
#define DLR_FIELD(name, bit, count, missing) {#name, bit, offsetof(DrawMaterial, name), count, missing, false}

// Bit 12 stands for nothing; the decal bias has bit 18.
constexpr AttributeField attributeFields[] = {
    DLR_FIELD(ignoreNormalFactor, 0, 1, 0.0f),
    DLR_FIELD(uvDetailScale, 1, 1, 0.0f),
    DLR_FIELD(reflectionFactor, 2, 1, 0.0f),
    DLR_FIELD(reflectionFresnelFactor, 3, 1, 0.0f),
    DLR_FIELD(roughnessFactor, 4, 1, 0.0f),
    DLR_FIELD(refractionFactor, 5, 1, 0.0f),
    DLR_FIELD(shadowCatcherFactor, 6, 1, 0.0f),
    DLR_FIELD(specularColor, 7, 3, 1.0f),
    DLR_FIELD(specularExponent, 8, 1, 1.0f),
    DLR_FIELD(solidAlphaMultiplier, 9, 1, 1.0f),
    DLR_FIELD(shadowAlphaMultiplier, 10, 1, 1.0f),
    DLR_FIELD(depthOrderBias, 11, 1, 0.0f),
    DLR_FIELD(depthDecalBias, 18, 1, 0.0f),
    DLR_FIELD(shadowRayBias, 13, 1, 0.0f),
    DLR_FIELD(selfLight, 14, 3, 0.0f),
    {"lightGroupMaskBits", 15, offsetof(DrawMaterial, lightGroupMaskBits), 1, 0.0f, true},
    DLR_FIELD(diffuseColorMix, 16, 4, 0.0f),
    DLR_FIELD(rspLightDiffuseMix, 17, 1, 0.0f),
};

#undef DLR_FIELD

// Steps to the field by byte offset. Valid just for float entries; the unsigned mask bits are
// handled by member name instead.
float *floatsAt(DrawMaterial &m, const AttributeField &f) {
    return reinterpret_cast<float *>(reinterpret_cast<uint8_t *>(&m) + f.offset);
}

const float *floatsAt(const DrawMaterial &m, const AttributeField &f) {
    return reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(&m) + f.offset);
}

}  // namespace

MaterialAttributes zeroMaterialAttributes() {
    // Every value 0, not the defaults a new record starts with.
    return std::bit_cast<MaterialAttributes>(std::array<std::byte, sizeof(MaterialAttributes)>{});
}

// Fills a local record and assigns it at the end, so a JSON type error thrown halfway leaves the
// caller's record as it was.
void from_json(const nlohmann::json &value, DrawMaterial &attributes) {
    DrawMaterial read = zeroMaterialAttributes();
    for (const AttributeField &f : attributeFields) {
        if (f.isUnsigned) {
            read.lightGroupMaskBits = value.value(f.key, uint32_t(0));
            continue;
        }
        float *out = floatsAt(read, f);
        // A missing key yields the table's default, but a key holding a non-number throws.
        if (f.count == 1) {
            *out = value.value(f.key, f.missing);
            continue;
        }
        const auto member = value.find(f.key);
        if (member == value.end()) {
            // A vector's default is repeated per component: without a specularColor key the color
            // reads as 1, 1, 1.
            for (int i = 0; i < f.count; i++) {
                out[i] = f.missing;
            }
        } else {
            floatsFromJson(*member, out, f.count);
        }
    }
    // The mask is stored under its own key, not worked out from which attributes are present. If
    // it is missing it reads as 0, and applyMaterialPreset then copies nothing.
    read.enabledAttributes = value.value("enabledAttributes", uint32_t(0));
    attributes = read;
}

// Writes all table entries whatever the mask says, so values of switched-off attributes survive a
// save and reload.
void to_json(nlohmann::json &value, const DrawMaterial &attributes) {
    value = nlohmann::json::object();
    for (const AttributeField &f : attributeFields) {
        if (f.isUnsigned) {
            value[f.key] = attributes.lightGroupMaskBits;
        } else if (f.count == 1) {
            // Widening a float to double is exact, so a finite value reads back unchanged.
            value[f.key] = double(*floatsAt(attributes, f));
        } else {
            value[f.key] = floatsToJson(floatsAt(attributes, f), f.count);
        }
    }
    value["enabledAttributes"] = attributes.enabledAttributes;
}

// The base part and "description" are required; the rest fall back to defaults. A false return can
// come after the base part has been read, so the object may be partly updated.
bool PresetMaterial::read(const nlohmann::json &entry) {
    if (!PresetBase::read(entry)) {
        return false;
    }
    const auto found = entry.find("description");
    if (found == entry.end()) {
        return false;
    }
    description = found->get<MaterialAttributes>();
    lightPresetName = entry.value("lightPresetName", std::string());
    // The defaults from here on are neutral in adaptPresetLight: tints and attenuations of 0 skip
    // their step, and a scale of 1 keeps distances.
    lightPrimColorTint = entry.value("lightPrimColorTint", 0.0f);
    lightPrimAlphaAttenuation = entry.value("lightPrimAlphaAttenuation", 0.0f);
    lightEnvColorTint = entry.value("lightEnvColorTint", 0.0f);
    lightEnvAlphaAttenuation = entry.value("lightEnvAlphaAttenuation", 0.0f);
    lightScale = entry.value("lightScale", 1.0f);
    interpolationEnabled = entry.value("interpolationEnabled", true);
    return true;
}

// The keys must match those in read, which would quietly use a default for a misspelt one.
bool PresetMaterial::write(nlohmann::json &entry) const {
    if (!PresetBase::write(entry)) {
        return false;
    }
    entry["description"] = description;
    entry["lightPresetName"] = lightPresetName;
    entry["lightPrimColorTint"] = double(lightPrimColorTint);
    entry["lightPrimAlphaAttenuation"] = double(lightPrimAlphaAttenuation);
    entry["lightEnvColorTint"] = double(lightEnvColorTint);
    entry["lightEnvAlphaAttenuation"] = double(lightEnvAlphaAttenuation);
    entry["lightScale"] = double(lightScale);
    entry["interpolationEnabled"] = interpolationEnabled;
    return true;
}

// Copies just the attributes whose bit is set and leaves the material's own enabledAttributes
// alone. A mask of 0x81 has bits 0 and 7, so ignoreNormalFactor (4 bytes) and specularColor (12
// bytes) are copied.
void applyMaterialPreset(const PresetMaterial &preset, MaterialAttributes &material) {
    const MaterialAttributes &values = preset.description;
    const uint32_t mask = values.enabledAttributes;
    for (const AttributeField &f : attributeFields) {
        if ((mask & (1u << f.bit)) != 0) {
            // A byte copy serves floats and the unsigned entry alike, as both use 4 bytes per
            // element.
            std::memcpy(reinterpret_cast<uint8_t *>(&material) + f.offset,
                        reinterpret_cast<const uint8_t *>(&values) + f.offset, size_t(f.count) * 4);
        }
    }
}

LightRecord adaptPresetLight(const LightRecord &source, const PresetMaterial &preset, const float4 &translation,
                             const float4 &primColor, const float4 &envColor) {
    LightRecord light = source;
    const float t[3] = {translation.x, translation.y, translation.z};
    for (int i = 0; i < 3; i++) {
        // Scale comes before translation, so the offset itself is not scaled: position 10, scale 2
        // and translation 5 give 25.
        light.position[i] = light.position[i] * preset.lightScale + t[i];
    }
    light.attenuation *= preset.lightScale;  // float 9: a distance
    auto tint = [&light](const float4 &color, float colorTint, float alphaAttenuation) {
        if (colorTint > 0.0f) {
            const float c[3] = {color.x, color.y, color.z};
            for (int i = 0; i < 3; i++) {
                // Blends from 1 towards the color channel: channel 0.5 with tint 0.5 gives 1 -
                // 0.25 = 0.75, and tint 1 gives the channel itself.
                const float factor = 1.0f + (c[i] - 1.0f) * colorTint;
                light.color[i] *= factor;
                light.secondColor[i] *= factor;
            }
        }
        if (alphaAttenuation > 0.0f) {
            light.attenuation *= 1.0f + (color.w - 1.0f) * alphaAttenuation;
        }
    };
    // Both tints multiply into the same light, so their effects combine: factors of 0.75 and 0.5
    // leave 0.375 of the color.
    tint(primColor, preset.lightPrimColorTint, preset.lightPrimAlphaAttenuation);
    tint(envColor, preset.lightEnvColorTint, preset.lightEnvAlphaAttenuation);
    return light;
}

}  // namespace DLR
