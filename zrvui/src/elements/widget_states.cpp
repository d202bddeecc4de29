/*
 * Looks and event handling shared by widgets that react to hover, focus and being disabled.
 * StateStyles is attached to an element once, and show_hover and show_enabled then switch those
 * states from events. pulse_focus recolours a focused element on each update and asks for the next
 * one itself.
 */
#include "zrvui/widget_states.h"

#include "zrvui/sdl_glue.h"

namespace zrvui {

void StateStyles::add_to(Element& element) {
    element.add_style(&hover, "hover");
    element.add_style(&focus, "focus");
    element.add_style(&disabled, "disabled");
    // Applies when both states are on, so hovering does not brighten the dimmed text of a disabled
    // element.
    element.add_style(&hover_disabled, {"hover", "disabled"});
}

void StateStyles::set_grey_text_looks() {
    using theme::ThemeColor;
    hover.set_color(ThemeColor::Text);
    focus.set_color(ThemeColor::Text);
    disabled.set_color(ThemeColor::TextDim);
    disabled.set_cursor(Cursor::None);
    disabled.set_opacity(0.5f);
    hover_disabled.set_color(ThemeColor::TextDim);
}

void set_grey_button_box(Element& e, float inner, float radius) {
    using theme::ThemeColor;
    e.set_height(inner, Unit::Dp);
    e.set_min_height(inner, Unit::Dp);
    e.set_max_height(inner, Unit::Dp);
    e.set_border_width(theme::border_width(), Unit::Dp);
    e.set_border_radius(radius, Unit::Dp);
    // Invisible, yet it keeps the border's room, so colouring it later moves nothing.
    e.set_border_color(ThemeColor::Transparent);
    e.set_cursor(Cursor::Pointer);
    e.set_color(ThemeColor::TextDim);
    e.set_tab_index_auto();
    e.set_opacity(1);
}

bool show_hover(Element& element, const Event& event) {
    const bool hovered = std::get<EventHover>(event.variant).active && element.is_enabled();
    element.set_style_enabled("hover", hovered);
    return hovered;
}

bool show_enabled(Element& element, const Event& event) {
    const bool active = std::get<EventEnable>(event.variant).active;
    element.set_style_enabled("disabled", !active);
    element.set_cursor(active ? Cursor::Pointer : Cursor::None);
    element.set_focus(active);
    return active;
}

Color focus_pulse_color() {
    const uint32_t c = get_pulse_color(750);
    // Red is in the lowest byte: 0x44332211 gives red 0x11 and alpha 0x44.
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

void pulse_focus(Element& element, Style& focus_look) {
    // Ends the chain of updates once the focus style is off.
    if (!element.is_style_enabled("focus")) return;
    focus_look.set_color(focus_pulse_color());
    element.apply_styles();
    element.queue_update();
}

}  // namespace zrvui
