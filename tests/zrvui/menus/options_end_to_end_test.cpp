// End to end on lavapipe: a modal holding the options page of one settings
// store, shown through the driver and driven by keys and a virtual
// controller through the input layer's pump; the frames are read back.
#include <cstdint>

#include "menus_driver_fixture.h"
#include "zrv/config/config.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/radio.h"
#include "zrvui/toggle.h"

using zrv::config::Config;
using zrv::config::ConfigValue;
using zrvinput::GameInput;
using zrvinput::InputDevice;

namespace {

class OptionsEndToEnd : public menus_test::MenusDriverTest {
protected:
    bool focused(zrvui::Element* element) {
        Rml::Element* focus = zrvui::get_engine_context()->GetFocusElement();
        for (; focus != nullptr; focus = focus->GetParentNode())
            if (focus == element->get_rml_element()) return true;
        return false;
    }
    // A sum over the description panel's box, which its text changes.
    uint64_t description_pixels(zrvui::ConfigPageOptionsMenu* page) {
        Rml::Element* e = page->description_label->get_rml_element();
        const Rml::Vector2f at = e->GetAbsoluteOffset(Rml::BoxArea::Border);
        const Rml::Vector2f size = e->GetBox().GetSize(Rml::BoxArea::Border);
        uint64_t sum = 0;
        for (uint32_t y = uint32_t(at.y); y < uint32_t(at.y + size.y) && y < 1080; y++)
            for (uint32_t x = uint32_t(at.x); x < uint32_t(at.x + size.x) && x < 1920; x++) {
                const ui_test::Rgba p = target->at(x, y);
                sum += uint64_t(p.r) * 3 + uint64_t(p.g) * 5 + uint64_t(p.b) * 7;
            }
        return sum;
    }
};

TEST_F(OptionsEndToEnd, KeysAndAControllerDriveTheRowsHintsAndDescription) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();
    ASSERT_NE(zrvinput::get_controller_from_instance_id(pad.id), nullptr);

    Config store("Test", "test", false);
    store.add_enum_option("mode", "Mode", "How the window shows.", {{0, "w", "Windowed"}, {4, "f", "Fullscreen"}}, 0);
    store.add_bool_option("vsync", "VSync", "Waits for the display's refresh before each frame.", false);
    store.add_enum_option("speed", "Speed", "Only a few words.", {{1, "s", "Slow"}, {2, "q", "Quick"}}, 1);

    zrvui::Modal* modal = zrvui::Modal::create_modal(zrvui::ModalType::Default);
    modal->context.set_captures_input(true);
    modal->context.set_captures_mouse(true);
    modal->context.open();
    auto* page = modal->context.create_element<zrvui::ConfigPageOptionsMenu>(modal->body, &store, true);
    auto* mode = static_cast<zrvui::ConfigOptionEnum*>(page->option_elements[0]);
    auto* vsync = static_cast<zrvui::ConfigOptionBool*>(page->option_elements[1]);
    auto* speed = static_cast<zrvui::ConfigOptionEnum*>(page->option_elements[2]);
    modal->context.set_autofocus_element(mode->radio->get_options()[0]);
    modal->open();
    modal->context.close();
    frame();
    frame();
    ASSERT_TRUE(focused(mode));
    const std::string keyboard_close = "Close: " + glyph(InputDevice::Keyboard, GameInput::TOGGLE_MENU);
    const std::string pad_close = "Close: " + glyph(InputDevice::Controller, GameInput::TOGGLE_MENU);
    EXPECT_EQ(hints(modal), (std::vector<std::string>{keyboard_close}));
    EXPECT_EQ(page->description_option_id, "mode");
    const uint64_t mode_text = description_pixels(page);

    // Down moves to the next row, whose description takes the panel.
    tap(SDLK_DOWN, SDL_SCANCODE_DOWN);
    frame();
    EXPECT_TRUE(focused(vsync));
    EXPECT_EQ(page->description_option_id, "vsync");
    frame();
    const uint64_t vsync_text = description_pixels(page);
    EXPECT_NE(vsync_text, mode_text);

    // The controller: its D-pad moves on, and the hints show its glyphs.
    press_pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    frame();
    frame();
    EXPECT_TRUE(focused(speed));
    EXPECT_EQ(hints(modal), (std::vector<std::string>{pad_close}));
    EXPECT_NE(description_pixels(page), vsync_text);

    // Right then accept picks the Enum row's next choice: the store has it.
    press_pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    press_pad(SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_EQ(store.get_option_value("speed"), ConfigValue(uint32_t(2)));
    EXPECT_EQ(speed->radio->get_index(), 1u);

    // The next key brings the keyboard's glyphs back.
    tap(SDLK_UP, SDL_SCANCODE_UP);
    frame();
    EXPECT_TRUE(focused(vsync));
    EXPECT_EQ(hints(modal), (std::vector<std::string>{keyboard_close}));

    // Up to the first row, Right and Return: the window mode changes by value.
    tap(SDLK_UP, SDL_SCANCODE_UP);
    frame();
    EXPECT_TRUE(focused(mode));
    tap(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frame();
    EXPECT_EQ(store.get_option_value("mode"), ConfigValue(uint32_t(4)));

    // A change made in code shows in the row at the next frame.
    store.set_option_value_and_refresh("vsync", true);
    frame();
    EXPECT_TRUE(vsync->toggle->is_checked());
}

}  // namespace
