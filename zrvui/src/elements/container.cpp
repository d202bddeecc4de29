/*
 * Provides two div layouts: a flex box whose direction and justification the caller picks, and a
 * box that fills its parent and scrolls along one axis.
 */
#include "zrvui/container.h"

namespace zrvui {

Container::Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify,
                     uint32_t events_enabled)
    : Element(id, parent, events_enabled, "div", false) {
    set_display(Display::Flex);
    set_flex_direction(direction);
    set_justify_content(justify);
}

Container::~Container() = default;

ScrollContainer::ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction)
    : Element(id, parent, 0, "div", false) {
    set_flex(1, 1, 100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);
    // The maximum size on the scrolled axis holds the box to its parent, so longer content
    // overflows and scrolls instead of stretching it.
    switch (direction) {
    case ScrollDirection::Horizontal:
        set_max_width(100, Unit::Percent);
        set_overflow_x(Overflow::Auto);
        break;
    case ScrollDirection::Vertical:
        set_max_height(100, Unit::Percent);
        set_overflow_y(Overflow::Auto);
        break;
    }
}

ScrollContainer::~ScrollContainer() = default;

}  // namespace zrvui
