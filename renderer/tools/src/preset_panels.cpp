// The preset panels: one list and set of library controls for every kind,
// the draw-call list's additions, and the three editors.
#include "dlr/tools/preset_panels.h"

#include <cfloat>
#include <cstddef>
#include <cstring>

#include <imgui.h>

#include "dlr/display_lists/file_dialogs.h"

namespace DLR {

namespace {

// Built on the first call and kept for the life of the process, so the reference stays valid.
const std::vector<FileFilter> &jsonFilters() {
    static const std::vector<FileFilter> filters = {FileFilter("JSON", "json")};
    return filters;
}

// Copies at most 255 bytes and always ends the text: a name of 300 bytes is cut to its first 255.
void setNameBuffer(char (&buffer)[256], const std::string &name) {
    const size_t length = name.size() < sizeof(buffer) - 1 ? name.size() : sizeof(buffer) - 1;
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
}

// The rows of the list inside its child region; whether a row changed the
// library (an enable box, a rename asked, a deletion confirmed).
template <typename Preset, typename Library>
bool drawRows(PresetLibraryInspector<Preset, Library> &inspector, Library &library, const char *id,
              bool *scrollToSelected) {
    bool changed = false;
    const ImVec2 free = ImGui::GetContentRegionAvail();
    // Leaves 64 pixels below the list for the buttons that drawLibraryControls puts there.
    // EndChild is due whatever BeginChild returns, which is why the result is not tested.
    ImGui::BeginChild(id, ImVec2(free.x, free.y - 64.0f), false, 0);
    const float width = ImGui::GetWindowWidth();
    for (auto &[name, preset] : library.presetMap) {
        // The rows use the same widget ids, and the preset's name, unique in the map, keeps them
        // apart.
        ImGui::PushID(name.c_str());
        changed |= ImGui::Checkbox("##enabled", &preset.enabled);
        ImGui::SameLine();
        const bool selected = name == inspector.selectedPresetName;
        // The selectable spans the whole row. The overlap flag lets the Rename and Delete buttons
        // drawn on top of it still receive their clicks.
        if (ImGui::Selectable(name.c_str(), selected, ImGuiSelectableFlags_AllowItemOverlap)) {
            inspector.selectedPresetName = name;
        }
        // The request stays set until the selected row comes by, then is cleared so that the user
        // can scroll freely again. The argument 0.0 puts the row at the top of the view.
        if (scrollToSelected != nullptr && *scrollToSelected && selected) {
            ImGui::SetScrollHereY(0.0f);
            *scrollToSelected = false;
        }
        ImGui::SameLine(width - 130.0f);
        if (ImGui::Button("Rename##preset")) {
            // Only notes the request. ImGui finds a popup by the id scope it was opened in, and
            // the name popup is drawn outside this child and row, so drawLibraryControls has to
            // open it.
            inspector.renameRequested = true;
            inspector.selectedPresetName = name;
            setNameBuffer(inspector.presetNameBuffer, name);
            changed = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Delete##preset")) {
            // Opened and drawn within the row's own id scope, so each row has a separate popup
            // despite the shared title, and the name confirmed below is that row's.
            ImGui::OpenPopup(inspector.deletePopupTitle);
        }
        if (ImGui::BeginPopupModal(inspector.deletePopupTitle, nullptr, 0)) {
            ImGui::TextUnformatted("Are you sure you want to delete this preset?");
            if (ImGui::Button("OK##deletePopup")) {
                ImGui::CloseCurrentPopup();
                // Erasing here would invalidate the loop's iterator. The name is kept instead, and
                // drawLibraryControls erases it after the loop.
                inspector.pendingDeletePresetName = name;
                changed = true;
            }
            ImGui::SameLine();
            if (ImGui::Button("Cancel##deletePopup")) {
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    return changed;
}

template <typename Preset, typename Library>
bool drawNamePopup(PresetLibraryInspector<Preset, Library> &inspector, Library &library, const Preset &newPreset) {
    bool changed = false;
    // EndPopup is due only when this returns true, hence the early return while the popup is
    // closed.
    if (!ImGui::BeginPopupModal(inspector.namePopupTitle, nullptr, 0)) {
        return false;
    }
    ImGui::InputText("##newPresetName", inspector.presetNameBuffer, sizeof(inspector.presetNameBuffer), 0);
    const std::string typed = inspector.presetNameBuffer;
    // Judged anew each frame from the text as it stands, so the OK button and the message follow
    // the typing.
    const PresetNameStatus status = presetNameStatus(library, typed, inspector.selectedPresetName);
    ImGui::BeginDisabled(status != PresetNameStatus::Valid);
    if (ImGui::Button("OK")) {
        // The selected name tells the two uses apart: it is empty after New preset, because
        // openNamePopup clears it, and holds the old name after Rename.
        changed = applyPresetName(library, inspector.selectedPresetName, typed, newPreset);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        ImGui::CloseCurrentPopup();
    }
    if (const char *message = presetNameMessage(status)) {
        ImGui::TextUnformatted(message);
    }
    ImGui::EndPopup();
    return changed;
}

}  // namespace

// Returns null for a status that needs no message, such as Valid, so callers must test the result
// before showing it.
const char *presetNameMessage(PresetNameStatus status) {
    switch (status) {
    case PresetNameStatus::Empty:
        return "Please enter a valid name.";
    case PresetNameStatus::InUse:
        return "That name is already being used.";
    default:
        return nullptr;
    }
}

namespace {

// For new presets only. Clearing the selection makes the popup create a preset instead of renaming
// one; a rename skips this function because its row has already filled in both the selection and
// the buffer.
void openNamePopup(const char *title, std::string &selectedName, char (&buffer)[256]) {
    ImGui::OpenPopup(title);
    selectedName.clear();
    buffer[0] = '\0';
}

}  // namespace

// Carries out what the rows and the file dialogs asked for, then draws the buttons and the name
// popup. It has to run after the rows, and in the same id scope each frame, or the popup it opens
// is not found. Returns true when the library was changed, loaded or saved.
template <typename Preset, typename Library>
bool drawLibraryControls(PresetLibraryInspector<Preset, Library> &inspector, Library &library,
                         const Preset &newPreset) {
    using Results = typename PresetLibraryInspector<Preset, Library>::FileDialogResults;
    // The dialog callbacks hold copies of this pointer, so a path chosen late still has somewhere
    // to go, even if the inspector is gone by then.
    const std::shared_ptr<Results> results = inspector.fileDialogResults;
    // Held to the end, so a callback on another thread cannot change the paths between the test,
    // the use and the clearing below.
    std::lock_guard lock(results->mutex);
    bool changed = false;
    if (!inspector.pendingDeletePresetName.empty()) {
        library.presetMap.erase(inspector.pendingDeletePresetName);
        // Drops a selection that would otherwise name the preset just erased; the selection of
        // another preset is kept.
        if (inspector.selectedPresetName == inspector.pendingDeletePresetName) {
            inspector.selectedPresetName.clear();
        }
        inspector.pendingDeletePresetName.clear();
        changed = true;
    }
    ImGui::NewLine();
    const bool create = ImGui::Button("New preset");
    ImGui::SameLine();
    if (ImGui::Button("Load library")) {
        FileDialog::openFileDialog(jsonFilters(), [results](const std::filesystem::path &path) {
            std::lock_guard inner(results->mutex);
            results->loadPath = path;
        });
    }
    ImGui::SameLine();
    if (ImGui::Button("Save library")) {
        FileDialog::saveFileDialog(jsonFilters(), [results](const std::filesystem::path &path) {
            std::lock_guard inner(results->mutex);
            results->savePath = path;
        });
    }
    if (create) {
        openNamePopup(inspector.namePopupTitle, inspector.selectedPresetName, inspector.presetNameBuffer);
    }
    if (inspector.renameRequested) {
        ImGui::OpenPopup(inspector.namePopupTitle);
        inspector.renameRequested = false;
    }
    // A path that is not empty means a dialog has delivered one, in this frame or an earlier one.
    // Clearing it afterwards makes the load happen once.
    if (!results->loadPath.empty()) {
        // Emptied first, so no preset of the old library remains beside the loaded ones. The
        // selected name may now match nothing, which the editors check for.
        library.presetMap.clear();
        library.load(results->loadPath);
        results->loadPath.clear();
        changed = true;
    }
    if (!results->savePath.empty()) {
        library.save(results->savePath);
        results->savePath.clear();
        // A save counts as a change too, so the draw-call list resets its caches after it.
        changed = true;
    }
    changed |= drawNamePopup(inspector, library, newPreset);
    return changed;
}

// The template's body is in this source file, so other files can link only against the kinds
// instantiated here. A further preset kind used elsewhere needs its own line.
template bool drawLibraryControls(PresetDrawCallInspector::PresetLibraryInspector &, PresetDrawCallLibrary &,
                                  const PresetDrawCall &);
template bool drawLibraryControls(PresetSceneInspector &, PresetSceneLibrary &, const PresetScene &);
template bool drawLibraryControls(PresetMaterialInspector &, PresetMaterialLibrary &, const PresetMaterial &);

// The order matters: the rows record deletions and renames, a request for a new preset opens the
// popup, and the controls then act on both in the same frame.
void drawPresetList(PresetDrawCallInspector &inspector, PresetDrawCallLibrary &library) {
    const bool rowsChanged = drawRows(inspector, library, "##drawCallPresets", &inspector.scrollToSelected);
    // Set from outside this function to start a new preset without the button. The popup is opened
    // here, in the scope where drawLibraryControls will look for it.
    if (inspector.openNewPresetRequested) {
        openNamePopup(inspector.namePopupTitle, inspector.selectedPresetName, inspector.presetNameBuffer);
        inspector.openNewPresetRequested = false;
    }
    if (drawLibraryControls(inspector, library, inspector.newPreset)) {
        // The key prepared for the next new preset is dropped after any change made by the
        // controls, not just after a creation. A change in the rows alone keeps it and resets only
        // the caches.
        inspector.newPreset.key = DrawCallKey();
        library.resetCaches();
    } else if (rowsChanged) {
        library.resetCaches();
    }
}

// The result is that of the library controls. A confirmed deletion is included, because the
// controls carry it out within this same call.
bool drawPresetList(PresetSceneInspector &inspector, PresetSceneLibrary &library) {
    drawRows(inspector, library, "##scenePresets", nullptr);
    return drawLibraryControls(inspector, library, PresetScene());
}

// Works like the scene list, with a default-made preset as the start for new ones, but reports
// nothing to its caller.
void drawPresetList(PresetMaterialInspector &inspector, PresetMaterialLibrary &library) {
    drawRows(inspector, library, "##materialPresets", nullptr);
    drawLibraryControls(inspector, library, PresetMaterial());
}

namespace {

// A row's enable box for one bit of a mask, then its label, greyed while
// the bit is clear; whether the bit is set after the box.
template <typename Mask>
bool maskRow(const char *label, const char *checkboxId, Mask &mask, Mask bit, bool &changed) {
    // This id is still pushed when the function returns, so that the caller's fields for the row
    // fall under it. Every call must therefore be followed by one PopID, whichever value comes
    // back.
    ImGui::PushID(label);
    bool on = (mask & bit) != 0;
    if (ImGui::Checkbox(checkboxId, &on)) {
        // Touches the one bit and leaves the others: with mask 5 and bit 4, clearing gives 1, and
        // setting it again gives 5.
        mask = on ? Mask(mask | bit) : Mask(mask & ~bit);
        changed = true;
    }
    ImGui::SameLine();
    if (on) {
        // The label goes through a format of its own, so a percent sign in it would be printed as
        // it is.
        ImGui::Text("%s", label);
    } else {
        ImGui::TextDisabled("%s", label);
    }
    return on;
}

// The null limits leave the whole 32-bit range open, as these words are bit patterns and not
// quantities.
bool dragU32(const char *id, uint32_t &value) {
    return ImGui::DragScalar(id, ImGuiDataType_U32, &value, 1.0f, nullptr, nullptr, nullptr, 0);
}

// A combo of another library's preset names under "Clear", the named one
// marked (a cleared name marks none); whether the name changed.
template <typename PresetMap>
bool presetNameCombo(const char *label, std::string &presetName, const PresetMap &presets) {
    bool changed = false;
    // The preview is the stored text itself, so a name whose preset has been deleted or renamed
    // still shows until another is chosen.
    if (!ImGui::BeginCombo(label, presetName.c_str(), 0)) {
        return false;
    }
    if (ImGui::Selectable("Clear")) {
        presetName.clear();
        changed = true;
    }
    for (const auto &entry : presets) {
        const std::string &name = entry.first;
        const bool chosen = !presetName.empty() && presetName == name;
        if (ImGui::Selectable(name.c_str(), chosen)) {
            presetName = name;
            changed = true;
        }
        if (chosen) {
            // Makes the list open with the current choice focused and in view.
            ImGui::SetItemDefaultFocus();
        }
    }
    ImGui::EndCombo();
    return changed;
}

}  // namespace

// Edits the selected draw-call preset in place and resets the library's caches once at the end if
// something changed. The materials are used only for their names.
void editSelectedPreset(PresetDrawCallInspector &inspector, PresetDrawCallLibrary &library,
                        const PresetMaterialLibrary &materials) {
    // A copy, because a click in the list of duplicates changes the inspector's name while this
    // one is still needed for comparing.
    const std::string selected = inspector.selectedPresetName;
    const auto found = library.presetMap.find(selected);
    // Nothing is drawn without a selection, or when the selected name is no longer in the library.
    if (selected.empty() || found == library.presetMap.end()) {
        return;
    }
    PresetDrawCall &preset = found->second;
    DrawCallKey &key = preset.key;
    uint64_t &attribute = preset.mask.attribute;
    bool changed = false;
    ImGui::PushID(selected.c_str());
    if (maskRow("Texture hashes", "##Checkbox", attribute, DrawCallMask::Texture, changed)) {
        // Closes the row's id, which maskRow left open, before the hash fields; the other branch
        // does the same. The fields then lie directly under the preset's id.
        ImGui::PopID();
        ImGui::Indent();
        for (int i = 0; i < 2; i++) {
            // Both fields carry the label Hash, so the index has to tell them apart.
            ImGui::PushID(i);
            changed |= ImGui::DragScalar("Hash", ImGuiDataType_U64, &key.tmemHashes[i], 1.0f, nullptr, nullptr,
                                         nullptr, 0);
            ImGui::PopID();
        }
        ImGui::Unindent();
    } else {
        ImGui::PopID();
    }
    // The word rows: their fields on the row's line while the bit is set.
    const struct {
        const char *label;
        uint64_t bit;
        const char *ids[2];
        uint32_t *words[2];
    } wordRows[] = {
        {"Combine", DrawCallMask::Combine, {"##colorCombinerL", "##colorCombinerH"}, {&key.combineL, &key.combineH}},
        {"Other mode", DrawCallMask::OtherMode, {"##otherModeL", "##otherModeH"}, {&key.otherModeL, &key.otherModeH}},
        {"Geometry mode", DrawCallMask::GeometryMode, {"##geometryMode", nullptr}, {&key.geometryMode, nullptr}},
    };
    for (const auto &row : wordRows) {
        const bool on = maskRow(row.label, "##Checkbox", attribute, row.bit, changed);
        ImGui::PopID();
        // While the bit is clear no field is drawn, but the words keep their values and come back
        // when the bit is set again.
        for (int i = 0; on && i < 2 && row.words[i] != nullptr; i++) {
            ImGui::SameLine();
            changed |= dragU32(row.ids[i], *row.words[i]);
        }
    }
    changed |= presetNameCombo("Material preset", preset.materialPresetName, materials.presetMap);
    bool listed = false;
    for (const auto &[name, other] : library.presetMap) {
        // Compares whole keys and ignores the masks, so two presets count as duplicates even when
        // they have different parts of the key enabled.
        if (name == selected || !(other.key == key)) {
            continue;
        }
        if (!listed) {
            ImGui::NewLine();
            ImGui::TextUnformatted("Duplicate calls:");
            ImGui::Indent();
            listed = true;
        }
        if (ImGui::Selectable(name.c_str())) {
            // The jump shows from the next frame on, because the preset edited here was looked up
            // at the top. The scroll request makes drawRows bring the new row into view.
            inspector.selectedPresetName = name;
            inspector.scrollToSelected = true;
            break;
        }
    }
    // Reached after the break as well, so the indent is undone on both ways out of the loop.
    if (listed) {
        ImGui::Unindent();
    }
    ImGui::PopID();
    // A jump to a duplicate is not counted, since it leaves the library as it was.
    if (changed) {
        library.resetCaches();
    }
}

namespace {


// Edits count floats that lie next to each other, shown side by side. The limits hold for
// dragging; a number typed into the field is not clamped, as no flag asks for it.
bool dragFloats(const char *label, float *values, int count, float speed, float min, float max) {
    return ImGui::DragScalarN(label, ImGuiDataType_Float, values, count, speed, &min, &max, "%.3f", 0);
}

}  // namespace

// Writes straight into the preset and reports nothing, so a caller cannot learn from it whether a
// value changed.
void editSelectedPreset(PresetSceneInspector &inspector, PresetSceneLibrary &library) {
    const auto found = library.presetMap.find(inspector.selectedPresetName);
    if (inspector.selectedPresetName.empty() || found == library.presetMap.end()) {
        return;
    }
    PresetScene &preset = found->second;
    ImGui::PushID(inspector.selectedPresetName.c_str());
    ImGui::Checkbox("Estimate Ambient", &preset.estimateAmbientLight);
    // Shows either the intensity for the estimate or the two fixed colours. The hidden values are
    // kept, so switching back and forth loses nothing.
    if (preset.estimateAmbientLight) {
        dragFloats("Ambient Intensity", &preset.ambientLightIntensity, 1, 0.01f, 0.0f, FLT_MAX);
    } else {
        dragFloats("Ambient Base Color", preset.ambientBaseColor, 3, 0.01f, 0.0f, 100.0f);
        dragFloats("Ambient No GI Color", preset.ambientNoGIColor, 3, 0.01f, 0.0f, 100.0f);
    }
    // From "Eye Light Diffuse Color" on, every scene preset shows these.
    const struct {
        const char *label;
        float *values;
        int floats;
        float min;
        float max;
    } controls[] = {
        {"Eye Light Diffuse Color", preset.eyeLightDiffuseColor, 3, 0.0f, 100.0f},
        {"Eye Light Specular Color", preset.eyeLightSpecularColor, 3, 0.0f, 100.0f},
        {"GI Diffuse Strength", &preset.giDiffuseStrength, 1, 0.0f, 100.0f},
        {"GI Background Strength", &preset.giBackgroundStrength, 1, 0.0f, 100.0f},
        {"Exposure", &preset.tonemapExposure, 1, 0.0f, 20.0f},
        {"White Point", &preset.tonemapWhite, 1, 0.0f, 10.0f},
        {"Black Level", &preset.tonemapBlack, 1, 0.0f, 10.0f},
        {"Eye Adaption Minimum", &preset.minLuminance, 1, -20.0f, 20.0f},
        {"Eye Adaption Range", &preset.luminanceRange, 1, -20.0f, 20.0f},
        {"Eye Adaption Update Time", &preset.lumaUpdateTime, 1, 0.0f, 4.0f},
    };
    // All rows share the drag speed of 0.01 per pixel; only the limits come from the table.
    for (const auto &control : controls) {
        dragFloats(control.label, control.values, control.floats, 0.01f, control.min, control.max);
    }
    ImGui::PopID();
}

namespace {

// Ties a row of the editor to a field by its byte offset, and to the bit that enables it. The
// offset carries no type, so floats must agree with the real field or the editor would write over
// its neighbours.
struct MaterialRow {
    const char *label;
    size_t offset;
    uint32_t bit;
    int floats;  // 0: the light group mask, an integer field
    float speed;
    float min;
    float max;
};

// Takes the offset from the field's name, so a changed layout of MaterialAttributes needs no edit
// here, while a renamed field fails to compile.
#define DLR_MATERIAL(label, field, bit, floats, speed, min, max) \
    {label, offsetof(MaterialAttributes, field), bit, floats, speed, min, max}

// The order is only that of display. The bit is a position in enabledAttributes and does not
// follow the order: Depth decal bias has 18 between rows with 11 and 13. Each row needs a bit of
// its own, or two boxes would switch together.
const MaterialRow materialRows[] = {
    DLR_MATERIAL("Ignore normal factor", ignoreNormalFactor, 0, 1, 1.0f, 0.0f, 1.0f),
    DLR_MATERIAL("UV detail scale", uvDetailScale, 1, 1, 0.01f, -50.0f, 50.0f),
    DLR_MATERIAL("Reflection factor", reflectionFactor, 2, 1, 0.01f, 0.0f, 1.0f),
    DLR_MATERIAL("Reflection fresnel factor", reflectionFresnelFactor, 3, 1, 0.01f, 0.0f, 1.0f),
    DLR_MATERIAL("Roughness factor", roughnessFactor, 4, 1, 0.001f, 0.0f, 1.0f),
    DLR_MATERIAL("Refraction factor", refractionFactor, 5, 1, 0.01f, 0.0f, 2.0f),
    DLR_MATERIAL("Shadow catcher factor", shadowCatcherFactor, 6, 1, 0.01f, 0.0f, 1.0f),
    DLR_MATERIAL("Specular color", specularColor, 7, 3, 0.01f, 0.0f, 100.0f),
    DLR_MATERIAL("Specular exponent", specularExponent, 8, 1, 0.1f, 0.0f, 1000.0f),
    DLR_MATERIAL("Solid alpha multiplier", solidAlphaMultiplier, 9, 1, 0.01f, 0.0f, 10.0f),
    DLR_MATERIAL("Shadow alpha multiplier", shadowAlphaMultiplier, 10, 1, 0.01f, 0.0f, 10.0f),
    DLR_MATERIAL("Depth order bias", depthOrderBias, 11, 1, 0.01f, -10000.0f, 10000.0f),
    DLR_MATERIAL("Depth decal bias", depthDecalBias, 18, 1, 0.01f, 0.0f, 1000.0f),
    DLR_MATERIAL("Shadow ray bias", shadowRayBias, 13, 1, 1.0f, 0.0f, 1000.0f),
    DLR_MATERIAL("Self light", selfLight, 14, 3, 0.01f, 0.0f, 10.0f),
    DLR_MATERIAL("Diffuse color mix", diffuseColorMix, 16, 4, 0.01f, 0.0f, 1.0f),
    DLR_MATERIAL("Light group mask bits", lightGroupMaskBits, 15, 0, 0.0f, 0.0f, 0.0f),
};

#undef DLR_MATERIAL

}  // namespace

// Returns true when a value, an enable bit or the light's name was changed, and leaves it to the
// caller to act on that.
bool editSelectedPreset(PresetMaterialInspector &inspector, PresetMaterialLibrary &library,
                        const PresetLightsLibrary &lights) {
    const auto found = library.presetMap.find(inspector.selectedPresetName);
    if (inspector.selectedPresetName.empty() || found == library.presetMap.end()) {
        return false;
    }
    PresetMaterial &preset = found->second;
    MaterialAttributes &description = preset.description;
    bool changed = false;
    ImGui::PushID(inspector.selectedPresetName.c_str());
    for (const MaterialRow &row : materialRows) {
        // Turns the position into a mask: Specular color, with 7, gives 128. The id that maskRow
        // pushes stays open over the value field, which is why all rows can use the same value id.
        const bool on = maskRow(row.label, "", description.enabledAttributes, 1u << row.bit, changed);
        if (on) {
            ImGui::SameLine();
            uint8_t *field = reinterpret_cast<uint8_t *>(&description) + row.offset;
            if (row.floats == 0) {
                int value;
                // Copied out and back as bytes, because the field need not be an int. A mask with
                // all 32 bits set therefore appears as -1.
                std::memcpy(&value, field, 4);  // shown signed
                if (ImGui::InputInt("##value", &value, 1, 100, 0)) {
                    std::memcpy(field, &value, 4);
                    changed = true;
                }
            } else {
                changed |= dragFloats("##value", reinterpret_cast<float *>(field), row.floats, row.speed, row.min,
                                      row.max);
            }
        }
        // Matches the push inside maskRow and is needed for rows that are switched off as well.
        ImGui::PopID();
    }
    ImGui::NewLine();
    changed |= presetNameCombo("Light preset", preset.lightPresetName, lights.presetMap);
    // Depends on the name alone, not on whether such a light still exists. Clearing the name hides
    // these values without resetting them.
    if (!preset.lightPresetName.empty()) {
        const struct {
            const char *label;
            const char *id;
            float *value;
            float speed;
            float max;
        } lightRows[] = {
            {"Light scale", "##lightScale", &preset.lightScale, 0.5f, FLT_MAX},
            {"Light prim color tint", "##lightPrimColorTint", &preset.lightPrimColorTint, 0.01f, 1.0f},
            {"Light prim alpha attenuation", "##lightPrimAlphaAttenuation", &preset.lightPrimAlphaAttenuation, 0.01f,
             1.0f},
            {"Light env color tint", "##lightEnvColorTint", &preset.lightEnvColorTint, 0.01f, 1.0f},
            {"Light env alpha attenuation", "##lightEnvAlphaAttenuation", &preset.lightEnvAlphaAttenuation, 0.01f,
             1.0f},
        };
        // The text stands to the left of its field, so the field's own label is an id that ImGui
        // does not show. All five start at zero, and the scale's FLT_MAX leaves it practically
        // without an upper limit.
        for (const auto &row : lightRows) {
            ImGui::TextUnformatted(row.label);
            ImGui::SameLine();
            changed |= ImGui::DragFloat(row.id, row.value, row.speed, 0.0f, row.max, "%.3f", 0);
        }
    }
    ImGui::TextUnformatted("Interpolation");
    ImGui::SameLine();
    changed |= ImGui::Checkbox("##enabled", &preset.interpolationEnabled);
    ImGui::PopID();
    return changed;
}

}  // namespace DLR
