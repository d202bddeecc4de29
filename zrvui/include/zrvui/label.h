#pragma once
// A piece of text in one of the theme's typographies.
#include <string_view>

#include "zrvui/element.h"

namespace zrvui {

enum class LabelStyle : uint32_t { Small = 0, Normal = 1, Large = 2, Title = 3 };

class Label : public Element {
public:
    // A style outside 0-3 sets no typography: the text takes the body's.
    Label(ResourceId id, Element* parent, LabelStyle style);
    Label(ResourceId id, Element* parent, theme::TypographyPreset preset);
    // The text is escaped and shown from the context's next update.
    Label(ResourceId id, Element* parent, std::string_view text, LabelStyle style);
    Label(ResourceId id, Element* parent, std::string_view text, theme::TypographyPreset preset);
    ~Label() override;

    std::string_view get_type_name() override { return "Label"; }
};

}  // namespace zrvui
