#pragma once
// The settings the UI driver reads every frame: a general tab as the host
// builds it (rumble only), loaded from a fresh folder.
#include <filesystem>

#include "zrv/runtime.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"

namespace ui_test {

// The stores' files go to folder, which the caller makes and removes.
inline void register_test_settings(const std::filesystem::path& folder) {
    zrv::set_app_folder_path(folder);
    zrvui::config::reset_for_testing();
    zrvui::config::create_general_tab({true, false, false}, "General");
    zrvui::config::finalize();
}

}  // namespace ui_test
