/*
 * Runs each test on a real SDL session without a window or hardware, with the input layer's UI
 * hooks and keyboard source redirected into the fixture. A test changes a virtual pad or the key
 * array, or pushes events, then runs a poll or a device-state refresh and checks the layer's
 * answers and what the hooks recorded. The hooks and the keyboard source refer to the fixture's
 * own members, so they are replaced before it is destroyed. Pads declared in a test body go before
 * that, while SDL is still running.
 */
#pragma once
// SDL under its dummy video driver with virtual game controllers, and a
// recorder for the input layer's hand-overs to the UI.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "zrv/runtime.h"
#include "zrvinput/devices.h"
#include "zrvinput/profiles.h"
#include "zrvinput/ui_hooks.h"

namespace input_test {

// The counters and lists are written by the hooks; captured, deadzone, rumble_strength and
// has_rumble are answers the hooks give back. Assigning an empty Recorder therefore also restores
// the default settings.
struct Recorder {
    std::vector<SDL_Event> queued;
    int toggles = 0;
    int quit_prompts = 0;
    int mouse_mode = 0;
    int modal_closes = 0;
    int controls_updates = 0;
    int mod_menu_updates = 0;
    std::vector<std::vector<std::filesystem::path>> drops;
    bool captured = false;
    double deadzone = 5.0;
    double rumble_strength = 25.0;
    bool has_rumble = true;

    std::vector<uint32_t> queued_types() const {
        std::vector<uint32_t> t;
        for (const SDL_Event& e : queued) t.push_back(e.type);
        return t;
    }
};

// The lambdas hold r by reference, so r has to outlive the hooks, and a changed setting is seen at
// the next call.
inline zrvinput::UiHooks recording_hooks(Recorder& r) {
    zrvinput::UiHooks h;
    h.queue_event = [&r](const SDL_Event& e) { r.queued.push_back(e); };
    h.is_input_captured = [&r] { return r.captured; };
    h.activate_mouse_mode = [&r] { r.mouse_mode++; };
    h.open_quit_game_prompt = [&r] { r.quit_prompts++; };
    h.drop_files = [&r](const std::vector<std::filesystem::path>& f) { r.drops.push_back(f); };
    h.update_mod_menu = [&r] { r.mod_menu_updates++; };
    h.close_assign_players_modal = [&r] { r.modal_closes++; };
    h.request_controls_update = [&r] { r.controls_updates++; };
    h.toggle_window_mode = [&r] { r.toggles++; };
    h.get_joystick_deadzone = [&r] { return r.deadzone; };
    h.has_rumble_strength_option = [&r] { return r.has_rumble; };
    h.get_rumble_strength = [&r] { return r.rumble_strength; };
    return h;
}

// One virtual game controller; its rumble callback records each request.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    // Stays set after detach, so a test can check that the old ID is no longer found.
    SDL_JoystickID id = -1;
    std::atomic<int> rumble_calls{0};
    // -1 means no request has come yet, which keeps that apart from a request for speed 0.
    std::atomic<int> last_high{-1};
    std::atomic<int> last_low{-1};
    bool refuse = false;

    VirtualPad() = default;
    // SDL keeps this object's address for the rumble callback, and a copy would close the same
    // joystick twice.
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    // SDL calls back into the pad until it is detached (closing stops its
    // rumble), so a pad leaves no device behind that points at it.
    ~VirtualPad() {
        // After SDL_Quit the handle is no longer valid, so nothing may be closed then.
        if (joystick != nullptr && SDL_WasInit(SDL_INIT_JOYSTICK) != 0) detach();
    }

    static int on_rumble(void* self, Uint16 low, Uint16 high) {
        auto* pad = static_cast<VirtualPad*>(self);
        pad->rumble_calls++;
        pad->last_low = low;
        pad->last_high = high;
        return pad->refuse ? -1 : 0;
    }

    void attach(Uint16 vendor, Uint16 product) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // With the full set of axes and buttons, the controller enum values serve directly as
        // joystick indices in button() and axis().
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = "Virtual Pad";
        desc.userdata = this;
        desc.Rumble = on_rumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // A failed assertion leaves only attach(), not the test that called it; id then stays at
        // -1.
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        id = SDL_JoystickInstanceID(joystick);
    }

    void detach() {
        // Device indices shift as pads come and go, so the current one is searched by instance ID.
        // Clearing the handle afterwards keeps the destructor from detaching again.
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickClose(joystick);
                SDL_JoystickDetachVirtual(i);
                joystick = nullptr;
                return;
            }
        }
    }

    // Values take effect at SDL's next joystick update.
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(joystick, a, v);
        SDL_JoystickUpdate();
    }
};

class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the driver choice during SDL_Init, so it has to be set first.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // Without this SDL ignores joystick input while no window of the program has the focus.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        // Each case starts from the layer's start state, whatever ran before
        // it in this process (handles of an earlier SDL session included).
        zrvinput::reset_input_state();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        zrvinput::set_ui_hooks(recording_hooks(rec));
        zrvinput::set_keyboard_source([this] { return zrvinput::KeyboardSnapshot{keys, SDL_NUM_SCANCODES, mods}; });
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        // Only the two single-player profiles are bound here, and they must exist before their
        // indices are asked for.
        zrvinput::apply_default_bindings(zrvinput::get_sp_keyboard_profile_index(), zrvinput::InputDevice::Keyboard);
        zrvinput::apply_default_bindings(zrvinput::get_sp_controller_profile_index(),
                                         zrvinput::InputDevice::Controller);
    }
    void TearDown() override {
        zrv::abandon_game_start();  // a test that started a game leaves none started
        // The hooks and the keyboard source point into this fixture, which is destroyed right
        // after, so neither may stay installed.
        zrvinput::set_ui_hooks({});
        zrvinput::set_keyboard_source({});
        SDL_Quit();
    }

    static SDL_Event key_event(SDL_Scancode scancode, uint16_t mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        // Only the scancode is filled in and the key code stays 0.
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event button_event(SDL_JoystickID which, uint8_t button, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = which;
        e.cbutton.button = button;
        return e;
    }
    static SDL_Event axis_event(SDL_JoystickID which, uint8_t axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = which;
        e.caxis.axis = axis;
        e.caxis.value = value;
        return e;
    }
    // Pushes the events and runs one poll over them (and whatever SDL adds).
    void poll(std::initializer_list<SDL_Event> events) {
        for (SDL_Event e : events) {
            SDL_PushEvent(&e);
        }
        zrvinput::poll_events();
    }
    // Changes the held state only and pushes no event, so the event filter sees nothing of it.
    void press_key(SDL_Scancode s, bool down = true) {
        keys[s] = down ? 1 : 0;
        zrvinput::update_device_state();
    }

    Recorder rec;
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    uint32_t mods = 0;
};

}  // namespace input_test
