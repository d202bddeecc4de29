/*
 * The dialog in which players are matched to their input devices, shown in a UI context of its
 * own. init_assign_players_modal builds it once, and open_assign_players_modal shows the context,
 * lays out the cards and buttons and queues the first update. Each update while it is open then
 * compares the layout with the state in zrvinput, adjusts cards, buttons and focus, and queues the
 * next. Closing goes through a flag that the next update acts on, so another thread can ask for it
 * without touching elements.
 */
#include "zrvui/menus/assign_players_modal.h"

#include <atomic>
#include <mutex>
#include <string>

#include "zrvinput/players.h"
#include "zrvui/button.h"
#include "zrvui/container.h"
#include "zrvui/document.h"
#include "zrvui/label.h"
#include "zrvui/menus/player_card.h"
#include "zrvui/ui_driver.h"

namespace zrvui {

using theme::ThemeColor;

namespace {

// Read and written under instance_lock. The constructor sets it and the destructor clears it.
AssignPlayersModal* modal_instance = nullptr;
ContextId modal_context = ContextId::null();
// Set by the main thread's close, carried out by the modal's next update.
std::atomic<bool> close_requested{false};
std::mutex instance_lock;

// Absolute with all four offsets at 0 stretches the element over its containing block.
void fill(Element* element) {
    element->set_position(Position::Absolute);
    element->set_top(0, Unit::Dp);
    element->set_right(0, Unit::Dp);
    element->set_bottom(0, Unit::Dp);
    element->set_left(0, Unit::Dp);
}

Container* button_row(ContextId context, Element* parent, JustifyContent justify) {
    auto* row = context.create_element<Container>(parent, FlexDirection::Row, justify, 0u);
    row->set_align_items(AlignItems::Center);
    row->set_width_auto();
    row->set_height_auto();
    row->set_flex_basis_auto();
    row->set_gap(12, Unit::Dp);
    return row;
}

}  // namespace

AssignPlayersModal::AssignPlayersModal(ResourceId id, Document* parent)
    : Element(id, parent, event_bit(EventType::MenuAction), "div", false) {
    ContextId context = get_current_context();
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Column);
    set_background_color(ThemeColor::Transparent);
    hide();
    set_as_navigation_container(NavigationType::Spatial);
    set_id("AssignPlayersModal");

    Element* backdrop = context.create_element<Element>(this, 0u, "div", false);
    backdrop->set_background_color(ThemeColor::BGOverlay);
    fill(backdrop);

    // Created after the backdrop, so it is drawn over it.
    Element* centre = context.create_element<Element>(this, 0u, "div", false);
    centre->set_display(Display::Flex);
    fill(centre);
    centre->set_align_items(AlignItems::Center);
    centre->set_justify_content(JustifyContent::Center);

    Element* panel = context.create_element<Element>(centre, 0u, "div", false);
    panel->set_display(Display::Flex);
    panel->set_position(Position::Relative);
    panel->set_flex(1, 1, 100, Unit::Percent);
    panel->set_flex_direction(FlexDirection::Column);
    panel->set_width(100, Unit::Percent);
    panel->set_gap(20, Unit::Dp);
    panel->set_max_width(700, Unit::Dp);
    panel->set_height_auto();
    panel->set_margin_auto();
    panel->set_border_width(theme::border_width(), Unit::Dp);
    panel->set_border_radius(theme::border_radius_lg(), Unit::Dp);
    panel->set_border_color(ThemeColor::Border);
    panel->set_background_color(ThemeColor::ModalOverlay);

    // An invisible button of no size that holds the focus while an assignment waits for players,
    // so that none of the visible buttons has it. Being absolute, it takes no place, and no 20 dp
    // gap, in the panel's column.
    focus_sink = context.create_element<Element>(panel, 0u, "button", false);
    focus_sink->set_position(Position::Absolute);
    focus_sink->set_width(0, Unit::Dp);
    focus_sink->set_height(0, Unit::Dp);
    focus_sink->set_opacity(0);
    focus_sink->enable_focus();

    Element* header = context.create_element<Element>(panel, 0u, "div", false);
    header->set_display(Display::Block);
    header->set_width(100, Unit::Percent);
    header->set_height_auto();
    header->set_padding_top(16, Unit::Dp);
    header->set_padding_left(20, Unit::Dp);
    header->set_padding_right(20, Unit::Dp);
    context.create_element<Label>(header, "Assign Players", LabelStyle::Large);

    card_holder = context.create_element<Element>(panel, 0u, "div", false);
    card_holder->set_width(100, Unit::Percent);
    card_holder->set_padding_left(20, Unit::Dp);
    card_holder->set_padding_right(20, Unit::Dp);
    card_holder->set_padding_top(0, Unit::Dp);
    card_holder->set_padding_bottom(0, Unit::Dp);

    Element* footer = context.create_element<Element>(panel, 0u, "div", false);
    footer->set_display(Display::Flex);
    footer->set_position(Position::Relative);
    footer->set_flex_direction(FlexDirection::Row);
    footer->set_as_navigation_container(NavigationType::Horizontal);
    footer->set_align_items(AlignItems::Center);
    footer->set_justify_content(JustifyContent::SpaceBetween);
    footer->set_width(100, Unit::Percent);
    footer->set_height_auto();
    footer->set_padding_top(0, Unit::Dp);
    footer->set_padding_bottom(20, Unit::Dp);
    footer->set_padding_left(20, Unit::Dp);
    footer->set_padding_right(20, Unit::Dp);
    Container* left = button_row(context, footer, JustifyContent::FlexStart);
    Container* right = button_row(context, footer, JustifyContent::FlexEnd);
    keep_button = context.create_element<Button>(left, "Keep players", ButtonStyle::Elevated, 72);
    keep_button->set_id("KeepPlayersButton");
    retry_button = context.create_element<Button>(right, "Retry", ButtonStyle::Warning, 72);
    retry_button->set_id("RetryPlayerAssignmentButton");
    confirm_button = context.create_element<Button>(right, "Confirm", ButtonStyle::Primary, 72);
    confirm_button->set_id("ConfirmPlayerAssignmentButton");
    // All three start disabled; update_buttons and the Update event enable them as the assignment
    // allows.
    for (Button* button : {keep_button, retry_button, confirm_button}) button->set_enabled(false);
    keep_button->add_pressed_callback([] { zrvinput::cancel_player_assignment(); });
    retry_button->add_pressed_callback([this] { restart(); });
    confirm_button->add_pressed_callback([] { zrvinput::commit_player_assignment(); });

    // Registered last, so get() returns a modal whose members are all set.
    std::lock_guard lock(instance_lock);
    modal_instance = this;
}

AssignPlayersModal::~AssignPlayersModal() {
    std::lock_guard lock(instance_lock);
    // Clears the pointer just when it is still this object, so a modal registered since then is
    // kept.
    if (modal_instance == this) modal_instance = nullptr;
}

AssignPlayersModal* AssignPlayersModal::get() {
    std::lock_guard lock(instance_lock);
    return modal_instance;
}

void AssignPlayersModal::restart() {
    // The sink takes the focus before update_buttons disables the retry button, which may hold it
    // at this point.
    focus_sink->set_enabled(true);
    focus_sink->set_focus(true);
    focus_sink->focus();
    zrvinput::start_player_assignment();
    update_buttons();
}

void AssignPlayersModal::rebuild_cards() {
    card_holder->clear_children();
    // The pointers refer to the children removed just above, so both have to be emptied together.
    cards.clear();
    const uint64_t n = zrvinput::get_player_count();
    const float border = n > 12 ? theme::border_width() : 0.0f;
    // Up to 12 players make at most three rows. Beyond that the holder is limited to 528 dp and
    // scrolls, with a border and padding at top and bottom.
    card_holder->set_max_height(n > 12 ? 528 : 1080, Unit::Dp);
    card_holder->set_overflow_y(Overflow::Auto);
    card_holder->set_padding_top(n > 12 ? 20 : 0, Unit::Dp);
    card_holder->set_padding_bottom(n > 12 ? 20 : 0, Unit::Dp);
    card_holder->set_border_top_width(border, Unit::Dp);
    card_holder->set_border_bottom_width(border, Unit::Dp);
    card_holder->set_border_color(n > 12 ? ThemeColor::Border : ThemeColor::Transparent);

    ContextId context = get_current_context();
    Element* row = nullptr;
    for (uint64_t i = 0; i < n; i++) {
        // Starts a new row for every fourth card: with 6 players, cards 0 to 3 go into row 0,
        // cards 4 and 5 into row 1.
        if (i % 4 == 0) {
            row = context.create_element<Element>(card_holder, 0u, "div", false);
            row->set_display(Display::Flex);
            row->set_flex_direction(FlexDirection::Row);
            row->set_justify_content(JustifyContent::SpaceBetween);
            row->set_align_items(AlignItems::Center);
            row->set_width(100, Unit::Percent);
            row->set_gap(12, Unit::Dp);
            row->set_as_navigation_container(NavigationType::Horizontal);
            row->set_id("PlayerCardRowWrapper" + std::to_string(i / 4));
        }
        auto* card = context.create_element<PlayerCard>(row, int(i), true);
        if (n > 12) {
            card->set_margin_top(-20, Unit::Dp);
            card->set_padding_top(20, Unit::Dp);
            card->set_padding_bottom(20, Unit::Dp);
        } else if (i + 4 < n) {
            // Space below is needed by cards that have another one beneath them: of 6 players,
            // cards 0 and 1 get it and the other four do not.
            card->set_padding_bottom(20, Unit::Dp);
        }
        cards.push_back(card);
    }
    // Fills up a short last row with empty boxes, as SpaceBetween would otherwise spread its cards
    // out of line with the rows above. With 6 players 4 - 2 = 2 boxes are added; a single row has
    // nothing to line up with.
    if (n > 4 && n % 4 != 0)
        for (uint64_t i = 0; i < 4 - n % 4; i++)
            context.create_element<Element>(row, 0u, "div", false)->set_width(128, Unit::Dp);
}

// Switches between two layouts and notes which one is shown in laid_out_assigning, so that an
// update can tell when it is out of date. While assigning, keep_button is hidden and retry is
// disabled until everyone is assigned. Once stopped, confirm is hidden and the focus moves to a
// button that can be pressed.
void AssignPlayersModal::update_buttons() {
    laid_out_assigning = zrvinput::is_assigning();
    if (laid_out_assigning) {
        keep_button->set_display(Display::None);
        keep_button->set_enabled(false);
        retry_button->set_text("Retry");
        retry_button->set_enabled(false);
        confirm_button->set_display(Display::Flex);
        return;
    }
    keep_button->set_display(Display::Flex);
    // Can be pressed just when there is a complete committed assignment to keep; otherwise the
    // focus goes to retry_button.
    keep_button->set_enabled(zrvinput::all_players_committed());
    retry_button->set_text("Reassign");
    retry_button->set_enabled(true);
    confirm_button->set_display(Display::None);
    if (keep_button->is_enabled())
        keep_button->focus();
    else
        retry_button->focus();
}

void AssignPlayersModal::update_focus_sink(bool waiting) {
    if (waiting) {
        if (!focus_sink->is_enabled()) {
            focus_sink->set_enabled(true);
            focus_sink->set_focus(true);
        }
        // Repeated on each waiting update, which brings the focus back if it has moved.
        focus_sink->focus();
        return;
    }
    // The sink is switched off after the focus has left it, so that the focused element is not
    // disabled under the user.
    if (focus_sink->is_enabled() && get_current_context().get_focused_element() != focus_sink) {
        focus_sink->set_enabled(false);
        focus_sink->set_focus(false);
    }
}

void AssignPlayersModal::close_now() {
    if (is_context_shown(modal_context)) {
        set_display(Display::None);
        hide_context(modal_context);
    }
    // Cleared even when the context was already hidden. With it false, process_event returns
    // before queue_update and the updates stop.
    open = false;
}

void AssignPlayersModal::process_event(const Event& event) {
    // The type is tested first, so an event of another type does not use up the request; exchange
    // then clears it, so one request closes once. This stands before the check of open, which
    // would otherwise leave a request pending.
    if (event.type == EventType::Update && close_requested.exchange(false)) {
        close_now();
        return;
    }
    if (!open) return;
    switch (event.type) {
    case EventType::Update: {
        // Follows a change in the number of players while the modal is open.
        if (cards.empty() || cards.size() != zrvinput::get_player_count()) rebuild_cards();
        for (PlayerCard* card : cards) card->update();
        const bool assigning = zrvinput::is_assigning();
        // An assignment that stopped without closing (Escape) shows the
        // stopped layout at once.
        if (assigning != laid_out_assigning) update_buttons();
        // Confirm and retry become usable together, when everyone is assigned; until then the sink
        // keeps the focus.
        if (assigning) {
            const bool assigned = zrvinput::all_players_assigned();
            update_focus_sink(!assigned);
            confirm_button->set_enabled(assigned);
            retry_button->set_enabled(assigned);
        } else {
            update_focus_sink(false);
        }
        // Keeps the updates coming, so changes in zrvinput are seen without any event from it.
        queue_update();
        break;
    }
    case EventType::MenuAction: {
        const MenuAction action = std::get<EventMenuAction>(event.variant).action;
        // While the assignment waits for a player, menu actions are ignored.
        if (zrvinput::is_assignment_waiting()) return;
        // Stopped with nothing committed, "Keep players" cannot be pressed:
        // Escape and Back leave as it would.
        if ((action == MenuAction::Back || action == MenuAction::Toggle) && !zrvinput::is_assigning() &&
            !zrvinput::all_players_committed()) {
            zrvinput::cancel_player_assignment();
            return;
        }
        if (action != MenuAction::Back) return;
        // Back works in two steps: the first press moves the focus to keep_button, and a press
        // with the focus there cancels the assignment.
        if (get_current_context().get_focused_element() == keep_button)
            zrvinput::cancel_player_assignment();
        else
            keep_button->focus();
        break;
    }
    default: break;
    }
}

// Has to run before open_assign_players_modal, which returns without doing anything when no modal
// exists. The new context is made current first, because the modal's constructor creates its
// children in the current one.
void init_assign_players_modal() {
    modal_context = create_context();
    ContextSwitch open(modal_context);
    modal_context.create_element<AssignPlayersModal>(modal_context.get_root_element());
}

ContextId get_assign_players_context_id() { return modal_context; }

void open_assign_players_modal() {
    AssignPlayersModal* modal = AssignPlayersModal::get();
    if (modal == nullptr) return;
    // Another context may be open when this is called; it is closed here and opened again at the
    // end, so the caller finds it as before.
    const ContextId previous = try_close_current_context();
    if (!is_context_shown(modal_context)) show_context(modal_context);
    // Drops a close request left from earlier, which would shut the modal at its first update.
    close_requested = false;
    modal_context.open();
    modal->open = true;
    modal->set_display(Display::Block);
    modal->rebuild_cards();
    modal->update_buttons();
    // Starts the chain of updates that process_event then keeps going.
    modal->queue_update();
    modal_context.close();
    if (!(previous == ContextId::null())) previous.open();
}

// Sets a flag and touches no element; an open modal acts on it at its next update. Without a modal
// nothing is recorded.
void close_assign_players_modal() {
    std::lock_guard lock(instance_lock);
    if (modal_instance != nullptr) close_requested = true;
}

}  // namespace zrvui
