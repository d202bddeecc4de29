/*
 * Runs the controls page, which shows either a grid of player cards or the binding rows of one
 * profile; single player starts on the rows. Requests for a rebuild raise a counter, and the
 * Update handler, which queues itself again each time, renders when the counter has moved. Lighter
 * changes, such as a new binding or another device, go through update_control_mappings(), which
 * refills the existing rows. The elements belong to the page tree and the members are plain
 * pointers into it, so code that clears a parent must also drop or replace the pointers to its
 * children.
 */
#include "zrvui/menus/config_page_controls.h"

#include <map>

#include "zrv/runtime.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/controls_file.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/container.h"
#include "zrvui/label.h"
#include "zrvui/menus/assign_players_modal.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/modal.h"
#include "zrvui/menus/player_card.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/tabbed_modal.h"
#include "zrvui/toggle.h"

namespace zrvui {

using zrvinput::GameInput;
using zrvinput::InputDevice;

// Points to the page constructed last, or is null; instance_lock guards each access.
ConfigPageControls* ConfigPageControls::instance = nullptr;
std::mutex ConfigPageControls::instance_lock;

namespace {

// What get_player_status gives a player without a committed device.
constexpr InputDevice no_device = InputDevice(2);

}  // namespace

ConfigPageControls::ConfigPageControls(ResourceId id, Element* parent) : ConfigPage(id, parent, 0u) {
    {
        std::lock_guard lock(instance_lock);
        instance = this;
    }
    // Single player counts as one player who is always editing, so the card grid is left to
    // multiplayer.
    multiplayer = !zrvinput::is_single_player();
    player_count = multiplayer ? zrvinput::get_player_count() : 1;
    editing_profile = !multiplayer;
    set_as_navigation_container(NavigationType::Vertical);
    render();
    queue_update();
}

ConfigPageControls::~ConfigPageControls() {
    std::lock_guard lock(instance_lock);
    // A newer page may have registered itself before this one is destroyed. The check keeps the
    // old page from wiping out the new page's entry.
    if (instance == this) instance = nullptr;
}

void ConfigPageControls::request_update() { update_count.fetch_add(1); }

// The lock is held across the call, so the page cannot pass through its destructor between the
// null check and the request. Nothing is rendered here; the page picks up the new count at its
// next Update.
void ConfigPageControls::request_instance_update() {
    std::lock_guard lock(instance_lock);
    if (instance != nullptr) instance->request_update();
}

void ConfigPageControls::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    // bind_input() returns while the scan is still running, so its end is noticed by polling here.
    // The rows are then read again, and the modal's action hints too if the input was a menu one.
    if (awaiting_binding && !zrvinput::is_scanning_binding()) {
        awaiting_binding = false;
        update_control_mappings();
        if (awaiting_menu_binding) config::get_modal()->update_menu_action_hints();
    }
    // Several requests made between two updates lead to one render: a count going from 5 to 8 is
    // seen once. The count is stored before rendering, so a request that comes in during render()
    // still causes another pass.
    const int count = update_count.load();
    if (count != rendered_update_count) {
        rendered_update_count = count;
        render();
    }
    queue_update();
}

void ConfigPageControls::render() {
    render_header();
    render_body();
    render_footer();
}

// The header's label and buttons are created on first need and afterwards shown or hidden, never
// rebuilt. That lets the back button outlive the render its own press asks for.
void ConfigPageControls::render_header() {
    if (!multiplayer) {
        hide_header();
        return;
    }
    ConfigHeaderFooter* bar = show_header();
    bar->set_as_navigation_container(NavigationType::Horizontal);
    ContextId context = get_current_context();
    if (editing_profile) {
        const std::string text = "Editing: " + zrvinput::get_profile_name(profile_index);
        if (editing_label == nullptr)
            editing_label = context.create_element<Label>(bar->left, text, LabelStyle::Large);
        else if (editing_label_text != text)
            editing_label->set_text(text);
        editing_label_text = text;
        editing_label->show();
        if (back_button == nullptr) {
            back_button = context.create_element<Button>(bar->right, "Go back", ButtonStyle::Elevated, 72);
            back_button->add_pressed_callback([this] { go_back(); });
            back_button->set_as_primary_focus(true);
        }
        back_button->show();
        if (assign_players_button != nullptr) assign_players_button->hide();
    } else {
        if (editing_label != nullptr) editing_label->hide();
        if (assign_players_button == nullptr) {
            assign_players_button =
                context.create_element<Button>(bar->right, "Assign players", ButtonStyle::Primary, 72);
            assign_players_button->add_pressed_callback([this] { assign_players(); });
            assign_players_button->set_as_primary_focus(true);
        }
        if (back_button != nullptr) back_button->hide();
        assign_players_button->show();
    }
}

void ConfigPageControls::render_body() {
    if (is_showing_mappings()) {
        body->right->set_display(Display::Flex);
        render_body_mappings();
    } else {
        body->right->set_display(Display::None);
        render_body_players();
    }
}

// Shares body->left with render_control_mappings(). Each of the two sets all the properties of
// that element that the other changes, such as padding, height and navigation type; a property
// added to one has to be added to the other.
void ConfigPageControls::render_body_players() {
    body->set_as_navigation_container(NavigationType::Horizontal);
    body->set_max_height(100, Unit::Percent);
    Element* left = body->left;
    left->clear_children();
    // These lists point at elements that clear_children() has just removed, so they are emptied
    // before anything can follow them.
    input_rows.clear();
    row_groups.clear();
    player_cards.clear();
    left->set_display(Display::Block);
    left->set_padding_top(0, Unit::Dp);
    left->set_padding_bottom(0, Unit::Dp);
    left->set_padding_right(64, Unit::Dp);
    left->set_padding_left(64, Unit::Dp);
    left->set_as_navigation_container(NavigationType::VerticalGrid);
    left->set_position(Position::Relative);
    left->set_height_auto();
    left->set_max_height(100, Unit::Percent);
    left->set_overflow_y(Overflow::Auto);

    ContextId context = get_current_context();
    Element* row = nullptr;
    // Four cards to a row. Six players give a row of 0 to 3, then a row of 4 and 5 with two empty
    // 256 dp fillers that hold the columns in line; three players give one centred row without
    // fillers.
    for (uint64_t i = 0; i < player_count; i += 4) {
        row = context.create_element<Element>(left, 0u, "div", false);
        row->set_as_navigation_container(NavigationType::HorizontalGrid);
        row->set_display(Display::Flex);
        row->set_flex_direction(FlexDirection::Row);
        row->set_justify_content(JustifyContent::Center);
        row->set_align_items(AlignItems::Center);
        row->set_width(100, Unit::Percent);
        row->set_height_auto();
        row->set_gap(64, Unit::Dp);
        row->set_margin_bottom(-64, Unit::Dp);
        for (uint64_t j = i; j < i + 4; j++) {
            if (j >= player_count) {
                // Beyond four players every row holds four entries.
                if (player_count <= 4) break;
                context.create_element<Element>(row, 0u, "div", false)->set_width(256, Unit::Dp);
                continue;
            }
            auto* card = context.create_element<PlayerCard>(row, int(j), false);
            card->on_profile_changed = [this](int player, int profile) { set_player_profile(player, profile); };
            card->on_edit_profile_pressed = [this](int player) { edit_player_profile(player); };
            if (j == 0) card->set_as_primary_focus(true);
            player_cards.push_back(card);
        }
    }
    // row still points at the last row made, which must not keep the negative margin. It is null
    // if there are no players.
    if (row != nullptr) row->set_margin_bottom(0, Unit::Dp);
    // Set by go_back() to return focus to the card that was being edited. The flag is spent even
    // if that player no longer has a card, so it cannot take effect on a later render.
    if (focus_player_card) {
        focus_player_card = false;
        if (player_index >= 0 && size_t(player_index) < player_cards.size())
            player_cards[size_t(player_index)]->queue_edit_profile_focus();
    }
}

void ConfigPageControls::render_body_mappings() {
    body->set_as_navigation_container(NavigationType::Horizontal);
    // Must run before the right side is cleared: it ends up in update_control_mappings(), which
    // may write to the description label of the previous render. That label is removed on the next
    // line and replaced by a new one.
    render_control_mappings();
    body->right->clear_children();
    description_label = get_current_context().create_element<Element>(body->right, 0u, "p", true);
    description_label->set_typography(theme::TypographyPreset::Body);
    description_label->set_line_height(28, Unit::Dp);
    description_label->set_padding(8, Unit::Dp);
    description_label->set_text("");
    described_input.reset();
}

void ConfigPageControls::render_control_mappings() {
    Element* left = body->left;
    left->clear_children();
    left->set_display(Display::Block);
    left->set_padding(0, Unit::Dp);
    left->set_as_navigation_container(NavigationType::Vertical);
    left->set_position(Position::Relative);
    left->set_height(100, Unit::Percent);
    left->set_max_height(100, Unit::Percent);
    left->set_overflow_y(Overflow::Auto);

    ContextId context = get_current_context();
    Element* scroll = context.create_element<Element>(left, 0u, "div", false);
    scroll->set_display(Display::Block);
    scroll->set_width(100, Unit::Percent);
    scroll->set_max_height(100, Unit::Percent);
    scroll->set_overflow_y(Overflow::Scroll);
    scroll->set_as_navigation_container(NavigationType::VerticalGrid);
    scroll->set_padding_left(8, Unit::Dp);
    scroll->set_padding_right(8, Unit::Dp);

    input_rows.clear();
    player_cards.clear();
    // The contexts and, in single player, the profile index have to be current before the rows are
    // made and filled from them.
    build_input_contexts();
    update_sp_profile();
    row_groups.clear();
    for (GameInputGroup* group : {&game_inputs, &menu_inputs}) {
        if (group->contexts.empty()) continue;
        auto* wrapper = context.create_element<GameInputRowsWrapper>(scroll, group->title, group == &menu_inputs);
        row_groups.push_back(wrapper);
        for (const GameInputContext& input_context : group->contexts) {
            // The callbacks capture this copy of the input. A reference to the context would
            // dangle once build_input_contexts() clears the list for the next render.
            const GameInput input = input_context.input;
            auto* row = context.create_element<GameInputRow>(
                wrapper, input_context, [this, input] { show_input_description(input); },
                [this](GameInput i, int slot) { bind_input(i, slot); },
                [this](GameInput i, bool reset) { clear_input(i, reset); });
            input_rows.push_back(row);
            row->set_as_navigation_container(NavigationType::HorizontalGrid);
        }
    }
    update_control_mappings();
    // Unlike focus_player_card, this flag stays set until there is a row to take the focus.
    if (focus_first_row && !input_rows.empty()) {
        input_rows.front()->focus_first_binding();
        focus_first_row = false;
    }
}

// Sorts the inputs that are not hidden into the game or the menu group, in the order of their
// numeric values. The groups themselves are kept, so their titles are not touched.
void ConfigPageControls::build_input_contexts() {
    game_inputs.contexts.clear();
    menu_inputs.contexts.clear();
    for (int i = 0; i < zrvinput::num_game_inputs; i++) {
        const GameInput input = GameInput(i);
        if (zrvinput::is_input_hidden(input)) continue;
        GameInputContext context{zrvinput::get_input_name(input), zrvinput::get_input_description(input), input,
                                 zrvinput::is_input_clearable(input)};
        (zrvinput::is_menu_input(input) ? menu_inputs : game_inputs).contexts.push_back(std::move(context));
    }
}

// Refills the rows without rebuilding them. It returns early on the multiplayer card grid, where
// no profile is open. In single player the profile is chosen again first, because the bindings
// further down are read by profile_index.
void ConfigPageControls::update_control_mappings() {
    if (!multiplayer) {
        player_index = 0;
        update_sp_profile();
    } else if (!editing_profile) {
        return;
    }
    for (GameInputRowsWrapper* group : row_groups) {
        // Cleared on both sides because the group that was last in the previous call may not be
        // last now.
        group->set_margin_top(0, Unit::Dp);
        group->set_margin_bottom(0, Unit::Dp);
        if (group->is_menu_group) {
            if (get_input_device() == InputDevice::Keyboard) {
                group->hide();
                // The panel shows no text of a row that is not shown.
                if (described_input && zrvinput::is_menu_input(*described_input)) {
                    description_label->set_text("");
                    described_input.reset();
                }
            } else {
                group->show();
            }
            // The menu group is always added last, so nothing is skipped by stopping here.
            break;
        }
    }
    GameInputRowsWrapper* first = nullptr;
    GameInputRowsWrapper* last = nullptr;
    for (GameInputRowsWrapper* group : row_groups) {
        if (group->get_display() == Display::None) continue;
        if (first == nullptr) first = group;
        last = group;
    }
    // The outer margins go to the first and last group on view. With the menu group hidden, the
    // game group is both and gets 8 dp above and below.
    if (first != nullptr) first->set_margin_top(8, Unit::Dp);
    if (last != nullptr) last->set_margin_bottom(8, Unit::Dp);

    std::map<GameInput, std::array<zrvinput::InputField, 2>> bindings;
    for (const GameInputGroup* group : {&game_inputs, &menu_inputs})
        for (const GameInputContext& context : group->contexts)
            bindings[context.input] = {zrvinput::get_input_binding(profile_index, context.input, 0),
                                       zrvinput::get_input_binding(profile_index, context.input, 1)};
    // Each row receives both of its slots, 0 and 1, in one call. A row whose input is in neither
    // group keeps what it shows.
    for (GameInputRow* row : input_rows) {
        auto found = bindings.find(row->input);
        if (found != bindings.end()) row->update_bindings(found->second);
    }
}

// Single player has one profile for the keyboard and one for the controller, and the footer's
// toggle decides between them. In multiplayer profile_index is set by edit_player_profile() and
// must not be replaced here.
void ConfigPageControls::update_sp_profile() {
    if (multiplayer) return;
    profile_index =
        keyboard_selected ? zrvinput::get_sp_keyboard_profile_index() : zrvinput::get_sp_controller_profile_index();
}

// In multiplayer the device follows from the player being edited and can be no_device; in single
// player it is whatever the toggle says.
InputDevice ConfigPageControls::get_input_device() {
    if (multiplayer) return zrvinput::get_player_status(player_index, false);
    return keyboard_selected ? InputDevice::Keyboard : InputDevice::Controller;
}

void ConfigPageControls::render_footer() {
    if (multiplayer && !editing_profile) {
        hide_footer();
        return;
    }
    ConfigHeaderFooter* bar = show_footer();
    bar->set_as_navigation_container(NavigationType::Horizontal);
    ContextId context = get_current_context();
    bar->left->clear_children();
    // The toggle was removed with the other children of the left part, and in multiplayer no new
    // one is made, so the pointer must not keep the old address.
    device_toggle = nullptr;
    if (!multiplayer) {
        device_toggle =
            context.create_element<IconToggle>(bar->left, "icons/Cont.svg", "icons/Keyboard.svg", ToggleSize::Large);
        // The state is set before the callback is added, so building the footer cannot trigger
        // on_device_toggled().
        device_toggle->set_checked_internal(keyboard_selected, false, true, false);
        device_toggle->add_checked_callback([this](bool value) { on_device_toggled(value); });
    }
    bar->right->clear_children();
    auto* reset = context.create_element<Button>(bar->right, "Reset to defaults", ButtonStyle::Warning, 72);
    reset->add_pressed_callback([this] { reset_to_defaults(); });
}

// Starts the scan by player, while the other edits on this page go by profile. The result is not
// available on return; process_event() refreshes the rows when the scan is over.
void ConfigPageControls::bind_input(GameInput input, int slot) {
    zrvinput::start_scanning_binding(player_index, input, slot, get_input_device());
    awaiting_binding = true;
    awaiting_menu_binding = zrvinput::is_menu_input(input);
}

// Neither call takes a slot, so both act on the input as a whole. Restoring defaults needs the
// device as well, while clearing needs just the profile.
void ConfigPageControls::clear_input(GameInput input, bool reset) {
    if (reset)
        zrvinput::reset_input_binding(profile_index, get_input_device(), input);
    else
        zrvinput::clear_input_bindings(profile_index, input);
    update_control_mappings();
}

void ConfigPageControls::show_input_description(GameInput input) {
    // On the first render the rows are made before the label, so a row's callback can arrive when
    // there is no label yet.
    if (description_label == nullptr) return;
    for (const GameInputGroup* group : {&game_inputs, &menu_inputs})
        for (const GameInputContext& context : group->contexts)
            if (context.input == input) {
                description_label->set_text(context.description);
                described_input = input;
                return;
            }
    description_label->set_text("");
    described_input.reset();
}

// Opens the profile that the player uses with their present device; without a device the card grid
// stays. The switch is requested, not rendered on the spot, because rendering would remove the
// card whose callback is running.
void ConfigPageControls::edit_player_profile(int player) {
    player_index = player;
    const InputDevice device = zrvinput::get_player_status(player, false);
    if (device == no_device) return;
    profile_index = zrvinput::get_player_profile_index(player, device);
    editing_profile = true;
    focus_first_row = true;
    request_update();
}

// A profile is stored per player and device, so a choice made for a player without a device is
// ignored.
void ConfigPageControls::set_player_profile(int player, int profile) {
    const InputDevice device = zrvinput::get_player_status(player, false);
    if (device != no_device) zrvinput::set_player_profile_index(player, profile, device);
}

// player_index keeps its value, as the next render uses it to find the card to focus.
void ConfigPageControls::go_back() {
    editing_profile = false;
    focus_player_card = true;
    request_update();
}

void ConfigPageControls::assign_players() {
    // Assignment starts only if some player still lacks a committed device; the modal opens in
    // either case.
    if (!zrvinput::all_players_committed()) zrvinput::start_player_assignment();
    open_assign_players_modal();
}

// Refilling the rows is enough: it selects the other profile and shows or hides the menu group. A
// full render would rebuild the footer and remove the toggle that is reporting the change.
void ConfigPageControls::on_device_toggled(bool value) {
    keyboard_selected = value;
    update_control_mappings();
}

void ConfigPageControls::reset_to_defaults() {
    zrvinput::reset_profile_bindings(profile_index, get_input_device());
    update_control_mappings();
}

namespace config {

// Leaving the tab, for another or with the modal, writes the bindings
// whether or not one changed.
void create_controls_tab(const std::string& title, std::function<void()> before_build) {
    // before_build may be empty; otherwise it runs each time the tab is built, ahead of the page,
    // so the page's constructor sees its effects. The save path is worked out on closing, not when
    // the tab is registered.
    create_custom_tab(
        title, "controls",
        [before_build = std::move(before_build)](ContextId context, Element* parent) {
            if (before_build) before_build();
            context.create_element<ConfigPageControls>(parent);
        },
        {},
        [](TabCloseContext) { zrvinput::save_controls_config(zrv::get_app_folder_path() / "controls.json"); });
}

}  // namespace config

}  // namespace zrvui
