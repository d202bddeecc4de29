/*
 * Implements a rounded button with an optional icon, an optional label and a focus ring. The
 * constructor derives its measures from the height, creates the children that were asked for and
 * applies the matching row of pill_schemes. process_event runs the pressed callbacks on a click
 * while enabled, and keeps the icon's colour in step with focus and hover.
 */
#include "zrvui/pill_button.h"

#include "zrvui/focus_border.h"
#include "zrvui/label.h"
#include "zrvui/svg.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t pill_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

// The scheme colour; a scheme without tint is fully transparent at rest.
struct PillScheme {
    ButtonStyle style;
    ThemeColor color;
    bool tint;
};
constexpr PillScheme pill_schemes[] = {
    {ButtonStyle::Primary, ThemeColor::Primary, true},   {ButtonStyle::Secondary, ThemeColor::Secondary, true},
    {ButtonStyle::Elevated, ThemeColor::Text, true},     {ButtonStyle::Success, ThemeColor::Success, true},
    {ButtonStyle::Warning, ThemeColor::Warning, true},   {ButtonStyle::Danger, ThemeColor::Danger, true},
    {ButtonStyle::Basic, ThemeColor::Text, false},
};

// Only the listed heights have their own padding; 40, for instance, gets the default of 16.
float horizontal_padding(int32_t height) {
    switch (height) {
    case 20: return 2;
    case 32: return 6;
    default: return 16;
    }
}

float icon_height(int32_t height) {
    switch (height) {
    case 20: return 16;
    case 32: return 12;
    case 72: return 40;
    default: return 32;
    }
}

}  // namespace

PillButton::PillButton(ResourceId id, Element* parent, std::string_view text, std::string_view svg_source,
                       ButtonStyle style, int32_t height)
    : Element(id, parent, pill_events, "button", false), button_style(style), height(height) {
    const float w = theme::border_width();
    // Height 32 with a border of 1 leaves 30 inside, so the pill's radius is 15 and the ring's is
    // 4 + 15 = 19.
    const float inner = static_cast<float>(height) - 2 * w;

    enable_focus();
    set_display(Display::Flex);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    // Only the minimum is fixed: a short text still gives a pill at least as wide as it is high,
    // and a longer one widens it.
    set_min_width(inner, Unit::Dp);
    set_width_auto();
    set_padding_left(horizontal_padding(height), Unit::Dp);
    set_padding_right(horizontal_padding(height), Unit::Dp);
    set_grey_button_box(*this, inner, inner / 2);
    states.set_grey_text_looks();

    ContextId context = get_current_context();
    FocusBorder* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(4 * w + inner / 2, Unit::Dp);

    // The icon is created before the label, and the label's margin below depends on that: without
    // an icon it gets no gap on its left.
    if (!svg_source.empty()) {
        icon = context.create_element<Svg>(this, svg_source);
        icon->set_height(icon_height(height), Unit::Dp);
        icon->set_image_color(ThemeColor::TextDim);
    }
    if (!text.empty()) {
        label = context.create_element<Label>(this, text, LabelStyle::Large);
        if (icon != nullptr) label->set_margin_left(8, Unit::Dp);
    }

    // Primary rests at border 204 and background 13 and rises to 255 and 77 on hover or focus.
    // Basic goes from 0 and 0 to 77 and 77. The state styles are attached inside the loop, so a
    // style without a row gets neither colours nor states.
    for (const PillScheme& s : pill_schemes) {
        if (s.style != style) continue;
        set_border_color(s.color, s.tint ? 204 : 0);
        set_background_color(s.color, s.tint ? 13 : 0);
        for (Style* active : {&states.hover, &states.focus}) {
            active->set_border_color(s.color, s.tint ? 255 : 77);
            active->set_background_color(s.color, 77);
        }
        states.add_to(*this);
    }
}

PillButton::~PillButton() = default;

void PillButton::add_pressed_callback(std::function<void()> callback) { pressed_callbacks.push_back(std::move(callback)); }

void PillButton::set_icon_color(ThemeColor color) {
    // A pill without an icon has nothing to recolour, so process_event can call this without
    // checking first.
    if (icon != nullptr) icon->set_image_color(color);
}

void PillButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) run_callbacks(pressed_callbacks);
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", active);
        set_icon_color(active ? ThemeColor::Text : ThemeColor::TextDim);
        break;
    }
    case EventType::Hover: set_icon_color(show_hover(*this, event) ? ThemeColor::Text : ThemeColor::TextDim); break;
    // Enabling and disabling both return the icon to its dim colour.
    case EventType::Enable:
        show_enabled(*this, event);
        set_icon_color(ThemeColor::TextDim);
        break;
    default: break;
    }
}

}  // namespace zrvui
