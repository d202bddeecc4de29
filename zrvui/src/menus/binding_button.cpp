/*
 * Draws a button that shows one binding, as glyph text or as a question mark icon, and covers it
 * with a pulsing dot and ring while recording. A click runs the pressed callbacks and flips the
 * recording state. No timer drives the animation: an Update event does one step and queues the
 * next for as long as recording or the focus style is on.
 */
#include <chrono>
#include "zrvui/menus/binding_button.h"

#include <cmath>

#include "zrvui/sdl_glue.h"
#include "zrvui/svg.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t button_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                   event_bit(EventType::Hover) | event_bit(EventType::Enable);

// What the input layer names a binding it cannot name.
constexpr std::string_view unknown_binding = "UNKNOWN";

// Puts the top left corner at the middle of the containing block, then pulls the element back by
// half its own size. A 32 dp icon in a 100 dp wide block starts at 50, moves by -16 and spans 34
// to 66.
void centre(Style& style) {
    style.set_position(Position::Absolute);
    style.set_top(50, Unit::Percent);
    style.set_left(50, Unit::Percent);
    style.set_translate(-50, -50, Unit::Percent);
}

}  // namespace

float record_dot_scale(int64_t t) {
    return float(0.85 + 0.075 * std::sin(2 * 3.14159 * double(t) / 1500.0));
}

BindingButton::BindingButton(ResourceId id, Element* parent, std::string_view text)
    : Element(id, parent, button_events, "button", false) {
    const float w = theme::border_width();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex(1, 1, 100, Unit::Percent);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_width(100, Unit::Percent);
    set_height(56 - 2 * w, Unit::Dp);
    set_padding(8, Unit::Dp);
    set_border_width(w, Unit::Dp);
    set_border_radius(theme::border_radius_sm(), Unit::Dp);
    set_border_color(ThemeColor::ElevatedSoft);
    set_background_color(ThemeColor::ElevatedSoft);
    set_color(ThemeColor::TextDim);
    set_cursor(Cursor::Pointer);
    enable_focus();

    hover_style.set_border_color(ThemeColor::ElevatedBorder);
    hover_style.set_background_color(ThemeColor::Elevated);
    hover_style.set_color(ThemeColor::Text);
    focus_style.set_border_color(ThemeColor::ElevatedBorderHard);
    focus_style.set_background_color(ThemeColor::Elevated);
    focus_style.set_color(ThemeColor::TextActive);
    disabled_style.set_color(ThemeColor::TextDim);
    disabled_style.set_opacity(0.5f);
    disabled_style.set_cursor(Cursor::None);
    // The styles go in by address and Update later recolours focus_style in place, so they have to
    // live as long as the button.
    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");

    ContextId context = get_current_context();
    glyph = context.create_element<Element>(this, 0u, std::string("div"), true);
    centre(*glyph);
    glyph->set_font_family("promptfont");
    glyph->set_font_size(32, Unit::Dp);
    glyph->set_font_style(FontStyle::Normal);
    glyph->set_font_weight(400);
    glyph->set_line_height(32, Unit::Dp);
    glyph->set_opacity(1);

    question_icon = context.create_element<Svg>(this, "icons/Question.svg");
    centre(*question_icon);
    question_icon->set_width(32, Unit::Dp);
    question_icon->set_height(32, Unit::Dp);

    indicator = context.create_element<Element>(this, 0u, std::string("div"), false);
    indicator->set_display(Display::Flex);
    indicator->set_position(Position::Absolute);
    indicator->set_inset(0, Unit::Dp);
    indicator->set_align_items(AlignItems::Center);
    indicator->set_justify_content(JustifyContent::Center);
    indicator->set_opacity(0);

    indicator_dot = context.create_element<Element>(indicator, 0u, std::string("div"), false);
    indicator_dot->set_width(24, Unit::Dp);
    indicator_dot->set_height(24, Unit::Dp);
    indicator_dot->set_border_radius(12, Unit::Dp);
    indicator_dot->set_background_color(ThemeColor::Danger);

    indicator_ring = context.create_element<Element>(indicator, 0u, std::string("div"), false);
    // Absolute placement takes the ring out of the indicator's flex row, so it lies around the dot
    // and not beside it.
    centre(*indicator_ring);
    indicator_ring->set_width(36, Unit::Dp);
    indicator_ring->set_height(36, Unit::Dp);

    ring_icon = context.create_element<Svg>(indicator_ring, "icons/RecordBorder.svg");
    ring_icon->set_width(36, Unit::Dp);
    ring_icon->set_height(36, Unit::Dp);
    ring_icon->set_image_color(ThemeColor::Danger);

    // Has to come after glyph and question_icon are created, as it writes to both.
    set_binding_text(text);
}

BindingButton::~BindingButton() = default;

void BindingButton::add_pressed_callback(std::function<void()> callback) {
    pressed_callbacks.push_back(std::move(callback));
}

// Only the exact text "UNKNOWN" brings up the question mark; an empty text still goes to the
// glyph. This switches display and leaves opacity to set_recording(), so a new text set during
// recording stays out of sight until recording ends.
void BindingButton::set_binding_text(std::string_view text) {
    binding_text = std::string(text);
    if (text == unknown_binding) {
        glyph->set_text("");
        glyph->set_display(Display::None);
        question_icon->set_display(Display::Block);
    } else {
        glyph->set_text(text);
        glyph->set_display(Display::Block);
        question_icon->set_display(Display::None);
    }
}

// Fades both faces, whichever is displayed. Starting queues the first Update; stopping needs no
// call, because the handler then finds recording false and does not queue again for it.
void BindingButton::set_recording(bool on) {
    recording = on;
    glyph->set_opacity(on ? 0.0f : 1.0f);
    question_icon->set_opacity(on ? 0.0f : 1.0f);
    indicator->set_opacity(on ? 1.0f : 0.0f);
    if (on) queue_update();
}

void BindingButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (!is_enabled()) break;
        // The callbacks run before the flip and see the old state. A set_recording(true) made
        // inside one is turned back to false by the next line.
        run_callbacks(pressed_callbacks);
        set_recording(!recording);
        break;
    case EventType::Focus: {
        const bool gained = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", gained);
        if (gained) queue_update();
        break;
    }
    case EventType::Hover:
        set_style_enabled("hover", std::get<EventHover>(event.variant).active && is_enabled());
        break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.variant).active;
        set_style_enabled("disabled", !active);
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focus(active);
        break;
    }
    case EventType::Update:
        if (recording) {
            queue_update();
            const float s = record_dot_scale(
                std::chrono::duration_cast<std::chrono::milliseconds>(ui_time_since_start()).count());
            indicator_dot->set_scale(s, s);
        }
        // The pulse edits the registered focus style, and apply_styles() carries the new colours
        // to the element. Once focus is lost the block is skipped, and the loop ends unless
        // recording keeps it going.
        if (is_style_enabled("focus")) {
            const Color c = focus_pulse_color();
            focus_style.set_color(c);
            focus_style.set_border_color(c);
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

}  // namespace zrvui
