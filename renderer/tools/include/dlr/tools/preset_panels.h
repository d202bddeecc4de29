#pragma once
// The preset libraries' panels: each library's list with its enable boxes,
// rename and delete, the library controls with their file dialogs and the
// name popup, and the editor of the selected preset of each kind. They draw
// into the current Dear ImGui window of an inspector frame.
#include <string>

#include "dlr/display_lists/draw_call_preset.h"
#include "dlr/display_lists/material_preset.h"
#include "dlr/display_lists/scene_preset.h"

namespace DLR {

using PresetSceneInspector = PresetLibraryInspector<PresetScene, PresetSceneLibrary>;
using PresetMaterialInspector = PresetLibraryInspector<PresetMaterial, PresetMaterialLibrary>;

enum class PresetNameStatus { Valid, Empty, InUse };

// A typed name is empty, or in use when another preset than oldName has it;
// names compare byte for byte.
template <typename Library>
PresetNameStatus presetNameStatus(const Library &library, const std::string &typed, const std::string &oldName) {
    if (typed.empty()) {
        return PresetNameStatus::Empty;
    }
    if (typed != oldName && library.presetMap.count(typed) != 0) {
        return PresetNameStatus::InUse;
    }
    return PresetNameStatus::Valid;
}

// What the name popup says below its buttons; null for a valid name.
const char *presetNameMessage(PresetNameStatus status);

// "OK" of the name popup with a valid name: a rename of oldName (which
// selects the new name) or, without an old name, a copy of newPreset under
// the name. Whether the library changed.
template <typename Library>
bool applyPresetName(Library &library, std::string &selectedName, const std::string &typed,
                     const typename Library::PresetType &newPreset) {
    if (!selectedName.empty()) {
        if (typed == selectedName) {
            return false;
        }
        auto node = library.presetMap.extract(selectedName);
        if (!node.empty()) {
            node.key() = typed;
            library.presetMap.insert(std::move(node));
        }
        selectedName = typed;
        return true;
    }
    library.presetMap.insert_or_assign(typed, newPreset);
    return true;
}

// The list and controls; after a change of the library or of a row, the
// draw-call list resets the matching caches.
void drawPresetList(PresetDrawCallInspector &inspector, PresetDrawCallLibrary &library);
// Whether the library changed (deleted, created, renamed, loaded, saved).
bool drawPresetList(PresetSceneInspector &inspector, PresetSceneLibrary &library);
void drawPresetList(PresetMaterialInspector &inspector, PresetMaterialLibrary &library);

// Carries out a confirmed deletion and the paths the dialogs chose, draws
// "New preset", "Load library", "Save library" and the name popup; whether
// the library changed.
template <typename Preset, typename Library>
bool drawLibraryControls(PresetLibraryInspector<Preset, Library> &inspector, Library &library,
                         const Preset &newPreset);

void editSelectedPreset(PresetDrawCallInspector &inspector, PresetDrawCallLibrary &library,
                        const PresetMaterialLibrary &materials);
void editSelectedPreset(PresetSceneInspector &inspector, PresetSceneLibrary &library);
// Whether a value changed in this frame.
bool editSelectedPreset(PresetMaterialInspector &inspector, PresetMaterialLibrary &library,
                        const PresetLightsLibrary &lights);

}  // namespace DLR
