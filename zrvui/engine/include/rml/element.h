#pragma once
// Elements: the nodes of a document tree, with attributes, classes, pseudo
// classes, local and computed style, and event listeners.
#include <array>
#include <map>

#include "rml/event.h"
#include "rml/property_parser.h"

namespace Rml {

class Element;
using ElementPtr = std::unique_ptr<Element>;
using ElementList = std::vector<Element*>;
using PropertyMap = std::map<PropertyId, Property>;

class Element {
public:
    explicit Element(const String& tag);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const String& GetTagName() const { return tag; }
    const String& GetId() const { return id; }
    void SetId(const String& new_id);

    void SetClass(const String& name, bool activate);
    bool IsClassSet(const String& name) const;
    void SetClassNames(const String& names);
    String GetClassNames() const;
    const StringList& GetClassList() const { return classes; }

    void SetPseudoClass(const String& name, bool activate);
    bool IsPseudoClassSet(const String& name) const;

    // Attributes are text or booleans; every change is announced to
    // OnAttributeChange. "id", "class" and "style" also set the element's
    // id, classes and local properties, "on<event>" an inline listener.
    void SetAttribute(const String& name, const String& value);
    void SetAttribute(const String& name, const char* value) { SetAttribute(name, String(value)); }
    void SetAttribute(const String& name, bool value);
    void SetAttributes(const ElementAttributes& attributes);
    void RemoveAttribute(const String& name);
    bool HasAttribute(const String& name) const { return attributes.count(name) != 0; }
    const Variant* GetAttribute(const String& name) const;
    template <typename T>
    T GetAttribute(const String& name, const T& fallback) const {
        const Variant* value = GetAttribute(name);
        return value ? value->Get<T>(fallback) : fallback;
    }
    const ElementAttributes& GetAttributes() const { return attributes; }

    // Children: the document's children first, then the engine's own
    // (non-document) children such as scroll bars. Indices run over both.
    Element* AppendChild(ElementPtr child, bool dom_element = true);
    Element* InsertBefore(ElementPtr child, Element* adjacent);
    ElementPtr RemoveChild(Element* child);
    bool HasChildNodes() const { return !children.empty(); }
    Element* GetChild(int index) const;
    int GetNumChildren(bool include_non_dom_elements = false) const;
    Element* GetParentNode() const { return parent; }
    Element* GetFirstChild() const { return GetChild(0); }
    Element* GetNextSibling() const;
    Element* GetPreviousSibling() const;
    bool IsAncestorOf(const Element* element) const;

    ElementDocument* GetOwnerDocument() const;
    Context* GetContext() const;

    Element* GetElementById(const String& id);
    void GetElementsByTagName(ElementList& out, const String& tag);

    // Markup of the children; setting it replaces the document children.
    String GetInnerRML() const;
    void SetInnerRML(const String& rml);

    // Local (inline) properties win over every style sheet rule.
    bool SetProperty(const String& name, const String& value);
    bool SetProperty(PropertyId id, const Property& property);
    void RemoveProperty(PropertyId id);
    bool RemoveProperty(const String& name);
    const Property* GetLocalProperty(PropertyId id) const;
    const PropertyMap& GetLocalStyleProperties() const { return local_properties; }

    // The computed value: local, then the best matching rule, then the
    // parent's value for inherited properties, then the default.
    const Property* GetProperty(PropertyId id) const;
    const Property* GetProperty(const String& name) const;
    int GetPropertyKeyword(PropertyId id) const;

    // The element's own visibility: display is not none and visibility is
    // visible. Ancestors are not consulted.
    bool IsVisible() const;
    // Visible here and in every ancestor up to its document.
    bool IsVisibleInTree() const;

    // Asks the context to move focus here; refused (false) when focus is
    // none, the element is hidden, or it is in no context.
    bool Focus(bool focus_visible = false);
    void Blur();

    // A listener added twice for one event and phase is kept once.
    void AddEventListener(EventId event, EventListener* listener, bool in_capture_phase = false);
    void AddEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(EventId event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    // Sends an event to this element: capture from the root down, the
    // target, then the bubble phase up (for events that bubble). Answers
    // whether it was still propagating at the end.
    bool DispatchEvent(EventId event, const Dictionary& parameters);
    bool DispatchEvent(const String& type, const Dictionary& parameters);

    // Marks this element and its descendants for a new cascade.
    void DirtyStyle();

    // Lives as long as the element; a copy answers null afterwards.
    std::weak_ptr<Element* const> GetObserver() const { return observer; }

protected:
    virtual void OnAttributeChange(const ElementAttributes& changed_attributes);
    virtual void OnChildAdd(Element* child) {}
    virtual void OnChildRemove(Element* child) {}
    // Serialises this element (tag, attributes, children) as markup.
    virtual void GetRML(String& out) const;

private:
    friend class Context;
    friend class ElementDocument;
    void UpdateStyle() const;
    void SetParent(Element* new_parent);
    void ApplyAttribute(const String& name, const Variant* value);
    void ParseStyleAttribute(const String& value);

    String tag;
    String id;
    StringList classes;
    StringList pseudo_classes;
    ElementAttributes attributes;

    Element* parent = nullptr;
    std::vector<ElementPtr> children;
    int num_non_dom_children = 0;

    PropertyMap local_properties;
    mutable std::array<const Property*, NumPropertyIds> computed{};
    mutable bool style_dirty = true;

    struct ListenerEntry {
        EventId event;
        EventListener* listener;
        bool capture;
    };
    std::vector<ListenerEntry> listeners;
    std::unordered_map<String, EventListener*> inline_listeners;

    std::shared_ptr<Element* const> observer;
};

// A run of text inside a document.
class ElementText : public Element {
public:
    explicit ElementText(const String& tag = "#text") : Element(tag) {}
    const String& GetText() const { return text; }
    void SetText(const String& new_text);

protected:
    void GetRML(String& out) const override;

private:
    String text;
};

// Escapes text for markup: < > & " become entities.
String EscapeRML(const String& text);

}  // namespace Rml
