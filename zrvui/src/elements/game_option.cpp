#include "zrvui/game_option.h"

#include "zrvui/label.h"
#include "zrvui/sdl_glue.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t game_option_events =
    event_bit(EventType::Click) | event_bit(EventType::Focus) | event_bit(EventType::Hover) | event_bit(EventType::Enable);
constexpr uint32_t pulse_period_ms = 750;

}  // namespace

GameOption::GameOption(ResourceId id, Element* parent, std::string_view title, std::function<void()> callback,
                       GameOptionsMenuLayout layout)
    : Element(id, parent, game_option_events, "button", false),
      title(title),
      callback(std::move(callback)),
      hover_style(ResourceId{0}),
      focus_style(ResourceId{0}),
      disabled_style(ResourceId{0}),
      hover_disabled_style(ResourceId{0}) {
    set_opacity(1);
    set_cursor(Cursor::Pointer);
    enable_focus();
    set_display(Display::Flex);
    set_position(Position::Relative);
    set_align_items(AlignItems::Center);
    switch (layout) {
    case GameOptionsMenuLayout::Left: set_justify_content(JustifyContent::FlexStart); break;
    case GameOptionsMenuLayout::Center: set_justify_content(JustifyContent::Center); break;
    case GameOptionsMenuLayout::Right: set_justify_content(JustifyContent::FlexEnd); break;
    }
    set_height_auto();

    disabled_style.set_tab_index_none();
    disabled_style.set_cursor(Cursor::None);

    title_label = get_current_context().create_element<Label>(this, this->title, LabelStyle::Title);

    set_width(100, Unit::Percent);
    set_padding(16, Unit::Dp);
    set_border_radius(theme::border_radius_sm(), Unit::Dp);
    set_background_color(ThemeColor::Transparent);
    set_color(ThemeColor::TextDim);

    hover_style.set_background_color(ThemeColor::Elevated);
    hover_style.set_color(ThemeColor::TextActive);
    focus_style.set_background_color(ThemeColor::Elevated);
    focus_style.set_color(ThemeColor::TextActive);
    disabled_style.set_opacity(0.5f);
    disabled_style.set_background_color(ThemeColor::Transparent);
    hover_disabled_style.set_opacity(0.5f);
    hover_disabled_style.set_background_color(ThemeColor::Transparent);

    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");
    add_style(&disabled_style, "disabled");
    add_style(&hover_disabled_style, {"hover", "disabled"});
}

GameOption::~GameOption() = default;

void GameOption::set_title(std::string_view text) {
    title = text;
    title_label->set_text(title);
}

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
        if (active) queue_update();
        break;
    }
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.variant).active && is_enabled()); break;
    case EventType::Enable: {
        const bool active = std::get<EventEnable>(event.variant).active;
        set_style_enabled("disabled", !active);
        set_cursor(active ? Cursor::Pointer : Cursor::None);
        set_focus(active);
        break;
    }
    case EventType::Update:
        if (is_style_enabled("focus")) {
            uint32_t c = get_pulse_color(pulse_period_ms);
            focus_style.set_color(Color{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)});
            apply_styles();
            queue_update();
        }
        break;
    default: break;
    }
}

}  // namespace zrvui
