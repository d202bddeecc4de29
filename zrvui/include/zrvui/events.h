/*
 * Carries one input or state change as a single value: a type tag plus the payload that belongs to
 * it. The static factories build each tag together with its matching payload, so a receiver can
 * switch on the tag and then read that alternative from the variant. The tag's number also picks
 * the bit that subscribes an element to the event.
 */
#pragma once
// The typed events that elements deliver to widgets and to mods' callbacks.
#include <cstdint>
#include <string>
#include <variant>

#include "zrvui/menu_actions.h"
#include "zrvui/style.h"

namespace zrvui {

// An element's event mask has bit 1 << type set for each type it receives.
enum class EventType : uint32_t {
    None = 0,
    Click = 1,
    Focus = 2,
    Hover = 3,
    Enable = 4,
    Drag = 5,
    Text = 6,
    Update = 7,
    Navigate = 8,
    MouseButton = 9,
    MenuAction = 10,
};

// Bits combine with |: Click gives 2 and Focus gives 4, so a mask for both is 6. Enumerator values
// must stay below 32, or the shift is undefined.
constexpr uint32_t event_bit(EventType type) { return 1u << static_cast<uint32_t>(type); }

// Zero is Left, not None, so a zeroed value reads as a left button.
enum class MouseButton : uint32_t { Left = 0, Right = 1, Middle = 2, None = 3 };
enum class DragPhase : uint32_t { Start = 1, Move = 2, End = 3 };

struct EventClick {
    float x, y;
};
struct EventFocus {
    bool active;
};
struct EventHover {
    bool active;
};
struct EventEnable {
    bool active;
};
struct EventDrag {
    float x, y;
    DragPhase phase;
};
struct EventText {
    std::string text;
};
struct EventNavigate {
    NavDirection direction;
};
struct EventMouseButton {
    float x, y;
    MouseButton button;
    bool pressed;
};
struct EventMenuAction {
    MenuAction action;
};

// Nothing ties the two fields together when filled by hand; std::get for the wrong payload throws
// std::bad_variant_access.
struct Event {
    EventType type;
    std::variant<EventClick, EventFocus, EventHover, EventEnable, EventDrag, EventText, EventNavigate,
                 EventMouseButton, EventMenuAction, std::monostate>
        variant;

    static Event click(float x, float y) { return {EventType::Click, EventClick{x, y}}; }
    static Event focus(bool active) { return {EventType::Focus, EventFocus{active}}; }
    static Event hover(bool active) { return {EventType::Hover, EventHover{active}}; }
    static Event enable(bool active) { return {EventType::Enable, EventEnable{active}}; }
    static Event drag(float x, float y, DragPhase phase) { return {EventType::Drag, EventDrag{x, y, phase}}; }
    static Event text(std::string text) { return {EventType::Text, EventText{std::move(text)}}; }
    static Event navigate(NavDirection direction) { return {EventType::Navigate, EventNavigate{direction}}; }
    static Event mouse_button(float x, float y, MouseButton button, bool pressed) {
        return {EventType::MouseButton, EventMouseButton{x, y, button, pressed}};
    }
    static Event menu_action(MenuAction action) { return {EventType::MenuAction, EventMenuAction{action}}; }
    // The empty payload is spelled out because a default-constructed variant would hold its first
    // alternative, EventClick.
    static Event update() { return {EventType::Update, std::monostate{}}; }
};

}  // namespace zrvui
