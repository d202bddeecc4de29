/*
 * Draws a slider from a label and three nested clickables and turns pointer, arrow key and program
 * input into one number. Clicks and drags go through set_value_from_pointer, left and right
 * through step, and code through set_value; these routes meet in set_value_internal, which stores
 * the value, moves the circle and rewrites the label. The first two also notify the change
 * callbacks, while set_value stays silent. Focus starts a colour pulse on the circle that keeps
 * going by queueing one update after another.
 */
#include "zrvui/slider.h"

#include <cstdio>

#include "zrvui/clickable.h"
#include "zrvui/label.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t slider_events = event_bit(EventType::Focus) | event_bit(EventType::Enable) |
                                   event_bit(EventType::Update) | event_bit(EventType::Navigate);

// Clamped to 0..1; NaN (an empty range or a bar without width) gives 0.
double clamped_ratio(double ratio) {
    // An infinite ratio is not NaN, so it goes on to the next line and ends as 1 or 0 by its sign.
    if (std::isnan(ratio)) return 0;
    return ratio > 1 ? 1 : ratio < 0 ? 0 : ratio;
}

// Visitor that turns the alternatives of ElementValue into a double. std::visit needs the
// monostate overload to compile, although set_input_value returns before using it.
struct AsDouble {
    double operator()(std::monostate) const { return 0; }
    template <typename V>
    double operator()(V v) const { return static_cast<double>(v); }
};

}  // namespace

Slider::Slider(ResourceId id, Element* parent, SliderType type)
    : Element(id, parent, slider_events, "div", false), type(type) {
    ContextId context = get_current_context();
    value_label = context.create_element<Label>(this, "0", LabelStyle::Normal);
    // The nesting matters: the bar fills slider_element and the circle's left offset is a
    // percentage of the bar, so the drawn position and the ratio measured from the pointer refer
    // to the same width.
    slider_element = context.create_element<Clickable>(this, true);
    bar_element = context.create_element<Clickable>(slider_element, true);
    circle_element = context.create_element<Clickable>(bar_element, true);

    set_cursor(Cursor::Pointer);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_text_align(TextAlign::Left);
    set_min_width(120, Unit::Dp);
    enable_focus();
    // Left and right step the value instead of moving focus.
    set_nav_none(NavDirection::Left);
    set_nav_none(NavDirection::Right);

    value_label->set_margin_right(20, Unit::Dp);
    value_label->set_min_width(60, Unit::Dp);
    value_label->set_max_width(60, Unit::Dp);

    slider_element->set_flex(1, 0);
    slider_element->set_flex_basis_auto();

    bar_element->set_width(100, Unit::Percent);
    bar_element->set_height(2, Unit::Dp);
    bar_element->set_margin_top(8, Unit::Dp);
    bar_element->set_background_color(ThemeColor::WhiteA20);

    circle_element->set_position(Position::Relative);
    circle_element->set_width(16, Unit::Dp);
    circle_element->set_height(16, Unit::Dp);
    // Centres the 16 dp circle on the 2 dp bar: (2 - 16) / 2 = -7. The side margins of -8 are half
    // its width, so its middle sits on the left offset.
    circle_element->set_margin_top(-7, Unit::Dp);
    circle_element->set_margin_right(-8, Unit::Dp);
    circle_element->set_margin_left(-8, Unit::Dp);
    circle_element->set_background_color(ThemeColor::TextDim);
    circle_element->set_border_radius(theme::border_radius_sm(), Unit::Dp);
    circle_element->set_cursor(Cursor::Pointer);

    for (Clickable* area : {slider_element, bar_element}) {
        area->add_clicked_callback([this](float x, float) {
            set_value_from_pointer(x);
            focus();
        });
    }
    // A click on the circle only takes focus; dragging it moves the value.
    circle_element->add_clicked_callback([this](float, float) { focus(); });
    for (Clickable* area : {slider_element, bar_element, circle_element}) {
        area->add_dragged_callback([this](float x, float, DragPhase) {
            set_value_from_pointer(x);
            focus();
        });
    }

    // Forced, so that circle and label are drawn even if value already equals 50.
    set_value_internal(50.0, true, false);
}

Slider::~Slider() = default;

void Slider::set_value_from_pointer(float x) {
    // x must be in the same coordinates as get_absolute_left. With left 100, width 200 and x 150
    // the ratio is 0.25, which gives 25 in a range of 0 to 100.
    const double ratio = clamped_ratio((static_cast<double>(x) - slider_element->get_absolute_left()) /
                                       slider_element->get_client_width());
    set_value_internal(min_value + (max_value - min_value) * ratio, false, true);
}

// Does not limit v to the range; only the circle's position is clamped. force skips the check for
// an unchanged value, notify runs the callbacks.
void Slider::set_value_internal(double v, bool force, bool notify) {
    // Snaps to multiples of the step counted from zero, not from min_value: 7.4 with step 5 gives
    // round(1.48) = 1, so 5. A step of 0 leaves v as it is.
    if (step_value != 0) v = saturated_integer<int32_t>(std::round(v / step_value)) * step_value;
    // A stored NaN would never equal the next value, which would defeat the check below.
    if (std::isnan(v)) v = 0;
    if (v == value && !force) return;
    value = v;

    const double ratio = clamped_ratio((v - min_value) / (max_value - min_value));
    circle_element->set_left(static_cast<float>(ratio * 100), Unit::Percent);

    char text[32];
    switch (type) {
    case SliderType::Number: std::snprintf(text, sizeof text, "%.*f", precision, v); break;
    case SliderType::Percent: std::snprintf(text, sizeof text, "%d%%", saturated_integer<int32_t>(v)); break;
    default: std::snprintf(text, sizeof text, "%d", saturated_integer<int32_t>(v)); break;
    }
    value_label->set_text(text);

    if (notify) {
        // Index and copy instead of iterators: a callback may add another one, which can
        // reallocate the vector. Since value is already stored, a callback that sets the same
        // value again returns early and does not recurse.
        for (size_t i = 0; i < value_changed_callbacks.size(); ++i) {
            std::function<void(double)> callback = value_changed_callbacks[i];
            if (callback) callback(v);
        }
    }
}

void Slider::set_value(double v) { set_value_internal(v, false, false); }

void Slider::add_value_changed_callback(std::function<void(double)> callback) {
    value_changed_callbacks.push_back(std::move(callback));
}

void Slider::set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

void Slider::set_input_value(const ElementValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return;
    set_value(std::visit(AsDouble{}, v));
}

// Limits the result before storing it: 98 plus 5 with a maximum of 100 gives 100. At the end of
// the range nothing changes and no callback runs.
void Slider::step(double by) {
    const double sum = value + by;
    double next = sum;
    if (min_value > next) next = min_value;
    if (sum > max_value) next = max_value;
    if (next != value) set_value_internal(next, false, true);
}

void Slider::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Navigate:
        switch (std::get<EventNavigate>(event.variant).direction) {
        case NavDirection::Left: step(-step_value); break;
        case NavDirection::Right: step(step_value); break;
        default: break;
        }
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        circle_element->set_style_enabled("focus", active);
        // Starts the pulse. Losing focus needs no colour change here, because the update still
        // queued finds the style off and restores the normal colour.
        if (active) queue_update();
        if (focus_callback) focus_callback(active);
        break;
    }
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.variant).active;
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focus(active);
        circle_element->set_background_color(active ? ThemeColor::TextDim : ThemeColor::BW25);
        break;
    }
    case EventType::Update:
        // Checked before focus, so a disabled slider stays grey and queues no further update.
        if (!is_enabled()) {
            circle_element->set_background_color(ThemeColor::BW25);
        } else if (circle_element->is_style_enabled("focus")) {
            circle_element->set_background_color(focus_pulse_color());
            queue_update();
        } else {
            circle_element->set_background_color(ThemeColor::TextDim);
        }
        break;
    default: break;
    }
}

}  // namespace zrvui
