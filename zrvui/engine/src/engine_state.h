#pragma once
// Engine-internal: notifications to plugins and the markup reader.
#include "rml/element.h"
#include "rml/plugin.h"

#include <functional>

namespace Rml {

// Sends a notification to every plugin that asked for its class.
void notify_plugins(int event_class, const std::function<void(Plugin&)>& call);

// One node of parsed markup: an element with attributes and children, or a
// run of text (tag empty).
struct MarkupNode {
    String tag;
    ElementAttributes attributes;
    String text;
    std::vector<MarkupNode> children;
};

// Reads markup leniently: unclosed tags close at the end, stray closing
// tags are ignored, unknown entities and a lone "<" stay as text.
std::vector<MarkupNode> parse_markup(const String& markup);
// Builds elements for the nodes under parent through the factory.
void build_markup(Element* parent, const std::vector<MarkupNode>& nodes);

}  // namespace Rml
