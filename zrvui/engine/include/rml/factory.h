#pragma once
// The factory: element instancers by tag, the inline event-listener
// instancer, and style sheets from text.
#include "rml/element.h"
#include "rml/style_sheet.h"

namespace Rml {

class ElementInstancer {
public:
    virtual ~ElementInstancer() = default;
    virtual ElementPtr InstanceElement(Element* parent, const String& tag, const ElementAttributes& attributes) = 0;
};

template <typename T>
class ElementInstancerGeneric : public ElementInstancer {
public:
    ElementPtr InstanceElement(Element*, const String& tag, const ElementAttributes&) override {
        return std::make_unique<T>(tag);
    }
};

namespace Factory {

// The instancer stays owned by the caller and must outlive the engine's use
// of it. A later registration under the same name replaces the earlier one.
void RegisterElementInstancer(const String& name, ElementInstancer* instancer);
ElementInstancer* GetElementInstancer(const String& tag);
// Builds an element with the instancer registered under instancer_name (the
// tag's own, or the default element when none is), then sets the attributes.
ElementPtr InstanceElement(Element* parent, const String& instancer_name, const String& tag,
                           const ElementAttributes& attributes);

void RegisterEventListenerInstancer(EventListenerInstancer* instancer);
EventListener* InstanceEventListener(const String& value, Element* element);

std::shared_ptr<StyleSheetContainer> InstanceStyleSheetString(const String& text);
std::shared_ptr<StyleSheetContainer> InstanceStyleSheetStream(Stream* stream);

}  // namespace Factory

}  // namespace Rml
