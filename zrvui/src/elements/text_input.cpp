/*
 * A text field built on the "input" tag. Code fills it through set_text, which stores the string
 * and writes the "value" attribute; typed text arrives as a Text event, which stores the string
 * and hands a copy to the text callbacks. Focus events go to the single focus callback and then
 * switch the "focus" style.
 */
#include "zrvui/text_input.h"

#include "zrvui/widget_states.h"

namespace zrvui {

namespace {
constexpr uint32_t text_input_events = event_bit(EventType::Focus) | event_bit(EventType::Text);
}  // namespace

TextInput::TextInput(ResourceId id, Element* parent, bool text_visible)
    : Element(id, parent, text_input_events, "input", false) {
    using theme::ThemeColor;
    if (!text_visible) set_attribute("type", "password");

    const float w = theme::border_width();
    set_min_width(60, Unit::Dp);
    set_border_color(ThemeColor::TextA50);
    set_border_width(w, Unit::Dp);
    // Border and padding together take 8 dp: a border of 1.1 leaves a padding of 6.9.
    set_padding(8 - w, Unit::Dp);
    set_border_radius(theme::border_radius_sm(), Unit::Dp);
    set_focus(true);
    set_nav_auto(NavDirection::Up);
    set_nav_auto(NavDirection::Down);
    set_tab_index_auto();

    focus_style.set_border_color(ThemeColor::Primary);
    add_style(&focus_style, "focus");
}

TextInput::~TextInput() = default;

// Runs no text callback itself; those run from the Text event.
void TextInput::set_text(std::string_view new_text) {
    text = new_text;
    set_attribute("value", text);
}

void TextInput::add_text_changed_callback(std::function<void(const std::string&)> callback) {
    text_changed_callbacks.push_back(std::move(callback));
}

// Replaces the callback set before, while text callbacks add up. An empty function turns it off.
void TextInput::set_focus_callback(std::function<void(bool)> callback) { focus_callback = std::move(callback); }

void TextInput::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        if (focus_callback) focus_callback(active);
        set_style_enabled("focus", active);
        break;
    }
    case EventType::Text: {
        text = std::get<EventText>(event.variant).text;
        // A copy: a callback may set the text meanwhile.
        const std::string reported = text;
        run_callbacks<const std::string&>(text_changed_callbacks, reported);
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
