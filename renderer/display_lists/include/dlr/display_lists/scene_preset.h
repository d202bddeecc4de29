#pragma once
// The scene presets' library.
#include <nlohmann/json.hpp>

#include "dlr/display_lists/preset_library.h"
#include "dlr/frame/scene_preset.h"

namespace DLR {

struct PresetSceneLibrary : PresetLibrary<PresetScene> {};

}  // namespace DLR
