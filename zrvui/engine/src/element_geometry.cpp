// Element geometry read from the last layout, scrolling, and transforms.
#include <algorithm>
#include <cmath>

#include "layout_engine.h"
#include "rml/context.h"
#include "subtree_reach.h"

namespace Rml {

namespace {

// Brings the owner document up to date before layout values are read. An element outside a
// document keeps the values it has.
void ensure_layout(Element& e) {
    if (ElementDocument* document = e.GetOwnerDocument()) document->UpdateDocument();
}

}  // namespace

// Inverts x' = a*x + c*y + e, y' = b*x + d*y + f. For {2, 0, 0, 4, 10, 20} the determinant is 8
// and the result {0.5, 0, 0, 0.25, -5, -5}. A matrix that flattens the plane, such as a scale by
// 0, returns false and leaves out untouched.
bool Matrix2D::Invert(Matrix2D& out) const {
    float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return false;
    float inv = 1.0f / det;
    out = {d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
    return true;
}

const Box& Element::GetBox() {
    ensure_layout(*this);
    return layout.box;
}

Vector2f Element::GetAbsoluteOffset(BoxArea area) {
    ensure_layout(*this);
    Vector2f pos = layout.box.GetPosition(area);
    // Each origin is relative to the parent, so the sum up to the root gives the absolute place. A
    // parent's scroll moves its DOM children only; non-DOM ones such as a select's list stay put.
    // Origin 50 in a parent at 100 scrolled by 30 gives 50 - 30 + 100 = 120. Transforms are not
    // included.
    for (const Element* e = this; e; e = e->parent) {
        pos.x += e->layout.origin.x;
        pos.y += e->layout.origin.y;
        if (e->parent && !e->non_dom) {
            pos.x -= e->parent->layout.scroll.x;
            pos.y -= e->parent->layout.scroll.y;
        }
    }
    return pos;
}

// The client area starts inside the border, so its offset is the border's thickness: side 3 is the
// left edge, side 0 the top.
float Element::GetClientLeft() { return GetBox().edges[1][3]; }
float Element::GetClientTop() { return GetBox().edges[1][0]; }
float Element::GetClientWidth() {
    ensure_layout(*this);
    return layout.client_size.x;
}
float Element::GetClientHeight() {
    ensure_layout(*this);
    return layout.client_size.y;
}

// Finds the nearest ancestor that is positioned or is the document itself; null if there is
// neither.
Element* Element::GetOffsetParent() {
    for (Element* e = parent; e; e = e->parent) {
        if (dynamic_cast<ElementDocument*>(e)) return e;
        if (e->GetPropertyKeyword(PropertyId::Position) != static_cast<int>(Style::Position::Static)) return e;
    }
    return nullptr;
}

// Measures from the offset parent's padding edge to this border edge. Scrolling further out is
// part of both absolute offsets and cancels out.
float Element::GetOffsetLeft() {
    Element* offset_parent = GetOffsetParent();
    float base = offset_parent ? offset_parent->GetAbsoluteOffset(BoxArea::Padding).x : 0;
    return GetAbsoluteOffset(BoxArea::Border).x - base;
}

float Element::GetOffsetTop() {
    Element* offset_parent = GetOffsetParent();
    float base = offset_parent ? offset_parent->GetAbsoluteOffset(BoxArea::Padding).y : 0;
    return GetAbsoluteOffset(BoxArea::Border).y - base;
}

float Element::GetScrollLeft() {
    ensure_layout(*this);
    return layout.scroll.x;
}

float Element::GetScrollTop() {
    ensure_layout(*this);
    return layout.scroll.y;
}

float Element::GetScrollWidth() {
    ensure_layout(*this);
    return layout.scroll_size.x;
}

float Element::GetScrollHeight() {
    ensure_layout(*this);
    return layout.scroll_size.y;
}

// Only scroll containers scroll; the position stays within the content.
static void set_scroll(Element& e, Vector2f wanted) {
    if (!LayoutEngine::IsScrollContainer(e)) return;
    // Content of 500 in a view of 200 can scroll by 300, so a wanted 400 becomes 300. Content
    // smaller than the view gives 0 rather than a negative limit, which std::clamp needs.
    Vector2f range{std::max(0.0f, e.layout.scroll_size.x - e.layout.client_size.x),
                   std::max(0.0f, e.layout.scroll_size.y - e.layout.client_size.y)};
    Vector2f clamped{std::clamp(wanted.x, 0.0f, range.x), std::clamp(wanted.y, 0.0f, range.y)};
    // No Scroll event is sent when nothing moves, for example when pushing on at the end.
    if (clamped == e.layout.scroll) return;
    // The position and the scrollbars are settled before the event goes out, so a listener reads
    // the new state.
    e.layout.scroll = clamped;
    subtree_reach::forget(e);
    LayoutEngine::PlaceScrollbars(e);
    e.DispatchEvent(EventId::Scroll, {});
}

void Element::SetScrollLeft(float value) {
    // set_scroll clamps against the stored sizes without a layout of its own, so they must be
    // current first.
    ensure_layout(*this);
    set_scroll(*this, {value, layout.scroll.y});
}

void Element::SetScrollTop(float value) {
    ensure_layout(*this);
    set_scroll(*this, {layout.scroll.x, value});
}

void Element::ScrollIntoView(const ScrollIntoViewOptions& options) {
    ensure_layout(*this);
    // Works out the scroll position for one axis; start is in the container's content coordinates,
    // and the caller clamps the result.
    auto target_for = [](ScrollAlignment align, float start, float size, float scroll, float client) {
        float end = start + size;
        switch (align) {
        case ScrollAlignment::Start: return start;
        case ScrollAlignment::End: return end - client;
        case ScrollAlignment::Center: return start + size / 2 - client / 2;
        case ScrollAlignment::Nearest:
            // The edge nearest to the view's; a box already in view, or
            // covering all of it, stays.
            if (start < scroll && end > scroll + client) return scroll;
            // A box too big for the view shows the edge it is approached from. With the view at
            // 350 to 550 and a box from 100 to 400, the target is 400 - 200 = 200, the shortest
            // move.
            if (start < scroll) return size <= client ? start : end - client;
            // A box from 250 to 300 below a view from 0 to 200 gives 300 - 200 = 100, just enough
            // to show it.
            if (end > scroll + client) return size <= client ? end - client : start;
            return scroll;
        }
        return scroll;
    };
    Vector2f size = layout.box.GetSize(BoxArea::Border);
    // How far the box moves in outer containers once the inner ones have
    // reached their targets (smooth scrolls get there later).
    Vector2f pending{0, 0};
    for (Element* container = parent; container; container = container->parent) {
        if (!LayoutEngine::IsScrollContainer(*container)) continue;
        // Read again for each container, because an immediate scroll of an inner one has already
        // moved the box.
        Vector2f own = GetAbsoluteOffset(BoxArea::Border);
        own = {own.x - pending.x, own.y - pending.y};
        Vector2f area = container->GetAbsoluteOffset(BoxArea::Padding);
        Vector2f scroll = container->layout.scroll;
        // From absolute to content coordinates: a box at 180 in a container at 100 scrolled by 40
        // starts at 180 - 100 + 40 = 120.
        Vector2f start{own.x - area.x + scroll.x, own.y - area.y + scroll.y};
        Vector2f client = container->layout.client_size;
        Vector2f range{std::max(0.0f, container->layout.scroll_size.x - client.x),
                       std::max(0.0f, container->layout.scroll_size.y - client.y)};
        Vector2f target{std::clamp(target_for(options.horizontal, start.x, size.x, scroll.x, client.x), 0.0f, range.x),
                        std::clamp(target_for(options.vertical, start.y, size.y, scroll.y, client.y), 0.0f, range.y)};
        Context* context = GetContext();
        if (options.behavior == ScrollBehavior::Smooth && context) {
            context->ScrollSmoothly(container, target);
            // The box has not moved yet, so the distance it will move is carried outwards. Without
            // this, outer containers would aim at its old place.
            pending = {pending.x + target.x - scroll.x, pending.y + target.y - scroll.y};
        } else {
            set_scroll(*container, target);
        }
    }
}

// Uses the box from the last layout and does not start a new one. Without a transform the default
// matrix is returned.
Matrix2D Element::GetLocalTransform() {
    Matrix2D m;
    const Property* property = GetProperty(PropertyId::Transform);
    TransformPtr transform = property ? property->value.Get<TransformPtr>() : nullptr;
    if (!transform || transform->GetPrimitives().empty()) return m;
    Vector2f size = layout.box.GetSize(BoxArea::Border);
    float dp = LayoutEngine::DpRatio(*this);
    // Percentages refer to the border box, so 50% of a width of 200 is 100. Units not listed are
    // taken as plain pixels.
    auto length = [&](const NumericValue& v, float base) {
        switch (v.unit) {
        case Unit::DP: return v.number * dp;
        case Unit::PERCENT: return v.number * base / 100.0f;
        case Unit::EM: return v.number * LayoutEngine::FontSize(*this);
        default: return v.number;
        }
    };
    // Around the centre of the border box, primitives applied in order.
    m = {1, 0, 0, 1, size.x / 2, size.y / 2};
    for (const TransformPrimitive& p : transform->GetPrimitives()) {
        switch (p.kind) {
        case TransformPrimitive::Kind::Translate:
            m = m * Matrix2D{1, 0, 0, 1, length(p.values[0], size.x), length(p.values[1], size.y)};
            break;
        case TransformPrimitive::Kind::Scale:
            m = m * Matrix2D{p.values[0].number, 0, 0, p.values[1].number, 0, 0};
            break;
        case TransformPrimitive::Kind::Rotate: {
            // The angle must already be in radians.
            float c = std::cos(p.values[0].number), s = std::sin(p.values[0].number);
            m = m * Matrix2D{c, s, -s, c, 0, 0};
            break;
        }
        }
    }
    return m * Matrix2D{1, 0, 0, 1, -size.x / 2, -size.y / 2};
}

}  // namespace Rml
