#pragma once
// A picture: a file the engine loads, or the name of a texture the UI
// registered (names beginning with "?").
#include <string_view>

#include "zrvui/element.h"

namespace zrvui {

class Image : public Element {
public:
    Image(ResourceId id, Element* parent, std::string_view source);
    ~Image() override;

    std::string_view get_type_name() override { return "ImageView"; }
};

}  // namespace zrvui
