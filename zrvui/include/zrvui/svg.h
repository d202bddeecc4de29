#pragma once
// A vector icon from an SVG file (the UI's icons are "icons/..." under the
// assets folder), drawn in the element's text colour.
#include <string_view>

#include "zrvui/element.h"

namespace zrvui {

class Svg : public Element {
public:
    Svg(ResourceId id, Element* parent, std::string_view source);
    ~Svg() override;

    std::string_view get_type_name() override { return "Svg"; }
};

}  // namespace zrvui
