/*
 * Draws border overlays that lie over or around a parent without taking pointer input. FocusBorder
 * shows its colour only while the parent's "focus" style is on, and keeps checking by queueing a
 * new update after each one.
 */
#include "zrvui/focus_border.h"

#include "zrvui/widget_states.h"

namespace zrvui {

PseudoBorder::PseudoBorder(ResourceId id, Element* parent, bool inside, float width, float gap)
    : Element(id, parent, 0, "div", false) {
    if (width <= 0) width = theme::border_width();
    set_border_width(width, Unit::Dp);
    set_position(Position::Absolute);
    set_pointer_events(PointerEvents::None);
    // A negative inset pushes the box outwards: width 2 and gap 4 give -6, leaving 4 between ring
    // and parent.
    set_inset(inside ? width : -(width + gap), Unit::Dp);
}

PseudoBorder::~PseudoBorder() = default;

FocusBorder::FocusBorder(ResourceId id, Element* parent, bool thick)
    : PseudoBorder(id, parent, false, 2 * theme::border_width(),
                   thick ? 4 * theme::border_width() : 2 * theme::border_width()) {
    set_border_color(theme::ThemeColor::PrimaryL, 0);
}

FocusBorder::~FocusBorder() = default;

void FocusBorder::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    if (parent != nullptr && parent->is_style_enabled("focus")) {
        set_border_color(focus_pulse_color());
    } else {
        set_border_color(theme::ThemeColor::PrimaryL, 0);
    }
    queue_update();
}

}  // namespace zrvui
