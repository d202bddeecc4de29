/*
 * Maps event names to numeric ids and back, and records whether each type bubbles. The id is the
 * position in one shared table, which starts with the built-in types and grows when GetEventId
 * meets a new name; a mutex guards each access.
 */
#include <deque>
#include <mutex>

#include "rml/event.h"

namespace Rml {

namespace {

struct EventType {
    String name;
    bool bubbles;
};

struct EventTable {
    std::mutex mutex;
    // A deque does not move its elements when it grows at the end, so a returned name stays valid.
    std::deque<EventType> types;  // stable references for GetEventType
    std::unordered_map<String, EventId> ids;
};

EventTable& table() {
    // Allocated once and not freed, so names remain usable while other static objects are
    // destroyed.
    static EventTable* t = [] {
        auto* created = new EventTable;
        // In id order; focus, blur, load, unload, show, hide, resize and
        // mouseleave stay at their target.
        const EventType builtin[] = {
            {"", false},          {"mousedown", true},   {"mousescroll", true}, {"mouseover", true},
            {"mouseout", true},   {"focus", false},      {"blur", false},       {"keydown", true},
            {"keyup", true},      {"textinput", true},   {"mouseup", true},     {"click", true},
            {"dblclick", true},   {"load", false},       {"unload", false},     {"show", false},
            {"hide", false},      {"mousemove", true},   {"dragmove", true},    {"drag", true},
            {"dragstart", true},  {"dragover", true},    {"dragdrop", true},    {"dragout", true},
            {"dragend", true},    {"handledrag", true},  {"resize", false},     {"scroll", true},
            {"animationend", true}, {"transitionend", true}, {"change", true},  {"submit", true},
            {"tabchange", true},  {"mouseleave", false},
        };
        for (const EventType& type : builtin) {
            // The position becomes the id, so the list above must keep the order of EventId.
            created->ids[type.name] = static_cast<EventId>(created->types.size());
            created->types.push_back(type);
        }
        return created;
    }();
    return *t;
}

}  // namespace

EventId GetEventId(const String& type) {
    if (type.empty()) return EventId::Invalid;
    EventTable& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.ids.find(type); it != t.ids.end()) return it->second;
    // The size before the insertion is the next free id: with 34 built-in entries the first custom
    // type gets 34. Custom types bubble.
    auto id = static_cast<EventId>(t.types.size());
    t.types.push_back({type, true});
    t.ids[type] = id;
    return id;
}

const String& GetEventType(EventId id) {
    EventTable& t = table();
    std::lock_guard lock(t.mutex);
    size_t index = static_cast<size_t>(id);
    // An unknown id yields the empty name of entry 0. The reference outlives the lock because
    // entries are neither moved nor changed.
    return index < t.types.size() ? t.types[index].name : t.types[0].name;
}

bool EventBubbles(EventId id) {
    EventTable& t = table();
    std::lock_guard lock(t.mutex);
    size_t index = static_cast<size_t>(id);
    return index < t.types.size() && t.types[index].bubbles;
}

}  // namespace Rml
