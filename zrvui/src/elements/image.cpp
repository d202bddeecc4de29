/*
 * Wraps an img element that subscribes to no events.
 */
#include "zrvui/image.h"

namespace zrvui {

Image::Image(ResourceId id, Element* parent, std::string_view source) : Element(id, parent, 0, "img", false) {
    set_src(source);
}

Image::~Image() = default;

}  // namespace zrvui
