#pragma once
// The text button: a rounded, bordered box with a centred label in one of
// seven colour schemes, hover, focus and disabled looks, a pulsing focus
// ring and callbacks run when it is pressed.
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/widget_states.h"

namespace zrvui {

class Label;

enum class ButtonStyle : uint32_t {
    Primary = 0,
    Secondary = 1,
    Elevated = 2,
    Success = 3,
    Warning = 4,
    Danger = 5,
    Basic = 6,
};

// The border and background alphas of a scheme at rest and while hovered
// or focused, read from the theme when asked.
struct ButtonAlphas {
    theme::ThemeColor color;
    int32_t rest_border, rest_background, active_border, active_background;
};
// False for a value outside 0-6.
bool button_alphas(ButtonStyle style, ButtonAlphas& out);

class Button : public Element {
public:
    // height in dp: 32 gives a small label, 48 a normal one, others large.
    Button(ResourceId id, Element* parent, std::string_view text, ButtonStyle style, int32_t height);
    ~Button() override;

    // Re-colours the own style and the four state styles; a value outside
    // 0-6 is stored and changes nothing.
    void set_style(ButtonStyle style);
    void add_pressed_callback(std::function<void()> callback);
    void set_text(std::string_view text) override;
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "Button"; }

    ButtonStyle get_button_style() const { return button_style; }
    Label* get_label() const { return label; }

protected:
    ButtonStyle button_style;
    int32_t height;
    StateStyles states;
    std::vector<std::function<void()>> pressed_callbacks;
    Label* label = nullptr;

private:
    bool styles_registered = false;
};

}  // namespace zrvui
