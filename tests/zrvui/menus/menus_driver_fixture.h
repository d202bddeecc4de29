#pragma once
// The UI driver's hooks on lavapipe over a 1920 x 1080 image, driven as the
// present queue drives them, with the build's assets, SDL's dummy drivers,
// the built-in binding profiles at their defaults and the input layer
// connected as the program connects it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "dlr/app/app_support.h"
#include "host/frontend.h"
#include "../common/settings_fixture.h"
#include "render_fixture.h"
#include "sdl_fixture.h"
#include "zrvinput/devices.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvinput/ui_hooks.h"
#include "zrvui/label.h"
#include "zrvui/menus/modal.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace menus_test {

namespace fs = std::filesystem;

constexpr rhi::RenderColor kClear{0.0f, 0.0f, 0.0f, 1.0f};

class MenusDriverTest : public rhi_test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        zrvinput::reset_input_state();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        settings_folder = fs::temp_directory_path() / ("zrvui-menus-" + std::to_string(::getpid()));
        fs::remove_all(settings_folder);
        fs::create_directories(settings_folder);
        register_settings();
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        zrvinput::apply_default_bindings(zrvinput::get_sp_controller_profile_index(),
                                         zrvinput::InputDevice::Controller);
        zrvinput::apply_default_bindings(zrvinput::get_sp_keyboard_profile_index(), zrvinput::InputDevice::Keyboard);
        zrvinput::set_single_player(true);
        host::connect_input_layer();

        previous = fs::current_path();
        fs::current_path(fs::path(ZRV_TEST_ASSETS).parent_path());
        zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
        zrvui::set_repeat_clock_for_testing([] { return int64_t(0); });
        zrvui::set_pulse_clock_for_testing([] { return std::chrono::milliseconds(100); });
        zrvui::set_last_input_controller(false);
        zrvui::programconfig::set_program_name("ZRV Test");
        zrvui::set_render_hooks();
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
        target = std::make_unique<ui_test::OffscreenTarget>(device.get(), 1920, 1080);
    }
    void TearDown() override {
        pad.detach();
        if (zrvui::ui_state_exists()) DLR::getRenderHookDeinit()();
        zrvui::set_repeat_clock_for_testing({});
        zrvui::set_pulse_clock_for_testing({});
        zrvinput::set_ui_hooks({});
        SDL_Quit();
        target.reset();
        fs::current_path(previous);
        zrvui::config::reset_for_testing();
        fs::remove_all(settings_folder);
        VulkanTest::TearDown();
    }

    // Before the bindings are set: the host's registration gives the
    // default bindings. Here, the general tab (controllers report without a
    // focused window, as its option allows by default).
    virtual void register_settings() { ui_test::register_test_settings(settings_folder); }

    void frame() {
        target->frame(kClear, [](rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer) {
            DLR::getRenderHookDraw()(list, framebuffer);
        });
    }
    static void pump(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) SDL_PushEvent(&e);
        zrvinput::poll_events();
    }
    static SDL_Event key(SDL_Keycode code, SDL_Scancode scancode, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = scancode;
        return e;
    }
    static void tap(SDL_Keycode code, SDL_Scancode scancode) { pump({key(code, scancode), key(code, scancode, false)}); }
    void press_pad(SDL_GameControllerButton button) {
        pad.button(button, true);
        pad.button(button, false);
        zrvinput::poll_events();
    }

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

    fs::path previous, settings_folder;
    std::unique_ptr<ui_test::OffscreenTarget> target;
    input_test::VirtualPad pad;
};

}  // namespace menus_test
