// The modal through the driver: its hints from the current profile in their
// fixed order, the refresh when the device changes, opening and closing.
#include "menus_driver_fixture.h"
#include "zrvui/button.h"

using zrvinput::GameInput;
using zrvinput::InputDevice;
using zrvui::MenuAction;
using zrvui::Modal;

namespace {

class ModalTest : public menus_test::MenusDriverTest {
protected:
    Modal* make() {
        Modal* modal = Modal::create_modal(zrvui::ModalType::Default);
        modal->context.set_captures_input(true);
        return modal;
    }
    // Registers in an order unlike the hints'.
    void register_all(Modal* modal) {
        modal->context.open();
        for (auto [action, label] : {std::pair{MenuAction::Apply, "Apply"}, {MenuAction::TabRight, "Next"},
                                     {MenuAction::Back, "Back"}, {MenuAction::TabLeft, "Previous"},
                                     {MenuAction::Accept, "Select"}})
            modal->set_menu_action_callback(action, [] {}, label);
        modal->context.close();
    }
};

TEST_F(ModalTest, HintsComeFromTheProfileInAFixedOrder) {
    Modal* modal = make();
    frame();
    const std::string close = "Close: " + glyph(InputDevice::Keyboard, GameInput::TOGGLE_MENU);
    EXPECT_EQ(hints(modal), (std::vector<std::string>{close}));
    EXPECT_EQ(modal->hint_device, 1);

    // The keyboard's Back and tab keys are the reserved F15-F17: left out.
    register_all(modal);
    frame();
    EXPECT_EQ(hints(modal),
              (std::vector<std::string>{"Select: " + glyph(InputDevice::Keyboard, GameInput::ACCEPT_MENU), close,
                                        "Apply: " + glyph(InputDevice::Keyboard, GameInput::APPLY_MENU)}));

    // No bound input, or an empty label: no hint.
    zrvinput::clear_input_bindings(zrvinput::get_sp_keyboard_profile_index(), GameInput::ACCEPT_MENU);
    modal->context.open();
    modal->set_menu_action_callback(MenuAction::Apply, [] {}, "");
    modal->context.close();
    frame();
    EXPECT_EQ(hints(modal), (std::vector<std::string>{close}));

    // The controller profile binds all six, Apply to two buttons.
    zrvui::set_last_input_controller(true);
    modal->context.open();
    modal->set_menu_action_callback(MenuAction::Apply, [] {}, "Apply");
    modal->context.close();
    frame();
    auto pad_glyph = [](GameInput input, int slot) {
        return zrvinput::get_input_binding(zrvinput::get_sp_controller_profile_index(), input, slot).to_string();
    };
    EXPECT_EQ(hints(modal), (std::vector<std::string>{
                                "Select: " + pad_glyph(GameInput::ACCEPT_MENU, 0),
                                "Back: " + pad_glyph(GameInput::BACK_MENU, 0),
                                "Close: " + pad_glyph(GameInput::TOGGLE_MENU, 0),
                                "Previous: " + pad_glyph(GameInput::TAB_LEFT_MENU, 0),
                                "Next: " + pad_glyph(GameInput::TAB_RIGHT_MENU, 0),
                                "Apply: " + pad_glyph(GameInput::APPLY_MENU, 0) + " " +
                                    pad_glyph(GameInput::APPLY_MENU, 1),
                            }));
    // Glyphs are in the prompt font.
    zrvui::Element* glyph_label = modal->hint_bar->get_children()[0]->get_children()[1];
    const Rml::Property* family = glyph_label->get_rml_element()->GetLocalProperty(Rml::PropertyId::FontFamily);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->Get<Rml::String>(), "promptfont");
}

TEST_F(ModalTest, HintsFollowTheDeviceOnlyWhileOpen) {
    Modal* modal = make();
    frame();
    const std::string keyboard = "Close: " + glyph(InputDevice::Keyboard, GameInput::TOGGLE_MENU);
    const std::string controller = "Close: " + glyph(InputDevice::Controller, GameInput::TOGGLE_MENU);
    ASSERT_NE(keyboard, controller);

    zrvui::set_last_input_controller(true);
    frame();
    EXPECT_EQ(hints(modal), (std::vector<std::string>{keyboard}));  // closed: not refreshed

    modal->context.open();
    modal->open();
    modal->context.close();
    frame();
    EXPECT_EQ(hints(modal), (std::vector<std::string>{controller}));
    zrvui::set_last_input_controller(false);
    frame();
    EXPECT_EQ(hints(modal), (std::vector<std::string>{keyboard}));

    // Multiplayer without an assigned first player: an empty bar.
    zrvinput::set_single_player(false);
    frame();
    EXPECT_TRUE(hints(modal).empty());
    EXPECT_EQ(modal->hint_device, 2);
    EXPECT_EQ(modal->hint_profile, -1);
    zrvinput::set_single_player(true);
}

TEST_F(ModalTest, OpenAndCloseShowTheContextOnce) {
    Modal* modal = make();
    int closes = 0;
    modal->set_on_close_callback([&] { ++closes; });
    // Closing a modal that was never shown still counts.
    EXPECT_TRUE(modal->close());
    EXPECT_FALSE(modal->is_open);
    EXPECT_EQ(closes, 1);

    modal->context.open();
    zrvui::Button* inside = modal->context.create_element<zrvui::Button>(modal->body, "In", zrvui::ButtonStyle::Primary, 48);
    modal->context.set_autofocus_element(inside);
    modal->open();
    modal->open();
    modal->context.close();
    frame();
    EXPECT_TRUE(modal->is_open);
    EXPECT_TRUE(zrvui::is_context_shown(modal->context));
    EXPECT_EQ(modal->get_display(), zrvui::Display::Block);
    // Toggle (Escape) reaches the modal's callback, which closes it: one
    // hide suffices, so the context was shown once.
    tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_FALSE(modal->is_open);
    EXPECT_FALSE(zrvui::is_context_shown(modal->context));
    EXPECT_EQ(closes, 2);
}

}  // namespace
