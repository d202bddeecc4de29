#pragma once
// The UI driver's hooks as the menus' tests drive them: the built-in
// binding profiles at their defaults for one player, the general tab's
// settings (or a fixture's own) registered before the bindings.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/driver_fixture.h"
#include "../common/settings_fixture.h"
#include "zrvinput/devices.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/label.h"
#include "zrvui/menus/modal.h"
#include "zrvui/ui_driver.h"

namespace menus_test {

namespace fs = std::filesystem;

constexpr rhi::RenderColor kClear{0.0f, 0.0f, 0.0f, 1.0f};

class MenusDriverTest : public ui_test::DriverTest {
protected:
    MenusDriverTest() : DriverTest("zrvui-menus-") {}

    void set_up_input() override {
        register_settings();
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        zrvinput::apply_default_bindings(zrvinput::get_sp_controller_profile_index(),
                                         zrvinput::InputDevice::Controller);
        zrvinput::apply_default_bindings(zrvinput::get_sp_keyboard_profile_index(), zrvinput::InputDevice::Keyboard);
        zrvinput::set_single_player(true);
    }
    void set_up_ui() override { zrvui::set_last_input_controller(false); }

    // Before the bindings are set: the host's registration gives the
    // default bindings. Here, the general tab (controllers report without a
    // focused window, as its option allows by default).
    virtual void register_settings() { ui_test::register_test_settings(settings_folder); }

    void frame() { ui_test::draw_hook_frame(*target, kClear); }
    static void tap(SDL_Keycode code, SDL_Scancode scancode) { pump({key(code, scancode), key(code, scancode, false)}); }

    // Each hint as its label and glyph texts joined by spaces (the texts
    // reach the engine at the context's update, which runs only while it
    // is shown: run here too).
    static std::vector<std::string> hints(zrvui::Modal* modal) {
        std::vector<std::string> out;
        modal->context.open();
        modal->context.process_updates();
        modal->context.close();
        if (modal->hint_bar == nullptr) return out;
        for (zrvui::Element* span : modal->hint_bar->get_children()) {
            std::string text;
            for (zrvui::Element* label : span->get_children()) {
                if (!text.empty()) text += " ";
                text += label->get_rml_element()->GetInnerRML();
            }
            out.push_back(text);
        }
        return out;
    }
    static std::string glyph(zrvinput::InputDevice device, zrvinput::GameInput input) {
        const int profile = device == zrvinput::InputDevice::Keyboard ? zrvinput::get_sp_keyboard_profile_index()
                                                                       : zrvinput::get_sp_controller_profile_index();
        return zrvinput::get_input_binding(profile, input, 0).to_string();
    }
};

}  // namespace menus_test
