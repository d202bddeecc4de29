#pragma once
// Borders drawn around or inside their parent without touching its box: a
// plain bordered overlay, and the focus ring that pulses while its parent
// holds the state "focus".
#include "zrvui/element.h"

namespace zrvui {

class PseudoBorder : public Element {
public:
    // width 0 or less takes the theme's border width. Inside: inset by the
    // width; outside: the border sits gap beyond the parent's padding edge.
    PseudoBorder(ResourceId id, Element* parent, bool inside, float width, float gap);
    ~PseudoBorder() override;

    std::string_view get_type_name() override { return "PseudoBorder"; }
};

class FocusBorder : public PseudoBorder {
public:
    // A ring twice the theme's border width, with a gap of its width (or
    // twice that when thick); transparent until its parent has focus.
    FocusBorder(ResourceId id, Element* parent, bool thick);
    ~FocusBorder() override;

    // On every update: the pulse colour while the parent has "focus",
    // transparent otherwise; then queues the next update.
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "FocusBorder"; }
};

}  // namespace zrvui
