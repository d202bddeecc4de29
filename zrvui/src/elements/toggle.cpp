/*
 * An on/off switch whose round knob slides between two ends, and a variant with an icon at either
 * end. A Toggle has three layers that carry state styles, the element itself, pseudo_border and
 * floater, and set_part_state switches a state on all three together. Clicks and set_checked go
 * through set_checked_internal, which stores the value and either places the knob at once or
 * starts a slide. Update events then run animate_step, which asks for further updates until the
 * knob reaches target_left.
 */
#include "zrvui/toggle.h"

#include <cmath>

#include "zrvui/focus_border.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/svg.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

// Update is missing although process_event handles it: the slide asks for it through queue_update.
constexpr uint32_t toggle_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

// The knob's most travel in a second.
constexpr float floater_speed = 740;

struct SizeEntry {
    float width, height, floater_width, floater_height, inset;
};
constexpr SizeEntry sizes[] = {
    {64, 36, 24, 24, 6},   // Normal
    {144, 72, 56, 56, 8},  // Large
};
// The rows of sizes stand in the order Normal, Large; whatever is not Large gets the Normal row.
const SizeEntry& size_entry(ToggleSize size) { return sizes[size == ToggleSize::Large ? 1 : 0]; }

int64_t now_ns() { return ui_time_since_start().count(); }

}  // namespace

// The styles are attached by address while still empty, and apply_colors fills the same objects
// afterwards, so they must live as long as the element uses them. The paired ones apply when both
// states are on.
void Toggle::PartStyles::add_to(Element& element) {
    element.add_style(&hover, "hover");
    element.add_style(&focus, "focus");
    element.add_style(&disabled, "disabled");
    element.add_style(&checked, "checked");
    element.add_style(&checked_hover, {"checked", "hover"});
    element.add_style(&checked_focus, {"checked", "focus"});
    element.add_style(&checked_disabled, {"checked", "disabled"});
}

Toggle::Toggle(ResourceId id, Element* parent, ToggleSize size)
    : Element(id, parent, toggle_events, "button", false), size(size) {
    const SizeEntry& e = size_entry(size);
    const float w = theme::border_width();

    enable_focus();
    set_position(Position::Relative);
    set_width(e.width, Unit::Dp);
    set_height(e.height, Unit::Dp);
    set_border_radius(e.height * 0.5f, Unit::Dp);
    set_opacity(0.9f);
    set_cursor(Cursor::Pointer);
    set_background_color(ThemeColor::Transparent);
    toggle_styles.add_to(*this);

    ContextId context = get_current_context();
    focus_border = context.create_element<FocusBorder>(this, false);
    // Lies four border widths outside the toggle's own curve: Normal with a width of 1.1 gets 18 +
    // 4.4 = 22.4.
    focus_border->set_border_radius(e.height * 0.5f + 4 * w, Unit::Dp);

    pseudo_border = context.create_element<PseudoBorder>(this, true, 0.0f, 0.0f);
    // Follows the inner edge of the border: (36 - 2.2) / 2 = 16.9 for Normal.
    pseudo_border->set_border_radius((e.height - 2 * w) * 0.5f, Unit::Dp);
    pseudo_border_styles.add_to(*pseudo_border);

    floater = context.create_element<Element>(this, 0u, std::string("div"), false);
    floater->set_position(Position::Absolute);
    floater->set_top(50, Unit::Percent);
    // Moves the knob up by half its own height, which with the top at 50% centres it for either
    // size.
    floater->set_translate(0, -50, Unit::Percent);
    floater->set_width(e.floater_width, Unit::Dp);
    floater->set_height(e.floater_height, Unit::Dp);
    floater->set_border_radius(e.floater_height * 0.5f, Unit::Dp);
    floater_styles.add_to(*floater);

    // During construction this is Toggle's own get_unchecked_colors, even when an IconToggle is
    // being built; IconToggle applies its colours again for that reason.
    apply_colors(get_unchecked_colors(), false);
    apply_colors(get_checked_colors(), true);
    // Forced, because the value may equal the current one, and the early return would then leave
    // the knob unplaced.
    set_checked_internal(false, false, true, false);
}

Toggle::~Toggle() = default;

ToggleColors Toggle::get_unchecked_colors() {
    return {ThemeColor::BW50, ThemeColor::WhiteA5, ThemeColor::TextDim, ThemeColor::TextDim};
}

ToggleColors Toggle::get_checked_colors() {
    return {ThemeColor::Primary, ThemeColor::PrimaryA30, ThemeColor::Primary, ThemeColor::PrimaryD};
}

// With on false the base colours go into the elements' own styles and the states into hover, focus
// and disabled; with on true the same colours go into the "checked" styles and their pairs. The
// disabled looks use alpha 128, about half.
void Toggle::apply_colors(const ToggleColors& c, bool on) {
    Style& toggle_base = on ? toggle_styles.checked : static_cast<Style&>(*this);
    Style& border_base = on ? pseudo_border_styles.checked : static_cast<Style&>(*pseudo_border);
    Style& floater_base = on ? floater_styles.checked : static_cast<Style&>(*floater);
    Style& toggle_hover = on ? toggle_styles.checked_hover : toggle_styles.hover;
    Style& toggle_focus = on ? toggle_styles.checked_focus : toggle_styles.focus;
    Style& toggle_disabled = on ? toggle_styles.checked_disabled : toggle_styles.disabled;
    Style& border_hover = on ? pseudo_border_styles.checked_hover : pseudo_border_styles.hover;
    Style& border_focus = on ? pseudo_border_styles.checked_focus : pseudo_border_styles.focus;
    Style& border_disabled = on ? pseudo_border_styles.checked_disabled : pseudo_border_styles.disabled;
    Style& floater_disabled = on ? floater_styles.checked_disabled : floater_styles.disabled;

    toggle_base.set_border_color(c.border);
    floater_base.set_background_color(c.floater);
    border_base.set_border_color(c.border);

    toggle_hover.set_border_color(c.border);
    border_hover.set_border_color(c.border);
    toggle_hover.set_background_color(c.hover_background);

    toggle_focus.set_border_color(c.border);
    border_focus.set_border_color(c.border);
    toggle_focus.set_background_color(c.hover_background);

    toggle_disabled.set_border_color(c.border, 128);
    border_disabled.set_border_color(c.border, 128);
    floater_disabled.set_background_color(c.disabled_floater, 128);

    // What just reached the engine through the own styles may be under an
    // active state style.
    if (!on) {
        apply_styles();
        pseudo_border->apply_styles();
        floater->apply_styles();
    }
}

// The knob's left edge in dp. Normal gives 6 when off and 64 - 24 - 6 = 34 when on; Large gives 8
// and 144 - 56 - 8 = 80.
float Toggle::target_left() const {
    const SizeEntry& e = size_entry(size);
    return checked ? e.width - e.floater_width - e.inset : e.inset;
}

void Toggle::set_part_state(std::string_view state, bool enable) {
    set_style_enabled(state, enable);
    pseudo_border->set_style_enabled(state, enable);
    floater->set_style_enabled(state, enable);
}

// Jumps straight to the new position and runs no checked callbacks; a click does both the slide
// and the callbacks.
void Toggle::set_checked(bool value) { set_checked_internal(value, false, false, false); }

void Toggle::set_checked_internal(bool value, bool animate, bool force, bool notify) {
    if (checked == value && !force) return;
    checked = value;
    if (animate) {
        // Restarts the clock, so the first step does not count the idle time since the last slide
        // as travel.
        last_update_time = now_ns();
        queue_update();
    } else {
        floater_left = target_left();
    }
    floater->set_left(floater_left, Unit::Dp);
    if (notify) run_callbacks(checked_callbacks, value);
    set_part_state("checked", value);
}

void Toggle::add_checked_callback(std::function<void(bool)> callback) { checked_callbacks.push_back(std::move(callback)); }

// Moves the knob towards its target by at most floater_speed times the elapsed time. At 16 ms a
// step the limit is 11.84 dp, so a Normal knob goes from 6 to 17.84, 29.68 and then 34. A click in
// mid-slide turns it round from where it is.
void Toggle::animate_step() {
    const int64_t now = now_ns();
    float dt = static_cast<float>(now - last_update_time) / 1e9f;
    last_update_time = now;
    // A negative time would turn the limit round and push the knob away from its target.
    if (dt < 0) dt = 0;
    const float target = target_left();
    float delta = target - floater_left;
    if (floater_left > target) delta = std::max(delta, -floater_speed * dt);
    else delta = std::min(delta, floater_speed * dt);
    floater_left += delta;
    // Settles exactly on the target and returns without queue_update, which ends the chain of
    // updates.
    if (std::fabs(target - floater_left) < 0.0001f) {
        floater_left = target;
        floater->set_left(target, Unit::Dp);
        return;
    }
    floater->set_left(floater_left, Unit::Dp);
    queue_update();
}

void Toggle::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (is_enabled()) set_checked_internal(!checked, true, false, true);
        break;
    case EventType::Focus:
        set_part_state("focus", std::get<EventFocus>(event.variant).active);
        // With the knob at rest this update moves nothing: the distance is 0 and animate_step
        // stops after one step.
        queue_update();
        break;
    // A disabled toggle shows no hover, but the pointer leaving still clears the state.
    case EventType::Hover: set_part_state("hover", std::get<EventHover>(event.variant).active && is_enabled()); break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.variant).active;
        set_part_state("disabled", !active);
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focus(active);
        break;
    }
    case EventType::Update: animate_step(); break;
    default: break;
    }
}

IconToggle::IconToggle(ResourceId id, Element* parent, std::string_view first_icon_source,
                       std::string_view second_icon_source, ToggleSize size)
    : Toggle(id, parent, size) {
    // The base constructor used Toggle's unchecked colours; this overwrites them in the same
    // styles.
    apply_colors(get_unchecked_colors(), false);
    const SizeEntry& e = size_entry(size);
    ContextId context = get_current_context();
    first_icon = context.create_element<Svg>(this, first_icon_source);
    second_icon = context.create_element<Svg>(this, second_icon_source);
    // The icon fits inside the knob with the inset on both sides: 24 - 12 = 12 for Normal, 56 - 16
    // = 40 for Large.
    const float side = e.floater_height - 2 * e.inset;
    for (Svg* icon : {first_icon, second_icon}) {
        icon->set_position(Position::Absolute);
        icon->set_width(side, Unit::Dp);
        icon->set_height(side, Unit::Dp);
        icon->set_top(50, Unit::Percent);
        icon->set_translate(0, -50, Unit::Percent);
        icon->set_image_color(ThemeColor::White);
        // Lets clicks on an icon reach the toggle beneath it.
        icon->set_pointer_events(PointerEvents::None);
    }
    // Puts the icon's centre on the knob's resting centre: for Normal 12 + 6 = 18, the same as 6 +
    // 12. The second icon mirrors this at the right.
    first_icon->set_left(2 * e.inset, Unit::Dp);
    second_icon->set_right(2 * e.inset, Unit::Dp);
}

IconToggle::~IconToggle() = default;

ToggleColors IconToggle::get_unchecked_colors() {
    return {ThemeColor::Secondary, ThemeColor::SecondaryA30, ThemeColor::Secondary, ThemeColor::SecondaryD};
}

void IconToggle::set_checked_internal(bool value, bool animate, bool force, bool notify) {
    // Compared before the base call, which overwrites checked.
    const bool changed = checked != value;
    Toggle::set_checked_internal(value, animate, force, notify);
    if (!force && !changed) return;
    first_icon->set_opacity(value ? 0.5f : 1.0f);
    second_icon->set_opacity(value ? 1.0f : 0.5f);
}

}  // namespace zrvui
