/*
 * Builds a focusable button from a label and a focus ring, and colours it by style for rest,
 * hover, focus and disabled. A table ties the style to a theme colour, button_alphas adds the
 * alphas for rest and active use, and set_style writes both to the button's own style and to its
 * state styles. After that, events switch named states on or off, or run the pressed callbacks,
 * without working out colours again.
 */
#include "zrvui/button.h"

#include "zrvui/focus_border.h"
#include "zrvui/label.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

int32_t alpha_of(ThemeColor color) { return theme::get_theme_color(color).a; }

struct Scheme {
    ButtonStyle style;
    ThemeColor color;
    bool tint;
};
// Basic borrows Elevated's colour but is not tinted, so its border and background have alpha 0
// until a state style shows them.
constexpr Scheme schemes[] = {
    {ButtonStyle::Primary, ThemeColor::Primary, true},   {ButtonStyle::Secondary, ThemeColor::Secondary, true},
    {ButtonStyle::Elevated, ThemeColor::Elevated, true}, {ButtonStyle::Success, ThemeColor::Success, true},
    {ButtonStyle::Warning, ThemeColor::Warning, true},   {ButtonStyle::Danger, ThemeColor::Danger, true},
    {ButtonStyle::Basic, ThemeColor::Elevated, false},
};

constexpr uint32_t button_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

}  // namespace

// For a style missing from the table this returns false and leaves out untouched; set_style then
// changes no colours.
bool button_alphas(ButtonStyle style, ButtonAlphas& out) {
    for (const Scheme& s : schemes) {
        if (s.style != style) continue;
        out.color = s.color;
        if (!s.tint) {
            out.rest_border = out.rest_background = 0;
            out.active_border = out.active_background = alpha_of(ThemeColor::Elevated);
        } else if (s.color == ThemeColor::Elevated) {
            out.rest_border = alpha_of(ThemeColor::ElevatedBorder);
            out.rest_background = alpha_of(ThemeColor::ElevatedSoft);
            out.active_border = alpha_of(ThemeColor::ElevatedBorderHard);
            out.active_background = alpha_of(ThemeColor::Elevated);
        } else {
            // The strong colours share fixed alphas, out of 255, instead of reading them from the
            // theme as Elevated does.
            out.rest_border = 204, out.rest_background = 13, out.active_border = 255, out.active_background = 77;
        }
        return true;
    }
    return false;
}

Button::Button(ResourceId id, Element* parent, std::string_view text, ButtonStyle style, int32_t height)
    : Element(id, parent, button_events, "button", false),
      button_style(style),
      height(height) {
    // With a border width of 1, a height of 48 gives a padding of 10 and an inner height of 46. A
    // height other than 32 or 48 starts from 24 and gets a padding of 22.
    const float w = theme::border_width();
    const float padding = (height == 32 || height == 48 ? 12.0f : 24.0f) - 2 * w;
    const float inner = static_cast<float>(height) - 2 * w;

    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex_direction(FlexDirection::Row);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_padding_right(padding, Unit::Dp);
    set_padding_left(padding, Unit::Dp);
    set_width_auto();
    set_height(inner, Unit::Dp);
    set_min_height(inner, Unit::Dp);
    set_max_height(inner, Unit::Dp);
    set_border_width(w, Unit::Dp);
    set_border_radius(theme::border_radius_md(), Unit::Dp);

    ContextId context = get_current_context();
    FocusBorder* ring = context.create_element<FocusBorder>(this, true);
    ring->set_border_radius(4 * w + theme::border_radius_md(), Unit::Dp);

    // Chosen by exact height, as the padding is: 40, for example, falls through to Large.
    const LabelStyle label_style = height == 32 ? LabelStyle::Small : height == 48 ? LabelStyle::Normal : LabelStyle::Large;
    label = context.create_element<Label>(this, text, label_style);

    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);
    set_tab_index_auto();

    states.hover.set_color(ThemeColor::Text);
    states.focus.set_color(ThemeColor::Text);
    states.disabled.set_color(ThemeColor::TextDim, 128);
    states.hover_disabled.set_color(ThemeColor::Text, 128);

    // Comes last because the first successful call also registers the state styles, whose text
    // colours are set just above.
    set_style(button_style);
}

Button::~Button() = default;

// Can be called again at any time to restyle the button; registration happens once, guarded by
// styles_registered, so the states are not added twice.
void Button::set_style(ButtonStyle style) {
    button_style = style;
    ButtonAlphas a;
    if (!button_alphas(style, a)) return;

    set_border_color(a.color, a.rest_border);
    set_background_color(a.color, a.rest_background);
    states.hover.set_border_color(a.color, a.active_border);
    states.hover.set_background_color(a.color, a.active_background);
    states.focus.set_border_color(a.color, a.active_border);
    states.focus.set_background_color(a.color, a.active_background);
    // Disabled states use a quarter of the matching alpha: a resting border of 204 drops to 51.
    states.disabled.set_border_color(a.color, a.rest_border / 4);
    states.disabled.set_background_color(a.color, a.rest_background / 4);
    states.hover_disabled.set_border_color(a.color, a.active_border / 4);
    states.hover_disabled.set_background_color(a.color, a.active_background / 4);

    if (styles_registered) {
        // The own colours just reached the engine: the active states' go
        // over them again.
        apply_styles();
        return;
    }
    styles_registered = true;
    states.add_to(*this);
}

void Button::add_pressed_callback(std::function<void()> callback) { pressed_callbacks.push_back(std::move(callback)); }

void Button::set_text(std::string_view text) { label->set_text(text); }

void Button::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        // is_enabled also looks at the parents' state, so a button inside a disabled container
        // ignores clicks too.
        if (is_enabled()) run_callbacks(pressed_callbacks);
        break;
    // The state follows the event's flag, so losing focus brings the resting colours back through
    // apply_styles.
    case EventType::Focus: set_style_enabled("focus", std::get<EventFocus>(event.variant).active); break;
    case EventType::Hover: show_hover(*this, event); break;
    case EventType::Enable: show_enabled(*this, event); break;
    default: break;
    }
}

}  // namespace zrvui
