#pragma once
// The root element of a UI context: it stands for the body of the context's
// engine document, moves focus with the arrow keys over a navigation tree
// rebuilt on every key, and remembers the last focused and hovered elements.
#include <string>

#include "zrvui/element.h"

namespace zrvui {

// One arrow-key press.
struct NavRequest {
    Element* origin;
    int32_t step;         // -1 left and up, +1 right and down
    NavigationType axis;  // Vertical or Horizontal
    NavDirection direction;
};

class Document : public Element {
public:
    Document(ResourceId id, Rml::Element* body);
    ~Document() override;

    std::string_view get_type_name() override { return "Document"; }
    bool handle_navigation_key(Rml::Event& event) override;
    void process_event(const Event& event) override;

    void mark_focus_changed();
    void notify_hover(Element* element);
    void clear_element_references(Element* element);

    Element* last_focused_element = nullptr;
    Element* last_hovered_element = nullptr;
    bool focus_changed = false;

private:
    // Null when nothing is to be moved to (the key is consumed, focus stays).
    Element* find_target(const NavRequest& request, Element* element, int32_t hint);
    Element* enter(const NavRequest& request, Element* target);
};

// The body rule (size, text colour, typography of the theme's Body text and
// the primary font family) followed by the base style sheet; built once.
const std::string& create_base_style_sheet();

}  // namespace zrvui
