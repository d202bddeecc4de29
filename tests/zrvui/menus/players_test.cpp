// Local multiplayer on the engine without a GPU: the controls page's grid of
// full player cards, its edit and go-back views, and the assign-players
// modal's compact cards and buttons through a keyboard assignment.
#include <gtest/gtest.h>

#include <SDL.h>

#include <thread>

#include "widget_probes.h"
#include "zrvinput/devices.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/document.h"
#include "zrvui/label.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/assign_players_modal.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/menus/player_card.h"
#include "zrvui/pill_button.h"
#include "zrvui/select.h"
#include "zrvui/svg.h"

using namespace zrvui;
using zrvinput::InputDevice;

namespace {

// Players, profiles and the assignment are global state of the input layer, not of the widgets, so
// the fixture resets them around each test. Tests start with two players, multiplayer on and only
// the built-in profiles. Input changes are made through the zrvinput functions, and widgets built
// before a change show it after id.process_updates().
class PlayersTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        zrvinput::reset_input_state();
        // The store is emptied before the built-in profiles are created. Profiles added by an
        // earlier test would otherwise turn up in the exact list that the full card's test
        // compares.
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        zrvinput::set_single_player(false);
        players(2);
    }
    void TearDown() override {
        // A test that ends early on a failed assertion can leave an assignment running, so it is
        // stopped here whatever the test did.
        zrvinput::stop_player_assignment();
        zrvinput::set_single_player(true);
        WidgetTest::TearDown();
    }
    static void players(uint64_t n) { zrvinput::set_player_count(n, n); }
    // The event goes straight to the assignment handler, past SDL's queue. Only the type and the
    // scancode are filled in; the rest stays zero.
    static void key(SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        zrvinput::handle_assignment_event(e);
    }
    // Commits n keyboard players.
    static void commit_keyboards(int n) {
        zrvinput::start_player_assignment();
        for (int i = 0; i < n; i++) zrvinput::assign_keyboard_player();
        zrvinput::commit_player_assignment();
        zrvinput::stop_player_assignment();
    }
    ConfigPageControls* make_page() {
        // The previous page goes with the root's children, so pointers to it or its cards must be
        // fetched again after this call.
        root->clear_children();
        return id.create_element<ConfigPageControls>(root);
    }
    AssignPlayersModal* make_modal() {
        auto* modal = id.create_element<AssignPlayersModal>(static_cast<Document*>(root));
        // The modal is opened by hand, without starting an assignment. Tests that need one call
        // restart() themselves, and the cards are built by the test or by an update.
        modal->open = true;
        modal->set_display(Display::Block);
        return modal;
    }
    // This asks only for the element's own display; a hidden parent does not count.
    static bool shown(Element* e) { return e->get_display() != Display::None; }
};

TEST_F(PlayersTest, TheGridLaysCardsOutInRowsOfFourWithSpacersBeyondFour) {
    // Entries are cards and spacers together. Six players need two rows of four, which is eight
    // entries: six cards and two spacers. Three players stay a single row of three without
    // spacers, since only a grid of several rows is filled up.
    struct Case {
        uint64_t players;
        std::vector<size_t> row_sizes;  // entries per row
        size_t spacers;
    };
    for (const Case& c : {Case{3, {3}, 0}, Case{4, {4}, 0}, Case{6, {4, 4}, 2}}) {
        SCOPED_TRACE(c.players);
        players(c.players);
        ConfigPageControls* page = make_page();
        EXPECT_FALSE(page->is_showing_mappings());
        EXPECT_EQ(page->player_cards.size(), c.players);
        const auto& rows = page->body->left->get_children();
        ASSERT_EQ(rows.size(), c.row_sizes.size());
        size_t spacers = 0;
        for (size_t r = 0; r < rows.size(); r++) {
            EXPECT_EQ(rows[r]->get_children().size(), c.row_sizes[r]);
            for (Element* entry : rows[r]->get_children())
                if (entry->get_type_name() != "PlayerCard") {
                    spacers++;
                    // A spacer has a fixed width of its own, so that it holds a card's place in
                    // the last row.
                    EXPECT_EQ(zrvtest::dp(entry, Rml::PropertyId::Width), 256.0f);
                }
        }
        EXPECT_EQ(spacers, c.spacers);
        EXPECT_EQ(zrvtest::dp(rows.back(), Rml::PropertyId::MarginBottom), 0.0f);
        EXPECT_EQ(page->body->right->get_display(), Display::None);
        EXPECT_FALSE(shown(page->footer));
        ASSERT_NE(page->assign_players_button, nullptr);
        EXPECT_TRUE(shown(page->assign_players_button));
    }
}

TEST_F(PlayersTest, AFullCardOfAPlayerWithoutADeviceListsItsKeyboardProfilesDisabled) {
    // The keyboard profile must appear in the list and the controller profile added next must not.
    // The card's player index counts from zero, so index 1 is the one labelled "Player 2".
    const int custom = zrvinput::add_profile("mine", "Mine", InputDevice::Keyboard, true);
    zrvinput::add_profile("pad", "Pad", InputDevice::Controller, true);
    auto* card = id.create_element<PlayerCard>(root, 1, false);
    EXPECT_EQ(card->get_icon_state(), PlayerCardIcon::None);
    EXPECT_FALSE(shown(card->get_state_icon()));
    std::vector<std::string> texts;
    for (const SelectOption& o : card->get_profile_select()->get_options()) texts.push_back(o.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Keyboard (Player 2)", "Keyboard (SP)", "Mine"}));
    EXPECT_GE(zrvinput::find_mp_keyboard_profile(1), 0);  // created for the list
    EXPECT_FALSE(card->get_profile_select()->is_enabled());
    EXPECT_FALSE(card->get_edit_button()->is_enabled());

    // Picking an option reports the card's player and the parsed profile;
    // with no callback nothing happens.
    card->get_profile_select()->handle_event(Event::text(std::to_string(custom)));
    // Neither -1 is a valid index, so the comparison below passes only if the callback has run.
    std::pair<int, int> picked{-1, -1};
    card->on_profile_changed = [&](int player, int profile) { picked = {player, profile}; };
    card->get_profile_select()->handle_event(Event::text(std::to_string(custom)));
    EXPECT_EQ(picked, std::make_pair(1, custom));
}

TEST_F(PlayersTest, EditProfileOpensTheRowsOfACommittedPlayerAndGoBackFocusesItsCard) {
    ConfigPageControls* page = make_page();
    start();
    // Player 1 has no device yet: the grid stays.
    page->edit_player_profile(0);
    id.process_updates();
    EXPECT_FALSE(page->is_showing_mappings());

    commit_keyboards(1);
    // The page is built anew after the commit, so its cards start from the player's new device.
    page = make_page();
    PlayerCard* card = page->player_cards[0];
    EXPECT_EQ(card->get_icon_state(), PlayerCardIcon::Keyboard);
    ASSERT_TRUE(card->get_edit_button()->is_enabled());
    card->get_edit_button()->handle_event(Event::click(0, 0));
    id.process_updates();
    ASSERT_TRUE(page->is_showing_mappings());
    EXPECT_EQ(page->editing_label_text, "Editing: Keyboard (Player 1)");
    EXPECT_EQ(page->profile_index, zrvinput::find_mp_keyboard_profile(0));
    EXPECT_FALSE(shown(page->assign_players_button));
    EXPECT_TRUE(shown(page->back_button));
    ASSERT_EQ(page->row_groups.size(), 2u);
    EXPECT_FALSE(shown(page->row_groups[1]));  // a keyboard player: no menu inputs
    // Opening the rows moves the focus to the first slot of the first row, so that keys work on
    // the mappings at once.
    EXPECT_EQ(id.get_focused_element(), static_cast<Element*>(page->input_rows[0]->binding_buttons[0]));

    // Focus is checked only after a second round of updates, with the engine's update between the
    // two. The card is looked up again through the page, not through the pointer taken before the
    // mappings opened.
    page->go_back();
    id.process_updates();
    engine->Update();
    id.process_updates();
    ASSERT_FALSE(page->is_showing_mappings());
    EXPECT_EQ(id.get_focused_element(), static_cast<Element*>(page->player_cards[0]->get_edit_button()));
    EXPECT_FALSE(shown(page->back_button));
}

TEST_F(PlayersTest, WithAllPlayersCommittedTheModalOffersKeepAndReassign) {
    // Both players are committed before the modal exists, so it comes up in its stopped layout:
    // keep and reassign are offered, and confirm, which belongs to a running assignment, is
    // hidden.
    commit_keyboards(2);
    AssignPlayersModal* modal = make_modal();
    start();
    modal->rebuild_cards();
    modal->update_buttons();
    EXPECT_TRUE(shown(modal->keep_button));
    EXPECT_TRUE(modal->keep_button->is_enabled());
    EXPECT_EQ(id.get_focused_element(), static_cast<Element*>(modal->keep_button));
    EXPECT_TRUE(modal->retry_button->is_enabled());
    EXPECT_FALSE(shown(modal->confirm_button));
    id.process_updates();
    EXPECT_EQ(modal->retry_button->get_label()->get_rml_element()->GetInnerRML(), "Reassign");
    EXPECT_EQ(modal->cards[1]->get_icon_state(), PlayerCardIcon::Keyboard);  // the committed table

    // Back moves to "Keep players" first, then keeps.
    modal->retry_button->focus();
    modal->handle_event(Event::menu_action(MenuAction::Back));
    EXPECT_EQ(id.get_focused_element(), static_cast<Element*>(modal->keep_button));
    modal->keep_button->handle_event(Event::click(0, 0));
    EXPECT_EQ(zrvinput::get_committed_count(), 2u);
    EXPECT_FALSE(zrvinput::is_assigning());
}

TEST_F(PlayersTest, AKeyboardAssignmentFillsTheCompactCardsInTurn) {
    AssignPlayersModal* modal = make_modal();
    start();
    modal->rebuild_cards();
    modal->restart();
    id.process_updates();
    ASSERT_EQ(modal->cards.size(), 2u);
    // Only the first free card is Next; those after it wait their turn.
    EXPECT_EQ(modal->cards[0]->get_icon_state(), PlayerCardIcon::Next);
    EXPECT_EQ(modal->cards[1]->get_icon_state(), PlayerCardIcon::Waiting);
    EXPECT_FALSE(shown(modal->keep_button));
    EXPECT_FALSE(modal->retry_button->is_enabled());
    EXPECT_FALSE(modal->confirm_button->is_enabled());
    // With keep hidden and the other two buttons disabled, no button can take the focus, so it
    // rests on the sink.
    EXPECT_EQ(id.get_focused_element(), modal->focus_sink);
    // Back does nothing while players are awaited.
    modal->handle_event(Event::menu_action(MenuAction::Back));
    EXPECT_EQ(id.get_focused_element(), modal->focus_sink);

    // A key joins the keyboard; arrows do not; the next card offers a
    // further keyboard player.
    key(SDL_SCANCODE_DOWN);
    id.process_updates();
    EXPECT_EQ(modal->cards[0]->get_icon_state(), PlayerCardIcon::Next);
    key(SDL_SCANCODE_K);
    key(SDL_SCANCODE_J);  // refreshes, joins nobody
    id.process_updates();
    EXPECT_EQ(modal->cards[0]->get_icon_state(), PlayerCardIcon::Keyboard);
    EXPECT_EQ(modal->cards[1]->get_icon_state(), PlayerCardIcon::Next);
    // The button for a further keyboard player sits only on the card whose turn it is, and only
    // once the keyboard has joined.
    EXPECT_EQ(modal->cards[0]->get_add_keyboard_button(), nullptr);
    PillButton* add = modal->cards[1]->get_add_keyboard_button();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->get_id(), "AddMultiplayerPill");
    // A second key press cannot add a second keyboard player, so this button does. It fills the
    // last card, which enables confirm.
    add->handle_event(Event::click(0, 0));
    id.process_updates();
    EXPECT_EQ(modal->cards[1]->get_icon_state(), PlayerCardIcon::Keyboard);
    EXPECT_EQ(modal->cards[1]->get_add_keyboard_button(), nullptr);
    EXPECT_TRUE(modal->confirm_button->is_enabled());
    EXPECT_TRUE(modal->retry_button->is_enabled());

    // Reassign empties the table and waits again on the sink.
    modal->retry_button->handle_event(Event::click(0, 0));
    id.process_updates();
    EXPECT_EQ(modal->cards[0]->get_icon_state(), PlayerCardIcon::Next);
    EXPECT_EQ(id.get_focused_element(), modal->focus_sink);

    // Escape stops the assignment: the stopped layout shows at once.
    key(SDL_SCANCODE_K);
    key(SDL_SCANCODE_ESCAPE);
    id.process_updates();
    EXPECT_FALSE(zrvinput::is_assigning());
    EXPECT_TRUE(shown(modal->keep_button));
    EXPECT_FALSE(modal->keep_button->is_enabled());  // nobody committed
    EXPECT_FALSE(shown(modal->confirm_button));
    EXPECT_EQ(modal->cards[0]->get_icon_state(), PlayerCardIcon::Waiting);  // the committed table
}

TEST_F(PlayersTest, CardRowsFillTheLastRowAndScrollBeyondTwelve) {
    AssignPlayersModal* modal = make_modal();
    struct Case {
        uint64_t players;
        size_t rows;
        size_t last_row_cards;
        float max_height;
    };
    // Five players give rows of 4 and 1, thirteen give 4, 4, 4 and 1. Thirteen is above twelve, so
    // the holder's height is limited to 528 and it scrolls. The case of four comes last to check
    // that the same modal drops the extra rows and the limit again.
    for (const Case& c : {Case{5, 2, 1, 1080}, Case{13, 4, 1, 528}, Case{4, 1, 4, 1080}}) {
        SCOPED_TRACE(c.players);
        players(c.players);
        id.process_updates();  // a changed count rebuilds the cards
        ASSERT_EQ(modal->cards.size(), c.players);
        const auto& rows = modal->card_holder->get_children();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows[0]->get_id(), "PlayerCardRowWrapper0");
        const auto& last = rows.back()->get_children();
        size_t cards = 0;
        for (Element* entry : last)
            if (entry->get_type_name() == "PlayerCard")
                cards++;
            else
                EXPECT_EQ(zrvtest::dp(entry, Rml::PropertyId::Width), 128.0f);
        EXPECT_EQ(cards, c.last_row_cards);
        // A last row beyond the first is filled up to four entries: with five players, one card
        // and three spacers. A single row holds only its cards.
        EXPECT_EQ(last.size(), c.players > 4 ? 4u : c.last_row_cards);
        EXPECT_EQ(zrvtest::dp(modal->card_holder, Rml::PropertyId::MaxHeight), c.max_height);
    }
}

TEST_F(PlayersTest, AClosingFromAnotherThreadTakesEffectAtTheModalsNextUpdate) {
    AssignPlayersModal* modal = make_modal();
    // The modal's update is queued here on the UI thread, so that the process_updates() below
    // reaches the modal.
    modal->queue_update();
    // The join comes before the check, so the request has certainly been made while the modal is
    // still open: the call only asks, and the update closes.
    std::thread([] { close_assign_players_modal(); }).join();
    EXPECT_TRUE(modal->open);
    id.process_updates();
    EXPECT_FALSE(modal->open);
    // The modal is gone after this, and a further request to close must return without touching
    // it.
    root->clear_children();
    close_assign_players_modal();  // no modal: nothing
}

}  // namespace
