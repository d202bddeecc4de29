// The windowed program test's pad: an SDL virtual game controller that the
// test program attaches and presses when its test says so. The test writes
// one command a line into the FIFO that SCHEDULED_PAD_FIFO names:
//   attach        the pad appears (a game controller of SDL's own layout),
//                 done once the program has opened it
//   press <button>    SDL's name of a controller button ("a", "b",
//                     "dpdown"), held down until SDL's joystick state
//                     shows it down
//   release <button>  let go until the state shows it up
//   tap <button>      both
//   choose <path>     the next file chooser the program opens picks the
//                     path (as its user would) and closes
//   texts         the settings page's texts as laid out, and which of
//                 them overlap (page_texts.h), before the report
//   values        "[values] ..." with the settings the quit tests change
//   prompt        the shared prompt's words, or that it is hidden
//   mod list      "[mod list] <scroll top> of <largest scroll top>" for
//                 the live mod menu's list, "[mod list] none" without one
//   focus install mods  the live mod menu's "Install Mods" takes the focus
//   handled       done once the UI has handled the pad's presses so far
//   dialogs       done once the dialog thread has run every job queued so
//                 far (it waits while a chooser is open)
//   fatal         the next frame that updates the settings' context ends
//                 the program through the UI's fatal error, as a mod's
//                 misuse of the UI does, saying "[fatal] in the frame" first
// Each finished command is reported on the standard output as
// "[pad] <command>"; one that fails as "[pad] failed: <command>: <reason>".
#include "scheduled_pad.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>

#include "page_texts.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "rml/element.h"
#include "zrv/config/config.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/prompts.h"
#include "zrvui/ui_context.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace scheduled_pad {
namespace {

// SDL's own threads update the state; a loaded machine may take seconds.
bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The settings the quit tests change, as the program holds them: General's
// Rumble Strength, Sound's Main Volume, the inputs the single player's
// controller profile leaves without a binding and whether Graphics has
// changes not applied.
std::string values() {
    std::lock_guard lock(zrvui::ui_mutex());
    std::string out;
    for (const auto& [store, option] : {std::pair{"general", "rumble_strength"}, {"sound", "main_volume"}}) {
        const zrv::config::Config* config = zrvui::config::lookup_config(store);
        const zrv::config::ConfigValue value = config != nullptr ? config->get_option_value(option) : zrv::config::ConfigValue{};
        out += std::string(option) + " " +
               (std::holds_alternative<double>(value) ? std::to_string(std::get<double>(value)) : "?") + ", ";
    }
    int cleared = 0;
    const int profile = zrvinput::get_sp_controller_profile_index();
    for (int input = 0; profile >= 0 && input < zrvinput::num_game_inputs; input++) {
        bool bound = false;
        for (int slot = 0; slot < 2; slot++)
            bound = bound || zrvinput::get_input_binding(profile, zrvinput::GameInput(input), slot).input_type !=
                                 zrvinput::InputType::None;
        cleared += !bound;
    }
    const zrv::config::Config* graphics = zrvui::config::lookup_config("graphics");
    out += "cleared " + std::to_string(cleared) + ", ";
    return out + (graphics != nullptr && graphics->has_pending_changes() ? "graphics pending" : "graphics applied");
}

std::string mod_list_scroll() {
    std::lock_guard lock(zrvui::ui_mutex());
    zrvui::ModMenu* menu = zrvui::get_active_mod_menu();
    if (menu == nullptr || menu->list_scroll_container == nullptr) return "none";
    Rml::Element* list = menu->list_scroll_container->get_rml_element();
    char text[80];
    std::snprintf(text, sizeof text, "%.1f of %.1f", list->GetScrollTop(),
                  list->GetScrollHeight() - list->GetClientHeight());
    return text;
}

// The mod menu's button, as a pad's navigation would leave it.
std::string focus_install_mods() {
    std::lock_guard lock(zrvui::ui_mutex());
    zrvui::ModMenu* menu = zrvui::get_active_mod_menu();
    if (menu == nullptr || menu->install_mods_button == nullptr) return "no mod menu";
    const zrvui::ContextSwitch open(zrvui::config::get_modal_context_id());
    return menu->install_mods_button->focus() ? "" : "it took no focus";
}

// Once SDL holds none of the pad's presses and the UI has handled those it
// was given.
std::string wait_handled() {
    if (!wait_until([] {
            return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP) == 0;
        }))
        return "SDL kept the presses";
    const uint64_t queued = zrvui::queued_event_count();
    if (!wait_until([queued] { return zrvui::handled_event_count() >= queued; })) return "the UI never handled them";
    return "";
}

// Updated by the draw, with the settings' context open.
class FatalOnUpdate : public zrvui::Element {
public:
    explicit FatalOnUpdate(zrvui::ResourceId id) : Element(id, nullptr, 0, "div", false) {}
    void process_event(const zrvui::Event& event) override {
        if (event.type != zrvui::EventType::Update) return;
        std::printf("[fatal] in the frame\n");
        std::fflush(stdout);
        zrvui::context_error(zrvui::get_current_context(), 20);
    }
};

std::string fatal_in_the_next_frame() {
    std::lock_guard lock(zrvui::ui_mutex());
    const zrvui::ContextSwitch open(zrvui::config::get_modal_context_id());
    zrvui::get_current_context().create_element<FatalOnUpdate>()->queue_update();
    return "";
}

std::string attach(SDL_Joystick*& pad) {
    if (!wait_until([] { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; })) return "SDL was never started";
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x045e;
    desc.product_id = 0x028e;
    desc.name = "Scheduled Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return SDL_GetError();
    pad = SDL_JoystickOpen(index);
    if (pad == nullptr) return SDL_GetError();
    // Presses become controller events only once the program has opened
    // the pad as a game controller.
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    if (!wait_until([id] { return SDL_GameControllerFromInstanceID(id) != nullptr; }))
        return "the program never opened it";
    return "";
}

// The button through each of the states in turn.
std::string set_button(SDL_Joystick* pad, const std::string& name, std::initializer_list<Uint8> states) {
    if (pad == nullptr) return "no pad attached";
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return "no such button";
    for (const Uint8 state : states) {
        SDL_JoystickSetVirtualButton(pad, button, state);
        if (!wait_until([&] { return SDL_JoystickGetButton(pad, button) == state; })) return "SDL never saw it";
    }
    return "";
}

void run(const std::string& fifo) {
    std::ifstream commands(fifo);
    SDL_Joystick* pad = nullptr;
    for (std::string line; std::getline(commands, line);) {
        std::string failure;
        if (line == "attach") {
            failure = attach(pad);
        } else if (line.rfind("press ", 0) == 0) {
            failure = set_button(pad, line.substr(6), {1});
        } else if (line.rfind("release ", 0) == 0) {
            failure = set_button(pad, line.substr(8), {0});
        } else if (line.rfind("tap ", 0) == 0) {
            failure = set_button(pad, line.substr(4), {1, 0});
        } else if (line.rfind("choose ", 0) == 0) {
            platform::set_file_dialog_shown_hook([path = line.substr(7)](platform::ShownFileDialog& dialog) {
                platform::set_file_dialog_shown_hook({});
                if (!dialog.choose(path)) {
                    std::printf("[chooser] did not take %s\n", path.c_str());
                    std::fflush(stdout);
                }
            });
        } else if (line == "texts") {
            std::fputs(page_texts::report().c_str(), stdout);
        } else if (line == "values") {
            std::printf("[values] %s\n", values().c_str());
        } else if (line == "prompt") {
            std::fputs(page_texts::prompt_report().c_str(), stdout);
        } else if (line == "mod list") {
            std::printf("[mod list] %s\n", mod_list_scroll().c_str());
        } else if (line == "focus install mods") {
            failure = focus_install_mods();
        } else if (line == "handled") {
            failure = wait_handled();
        } else if (line == "dialogs") {
            platform::wait_for_dialogs();
        } else if (line == "fatal") {
            failure = fatal_in_the_next_frame();
        } else {
            failure = "unknown command";
        }
        if (failure.empty()) {
            std::printf("[pad] %s\n", line.c_str());
        } else {
            std::printf("[pad] failed: %s: %s\n", line.c_str(), failure.c_str());
        }
        std::fflush(stdout);
    }
}

}  // namespace

void start() {
    const char* fifo = std::getenv("SCHEDULED_PAD_FIFO");
    if (fifo == nullptr) return;
    std::thread(run, std::string(fifo)).detach();
}

}  // namespace scheduled_pad
