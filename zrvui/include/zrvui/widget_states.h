#pragma once
// What the interactive widgets share: their four state styles, the hover
// and enable reactions, the focus pulse and running callbacks in order.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "zrvui/element.h"

namespace zrvui {

// Looks that apply under "hover", "focus", "disabled", and "hover" and
// "disabled" together (which then wins over the disabled one).
struct StateStyles {
    Style hover{ResourceId{0}};
    Style focus{ResourceId{0}};
    Style disabled{ResourceId{0}};
    Style hover_disabled{ResourceId{0}};

    // Registers the four, in that order, as element's state styles.
    void add_to(Element& element);
    // The grey buttons' text: Text while hovered or focused; dim, half
    // transparent and without the pointer while disabled.
    void set_grey_text_looks();
};

// The grey buttons' own box: inner height in dp (also its least and most),
// the theme's border width in a transparent border, the radius, the pointer,
// dim text, tab index auto and full opacity.
void set_grey_button_box(Element& element, float inner, float radius);

// "hover" on while the pointer is over an enabled element; the result.
bool show_hover(Element& element, const Event& event);
// "disabled" while not enabled, with no cursor and no engine focus; the
// event's flag.
bool show_enabled(Element& element, const Event& event);

// The focus pulse of period 750 ms.
Color focus_pulse_color();
// On an Update while "focus" is enabled: the focus look takes the pulse
// colour, the styles are applied again and another update is queued.
void pulse_focus(Element& element, Style& focus_look);

// A value from a mod or a file as an integer, truncated toward zero;
// beyond the integer's range it saturates and NaN gives 0.
template <typename Int>
Int saturated_integer(double value) {
    static_assert(std::is_signed_v<Int>);
    if (std::isnan(value)) return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^bits: the first value past the range, exact as a double.
    constexpr double past = -2.0 * low;
    if (value <= low) return std::numeric_limits<Int>::min();
    if (value >= past) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// Runs callbacks in the order they were added. A callback may add further
// ones, which run in the same pass; empty slots are skipped.
template <typename... Args>
void run_callbacks(const std::vector<std::function<void(Args...)>>& callbacks, Args... args) {
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i]) callbacks[i](args...);
}

}  // namespace zrvui
