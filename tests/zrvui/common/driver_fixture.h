#pragma once
// The UI driver's hooks on lavapipe over a 1920 x 1080 image, driven as the
// present queue drives them, with the build's assets, SDL's dummy drivers,
// a fresh settings folder and the input layer connected as the program
// connects it. A fixture says what it registers and binds before the input
// layer is connected, and what it sets up once the assets are in reach.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "../driver/hook_frames.h"
#include "../driver/render_fixture.h"
#include "dlr/app/app_support.h"
#include "host/frontend.h"
#include "sdl_fixture.h"
#include "vulkan_test_env.h"
#include "zrvinput/devices.h"
#include "zrvinput/ui_hooks.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/program_config.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace ui_test {

class DriverTest : public rhi_test::VulkanTest {
protected:
    // The settings folder is "<temp>/<folder_prefix><pid>".
    explicit DriverTest(std::string folder_prefix) : folder_prefix_(std::move(folder_prefix)) {}

    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        zrvinput::reset_input_state();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        settings_folder = std::filesystem::temp_directory_path() / (folder_prefix_ + std::to_string(::getpid()));
        std::filesystem::remove_all(settings_folder);
        std::filesystem::create_directories(settings_folder);
        set_up_input();
        host::connect_input_layer();

        // The UI reads the build's assets, as the program reads its own.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(ZRV_TEST_ASSETS).parent_path());
        zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
        set_up_ui();
        zrvui::set_repeat_clock_for_testing([] { return int64_t(0); });
        zrvui::set_pulse_clock_for_testing([] { return std::chrono::milliseconds(100); });
        zrvui::programconfig::set_program_name("ZRV Test");
        zrvui::set_render_hooks();
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
        target = std::make_unique<OffscreenTarget>(device.get(), 1920, 1080);
    }
    void TearDown() override {
        pad.detach();
        if (zrvui::ui_state_exists()) DLR::getRenderHookDeinit()();
        zrvui::set_repeat_clock_for_testing({});
        zrvui::set_pulse_clock_for_testing({});
        zrvinput::set_ui_hooks({});
        SDL_Quit();
        target.reset();
        std::filesystem::current_path(previous);
        zrvui::config::reset_for_testing();
        std::filesystem::remove_all(settings_folder);
        VulkanTest::TearDown();
    }

    // The profiles, bindings and settings the input layer starts with.
    virtual void set_up_input() = 0;
    // What the fixture sets up once the assets are in reach.
    virtual void set_up_ui() {}

    static void pump(std::initializer_list<SDL_Event> events) { ui_test::pump(events); }
    static SDL_Event key(SDL_Keycode code, SDL_Scancode scancode, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = scancode;
        return e;
    }
    void press_pad(SDL_GameControllerButton button) {
        pad.button(button, true);
        pad.button(button, false);
        zrvinput::poll_events();
    }

    std::filesystem::path previous, settings_folder;
    std::unique_ptr<OffscreenTarget> target;
    input_test::VirtualPad pad;

private:
    std::string folder_prefix_;
};

}  // namespace ui_test
