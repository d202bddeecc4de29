/*
 * Implements a square button with a single icon and a focus ring around it. The constructor sizes
 * the box from the outer size, and apply_scheme colours the resting, hover and focus looks by
 * button style. process_event runs the pressed callbacks on a click while enabled, and recolours
 * the icon along with the button's state.
 */
#include "zrvui/icon_button.h"

#include "zrvui/focus_border.h"
#include "zrvui/svg.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t icon_button_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

// Matches exact button sizes only: 32 gives 24, while 40 has no case and falls to the default of
// 32.
float icon_size(int32_t size) {
    switch (size) {
    case 20: return 16;
    case 32: return 24;
    case 72: return 40;
    default: return 32;
    }
}

}  // namespace

IconButton::IconButton(ResourceId id, Element* parent, std::string_view icon_source, ButtonStyle style, int32_t size)
    : Element(id, parent, icon_button_events, "button", false),
      button_style(style),
      size(size) {
    const float w = theme::border_width();
    // The borders are taken off so that the outer edge matches size. Size 56 with a border of 1
    // gives 54 inside, and 54 + 2 * 1 is 56 again.
    const float inner = static_cast<float>(size) - 2 * w;

    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_width(inner, Unit::Dp);
    // Width, minimum and maximum are equal, so a flex parent can neither squeeze nor stretch the
    // button.
    set_min_width(inner, Unit::Dp);
    set_max_width(inner, Unit::Dp);
    set_grey_button_box(*this, inner, inner * 0.5f);
    states.set_grey_text_looks();

    ContextId context = get_current_context();
    FocusBorder* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(static_cast<float>(size) + 4 * w, Unit::Dp);

    icon = context.create_element<Svg>(this, icon_source);
    icon->set_width(icon_size(size), Unit::Dp);
    icon->set_color(ThemeColor::TextDim);

    apply_scheme();
}

IconButton::~IconButton() = default;

void IconButton::apply_scheme() {
    ButtonAlphas a;
    // A style that button_alphas does not know leaves the colours untouched and the state styles
    // unattached.
    if (!button_alphas(button_style, a)) return;
    set_border_color(a.color, a.rest_border);
    set_background_color(a.color, a.rest_background);
    for (Style* active : {&states.hover, &states.focus}) {
        active->set_border_color(a.color, a.active_border);
        active->set_background_color(a.color, a.active_background);
    }
    states.add_to(*this);
}

void IconButton::add_pressed_callback(std::function<void()> callback) {
    pressed_callbacks.push_back(std::move(callback));
}

void IconButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) run_callbacks(pressed_callbacks);
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", active);
        // The icon was given its own colour in the constructor, so the button's state styles do
        // not recolour it and each state event has to.
        icon->set_color(active ? ThemeColor::Text : ThemeColor::TextDim);
        break;
    }
    case EventType::Hover: {
        const bool hovered = show_hover(*this, event);
        icon->set_color(hovered ? ThemeColor::Text : ThemeColor::TextDim);
        break;
    }
    case EventType::Enable: {
        show_enabled(*this, event);
        icon->set_color(ThemeColor::TextDim);
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
