#pragma once
// What the interactive widgets share: their four state styles, the hover
// and enable reactions, the focus pulse and running callbacks in order.
#include <functional>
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
};

// "hover" on while the pointer is over an enabled element; the result.
bool show_hover(Element& element, const Event& event);
// "disabled" while not enabled, with no cursor and no engine focus; the
// event's flag.
bool show_enabled(Element& element, const Event& event);

// The focus pulse of period 750 ms.
Color focus_pulse_color();

// Runs callbacks in the order they were added. A callback may add further
// ones, which run in the same pass; empty slots are skipped.
template <typename... Args>
void run_callbacks(const std::vector<std::function<void(Args...)>>& callbacks, Args... args) {
    for (size_t i = 0; i < callbacks.size(); ++i)
        if (callbacks[i]) callbacks[i](args...);
}

}  // namespace zrvui
