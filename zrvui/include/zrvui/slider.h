#pragma once
// A number picked in a range by clicking or dragging along a bar or by the
// left and right keys, snapped to a step, with its value shown at the left
// as a decimal number, a percentage or a whole number.
#include <functional>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class Clickable;
class Label;

// Any other value shows a whole number.
enum class SliderType : uint32_t { Number = 0, Double = 0, Percent = 1, Integer = 2 };

class Slider : public Element {
public:
    // Value 50 in 0-100, no step.
    Slider(ResourceId id, Element* parent, SliderType type);
    ~Slider() override;

    // Snaps to the step, does not clamp, runs no callback.
    void set_value(double value);
    double get_value() const { return value; }
    // Stored only: knob and text follow at the next change of the value.
    void set_min_value(double v) { min_value = v; }
    void set_max_value(double v) { max_value = v; }
    void set_step_value(double v) { step_value = v; }
    void set_precision(int32_t v) { precision = v; }
    double get_min_value() const { return min_value; }
    double get_max_value() const { return max_value; }
    double get_step_value() const { return step_value; }
    int32_t get_precision() const { return precision; }
    void add_value_changed_callback(std::function<void(double)> callback);
    void set_focus_callback(std::function<void(bool)> callback);

    ElementValue get_input_value() override { return value; }
    void set_input_value(const ElementValue& value) override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Slider"; }

    Label* get_value_label() const { return value_label; }
    Clickable* get_slider_element() const { return slider_element; }
    Clickable* get_bar_element() const { return bar_element; }
    Clickable* get_circle_element() const { return circle_element; }

protected:
    void set_value_from_pointer(float x);
    // NaN is taken as 0: the value never becomes NaN.
    void set_value_internal(double v, bool force, bool notify);
    void step(double by);

    SliderType type;
    Label* value_label = nullptr;
    Clickable* slider_element = nullptr;
    Clickable* bar_element = nullptr;
    Clickable* circle_element = nullptr;
    double value = 50.0;
    double min_value = 0.0;
    double max_value = 100.0;
    double step_value = 0.0;
    int32_t precision = 0;
    std::vector<std::function<void(double)>> value_changed_callbacks;
    std::function<void(bool)> focus_callback;
};

}  // namespace zrvui
