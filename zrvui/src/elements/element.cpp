/*
 * Pairs each element with an engine element and keeps a stored copy of its properties, so that
 * named state styles can be laid over them and taken off again. Switching a state updates the
 * counters of the styles that need it, then apply_styles writes the own style and the active ones
 * in order. Parents destroy their children and pass the disabled state down to them, while text
 * changes and updates are queued in the context. Many of the remaining methods simply ask the
 * engine element.
 */
#include "zrvui/element.h"

#include <algorithm>
#include <stdexcept>

#include "rml/context.h"
#include "rml/element_form_control_select.h"
#include "zrvui/document.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {
constexpr int box_sizing_border_box = 1;
constexpr int keyword_none = 0, keyword_auto = 1;  // tab-index and focus
}  // namespace

// The new engine element is first held by owned_rml_element, and appending it hands ownership to
// the parent's engine element. Without a parent this object stays the owner. rml_element is the
// pointer used for access in both cases.
Element::Element(ResourceId id, Element* parent, uint32_t events_enabled, std::string tag, bool can_set_text)
    : Style(id), holds_text(can_set_text) {
    ContextId context = get_current_context();
    owned_rml_element = context.get_rml_document()->CreateElement(tag);
    rml_element = owned_rml_element.get();
    if (parent != nullptr) {
        // A parent too deep refuses it: it then stays out of the document.
        if (Rml::Element* added = parent->rml_element->AppendChild(std::move(owned_rml_element))) rml_element = added;
        parent->add_child(this);
        this->parent = parent;
    }
    set_display(Display::Block);
    set_property(Rml::PropertyId::BoxSizing, Rml::Property(box_sizing_border_box, Rml::Unit::KEYWORD));
    register_event_listeners(events_enabled);
}

// Wraps an engine element that belongs to someone else; while is_wrapper is set, the destructor
// leaves it and its children alone.
Element::Element(ResourceId id, Rml::Element* wrapped) : Style(id), rml_element(wrapped), is_wrapper(true) {}

// Children go first, while the engine element that holds theirs still exists. An engine element
// handed to a parent is then removed from it; one still owned is freed by its owning pointer.
Element::~Element() {
    if (!is_wrapper) {
        if (!text_children.empty()) destroy_text_children();
        clear_children();
        if (!owned_rml_element && rml_element != nullptr) {
            if (Rml::Element* rml_parent = rml_element->GetParentNode()) rml_parent->RemoveChild(rml_element);
        }
    }
}

// The engine shows the value at once, and the stored copy is what apply_styles writes later. A
// direct write can cover an active state's value until the styles are applied again.
void Element::set_property(Rml::PropertyId id, const Rml::Property& property) {
    rml_element->SetProperty(id, property);
    Style::set_property(id, property);
}

void Element::remove_property(Rml::PropertyId id) {
    rml_element->RemoveProperty(id);
    Style::remove_property(id);
}

void Element::add_child(Element* child) {
    if (holds_text) {
        // The engine holds it under markup that set_text replaces: kept
        // apart so that it is destroyed before its engine element goes.
        text_children.push_back(child->get_resource_id());
        return;
    }
    children.push_back(child);
    // A wrapper's destructor does not destroy children, so the context is told about them instead.
    if (is_wrapper) get_current_context().add_loose_element(child);
}

void Element::destroy_text_children() {
    // The list is emptied before anything is destroyed, so it is never walked while changing. Ids
    // are stored rather than pointers: a child that is already gone is not found and is skipped.
    std::vector<ResourceId> ids = std::move(text_children);
    text_children.clear();
    ContextId context = get_current_context();
    for (ResourceId id : ids) {
        Style* child = find_resource(id);
        if (child != nullptr && child->is_element()) context.destroy_element(static_cast<Element*>(child));
    }
}

// Searches the direct children only and returns false when the id is not among them. With destroy
// false it just unlinks the child from this list and leaves its engine element in place, which
// set_parent relies on.
bool Element::remove_child(ResourceId child, bool destroy) {
    ContextId context = get_current_context();
    auto it = std::find_if(children.begin(), children.end(),
                           [&](Element* c) { return c->get_resource_id() == child; });
    if (it == children.end()) return false;
    Element* found = *it;
    // Taken out before it is destroyed, so the list does not hold a dead pointer meanwhile.
    children.erase(it);
    if (destroy) context.destroy_element(found);
    return true;
}

void Element::clear_children() {
    if (children.empty()) return;
    ContextId context = get_current_context();
    for (Element* child : children) context.destroy_element(child);
    // The destructor does not take an element out of its parent's list, so the dead pointers are
    // dropped here.
    children.clear();
}

// Moves the element without destroying it: unlink it from the old list, take ownership back from
// the old engine parent, then hand it to the new one. It does nothing for an element that has no
// parent yet.
void Element::set_parent(Element* new_parent) {
    if (parent == nullptr || new_parent == nullptr) return;
    parent->remove_child(get_resource_id(), false);
    if (Rml::Element* rml_parent = rml_element->GetParentNode()) owned_rml_element = rml_parent->RemoveChild(rml_element);
    parent = new_parent;
    if (owned_rml_element) {
        if (Rml::Element* added = new_parent->rml_element->AppendChild(std::move(owned_rml_element))) rml_element = added;
    }
    new_parent->add_child(this);
}

// The change is queued in the context, not made here, and is ignored on an element that was not
// created to hold text.
void Element::set_text(std::string_view text) {
    if (!holds_text) return;
    get_current_context().queue_set_text(this, escape_text(text));
}

// Passes markup through as it is, so text to be shown literally must go through set_text.
void Element::set_text_unescaped(std::string_view text) {
    if (!holds_text) return;
    get_current_context().queue_set_text(this, std::string(text));
}

// Works in a single pass, so the ampersands it writes are not escaped again: "a & b" becomes "a
// &amp; b". UTF-8 text passes through intact, since the bytes of its longer characters never match
// these ASCII ones.
std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\n': out += "<br/>"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void Element::set_id(const std::string& id) {
    element_id = id;
    rml_element->SetId(id);
}

void Element::set_src(std::string_view src) { rml_element->SetAttribute("src", std::string(src)); }

void Element::set_input_text(std::string_view text) { rml_element->SetAttribute("value", std::string(text)); }

void Element::set_attribute(const std::string& name, const std::string& value) { rml_element->SetAttribute(name, value); }

bool Element::is_pseudo_class_set(const std::string& name) { return rml_element->IsPseudoClassSet(name); }

std::string Element::get_input_text() {
    const Rml::Variant* value = rml_element->GetAttribute("value");
    // An element without a value attribute reads as empty text.
    return value != nullptr ? value->Get<std::string>() : std::string();
}

// Returns null unless this is a select. The shown text is queued, while the value is set at once.
Element* Element::select_add_option(std::string_view text, std::string_view value) {
    if (rml_element == nullptr || rml_element->GetTagName() != "select") return nullptr;
    Element* option = get_current_context().create_element<Element>(this, 0u, std::string("option"), true);
    option->set_text(text);
    option->set_input_text(value);
    return option;
}

void Element::select_set_value(std::string_view value) {
    if (rml_element == nullptr || rml_element->GetTagName() != "select") return;
    if (auto* select = dynamic_cast<Rml::ElementFormControlSelect*>(rml_element)) select->SetValue(std::string(value));
}

// Returns a wrapper by value that does not own the child, so use it only while the engine element
// lives. Passing true includes the children the engine adds itself. Throws when no direct child
// has the tag.
Element Element::get_element_by_tag(const std::string& tag) {
    const int count = rml_element->GetNumChildren(true);
    for (int i = 0; i < count; ++i) {
        Rml::Element* child = rml_element->GetChild(i);
        if (child != nullptr && child->GetTagName() == tag) return Element(ResourceId{0}, child);
    }
    throw std::runtime_error("Select element has no child with the specified tag name");
}

void Element::add_style(Style* style, std::string_view state_name) { add_style(style, {state_name}); }

// The style applies only while every named state is on, and missing counts those still off: for
// hover and disabled with hover already on, it starts at 1. Only the pointer is kept, so the style
// must outlive its use here. Nothing is written until the next apply_styles.
void Element::add_style(Style* style, std::initializer_list<std::string_view> state_names) {
    const uint32_t index = static_cast<uint32_t>(state_styles.size());
    int32_t missing = 0;
    for (std::string_view name : state_names) {
        state_style_index.emplace(name, index);
        if (!enabled_states.contains(name)) ++missing;
    }
    state_styles.push_back(style);
    missing_state_counts.push_back(missing);
}

void Element::set_style_enabled(std::string_view state_name, bool enable) {
    // Switching to the value already set stops here; otherwise the counters would be changed twice
    // for one state.
    if (enable ? !enabled_states.insert(state_name).second : enabled_states.erase(state_name) == 0) return;
    auto [first, last] = state_style_index.equal_range(state_name);
    for (auto it = first; it != last; ++it) missing_state_counts[it->second] += enable ? -1 : 1;
    apply_styles();
}

bool Element::is_style_enabled(std::string_view state_name) const { return enabled_states.contains(state_name); }

// The own style goes first and the active ones follow in the order they were added, so the later
// one wins. Nothing is removed when a state ends: the own style needs a value for each property
// that a state changes.
void Element::apply_styles() {
    apply_style(this);
    for (size_t i = 0; i < state_styles.size(); ++i)
        if (missing_state_counts[i] == 0) apply_style(state_styles[i]);
}

// Writes only what differs from the engine element's local properties, so
// re-applying unchanged styles restyles nothing.
void Element::apply_style(Style* style) {
    for (const auto& [id, property] : style->get_property_map()) {
        const Rml::Property* local = rml_element->GetLocalProperty(id);
        if (local == nullptr || local->unit != property.unit || !(local->value == property.value))
            rml_element->SetProperty(id, property);
    }
}

// Reuses the flag last received from the parent, so enabling an element under a disabled parent
// does not make it active.
void Element::set_enabled(bool value) {
    enabled = value;
    propagate_disabled(parent_disabled);
}

bool Element::is_enabled() const { return enabled && !parent_disabled; }

// Stores the parent's flag before the early return, so it is current even when the result stays
// the same. An element disabled on its own stays so when its parent is enabled again, and the walk
// ends there because its children see no change.
void Element::propagate_disabled(bool from_parent) {
    parent_disabled = from_parent;
    const bool effective = from_parent || !enabled;
    if (effective == disabled_shown) return;
    disabled_shown = effective;
    if (effective) rml_element->SetAttribute("disabled", true);
    else rml_element->RemoveAttribute("disabled");
    if (event_mask & event_bit(EventType::Enable)) handle_event(Event::enable(!effective));
    for (Element* child : children) child->propagate_disabled(effective);
}

// Returns 2 when it cannot take focus, 1 when it can and has an automatic tab index, and 0 when it
// can but the tab index is not automatic.
uint32_t Element::is_focusable() {
    if (!rml_element->IsVisible() || !enabled ||
        rml_element->GetPropertyKeyword(Rml::PropertyId::Focus) == keyword_none)
        return 2;
    return rml_element->GetPropertyKeyword(Rml::PropertyId::TabIndex) == keyword_auto ? 1 : 0;
}

// Sets both the focus and the tab index, since is_focusable gives 1 only with the two together.
void Element::enable_focus() {
    set_tab_index_auto();
    set_focus(true);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_nav_auto(NavDirection::Left);
    set_nav_auto(NavDirection::Right);
}

bool Element::focus() { return rml_element->Focus(false); }

void Element::scroll_into_view(bool smooth) {
    if (rml_element == nullptr) return;
    // Nearest scrolls just far enough on each axis, and not at all when the element is already in
    // view.
    rml_element->ScrollIntoView({Rml::ScrollAlignment::Nearest, Rml::ScrollAlignment::Nearest,
                                 smooth ? Rml::ScrollBehavior::Smooth : Rml::ScrollBehavior::Instant});
}

void Element::queue_update() { get_current_context().queue_element_update(get_resource_id()); }

// Starts at the parent, so a container gets the one around it and not itself; find_target climbs
// by this. Null means there is none further out.
Element* Element::get_nav_container() {
    for (Element* e = parent; e != nullptr; e = e->parent)
        if (e->nav_container) return e;
    return nullptr;
}

namespace {
// Floats and doubles truncate toward zero through a signed 64-bit integer,
// saturating beyond it (NaN gives 0).
struct AsU32 {
    uint32_t operator()(uint32_t v) const { return v; }
    // Going through 64 bits keeps the low 32 bits of the result: -1.5 becomes -1 and then
    // 4294967295, rather than an undefined conversion.
    uint32_t operator()(float v) const { return static_cast<uint32_t>(saturated_integer<int64_t>(v)); }
    uint32_t operator()(double v) const { return static_cast<uint32_t>(saturated_integer<int64_t>(v)); }
    uint32_t operator()(std::monostate) const { return 0; }
};
// An unset value reads as 0. As a float, large integers are rounded: 16777217 comes out as
// 16777216, while a double holds any 32-bit value exactly.
template <typename T>
struct AsReal {
    T operator()(std::monostate) const { return 0; }
    template <typename V>
    T operator()(V v) const { return static_cast<T>(v); }
};
}  // namespace

uint32_t Element::get_input_value_u32() { return std::visit(AsU32{}, get_input_value()); }
float Element::get_input_value_float() { return std::visit(AsReal<float>{}, get_input_value()); }
double Element::get_input_value_double() { return std::visit(AsReal<double>{}, get_input_value()); }

// These positions and sizes are the engine's pixels, not dp. Divide by get_dp_ratio to convert:
// 150 at a ratio of 1.5 is 100dp.
float Element::get_absolute_left() { return rml_element->GetAbsoluteLeft(); }
float Element::get_absolute_top() { return rml_element->GetAbsoluteTop(); }
float Element::get_client_left() { return rml_element->GetClientLeft(); }
float Element::get_client_top() { return rml_element->GetClientTop(); }
float Element::get_client_width() { return rml_element->GetClientWidth(); }
float Element::get_client_height() { return rml_element->GetClientHeight(); }
float Element::get_offset_left() { return rml_element->GetOffsetLeft(); }
float Element::get_offset_top() { return rml_element->GetOffsetTop(); }
float Element::get_scroll_left() { return rml_element->GetScrollLeft(); }
float Element::get_scroll_top() { return rml_element->GetScrollTop(); }

float Element::get_dp_ratio() {
    Rml::Context* context = rml_element->GetContext();
    // An element outside any context has no ratio to ask for, so pixels and dp count as equal.
    return context != nullptr ? context->GetDensityIndependentPixelRatio() : 1.0f;
}

}  // namespace zrvui
