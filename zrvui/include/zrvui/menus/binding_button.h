#pragma once
// The button that shows one binding of one game input: a key name or one
// prompt-font glyph, an empty face for no binding, a question mark for one
// that cannot be named, and a pulsing record indicator while it waits for
// the input to bind. It only runs its pressed callbacks: the row and the
// page decide what a press means and when recording ends.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

class Svg;

class BindingButton : public Element {
public:
    BindingButton(ResourceId id, Element* parent, std::string_view text);
    ~BindingButton() override;

    void add_pressed_callback(std::function<void()> callback);
    void set_binding_text(std::string_view text);
    void set_recording(bool on);
    bool is_recording() const { return recording; }
    const std::string& get_binding_text() const { return binding_text; }

    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "BindingButton"; }

    bool recording = false;
    std::string binding_text;
    Element* glyph = nullptr;
    Svg* question_icon = nullptr;
    Element* indicator = nullptr;
    Element* indicator_dot = nullptr;
    Element* indicator_ring = nullptr;
    Svg* ring_icon = nullptr;
    Style hover_style{ResourceId{0}};
    Style focus_style{ResourceId{0}};
    Style disabled_style{ResourceId{0}};
    std::vector<std::function<void()>> pressed_callbacks;
};

// The record dot's scale t milliseconds after the runtime's start.
float record_dot_scale(int64_t t);

}  // namespace zrvui
