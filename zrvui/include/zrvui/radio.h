#pragma once
// A row of text options of which one is selected: the selected option shows
// white and underlined, a click selects and reports the index, and the
// left and right keys step between the options.
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/container.h"

namespace zrvui {

class RadioOption : public Element {
public:
    // Made only by Radio::add_option, which sets both callbacks.
    RadioOption(ResourceId id, Element* parent, std::string_view label, uint32_t index);
    ~RadioOption() override;

    void set_pressed_callback(std::function<void(uint32_t)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    // "checked", and the primary focus of its navigation container, so that
    // navigation entering the group lands on the selected option.
    void set_selected(bool selected);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "LabelRadioOption"; }

    uint32_t get_index() const { return index; }

protected:
    Style hover_style{ResourceId{0}};
    Style checked_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    Style disabled_style{ResourceId{0}};
    std::function<void(uint32_t)> pressed_callback;
    std::function<void(bool)> focus_callback;
    uint32_t index;
};

class Radio : public Container {
public:
    Radio(ResourceId id, Element* parent);
    ~Radio() override;

    void add_option(std::string_view label);
    // Selects silently; an index past the options marks none and is kept.
    void set_index(uint32_t index);
    uint32_t get_index() const { return index; }
    void add_index_changed_callback(std::function<void(uint32_t)> callback);
    void set_focus_callback(std::function<void(bool)> callback);
    const std::vector<RadioOption*>& get_options() const { return options; }

    ElementValue get_input_value() override { return index; }
    // A float or double is truncated toward zero (saturating, NaN as 0)
    // and its low 32 bits taken.
    void set_input_value(const ElementValue& value) override;
    // The radio's own property, then Up and Down to every option, Right to
    // the last one and Left to the first (options added later get nothing).
    // set_nav arrives here through set_nav_manual.
    void set_nav_auto(NavDirection direction) override;
    void set_nav_none(NavDirection direction) override;
    void set_nav_manual(NavDirection direction, const std::string& target) override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "LabelRadio"; }

protected:
    void select(uint32_t new_index, bool force, bool notify);
    template <typename Call>
    void pass_nav(NavDirection direction, Call call);

    std::vector<RadioOption*> options;
    uint32_t index = 0;
    std::vector<std::function<void(uint32_t)>> index_changed_callbacks;
    std::function<void(bool)> focus_callback;
};

}  // namespace zrvui
