// End to end on lavapipe: the settings modal as the host registers its tabs
// (against a temporary data folder), opened at "general" as the launcher
// opens it, driven by keys and a virtual controller through the input
// layer's pump; the frames are read back.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "guestos/renderer_context.h"
#include "host/config_pages.h"
#include "menus_driver_fixture.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvinput/game_input.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/prompts.h"
#include "zrvui/tabs.h"

namespace {

class SettingsEndToEnd : public menus_test::MenusDriverTest {
protected:
    // The host's own tabs and default bindings, in a data folder of the
    // test's (the defaults made settable again for each test).
    void register_settings() override {
        zrvinput::reset_default_mappings_for_testing();
        setenv("XDG_DATA_HOME", (settings_folder / "xdg").c_str(), 1);
        zrvui::programconfig::set_program_id("ZrvSettingsTest");
        zrv::set_app_folder_path(zrvui::programconfig::get_app_folder_path());
        zrvui::config::reset_for_testing();
        host::register_config_pages();
    }
    // A weighted sum over every fourth pixel of the frame.
    uint64_t image() const {
        uint64_t sum = 0;
        for (uint32_t y = 0; y < 1080; y += 4)
            for (uint32_t x = 0; x < 1920; x += 4) {
                const ui_test::Rgba p = target->at(x, y);
                sum += (uint64_t(p.r) * 3 + uint64_t(p.g) * 5 + uint64_t(p.b) * 7) * (x + y + 1);
            }
        return sum;
    }
    std::string graphics_file() const {
        std::ifstream in(zrv::get_app_folder_path() / "graphics.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void frames(int count = 3) {
        for (int i = 0; i < count; i++) frame();
    }
};

TEST_F(SettingsEndToEnd, TabsMoveByKeyAndPadAndAPendingResolutionAsksOnEscape) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    zrv::config::Config& graphics = zrvui::config::get_graphics_config();
    ASSERT_EQ(modal->tabs.size(), 5u);

    // The launcher's Settings entry.
    zrvui::config::open_tab("general");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    frames();
    ASSERT_TRUE(zrvui::is_context_shown(modal->context));
    EXPECT_EQ(modal->current_tab_index, 0);
    const uint64_t general = image();

    // The engine's F17 key (no keyboard has it: the UI presses it for the
    // controller): the next tab, and the picture changes.
    zrvui::with_ui_state([](zrvui::UIState& state) { state.context->ProcessKeyDown(Rml::Input::KI_F17, 0); });
    frames();
    EXPECT_EQ(modal->current_tab_index, 1);
    const uint64_t graphics_page = image();
    EXPECT_NE(graphics_page, general);

    // The controller's right shoulder through the input layer; the left one
    // comes back.
    press_pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    frames();
    EXPECT_EQ(modal->current_tab_index, 2);
    EXPECT_NE(image(), graphics_page);
    press_pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    frames();
    ASSERT_EQ(modal->current_tab_index, 1);

    // Into the page: the first row is Resolution, at "Auto"; one to the
    // left and accept picks "Original 2x", pending.
    tap(SDLK_DOWN, SDL_SCANCODE_DOWN);
    frame();
    tap(SDLK_LEFT, SDL_SCANCODE_LEFT);
    frame();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    ASSERT_EQ(graphics.get_temp_option_value("res_option"), zrv::config::ConfigValue(uint32_t(1)));
    EXPECT_EQ(graphics.get_option_value("res_option"), zrv::config::ConfigValue(uint32_t(2)));
    const uint64_t pending = image();

    // Escape asks over the modal, which stays.
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    frames();
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_TRUE(zrvui::is_context_shown(modal->context));
    EXPECT_EQ(prompt.header->get_rml_element()->GetInnerRML(), "Graphics options have unapplied changes.");
    EXPECT_NE(image(), pending);

    // Discard has the focus: Left to Apply, then accept.
    tap(SDLK_LEFT, SDL_SCANCODE_LEFT);
    frame();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_FALSE(zrvui::is_context_shown(modal->context));
    EXPECT_NE(graphics_file().find("\"res_option\": \"Original2x\""), std::string::npos) << graphics_file();
    EXPECT_EQ(guestos::renderer::get_graphics_config().res_option, 1);
    // The host's one-time frame-rate reset reached both too.
    EXPECT_NE(graphics_file().find("\"rr_option\": \"Original\""), std::string::npos);
    EXPECT_EQ(guestos::renderer::get_graphics_config().rr_option, 0);
}

TEST_F(SettingsEndToEnd, AControllerButtonRecordedOnTheControlsTabShowsItsGlyph) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();
    zrvinput::set_single_player(true);
    zrvui::config::open_tab("controls");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    frames();
    zrvui::ConfigPageControls* page = zrvui::ConfigPageControls::instance;
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->input_rows.empty());
    zrvui::GameInputRow* row = page->input_rows[0];
    zrvui::BindingButton* button = row->binding_buttons[1];
    const zrvui::ContextId context = zrvui::config::get_modal_context_id();
    const bool opened = context.open_if_not_already();
    button->focus();
    if (opened) context.close();
    frames();

    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    ASSERT_TRUE(zrvinput::is_scanning_binding());
    EXPECT_TRUE(button->is_recording());

    press_pad(SDL_CONTROLLER_BUTTON_X);
    frames();
    EXPECT_FALSE(zrvinput::is_scanning_binding());
    EXPECT_FALSE(button->is_recording());
    const zrvinput::InputField x{zrvinput::InputType::ControllerButton, SDL_CONTROLLER_BUTTON_X};
    EXPECT_EQ(zrvinput::get_input_binding(page->profile_index, row->input, 1), x);
    EXPECT_EQ(button->get_binding_text(), x.to_string());
}

}  // namespace
