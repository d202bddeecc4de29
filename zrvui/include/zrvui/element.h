#pragma once
// The base of every piece of the UI: one engine element with its own style,
// counted state styles, a tree whose lifetime the UI context controls,
// disabled propagation, escaped text, and the engine listener that turns
// engine events into typed events (mods' callbacks queued, then the widget's
// process_event).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "rml/element.h"
#include "zrvui/events.h"
#include "zrvui/style.h"
#include "zrvui/ui_context.h"

namespace zrvui {

enum class NavigationType : uint32_t { Spatial = 1, Vertical = 2, Horizontal = 3, VerticalGrid = 4, HorizontalGrid = 5 };

using ElementValue = std::variant<uint32_t, float, double, std::monostate>;

struct UICallback {
    ContextId context;
    uint32_t callback;
    uint32_t userdata;
};

// Frees an engine element through its owner's releaser (the unique pointer's).
using RmlElementOwner = Rml::ElementPtr;

class Element : public Style, public Rml::EventListener {
public:
    // Creates the engine element (tag) in the open context's document,
    // under parent's engine element when there is a parent.
    Element(ResourceId id, Element* parent, uint32_t events_enabled, std::string tag, bool can_set_text);
    // Stands for an engine element owned elsewhere.
    Element(ResourceId id, Rml::Element* rml_element);
    ~Element() override;

    void set_property(Rml::PropertyId id, const Rml::Property& property) override;
    void remove_property(Rml::PropertyId id) override;
    bool is_element() const override { return true; }
    virtual bool handle_navigation_key(Rml::Event& event) { return false; }
    virtual void process_event(const Event& event) {}
    virtual ElementValue get_input_value() { return std::monostate{}; }
    virtual void set_input_value(const ElementValue& value) {}
    virtual std::string_view get_type_name() { return "Element"; }
    virtual void set_text(std::string_view text);

    // Tree.
    void add_child(Element* child);
    bool remove_child(ResourceId child, bool destroy);
    void clear_children();
    void set_parent(Element* new_parent);
    Element* get_parent() const { return parent; }
    const std::vector<Element*>& get_children() const { return children; }

    // Text and attributes.
    void set_text_unescaped(std::string_view text);
    void set_id(const std::string& id);
    const std::string& get_id() const { return element_id; }
    void set_src(std::string_view src);
    void set_input_text(std::string_view text);
    void set_attribute(const std::string& name, const std::string& value);
    bool is_pseudo_class_set(const std::string& name);
    std::string get_input_text();
    Element* select_add_option(std::string_view text, std::string_view value);
    void select_set_value(std::string_view value);
    // Throws std::runtime_error when no engine child has the tag.
    Element get_element_by_tag(const std::string& tag);

    // State styles: a style applies while every name it was registered
    // with is enabled; names are views and must outlive the element.
    void add_style(Style* style, std::string_view state_name);
    void add_style(Style* style, std::initializer_list<std::string_view> state_names);
    void set_style_enabled(std::string_view state_name, bool enable);
    bool is_style_enabled(std::string_view state_name) const;
    void apply_styles();
    void apply_style(Style* style);

    // Enabled state, focus and updates.
    void set_enabled(bool enabled);
    bool is_enabled() const;
    void propagate_disabled(bool from_parent);
    // 1 navigable, 0 focusable but not navigable, 2 not focusable.
    uint32_t is_focusable();
    void enable_focus();
    bool focus();
    void scroll_into_view(bool smooth);
    void queue_update();
    void set_as_primary_focus(bool primary) { primary_focus = primary; }
    void set_nav_wrapping(bool wrapping) { nav_wrap = wrapping; }
    Element* get_nav_container();

    // Input values and geometry, read from the engine element.
    uint32_t get_input_value_u32();
    float get_input_value_float();
    double get_input_value_double();
    float get_absolute_left();
    float get_absolute_top();
    float get_client_left();
    float get_client_top();
    float get_client_width();
    float get_client_height();
    float get_offset_left();
    float get_offset_top();
    float get_scroll_left();
    float get_scroll_top();
    float get_dp_ratio();

    // Events, callbacks and navigation containers.
    void register_event_listeners(uint32_t events_enabled);
    void ProcessEvent(Rml::Event& event) override;
    void handle_event(const Event& event);
    void register_callback(ContextId context, uint32_t callback, uint32_t userdata);
    void set_as_navigation_container(NavigationType type);
    bool build_navigation_list(Element* container, Element* focused);
    void collect_navigable_descendants(Element* container);

    Rml::Element* get_rml_element() const { return rml_element; }
    bool is_wrapper_element() const { return is_wrapper; }
    bool is_nav_container() const { return nav_container; }
    NavigationType get_nav_type() const { return nav_type; }
    bool is_primary_focus() const { return primary_focus; }
    bool is_nav_wrapping() const { return nav_wrap; }
    const std::vector<Element*>& get_nav_children() const { return nav_children; }
    uint32_t get_event_mask() const { return event_mask; }

    std::string debug_name;

protected:
    friend class Document;
    friend struct ContextId;
    // Children made under a text-holding element (engine only): destroyed
    // through the context before the markup is replaced or this element goes.
    void destroy_text_children();

    Rml::Element* rml_element = nullptr;
    RmlElementOwner owned_rml_element;
    uint32_t event_mask = 0;
    std::vector<Style*> state_styles;
    std::vector<int32_t> missing_state_counts;
    std::unordered_set<std::string_view> enabled_states;
    std::unordered_multimap<std::string_view, uint32_t> state_style_index;
    std::vector<UICallback> callbacks;
    Element* parent = nullptr;
    std::vector<Element*> children;
    std::string element_id;
    bool is_wrapper = false;
    bool enabled = true;
    bool disabled_shown = false;
    bool parent_disabled = false;
    bool holds_text = false;
    bool nav_container = false;
    bool nav_wrap = false;
    NavigationType nav_type = NavigationType::Spatial;
    bool primary_focus = false;
    std::vector<Element*> nav_children;
    std::vector<ResourceId> text_children;
};

// Escapes text for the engine's markup: newlines become "<br/>", and
// '"', '&', '<', '>' their entities.
std::string escape_text(std::string_view text);

}  // namespace zrvui
