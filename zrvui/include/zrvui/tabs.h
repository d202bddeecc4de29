#pragma once
// The row of tab headers of a tabbed modal: one header per tab, exactly one
// of them active (white and underlined), each clickable and reachable by
// navigation; the set tells its owner of a change through one callback.
// Disabled headers leave the row.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class Label;

class Tab : public Element {
public:
    // Made by TabSet::add_tab.
    Tab(ResourceId id, Element* parent, int32_t index, std::string_view label, std::function<void(int)> pressed);
    ~Tab() override;

    // Checked look and primary focus of the set, so that navigation into
    // the set lands on the active header.
    void set_active(bool active);
    // A disabled header is hidden and takes no focus.
    void set_enabled(bool enabled);
    bool is_enabled() const { return tab_enabled; }
    bool is_active() const { return active; }
    int32_t get_index() const { return index; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Tab"; }

    Style hover_style{ResourceId{0}};
    Style checked_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    Style disabled_style{ResourceId{0}};
    int32_t index;
    bool active = false;
    std::function<void(int)> pressed_callback;
    Label* label = nullptr;
    Element* indicator = nullptr;
    bool tab_enabled = true;
};

class TabSet : public Element {
public:
    TabSet(ResourceId id, Element* parent);
    ~TabSet() override;

    // The new header's index; the first header becomes active, silently.
    int add_tab(std::string_view label);
    void set_change_callback(std::function<void(int)> callback);
    int get_active_tab() const { return active_tab; }
    // An index past the headers, or the active one, changes nothing; a
    // negative one leaves no header active.
    void set_active_tab(int index, bool notify);
    // Disabling the active header makes the next enabled one active, with
    // notification (-1 when none is left).
    void set_tab_enabled(int index, bool enabled);
    // The first enabled header after start in direction (+1 or -1),
    // wrapping; start itself when it is the only enabled one, else -1.
    int get_next_enabled_tab(int start, int direction) const;
    void focus_active_tab();

    std::string_view get_type_name() override { return "TabSet"; }

    std::vector<Tab*> tabs;
    std::function<void(int)> change_callback;
    int32_t active_tab = -1;
};

}  // namespace zrvui
