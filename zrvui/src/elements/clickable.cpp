/*
 * Turns a plain div into a pointer target that reports clicks, left-button presses and, when built
 * draggable, drags, passing the event's coordinates to the callbacks. Each kind has its own
 * callback list, and process_event skips all three while the element is disabled. Hover and enable
 * events go to the shared state helpers whether or not it is enabled.
 */
#include "zrvui/clickable.h"

#include "zrvui/widget_states.h"

namespace zrvui {

namespace {
constexpr uint32_t clickable_events = event_bit(EventType::Click) | event_bit(EventType::Hover) |
                                      event_bit(EventType::Enable) | event_bit(EventType::MouseButton);
}  // namespace

// Both the Drag event bit and the drag property depend on draggable; one without the other would
// not give working drags.
Clickable::Clickable(ResourceId id, Element* parent, bool draggable)
    : Element(id, parent, clickable_events | (draggable ? event_bit(EventType::Drag) : 0u), "div", false) {
    set_cursor(Cursor::Pointer);
    if (draggable) set_drag(Drag::Drag);
}

Clickable::~Clickable() = default;

void Clickable::add_clicked_callback(std::function<void(float, float)> callback) {
    clicked_callbacks.push_back(std::move(callback));
}

void Clickable::add_pressed_callback(std::function<void(float, float)> callback) {
    pressed_callbacks.push_back(std::move(callback));
}

void Clickable::add_dragged_callback(std::function<void(float, float, DragPhase)> callback) {
    dragged_callbacks.push_back(std::move(callback));
}

void Clickable::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) {
            const auto& click = std::get<EventClick>(event.variant);
            run_callbacks(clicked_callbacks, click.x, click.y);
        }
        break;
    case EventType::MouseButton: {
        const auto& button = std::get<EventMouseButton>(event.variant);
        // Runs as the left button goes down; releases and other buttons are passed over.
        if (is_enabled() && button.button == MouseButton::Left && button.pressed)
            run_callbacks(pressed_callbacks, button.x, button.y);
        break;
    }
    case EventType::Drag:
        // Tested for each event, so disabling the element in mid-drag also holds back the later
        // phases. A callback must not count on seeing the last one.
        if (is_enabled()) {
            const auto& drag = std::get<EventDrag>(event.variant);
            run_callbacks(dragged_callbacks, drag.x, drag.y, drag.phase);
        }
        break;
    case EventType::Hover: show_hover(*this, event); break;
    case EventType::Enable: show_enabled(*this, event); break;
    default: break;
    }
}

}  // namespace zrvui
