/*
 * Implements the element tree: attributes, children, the style cascade and events. A change marks
 * styles dirty through DirtyStyle; the next GetProperty runs UpdateStyle, which fills computed and
 * asks the document for a new layout if something layout reads has changed. The entries of
 * computed are pointers into the sheets, the defaults and the local properties, so whatever alters
 * those must mark the style dirty. Parents own their children, while links to the parent, the
 * document and the dirty children are plain pointers that SetParent and Unlist keep in step.
 */
#include <algorithm>

#include "engine_state.h"
#include "rml/context.h"
#include "rml/element_document.h"
#include "rml/factory.h"
#include "rml/string_utilities.h"
#include "rml/system_interface.h"
#include "subtree_reach.h"

namespace Rml {

namespace {

// Rules every document has below its own sheet.
const StyleSheetContainer& user_agent_sheet() {
    // Parsed once, on first use, and kept, because computed styles point into its rules.
    static const StyleSheetContainer sheet = [] {
        StyleSheetContainer s;
        s.LoadStyleSheetContainer("body { display: block; } b { font-weight: bold; }", "[engine defaults]");
        return s;
    }();
    return sheet;
}

// Properties that layout never reads.
bool layout_property(PropertyId id) {
    // A property not listed here counts as one layout reads. Leaving out a new one costs needless
    // layouts but never misses one. Visibility is listed because a hidden element keeps its place.
    switch (id) {
    case PropertyId::Color:
    case PropertyId::BackgroundColor:
    case PropertyId::ImageColor:
    case PropertyId::BorderTopColor:
    case PropertyId::BorderRightColor:
    case PropertyId::BorderBottomColor:
    case PropertyId::BorderLeftColor:
    case PropertyId::Opacity:
    case PropertyId::Cursor:
    case PropertyId::PointerEvents:
    case PropertyId::Drag:
    case PropertyId::TabIndex:
    case PropertyId::Focus:
    case PropertyId::NavUp:
    case PropertyId::NavRight:
    case PropertyId::NavDown:
    case PropertyId::NavLeft:
    case PropertyId::Transform:
    case PropertyId::Visibility:
        return false;
    default:
        return true;
    }
}

void erase_name(StringList& list, const String& name) { list.erase(std::remove(list.begin(), list.end(), name), list.end()); }

}  // namespace

// The observer holds this element's address. DispatchEvent keeps weak pointers to it, so that its
// path does not by itself keep anything alive.
Element::Element(const String& tag) : tag(tag), observer(std::make_shared<Element* const>(this)) {}

Element::~Element() {
    // Children go first, while their parent is still whole; they need not
    // take themselves off its list.
    for (Element* child : dirty_children) child->listed_dirty = false;
    dirty_children.clear();
    while (!children.empty()) children.pop_back();
    // If the parent is being destroyed it has cleared the flag already and this does nothing.
    // Otherwise the parent would be left with a pointer to a dead element.
    Unlist();
}

void Element::SetId(const String& new_id) { SetAttribute("id", new_id); }

void Element::SetClass(const String& name, bool activate) {
    bool set = IsClassSet(name);
    if (set == activate) return;
    if (activate) classes.push_back(name);
    else erase_name(classes, name);
    // Writes to the map directly: going through SetAttribute would parse the names back into the
    // list they were just made from.
    attributes["class"] = GetClassNames();
    DirtyStyle();
}

bool Element::IsClassSet(const String& name) const {
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

void Element::SetClassNames(const String& names) { SetAttribute("class", names); }

String Element::GetClassNames() const {
    String out;
    for (const String& name : classes) {
        if (!out.empty()) out += ' ';
        out += name;
    }
    return out;
}

// Works like SetClass, but pseudo classes live outside the attributes and so do not show up in
// GetRML.
void Element::SetPseudoClass(const String& name, bool activate) {
    bool set = IsPseudoClassSet(name);
    if (set == activate) return;
    if (activate) pseudo_classes.push_back(name);
    else erase_name(pseudo_classes, name);
    DirtyStyle();
}

bool Element::IsPseudoClassSet(const String& name) const {
    return std::find(pseudo_classes.begin(), pseudo_classes.end(), name) != pseudo_classes.end();
}

void Element::SetAttribute(const String& name, const String& value) {
    attributes[name] = value;
    OnAttributeChange({{name, value}});
}

// A bool is written out by GetRML as a bare name when true and is left out when false.
void Element::SetAttribute(const String& name, bool value) {
    attributes[name] = value;
    OnAttributeChange({{name, value}});
}

void Element::SetAttributes(const ElementAttributes& new_attributes) {
    if (new_attributes.empty()) return;
    // All values are stored before the notification, so a handler that looks at one attribute
    // finds the others up to date.
    for (const auto& [name, value] : new_attributes) attributes[name] = value;
    OnAttributeChange(new_attributes);
}

void Element::RemoveAttribute(const String& name) {
    if (attributes.erase(name) == 0) return;
    // An empty Variant stands for the removal; OnAttributeChange turns it into a null pointer for
    // ApplyAttribute.
    OnAttributeChange({{name, Variant()}});
}

const Variant* Element::GetAttribute(const String& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

void Element::OnAttributeChange(const ElementAttributes& changed_attributes) {
    for (const auto& [name, value] : changed_attributes) ApplyAttribute(name, value.empty() ? nullptr : &value);
}

// The attributes the engine itself acts on; a null value is a removal.
void Element::ApplyAttribute(const String& name, const Variant* value) {
    if (name == "id") {
        id = value ? value->Get<String>() : String();
        DirtyStyle();
    } else if (name == "class") {
        classes.clear();
        if (value) {
            StringList names;
            StringUtilities::ExpandString(names, value->Get<String>(), ' ');
            // Keeps the first of repeated names: "a b a" gives a and b.
            for (String& n : names)
                if (!IsClassSet(n)) classes.push_back(std::move(n));
        }
        DirtyStyle();
    } else if (name == "style") {
        // The declarations land among the local properties, the same store SetProperty writes to,
        // so whichever comes last wins.
        if (value) ParseStyleAttribute(value->Get<String>());
    } else if (name.size() > 2 && name.starts_with("on")) {
        // The event name is the rest of the attribute's: "onclick" listens for "click". A bare
        // "on" is too short to count.
        String event = name.substr(2);
        // The previous listener goes first; otherwise setting the attribute twice would leave both
        // of them firing.
        if (auto it = inline_listeners.find(event); it != inline_listeners.end()) {
            RemoveEventListener(event, it->second);
            inline_listeners.erase(it);
        }
        if (value) {
            if (EventListener* listener = Factory::InstanceEventListener(value->Get<String>(), this)) {
                inline_listeners[event] = listener;
                AddEventListener(event, listener);
            }
        }
    }
}

void Element::ParseStyleAttribute(const String& value) {
    StringList declarations;
    StringUtilities::ExpandString(declarations, value, ';');
    for (const String& declaration : declarations) {
        // Splits at the first colon, so further colons stay part of the value. A declaration that
        // fails is logged and the ones after it still apply.
        size_t colon = declaration.find(':');
        PropertyList parsed;
        if (colon == String::npos || !StyleSheetSpecification::ParsePropertyDeclaration(
                                         parsed, declaration.substr(0, colon), declaration.substr(colon + 1))) {
            Log::Message(Log::LT_WARNING, "<%s>: style declaration skipped '%s'", tag.c_str(), declaration.c_str());
            continue;
        }
        for (auto& [property_id, property] : parsed) SetProperty(property_id, property);
    }
}

// Trees stay at most MaxTreeDepth levels deep, counted from their top, so
// that the recursive walks of layout, drawing and destruction stay small.
// Appends into the engine's own elements are not checked: they add a level
// or two of fixed structure.
bool Element::RoomForChild(const Element& child) const {
    if (non_dom) return true;
    int depth = 0;
    for (const Element* e = parent; e; e = e->parent) ++depth;
    const int room = MaxTreeDepth - depth - 1;  // levels left below this element
    // Uses a list in place of recursion, so that measuring a subtree that is far too deep does not
    // itself use up the stack.
    std::vector<std::pair<const Element*, int>> pending{{&child, 0}};
    bool fits = room >= 0;
    while (fits && !pending.empty()) {
        auto [e, level] = pending.back();
        pending.pop_back();
        if (level > room) fits = false;
        for (const ElementPtr& c : e->children) pending.push_back({c.get(), level + 1});
    }
    if (!fits)
        Log::Message(Log::LT_ERROR, "<%s> not added under <%s>: the tree would be more than %d levels deep",
                     child.tag.c_str(), tag.c_str(), MaxTreeDepth);
    return fits;
}

Element* Element::AppendChild(ElementPtr&& child, bool dom_element) {
    if (!child) return nullptr;
    // On a refusal the child has not been moved from, so it still belongs to the caller.
    if (dom_element && !RoomForChild(*child)) return nullptr;
    Element* raw = child.get();
    // The engine's own children sit at the end of the list. With three document children and two
    // scroll bars, a new document child goes in at index 3 and the bars move up.
    auto at = dom_element ? children.end() - num_non_dom_children : children.end();
    children.insert(at, std::move(child));
    if (!dom_element) ++num_non_dom_children;
    raw->non_dom = !dom_element;
    raw->SetParent(this);
    // Called once the child is in the list and knows its parent, so a handler sees the finished
    // tree.
    OnChildAdd(raw);
    // Asked for here because the cascade compares properties and would not notice a change in the
    // parent's list of children.
    DirtyLayout();
    return raw;
}

Element* Element::InsertBefore(ElementPtr&& child, Element* adjacent) {
    auto it = std::find_if(children.begin(), children.end() - num_non_dom_children,
                           [&](const ElementPtr& c) { return c.get() == adjacent; });
    // A null or unknown neighbour means the end. The search leaves out the engine's own children,
    // so nothing can be inserted among them.
    if (!adjacent || it == children.end() - num_non_dom_children) return AppendChild(std::move(child));
    if (!child || !RoomForChild(*child)) return nullptr;
    Element* raw = child.get();
    children.insert(it, std::move(child));
    raw->non_dom = false;
    raw->SetParent(this);
    OnChildAdd(raw);
    DirtyLayout();
    return raw;
}

ElementPtr Element::RemoveChild(Element* child) {
    auto it = std::find_if(children.begin(), children.end(), [&](const ElementPtr& c) { return c.get() == child; });
    if (it == children.end()) return nullptr;
    // Told first, while the child is still linked to its parent and document.
    if (Context* context = GetContext()) context->OnElementDetach(child);
    // Worked out before the erase, which makes the iterator invalid and shortens the list the
    // count refers to.
    bool non_dom = it >= children.end() - num_non_dom_children;
    // Holds the child through the calls below. The caller receives it, and dropping the result
    // destroys the child.
    ElementPtr owned = std::move(*it);
    children.erase(it);
    if (non_dom) --num_non_dom_children;
    OnChildRemove(child);
    DirtyLayout();
    child->SetParent(nullptr);
    child->non_dom = false;
    return owned;
}

void Element::SetParent(Element* new_parent) {
    // Has to come before the parent changes, as the entry to be removed is in the old parent's
    // list.
    Unlist();
    parent = new_parent;
    ElementDocument* document = parent ? parent->owner_document : nullptr;
    // A document owns itself and stays its own owner wherever it is put. The walk through the
    // subtree is skipped when the owner is the same.
    if (owner_document != this && owner_document != document) SetOwnerDocument(document);
    style_dirty = false;  // DirtyStyle stops at elements already dirty
    DirtyStyle();
}

// Takes this element off its parent's dirty children; the last one takes
// its place.
void Element::Unlist() {
    if (!listed_dirty) return;
    listed_dirty = false;
    if (!parent) return;
    std::vector<Element*>& list = parent->dirty_children;
    Element* last = list.back();
    // With a, b and c listed, removing a gives c, b, and c takes over index 0. If this element is
    // the last one, it is written onto itself and then dropped. The order of the list is not kept.
    list[listed_at] = last;
    last->listed_at = listed_at;
    list.pop_back();
}

// Documents own themselves and what is below them.
void Element::SetOwnerDocument(ElementDocument* document) {
    std::vector<Element*> pending{this};
    while (!pending.empty()) {
        Element* e = pending.back();
        pending.pop_back();
        e->owner_document = document;
        // A document nested below keeps itself as owner, and so does its subtree.
        for (const ElementPtr& child : e->children)
            if (child->owner_document != child.get()) pending.push_back(child.get());
    }
}

Element* Element::GetChild(int index) const {
    // The index runs over the engine's own children too: they follow from GetNumChildren() up to
    // GetNumChildren(true).
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[index].get();
}

int Element::GetNumChildren(bool include_non_dom_elements) const {
    return static_cast<int>(children.size()) - (include_non_dom_elements ? 0 : num_non_dom_children);
}

Element* Element::GetNextSibling() const {
    if (!parent) return nullptr;
    // Searches the parent's list from the start, so stepping through a long list this way takes
    // quadratic time. The engine's own children count as siblings.
    for (size_t i = 0; i + 1 < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return parent->children[i + 1].get();
    return nullptr;
}

Element* Element::GetPreviousSibling() const {
    if (!parent) return nullptr;
    for (size_t i = 1; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return parent->children[i - 1].get();
    return nullptr;
}

bool Element::IsAncestorOf(const Element* element) const {
    // Starts at the parent, so an element is not its own ancestor, and null has none.
    for (const Element* e = element ? element->parent : nullptr; e; e = e->parent)
        if (e == this) return true;
    return false;
}

ElementDocument* Element::GetOwnerDocument() const { return owner_document; }

Context* Element::GetContext() const {
    ElementDocument* document = GetOwnerDocument();
    return document ? document->context : nullptr;
}

Element* Element::GetElementById(const String& wanted) {
    // Goes depth first in document order and starts with this element itself; of several equal ids
    // the first one met is returned.
    if (id == wanted) return this;
    for (const ElementPtr& child : children)
        if (Element* found = child->GetElementById(wanted)) return found;
    return nullptr;
}

void Element::GetElementsByTagName(ElementList& out, const String& wanted) {
    // Unlike GetElementById, this leaves out the element it is called on.
    for (const ElementPtr& child : children) {
        if (child->tag == wanted) out.push_back(child.get());
        child->GetElementsByTagName(out, wanted);
    }
}

String Element::GetInnerRML() const {
    String out;
    // Covers the document's children only, so scroll bars do not end up in the markup.
    for (int i = 0; i < GetNumChildren(); ++i) children[i]->GetRML(out);
    return out;
}

void Element::GetRML(String& out) const {
    out += '<' + tag;
    std::vector<std::pair<String, String>> sorted;
    for (const auto& [name, value] : attributes) {
        if (value.holds<bool>()) {
            if (value.Get<bool>()) sorted.emplace_back(name, String());
        } else {
            sorted.emplace_back(name, "=\"" + EscapeRML(value.Get<String>()) + "\"");
        }
    }
    // Sorted by name, so the text does not depend on the order in which the map yields its
    // entries.
    std::sort(sorted.begin(), sorted.end());
    for (const auto& [name, text] : sorted) out += ' ' + name + text;
    if (GetNumChildren() == 0) {
        out += "/>";
        return;
    }
    out += '>' + GetInnerRML() + "</" + tag + '>';
}

void Element::SetInnerRML(const String& rml) {
    while (GetNumChildren() > 0) RemoveChild(children[0].get());
    // Only the document's children were removed; the engine's own stay, and the new content is
    // placed before them.
    build_markup(this, parse_markup(rml));
}

bool Element::SetProperty(const String& name, const String& value) {
    // One declaration can yield several properties. If it does not parse, none of them is set.
    PropertyList parsed;
    if (!StyleSheetSpecification::ParsePropertyDeclaration(parsed, name, value)) return false;
    for (auto& [property_id, property] : parsed) SetProperty(property_id, property);
    return true;
}

bool Element::SetProperty(PropertyId property_id, const Property& property) {
    if (!StyleSheetSpecification::GetProperty(property_id)) return false;
    auto [it, inserted] = local_properties.try_emplace(property_id, property);
    if (!inserted) {
        // Setting the value it already has marks nothing dirty, so repeating a call in each frame
        // costs little.
        if (it->second == property) return true;
        // Assigns into the existing entry, which keeps its address, so a pointer to it in computed
        // stays good.
        it->second = property;
    }
    if (!it->second.definition) it->second.definition = StyleSheetSpecification::GetProperty(property_id);
    DirtyStyle();
    // Changed in place, the cascade's pointers stay the same: a change of
    // what layout reads asks for the layout here, and a new transform for
    // the reach of the boxes around.
    if (!inserted && layout_property(property_id)) DirtyLayout();
    if (!inserted && property_id == PropertyId::Transform) subtree_reach::forget(*this);
    return true;
}

void Element::RemoveProperty(PropertyId property_id) {
    if (!local_properties.erase(property_id)) return;
    DirtyStyle();
    // A value set again before the cascade may take the freed address, and
    // the cascade would then see no change: the removal asks for what a
    // change asks for.
    if (layout_property(property_id)) DirtyLayout();
    if (property_id == PropertyId::Transform) subtree_reach::forget(*this);
}

bool Element::RemoveProperty(const String& name) {
    PropertyId property_id = StyleSheetSpecification::GetPropertyId(name);
    if (property_id == PropertyId::Invalid) return false;
    RemoveProperty(property_id);
    return true;
}

const Property* Element::GetLocalProperty(PropertyId property_id) const {
    auto it = local_properties.find(property_id);
    return it == local_properties.end() ? nullptr : &it->second;
}

const Property* Element::GetProperty(PropertyId property_id) const {
    size_t index = static_cast<size_t>(property_id);
    // Index 0 is the invalid id, so an unknown name ends here with null.
    if (index == 0 || index >= computed.size()) return nullptr;
    UpdateStyle();
    // Points into a sheet, a default or a local property. It should be read at once and not kept
    // across a change of style.
    return computed[index];
}

const Property* Element::GetProperty(const String& name) const {
    return GetProperty(StyleSheetSpecification::GetPropertyId(name));
}

int Element::GetPropertyKeyword(PropertyId property_id) const {
    const Property* property = GetProperty(property_id);
    // Returns -1 when the property is missing or holds something other than a keyword, so the
    // result can be compared with enum values without a further check.
    return property && property->unit == Unit::KEYWORD ? property->value.Get<int>() : -1;
}

void Element::DirtyStyle() {
    // Each element on the way up is listed with its parent, up to one whose
    // subtree was dirty already (and so is listed itself).
    Element* child = this;
    // Ancestors are marked as having something dirty below them; their own styles stay valid.
    for (Element* e = parent; e; child = e, e = e->parent) {
        if (!child->listed_dirty) {
            child->listed_at = e->dirty_children.size();
            e->dirty_children.push_back(child);
            child->listed_dirty = true;
        }
        if (e->subtree_dirty) break;
        e->subtree_dirty = true;
    }
    if (style_dirty) return;  // then its descendants are dirty too
    style_dirty = true;
    // Set before the children are visited: the upward walk of each child then ends here after one
    // step and does not climb to the root again.
    subtree_dirty = true;
    for (const ElementPtr& child : children) child->DirtyStyle();
}

// The cascade: inherited or default values, the engine's rules, the
// document's rules by specificity then source order, and the local values.
void Element::UpdateStyle() const {
    if (!style_dirty) return;
    // Inherited entries are copied from the parent's computed list, so that has to be current
    // first. This climbs until it meets an element whose style is clean.
    if (parent) parent->UpdateStyle();
    // Kept for the comparison below, since the loop overwrites it. It is null before the first
    // cascade.
    const Property* transform = computed[static_cast<size_t>(PropertyId::Transform)];
    for (size_t i = 1; i < computed.size(); ++i) {
        const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(static_cast<PropertyId>(i));
        // Copies the pointer, not the value: child and parent then share the same property object.
        computed[i] = definition->inherited && parent ? parent->computed[i] : &definition->default_value;
    }
    // A later rule overwrites what an earlier one set, so the order of the steps that follow is
    // the order of precedence.
    auto apply = [&](const StyleSheetRule& rule) {
        for (const auto& [property_id, property] : rule.properties) computed[static_cast<size_t>(property_id)] = &property;
    };
    for (const StyleSheetRule& rule : user_agent_sheet().GetRules())
        if (rule.selector.Matches(*this)) apply(rule);
    if (ElementDocument* document = GetOwnerDocument(); document && document->GetStyleSheetContainer()) {
        std::vector<const StyleSheetRule*> matched;
        for (const StyleSheetRule& rule : document->GetStyleSheetContainer()->GetRules())
            if (rule.selector.Matches(*this)) matched.push_back(&rule);
        // The sort must be stable: with specificities 10, 1, 10 the order becomes 1, first 10,
        // second 10, and the later of the equals wins.
        std::stable_sort(matched.begin(), matched.end(), [](const StyleSheetRule* a, const StyleSheetRule* b) {
            return a->selector.specificity < b->selector.specificity;
        });
        for (const StyleSheetRule* rule : matched) apply(*rule);
    }
    for (const auto& [property_id, property] : local_properties) computed[static_cast<size_t>(property_id)] = &property;
    // Cleared before the calls below, so that a property read from within them does not start the
    // cascade again.
    style_dirty = false;
    font_size = -1;
    // A transform is no layout property; the reach around it follows it.
    if (transform && transform != computed[static_cast<size_t>(PropertyId::Transform)])
        subtree_reach::forget(*const_cast<Element*>(this));

    // A change of what layout reads (not of colours, opacity and the like)
    // asks for a new layout.
    uint64_t signature = 1469598103934665603ull;
    for (size_t i = 1; i < computed.size(); ++i) {
        if (!layout_property(static_cast<PropertyId>(i))) continue;
        // Mixes in addresses, not values. An equal value from another rule still asks for a
        // layout, while a value changed in place goes unnoticed here, which is why SetProperty
        // asks for itself.
        signature = (signature ^ reinterpret_cast<uintptr_t>(computed[i])) * 1099511628211ull;
    }
    if (signature != layout_signature) {
        layout_signature = signature;
        const_cast<Element*>(this)->DirtyLayout();
    }
}

void Element::DirtyLayout() {
    // An element outside any document has no layout to renew.
    if (ElementDocument* document = GetOwnerDocument()) document->DirtyLayout();
}

bool Element::IsVisible() const {
    // Looks at this element's own values; whether something above it is hidden is for
    // IsVisibleInTree to find out.
    return GetPropertyKeyword(PropertyId::Display) != static_cast<int>(Style::Display::None) &&
           GetPropertyKeyword(PropertyId::Visibility) == static_cast<int>(Style::Visibility::Visible);
}

bool Element::IsVisibleInTree() const {
    for (const Element* e = this; e; e = e->parent) {
        if (!e->IsVisible()) return false;
        // The nearest document ends the climb; nothing above it is asked.
        if (dynamic_cast<const ElementDocument*>(e)) return true;
    }
    return true;
}

bool Element::Focus(bool focus_visible) {
    Context* context = GetContext();
    return context && context->SetFocus(this);
}

void Element::Blur() {
    Context* context = GetContext();
    // Checks that this element has the focus, so that blurring one does not take the focus from
    // another.
    if (context && context->GetFocusElement() == this) context->SetFocus(nullptr);
}

void Element::AddEventListener(EventId event, EventListener* listener, bool in_capture_phase) {
    if (!listener || event == EventId::Invalid) return;
    // The same listener is added once per event and phase, but it may be there both for capture
    // and for bubbling.
    for (const ListenerEntry& entry : listeners)
        if (entry.event == event && entry.listener == listener && entry.capture == in_capture_phase) return;
    listeners.push_back({event, listener, in_capture_phase});
    listener->OnAttach(this);
}

void Element::AddEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    AddEventListener(GetEventId(event), listener, in_capture_phase);
}

void Element::RemoveEventListener(EventId event, EventListener* listener, bool in_capture_phase) {
    auto it = std::find_if(listeners.begin(), listeners.end(), [&](const ListenerEntry& entry) {
        return entry.event == event && entry.listener == listener && entry.capture == in_capture_phase;
    });
    if (it == listeners.end()) return;
    // Erased before OnDetach, in which a listener may delete itself; the listener is not touched
    // after that call.
    listeners.erase(it);
    listener->OnDetach(this);
}

void Element::RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    RemoveEventListener(GetEventId(event), listener, in_capture_phase);
}

bool Element::DispatchEvent(const String& type, const Dictionary& parameters) {
    return DispatchEvent(GetEventId(type), parameters);
}

bool Element::DispatchEvent(EventId event_id, const Dictionary& parameters) {
    Event event(this, event_id, GetEventType(event_id), parameters, EventBubbles(event_id));
    // Listeners may change the tree or destroy elements: the path is held
    // through observers and each listener is checked before it is called.
    std::vector<std::weak_ptr<Element* const>> path;
    // The path is fixed here, from the target at index 0 to the top of the tree. Moving elements
    // during the dispatch does not change who is visited.
    for (Element* e = this; e; e = e->parent) path.push_back(e->observer);

    auto run = [&](const std::weak_ptr<Element* const>& handle, EventPhase phase) {
        auto alive = handle.lock();
        if (!alive) return;
        Element* element = *alive;
        event.phase = phase;
        event.current_element = element;
        std::vector<ListenerEntry> snapshot;
        // At the target both kinds of listener run, in the order they were added; on the way down
        // only those for capture, on the way up only the rest.
        for (const ListenerEntry& entry : element->listeners)
            if (entry.event == event_id && (phase == EventPhase::Target || entry.capture == (phase == EventPhase::Capture)))
                snapshot.push_back(entry);
        for (const ListenerEntry& entry : snapshot) {
            if (!event.IsImmediatePropagating() || handle.expired()) return;
            bool still_there = std::any_of(element->listeners.begin(), element->listeners.end(), [&](const ListenerEntry& e) {
                return e.event == entry.event && e.listener == entry.listener && e.capture == entry.capture;
            });
            if (still_there) entry.listener->ProcessEvent(event);
        }
    };

    // Starts at the top and stops before the target. A path of three runs 2 and 1 for capture,
    // then 0 as the target, then 1 and 2 while bubbling.
    for (size_t i = path.size(); i-- > 1 && event.IsPropagating();) run(path[i], EventPhase::Capture);
    if (event.IsPropagating()) run(path[0], EventPhase::Target);
    // An event that does not bubble has still passed through the capture phase above.
    if (event.bubbles)
        for (size_t i = 1; i < path.size() && event.IsPropagating(); ++i) run(path[i], EventPhase::Bubble);
    event.phase = EventPhase::None;
    event.current_element = nullptr;
    // False tells the caller that a listener stopped the event.
    return event.IsPropagating();
}

void ElementText::SetText(const String& new_text) {
    if (text == new_text) return;
    text = new_text;
    // The text is no property, so the cascade would not notice the change and the layout is asked
    // for directly.
    DirtyLayout();
}

void ElementText::GetRML(String& out) const { out += EscapeRML(text); }

String EscapeRML(const String& text) {
    String out;
    out.reserve(text.size());
    // Looks at each input byte once, so the ampersands it writes are not escaped again. The four
    // characters are ASCII, so the bytes of longer UTF-8 characters pass through unchanged.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace Rml
