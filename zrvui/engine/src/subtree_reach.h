#pragma once
// Engine-internal: the area a box and everything inside it may paint or be
// hit in, kept from one layout to the next, so that painting and hit tests
// pass over a subtree that lies wholly outside a clip or away from the
// pointer without visiting what it holds, and over the entries of a long
// list away from it without visiting each.
#include <utility>

#include "rml/element.h"

namespace Rml::subtree_reach {

using Reach = Element::LayoutState::Reach;

// From the element's border-box corner, before its own transform: its box,
// the glyphs of its text and its children's reach under their transforms,
// cut to its padding box where it clips. Unbounded when something inside
// paints outside every clip (a raised box) or may draw beyond its box.
const Reach& of(Element& element);

// The document children, as a range [first, last) of their indices, that
// may reach into the band of rows y0 to y1 in the element's content
// coordinates (before scrolling); those outside it reach elsewhere.
std::pair<int, int> children_near(Element& element, float y0, float y1);

// The reach of the element and of its ancestors is worked out again: its
// scrolling, its transform or its place among the raised boxes changed
// without a layout.
void forget(Element& element);

// Whether the point (in the element's coordinates, as the reach is) lies
// within the reach.
inline bool contains(const Reach& reach, Vector2f p) {
    return reach.unbounded || (p.x >= reach.x0 && p.y >= reach.y0 && p.x <= reach.x1 && p.y <= reach.y1);
}

}  // namespace Rml::subtree_reach
