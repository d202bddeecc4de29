#pragma once
// The layout widgets: a flex row or column, and a box that fills its
// parent and scrolls its content along one axis.
#include "zrvui/element.h"

namespace zrvui {

class Container : public Element {
public:
    Container(ResourceId id, Element* parent, FlexDirection direction, JustifyContent justify,
              uint32_t events_enabled);
    ~Container() override;

    std::string_view get_type_name() override { return "Container"; }
};

enum class ScrollDirection : uint32_t { Horizontal = 0, Vertical = 1 };

class ScrollContainer : public Element {
public:
    // Another direction fills the parent but does not scroll.
    ScrollContainer(ResourceId id, Element* parent, ScrollDirection direction);
    ~ScrollContainer() override;

    std::string_view get_type_name() override { return "ScrollContainer"; }
};

}  // namespace zrvui
