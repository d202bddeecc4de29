/*
 * Builds an "svg" element without events and sets its source.
 */
#include "zrvui/svg.h"

namespace zrvui {

Svg::Svg(ResourceId id, Element* parent, std::string_view source) : Element(id, parent, 0, "svg", false) {
    set_src(source);
}

Svg::~Svg() = default;

}  // namespace zrvui
