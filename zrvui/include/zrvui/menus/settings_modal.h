#pragma once
// The settings modal: the registry of its tabs (config tabs backed by a
// settings store, custom tabs built by their owners), loading every store
// once, and the one tabbed modal built from the registrations when the UI
// starts. Registration and loading run on the main thread at start-up,
// everything after on the UI thread.
#include <functional>
#include <string>
#include <vector>

#include "zrv/config/config.h"
#include "zrvui/menus/tabbed_modal.h"

namespace zrvui::config {

struct RegisteredTab {
    std::string label;
    std::string id;
    TabCreateCallback create_callback;
    TabCanCloseCallback can_close_callback;
    TabOnCloseCallback on_close_callback;
    bool disabled = false;
};

// A store that needs confirmation keeps changes pending until applied; the
// store lives as long as the program.
zrv::config::Config& create_config_tab(const std::string& label, const std::string& id,
                                       bool requires_confirmation);
void create_custom_tab(const std::string& label, const std::string& id, TabCreateCallback create,
                       TabCanCloseCallback can_close, TabOnCloseCallback on_close);
// The tabs in registration order.
const std::vector<RegisteredTab>& registered_tabs();

// Loads every store and "controls.json"; a second call throws
// "Configurations have already been loaded.".
void finalize();
// Builds the modal (after finalize, once), with the context of no other
// modal open on this thread.
void init_modal();
// These throw "Config modal has not been initialized." before init_modal.
void open_modal();
bool close_modal();
// Writes the open tab's changes as closing the modal would, asking nothing,
// for a program that ends with the settings open (their quit button, the
// window's close, the quit prompt's Quit). A tab whose changes await
// confirmation writes none: only its Apply does. Nothing while the modal is
// closed.
void save_open_tab();
// A quit from the shown settings (their quit button, the window's close):
// a tab whose changes await confirmation asks what its close asks, and
// after Apply (which writes them) or Discard the quit goes on. False when
// nothing was asked. Any thread.
bool ask_before_quit();
TabbedModal* get_modal();
ContextId get_modal_context_id();
// Before init_modal an unknown id throws; afterwards it is ignored.
void open_tab(const std::string& id);
void set_tab_enabled(const std::string& id, bool enabled);
// Throw for an id that no config tab has.
zrv::config::Config& get_config(const std::string& id);
zrv::config::Config& find_config(const std::string& id);
// Null for an id that no config tab has.
zrv::config::Config* lookup_config(const std::string& id);

// The modal went with its context (every context destroyed).
void release_modal();
// Forgets every registration, store and flag (tests).
void reset_for_testing();

}  // namespace zrvui::config
