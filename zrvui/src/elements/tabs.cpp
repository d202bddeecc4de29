/*
 * Implements a row of tabs of which at most one is active. A Tab handles its own look and reports
 * a click by passing its index to the callback that add_tab gave it; TabSet answers by updating
 * every tab and then telling change_callback. Tabs are only appended, so a tab's index stays equal
 * to its position in the tabs vector, and the other methods rely on that.
 */
#include "zrvui/tabs.h"

#include "zrvui/label.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t tab_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                event_bit(EventType::Hover) | event_bit(EventType::Enable);

}  // namespace

// pressed must hold a callable, because a click invokes it without a check.
Tab::Tab(ResourceId id, Element* parent, int32_t index, std::string_view text, std::function<void(int)> pressed)
    : Element(id, parent, tab_events, "button", false), index(index), pressed_callback(std::move(pressed)) {
    set_enabled(true);
    set_position(Position::Relative);
    set_margin(0, Unit::Dp);
    set_padding_top(20, Unit::Dp);
    set_padding_bottom(20, Unit::Dp);
    set_padding_left(24, Unit::Dp);
    set_padding_right(24, Unit::Dp);
    set_focus(true);
    set_tab_index_auto();
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::TextInactive);
    set_background_color(ThemeColor::Transparent);
    set_opacity(1);

    // These styles hold only what differs from the base look set above, and take effect while
    // enabled by name.
    hover_style.set_color(ThemeColor::WhiteA80);
    checked_style.set_color(ThemeColor::White);
    focus_style.set_color(ThemeColor::WhiteA80);
    disabled_style.set_cursor(Cursor::None);
    disabled_style.set_color(ThemeColor::TextDim);
    disabled_style.set_opacity(0.5f);

    ContextId context = get_current_context();
    label = context.create_element<Label>(this, text, theme::TypographyPreset::Header3);
    indicator = context.create_element<Element>(this, 0u, std::string("div"), false);
    // An absolute strip at the bottom of the tab. It is placed against the tab itself because the
    // tab is positioned Relative; left and right of 0 stretch it over the full width.
    indicator->set_display(Display::Block);
    indicator->set_position(Position::Absolute);
    indicator->set_height(2, Unit::Dp);
    indicator->set_bottom(2, Unit::Dp);
    indicator->set_left(0, Unit::Dp);
    indicator->set_right(0, Unit::Dp);
    indicator->set_background_color(ThemeColor::Transparent);

    // Registered by address, so the style members must live as long as they are in use. The names
    // must match those passed to set_style_enabled.
    add_style(&hover_style, "hover");
    add_style(&checked_style, "checked");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
}

Tab::~Tab() = default;

// Changes this tab only. TabSet::set_active_tab calls it on all tabs, which is what keeps a single
// one active.
void Tab::set_active(bool value) {
    active = value;
    set_as_primary_focus(value);
    set_style_enabled("checked", value);
    indicator->set_background_color(value ? ThemeColor::BorderSolid : ThemeColor::Transparent);
}

// Disabling also hides the tab, so it leaves the row instead of showing greyed out. The active
// flag is untouched here; choosing a successor is up to TabSet::set_tab_enabled.
void Tab::set_enabled(bool value) {
    tab_enabled = value;
    Element::set_enabled(value);
    set_focus(value);
    if (value) {
        set_display(Display::Block);
    } else {
        set_display(Display::None);
        set_as_primary_focus(false);
    }
}

void Tab::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click: pressed_callback(index); break;
    case EventType::Focus: {
        const bool gained = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", gained);
        if (gained) queue_update();
        break;
    }
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
    case EventType::Enable: {
        const bool now_enabled = std::get<EventEnable>(event.variant).active;
        set_style_enabled("disabled", !now_enabled);
        indicator->set_background_color(now_enabled ? ThemeColor::BorderSolid : ThemeColor::Transparent);
        break;
    }
    case EventType::Update:
        if (is_style_enabled("focus")) {
            const Color pulse = focus_pulse_color();
            focus_style.set_color(pulse);
            if (active) indicator->set_background_color(pulse);
            else indicator->set_background_color(ThemeColor::Transparent);
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

TabSet::TabSet(ResourceId id, Element* parent) : Element(id, parent, 0u, "div", false) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_justify_content(JustifyContent::FlexStart);
    set_align_items(AlignItems::Stretch);
    set_gap(0, Unit::Dp);
    set_as_navigation_container(NavigationType::Horizontal);
}

TabSet::~TabSet() = default;

int TabSet::add_tab(std::string_view text) {
    const int index = int(tabs.size());
    // The lambda keeps a pointer to this set, so the set must outlive the tab's clicks. Clicks
    // pass notify as true.
    Tab* tab = get_current_context().create_element<Tab>(this, index, text,
                                                         [this](int i) { set_active_tab(i, true); });
    tabs.push_back(tab);
    // A tab activated here does not trigger change_callback.
    if (active_tab < 0) {
        active_tab = 0;
        tab->set_active(true);
    } else {
        tab->set_active(false);
    }
    return index;
}

void TabSet::set_change_callback(std::function<void(int)> callback) { change_callback = std::move(callback); }

void TabSet::set_active_tab(int index, bool notify) {
    // Choosing the active tab again does nothing, so clicking it does not notify. An index of -1
    // passes and matches no tab below, which leaves all of them inactive.
    if (index >= int(tabs.size()) || index == active_tab) return;
    active_tab = index;
    for (size_t i = 0; i < tabs.size(); i++) tabs[i]->set_active(int(i) == index);
    // Runs last, so the callback already sees the new active tab.
    if (notify && change_callback) change_callback(active_tab);
}

void TabSet::set_tab_enabled(int index, bool enabled) {
    if (index < 0 || index >= int(tabs.size())) return;
    tabs[size_t(index)]->set_enabled(enabled);
    // The tab is disabled before the search, so the search cannot fall back to it. If no other tab
    // is enabled, the result is -1.
    if (!enabled && index == active_tab) set_active_tab(get_next_enabled_tab(index, +1), true);
}

// Walks from start with wrap-around; direction should be +1 or -1. With three tabs, start 2 and
// +1, it tries 0, then 1, and stops on reaching 2. start itself is returned only if it is enabled
// and no other tab is.
int TabSet::get_next_enabled_tab(int start, int direction) const {
    const int count = int(tabs.size());
    if (count == 0) return -1;
    int i = start;
    // The step limit ends the loop even if start lies outside the vector and is never met again.
    for (int steps = 0; steps < count; steps++) {
        i += direction;
        if (i < 0) i = count - 1;
        if (i >= count) i = 0;
        if (i == start) break;
        if (tabs[size_t(i)]->is_enabled()) return i;
    }
    if (start >= 0 && start < count && tabs[size_t(start)]->is_enabled()) return start;
    return -1;
}

void TabSet::focus_active_tab() {
    // The range check covers an empty set and an active_tab of -1.
    if (active_tab >= 0 && active_tab < int(tabs.size())) tabs[size_t(active_tab)]->focus();
}

}  // namespace zrvui
