#include "zrvinput/devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "input_internal.h"
#include "zrv/runtime.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"

namespace zrvinput {
namespace {

constexpr int32_t scancode_return = 40;
constexpr int32_t scancode_escape = 41;
constexpr int32_t scancode_f11 = 68;
constexpr uint32_t alt_modifiers = 0x300;
constexpr int32_t max_button = 20;

// The keyboard copy: written by update_device_state, read by the binding
// reads; the lock keeps the array and its count together.
std::mutex keyboard_mutex;
KeyboardSnapshot keyboard;
std::function<KeyboardSnapshot()> keyboard_source;

// The modal dialogs, as their threads tell them. A span starts when the
// first of them opens and lasts until the pump has caught up with their
// closing.
struct DialogSpans {
    std::mutex mutex;
    int open = 0;
    uint64_t closes = 0;
    bool spanning = false;
    uint32_t start = 0;  // SDL ticks
};
DialogSpans dialogs;

// SDL stamps an event as it takes it in, in milliseconds that wrap.
bool at_or_after(uint32_t time, uint32_t since) { return int32_t(time - since) >= 0; }

// Main thread only: the pump's flags, the dropped-file list and the span
// of the last dialogs it caught up with.
struct PumpState {
    bool quit_requested = false;
    bool mod_menu_refreshed = false;
    // A window's close waiting for the UI to handle the events queued
    // before it, up to this count.
    bool close_waiting = false;
    uint64_t close_after = 0;
    uint32_t close_since = 0;  // SDL ticks
    std::vector<std::filesystem::path> dropped_files;
    uint64_t closes_seen = 0;
    bool dialog_open = false;
    uint32_t open_since = 0;
    bool dropping = false;
    uint32_t drop_from = 0, drop_until = 0;
};
PumpState pump;

// After a close, whatever SDL takes in now came while the dialog held the
// program (a thread it blocked may have kept the pump from running): the
// span runs to this moment. While a dialog is open it runs on, from the
// first one's opening.
void follow_dialogs() {
    bool caught_up = false;
    uint32_t start = 0;
    {
        std::lock_guard lock(dialogs.mutex);
        pump.dialog_open = dialogs.open > 0 && dialogs.spanning;
        start = dialogs.start;
        pump.open_since = start;
        if (dialogs.closes != pump.closes_seen) {
            pump.closes_seen = dialogs.closes;
            caught_up = dialogs.spanning;
            if (dialogs.open == 0) dialogs.spanning = false;
        }
    }
    if (caught_up) {
        SDL_PumpEvents();
        pump.dropping = true;
        pump.drop_from = start;
        pump.drop_until = SDL_GetTicks();
    }
}

bool in_dialog_span(uint32_t time) {
    if (pump.dialog_open && at_or_after(time, pump.open_since)) return true;
    if (!pump.dropping) return false;
    if (!at_or_after(pump.drop_until, time)) {
        // SDL's queue is in time order: the pump is past the span.
        pump.dropping = false;
        return false;
    }
    return at_or_after(time, pump.drop_from);
}

// A press, motion or text of a window, or a pad's button press: what a
// dialog's user did not mean for the program. Releases pass, so that nothing
// pressed before stays held.
bool is_dialog_time_press(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_KEYDOWN:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

std::mutex pending_mutex;
std::unordered_map<uint64_t, ControllerIdentity> pending_identities;

KeyboardSnapshot sdl_keyboard() {
    KeyboardSnapshot s;
    s.keys = SDL_GetKeyboardState(&s.count);
    s.modifiers = SDL_GetModState();
    return s;
}

void add_opened_controller(SDL_JoystickID id, SDL_GameController* controller) {
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    c.table[id].controller = controller;
}

void remove_opened_controller(SDL_JoystickID id) {
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    c.table.erase(id);
}

void controller_added(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    std::printf("Controller added: %d\n", device_index);
    if (controller == nullptr) {
        return;
    }
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // Virtual and some real devices have no path.
    const char* path = SDL_JoystickPath(joystick);
    std::printf("  Instance ID: %d\n", id);
    std::printf("  Path: %s\n", path != nullptr ? path : "");
    add_opened_controller(id, controller);
    if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_GYRO) &&
        SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL)) {
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_GYRO, SDL_TRUE);
        SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
    }
    const ControllerIdentity identity = get_controller_identity(controller);
    if (find_controller_index(identity) >= 0) {
        return;
    }
    if (is_single_player()) {
        std::lock_guard lock(pending_mutex);
        pending_identities[identity.hash] = identity;
    } else {
        set_controller_profile(identity, get_or_create_controller_profile(identity));
    }
}

void handle_key_down(const SDL_Event& event) {
    const SDL_KeyboardEvent& key = event.key;
    if (key.repeat != 0 && !ui::is_input_captured()) {
        return;
    }
    const int32_t scancode = key.keysym.scancode;
    const bool alt_return = is_fullscreen_toggle_key(scancode, key.keysym.mod);
    if (scancode == scancode_f11 || alt_return) {
        ui::call(ui_hooks().toggle_window_mode);
    }
    if (is_scanning_binding()) {
        capture_key_down(scancode);
        return;
    }
    // The Escape that stops a running assignment is the assignment's own:
    // the players' dialog, which Escape leaves once stopped, never sees it.
    if (!alt_return && !(scancode == scancode_escape && is_assigning())) {
        forward_event_to_ui(event);
    }
}

void update_relative_mouse_mode() {
    const UiHooks& h = ui_hooks();
    const bool relative = ui::flag(h.has_mouse_sensitivity_option) && h.get_mouse_sensitivity &&
                          h.get_mouse_sensitivity() != 0.0 && !is_menu_open() && zrv::is_game_started();
    SDL_ShowCursor(relative ? 0 : (ui::flag(h.is_mouse_mode_active) ? 1 : 0));
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

bool key_down(int32_t scancode) {
    std::lock_guard lock(keyboard_mutex);
    return keyboard.keys != nullptr && scancode >= 0 && scancode < keyboard.count && keyboard.keys[scancode] != 0 &&
           !is_fullscreen_toggle_key(scancode, keyboard.modifiers);
}

// How far one controller pushes a signed axis direction, in [0, 1].
float axis_value(SDL_GameController* controller, int axis, bool negative) {
    float v = float(SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis))) * (1.0f / 32768.0f);
    return std::clamp(negative ? -v : v, 0.0f, 1.0f);
}

}  // namespace

ControllerTable& opened_controllers() {
    static ControllerTable table;
    return table;
}

void forward_event_to_ui(const SDL_Event& event) {
    if (!is_input_capture_active() && !scanning_just_ended()) {
        ui::queue_event(event);
    }
}

void note_modal_dialog(bool open) {
    const uint32_t now = SDL_GetTicks();
    std::lock_guard lock(dialogs.mutex);
    if (open) {
        if (dialogs.open++ == 0 && !dialogs.spanning) {
            dialogs.spanning = true;
            dialogs.start = now;
        }
    } else if (dialogs.open > 0) {
        dialogs.open--;
        dialogs.closes++;
    }
}

namespace {

uint64_t count(const std::function<uint64_t()>& f) { return f ? f() : 0; }

// The window's close: true when it ends the program.
bool handle_close() {
    if (ui::flag(ui_hooks().ask_before_quit)) {
        ui::call(ui_hooks().activate_mouse_mode);
        return false;
    }
    if (!zrv::is_game_started()) {
        zrv::quit();
        return true;
    }
    ui::call(ui_hooks().open_quit_game_prompt);
    ui::call(ui_hooks().activate_mouse_mode);
    return false;
}

// A UI that draws no frame (a window that shows nothing) holds a close no
// longer than this.
constexpr uint32_t kCloseWaitMs = 1000;

// The waiting close, once the UI has handled what came before it.
void handle_waiting_close() {
    if (!pump.close_waiting) return;
    const bool caught_up = count(ui_hooks().handled_events) >= pump.close_after;
    if (!caught_up && !at_or_after(SDL_GetTicks(), pump.close_since + kCloseWaitMs)) return;
    pump.close_waiting = false;
    pump.quit_requested = handle_close() || pump.quit_requested;
}

}  // namespace

void poll_events() {
    follow_dialogs();
    handle_waiting_close();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (pump.quit_requested) {
            break;
        }
        // For every event too: a dialog's thread may have held this one in
        // the middle of the loop.
        follow_dialogs();
        if (in_dialog_span(event.common.timestamp) && is_dialog_time_press(event)) {
            continue;
        }
        pump.quit_requested = handle_event(event);
        update_relative_mouse_mode();
    }
    handle_waiting_close();
    clear_scanning_ended();
    if (!pump.mod_menu_refreshed && zrv::is_game_started()) {
        pump.mod_menu_refreshed = true;
        ui::call(ui_hooks().update_mod_menu);
    }
}

bool handle_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: {
        // After the input that came before it: a click just before the
        // close has changed its setting when the close asks or saves.
        const uint64_t queued = count(ui_hooks().queued_events);
        if (pump.close_waiting || count(ui_hooks().handled_events) < queued) {
            if (!pump.close_waiting) pump.close_since = SDL_GetTicks();
            pump.close_waiting = true;
            pump.close_after = queued;
            break;
        }
        return handle_close();
    }
    case SDL_KEYDOWN:
        handle_key_down(event);
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (!capture_controller_axis(event.caxis)) {
            forward_event_to_ui(event);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (!capture_controller_button(event.cbutton)) {
            forward_event_to_ui(event);
        }
        break;
    case SDL_CONTROLLERBUTTONUP:
        ui::queue_event(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The window keeps the pointer while a button is held. SDL's mouse
        // state belongs to this thread: captured from the UI's thread, its
        // grab raced the pump's and left the next click at a stale position.
        SDL_CaptureMouse(event.type == SDL_MOUSEBUTTONDOWN ? SDL_TRUE : SDL_FALSE);
        forward_event_to_ui(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        controller_added(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::printf("Controller removed: %d\n", event.cdevice.which);
        remove_opened_controller(event.cdevice.which);
        break;
    case SDL_CONTROLLERSENSORUPDATE:
        break;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) {
            pump.dropped_files.emplace_back(std::u8string(reinterpret_cast<const char8_t*>(event.drop.file)));
            SDL_free(event.drop.file);
        }
        break;
    case SDL_DROPBEGIN:
        pump.dropped_files.clear();
        break;
    case SDL_DROPCOMPLETE:
        if (ui_hooks().drop_files) {
            ui_hooks().drop_files(pump.dropped_files);
        }
        break;
    default:  // mouse motion and wheel, window events, key releases, text, user events and the rest
        forward_event_to_ui(event);
        break;
    }
    handle_assignment_event(event);
    return false;
}

void update_device_state() {
    const KeyboardSnapshot k = keyboard_source ? keyboard_source() : sdl_keyboard();
    {
        std::lock_guard lock(keyboard_mutex);
        keyboard = k;
    }
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    c.list.clear();
    for (const auto& [id, entry] : c.table) {
        if (entry.controller != nullptr) {
            c.list.push_back(entry.controller);
        }
    }
}

SDL_GameController* get_controller_from_instance_id(SDL_JoystickID instance_id) {
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    auto it = c.table.find(instance_id);
    return it == c.table.end() ? nullptr : it->second.controller;
}

bool read_controller_button(int player, int32_t button) {
    if (uint32_t(button) > uint32_t(max_button)) {
        return false;
    }
    const auto b = SDL_GameControllerButton(button);
    if (!is_single_player()) {
        SDL_GameController* controller = get_player_slot(player, false).controller;
        ControllerTable& c = opened_controllers();
        std::lock_guard lock(c.mutex);
        return controller != nullptr && SDL_GameControllerGetButton(controller, b) != 0;
    }
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    return std::any_of(c.list.begin(), c.list.end(),
                       [b](SDL_GameController* g) { return SDL_GameControllerGetButton(g, b) != 0; });
}

float read_controller_axis(int player, int32_t axis_id) {
    const int axis = std::abs(axis_id) - 1;
    if (axis < 0 || axis > 5) {
        return 0.0f;
    }
    const bool negative = axis_id < 0;
    float value = 0.0f;
    if (!is_single_player()) {
        SDL_GameController* controller = get_player_slot(player, false).controller;
        ControllerTable& c = opened_controllers();
        std::lock_guard lock(c.mutex);
        if (controller != nullptr) {
            value = axis_value(controller, axis, negative);
        }
    } else {
        ControllerTable& c = opened_controllers();
        std::lock_guard lock(c.mutex);
        for (SDL_GameController* g : c.list) {
            value = std::max(value, axis_value(g, axis, negative));
        }
    }
    return std::clamp(value, 0.0f, 1.0f);
}

float read_binding_analog(int player, const InputField& binding) {
    switch (binding.input_type) {
    case InputType::Keyboard:
        return key_down(binding.input_id) ? 1.0f : 0.0f;
    case InputType::ControllerButton:
        return read_controller_button(player, binding.input_id) ? 1.0f : 0.0f;
    case InputType::ControllerAxis:
        return read_controller_axis(player, binding.input_id);
    default:  // None, and kinds no part produces
        return 0.0f;
    }
}

float read_bindings_analog(int player, std::span<const InputField> bindings) {
    float sum = 0.0f;
    for (const InputField& b : bindings) {
        sum += read_binding_analog(player, b);
    }
    return std::clamp(sum, 0.0f, 1.0f);
}

bool read_binding_digital(int player, const InputField& binding) {
    switch (binding.input_type) {
    case InputType::Keyboard:
        return key_down(binding.input_id);
    case InputType::ControllerButton:
        return read_controller_button(player, binding.input_id);
    case InputType::ControllerAxis:
        return read_controller_axis(player, binding.input_id) >= 0.5f;
    default:
        return false;
    }
}

bool read_bindings_digital(int player, std::span<const InputField> bindings) {
    return std::any_of(bindings.begin(), bindings.end(),
                       [player](const InputField& b) { return read_binding_digital(player, b); });
}

void apply_joystick_deadzone(float x, float y, float* out_x, float* out_y) {
    const std::function<double()>& setting = ui_hooks().get_joystick_deadzone;
    const float dz = float(setting ? setting() : 5.0) / 100.0f;
    auto apply = [dz](float v) {
        if (std::fabs(v) < dz) {
            return 0.0f;
        }
        // A dead zone of 100 % leaves nothing to scale: a full push reads 0.
        const float range = 1.0f - dz;
        if (!(range > 0.0f)) {
            return 0.0f;
        }
        return v > 0.0f ? (v - dz) / range : (v + dz) / range;
    };
    *out_x = apply(x);
    *out_y = apply(y);
}

bool is_menu_open() {
    return ui::is_input_captured();
}

bool is_input_capture_active() {
    return is_assignment_waiting() || is_scanning_binding();
}

bool is_fullscreen_toggle_key(int32_t scancode, uint32_t modifiers) {
    return scancode == scancode_return && (modifiers & alt_modifiers) != 0;
}

void set_keyboard_source(std::function<KeyboardSnapshot()> source) {
    keyboard_source = std::move(source);
}

std::vector<ControllerIdentity> take_pending_identities() {
    std::lock_guard lock(pending_mutex);
    std::vector<ControllerIdentity> out;
    out.reserve(pending_identities.size());
    for (auto& [hash, identity] : pending_identities) {
        out.push_back(std::move(identity));
    }
    pending_identities.clear();
    return out;
}

size_t pending_identity_count() {
    std::lock_guard lock(pending_mutex);
    return pending_identities.size();
}

void reset_input_state() {
    pump = {};
    {
        std::lock_guard lock(dialogs.mutex);
        dialogs.open = 0;
        dialogs.closes = 0;
        dialogs.spanning = false;
    }
    {
        std::lock_guard lock(pending_mutex);
        pending_identities.clear();
    }
    {
        ControllerTable& c = opened_controllers();
        std::lock_guard lock(c.mutex);
        c.table.clear();
        c.list.clear();
    }
    {
        std::lock_guard lock(keyboard_mutex);
        keyboard = {};
    }
    reset_rumble_state();
    reset_player_state();
    reset_capture_state();
}

}  // namespace zrvinput
