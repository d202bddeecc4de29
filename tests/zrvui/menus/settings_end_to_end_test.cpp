// End to end on lavapipe: the settings modal as the host registers its tabs
// (against a temporary data folder), opened at "general" as the launcher
// opens it, driven by keys and a virtual controller through the input
// layer's pump; the frames are read back.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "guestos/renderer_context.h"
#include "host/config_pages.h"
#include "menus_driver_fixture.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/controls_file.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"
#include "zrvui/menus/assign_players_modal.h"
#include "zrvui/menus/binding_button.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/menus/player_card.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvinput/game_input.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/prompts.h"
#include "zrvui/button.h"
#include "zrvui/tabs.h"
#include "zrv/mods/mods.h"
#include "rml/core.h"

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
    // The element's box in the frame, in pixels.
    struct Box {
        uint32_t x0, y0, x1, y1;
    };
    static Box box_of(zrvui::ContextId context, zrvui::Element* element) {
        zrvui::ContextSwitch open(context);
        const float x = element->get_absolute_left(), y = element->get_absolute_top();
        return {uint32_t(x), uint32_t(y), uint32_t(x + element->get_client_width()),
                uint32_t(y + element->get_client_height())};
    }
    // Colour sums over the box; a text or a dot in it changes them.
    uint64_t box_sum(Box b) const {
        uint64_t sum = 0;
        for (uint32_t y = b.y0; y < b.y1; y++)
            for (uint32_t x = b.x0; x < b.x1; x++) {
                const ui_test::Rgba p = target->at(x, y);
                sum += (uint64_t(p.r) * 3 + uint64_t(p.g) * 5 + uint64_t(p.b) * 7) * ((x - b.x0) + 1);
            }
        return sum;
    }
    // A click at the centre of the element's box.
    void click(zrvui::ContextId context, zrvui::Element* element) {
        const Box b = box_of(context, element);
        const int x = int(b.x0 + b.x1) / 2, y = int(b.y0 + b.y1) / 2;
        pump({ui_test::mouse(SDL_MOUSEMOTION, x, y)});
        pump({ui_test::mouse(SDL_MOUSEBUTTONDOWN, x, y), ui_test::mouse(SDL_MOUSEBUTTONUP, x, y)});
    }
    // Gives the element the keyboard focus in its own context.
    static void focus(zrvui::ContextId context, zrvui::Element* element) {
        const bool opened = context.open_if_not_already();
        element->focus();
        if (opened) context.close();
    }
    // Opens the settings modal at the controls tab as the launcher does.
    zrvui::ConfigPageControls* open_controls() {
        zrvui::config::open_tab("controls");
        zrvui::hide_all_contexts();
        zrvui::config::open_modal();
        frames();
        return zrvui::ConfigPageControls::instance;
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

// A click at the centre of each tab header switches to that tab, the
// headers at the right end of the row included.
TEST_F(SettingsEndToEnd, AClickOnEachTabHeadersCentreSwitchesToItsTab) {
    zrvui::update_game_mod_id("sfs");
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    zrvui::config::open_tab("general");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    frames();
    ASSERT_EQ(modal->tab_set->tabs.size(), 5u);
    for (int index : {4, 0, 3, 1, 2, 3, 4}) {
        click(modal->context, modal->tab_set->tabs[size_t(index)]);
        frames();
        EXPECT_EQ(modal->current_tab_index, index) << modal->tabs[size_t(index)].label;
    }
}

// The apply-or-discard prompt opened by a click and answered by key: the
// key finds Discard focused, as when keys opened it.
TEST_F(SettingsEndToEnd, APromptOpenedByAClickTakesItsAnswerByKeyOnDiscard) {
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    zrv::config::Config& graphics = zrvui::config::get_graphics_config();
    zrvui::config::open_tab("graphics");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    frames();
    // Resolution one to the left, pending.
    for (SDL_Keycode k : {SDLK_DOWN, SDLK_LEFT, SDLK_RETURN}) {
        tap(k, SDL_GetScancodeFromKey(k));
        frame();
    }
    ASSERT_EQ(graphics.get_temp_option_value("res_option"), zrv::config::ConfigValue(uint32_t(1)));

    // A click on another header asks; Return answers.
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    click(modal->context, modal->tab_set->tabs[3]);
    frames();
    ASSERT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    ASSERT_TRUE(zrvui::is_mouse_mode_active());
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_EQ(graphics.get_temp_option_value("res_option"), zrv::config::ConfigValue(uint32_t(2)));
    EXPECT_EQ(modal->current_tab_index, 1);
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
    // The button's box and its neighbour's, slot 0 of the same row.
    const Box box = box_of(context, button);
    const Box neighbour = box_of(context, row->binding_buttons[0]);
    const uint64_t idle = box_sum(box), neighbour_idle = box_sum(neighbour);

    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    ASSERT_TRUE(zrvinput::is_scanning_binding());
    EXPECT_TRUE(button->is_recording());
    // The record dot shows inside the button, nowhere beside it.
    const uint64_t recording = box_sum(box);
    EXPECT_NE(recording, idle);
    EXPECT_EQ(box_sum(neighbour), neighbour_idle);
    const ui_test::Rgba centre = target->at((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_GT(int(centre.r), int(centre.b) + 64) << "the red dot at the button's centre";

    press_pad(SDL_CONTROLLER_BUTTON_X);
    frames();
    // The glyph replaces the dot at the same place.
    const uint64_t recorded = box_sum(box);
    EXPECT_NE(recorded, idle);
    EXPECT_NE(recorded, recording);
    EXPECT_EQ(box_sum(neighbour), neighbour_idle);
    EXPECT_FALSE(zrvinput::is_scanning_binding());
    EXPECT_FALSE(button->is_recording());
    const zrvinput::InputField x{zrvinput::InputType::ControllerButton, SDL_CONTROLLER_BUTTON_X};
    EXPECT_EQ(zrvinput::get_input_binding(page->profile_index, row->input, 1), x);
    EXPECT_EQ(button->get_binding_text(), x.to_string());
}

TEST_F(SettingsEndToEnd, TwoPlayersClaimTheKeyboardAndAControllerAndTheControllersNewBindingIsSaved) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();
    // The page is built in the player mode that the option gives.
    zrvui::config::get_general_config().set_option_value("two_players", zrv::config::ConfigValue(uint32_t(1)));
    zrvinput::set_single_player(false);
    zrvinput::set_player_count(2, 2);
    zrvui::ConfigPageControls* page = open_controls();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->multiplayer);
    ASSERT_EQ(page->player_cards.size(), 2u);
    const zrvui::ContextId settings = zrvui::config::get_modal_context_id();

    // "Assign players" starts an assignment and shows the modal over the
    // settings.
    focus(settings, page->assign_players_button);
    frames();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    zrvui::AssignPlayersModal* modal = zrvui::AssignPlayersModal::get();
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::get_assign_players_context_id()));
    ASSERT_TRUE(zrvinput::is_assigning());
    ASSERT_EQ(modal->cards.size(), 2u);

    // A key press claims the keyboard, a controller button the pad.
    tap(SDLK_k, SDL_SCANCODE_K);
    frames();
    EXPECT_EQ(modal->cards[0]->get_icon_state(), zrvui::PlayerCardIcon::Keyboard);
    press_pad(SDL_CONTROLLER_BUTTON_A);
    frames();
    EXPECT_EQ(modal->cards[1]->get_icon_state(), zrvui::PlayerCardIcon::Controller);
    ASSERT_TRUE(modal->confirm_button->is_enabled());

    // Confirm commits; the input layer's next event closes the modal and
    // the page shows the players' devices.
    focus(zrvui::get_assign_players_context_id(), modal->confirm_button);
    frames();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    EXPECT_FALSE(zrvinput::is_assigning());
    ASSERT_EQ(zrvinput::get_committed_count(), 2u);
    pump({key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false)});
    frames();
    EXPECT_FALSE(zrvui::is_context_shown(zrvui::get_assign_players_context_id()));
    EXPECT_TRUE(zrvui::is_context_shown(settings));
    ASSERT_EQ(page->player_cards.size(), 2u);
    EXPECT_EQ(page->player_cards[0]->get_icon_state(), zrvui::PlayerCardIcon::Keyboard);
    EXPECT_EQ(page->player_cards[1]->get_icon_state(), zrvui::PlayerCardIcon::Controller);

    // Player 2 edits the controller's profile and records the pad's X.
    focus(settings, page->player_cards[1]->get_edit_button());
    frames();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    ASSERT_TRUE(page->is_showing_mappings());
    const int profile = page->profile_index;
    EXPECT_EQ(profile, zrvinput::get_player_profile_index(1, zrvinput::InputDevice::Controller));
    zrvui::GameInputRow* row = page->input_rows[0];
    focus(settings, row->binding_buttons[1]);
    frames();
    tap(SDLK_RETURN, SDL_SCANCODE_RETURN);
    frames();
    ASSERT_TRUE(zrvinput::is_scanning_binding());
    press_pad(SDL_CONTROLLER_BUTTON_X);
    frames();
    const zrvinput::InputField x{zrvinput::InputType::ControllerButton, SDL_CONTROLLER_BUTTON_X};
    EXPECT_EQ(zrvinput::get_input_binding(profile, row->input, 1), x);
    EXPECT_EQ(row->binding_buttons[1]->get_binding_text(), x.to_string());

    // The file keeps it: read back into an emptied store.
    const std::string key = zrvinput::get_profile(profile).key;
    const std::filesystem::path file = settings_folder / "controls.json";
    ASSERT_TRUE(zrvinput::save_controls_config(file));
    zrvinput::clear_profile_store();
    zrvinput::load_controls_config(file);
    const int loaded = zrvinput::find_profile_by_key(key);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(zrvinput::get_input_binding(loaded, row->input, 1), x);
}

TEST_F(SettingsEndToEnd, OnlyAMenuInputsNewBindingRebuildsTheModalsHints) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();
    zrvinput::set_single_player(true);
    zrvui::ConfigPageControls* page = open_controls();
    ASSERT_NE(page, nullptr);
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    const zrvui::ContextId settings = zrvui::config::get_modal_context_id();
    // Clicks the slot's binding button and presses the pad's button.
    auto record = [&](zrvinput::GameInput input, int slot, SDL_GameControllerButton button) {
        for (zrvui::GameInputRow* row : page->input_rows)
            if (row->input == input) {
                zrvui::ContextSwitch open(settings);
                row->binding_buttons[size_t(slot)]->handle_event(zrvui::Event::click(0, 0));
            }
        frames();
        ASSERT_TRUE(zrvinput::is_scanning_binding());
        press_pad(button);
        frames();
        ASSERT_FALSE(zrvinput::is_scanning_binding());
    };
    auto first_hint = [&] {
        hints(modal);
        return modal->hint_bar->get_children().front()->get_resource_id();
    };
    // The hints show the controller's bindings.
    zrvui::set_last_input_controller(true);
    frames();
    const zrvui::ResourceId before = first_hint();
    const std::vector<std::string> texts = hints(modal);

    record(zrvinput::GameInput::A, 1, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(first_hint(), before);

    record(zrvinput::GameInput::BACK_MENU, 0, SDL_CONTROLLER_BUTTON_Y);  // the "Close" hint
    EXPECT_FALSE(first_hint() == before);
    const std::string y = zrvinput::InputField{zrvinput::InputType::ControllerButton, SDL_CONTROLLER_BUTTON_Y}.to_string();
    EXPECT_NE(hints(modal), texts);
    bool shows_y = false;
    for (const std::string& hint : hints(modal)) shows_y = shows_y || hint.find(y) != std::string::npos;
    EXPECT_TRUE(shows_y);
}

// Leaving the controls tab writes the bindings even when none changed; the
// mods tab writes nothing when the modal closes over it.
TEST_F(SettingsEndToEnd, LeavingTheControlsTabWritesTheBindingsAndTheModsTabWritesNothing) {
    namespace fs = std::filesystem;
    zrvui::update_game_mod_id("sfs");
    const fs::path data = zrv::get_app_folder_path();
    const fs::path controls = data / "controls.json";
    zrvui::config::open_tab("controls");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    frames();
    // (Opening asks the current tab too, which writes them already.)
    fs::remove(controls);
    zrvui::config::open_tab("sound");
    frames();
    EXPECT_TRUE(fs::exists(controls));

    fs::remove(controls);
    zrvui::config::open_tab("mods");
    frames();
    ASSERT_EQ(zrvui::config::get_modal()->tabs[size_t(zrvui::config::get_modal()->current_tab_index)].id, "mods");
    auto snapshot = [&] {
        std::map<std::string, fs::file_time_type> files;
        for (const auto& e : fs::recursive_directory_iterator(data)) files[e.path().string()] = e.last_write_time();
        return files;
    };
    const auto before = snapshot();
    EXPECT_TRUE(zrvui::config::close_modal());
    frames();
    EXPECT_EQ(snapshot(), before);
}

// Nothing moving, nothing laid out: once the modal has settled, frames
// with no input run no layout of any document, on the general page and on
// the mods tab with 20 mods in its list (each a folder with its manifest).
TEST_F(SettingsEndToEnd, AnIdleModalRunsNoLayout) {
    namespace fs = std::filesystem;
    const fs::path mods = zrv::mods::get_mods_folder_path();
    fs::create_directories(mods);
    for (int i = 0; i < 20; i++) {
        const std::string id = "idle" + std::to_string(i);
        fs::create_directories(mods / id);
        std::ofstream(mods / id / "mod.json")
            << R"({"game_id": "sfs", "id": ")" << id << R"(", "display_name": "Mod )" << i
            << R"(", "short_description": "A mod", "description": "A mod that does nothing", "version": "1.0.0",)"
            << R"( "authors": ["A"], "minimum_zrv_version": "0.1.0"})";
    }
    zrv::mods::register_game("sfs");
    zrvui::update_game_mod_id("sfs");
    testing::internal::CaptureStdout();  // the scan's lines
    zrv::mods::scan_mods();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(zrv::mods::get_mod_id_from_filename("idle7"), "idle7");
    auto layouts = [] {
        uint64_t total = 0;
        zrvui::with_ui_state([&](zrvui::UIState& state) {
            for (int i = 0; i < state.context->GetNumDocuments(); i++)
                total += state.context->GetDocument(i)->GetLayoutCount();
        });
        return total;
    };
    zrvui::config::open_tab("general");
    zrvui::hide_all_contexts();
    zrvui::config::open_modal();
    for (const char* tab : {"general", "mods"}) {
        SCOPED_TRACE(tab);
        zrvui::config::open_tab(tab);
        frames(10);
        if (std::string(tab) == "mods") {
            ASSERT_NE(zrvui::get_active_mod_menu(), nullptr);
            EXPECT_EQ(zrvui::get_active_mod_menu()->mod_entry_buttons.size(), 20u);
        }
        const uint64_t settled = layouts();
        frames(20);
        EXPECT_EQ(layouts() - settled, 0u);
    }
    zrvui::config::close_modal();
    frames();
    zrv::mods::clear_mods();
}

}  // namespace
