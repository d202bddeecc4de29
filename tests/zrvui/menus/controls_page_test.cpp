// The controls page in single-player mode over the input layer's own
// profiles: its groups, the device toggle, recording a binding through the
// capture and the page pointer that other threads reach under a lock.
#include <gtest/gtest.h>

#include <SDL.h>

#include "widget_probes.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/toggle.h"

using namespace zrvui;
using zrvinput::GameInput;
using zrvinput::InputField;
using zrvinput::InputType;

namespace {

class ControlsPageTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // A fresh store and one player, whatever an earlier test assigned.
        zrvinput::set_single_player(true);
        zrvinput::set_player_count(1, 1);
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        keyboard = zrvinput::get_sp_keyboard_profile_index();
        controller = zrvinput::get_sp_controller_profile_index();
        zrvinput::reset_profile_bindings(keyboard, zrvinput::InputDevice::Keyboard);
        zrvinput::reset_profile_bindings(controller, zrvinput::InputDevice::Controller);
        page = id.create_element<ConfigPageControls>(root);
    }
    void TearDown() override {
        zrvinput::stop_scanning_binding();
        WidgetTest::TearDown();
    }
    GameInputRow* row_of(GameInput input) {
        for (GameInputRow* row : page->input_rows)
            if (row->input == input) return row;
        return nullptr;
    }
    bool any_recording() {
        for (GameInputRow* row : page->input_rows)
            for (BindingButton* button : row->binding_buttons)
                if (button->is_recording()) return true;
        return false;
    }
    int keyboard = -1, controller = -1;
    ConfigPageControls* page = nullptr;
};

TEST_F(ControlsPageTest, GroupsAndTheKeyboardToggle) {
    id.process_updates();
    ASSERT_EQ(page->row_groups.size(), 2u);
    GameInputRowsWrapper* games = page->row_groups[0];
    GameInputRowsWrapper* menus = page->row_groups[1];
    EXPECT_FALSE(games->is_menu_group);
    EXPECT_TRUE(menus->is_menu_group);
    EXPECT_EQ(games->get_children().size(), 18u);  // rows only: no title
    ASSERT_EQ(menus->get_children().size(), 7u);   // the title and 6 rows
    EXPECT_EQ(menus->get_children()[0]->get_rml_element()->GetInnerRML(), "Menu Inputs");
    EXPECT_EQ(page->profile_index, controller);

    struct Case {
        bool keyboard;
        bool menus_shown;
    };
    for (Case c : {Case{true, false}, Case{false, true}}) {
        page->on_device_toggled(c.keyboard);
        EXPECT_EQ(page->profile_index, c.keyboard ? keyboard : controller);
        EXPECT_EQ(menus->get_display() != Display::None, c.menus_shown);
        GameInputRowsWrapper* last = c.menus_shown ? menus : games;
        EXPECT_EQ(zrvtest::dp(games, Rml::PropertyId::MarginTop), 8.0f);
        EXPECT_EQ(zrvtest::dp(last, Rml::PropertyId::MarginBottom), 8.0f);
        if (c.menus_shown) { EXPECT_EQ(zrvtest::dp(games, Rml::PropertyId::MarginBottom), 0.0f); }
        // The rows show the chosen profile's bindings.
        EXPECT_EQ(row_of(GameInput::A)->binding_buttons[0]->get_binding_text(),
                  zrvinput::get_input_binding(page->profile_index, GameInput::A, 0).to_string());
    }
}

TEST_F(ControlsPageTest, ACaptureEndsAtTheNextUpdateWhetherRecordedOrCancelled) {
    page->on_device_toggled(true);
    GameInputRow* row = row_of(GameInput::B);
    const InputField before = zrvinput::get_input_binding(keyboard, GameInput::B, 1);

    // Cancelled: nothing changes, the record look ends.
    row->binding_buttons[1]->handle_event(Event::click(0, 0));
    EXPECT_TRUE(zrvinput::is_scanning_binding());
    EXPECT_TRUE(row->binding_buttons[1]->is_recording());
    zrvinput::stop_scanning_binding();
    id.process_updates();
    EXPECT_FALSE(any_recording());
    EXPECT_EQ(zrvinput::get_input_binding(keyboard, GameInput::B, 1), before);

    // Recorded: the slot shows the new key at the next update.
    row->binding_buttons[1]->handle_event(Event::click(0, 0));
    const InputField key{InputType::Keyboard, SDL_SCANCODE_M};
    zrvinput::finish_scanning_binding(key);
    EXPECT_TRUE(row->binding_buttons[1]->is_recording());
    id.process_updates();
    EXPECT_FALSE(any_recording());
    EXPECT_EQ(zrvinput::get_input_binding(keyboard, GameInput::B, 1), key);
    EXPECT_EQ(row->binding_buttons[1]->get_binding_text(), key.to_string());
}

TEST_F(ControlsPageTest, ClearAndResetActOnTheShownProfile) {
    page->on_device_toggled(true);
    const InputField up0 = zrvinput::get_input_binding(keyboard, GameInput::Y_AXIS_POS, 0);
    ASSERT_NE(up0, InputField{});
    page->clear_input(GameInput::Y_AXIS_POS, false);
    EXPECT_EQ(zrvinput::get_input_binding(keyboard, GameInput::Y_AXIS_POS, 0), InputField{});
    EXPECT_EQ(row_of(GameInput::Y_AXIS_POS)->binding_buttons[0]->get_binding_text(), "");
    page->reset_to_defaults();
    EXPECT_EQ(row_of(GameInput::Y_AXIS_POS)->binding_buttons[0]->get_binding_text(), up0.to_string());
}

// The description panel shows a shown row's text: a menu input's text
// goes when the keyboard profile hides its row; a game input's stays.
TEST_F(ControlsPageTest, TheDescriptionPanelKeepsNoTextOfAHiddenRow) {
    // A game input with a text of its own (they have none by default),
    // given back afterwards; the page built again to take it.
    struct Described {
        std::string before = zrvinput::get_input_description(GameInput::DPAD_RIGHT);
        Described() { zrvinput::set_input_description(GameInput::DPAD_RIGHT, "Right on the cross."); }
        ~Described() { zrvinput::set_input_description(GameInput::DPAD_RIGHT, before); }
    } described;
    page->request_update();
    start();
    // What the panel shows once the queued text is set.
    auto panel = [&] {
        id.process_updates();
        return page->description_label->get_rml_element()->GetInnerRML();
    };
    const std::string tab_right = escape_text(zrvinput::get_input_description(GameInput::TAB_RIGHT_MENU));
    ASSERT_NE(tab_right, "");
    row_of(GameInput::TAB_RIGHT_MENU)->focus_first_binding();
    ASSERT_EQ(panel(), tab_right);
    page->device_toggle->focus();
    page->device_toggle->handle_event(Event::click(0, 0));
    ASSERT_TRUE(page->keyboard_selected);
    EXPECT_EQ(panel(), "") << "the hidden row's text stays";

    row_of(GameInput::DPAD_RIGHT)->focus_first_binding();
    ASSERT_EQ(panel(), "Right on the cross.");
    page->on_device_toggled(false);
    page->on_device_toggled(true);
    EXPECT_EQ(panel(), "Right on the cross.");
}

TEST_F(ControlsPageTest, OtherThreadsReachOnlyTheLivePage) {
    ConfigPageControls::request_instance_update();
    EXPECT_EQ(page->update_count.load(), 1);
    id.process_updates();
    EXPECT_EQ(page->rendered_update_count, 1);
    root->clear_children();
    EXPECT_EQ(ConfigPageControls::instance, nullptr);
    ConfigPageControls::request_instance_update();  // no page: nothing
}

}  // namespace
