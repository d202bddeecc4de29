#pragma once
// A round button showing one SVG icon in one of the text buttons' colour
// schemes, with a pulsing focus ring and callbacks run when it is pressed.
#include <functional>
#include <string_view>
#include <vector>

#include "zrvui/button.h"

namespace zrvui {

class Svg;

class IconButton : public Element {
public:
    // size in dp (outer); the icon is 16 dp at 20, 24 at 32, 40 at 72 and
    // 32 at any other size.
    IconButton(ResourceId id, Element* parent, std::string_view icon_source, ButtonStyle style, int32_t size);
    ~IconButton() override;

    void add_pressed_callback(std::function<void()> callback);
    void process_event(const Event& event) override;
    std::string_view get_type_name() override { return "IconButton"; }

    Svg* get_icon() const { return icon; }

protected:
    ButtonStyle button_style;
    int32_t size;
    StateStyles states;
    std::vector<std::function<void()>> pressed_callbacks;
    Svg* icon = nullptr;

private:
    void apply_scheme();
};

}  // namespace zrvui
