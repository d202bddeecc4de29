#include <utility>

#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/button.h"
#include "zrvui/image.h"
#include "zrvui/label.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/theme.h"
#include "zrvui/ui_driver.h"
#include "zrvui/widget_states.h"

namespace zrvui {

namespace {

using theme::ThemeColor;

constexpr uint32_t option_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                   event_bit(EventType::Hover) | event_bit(EventType::Update);

Element* div(Element* parent) {
    return get_current_context().create_element<Element>(parent, 0u, std::string("div"), false);
}

void close_chooser() {
    if (LauncherMenu* launcher = get_launcher_menu()) launcher->close_game_mode_menu();
}

}  // namespace

// ---- One row ----

GameModeOption::GameModeOption(ResourceId id, Element* parent, std::function<void(const std::string&)> on_choose,
                               std::string mode_id, const std::string& title, const std::string& texture_name)
    : Element(id, parent, option_events, "div", false), mode_id(std::move(mode_id)), on_choose(std::move(on_choose)) {
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    set_height(136, Unit::Dp);
    set_padding(8, Unit::Dp);
    set_border_left_width(2, Unit::Dp);
    set_border_color(ThemeColor::Transparent);
    set_background_color(ThemeColor::Transparent);
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);
    set_focus(true);
    set_tab_index_auto();

    hover_style.set_background_color(ThemeColor::Elevated);
    focus_style.set_color(ThemeColor::SecondaryA80);
    add_style(&hover_style, "hover");
    add_style(&focus_style, "focus");

    ContextId context = get_current_context();
    thumbnail_image = context.create_element<Image>(this, texture_name);
    thumbnail_image->set_width(120, Unit::Dp);
    thumbnail_image->set_height(120, Unit::Dp);
    thumbnail_image->set_min_width(120, Unit::Dp);
    thumbnail_image->set_min_height(120, Unit::Dp);

    text_container = div(this);
    text_container->set_display(Display::Flex);
    text_container->set_flex_direction(FlexDirection::Column);
    text_container->set_justify_content(JustifyContent::Center);
    text_container->set_align_items(AlignItems::FlexStart);
    text_container->set_width_auto();
    text_container->set_margin_left(16, Unit::Dp);
    text_container->set_padding_top(8, Unit::Dp);
    text_container->set_padding_bottom(8, Unit::Dp);
    text_container->set_height(120, Unit::Dp);
    text_container->set_max_height(120, Unit::Dp);
    text_container->set_overflow_y(Overflow::Hidden);

    title_label = context.create_element<Label>(text_container, title, LabelStyle::Normal);
}

GameModeOption::~GameModeOption() = default;

void GameModeOption::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Click:
        if (on_choose) on_choose(mode_id);
        break;
    case EventType::Focus:
        set_style_enabled("focus", std::get<EventFocus>(event.variant).active);
        scroll_into_view(!scroll_instantly);
        scroll_instantly = false;
        queue_update();
        break;
    case EventType::Hover: set_style_enabled("hover", std::get<EventHover>(event.variant).active); break;
    case EventType::Update: pulse_focus(*this, focus_style); break;
    default: break;
    }
}

// ---- The chooser ----

GameModeMenu::GameModeMenu(ResourceId id, Element* parent)
    : Element(id, parent, event_bit(EventType::MenuAction), "div", false) {
    set_display(Display::Flex);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::Center);
    set_position(Position::Absolute);
    set_left(0, Unit::Dp);
    set_top(0, Unit::Dp);
    set_height(100, Unit::Percent);
    set_width(100, Unit::Percent);
    set_background_color(ThemeColor::ModalOverlay);

    ContextId context = get_current_context();
    content_container = div(this);
    content_container->set_position(Position::Relative);
    content_container->set_height_auto();
    content_container->set_width(100, Unit::Percent);
    content_container->set_max_width(1376, Unit::Dp);
    content_container->set_as_navigation_container(NavigationType::Vertical);

    Element* header = div(content_container);
    header->set_display(Display::Flex);
    header->set_align_items(AlignItems::Center);
    header->set_justify_content(JustifyContent::Center);
    header->set_height(112, Unit::Dp);
    header->set_width(100, Unit::Percent);
    header->set_gap(16, Unit::Dp);
    context.create_element<Label>(header, "Select Game Mode", LabelStyle::Large);

    Element* scroll = div(content_container);
    scroll->set_position(Position::Relative);
    scroll->set_height_auto();
    scroll->set_max_height(612, Unit::Dp);
    scroll->set_width(100, Unit::Percent);
    scroll->set_overflow_y(Overflow::Scroll);

    options_container = div(scroll);
    options_container->set_position(Position::Relative);
    options_container->set_height_auto();
    options_container->set_width(100, Unit::Percent);
    options_container->set_as_navigation_container(NavigationType::Vertical);

    Element* footer = div(content_container);
    footer->set_display(Display::Flex);
    footer->set_justify_content(JustifyContent::SpaceBetween);
    footer->set_align_items(AlignItems::Center);
    footer->set_height(112, Unit::Dp);
    footer->set_width(100, Unit::Percent);
    footer->set_as_navigation_container(NavigationType::Horizontal);

    Element* group = div(footer);
    group->set_flex(1, 1);
    group->set_flex_basis_auto();
    group->set_display(Display::Flex);
    group->set_flex_direction(FlexDirection::Row);
    group->set_justify_content(JustifyContent::FlexStart);
    group->set_align_items(AlignItems::Center);

    Button* back = context.create_element<Button>(group, "Go back", ButtonStyle::Basic, 48);
    back->set_width_auto();
    back->set_white_space(WhiteSpace::Nowrap);
    back->add_pressed_callback(close_chooser);
}

GameModeMenu::~GameModeMenu() { release_thumbnails(); }

void GameModeMenu::open_for_game(const std::string& game, const std::string& name, ThumbnailView picture) {
    game_id = game;
    display_name = name;
    thumbnail = picture;
    show();
    options_container->clear_children();
    options.clear();
    rebuild_pending = true;
    queue_update();
}

void GameModeMenu::release_thumbnails() {
    for (const std::string& name : loaded_thumbnails) release_image(name);
    loaded_thumbnails.clear();
}

void GameModeMenu::make_options() {
    release_thumbnails();
    auto choose = [this](const std::string& mode_id) {
        selected_mode_id = mode_id;
        close_chooser();
        zrv::start_game(game_id, selected_mode_id);
        hide_all_contexts();
    };
    selected_mode_id.clear();
    const std::string latest = zrv::mods::get_latest_game_mode_id();
    ContextId context = get_current_context();

    const std::string game_texture = generate_thumbnail_src_for_game(game_id);
    if (!thumbnail.empty()) {
        queue_image_from_bytes_file(game_texture, std::vector<uint8_t>(thumbnail.begin(), thumbnail.end()));
        loaded_thumbnails.insert(game_texture);
    }
    options.push_back(context.create_element<GameModeOption>(options_container, choose, "", display_name, game_texture));

    bool found_latest = false;
    for (const zrv::mods::ModDetails& mod : zrv::mods::get_all_mod_details(get_game_mod_id())) {
        if (!mod.custom_gamemode ||
            !(zrv::mods::is_mod_enabled(mod.mod_id) || zrv::mods::is_mod_auto_enabled(mod.mod_id)))
            continue;
        const std::string texture = generate_thumbnail_src_for_mod(mod);
        const std::vector<char> bytes = zrv::mods::get_mod_thumbnail(mod.mod_id);
        if (!bytes.empty()) {
            queue_image_from_bytes_file(texture, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            loaded_thumbnails.insert(texture);
        }
        GameModeOption* row =
            context.create_element<GameModeOption>(options_container, choose, mod.mod_id, mod.display_name, texture);
        options.push_back(row);
        if (mod.mod_id == latest) {
            row->scroll_instantly = true;
            row->focus();
            found_latest = true;
        }
    }
    if (found_latest && !latest.empty()) {
        selected_mode_id = latest;
    } else {
        options.front()->scroll_instantly = true;
        options.front()->focus();
    }
}

void GameModeMenu::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        if (rebuild_pending) {
            make_options();
            rebuild_pending = false;
            scroll_countdown = 2;
            queue_update();
        } else if (scroll_countdown != 0) {
            if (--scroll_countdown == 0) {
                for (GameModeOption* row : options) {
                    if (row->mode_id == selected_mode_id) {
                        row->scroll_into_view(false);
                        break;
                    }
                }
            } else {
                queue_update();
            }
        }
        break;
    case EventType::MenuAction: {
        const MenuAction action = std::get<EventMenuAction>(event.variant).action;
        if (action == MenuAction::Back || action == MenuAction::Toggle) close_chooser();
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
