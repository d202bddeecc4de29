#pragma once
// Engine-internal: the triangles of a box's background and borders, with
// rounded corners.
#include <vector>

#include "rml/render_interface.h"

namespace Rml {

struct BoxStyle {
    Vector2f size;            // border box
    float border[4] = {};     // widths: top, right, bottom, left
    Colourb border_colour[4]; // same order
    float radius[4] = {};     // top-left, top-right, bottom-right, bottom-left
    Colourb background;
};

// Appends the box's geometry with its top-left corner at the origin: the
// background over the border box, then the borders. Radii are scaled
// down together where two would overlap on a side; square boxes come out
// as quads. Colours with alpha 0 add nothing.
void build_box_geometry(const BoxStyle& style, std::vector<Vertex>& vertices, std::vector<int>& indices);

// Puts a box with a border on device pixels, corner being where its top-left
// corner lands: its edges round to whole pixels and each non-zero border
// width to a whole number of at least one, so that a thin line covers the
// centres of a row of pixels wherever the box sits.
void snap_bordered_box(BoxStyle& style, Vector2f& corner);

}  // namespace Rml
