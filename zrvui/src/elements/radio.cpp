/*
 * Implements a row of exclusive text options. Radio creates the options, links neighbours for left
 * and right navigation and stores the chosen index. A click travels from RadioOption through its
 * pressed callback to Radio::select, which moves the checked mark and notifies listeners. Setting
 * the index from code takes the same path without the notification.
 */
#include "zrvui/radio.h"

#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t radio_events =
    event_bit(EventType::Focus) | event_bit(EventType::Enable) | event_bit(EventType::Update);
constexpr uint32_t option_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                   event_bit(EventType::Hover) | event_bit(EventType::Enable) |
                                   event_bit(EventType::Update) | event_bit(EventType::MouseButton);

// Visitor with one overload per kind of value, as std::visit must compile for each alternative.
// Floating values lose their fraction through saturated_integer, so 2.0 becomes 2.
struct AsIndex {
    uint32_t operator()(uint32_t v) const { return v; }
    uint32_t operator()(float v) const { return static_cast<uint32_t>(saturated_integer<int64_t>(v)); }
    uint32_t operator()(double v) const { return static_cast<uint32_t>(saturated_integer<int64_t>(v)); }
    uint32_t operator()(std::monostate) const { return 0; }
};

}  // namespace

RadioOption::RadioOption(ResourceId id, Element* parent, std::string_view label, uint32_t index)
    : Element(id, parent, option_events, "label", true), index(index) {
    enable_focus();
    set_text(label);

    const float w = theme::border_width();
    set_cursor(Cursor::Pointer);
    set_typography(theme::TypographyPreset::LabelSmall);
    // The underline has its width from the start but is invisible at alpha 0. Checked and focus
    // only change its colour, so the text does not move.
    set_border_color(ThemeColor::Text, 0);
    set_border_bottom_width(w, Unit::Dp);
    set_color(ThemeColor::TextInactive);
    set_padding_top(8, Unit::Dp);
    // The underline takes its width from the padding: the height stays.
    set_padding_bottom(8 - w, Unit::Dp);
    set_text_transform(TextTransform::Uppercase);
    set_height_auto();
    set_opacity(1);

    hover_style.set_color(ThemeColor::WhiteA80);
    checked_style.set_color(ThemeColor::White);
    checked_style.set_border_color(ThemeColor::Text);
    focus_style.set_border_color(ThemeColor::SecondaryA80);
    disabled_style.set_color(ThemeColor::TextInactive);
    disabled_style.set_opacity(0.5f);
    disabled_style.set_cursor(Cursor::None);

    add_style(&hover_style, "hover");
    add_style(&checked_style, "checked");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
}

RadioOption::~RadioOption() = default;

void RadioOption::set_pressed_callback(std::function<void(uint32_t)> callback) { pressed_callback = std::move(callback); }

void RadioOption::set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

// The primary focus moves together with the checked mark, so both stay on the same option.
void RadioOption::set_selected(bool selected) {
    set_style_enabled("checked", selected);
    set_as_primary_focus(selected);
}

void RadioOption::process_event(const Event& event) {
    switch (event.type) {
    // Called without a test, and an empty std::function throws. Radio::add_option sets the
    // callback right after creating the option; other creators must do so before the first click.
    case EventType::Click: pressed_callback(index); break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", active);
        if (active) queue_update();
        if (focus_callback) focus_callback(active);
        break;
    }
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
    case EventType::Enable: show_enabled(*this, event); break;
    case EventType::Update: pulse_focus(*this, focus_style); break;
    default: break;
    }
}

Radio::Radio(ResourceId id, Element* parent)
    : Container(id, parent, FlexDirection::Row, JustifyContent::FlexStart, radio_events) {
    set_gap(24, Unit::Dp);
    set_align_items(AlignItems::FlexStart);
    set_as_navigation_container(NavigationType::Horizontal);
}

Radio::~Radio() = default;

// The option's index is the list size before it is appended, so it equals the option's slot in
// options. The click handler looks the option up by that number, so entries must not be removed or
// reordered without renumbering.
void Radio::add_option(std::string_view label) {
    RadioOption* option =
        get_current_context().create_element<RadioOption>(this, label, static_cast<uint32_t>(options.size()));
    option->set_pressed_callback([this](uint32_t at) {
        // Focus moves first, then the selection. notify is true because this change comes from the
        // user.
        options[at]->focus();
        select(at, false, true);
    });
    option->set_focus_callback([this](bool active) {
        if (focus_callback) focus_callback(active);
    });
    options.push_back(option);
    if (options.size() == 1) {
        // The first option is selected right away. Force is needed because index may already be 0,
        // and select would then return before marking anything.
        select(0, true, false);
        return;
    }
    RadioOption* previous = options[options.size() - 2];
    // Links both directions between neighbours: the third option gets a left link to the second,
    // and the second a right link to the third. The outer ends get no link here; pass_nav serves
    // those.
    previous->set_nav(NavDirection::Right, option->get_id());
    option->set_nav(NavDirection::Left, previous->get_id());
}

void Radio::select(uint32_t new_index, bool force, bool notify) {
    if (new_index == index && !force) return;
    // Clearing comes before setting, so a forced call with the same index still ends checked. An
    // index past the last option clears the old mark, checks nothing and is stored all the same.
    if (index < options.size()) options[index]->set_selected(false);
    if (new_index < options.size()) options[new_index]->set_selected(true);
    // Stored before the callbacks run, so a callback asking the radio for its index sees the new
    // one.
    index = new_index;
    if (notify) run_callbacks(index_changed_callbacks, index);
}

void Radio::set_index(uint32_t new_index) { select(new_index, false, false); }

void Radio::add_index_changed_callback(std::function<void(uint32_t)> callback) {
    index_changed_callbacks.push_back(std::move(callback));
}

void Radio::set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

void Radio::set_input_value(const ElementValue& value) {
    // An unset value keeps the current selection; without this return it would turn into index 0.
    if (std::holds_alternative<std::monostate>(value)) return;
    set_index(std::visit(AsIndex{}, value));
}

// Hands a direction on to the options through which focus can leave the row. Up and down can leave
// from any option, so all get them; right leaves from the last and left from the first, while the
// links between neighbours stay intact. Options added later are not reached, so set the directions
// after adding them.
template <typename Call>
void Radio::pass_nav(NavDirection direction, Call call) {
    if (options.empty()) return;
    switch (direction) {
    case NavDirection::Up:
    case NavDirection::Down:
        for (RadioOption* option : options) call(option);
        break;
    case NavDirection::Right: call(options.back()); break;
    case NavDirection::Left: call(options.front()); break;
    }
}

void Radio::set_nav_auto(NavDirection direction) {
    Container::set_nav_auto(direction);
    pass_nav(direction, [&](RadioOption* o) { o->set_nav_auto(direction); });
}

void Radio::set_nav_none(NavDirection direction) {
    Container::set_nav_none(direction);
    pass_nav(direction, [&](RadioOption* o) { o->set_nav_none(direction); });
}

void Radio::set_nav_manual(NavDirection direction, const std::string& target) {
    Container::set_nav_manual(direction, target);
    pass_nav(direction, [&](RadioOption* o) { o->set_nav_manual(direction, target); });
}

void Radio::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus:
        if (!options.empty() && focus_callback) focus_callback(std::get<EventFocus>(event.variant).active);
        break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.variant).active;
        // Disabling the row disables its options too, since they receive the clicks themselves.
        for (RadioOption* option : options) option->set_enabled(active);
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
