#include "zrvui/widget_states.h"

#include "zrvui/sdl_glue.h"

namespace zrvui {

void StateStyles::add_to(Element& element) {
    element.add_style(&hover, "hover");
    element.add_style(&focus, "focus");
    element.add_style(&disabled, "disabled");
    element.add_style(&hover_disabled, {"hover", "disabled"});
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
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

}  // namespace zrvui
