/*
 * Translates Rml events into this library's Event values and builds the lists used for keyboard
 * navigation. register_event_listeners turns a mask into listeners, ProcessEvent translates what
 * they deliver, and handle_event queues the registered callbacks before it runs the element's own
 * process_event. event_mask is kept from registration because ProcessEvent reads it again, for
 * instance to learn which uses of a key press were asked for. The navigation half fills
 * nav_children, the target list held by each container.
 */
#include <algorithm>

#include "rml/element_document.h"
#include "rml/input.h"
#include "zrvui/document.h"
#include "zrvui/element.h"
#include "zrvui/ui_callbacks.h"

namespace zrvui {

namespace {

using Rml::EventId;

// Mask bit → the engine events it subscribes to, in subscription order.
struct Subscription {
    // One shared bit is enough to match. Navigate and MenuAction sit in one entry, so an element
    // with both still gets a single Keydown listener.
    uint32_t mask;
    // The backing arrays live as long as the table because the entries are brace-initialised in
    // place. Copying such a list out of a function's local would leave it pointing at a dead
    // array.
    std::initializer_list<EventId> events;
};
const Subscription subscriptions[] = {
    {event_bit(EventType::Click), {EventId::Click}},
    {event_bit(EventType::MouseButton), {EventId::Mousedown, EventId::Mouseup}},
    {event_bit(EventType::Focus), {EventId::Focus, EventId::Blur}},
    {event_bit(EventType::Hover), {EventId::Mouseover, EventId::Mouseout}},
    {event_bit(EventType::Drag), {EventId::Drag, EventId::Dragstart, EventId::Dragend}},
    {event_bit(EventType::Text), {EventId::Change}},
    {event_bit(EventType::Navigate) | event_bit(EventType::MenuAction), {EventId::Keydown}},
};

// Numbers other than 0 to 2 give None, which ProcessEvent drops. It passes 3 as the default, so an
// event without a button parameter ends there too.
MouseButton mouse_button(int button) {
    switch (button) {
    case 0: return MouseButton::Left;
    case 1: return MouseButton::Right;
    case 2: return MouseButton::Middle;
    default: return MouseButton::None;
    }
}

struct PointerAt {
    float x, y;
};
PointerAt mouse_position(const Rml::Event& event) {
    return {event.GetParameter<float>("mouse_x", 0.0f), event.GetParameter<float>("mouse_y", 0.0f)};
}

}  // namespace

// The false argument selects the bubble phase, so events from descendants also arrive here;
// ProcessEvent sorts out which of them count.
void Element::register_event_listeners(uint32_t events_enabled) {
    event_mask = events_enabled;
    for (const Subscription& s : subscriptions)
        if (events_enabled & s.mask)
            for (EventId id : s.events) rml_element->AddEventListener(id, this, false);
}

void Element::register_callback(ContextId context, uint32_t callback, uint32_t userdata) {
    callbacks.push_back({context, callback, userdata});
}

void Element::handle_event(const Event& event) {
    for (const UICallback& callback : callbacks) queue_ui_callback(get_resource_id(), event, callback);
    process_event(event);
}

// Runs with the event's own context open on this thread, whatever the
// thread had open before, which is reopened afterwards.
void Element::ProcessEvent(Rml::Event& event) {
    // Close first, open second, and undo both in reverse at the end. A return from inside the
    // switches below would skip that restoring, so they leave with break.
    const ContextId previous = try_close_current_context();
    Rml::Element* target = event.GetTargetElement();
    const ContextId context =
        get_context_from_document(target != nullptr ? target->GetOwnerDocument() : nullptr);
    bool opened = false;
    if (context != ContextId::null()) opened = context.open_if_not_already();

    const EventId id = event.GetId();
    switch (id) {
    case EventId::Mousedown:
    case EventId::Mouseup: {
        MouseButton button = mouse_button(event.GetParameter<int>("button", 3));
        if (button == MouseButton::None) break;
        PointerAt at = mouse_position(event);
        handle_event(Event::mouse_button(at.x, at.y, button, id == EventId::Mousedown));
        break;
    }
    case EventId::Click: {
        PointerAt at = mouse_position(event);
        handle_event(Event::click(at.x, at.y));
        break;
    }
    case EventId::Drag: {
        PointerAt at = mouse_position(event);
        handle_event(Event::drag(at.x, at.y, DragPhase::Move));
        break;
    }
    case EventId::Keydown: {
        const uint8_t key = static_cast<uint8_t>(event.GetParameter<int>("key_identifier", 0) & 0xFF);
        bool handled = false;
        if (event_mask & event_bit(EventType::Navigate)) {
            // handle_navigation_key gets the first chance. If it declines, an arrow becomes a
            // navigate event but leaves handled false, so the same key can still yield a menu
            // action below.
            handled = handle_navigation_key(event);
            if (!handled) {
                switch (key) {
                case Rml::Input::KI_LEFT: handle_event(Event::navigate(NavDirection::Left)); break;
                case Rml::Input::KI_UP: handle_event(Event::navigate(NavDirection::Up)); break;
                case Rml::Input::KI_RIGHT: handle_event(Event::navigate(NavDirection::Right)); break;
                case Rml::Input::KI_DOWN: handle_event(Event::navigate(NavDirection::Down)); break;
                default: break;
                }
            }
        }
        if (!handled && (event_mask & event_bit(EventType::MenuAction))) {
            MenuAction action = get_menu_action_for_key(key);
            if (action != MenuAction::None) handle_event(Event::menu_action(action));
        }
        break;
    }
    default: break;
    }

    // These events count only when this element is the target itself. Without the test, a
    // Mouseover bubbling up from a child would mark the parent as hovered too.
    if (event.GetPhase() == Rml::EventPhase::Target) {
        switch (id) {
        case EventId::Mouseover:
            handle_event(Event::hover(true));
            context.get_root_element()->notify_hover(this);
            break;
        case EventId::Mouseout: handle_event(Event::hover(false)); break;
        case EventId::Focus: {
            handle_event(Event::focus(true));
            Document* root = context.get_root_element();
            if (root != this) root->mark_focus_changed();
            break;
        }
        case EventId::Blur: handle_event(Event::focus(false)); break;
        case EventId::Dragstart: {
            PointerAt at = mouse_position(event);
            handle_event(Event::drag(at.x, at.y, DragPhase::Start));
            break;
        }
        case EventId::Dragend: {
            PointerAt at = mouse_position(event);
            handle_event(Event::drag(at.x, at.y, DragPhase::End));
            break;
        }
        case EventId::Change:
            // The text comes from the element's value attribute, not from the event's parameters;
            // without that attribute nothing is sent.
            if (event_mask & event_bit(EventType::Text)) {
                if (const Rml::Variant* value = rml_element->GetAttribute("value"))
                    handle_event(Event::text(value->Get<std::string>()));
            }
            break;
        default: break;
        }
    }

    // False when the context was null or already open, so only a context opened by this call is
    // closed here.
    if (opened) context.close();
    if (previous != ContextId::null()) previous.open();
}

void Element::set_as_navigation_container(NavigationType type) {
    nav_container = true;
    nav_type = type;
    if (Element* outer = get_nav_container()) outer->nav_children.push_back(this);
}

// Appends depth-first to container->nav_children. Lists of nested containers are cleared on the
// way, but the list of the container passed in first is not, so the caller must empty it. With a
// button B and a nested container C holding D and E, the outer list becomes B, C and C's list D,
// E. False means this element is hidden; the recursive calls ignore it.
bool Element::build_navigation_list(Element* container, Element* focused) {
    if (!rml_element->IsVisible()) return false;
    for (Element* child : children) {
        // The focused element is listed even when hidden or disabled, and its subtree is not
        // searched.
        if (child == focused) {
            container->nav_children.push_back(child);
            continue;
        }
        if (!child->rml_element->IsVisible() || !child->enabled) continue;
        const bool is_container = child->nav_container;
        if (is_container || child->is_focusable() == 1) container->nav_children.push_back(child);
        if (is_container) {
            child->nav_children.clear();
            child->build_navigation_list(child, focused);
            if (child->nav_children.empty()) child->collect_navigable_descendants(child);
            // A container with nothing to reach is taken out again. pop_back hits the right entry
            // because the recursion above wrote to the child's own list, leaving the child last in
            // this one.
            if (child->nav_children.empty()) container->nav_children.pop_back();
        } else {
            child->build_navigation_list(container, focused);
        }
    }
    return true;
}

// Fallback for a container whose normal walk found nothing. A result of 1 lists the child and
// stops there, 0 searches below it, and any other value skips the whole subtree.
void Element::collect_navigable_descendants(Element* container) {
    for (Element* child : children) {
        switch (child->is_focusable()) {
        case 1: container->nav_children.push_back(child); break;
        case 0: child->collect_navigable_descendants(container); break;
        default: break;
        }
    }
}

}  // namespace zrvui
