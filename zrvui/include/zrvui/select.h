#pragma once
// The drop-down list on the engine's select control: a bordered field with
// the chosen entry and a caret that turns while the list is open, entries
// marked when chosen, and callbacks told each choice with its index.
#include <functional>
#include <string>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class Svg;

struct SelectOption {
    std::string text;
    std::string value;
    int32_t extra = 0;  // carried along, read by nobody here
};

class Option : public Element {
public:
    Option(ResourceId id, Element* parent, SelectOption option);
    ~Option() override;

    // The chosen entry: "active".
    void set_active(bool active);
    bool is_active() const { return active; }
    const std::string& get_text() const { return text; }
    const std::string& get_value() const { return value; }
    int32_t get_extra() const { return extra; }
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Option"; }

protected:
    std::string text;
    std::string value;
    int32_t extra;
    Style hover_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    Style disabled_style{ResourceId{0}};
    Style active_style{ResourceId{0}};
    bool active = false;
};

class Select : public Element {
public:
    // Lives in a wrapper box made under parent; selected_value chooses the
    // entries that have it (the last one is the selected index). Throws
    // std::runtime_error when the engine's select lacks an inner part.
    Select(ResourceId id, Element* parent, std::vector<SelectOption> options, std::string selected_value);
    ~Select() override;

    void add_change_callback(std::function<void(SelectOption&, int)> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Select"; }

    int32_t get_selected_index() const { return selected_index; }
    bool is_open() const { return open; }
    Element* get_wrapper() const { return wrapper; }
    Svg* get_caret() const { return caret; }
    const std::vector<SelectOption>& get_options() const { return options; }
    const std::vector<Option*>& get_option_elements() const { return option_elements; }

protected:
    void build_options();

    int32_t selected_index = -1;
    std::string selected_value;
    Element* wrapper = nullptr;
    Svg* caret = nullptr;
    std::vector<SelectOption> options;
    std::vector<Option*> option_elements;
    bool open = false;
    Style hover_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    Style wrapper_focus_style{ResourceId{0}};
    Style disabled_style{ResourceId{0}};
    Style hover_disabled_style{ResourceId{0}};
    std::vector<std::function<void(SelectOption&, int)>> change_callbacks;
};

}  // namespace zrvui
