/*
 * Builds an inline text element on the "span" tag, optionally with its text.
 */
#include "zrvui/span.h"

namespace zrvui {

Span::Span(ResourceId id, Element* parent) : Element(id, parent, 0, "span", true) { set_font_style(FontStyle::Normal); }

Span::Span(ResourceId id, Element* parent, std::string_view text) : Span(id, parent) { set_text(text); }

Span::~Span() = default;

}  // namespace zrvui
