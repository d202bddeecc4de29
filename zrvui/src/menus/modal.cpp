/*
 * Builds a dialog that fills its UI context: a background overlay, a bordered frame holding a
 * header and a body, and a bar of input hints along the bottom. One map of menu actions drives
 * both behaviour and hints: process_event looks up the callback to run in it, and
 * update_menu_action_hints turns its labelled entries into the bar. Opening and closing keep the
 * element's display, the context's visibility and is_open in step. While the modal is open, each
 * Update event compares the current input device and profile with those the bar was built for, and
 * rebuilds it when they differ.
 */
#include "zrvui/menus/modal.h"

#include <vector>

#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/document.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_page.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

namespace {

using theme::ThemeColor;
using theme::TypographyPreset;

constexpr uint32_t overlay_events = event_bit(EventType::Click) | event_bit(EventType::Focus) |
                                    event_bit(EventType::Hover) | event_bit(EventType::Enable);

// Fixes the order of the hints in the bar, whatever order the actions were registered in. An
// action missing from this list still runs its callback but gets no hint.
constexpr MenuAction hint_order[] = {MenuAction::Accept, MenuAction::Back,     MenuAction::Toggle,
                                     MenuAction::TabLeft, MenuAction::TabRight, MenuAction::Apply};

// The bindings of the input in the profile that a hint shows, in slot order.
std::vector<zrvinput::InputField> hint_bindings(int32_t profile, zrvinput::GameInput input) {
    std::vector<zrvinput::InputField> bindings;
    // A profile of -1, which get_menu_hint_profile returns when there is nobody to show hints for,
    // ends here with an empty list, as does an index past the last profile.
    if (profile < 0 || profile >= zrvinput::get_profile_count()) return bindings;
    for (int slot = 0; slot < 2; slot++) {
        zrvinput::InputField binding = zrvinput::get_input_binding(profile, input, slot);
        if (binding.input_type == zrvinput::InputType::None) continue;
        // Reserved menu keys are left out, so an input bound to nothing else yields an empty list
        // and its hint is dropped by the caller.
        if (binding.input_type == zrvinput::InputType::Keyboard &&
            is_reserved_menu_key(static_cast<uint32_t>(binding.input_id)))
            continue;
        bindings.push_back(binding);
    }
    return bindings;
}

}  // namespace

ModalOverlay::ModalOverlay(ResourceId id, Element* parent) : Element(id, parent, overlay_events, "div", false) {
    set_display(Display::Block);
    set_position(Position::Absolute);
    set_inset(0, Unit::Dp);
    set_background_color(ThemeColor::BGOverlay);
}

ModalOverlay::~ModalOverlay() = default;

// Returns a device number and a profile index. Single player follows the last input used, 0 for
// controller and 1 for keyboard, so picking up the other device changes the result. Otherwise only
// player 0 counts, and {2, -1} means that no hints can be shown.
MenuHintProfile get_menu_hint_profile() {
    using zrvinput::InputDevice;
    if (zrvinput::is_single_player()) {
        if (last_input_was_controller()) return {0, zrvinput::get_sp_controller_profile_index()};
        return {1, zrvinput::get_sp_keyboard_profile_index()};
    }
    InputDevice status = zrvinput::get_player_status(0, false);
    if (status != InputDevice::Controller && status != InputDevice::Keyboard) return {2, -1};
    return {static_cast<int32_t>(status), zrvinput::get_player_profile_index(0, status)};
}

// Builds the tree from the outside in and leaves it hidden until open(). The overlay has to exist
// before the first set_menu_action_callback call at the end, because that call creates the hint
// bar as a child of the overlay.
Modal::Modal(ResourceId id, Document* parent, ContextId context, ModalType type)
    : Element(id, parent, event_bit(EventType::MenuAction), "div", false), modal_type(type), context(context) {
    set_display(Display::None);
    set_position(Position::Absolute);
    set_inset(0, Unit::Dp);

    overlay = context.create_element<ModalOverlay>(this);

    Element* centring = context.create_element<Element>(overlay, 0u, "div", false);
    centring->set_display(Display::Flex);
    centring->set_position(Position::Absolute);
    centring->set_inset(0, Unit::Dp);
    // The padding keeps the frame clear of the 64 dp hint bar at the bottom edge: in a window 1000
    // dp high the frame gets 1000 - 2 * 64 = 872 dp.
    centring->set_padding(64, Unit::Dp);
    centring->set_align_items(AlignItems::Center);
    centring->set_justify_content(JustifyContent::Center);

    frame = context.create_element<Element>(centring, 0u, "div", false);
    frame->set_display(Display::Flex);
    frame->set_position(Position::Relative);
    frame->set_flex_grow(1);
    frame->set_flex_shrink(1);
    frame->set_flex_basis(100, Unit::Percent);
    frame->set_flex_direction(FlexDirection::Column);
    frame->set_width(100, Unit::Percent);
    frame->set_max_width(1920, Unit::Dp);
    frame->set_height(100, Unit::Percent);
    frame->set_margin_auto();
    frame->set_border_width(1.1f, Unit::Dp);
    frame->set_border_radius(16, Unit::Dp);
    frame->set_border_color(ThemeColor::Border);
    frame->set_background_color(ThemeColor::ModalOverlay);
    frame->set_as_navigation_container(NavigationType::Vertical);
    frame->set_nav_wrapping(true);

    header = context.create_element<ConfigHeaderFooter>(frame, true);
    header->set_padding_top(0, Unit::Dp);
    header->set_padding_bottom(0, Unit::Dp);
    header->set_padding_left(8, Unit::Dp);
    header->set_padding_right(8, Unit::Dp);
    // A clear gap between the header's left and right groups (the tabs and
    // the icons), however narrow the window.
    header->set_gap(16, Unit::Dp);
    header->set_border_top_left_radius(16, Unit::Dp);
    header->set_border_top_right_radius(16, Unit::Dp);

    body = context.create_element<Element>(frame, 0u, "div", false);
    body->set_display(Display::Flex);
    body->set_position(Position::Relative);
    body->set_flex_grow(1);
    body->set_flex_shrink(1);
    body->set_flex_basis_auto();
    body->set_flex_direction(FlexDirection::Row);
    body->set_width(100, Unit::Percent);

    // A default that can be replaced: registering Toggle again overwrites this entry, label
    // included.
    set_menu_action_callback(MenuAction::Toggle, [this] { close(); }, "Close");
}

Modal::~Modal() = default;

// Displayed before the context shows, so that showing can focus the
// context's autofocus element, which lies inside the modal.
void Modal::open() {
    set_display(Display::Block);
    if (!is_context_shown(context)) show_context(context);
    is_open = true;
}

// Clears is_open before the callback, so the callback already sees a closed modal. The callback
// runs even when the context was hidden beforehand, so it must tolerate repeated calls. This
// version never refuses to close.
bool Modal::close() {
    if (is_context_shown(context)) {
        set_display(Display::None);
        hide_context(context);
    }
    is_open = false;
    if (on_close_callback) on_close_callback();
    return true;
}

// Keeps one entry per action, so a second registration replaces the first. An empty label gives an
// action that works without a hint. The bar is rebuilt at once to match the map.
void Modal::set_menu_action_callback(MenuAction action, std::function<void()> callback, std::string label) {
    menu_action_callbacks[action] = MenuActionEntry{std::move(callback), std::move(label)};
    update_menu_action_hints();
}

void Modal::remove_menu_action_callback(MenuAction action) {
    menu_action_callbacks.erase(action);
    update_menu_action_hints();
}

void Modal::set_on_close_callback(std::function<void()> callback) { on_close_callback = std::move(callback); }

void Modal::update_menu_action_hints() {
    // The bar is created on the first call and kept; later calls only empty it, so its layout is
    // set once.
    if (hint_bar != nullptr) {
        hint_bar->clear_children();
    } else {
        hint_bar = context.create_element<Element>(overlay, 0u, "div", false);
        hint_bar->set_position(Position::Absolute);
        hint_bar->set_bottom(0, Unit::Dp);
        hint_bar->set_margin_left_auto();
        hint_bar->set_margin_right_auto();
        hint_bar->set_padding_left(64, Unit::Dp);
        hint_bar->set_padding_right(64, Unit::Dp);
        hint_bar->set_width(100, Unit::Percent);
        hint_bar->set_max_width(2048, Unit::Dp);
        hint_bar->set_height(64, Unit::Dp);
        hint_bar->set_display(Display::Flex);
        hint_bar->set_justify_content(JustifyContent::FlexStart);
        hint_bar->set_align_items(AlignItems::Center);
        hint_bar->set_gap(32, Unit::Dp);
    }

    MenuHintProfile profile = get_menu_hint_profile();
    // Stored before the early return, so that the \"no hints\" state is remembered too and Update
    // does not rebuild an empty bar on every pass.
    hint_device = profile.device;
    hint_profile = profile.profile;
    if (hint_device == 2) return;

    for (MenuAction action : hint_order) {
        auto entry = menu_action_callbacks.find(action);
        if (entry == menu_action_callbacks.end() || entry->second.label.empty()) continue;
        zrvinput::GameInput input = get_menu_action_input(action);
        // COUNT stands for an action that has no game input behind it, so there is no binding to
        // show.
        if (input == zrvinput::GameInput::COUNT) continue;
        std::vector<zrvinput::InputField> bindings = hint_bindings(hint_profile, input);
        if (bindings.empty()) continue;

        Element* hint = context.create_element<Element>(hint_bar, 0u, "span", false);
        hint->set_display(Display::Flex);
        hint->set_flex_direction(FlexDirection::Row);
        hint->set_align_items(AlignItems::Center);
        hint->set_gap(4, Unit::Dp);
        hint->set_color(ThemeColor::TextA80);
        context.create_element<Label>(hint, entry->second.label + ":", TypographyPreset::LabelSmall);
        // One hint reads as the label with a colon, then a glyph for each binding: \"Close:\"
        // followed by one or two glyphs. The font is set on the glyph labels alone, so the text
        // keeps its normal typeface.
        for (const zrvinput::InputField& binding : bindings) {
            Label* glyph = context.create_element<Label>(hint, binding.to_string(), TypographyPreset::LabelSmall);
            glyph->set_font_family("promptfont");
            glyph->set_font_style(FontStyle::Normal);
            glyph->set_font_weight(400);
        }
    }
}

void Modal::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Update:
        if (is_open) {
            MenuHintProfile profile = get_menu_hint_profile();
            if (profile.device != hint_device || profile.profile != hint_profile) update_menu_action_hints();
        }
        // Requests the next Update from within this one, which keeps the comparison running. It is
        // outside the is_open test so that the chain survives while the modal is closed.
        queue_update();
        break;
    case EventType::MenuAction: {
        auto entry = menu_action_callbacks.find(std::get<EventMenuAction>(event.variant).action);
        // Actions without an entry, or with an empty callback, are ignored; calling an empty
        // std::function would throw.
        if (entry != menu_action_callbacks.end() && entry->second.callback) entry->second.callback();
        break;
    }
    default: break;
    }
}

}  // namespace zrvui
