/*
 * Runs a modal whose header holds a row of tabs and whose body shows the contents of the current
 * one. A switch takes two steps: the tab set's change callback reaches handle_tab_change(), which
 * lets the old tab refuse or clean up and then records the new index, and the next Update event
 * rebuilds the body from it. The tabs vector and the tab set are filled together, so one index
 * serves both.
 */
#include "zrvui/menus/tabbed_modal.h"

#include "zrvui/container.h"
#include "zrvui/document.h"
#include "zrvui/menus/config_page.h"
#include "zrvui/tabs.h"

namespace zrvui {

TabContext::TabContext(std::string label, std::string id, TabCreateCallback create, TabCanCloseCallback can_close,
                       TabOnCloseCallback on_close)
    : label(std::move(label)),
      id(std::move(id)),
      create_callback(std::move(create)),
      can_close_callback(std::move(can_close)),
      on_close_callback(std::move(on_close)) {}

TabContext::~TabContext() = default;

void TabContext::create_contents(ContextId context, Element* parent) {
    if (create_callback) create_callback(context, parent);
}

bool TabContext::can_close(TabCloseContext reason) { return !can_close_callback || can_close_callback(reason); }

void TabContext::on_close(TabCloseContext reason) {
    if (on_close_callback) on_close_callback(reason);
}

TabbedModal::TabbedModal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Modal(id, parent, context, type) {
    // Back moves the focus to the active tab in the header; it does not close the modal.
    set_menu_action_callback(
        MenuAction::Back,
        [this] {
            if (tab_set != nullptr) tab_set->focus_active_tab();
        },
        "Back");
    set_menu_action_callback(MenuAction::TabLeft, [this] { cycle_tab(-1); }, "Previous Tab");
    set_menu_action_callback(MenuAction::TabRight, [this] { cycle_tab(+1); }, "Next Tab");
}

TabbedModal::~TabbedModal() = default;

void TabbedModal::add_tab(const std::string& label, const std::string& id, TabCreateCallback create,
                          TabCanCloseCallback can_close, TabOnCloseCallback on_close) {
    add_tab(TabContext(label, id, std::move(create), std::move(can_close), std::move(on_close)));
}

int TabbedModal::add_tab(const TabContext& tab) {
    tabs.push_back(tab);
    return initialize_tab(tabs.back());
}

int TabbedModal::initialize_tab(TabContext& tab) {
    // The tab set is created with the first tab and stays null in a modal without tabs, hence the
    // null tests in the other methods.
    if (tab_set == nullptr) {
        header->set_padding_left(0, Unit::Dp);
        tab_set = context.create_element<TabSet>(header->left);
        tab_set->set_change_callback([this](int index) { handle_tab_change(index); });
    }
    const int index = tab_set->add_tab(tab.label);
    // Sides of 18 dp rather than a tab's 24: at the UI's least width, 1200
    // dp, the tabs then leave the header's gap before its icons.
    tab_set->tabs[size_t(index)]->set_padding_left(18, Unit::Dp);
    tab_set->tabs[size_t(index)]->set_padding_right(18, Unit::Dp);
    return index;
}

int TabbedModal::find_tab(const std::string& id) const {
    // The first match wins: with a duplicate id, the later tab can be reached by index only.
    for (size_t i = 0; i < tabs.size(); i++)
        if (tabs[i].id == id) return int(i);
    return -1;
}

void TabbedModal::open_tab(const std::string& id) {
    const int index = find_tab(id);
    if (index >= 0) open_tab(index);
}

void TabbedModal::open_tab(int index) {
    if (tab_set != nullptr) tab_set->set_active_tab(index, true);
}

void TabbedModal::set_tab_enabled(const std::string& id, bool enabled) {
    const int index = find_tab(id);
    if (index >= 0 && tab_set != nullptr) tab_set->set_tab_enabled(index, enabled);
}

void TabbedModal::cycle_tab(int direction) {
    if (tabs.empty() || tab_set == nullptr) return;
    const int next = tab_set->get_next_enabled_tab(tab_set->get_active_tab(), direction);
    open_tab(next);
    // The index equals next only if the old tab agreed to close. A refused move from tab 0 to 1
    // leaves it at 0, and the focus is not moved here.
    if (current_tab_index == next) tab_set->focus_active_tab();
}

void TabbedModal::handle_tab_change(int new_index) {
    if (is_valid_tab(current_tab_index)) {
        TabContext& current = tabs[size_t(current_tab_index)];
        if (!current.can_close(TabCloseContext::SwitchTab)) {
            // A refusal puts the tab set's selection back on the old tab; current_tab_index, and
            // with it the body, stays as it was.
            if (tab_set != nullptr) tab_set->set_active_tab(current_tab_index, false);
            return;
        }
        current.on_close(TabCloseContext::SwitchTab);
    }
    current_tab_index = new_index;
}

void TabbedModal::open() {
    Modal::open();
    if (tab_set != nullptr) {
        tab_set->focus_active_tab();
        // Records the active tab directly, so that the next Update has contents to build even if
        // the tab set reported no change.
        handle_tab_change(tab_set->get_active_tab());
    }
}

bool TabbedModal::close() {
    if (is_valid_tab(current_tab_index)) {
        TabContext& current = tabs[size_t(current_tab_index)];
        if (!current.can_close(TabCloseContext::CloseModal)) return false;
        current.on_close(TabCloseContext::CloseModal);
    }
    return Modal::close();
}

void TabbedModal::process_event(const Event& event) {
    if (event.type == EventType::Update) {
        // Comparing indices merges switches made between two updates: going from 0 to 1 to 2
        // before an Update builds only tab 2, though tab 1 still gets its on_close.
        if (current_tab_index != built_tab_index) {
            body->clear_children();
            if (is_valid_tab(current_tab_index)) tabs[size_t(current_tab_index)].create_contents(context, body);
            built_tab_index = current_tab_index;
        }
        // Each Update asks for the next, so the comparison keeps running and a switch need not
        // request one.
        queue_update();
    }
    Modal::process_event(event);
}

}  // namespace zrvui
