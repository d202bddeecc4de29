#pragma once
// Events: ids, phases, the event object handed to listeners, and the
// listener interfaces.
#include "rml/types.h"

namespace Rml {

enum class EventId : uint16_t {
    Invalid = 0,
    Mousedown = 1,
    Mousescroll = 2,
    Mouseover = 3,
    Mouseout = 4,
    Focus = 5,
    Blur = 6,
    Keydown = 7,
    Keyup = 8,
    Textinput = 9,
    Mouseup = 10,
    Click = 11,
    Dblclick = 12,
    Load = 13,
    Unload = 14,
    Show = 15,
    Hide = 16,
    Mousemove = 17,
    Dragmove = 18,
    Drag = 19,
    Dragstart = 20,
    Dragover = 21,
    Dragdrop = 22,
    Dragout = 23,
    Dragend = 24,
    Handledrag = 25,
    Resize = 26,
    Scroll = 27,
    Animationend = 28,
    Transitionend = 29,
    Change = 30,
    Submit = 31,
    Tabchange = 32,
    Mouseleave = 33,
    NumDefinedIds,
};

enum class EventPhase : int { None = 0, Capture = 1, Target = 2, Bubble = 4 };

// Event ids by name; names not known yet get fresh ids (custom events).
EventId GetEventId(const String& type);
const String& GetEventType(EventId id);
// Whether events of this id travel up the ancestors after the target.
bool EventBubbles(EventId id);

class Event {
public:
    Event(Element* target, EventId id, const String& type, const Dictionary& parameters, bool bubbles)
        : target_element(target), id(id), type(type), parameters(parameters), bubbles(bubbles) {}

    EventId GetId() const { return id; }
    const String& GetType() const { return type; }
    EventPhase GetPhase() const { return phase; }
    Element* GetTargetElement() const { return target_element; }
    Element* GetCurrentElement() const { return current_element; }

    // Ends the dispatch once the current element's listeners have run.
    void StopPropagation() { propagating = false; }
    // Ends the dispatch at once, even for the current element's listeners.
    void StopImmediatePropagation() { propagating = false; immediate_stop = true; }
    bool IsPropagating() const { return propagating; }
    bool IsImmediatePropagating() const { return !immediate_stop; }

    const Dictionary& GetParameters() const { return parameters; }
    template <typename T>
    T GetParameter(const String& key, const T& fallback) const {
        auto it = parameters.find(key);
        return it == parameters.end() ? fallback : it->second.Get<T>(fallback);
    }

private:
    friend class Element;
    Element* target_element;
    Element* current_element = nullptr;
    EventId id;
    String type;
    Dictionary parameters;
    EventPhase phase = EventPhase::None;
    bool bubbles;
    bool propagating = true;
    bool immediate_stop = false;
};

class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void ProcessEvent(Event& event) = 0;
    virtual void OnAttach(Element* element) {}
    virtual void OnDetach(Element* element) {}
};

// Turns the value of an inline event attribute ("onclick") into a listener;
// the instancer keeps ownership of what it returns.
class EventListenerInstancer {
public:
    virtual ~EventListenerInstancer() = default;
    virtual EventListener* InstanceEventListener(const String& value, Element* element) = 0;
};

}  // namespace Rml
