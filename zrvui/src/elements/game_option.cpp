/*
 * Implements a full-width menu entry with a title label and one replaceable action. The
 * constructor sets the resting look, fills the state styles and attaches them; process_event then
 * switches those states by name as events arrive. Gaining focus queues an update, and the Update
 * case animates the focus style from there.
 */
#include "zrvui/game_option.h"

#include "zrvui/label.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t game_option_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);

}  // namespace

GameOption::GameOption(ResourceId id, Element* parent, std::string_view title, std::function<void()> callback,
                       GameOptionsMenuLayout layout)
    : Element(id, parent, game_option_events, "button", false),
      title(title),
      callback(std::move(callback)) {
    set_opacity(1);
    set_cursor(Cursor::Pointer);
    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    // The layout only decides where the title sits in the row, as the entry itself takes the full
    // width below.
    switch (layout) {
    case GameOptionsMenuLayout::Left: set_justify_content(JustifyContent::FlexStart); break;
    case GameOptionsMenuLayout::Center: set_justify_content(JustifyContent::Center); break;
    case GameOptionsMenuLayout::Right: set_justify_content(JustifyContent::FlexEnd); break;
    }
    set_height_auto();

    states.disabled.set_tab_index_none();
    states.disabled.set_cursor(Cursor::None);

    // Reads the member, not the parameter of the same name. The label is kept because set_title
    // writes to it later.
    title_label = get_current_context().create_element<Label>(this, this->title, LabelStyle::Title);

    set_width(100, Unit::Percent);
    set_padding(16, Unit::Dp);
    set_border_radius(theme::border_radius_sm(), Unit::Dp);
    set_background_color(ThemeColor::Transparent);
    set_color(ThemeColor::TextDim);

    states.hover.set_background_color(ThemeColor::Elevated);
    states.hover.set_color(ThemeColor::TextActive);
    states.focus.set_background_color(ThemeColor::Elevated);
    states.focus.set_color(ThemeColor::TextActive);
    states.disabled.set_opacity(0.5f);
    states.disabled.set_background_color(ThemeColor::Transparent);
    // Hover and disabled can hold at once; this combined style repeats the disabled look, so
    // pointing at a disabled entry does not light it up.
    states.hover_disabled.set_opacity(0.5f);
    states.hover_disabled.set_background_color(ThemeColor::Transparent);

    states.add_to(*this);
}

GameOption::~GameOption() = default;

void GameOption::set_title(std::string_view text) {
    title = text;
    title_label->set_text(title);
}

// Replaces the previous action instead of adding to it; an empty function makes the entry ignore
// clicks again.
void GameOption::set_callback(std::function<void()> action) { callback = std::move(action); }

void GameOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        // An entry whose action is not set yet ignores the click.
        if (is_enabled() && callback) callback();
        break;
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.variant).active;
        set_style_enabled("focus", active);
        // Starts the pulse. Losing focus queues nothing here.
        if (active) queue_update();
        break;
    }
    case EventType::Hover: show_hover(*this, event); break;
    case EventType::Enable: show_enabled(*this, event); break;
    case EventType::Update: pulse_focus(*this, states.focus); break;
    default: break;
    }
}

}  // namespace zrvui
