#pragma once
// An inline run of text inside other text.
#include <string_view>

#include "zrvui/element.h"

namespace zrvui {

class Span : public Element {
public:
    Span(ResourceId id, Element* parent);
    // The text is escaped.
    Span(ResourceId id, Element* parent, std::string_view text);
    ~Span() override;

    std::string_view get_type_name() override { return "Span"; }
};

}  // namespace zrvui
