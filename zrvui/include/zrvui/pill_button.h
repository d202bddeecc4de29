#pragma once
// A capsule button with an SVG icon, a text or both, in one of the text
// buttons' colour schemes: only its border and fill take the scheme colour,
// its text and icon stay grey until hovered or focused.
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/button.h"

namespace zrvui {

class Label;
class Svg;

class PillButton : public Element {
public:
    // height in dp (callers use 20, 32, 48, 56 and 72); an empty text gives
    // no label and an empty source no icon.
    PillButton(ResourceId id, Element* parent, std::string_view text, std::string_view svg_source, ButtonStyle style,
               int32_t height);
    ~PillButton() override;

    void add_pressed_callback(std::function<void()> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "PillButton"; }

    Svg* get_icon() const { return icon; }
    Label* get_label() const { return label; }

protected:
    void set_icon_color(theme::ThemeColor color);

    ButtonStyle button_style;
    int32_t height;
    StateStyles states;
    std::vector<std::function<void()>> pressed_callbacks;
    Svg* icon = nullptr;
    Label* label = nullptr;
};

}  // namespace zrvui
