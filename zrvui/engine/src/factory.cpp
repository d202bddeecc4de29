/*
 * Creates elements, event listeners and style sheets, using instancers registered by name for the
 * first two. One shared state, guarded by a mutex, holds the instancers; lookups copy the pointer
 * out under the lock and call it afterwards. InstanceElement ties this together: look up, create,
 * set attributes, tell the plugins.
 */
#include <mutex>

#include "engine_state.h"
#include "rml/element_document.h"
#include "rml/element_form_control_input.h"
#include "rml/element_form_control_select.h"
#include "rml/element_image.h"
#include "rml/element_svg.h"
#include "rml/factory.h"

namespace Rml {

namespace {

struct FactoryState {
    std::mutex mutex;
    // The pointers are not owned, so a registered instancer must live as long as it can be looked
    // up.
    std::unordered_map<String, ElementInstancer*> instancers;
    EventListenerInstancer* listener_instancer = nullptr;
};

FactoryState& state() {
    static ElementInstancerGeneric<Element> element_instancer;
    static ElementInstancerGeneric<ElementDocument> document_instancer;
    static ElementInstancerGeneric<ElementText> text_instancer;
    static ElementInstancerGeneric<ElementImage> image_instancer;
    static ElementInstancerGeneric<ElementSvg> svg_instancer;
    static ElementInstancerGeneric<ElementFormControlInput> input_instancer;
    static ElementInstancerGeneric<ElementFormControlSelect> select_instancer;
    static FactoryState* s = [] {
        auto* created = new FactoryState;
        // "*" is the entry used for tags without one of their own.
        created->instancers = {{"*", &element_instancer}, {"body", &document_instancer}, {"#text", &text_instancer},
                                {"img", &image_instancer},     {"svg", &svg_instancer},
                                {"input", &input_instancer},   {"select", &select_instancer}};
        return created;
    }();
    return *s;
}

}  // namespace

namespace Factory {

void RegisterElementInstancer(const String& name, ElementInstancer* instancer) {
    FactoryState& s = state();
    std::lock_guard lock(s.mutex);
    // Replaces an earlier entry of the same name, built-in ones included.
    s.instancers[name] = instancer;
}

ElementInstancer* GetElementInstancer(const String& tag) {
    FactoryState& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.instancers.find(tag);
    // A tag such as "div" has no entry at the start and falls back to "*".
    if (it == s.instancers.end()) it = s.instancers.find("*");
    return it == s.instancers.end() ? nullptr : it->second;
}

ElementPtr InstanceElement(Element* parent, const String& instancer_name, const String& tag,
                           const ElementAttributes& attributes) {
    // The instancer is chosen by instancer_name, while tag is what the element is given; the two
    // may differ.
    ElementInstancer* instancer = GetElementInstancer(instancer_name);
    ElementPtr element = instancer ? instancer->InstanceElement(parent, tag, attributes) : nullptr;
    if (!element) return nullptr;
    // Attributes are set before the plugins are told, so OnElementCreate sees them.
    element->SetAttributes(attributes);
    Element* raw = element.get();
    notify_plugins(Plugin::EVT_ELEMENT, [&](Plugin& plugin) { plugin.OnElementCreate(raw); });
    return element;
}

void RegisterEventListenerInstancer(EventListenerInstancer* instancer) {
    FactoryState& s = state();
    std::lock_guard lock(s.mutex);
    s.listener_instancer = instancer;
}

EventListener* InstanceEventListener(const String& value, Element* element) {
    EventListenerInstancer* instancer;
    {
        FactoryState& s = state();
        std::lock_guard lock(s.mutex);
        instancer = s.listener_instancer;
    }
    return instancer ? instancer->InstanceEventListener(value, element) : nullptr;
}

// The bracketed name stands in for a file name, as the text has none. The result is never null,
// whatever the text holds.
std::shared_ptr<StyleSheetContainer> InstanceStyleSheetString(const String& text) {
    auto sheet = std::make_shared<StyleSheetContainer>();
    sheet->LoadStyleSheetContainer(text, "[from string]");
    return sheet;
}

std::shared_ptr<StyleSheetContainer> InstanceStyleSheetStream(Stream* stream) {
    auto sheet = std::make_shared<StyleSheetContainer>();
    sheet->LoadStyleSheetContainer(stream);
    return sheet;
}

}  // namespace Factory

}  // namespace Rml
