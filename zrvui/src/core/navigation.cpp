// Menu navigation: SDL events from the queue become engine input, key
// presses with repeat, and the switch between mouse and keyboard/controller
// navigation.
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

#include "rml/core.h"
#include "zrv/runtime.h"
#include "zrvinput/devices.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/element.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

namespace {

// Atomic copies of the mode and of the last input's kind, so that the getters below can answer
// without going through with_ui_state.
std::atomic<bool> mouse_mode_mirror{false};
std::atomic<bool> last_controller{false};
// The keycode being repeated, 0 when there is none. There is one slot, so a new press takes over
// from the key before it.
int32_t repeating_key = 0;
int64_t next_repeat = 0;
// While set, this replaces the steady clock in now_ticks.
std::function<int64_t()> repeat_clock;

// Ticks are 100 ns, so the first repeat is due 0.5 s after the press and later ones 50 ms apart.
constexpr int64_t first_repeat_ticks = 5'000'000;
constexpr int64_t repeat_ticks = 500'000;

int64_t now_ticks() {
    if (repeat_clock) return repeat_clock();
    // The steady clock is used because a change of the wall clock would otherwise stall the repeat
    // or set it off early.
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool binds_button(int profile, zrvinput::GameInput input, int32_t button) {
    // Callers pass -1 when no profile was found; that counts as not bound.
    if (profile < 0) return false;
    for (int slot = 0; slot < 2; slot++) {
        const zrvinput::InputField field = zrvinput::get_input_binding(profile, input, slot);
        // The type is tested first because button 0 is a real button in SDL, and an empty slot
        // holding id 0 would otherwise match it.
        if (field.input_type != zrvinput::InputType::None && field.input_id == button) return true;
    }
    return false;
}

// 0: can take focus; 1: cannot, its children may; 2: nothing below can.
int focus_test(Rml::Element* element) {
    if (!element->IsVisible()) return 2;
    // Hidden elements and those with focus "none" are sorted out before the tab index is looked
    // at, since they rule out their children as well.
    if (element->GetPropertyKeyword(Rml::PropertyId::Focus) == int(Rml::Style::Focus::None)) return 2;
    return element->GetPropertyKeyword(Rml::PropertyId::TabIndex) == int(Rml::Style::TabIndex::Auto) ? 0 : 1;
}

// Depth first, with the element tried before its children in both directions. Direction changes
// just the order of the children: backward over A, B, C starts with C and its subtree.
Rml::Element* search_subtree(Rml::Element* element, bool forward) {
    const int test = focus_test(element);
    if (test == 0) return element;
    if (test == 2) return nullptr;
    const int count = element->GetNumChildren();
    for (int i = 0; i < count; i++) {
        Rml::Element* hit = search_subtree(element->GetChild(forward ? i : count - 1 - i), forward);
        if (hit != nullptr) return hit;
    }
    return nullptr;
}

// Sends the key at once and arms the repeat. When input is not captured or the button has no key
// (0), it returns early and leaves a running repeat as it was.
void press_key(UIState& state, int32_t keycode, bool input_captured) {
    if (!input_captured || keycode == 0) return;
    state.context->ProcessKeyDown(Rml::Input::KeyIdentifier(convert_key(keycode)), 0);
    repeating_key = keycode;
    next_repeat = now_ticks() + first_repeat_ticks;
}

// In single player the profile is the shared controller profile; otherwise it is that of the
// controller that sent the event. An unknown controller leaves -1, which binds_button answers with
// false.
bool toggle_menu_bound(const SDL_Event& event) {
    int profile = -1;
    if (zrvinput::is_single_player()) {
        profile = zrvinput::get_sp_controller_profile_index();
    } else {
        SDL_GameController* controller = zrvinput::get_controller_from_instance_id(event.cbutton.which);
        if (controller != nullptr) profile = zrvinput::get_controller_profile_index(controller);
    }
    return binds_button(profile, zrvinput::GameInput::TOGGLE_MENU, event.cbutton.button);
}

// The topmost context that captures the mouse gets its focus back when it
// has no focusable focused element: its autofocus element when that can
// take focus, otherwise the first element in tab order.
void restore_keyboard_focus(UIState& state) {
    Rml::ElementDocument* top = state.get_top_input_document();
    if (top == nullptr) return;
    // Walks from the back of shown_contexts, where the topmost entry is, and stops after the first
    // one that captures the mouse.
    for (auto it = state.shown_contexts.rbegin(); it != state.shown_contexts.rend(); ++it) {
        if (!it->context.captures_mouse()) continue;
        // The focus queries and calls below run between open and close, so a return added in
        // between would leave the context open.
        it->context.open();
        Element* focused = it->context.get_focused_element();
        if (focused == nullptr || focused->is_focusable() != 1) {
            Element* autofocus = it->context.get_autofocus_element();
            if (autofocus != nullptr && autofocus->is_focusable() == 1) {
                autofocus->focus();
            } else if (Rml::Element* first = find_autofocus_element(top)) {
                first->Focus(false);
            }
        }
        it->context.close();
        break;
    }
}

// Escape switches no navigation mode, but it acts from the focus that any
// other key brings back: after the pointer's blur, nothing inside a modal
// would hear its Toggle otherwise. In mouse navigation that focus goes
// again once the key is handled, unless the key moved it.
void pass_escape(UIState& state, const SDL_Event& event) {
    Rml::Element* before = state.context->GetFocusElement();
    restore_keyboard_focus(state);
    Rml::Element* restored = state.context->GetFocusElement();
    // A weak reference, because handling the key may destroy the element. It stays empty when the
    // restore changed nothing, so a focus that was there before is not taken away below.
    const std::weak_ptr<Rml::Element* const> lent =
        restored != nullptr && restored != before ? restored->GetObserver() : std::weak_ptr<Rml::Element* const>();
    process_sdl_event(state.context, event);
    // In keyboard or controller navigation the restored focus is meant to stay.
    if (!state.mouse_mode) return;
    // Blurs just the lent element, and just if it still exists and still has the focus; a focus
    // the key moved elsewhere is kept.
    if (const auto alive = lent.lock(); alive && state.context->GetFocusElement() == *alive) (*alive)->Blur();
}

}  // namespace

// Passing an empty function goes back to the steady clock.
void set_repeat_clock_for_testing(std::function<int64_t()> clock) { repeat_clock = std::move(clock); }

void handle_ui_event(UIState& state, const SDL_Event& event, bool input_layer_capturing, bool modal_was_shown,
                     FrameInput& frame) {
    // Both answers are taken before the event is handled, so an event that opens or closes a
    // context is judged throughout by what was shown when it arrived.
    const bool input = is_input_captured();
    const bool mouse = is_mouse_captured();
    // Done ahead of the input_layer_capturing test, so letting go of a repeating button ends the
    // repeat even while the input layer takes the events.
    if (event.type == SDL_CONTROLLERBUTTONUP && map_button_to_key(event) == repeating_key) repeating_key = 0;
    auto pass_if = [&](bool captured) {
        if (captured) process_sdl_event(state.context, event);
    };
    if (!input_layer_capturing) {
        switch (event.type) {
            case SDL_KEYDOWN:
                if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                    if (input) pass_escape(state, event);
                    break;
                }
                frame.keyboard_or_controller = true;
                if (event.key.keysym.scancode == SDL_SCANCODE_F8 && config::get_debug_mode())
                    Rml::Debugger::SetVisible(!Rml::Debugger::IsVisible());
                // The key acts from the focus it brings back (after the
                // pointer, nothing has it).
                if (input) restore_keyboard_focus(state);
                pass_if(input);
                break;
            case SDL_MOUSEMOTION: {
                const float dx = float(event.motion.x - state.last_mouse_x);
                const float dy = float(event.motion.y - state.last_mouse_y);
                // Outside mouse navigation a small movement does not switch the mode. The last
                // position is left alone here, so slow drift adds up: 60 across and 80 down from
                // it makes exactly 100 and goes through.
                if (!state.mouse_mode && std::sqrt(dx * dx + dy * dy) < 100.0f) {
                    pass_if(input);
                    break;
                }
                state.last_mouse_x = event.motion.x;
                state.last_mouse_y = event.motion.y;
                // After controller input the position is still recorded and the motion still
                // passed on, but frame.mouse stays unset, so this movement does not ask for mouse
                // navigation.
                if (last_input_was_controller()) {
                    pass_if(input);
                    break;
                }
                frame.mouse = true;
                pass_if(mouse);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                frame.mouse = true;
                pass_if(mouse);
                break;
            case SDL_MOUSEBUTTONUP:
            case SDL_MOUSEWHEEL:
                pass_if(mouse);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Axes 0 and 1 are SDL's left stick, X and Y. Other axes skip the key logic and
                // are just passed on.
                if (event.caxis.axis == 0 || event.caxis.axis == 1) {
                    // SDL reports -32768 to 32767, which becomes -1.0 to just under 1.0.
                    const float value = float(event.caxis.value) / 32768.0f;
                    bool& held = event.caxis.axis == 0 ? state.stick_x_held : state.stick_y_held;
                    // Two thresholds keep a stick resting near one of them from pressing again and
                    // again. A reading of 20000 (about 0.61) presses the key, 10000 (about 0.31)
                    // leaves the axis held, and 4000 (about 0.12) clears held, after which a new
                    // push counts as a new press.
                    if (std::fabs(value) > 0.5f) {
                        if (!held) {
                            held = true;
                            if (input) restore_keyboard_focus(state);
                            press_key(state, map_axis_to_key(event, value), input);
                        }
                        // Set for every reading past the threshold, not just the first, so a stick
                        // held over keeps asking for controller navigation.
                        frame.controller = true;
                        frame.keyboard_or_controller = true;
                    } else if (held && std::fabs(value) < 0.15f) {
                        held = false;
                        if (map_axis_to_key(event, value) == repeating_key) repeating_key = 0;
                    }
                }
                pass_if(input);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                // The focus has to be back before press_key, which sends its key to the context at
                // once.
                if (input) restore_keyboard_focus(state);
                press_key(state, map_button_to_key(event), input);
                frame.controller = true;
                frame.keyboard_or_controller = true;
                pass_if(input);
                break;
            case SDL_USEREVENT:
                // Marks an axis as held without a key press, so a stick that is already pushed
                // over gives no key until it has dropped below 0.15.
                if (event.user.code == 0) state.stick_x_held = true;
                if (event.user.code == 1) state.stick_y_held = true;
                pass_if(input);
                break;
            default:
                pass_if(input);
                break;
        }
    }
    // Outside the capturing test, so the menu can be opened whatever the input layer does.
    // modal_was_shown is the caller's value, not a fresh query: when it is true, an Escape that
    // closes the modal in the switch above does not open it again here.
    if (!modal_was_shown && zrv::is_game_started()) {
        if ((event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) ||
            (event.type == SDL_CONTROLLERBUTTONDOWN && toggle_menu_bound(event)))
            config::open_modal();
    }
}

// Sends at most one key per call. The due time moves on from the last due time, not from now:
// after a press at 0 the repeats are due at 5,000,000, then 5,500,000, then 6,000,000, and a late
// call does not shift the later ones.
void process_key_repeat(UIState& state) {
    if (repeating_key == 0) return;
    const int64_t now = now_ticks();
    if (now < next_repeat) return;
    state.context->ProcessKeyDown(Rml::Input::KeyIdentifier(convert_key(repeating_key)), 0);
    next_repeat += repeat_ticks;
}

// Keyboard or controller wins when both flags are set. With neither, the mode stays as it is, yet
// the rest still runs, so a document that has come to the top since the last call gets the right
// attribute. mode_changed tells update_focus whether this very call switched the mode.
void UIState::set_navigation_mode(bool mouse, bool keyboard_or_controller) {
    mode_changed = false;
    if (keyboard_or_controller) {
        if (mouse_mode) {
            mouse_mode = false;
            mode_changed = true;
        }
        navigation_decided = true;
    } else if (mouse) {
        if (!mouse_mode) {
            mouse_mode = true;
            mode_changed = true;
        }
        navigation_decided = true;
    }
    // Until some input has decided the mode, the shared flag keeps the value others gave it
    // through set_mouse_mode_active.
    if (navigation_decided) set_mouse_mode_active(mouse_mode);
    Rml::ElementDocument* top = get_top_input_document();
    if (top == nullptr) return;
    Rml::Element* window = top->GetElementById("window");
    if (window == nullptr) return;
    // Written only when the attribute disagrees with the mode, so repeated calls leave the element
    // untouched.
    if (mouse_mode && !window->HasAttribute("mouse-active")) window->SetAttribute("mouse-active", true);
    if (!mouse_mode && window->HasAttribute("mouse-active")) window->RemoveAttribute("mouse-active");
}

// Reads mode_changed, so it belongs after set_navigation_mode for the same input.
void UIState::update_focus(bool, bool keyboard_or_controller) {
    Rml::ElementDocument* top = get_top_input_document();
    if (top == nullptr) return;
    if (keyboard_or_controller) {
        restore_keyboard_focus(*this);
    } else if (zrvui::last_input_was_controller()) {
        return;
    } else if (mouse_mode && mode_changed) {
        // The focus is dropped once, on the switch to the mouse, and only inside the top document.
        // A focus gained later in mouse navigation is therefore left alone.
        Rml::Element* focused = context->GetFocusElement();
        if (focused != nullptr && focused->GetOwnerDocument() == top) focused->Blur();
    }
}

void activate_mouse_mode() {
    // Both calls share one with_ui_state, and their order matters: the second acts on the
    // mode_changed set by the first.
    with_ui_state([](UIState& state) {
        state.set_navigation_mode(true, false);
        state.update_focus(true, false);
    });
}

bool is_mouse_mode_active() { return mouse_mode_mirror.load(); }
void set_mouse_mode_active(bool active) { mouse_mode_mirror.store(active); }
bool last_input_was_controller() { return last_controller.load(); }
void set_last_input_controller(bool controller) {
    // The getter reads the atomic; the field in UIState is a second copy, and both must change
    // together.
    last_controller.store(controller);
    with_ui_state([&](UIState& state) { state.last_input_was_controller = controller; });
}

// True if any shown context captures input, not just the topmost; with nothing shown it is false.
bool is_input_captured() {
    bool captured = false;
    with_ui_state([&](UIState& state) {
        for (const ShownContext& entry : state.shown_contexts) captured = captured || entry.context.captures_input();
    });
    return captured;
}

bool is_mouse_captured() {
    bool captured = false;
    with_ui_state([&](UIState& state) {
        for (const ShownContext& entry : state.shown_contexts) captured = captured || entry.context.captures_mouse();
    });
    return captured;
}

// Forward, it tries the element's own subtree, then the siblings after it, then those after each
// ancestor. If that finds nothing it tries the document itself and then wraps to its far end. With
// focusable children A, B, C in a document that cannot take focus, forward from B gives C and from
// C gives A. The wrap can return the starting element when it is the sole candidate.
Rml::Element* find_next_tab_element(Rml::Element* element, bool forward) {
    if (forward) {
        const int count = element->GetNumChildren();
        for (int i = 0; i < count; i++)
            if (Rml::Element* hit = search_subtree(element->GetChild(i), true)) return hit;
    }
    Rml::ElementDocument* document = element->GetOwnerDocument();
    Rml::Element* p = element;
    while (p != nullptr && p != document) {
        Rml::Element* q = p->GetParentNode();
        if (q == nullptr) break;
        const int count = q->GetNumChildren();
        // Siblings are skipped until p is met in search order. Going backward the loop runs from
        // the last child, so what comes after p there is what stands before it in the document.
        bool passed = false;
        for (int n = 0; n < count; n++) {
            Rml::Element* child = q->GetChild(forward ? n : count - 1 - n);
            if (passed) {
                if (Rml::Element* hit = search_subtree(child, forward)) return hit;
            } else if (child == p) {
                passed = true;
            }
        }
        p = q;
    }
    // An element outside a document has nowhere to wrap to.
    if (document == nullptr) return nullptr;
    if (element != document && focus_test(document) == 0) return document;
    const int count = document->GetNumChildren();
    for (int n = 0; n < count; n++)
        if (Rml::Element* hit = search_subtree(document->GetChild(forward ? n : count - 1 - n), forward)) return hit;
    return nullptr;
}

// Follows the forward tab order from start and returns the first element with the autofocus
// attribute. The first element reached is remembered; meeting it again means a full circle without
// a match, and it becomes the answer. Null means the tab order had nothing to offer.
Rml::Element* find_autofocus_element(Rml::Element* start) {
    Rml::Element* current = start;
    Rml::Element* first = nullptr;
    while (current != nullptr) {
        if (current->HasAttribute("autofocus")) return current;
        current = find_next_tab_element(current, true);
        if (current == nullptr) return nullptr;
        if (first == nullptr) {
            first = current;
        } else if (current == first) {
            return first;
        }
    }
    return nullptr;
}

// The map is keyed by engine key, so finding an action takes a scan. An action without a row, such
// as None, gives GameInput(24).
zrvinput::GameInput get_menu_action_input(MenuAction action) {
    for (const auto& [key, mapping] : menu_action_mappings)
        if (mapping.action == action) return mapping.input;
    return zrvinput::GameInput(24);
}

bool is_reserved_menu_key(uint32_t scancode) { return scancode >= 106 && scancode <= 108; }

int32_t map_button_to_key(const SDL_Event& event) {
    // The bindings are those of player 0, whichever controller sent the event.
    const int profile = zrvinput::get_player_profile_index(0, zrvinput::InputDevice::Controller);
    const int32_t button = event.cbutton.button;
    // Rows are tried in the order of the engine keys, so a button bound to
    // two menu inputs always gives the same key.
    uint8_t best_key = 0;
    int32_t best = 0;
    for (const auto& [key, mapping] : menu_action_mappings) {
        if (binds_button(profile, mapping.input, button) && (best == 0 || key < best_key)) {
            best = mapping.sdl_keycode;
            best_key = key;
        }
    }
    // Menu bindings go before the fixed D-pad arrows: D-pad up bound to Accept gives Return, not
    // Up. A button with neither gives 0, which press_key ignores.
    if (best != 0) return best;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
        default: return 0;
    }
}

int32_t map_axis_to_key(const SDL_Event& event, float value) {
    if (event.caxis.axis == 0) return value >= 0.0f ? SDLK_RIGHT : SDLK_LEFT;
    // SDL's Y axis grows downward, so a negative value means Up.
    if (event.caxis.axis == 1) return value < 0.0f ? SDLK_UP : SDLK_DOWN;
    return 0;
}

uint8_t convert_key(int32_t sdl_key) {
    const uint8_t key = sdl_key_to_rml(sdl_key);
    if (key != 0) return key;
    static const int32_t high_keys[] = {SDLK_F15, SDLK_F16, SDLK_F17, SDLK_F18, SDLK_F19,
                                        SDLK_F20, SDLK_F21, SDLK_F22, SDLK_F23, SDLK_F24};
    // Reached for keys sdl_key_to_rml has no answer for. The index is added to KI_F15, so the
    // table must keep the engine's order without gaps: SDLK_F17 is at index 2 and gives KI_F17.
    for (int i = 0; i < 10; i++)
        if (high_keys[i] == sdl_key) return uint8_t(Rml::Input::KI_F15 + i);
    return 0;
}

}  // namespace zrvui
