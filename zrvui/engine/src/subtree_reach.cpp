#include "subtree_reach.h"

#include <algorithm>

#include "layout_engine.h"
#include "rml/drawable.h"
#include "top_layer.h"

namespace Rml::subtree_reach {

namespace {

using ChildrenReach = Element::LayoutState::ChildrenReach;

// Below this many document children a list is looked through whole.
constexpr int indexed_children = 16;

bool is_empty(const Reach& r) { return !r.unbounded && (r.x1 <= r.x0 || r.y1 <= r.y0); }

void add(Reach& r, float x0, float y0, float x1, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    if (is_empty(r)) {
        r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
        return;
    }
    r.x0 = std::min(r.x0, x0), r.y0 = std::min(r.y0, y0), r.x1 = std::max(r.x1, x1), r.y1 = std::max(r.y1, y1);
}

uint64_t pass_of(const Element& e) {
    const ElementDocument* document = e.GetOwnerDocument();
    return document ? document->GetLayoutPass() : 0;
}

// The child's reach in its parent's coordinates at the offset: moved to its
// corner there and turned by its transform, which acts about that corner.
Reach placed(Element& child, Vector2f offset) {
    const Reach& c = of(child);
    Reach r;
    if (c.unbounded || is_empty(c)) {
        r.unbounded = c.unbounded;
        return r;
    }
    const Matrix2D m = child.GetLocalTransform();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vector2f p : {Vector2f{c.x0, c.y0}, Vector2f{c.x1, c.y0}, Vector2f{c.x0, c.y1}, Vector2f{c.x1, c.y1}}) {
        const Vector2f q = m.Apply(p);
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    add(r, x0 + offset.x, y0 + offset.y, x1 + offset.x, y1 + offset.y);
    return r;
}

bool shown(const Element& e) {
    return e.GetPropertyKeyword(PropertyId::Display) != static_cast<int>(Style::Display::None);
}

// The document children's reach, worked out again only after a layout or
// when one of them changed: a scroll of the element leaves it as it is.
const ChildrenReach& children_of(Element& e) {
    ChildrenReach& kept = e.layout.children_reach;
    const uint64_t pass = pass_of(e);
    if (kept.all.known && kept.all.pass == pass) return kept;
    kept.all = {};
    kept.tops.clear();
    kept.bottoms.clear();
    const int count = e.GetNumChildren();
    bool in_order = count >= indexed_children;
    for (int i = 0; i < count; ++i) {
        Element& child = *e.GetChild(i);
        const Reach r = shown(child) ? placed(child, child.layout.origin) : Reach{};
        if (r.unbounded) {
            kept.all.unbounded = true;
            in_order = false;
            break;
        }
        if (!is_empty(r)) add(kept.all, r.x0, r.y0, r.x1, r.y1);
        if (!in_order) continue;
        // A child that reaches nothing keeps the column's order.
        const float top = is_empty(r) ? (kept.tops.empty() ? -1e30f : kept.tops.back()) : r.y0;
        const float before = kept.bottoms.empty() ? -1e30f : kept.bottoms.back();
        if (!kept.tops.empty() && top < kept.tops.back()) {
            in_order = false;
            continue;
        }
        kept.tops.push_back(top);
        kept.bottoms.push_back(is_empty(r) ? before : std::max(before, r.y1));
    }
    if (!in_order) {
        kept.tops.clear();
        kept.bottoms.clear();
    }
    kept.all.known = true;
    kept.all.pass = pass;
    return kept;
}

Reach work_out(Element& e) {
    Reach r;
    if (top_layer::contains(&e)) r.unbounded = true;
    if (auto* drawable = dynamic_cast<Drawable*>(&e); drawable && !drawable->DrawsInsideBox()) r.unbounded = true;
    if (r.unbounded) return r;
    const Vector2f size = e.layout.box.GetSize(BoxArea::Border);
    add(r, 0, 0, size.x, size.y);
    if (LayoutEngine::IsText(e)) {
        // Glyphs may reach past a fragment's slice by about a font size.
        const Element* parent = e.GetParentNode();
        float spacing = 0;
        const float reach = parent ? LayoutEngine::TextFont(*parent, spacing).size_px : 0;
        for (const TextFragment& f : e.GetTextFragments())
            add(r, f.position.x - reach, f.position.y - reach, f.position.x + f.width + reach,
                f.position.y + f.baseline + reach);
        return r;
    }
    Reach children;
    const Reach& flow = children_of(e).all;
    if (flow.unbounded) {
        r.unbounded = true;
        return r;
    }
    const Vector2f scroll = e.layout.scroll;
    if (!is_empty(flow)) add(children, flow.x0 - scroll.x, flow.y0 - scroll.y, flow.x1 - scroll.x, flow.y1 - scroll.y);
    // The engine's own children (scroll bars) do not scroll.
    for (int i = e.GetNumChildren(); i < e.GetNumChildren(true); ++i) {
        Element& child = *e.GetChild(i);
        if (!shown(child)) continue;
        const Reach c = placed(child, child.layout.origin);
        if (c.unbounded) {
            r.unbounded = true;
            return r;
        }
        if (!is_empty(c)) add(children, c.x0, c.y0, c.x1, c.y1);
    }
    if (LayoutEngine::IsScrollContainer(e) && !is_empty(children)) {
        const Vector2f at = e.layout.box.GetPosition(BoxArea::Padding);
        const Vector2f padding = e.layout.box.GetSize(BoxArea::Padding);
        children.x0 = std::max(children.x0, at.x), children.y0 = std::max(children.y0, at.y);
        children.x1 = std::min(children.x1, at.x + padding.x), children.y1 = std::min(children.y1, at.y + padding.y);
    }
    if (!is_empty(children)) add(r, children.x0, children.y0, children.x1, children.y1);
    return r;
}

}  // namespace

const Reach& of(Element& element) {
    Reach& kept = element.layout.reach;
    const bool in_document = element.GetOwnerDocument() != nullptr;
    const uint64_t pass = pass_of(element);
    if (kept.known && kept.pass == pass && in_document) return kept;
    kept = work_out(element);
    // Outside a document nothing tells a layout apart: nothing is kept.
    kept.unbounded = kept.unbounded || !in_document;
    kept.known = true;
    kept.pass = pass;
    return kept;
}

std::pair<int, int> children_near(Element& element, float y0, float y1) {
    const int count = element.GetNumChildren();
    if (element.GetOwnerDocument() == nullptr) return {0, count};
    const ChildrenReach& reach = children_of(element);
    if (reach.tops.size() != static_cast<size_t>(count)) return {0, count};
    // The tops and the running bottoms only grow down the column.
    const int first = int(std::upper_bound(reach.bottoms.begin(), reach.bottoms.end(), y0) - reach.bottoms.begin());
    const int last = int(std::lower_bound(reach.tops.begin(), reach.tops.end(), y1) - reach.tops.begin());
    return {first, std::max(first, last)};
}

void forget(Element& element) {
    element.layout.reach.known = false;
    // What the parents' document children reach changes with a document
    // child; the scroll bars are not part of it.
    for (Element* e = &element; Element* parent = e->GetParentNode(); e = parent) {
        parent->layout.reach.known = false;
        if (!e->IsNonDomElement()) parent->layout.children_reach.all.known = false;
    }
}

}  // namespace Rml::subtree_reach
