/*
 * Moves the focus with the arrow keys and remembers the last focused and hovered elements of a
 * document. On a key press the navigation lists are rebuilt, find_target climbs from the focused
 * element until a container can move in the key's direction, and enter goes down from there to the
 * element that takes the focus. Both walks read the nav_children lists, so these must be fresh
 * when they start. The base style sheet's text is also put together here, from the theme's body
 * typography and the registered font.
 */
#include "zrvui/document.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "rml/input.h"
#include "zrvui/base_style_sheet.h"
#include "zrvui/theme.h"
#include "zrvui/ui_engine.h"

namespace zrvui {

namespace {

// Numbers the documents for their debug names, from 0; atomic, so two threads creating documents
// cannot get the same number.
std::atomic<uint32_t> document_count{0};

constexpr uint32_t document_events =
    event_bit(EventType::Focus) | event_bit(EventType::Update) | event_bit(EventType::Navigate);

// The container's axis: the grids count as the list they extend.
NavigationType axis_of(NavigationType type) {
    switch (type) {
    case NavigationType::VerticalGrid: return NavigationType::Vertical;
    case NavigationType::HorizontalGrid: return NavigationType::Horizontal;
    default: return type;
    }
}

bool is_grid(NavigationType type) {
    return type == NavigationType::VerticalGrid || type == NavigationType::HorizontalGrid;
}

struct Rect {
    float left, top, right, bottom;
};

// The content box in document coordinates.
Rect content_rect(Element* element) {
    Rml::Element* rml = element->get_rml_element();
    const Rml::Vector2f at = rml->GetAbsoluteOffset(Rml::BoxArea::Content);
    const Rml::Vector2f size = rml->GetBox().content;
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// Takes the closer of the two pairs of facing edges. For a from 0 to 10 and b from 30 to 40 the
// pairs give 40 and 20, so the gap is 20. Boxes that overlap do not give 0: two boxes both from 0
// to 10 give 10.
float horizontal_gap(const Rect& a, const Rect& b) {
    return std::min(std::fabs(a.left - b.right), std::fabs(a.right - b.left));
}
float vertical_gap(const Rect& a, const Rect& b) {
    return std::min(std::fabs(a.top - b.bottom), std::fabs(a.bottom - b.top));
}

// The nearest candidate lying wholly beyond the element's edge in the key's
// direction (touching allowed); null when none does.
Element* find_nearest_in_direction(Element* element, const std::vector<Element*>& candidates,
                                   const NavRequest& request) {
    const Rect e = content_rect(element);
    Element* best = nullptr;
    float best_main = FLT_MAX, best_cross = FLT_MAX;
    for (Element* candidate : candidates) {
        if (candidate == element) continue;
        const Rect r = content_rect(candidate);
        bool beyond = false;
        switch (request.direction) {
        case NavDirection::Up: beyond = e.top >= r.bottom; break;
        case NavDirection::Right: beyond = r.left >= e.right; break;
        case NavDirection::Down: beyond = r.top >= e.bottom; break;
        case NavDirection::Left: beyond = e.left >= r.right; break;
        }
        if (!beyond) continue;
        const bool horizontal = request.axis == NavigationType::Horizontal;
        const float main = horizontal ? horizontal_gap(e, r) : vertical_gap(e, r);
        const float cross = horizontal ? vertical_gap(e, r) : horizontal_gap(e, r);
        // The gap along the key's axis decides, and the sideways gap only breaks ties. For Right
        // from an edge at 10, a box starting at 20 beats one starting at 25 however far up or down
        // it lies. On a full tie the earlier candidate stays.
        if (main < best_main || (main == best_main && cross < best_cross)) {
            best = candidate;
            best_main = main;
            best_cross = cross;
        }
    }
    return best;
}

}  // namespace

// Uses the wrapping constructor because the engine already made the body, then clears is_wrapper
// so that children are listed and destroyed as for an ordinary element. That constructor registers
// no events, hence the call at the end. Being the outermost container, the document is where
// find_target's climb ends.
Document::Document(ResourceId id, Rml::Element* body) : Element(id, body) {
    is_wrapper = false;
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    nav_container = true;
    nav_type = NavigationType::Vertical;
    debug_name = "Document #" + std::to_string(document_count.fetch_add(1));
    register_event_listeners(document_events);
}

Document::~Document() = default;

// Returns true when the key was consumed. Waiting for the bubble phase lets an element below
// handle the key first and stop it, as a text field may need to.
bool Document::handle_navigation_key(Rml::Event& event) {
    if (event.GetId() != Rml::EventId::Keydown || event.GetPhase() != Rml::EventPhase::Bubble ||
        !event.IsPropagating())
        return false;
    NavRequest request{};
    switch (event.GetParameter<int>("key_identifier", 0)) {
    case Rml::Input::KI_LEFT: request = {nullptr, -1, NavigationType::Horizontal, NavDirection::Left}; break;
    case Rml::Input::KI_UP: request = {nullptr, -1, NavigationType::Vertical, NavDirection::Up}; break;
    case Rml::Input::KI_RIGHT: request = {nullptr, +1, NavigationType::Horizontal, NavDirection::Right}; break;
    case Rml::Input::KI_DOWN: request = {nullptr, +1, NavigationType::Vertical, NavDirection::Down}; break;
    default: return false;
    }
    request.origin = get_current_context().get_focused_element();
    // Rebuilt for each arrow key, so elements added, hidden or disabled since the last one are
    // taken into account.
    nav_children.clear();
    build_navigation_list(this, request.origin);
    if (request.origin == nullptr) return false;

    // With nowhere to go (the edge of the UI, or a focused element that the
    // navigation tree could not reach) the key is consumed and focus stays.
    event.StopPropagation();
    Element* target = find_target(request, request.origin, -1);
    // Getting the document itself back means the climb ran out of containers, so there is nothing
    // to move to.
    if (target == nullptr || target == this) return true;
    Element* to_focus = enter(request, target);
    if (to_focus == nullptr) return true;
    to_focus->focus();
    mark_focus_changed();
    return true;
}

// Each turn of the loop looks at the container around element and either returns a target or
// climbs one level. The hint is the position inside the grid line just left, or -1 when there is
// none.
Element* Document::find_target(const NavRequest& request, Element* element, int32_t hint) {
    for (;;) {
        Element* container = element->get_nav_container();
        if (container == nullptr) return element;
        const std::vector<Element*>& list = container->nav_children;
        auto found = std::find(list.begin(), list.end(), element);
        // Under a hidden or disabled ancestor the element is in no list.
        if (found == list.end()) return nullptr;
        const int64_t i = found - list.begin();
        const int64_t next = i + request.step;
        const bool next_valid = next >= 0 && next < static_cast<int64_t>(list.size());

        // Moves between the lines of a grid while keeping the position. Down from the fourth item
        // of a row first climbs with hint 3; if the row below has two items, min(3, 1) picks its
        // second.
        if (hint >= 0 && is_grid(container->nav_type) && is_grid(element->nav_type) &&
            container->nav_type != element->nav_type && next_valid) {
            const std::vector<Element*>& line = list[next]->nav_children;
            if (line.empty()) return nullptr;
            return line[std::min<size_t>(static_cast<size_t>(hint), line.size() - 1)];
        }
        if (axis_of(container->nav_type) == request.axis) {
            if (next_valid) return list[next];
            // Comparing nav_type itself, not axis_of, leaves grids out: they do not wrap even with
            // nav_wrap set.
            if (container->nav_wrap && container->nav_type == request.axis)
                return request.step > 0 ? list.front() : list.back();
            // At the end of this list the move passes to the container outside it. The old
            // position means nothing there, so the hint is dropped.
            element = container;
            hint = -1;
            continue;
        }
        // The key runs across this grid line, so the position is kept for the perpendicular grid
        // around it.
        if (is_grid(container->nav_type)) {
            element = container;
            hint = static_cast<int32_t>(i);
            continue;
        }
        // When no neighbour lies in that direction, the climb goes on as for a plain list.
        if (container->nav_type == NavigationType::Spatial) {
            if (Element* nearest = find_nearest_in_direction(element, list, request)) return nearest;
        }
        element = container;
        hint = -1;
    }
}

// Goes down until it meets an element without navigation children. A list along the key's axis is
// entered at its near end: Down takes the first child, Up the last. Other containers prefer their
// primary-focus child, then the child closest to where the key was pressed.
Element* Document::enter(const NavRequest& request, Element* target) {
    Element* current = target;
    while (!current->nav_children.empty()) {
        const std::vector<Element*>& list = current->nav_children;
        Element* next = nullptr;
        if (axis_of(current->nav_type) == request.axis) {
            next = request.step > 0 ? list.front() : list.back();
        } else {
            auto primary = std::find_if(list.begin(), list.end(), [](Element* e) { return e->is_primary_focus(); });
            if (primary != list.end()) {
                next = *primary;
            } else {
                const Rect o = content_rect(request.origin);
                float best = FLT_MAX;
                for (Element* child : list) {
                    if (child == request.origin) continue;
                    const Rect r = content_rect(child);
                    // The smallest distance between facing edges on either axis; an equal distance
                    // keeps the earlier child.
                    const float d = std::min({std::fabs(o.bottom - r.top), std::fabs(o.top - r.bottom),
                                              std::fabs(o.right - r.left), std::fabs(o.left - r.right)});
                    if (d < best) {
                        best = d;
                        next = child;
                    }
                }
                // Only the origin itself: nothing to enter.
                if (next == nullptr) return nullptr;
            }
        }
        current = next;
    }
    return current;
}

// The last focused element is recorded at the update, not at the key press, so several moves
// before it leave just the final one. With nothing focused the earlier value stays.
void Document::process_event(const Event& event) {
    if (event.type != EventType::Update || !focus_changed) return;
    if (Element* focused = get_current_context().get_focused_element()) last_focused_element = focused;
    focus_changed = false;
}

// The flag keeps a second request out of the queue until process_event has handled the first.
void Document::mark_focus_changed() {
    if (focus_changed) return;
    focus_changed = true;
    queue_update();
}

void Document::notify_hover(Element* element) {
    // Only 1 counts, meaning focusable with an automatic tab index; 0 and 2 are left out.
    if (element->is_focusable() == 1) last_hovered_element = element;
}

// Both members are raw pointers, so call this before an element is destroyed or they would be left
// dangling.
void Document::clear_element_references(Element* element) {
    if (last_focused_element == element) last_focused_element = nullptr;
    if (last_hovered_element == element) last_hovered_element = nullptr;
}

// Built on the first call and kept: later changes to the font family or typography do not reach
// it. The body rule comes first, followed by the shared rules.
const std::string& create_base_style_sheet() {
    static const std::string text = [] {
        const theme::Typography& body = theme::get_typography(theme::TypographyPreset::Body);
        // Drops the fraction, so 16.5 is written as 16 and a spacing of 0.5 as 0.
        auto whole = [](float v) { return std::to_string(static_cast<int64_t>(v)); };
        return "body {\n  width: 100%;\n  height: 100%;\n  color: Text;\n  font-size: " + whole(body.font_size) +
               "dp;\n  letter-spacing: " + whole(body.letter_spacing) + "dp;\n  line-height: " +
               whole(body.line_height) + "dp;\n  font-style: " +
               (body.font_style == FontStyle::Italic ? "italic" : "normal") + ";\n  font-weight: " +
               std::to_string(body.font_weight) + ";\n  font-family: \"" + get_primary_font_family() + "\";\n}\n" +
               "\n" + base_style_sheet;
    }();
    return text;
}

}  // namespace zrvui
