/*
 * Keeps the registry of settings stores and tabs, and builds the tabbed settings modal from it.
 * The order of calls matters: tabs are registered first, finalize() loads the stored values once,
 * and init_modal() then creates the modal, which the opening and closing functions require. A
 * store that needs confirmation is guarded by an Apply or Discard prompt when its tab closes or
 * the program is asked to quit; other stores are saved as their tab closes.
 */
#include "zrvui/menus/settings_modal.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "zrv/runtime.h"
#include "zrvinput/controls_file.h"
#include "zrvui/container.h"
#include "zrvui/icon_button.h"
#include "zrvui/menus/config_page.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/prompts.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace zrvui::config {

namespace {

using zrv::config::Config;

struct ConfigEntry {
    std::string id;
    Config config;
};

struct Registry {
    // A deque: registered stores never move.
    std::deque<ConfigEntry> configs;
    std::vector<RegisteredTab> tabs;
    bool loaded = false;
    // Not owned: release_modal only clears it, and null means that the modal has not been
    // initialized.
    TabbedModal* modal = nullptr;
};

Registry& registry() {
    // Created on first use, so tabs can be registered from another file's static initialisation
    // without depending on its order.
    static Registry r;
    return r;
}

std::runtime_error no_tab(const std::string& id) {
    return std::runtime_error("No tab with ID '" + id + "' has been added to the config modal.");
}

TabbedModal* require_modal() {
    TabbedModal* modal = registry().modal;
    if (modal == nullptr) throw std::runtime_error("Config modal has not been initialized.");
    return modal;
}

// The prompt's actions run in the prompt's context: the modal's close
// needs its own.
void close_modal_from_prompt() {
    ContextSwitch open(require_modal()->context);
    close_modal();
}

// The question of a page whose changes await confirmation: Apply or
// Discard, then what follows the answer.
void ask_apply_or_discard(const std::string& label, const std::string& id, const std::function<void()>& then) {
    open_choice_prompt(
        label + " options have unapplied changes.", "Would you like to apply or discard the changes?", "Apply",
        "Discard",
        [id, then] {
            // The store is looked up again by its id when the answer comes, since the prompt
            // outlives this call. An empty continuation means that nothing follows the answer.
            find_config(id).save_config();
            if (then) then();
        },
        [id, then] {
            find_config(id).revert_temp_config();
            if (then) then();
        },
        ButtonStyle::Success, ButtonStyle::Danger, true);
}

// Returning false keeps the tab open while the prompt waits. If the whole modal was closing, the
// answer starts that close again through close_modal_from_prompt; for another reason the answer
// only settles the changes.
bool config_tab_can_close(const std::string& label, const std::string& id, TabCloseContext reason) {
    Config& config = find_config(id);
    if (!config.requires_confirmation_to_apply() || !config.has_pending_changes()) return true;
    ask_apply_or_discard(label, id, reason == TabCloseContext::CloseModal ? close_modal_from_prompt : nullptr);
    return false;
}

// The quit button's and the window's close once nothing is pending: a
// running game asks with the quit prompt, otherwise the program ends.
void quit_or_ask_quit_game() {
    if (zrv::is_game_started()) open_quit_game_prompt();
    else zrv::quit();
}

}  // namespace

// Registers the store and a tab that shows it. The returned reference stays valid as more tabs are
// added, because push_back on a deque does not move existing elements.
Config& create_config_tab(const std::string& label, const std::string& id, bool requires_confirmation) {
    Registry& r = registry();
    r.configs.push_back({id, Config(label, id, requires_confirmation)});
    create_custom_tab(
        label, id,
        [id](ContextId context, Element* parent) {
            context.create_element<ConfigPageOptionsMenu>(parent, &get_config(id), true);
        },
        [label, id](TabCloseContext reason) { return config_tab_can_close(label, id, reason); },
        [id](TabCloseContext) {
            Config& config = find_config(id);
            // Stores with confirmation are skipped here: their changes are written only by the
            // prompt's Apply or by the page itself.
            if (!config.requires_confirmation_to_apply()) config.save_config();
        });
    return r.configs.back().config;
}

void create_custom_tab(const std::string& label, const std::string& id, TabCreateCallback create,
                       TabCanCloseCallback can_close, TabOnCloseCallback on_close) {
    registry().tabs.push_back({label, id, std::move(create), std::move(can_close), std::move(on_close), false});
}

const std::vector<RegisteredTab>& registered_tabs() { return registry().tabs; }

// Loads each store registered so far, then the controls. The flag is set last, so a load that
// throws leaves it false and init_modal keeps refusing.
void finalize() {
    Registry& r = registry();
    if (r.loaded) throw std::runtime_error("Configurations have already been loaded.");
    for (ConfigEntry& entry : r.configs) entry.config.load_config();
    zrvinput::load_controls_config(zrv::get_app_folder_path() / "controls.json");
    r.loaded = true;
}

void init_modal() {
    Registry& r = registry();
    if (!r.loaded) throw std::runtime_error("Configurations have not been loaded. Call zrvui::config::finalize() first.");
    if (r.modal != nullptr) throw std::runtime_error("Config modal has already been initialized.");
    TabbedModal* modal = TabbedModal::create_modal(ModalType::Default);
    modal->context.set_captures_input(true);
    modal->context.set_captures_mouse(true);
    // The context is opened for the time in which elements are created in it, and closed again
    // before the modal is published.
    modal->context.open();
    for (const RegisteredTab& tab : r.tabs) {
        modal->add_tab(tab.label, tab.id, tab.create_callback, tab.can_close_callback, tab.on_close_callback);
        // Carries over what set_tab_enabled recorded before there was a modal.
        if (tab.disabled) modal->set_tab_enabled(tab.id, false);
    }
    modal->open_tab(0);

    Container* right = modal->header->right;
    auto* quit = modal->context.create_element<IconButton>(right, "icons/Quit.svg", ButtonStyle::Basic, 56);
    quit->add_pressed_callback([] {
        // A true result means that the Apply or Discard prompt is up and its answer will continue
        // the quit, so nothing more is done here.
        if (!ask_before_quit()) quit_or_ask_quit_game();
    });
    auto* close = modal->context.create_element<IconButton>(right, "icons/X.svg", ButtonStyle::Basic, 56);
    close->add_pressed_callback([] { close_modal(); });
    modal->context.close();
    r.modal = modal;
}

void open_modal() { require_modal()->open(); }

// Runs the open tab's close callback without closing the tab, which saves a store that needs no
// confirmation. It does nothing when the modal is missing or closed or no tab is selected.
void save_open_tab() {
    TabbedModal* modal = registry().modal;
    if (modal == nullptr || !modal->is_open) return;
    const int32_t index = modal->current_tab_index;
    if (index < 0 || size_t(index) >= modal->tabs.size()) return;
    ContextSwitch open(modal->context);
    modal->tabs[size_t(index)].on_close(TabCloseContext::CloseModal);
}

// Returns true only if it has opened a prompt for pending changes; with false the caller goes on
// with the quit itself.
bool ask_before_quit() {
    // A frame that waits on a fatal box holds the UI's lock until the box
    // closes, and the program ends after it: the close then quits, which
    // closes the box, instead of waiting for a person.
    std::unique_lock lock(ui_mutex(), std::defer_lock);
    // Polls every 2 ms, because a blocking lock could not notice a fatal box that appears during
    // the wait. Once taken, the lock is held until the function returns, covering the modal's
    // state and the prompt.
    while (!lock.try_lock()) {
        if (fatal_box_waiting()) {
            zrv::quit();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    TabbedModal* modal = registry().modal;
    if (modal == nullptr || !modal->is_open || !is_context_shown(modal->context)) return false;
    const int32_t index = modal->current_tab_index;
    if (index < 0 || size_t(index) >= modal->tabs.size()) return false;
    const TabContext& tab = modal->tabs[size_t(index)];
    // Uses the lookup that returns null, since a custom tab may have no store and then has nothing
    // to ask about.
    Config* config = lookup_config(tab.id);
    if (config == nullptr || !config->requires_confirmation_to_apply() || !config->has_pending_changes()) return false;
    // The answer runs inside the prompt's press, which hides the prompt
    // after it: a quit prompt opened there would go with it.
    ask_apply_or_discard(tab.label, tab.id, [] { run_after_frame(quit_or_ask_quit_game); });
    return true;
}

bool close_modal() { return require_modal()->close(); }

TabbedModal* get_modal() { return require_modal(); }

ContextId get_modal_context_id() { return require_modal()->context; }

// Without a modal, any id is reported as an unknown tab.
void open_tab(const std::string& id) {
    TabbedModal* modal = registry().modal;
    if (modal == nullptr) throw no_tab(id);
    modal->open_tab(id);
}

// Before init_modal the choice is stored in the registration, and an unknown id throws; afterwards
// it goes straight to the modal and the registration stays as it was.
void set_tab_enabled(const std::string& id, bool enabled) {
    Registry& r = registry();
    if (r.modal != nullptr) {
        r.modal->set_tab_enabled(id, enabled);
        return;
    }
    for (RegisteredTab& tab : r.tabs) {
        if (tab.id == id) {
            tab.disabled = !enabled;
            return;
        }
    }
    throw no_tab(id);
}

// Returns the first store with this id, so an earlier registration hides a later duplicate.
// get_config and find_config build on it and throw instead of returning null.
Config* lookup_config(const std::string& id) {
    for (ConfigEntry& entry : registry().configs)
        if (entry.id == id) return &entry.config;
    return nullptr;
}

Config& get_config(const std::string& id) {
    if (Config* config = lookup_config(id)) return *config;
    throw std::runtime_error("No config with ID '" + id + "' has been added to the config modal.");
}

Config& find_config(const std::string& id) {
    if (Config* config = lookup_config(id)) return *config;
    throw std::runtime_error("Could not find config with ID '" + id + "'.");
}

// Forgets the modal without destroying it. The stores stay loaded, so init_modal can run again
// without another finalize().
void release_modal() { registry().modal = nullptr; }

// Replaces the whole registry, so references obtained from create_config_tab or get_config must
// not be used afterwards.
void reset_for_testing() { registry() = Registry(); }

}  // namespace zrvui::config
