/*
 * Shows one player's input assignment as a card, in a compact form for the assignment screen state
 * and a full form with a profile list and an edit button. The polled state in zrvinput decides
 * what appears: update() picks the icon through update_state_icon, then sets its rotation, scale
 * and colours and adds or removes the add-keyboard button. User choices travel the other way,
 * through the on_profile_changed and on_edit_profile_pressed callbacks, with the player's index.
 * Focus landing inside a full card scrolls the card into view.
 */
#include "zrvui/menus/player_card.h"

#include <chrono>
#include <string>
#include <vector>

#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/label.h"
#include "zrvui/pill_button.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/select.h"
#include "zrvui/svg.h"

namespace zrvui {

using theme::ThemeColor;
using zrvinput::InputDevice;

namespace {

std::string_view icon_source(PlayerCardIcon state) {
    switch (state) {
    case PlayerCardIcon::Keyboard: return "icons/Keyboard.svg";
    case PlayerCardIcon::Controller: return "icons/Cont.svg";
    case PlayerCardIcon::Waiting: return "icons/RecordBorder.svg";
    case PlayerCardIcon::Next: return "icons/RecordSpinner.svg";
    // None has no picture. update_state_icon hides the icon and returns in that state, so it never
    // asks for a source.
    case PlayerCardIcon::None: break;
    }
    return "";
}

}  // namespace

// A compact card is 128 dp wide and a full one 256 dp, with the icon at half of that, 64 or 128
// dp. The player index counts from zero while the label counts from one: index 0 reads \"P1\" or
// \"Player 1\".
PlayerCard::PlayerCard(ResourceId id, Element* parent, int player, bool compact_card)
    : Element(id, parent, event_bit(EventType::Focus), "div", false), player_index(player), compact(compact_card) {
    const float w = compact ? 128.0f : 256.0f;
    const std::string number = std::to_string(player + 1);
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::FlexStart);
    set_justify_content(JustifyContent::FlexStart);
    set_width(w, Unit::Dp);
    set_height_auto();
    set_gap(8, Unit::Dp);
    ContextId context = get_current_context();
    if (!compact) {
        // Focus events do not bubble in RmlUi, so the card listens in the capture phase to learn
        // that one of its descendants got the focus. The destructor has to remove the listener
        // with the same arguments.
        rml_element->AddEventListener(Rml::EventId::Focus, this, true);
        set_as_navigation_container(NavigationType::VerticalGrid);
        set_padding_top(64, Unit::Dp);
        set_padding_bottom(64, Unit::Dp);
        context.create_element<Label>(this, "Player " + number, LabelStyle::Normal);
    }

    icon_frame = context.create_element<Element>(this, 0u, "div", false);
    icon_frame->set_display(Display::Flex);
    icon_frame->set_position(Position::Relative);
    icon_frame->set_flex_direction(FlexDirection::Column);
    icon_frame->set_align_items(AlignItems::Center);
    icon_frame->set_justify_content(JustifyContent::Center);
    icon_frame->set_width(w, Unit::Dp);
    icon_frame->set_height(w, Unit::Dp);
    icon_frame->set_border_color(ThemeColor::BorderSoft);
    icon_frame->set_border_width(theme::border_width(), Unit::Dp);
    icon_frame->set_border_radius(theme::border_radius_sm(), Unit::Dp);
    icon_frame->set_background_color(ThemeColor::Transparent);
    if (compact) {
        auto* tag = context.create_element<Label>(icon_frame, "P" + number, LabelStyle::Small);
        tag->set_position(Position::Absolute);
        tag->set_top(8, Unit::Dp);
        tag->set_left(8, Unit::Dp);
        tag->set_color(ThemeColor::TextDim);
    }
    state_icon = context.create_element<Svg>(icon_frame, "icons/RecordBorder.svg");
    state_icon->set_width(w / 2, Unit::Dp);
    state_icon->set_height(w / 2, Unit::Dp);
    state_icon->set_color(ThemeColor::TextDim);
    // The icon stays hidden until update_state_icon has chosen a state: at the end of this
    // constructor for a full card, on the first update() for a compact one.
    state_icon->set_display(Display::None);

    if (!compact) {
        auto* heading = context.create_element<Label>(this, "Profile", LabelStyle::Normal);
        heading->set_margin_top(8, Unit::Dp);
        build_profile_select();
        edit_button = context.create_element<Button>(this, "Edit Profile", ButtonStyle::Secondary, 48);
        edit_button->set_width(100, Unit::Percent);
        edit_button->add_pressed_callback([this] {
            if (on_edit_profile_pressed) on_edit_profile_pressed(player_index);
        });
        // Read once, while the card is built: a player without a device gets both controls
        // disabled.
        const bool assigned = zrvinput::is_player_assigned(player_index, false);
        profile_select->set_enabled(assigned);
        edit_button->set_enabled(assigned);
        update_state_icon();
    }
}

PlayerCard::~PlayerCard() {
    if (!compact) rml_element->RemoveEventListener(Rml::EventId::Focus, this, true);
}

// Fills the list with the player's own profile, the single-player profile and then the custom ones
// for the device. Each option's value is the profile index as text, so profile 3 is stored as
// \"3\" and the change callback gets it back with std::stoi.
void PlayerCard::build_profile_select() {
    const InputDevice status = zrvinput::get_player_status(player_index, false);
    // Everything but a controller counts as keyboard here, so an unassigned player still gets a
    // filled list.
    const InputDevice kind = status == InputDevice::Controller ? InputDevice::Controller : InputDevice::Keyboard;
    std::vector<SelectOption> options;
    auto add = [&options](int profile) {
        options.push_back({zrvinput::get_profile_name(profile), std::to_string(profile)});
    };
    if (kind == InputDevice::Controller) {
        const zrvinput::PlayerAssignment slot = zrvinput::get_player_slot(player_index, false);
        const int own = zrvinput::get_controller_profile_index(slot.controller);
        // A negative index means this controller has no profile of its own, so the list starts
        // with the single-player one.
        if (own >= 0) add(own);
        add(zrvinput::get_sp_controller_profile_index());
    } else {
        add(zrvinput::get_or_create_mp_keyboard_profile(player_index));
        add(zrvinput::get_sp_keyboard_profile_index());
    }
    for (int profile : zrvinput::get_custom_profiles(kind)) add(profile);
    const std::string selected = std::to_string(zrvinput::get_player_profile_index(player_index, kind));
    profile_select = get_current_context().create_element<Select>(this, std::move(options), selected);
    profile_select->set_width(100, Unit::Percent);
    profile_select->add_change_callback([this](SelectOption& option, int) {
        const int profile = std::stoi(option.value);
        if (on_profile_changed) on_profile_changed(player_index, profile);
    });
}

// Only a compact card follows an assignment that is still under way. A full card passes false to
// the zrvinput queries and so shows the settled assignment.
bool PlayerCard::reads_in_progress() const { return compact && zrvinput::is_assigning(); }

void PlayerCard::update_state_icon() {
    const bool in_progress = reads_in_progress();
    PlayerCardIcon state;
    if (zrvinput::is_player_assigned(player_index, in_progress)) {
        state = zrvinput::get_player_status(player_index, in_progress) == InputDevice::Keyboard
                    ? PlayerCardIcon::Keyboard
                    : PlayerCardIcon::Controller;
    } else if (!compact) {
        // Resetting the state makes the next assigned state differ from it, so the icon source is
        // set again when the icon returns.
        icon_state = PlayerCardIcon::None;
        state_icon->set_display(Display::None);
        return;
    } else {
        state = zrvinput::is_current_assignment_slot(player_index) ? PlayerCardIcon::Next : PlayerCardIcon::Waiting;
    }
    // update() passes here repeatedly, so the source is set only when the state has changed.
    if (state != icon_state) state_icon->set_src(icon_source(state));
    icon_state = state;
    state_icon->set_display(Display::Block);
}

void PlayerCard::update() {
    update_state_icon();
    float degrees = 0;
    if (icon_state == PlayerCardIcon::Next) {
        const auto t = std::chrono::duration_cast<std::chrono::milliseconds>(ui_time_since_start()).count();
        // Half a turn per second: 500 ms gives 0.5 * 360 * 0.5 = 90 degrees. The other states keep
        // 0, which also straightens the icon once the spinner is gone.
        degrees = float(double(t) * 0.001 * 360.0 * 0.5);
    }
    state_icon->set_rotation(degrees);

    const bool next = zrvinput::is_current_assignment_slot(player_index);
    if (next) {
        // The null test keeps a single button alive over repeated updates. It appears only on the
        // next free slot, and only once some keyboard is assigned.
        if (zrvinput::any_keyboard_assigned() && add_keyboard_button == nullptr) {
            add_keyboard_button = get_current_context().create_element<PillButton>(
                icon_frame, "", "icons/PlusKeyboard.svg", ButtonStyle::Elevated, 32);
            add_keyboard_button->set_position(Position::Absolute);
            add_keyboard_button->set_right(4, Unit::Dp);
            add_keyboard_button->set_bottom(4, Unit::Dp);
            add_keyboard_button->set_id("AddMultiplayerPill");
            add_keyboard_button->add_pressed_callback([] { zrvinput::assign_keyboard_player(); });
        }
        // Scrolls only on the update in which this slot becomes the next one; doing it on each
        // update would fight the user's own scrolling.
        if (!was_next_slot) scroll_into_view(true);
    } else if (add_keyboard_button != nullptr) {
        icon_frame->remove_child(add_keyboard_button->get_resource_id(), true);
        // The pointer has to be cleared with the removal, since it is also the sign that a new
        // button may be created.
        add_keyboard_button = nullptr;
    }
    was_next_slot = next;

    if (zrvinput::is_player_assigned(player_index, reads_in_progress())) {
        icon_frame->set_background_color(ThemeColor::PrimaryA20);
        // Turns the elapsed time into seconds for a short pop that fades over a quarter second. A
        // count of 125000000 gives a = 0.125 and f = 0.5, so scale 1.075 and alpha 200 + 27 = 227.
        // From 0.25 on, the icon rests at scale 1 and alpha 200.
        const double a = double(zrvinput::get_time_since_assignment(player_index) / 1000000) / 1000.0;
        float scale = 1.0f;
        int alpha = 200;
        if (a > 0 && a < 0.25) {
            const double f = 1.0 - 4.0 * a;
            scale = float(1.0 + 0.15 * f);
            alpha = 200 + int(55.0 * f);
        }
        state_icon->set_scale(scale, scale);
        state_icon->set_color(ThemeColor::Text, alpha);
    } else if (next) {
        state_icon->set_scale(1.1f, 1.1f);
        icon_frame->set_background_color(ThemeColor::PrimaryL, 51);
        state_icon->set_color(ThemeColor::PrimaryL);
    } else {
        // All three branches set scale, background and icon colour, so nothing is left over from
        // the previous state.
        state_icon->set_scale(1.0f, 1.0f);
        icon_frame->set_background_color(ThemeColor::Transparent);
        state_icon->set_color(ThemeColor::TextDim);
    }
}

// Only records the wish; the focus itself moves when the requested Update event reaches
// process_event.
void PlayerCard::queue_edit_profile_focus() {
    focus_pending = true;
    queue_update();
}

void PlayerCard::ProcessEvent(Rml::Event& event) {
    if (event.GetId() == Rml::EventId::Focus && event.GetPhase() == Rml::EventPhase::Capture) {
        // Turns a descendant's focus into the card's own Focus event and stops there; all other
        // events take the base class's path.
        handle_event(Event::focus(true));
        return;
    }
    Element::ProcessEvent(event);
}

void PlayerCard::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus:
        if (compact || !std::get<EventFocus>(event.variant).active) return;
        scroll_into_view(!instant_scroll);
        instant_scroll = false;
        break;
    case EventType::Update:
        if (!focus_pending) return;
        focus_pending = false;
        if (edit_button != nullptr) {
            // Must be set before focus(), whose event comes back through the capture listener and
            // reads the flag. It applies to one scroll and is then cleared, so later focus changes
            // scroll the usual way.
            instant_scroll = true;
            edit_button->focus();
        }
        break;
    default: break;
    }
}

}  // namespace zrvui
