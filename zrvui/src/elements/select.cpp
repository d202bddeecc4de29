/*
 * Implements a drop-down on top of the Rml select element. The constructor puts the select into a
 * wrapper together with a focus ring and its own caret, styles the inner parts that Rml creates,
 * and builds one Option per entry. A choice arrives as a Text event carrying the entry's value;
 * Select then finds the entry, moves the active mark and calls the change callbacks. options and
 * option_elements run in parallel, so the same index must mean the same entry in both.
 */
#include "zrvui/select.h"

#include <cstdio>

#include "zrvui/focus_border.h"
#include "zrvui/label.h"
#include "zrvui/svg.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t select_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                   event_bit(EventType::Hover) | event_bit(EventType::Enable) |
                                   event_bit(EventType::Text);
constexpr uint32_t option_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

}  // namespace

// The entry comes by value, so the moves empty this constructor's copy and not the caller's.
Option::Option(ResourceId id, Element* parent, SelectOption option)
    : Element(id, parent, option_events, "option", false),
      text(std::move(option.text)),
      value(std::move(option.value)),
      extra(option.extra) {
    // The value is what a later Text event is compared with; the text the user reads is the label
    // created below.
    set_input_text(value);
    set_position(Position::Relative);
    Label* label = get_current_context().create_element<Label>(this, text, theme::TypographyPreset::BodySmall);
    label->set_padding_left(8, Unit::Dp);

    set_border_left_width(4, Unit::Dp);
    // The border takes its 4 dp even while transparent, so the active colour can appear without
    // shifting the label.
    set_border_left_color(ThemeColor::Transparent);
    set_color(ThemeColor::TextDim);
    set_padding(12, Unit::Dp);
    set_height_auto();
    set_width_auto();
    set_overflow(Overflow::Hidden);
    set_min_width(128, Unit::Dp);
    set_typography(theme::TypographyPreset::BodySmall);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);

    for (Style* lit : {&hover_style, &focus_style}) {
        lit->set_color(ThemeColor::TextActive);
        lit->set_background_color(ThemeColor::Elevated);
        lit->set_border_left_color(ThemeColor::Elevated);
    }
    disabled_style.set_color(ThemeColor::TextDim, 128);
    disabled_style.set_background_color(ThemeColor::Transparent);
    disabled_style.set_border_left_color(ThemeColor::Transparent);
    disabled_style.set_cursor(Cursor::None);
    active_style.set_border_left_color(ThemeColor::PrimaryL);
    active_style.set_color(ThemeColor::PrimaryL);

    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
    add_style(&active_style, "active");
}

Option::~Option() = default;

// Only changes the mark on this option. Select keeps the others in step by calling it for each of
// them.
void Option::set_active(bool value_active) {
    active = value_active;
    set_style_enabled("active", value_active);
}

void Option::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.variant).active); break;
    case EventType::Hover:
        std::printf("Option hovered: %s\n", text.c_str());
        std::fflush(stdout);
        show_hover(*this, event);
        break;
    case EventType::Enable: show_enabled(*this, event); break;
    default: break;
    }
}

Select::Select(ResourceId id, Element* parent, std::vector<SelectOption> entries, std::string selected)
    : Element(id, parent, select_events, "select", false),
      selected_value(std::move(selected)),
      options(std::move(entries)) {
    const float w = theme::border_width();
    ContextId context = get_current_context();

    // The wrapper takes the select's place under the parent, and the select then moves into it.
    // Ring and caret become the select's siblings, because build_options clears the select's own
    // children.
    wrapper = context.create_element<Element>(parent, 0u, std::string("div"), false);
    set_parent(wrapper);
    wrapper->set_display(Display::Block);
    wrapper->set_height(48, Unit::Dp);
    wrapper->set_width(100, Unit::Percent);
    wrapper->set_position(Position::Relative);

    // The ring's parent is the wrapper, and a FocusBorder follows its parent's "focus" style. That
    // is why process_event sets the style on the wrapper as well as on the select.
    FocusBorder* ring = context.create_element<FocusBorder>(wrapper, true);
    ring->set_border_radius(4 * w + theme::border_radius_md(), Unit::Dp);

    set_display(Display::Block);
    set_text_align(TextAlign::Left);
    set_position(Position::Relative);
    set_padding_left(16, Unit::Dp);
    set_padding_right(16, Unit::Dp);
    set_height(48, Unit::Dp);
    set_width(100, Unit::Percent);
    set_min_width(192, Unit::Dp);
    set_border_width(w, Unit::Dp);
    set_border_radius(theme::border_radius_md(), Unit::Dp);
    set_border_color(ThemeColor::ElevatedBorder);
    set_typography(theme::TypographyPreset::Body);
    // Focus and navigation auto, and the tab index with them: the arrow keys
    // and Tab reach only elements with one.
    enable_focus();
    set_color(ThemeColor::Text);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);

    hover_style.set_color(ThemeColor::TextActive);
    hover_style.set_background_color(ThemeColor::Elevated);
    hover_style.set_border_color(ThemeColor::ElevatedBorder);
    focus_style.set_color(ThemeColor::TextActive);
    focus_style.set_background_color(ThemeColor::Elevated);
    focus_style.set_border_color(ThemeColor::ElevatedBorderHard);
    // A quarter of the theme colour's alpha in integer division: 50 would give 12.
    const int32_t faint_border = theme::get_theme_color(ThemeColor::ElevatedBorder).a / 4;
    for (Style* off : {&disabled_style, &hover_disabled_style}) {
        off->set_color(ThemeColor::TextDim, 128);
        off->set_background_color(ThemeColor::Transparent);
        off->set_border_color(ThemeColor::ElevatedBorder, faint_border);
        off->set_cursor(Cursor::None);
    }

    // selectbox, selectvalue and selectarrow are the parts Rml creates inside a select: the pop-up
    // list, the shown value and the arrow.
    Element box = get_element_by_tag("selectbox");
    box.set_margin_top(4, Unit::Dp);
    box.set_width_auto();
    box.set_padding_top(8, Unit::Dp);
    box.set_padding_bottom(8, Unit::Dp);
    box.set_background_color(ThemeColor::Background3);
    box.set_border_width(w, Unit::Dp);
    box.set_border_radius(theme::border_radius_sm(), Unit::Dp);
    box.set_border_color(ThemeColor::BorderSoft);
    Element shown = get_element_by_tag("selectvalue");
    shown.set_display(Display::Block);
    shown.set_position(Position::Absolute);
    // The top edge goes to the middle and the part then moves up by half its own height. In a box
    // 48 high, a text 20 high starts at 24 - 10 = 14 and ends at 34. The caret is centred the same
    // way.
    shown.set_top(50, Unit::Percent);
    shown.set_left(16, Unit::Dp);
    shown.set_width_auto();
    shown.set_height_auto();
    shown.set_translate(0, -50, Unit::Percent);
    // Hidden because the caret below takes its place.
    get_element_by_tag("selectarrow").set_display(Display::None);

    build_options();

    caret = context.create_element<Svg>(wrapper, "icons/Caret.svg");
    caret->set_display(Display::Block);
    caret->set_position(Position::Absolute);
    caret->set_top(50, Unit::Percent);
    caret->set_right(16, Unit::Dp);
    caret->set_translate(0, -50, Unit::Percent);
    caret->set_width(24, Unit::Dp);
    caret->set_height(24, Unit::Dp);
    caret->set_color(ThemeColor::TextDim);
    // Clicks on the caret go through to the select beneath it.
    caret->set_pointer_events(PointerEvents::None);

    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
    // Applies only while both states hold, and repeats the disabled look so that hovering does not
    // light up a disabled select.
    add_style(&hover_disabled_style, {"hover", "disabled"});
    // Registers "focus" on the wrapper, the name the ring checks.
    wrapper->add_style(&wrapper_focus_style, "focus");
}

Select::~Select() = default;

// Rebuilds the option elements from options. The pointers are dropped along with the children they
// refer to, then refilled in the same order to keep both lists parallel.
void Select::build_options() {
    clear_children();
    option_elements.clear();
    ContextId context = get_current_context();
    for (size_t i = 0; i < options.size(); ++i) {
        Option* option = context.create_element<Option>(this, options[i]);
        option_elements.push_back(option);
        // An empty selected_value means no preselection, even if an entry has an empty value. If
        // several entries share the value, each is marked active and selected_index ends on the
        // last.
        if (!selected_value.empty() && selected_value == options[i].value) {
            select_set_value(selected_value);
            selected_index = static_cast<int32_t>(i);
            option->set_active(true);
        }
    }
}

void Select::add_change_callback(std::function<void(SelectOption&, int)> callback) {
    change_callbacks.push_back(std::move(callback));
}

void Select::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", active);
        // Passed on to the wrapper for the ring's sake.
        wrapper->set_style_enabled("focus", active);
        break;
    }
    case EventType::Hover: show_hover(*this, event); break;
    case EventType::Enable: show_enabled(*this, event); break;
    case EventType::Text: {
        const std::string& chosen = std::get<EventText>(event.variant).text;
        // The smaller size bounds the loop, so neither list is read past its end if their lengths
        // differ.
        const size_t n = std::min(option_elements.size(), options.size());
        int32_t match = -1;
        for (size_t i = 0; i < n; ++i) {
            const bool is_match = options[i].value == chosen;
            // Runs for all entries, so the old mark goes as the new one is set. With values a, b,
            // b and the choice b, both b entries become active and match ends at 2.
            option_elements[i]->set_active(is_match);
            if (is_match) match = static_cast<int32_t>(i);
        }
        // An unknown value leaves selected_index as it was and calls nobody, although the loop has
        // already cleared the marks.
        if (match < 0) break;
        selected_index = match;
        // Callbacks get a reference to the stored entry, so changes they make to it remain in
        // options.
        for (size_t i = 0; i < change_callbacks.size(); ++i) change_callbacks[i](options[match], selected_index);
        break;
    }
    case EventType::Update: {
        // Rml sets "checked" on selectvalue while the list is open. The state is polled here, and
        // the caret turns only when it differs from the last one seen.
        const bool now_open = get_element_by_tag("selectvalue").is_pseudo_class_set("checked");
        if (now_open != open) {
            open = now_open;
            caret->set_rotation(open ? 180.0f : 0.0f);
        }
        // Queues the next check. Without it the polling would stop after one update and the caret
        // would no longer follow the list.
        queue_update();
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
