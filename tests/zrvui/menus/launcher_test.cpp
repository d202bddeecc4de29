// The launcher through the UI driver's hooks on lavapipe: the synthetic
// test game registered as the program registers its game, its entries and
// version label, the ROM selection with the dialog and the check answering,
// starting the game, the settings entry, and the game mode chooser over two
// game-mode mods opened by the real mod context from packages in the mods
// folder, their thumbnails drawn in the rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "menus_driver_fixture.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "stb_image_write.h"
#include "synthetic_game.h"
#include "zip_fixture.h"
#include "zrv/game.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/image.h"
#include "zrvui/menus/config_page_controls.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/mod_details_panel.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/toggle.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/tabbed_modal.h"

namespace {

namespace fs = std::filesystem;
using zrv::RomValidationError;
using zrvui::GameOption;

// The program's registration of its game, once before the first test (the
// binding defaults it sets must come before any use), reading the build's
// thumbnail asset as the program does.
class RegisteredGame : public testing::Environment {
public:
    void SetUp() override {
        const fs::path previous = fs::current_path();
        fs::current_path(fs::path(ZRV_TEST_ASSETS).parent_path());
        zrv::GameEntry game;
        game.rom_hash = zrv::rom_hash(synthetic::make_rom());
        game.internal_name = synthetic::kInternalName;
        game.display_name = "Synthetic Test";
        game.game_id = synthetic::kGameId;
        game.mod_game_id = synthetic::kShortId;
        game.is_enabled = true;
        zrv::register_game(game);
        zrv::mods::register_game(synthetic::kShortId);
        host::register_launcher(game);
        fs::current_path(previous);
    }
};
testing::Environment* const registered_game = testing::AddGlobalTestEnvironment(new RegisteredGame);

class LauncherTest : public menus_test::MenusDriverTest {
protected:
    void SetUp() override {
        MenusDriverTest::SetUp();
        if (HasFatalFailure()) return;
        folder = fs::temp_directory_path() / ("zrv-launcher-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "mods");
        zrv::set_app_folder_path(folder);
        platform::set_headless_message_boxes(true);
        fs::remove(zrv::stored_rom_path(synthetic::kGameId));
        // The launcher is built again with the registered game.
        DLR::getRenderHookDeinit()();
        zrvui::programconfig::set_program_name("ZRV Test");
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
    }
    void TearDown() override {
        platform::set_file_dialog_for_testing({});
        zrvui::set_rom_check_for_testing({});
        MenusDriverTest::TearDown();
        zrv::abandon_game_start();
        zrv::mods::clear_mods();
        fs::remove_all(folder);
    }

    zrvui::LauncherMenu* launcher() { return zrvui::get_launcher_menu(); }
    zrvui::GameOptionsMenu* list() { return launcher()->game_options_menu; }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (GameOption* option : list()->options) out.push_back(option->get_title());
        return out;
    }
    bool focused(zrvui::Element* element) {
        std::lock_guard lock(zrvui::ui_mutex());
        return zrvui::get_engine_context()->GetFocusElement() == element->get_rml_element();
    }
    void enter() { tap(SDLK_RETURN, SDL_SCANCODE_RETURN); }
    void down() { tap(SDLK_DOWN, SDL_SCANCODE_DOWN); }
    // The dialog answers the path off the UI's thread; the file list's
    // entry then runs in the next frame.
    void choose_rom(const fs::path& path) {
        platform::set_file_dialog_for_testing([path](bool) { return platform::FileDialogResult{true, {path}}; });
        enter();
        frame();
        platform::wait_for_dialogs();
        frame();
    }
    fs::path write_rom(const std::vector<uint8_t>& rom) {
        const fs::path path = folder / "game.z64";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), rom.size());
        return path;
    }

    fs::path folder;
};

TEST_F(LauncherTest, EntriesVersionAndNavigation) {
    frame();
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Load ROM", "Controls", "Settings", "Mods", "Exit"}));
    EXPECT_EQ(list()->game_id, synthetic::kGameId);
    EXPECT_EQ(zrvui::get_game_mod_id(), synthetic::kShortId);
    EXPECT_FALSE(list()->thumbnail.empty());
    // "v" and the version, bottom left.
    Rml::Element* version = launcher()->version_label->get_rml_element();
    EXPECT_EQ(version->GetInnerRML(), "v" + zrv::get_project_version().to_string());
    const Rml::Vector2f at = version->GetAbsoluteOffset(Rml::BoxArea::Border);
    EXPECT_LT(at.x, 20.0f);
    EXPECT_GT(at.y + version->GetOffsetHeight(), 1080.0f - 20.0f);

    // The start entry has focus; Down on "Exit" goes round to it.
    EXPECT_TRUE(focused(list()->start_option));
    for (int i = 0; i < 4; i++) {
        down();
        frame();
    }
    EXPECT_TRUE(focused(list()->options[4]));
    down();
    frame();
    EXPECT_TRUE(focused(list()->start_option));
}

// After the pointer (which leaves nothing focused), the first arrow key
// moves on from the start entry: at a fresh start, and once the settings
// the pointer was last used in have closed.
TEST_F(LauncherTest, TheFirstArrowKeyAfterThePointerMovesOnFromTheStartEntry) {
    frame();
    ASSERT_TRUE(focused(list()->start_option));
    pump({ui_test::mouse(SDL_MOUSEMOTION, 1500, 100)});
    frame();
    ASSERT_TRUE(zrvui::is_mouse_mode_active());
    ASSERT_FALSE(focused(list()->start_option));
    down();
    frame();
    EXPECT_TRUE(focused(list()->options[1]));

    down();
    enter();
    frame();
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::config::get_modal_context_id()));
    pump({ui_test::mouse(SDL_MOUSEMOTION, 200, 900)});
    frame();
    ASSERT_TRUE(zrvui::is_mouse_mode_active());
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::config::get_modal_context_id()));
    // What its Escape does.
    EXPECT_TRUE(zrvui::config::close_modal());
    frame();
    frame();
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
    down();
    frame();
    EXPECT_TRUE(focused(list()->options[1]));
}

// A second list takes the place of the first in the document too.
TEST_F(LauncherTest, ASecondOptionListReplacesTheFirst) {
    frame();
    const zrvui::ContextId context = zrvui::get_launcher_context_id();
    context.open();
    zrvui::GameOptionsMenu* second =
        launcher()->init_game_options_menu("other.game", "oth", "Other", {}, zrvui::GameOptionsMenuLayout::Left);
    second->add_default_options();
    context.close();
    frame();
    EXPECT_EQ(launcher()->menu_container->get_children(), (std::vector<zrvui::Element*>{second}));
    EXPECT_EQ(launcher()->menu_container->get_rml_element()->GetNumChildren(), 1);
    EXPECT_EQ(zrvui::get_game_mod_id(), "oth");
}

TEST_F(LauncherTest, RomResultsAndTheStart) {
    frame();
    struct Case {
        int result;
        const char* text;
    } const cases[] = {
        {1, "Failed to open ROM file."},
        {2, "This is not a valid ROM file."},
        {3, "This ROM is not the correct game."},
        {4, "This game isn't supported yet."},
        {5, "This ROM is the correct game, but the wrong version.\n"
            "This project requires the NTSC-U N64 version of the game."},
        {6, "An unknown error has occurred."},
        {7, nullptr},
    };
    for (const Case& c : cases) {
        zrvui::set_rom_check_for_testing(
            [&c](const fs::path&, const std::string&) { return RomValidationError(c.result); });
        // The message waits for the next frame: the one that held the
        // chooser draws the launcher over the chooser's picture first.
        testing::internal::CaptureStdout();
        choose_rom(folder / "any.z64");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.result;
        testing::internal::CaptureStdout();
        frame();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.text ? std::string("[ERROR] ") + c.text + "\n" : "") << c.result;
        EXPECT_EQ(list()->start_option->get_title(), "Load ROM");
    }
    // A cancelled dialog is silent.
    zrvui::set_rom_check_for_testing({});
    platform::set_file_dialog_for_testing([](bool) { return platform::FileDialogResult{}; });
    testing::internal::CaptureStdout();
    enter();
    frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The real check stores a good ROM: "Start Game", nothing started.
    choose_rom(write_rom(synthetic::make_rom()));
    EXPECT_TRUE(fs::exists(zrv::stored_rom_path(synthetic::kGameId)));
    EXPECT_EQ(list()->start_option->get_title(), "Start Game");
    EXPECT_FALSE(zrv::is_game_started());
    frame();
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));

    // No game-mode mod: the game starts in no mode and the launcher goes.
    enter();
    frame();
    EXPECT_TRUE(zrv::is_game_started());
    EXPECT_EQ(zrv::current_game_id(), synthetic::kGameId);
    EXPECT_EQ(zrv::current_game_mode_id(), "");
    EXPECT_FALSE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
}

TEST_F(LauncherTest, SettingsOpensTheModalAndTheLauncherReturns) {
    frame();
    down();
    down();
    frame();
    ASSERT_TRUE(focused(list()->options[2]));
    enter();
    frame();
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    ASSERT_GE(modal->current_tab_index, 0);
    EXPECT_EQ(modal->tabs[size_t(modal->current_tab_index)].id, "general");
    EXPECT_FALSE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::config::get_modal_context_id()));
    EXPECT_TRUE(zrvui::config::close_modal());
    frame();
    frame();
    EXPECT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
}

// A solid 16 x 16 PNG.
std::string solid_png(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func([](void* to, void* data, int size) { static_cast<std::string*>(to)->append(
                               static_cast<const char*>(data), size_t(size)); },
                           &out, 16, 16, 4, pixels.data(), 16 * 4);
    return out;
}

// A game-mode mod's package in the mods folder.
void write_mode_mod(const fs::path& file, const std::string& id, const std::string& name, const std::string& png) {
    struct Zip : zrv::mods::test::PackageFolder {
        using PackageFolder::write_zip;
    };
    Zip::write_zip(file, {{"mod.json", R"({"game_id": "synth", "id": ")" + id + R"(", "display_name": ")" + name +
                                           R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": )"
                                           R"("0.1.0", "custom_gamemode": true})"},
                          {"thumb.png", png}});
}

void scan_mods(const fs::path& folder) {
    std::lock_guard lock(zrv::mods::mod_context_mutex());
    testing::internal::CaptureStdout();
    const auto failures = zrv::mods::mod_context().scan_mod_folder(folder);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(failures.empty());
}

TEST_F(LauncherTest, ChooserListsTheGameModeModsWithTheirThumbnails) {
    write_mode_mod(folder / "mods" / "red.zrm", "red_mode", "Red Mode", solid_png(255, 0, 0));
    write_mode_mod(folder / "mods" / "green.zrm", "green_mode", "Green Mode", solid_png(0, 255, 0));
    ASSERT_NO_FATAL_FAILURE(scan_mods(folder / "mods"));
    zrv::mods::enable_mod("red_mode", true);
    zrv::mods::enable_mod("green_mode", true);
    zrv::mods::set_latest_game_mode_id("green_mode");
    ASSERT_EQ(zrv::mods::get_mod_count(synthetic::kShortId, false), 2u);
    choose_rom(write_rom(synthetic::make_rom()));
    ASSERT_EQ(list()->start_option->get_title(), "Start Game");

    for (int opening = 0; opening < 2; opening++) {
        enter();
        for (int i = 0; i < 4; i++) frame();
        zrvui::GameModeMenu* chooser = launcher()->game_mode_menu;
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->options.size(), 3u);
        // The game first, then the mods in load order.
        EXPECT_EQ(chooser->options[0]->mode_id, "");
        EXPECT_EQ(chooser->options[0]->title_label->get_rml_element()->GetInnerRML(), "Synthetic Test");
        std::map<std::string, zrvui::GameModeOption*> rows;
        for (size_t i = 1; i < chooser->options.size(); i++) rows[chooser->options[i]->mode_id] = chooser->options[i];
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_TRUE(rows.count("red_mode") && rows.count("green_mode"));
        EXPECT_EQ(rows["red_mode"]->title_label->get_rml_element()->GetInnerRML(), "Red Mode");
        // The mode started last is selected and focused.
        EXPECT_EQ(chooser->selected_mode_id, "green_mode");
        EXPECT_TRUE(focused(rows["green_mode"]));
        EXPECT_EQ(chooser->loaded_thumbnails.size(), 3u);
        EXPECT_TRUE(chooser->loaded_thumbnails.count("?/mods/red_mode/thumb"));
        // Each mod's picture in its row.
        for (auto [id, colour] : {std::pair{"red_mode", ui_test::Rgba{255, 0, 0, 255}},
                                  {"green_mode", ui_test::Rgba{0, 255, 0, 255}}}) {
            Rml::Element* image = rows[id]->thumbnail_image->get_rml_element();
            const Rml::Vector2f at = image->GetAbsoluteOffset(Rml::BoxArea::Content);
            const Rml::Vector2f size = image->GetBox().GetSize(Rml::BoxArea::Content);
            EXPECT_TRUE(ui_test::near(target->at(uint32_t(at.x + size.x / 2), uint32_t(at.y + size.y / 2)), colour, 8))
                << id;
        }
        // Back: the list again, the start entry focused, the pictures released.
        tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        frame();
        EXPECT_TRUE(chooser->loaded_thumbnails.empty());
        EXPECT_TRUE(focused(list()->start_option));
    }
    EXPECT_FALSE(zrv::is_game_started());
}

// Eight game-mode mods, the one started last at the end of the list: the
// chooser's 612 dp scroll area holds fewer rows, and it scrolls the latest
// mode's row, which has focus, into its view.
TEST_F(LauncherTest, TheChooserScrollsTheLatestModeIntoView) {
    constexpr int kModes = 8;
    for (int i = 0; i < kModes; i++)
        write_mode_mod(folder / "mods" / ("m" + std::to_string(i) + ".zrm"), "mode_" + std::to_string(i),
                       "Mode " + std::to_string(i), solid_png(0, uint8_t(30 * i), 255));
    ASSERT_NO_FATAL_FAILURE(scan_mods(folder / "mods"));
    for (int i = 0; i < kModes; i++) zrv::mods::enable_mod("mode_" + std::to_string(i), true);
    zrv::mods::set_latest_game_mode_id("mode_7");
    choose_rom(write_rom(synthetic::make_rom()));
    enter();
    for (int i = 0; i < 4; i++) frame();
    zrvui::GameModeMenu* chooser = launcher()->game_mode_menu;
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->options.size(), size_t(kModes + 1));
    zrvui::GameModeOption* latest = chooser->options.back();
    EXPECT_EQ(latest->mode_id, "mode_7");
    EXPECT_TRUE(focused(latest));
    {
        std::lock_guard lock(zrvui::ui_mutex());
        Rml::Element* area = chooser->options_container->get_rml_element()->GetParentNode();
        Rml::Element* row = latest->get_rml_element();
        EXPECT_GT(area->GetScrollTop(), 0);
        EXPECT_LT(area->GetClientHeight(), area->GetScrollHeight()) << "the rows overflow the area";
        const float top = area->GetAbsoluteOffset(Rml::BoxArea::Padding).y;
        const float row_top = row->GetAbsoluteOffset(Rml::BoxArea::Border).y;
        const float row_bottom = row_top + row->GetBox().GetSize(Rml::BoxArea::Border).y;
        EXPECT_GE(row_top, top - 0.5f);
        EXPECT_LE(row_bottom, top + area->GetClientHeight() + 0.5f);
    }
    tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    frame();
}

// The launcher's Mods entry over the program's settings modal with its mods
// tab: three mods with thumbnails of their own colours, opened by the real
// mod context, listed in load order; the second one's switch flipped with
// the controller's accept.
class ModsTabEndToEnd : public LauncherTest {
protected:
    void register_settings() override {
        zrv::set_app_folder_path(settings_folder);
        zrvui::config::reset_for_testing();
        zrvui::config::create_general_tab({true, false, false}, "General");
        zrvui::config::create_controls_tab("Controls");
        zrvui::config::create_mods_tab("Mods");
        zrvui::config::finalize();
    }
    void TearDown() override {
        for (const char* id : {"red_mod", "green_mod", "blue_mod"}) zrv::mods::enable_mod(id, false);
        {
            std::lock_guard lock(zrv::mods::mod_context_mutex());
            zrv::mods::mod_context().set_mods_config_path({});
        }
        LauncherTest::TearDown();
    }
    ui_test::Rgba thumbnail_colour(zrvui::ModEntryButton* entry) {
        Rml::Element* image = entry->view->thumbnail_image->get_rml_element();
        const Rml::Vector2f at = image->GetAbsoluteOffset(Rml::BoxArea::Content);
        const Rml::Vector2f size = image->GetBox().GetSize(Rml::BoxArea::Content);
        return target->at(uint32_t(at.x + size.x / 2), uint32_t(at.y + size.y / 2));
    }
    std::string mods_json() const {
        std::ifstream in(folder / "mods.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void frames(int count = 3) {
        for (int i = 0; i < count; i++) frame();
    }
};

TEST_F(ModsTabEndToEnd, TheModsEntryListsTheModsAndTheControllerSwitchesOneOff) {
    struct Zip : zrv::mods::test::PackageFolder {
        using PackageFolder::write_zip;
    };
    auto manifest = [](const std::string& id) {
        return R"({"game_id": "synth", "id": ")" + id + R"(", "display_name": ")" + id +
               R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
    };
    // File names give the load order: red, green, blue.
    Zip::write_zip(folder / "mods" / "1.zrm", {{"mod.json", manifest("red_mod")}, {"thumb.png", solid_png(255, 0, 0)}});
    Zip::write_zip(folder / "mods" / "2.zrm",
                   {{"mod.json", manifest("green_mod")}, {"thumb.png", solid_png(0, 255, 0)}});
    Zip::write_zip(folder / "mods" / "3.zrm", {{"mod.json", manifest("blue_mod")}, {"thumb.png", solid_png(0, 0, 255)}});
    {
        std::lock_guard lock(zrv::mods::mod_context_mutex());
        zrv::mods::mod_context().set_mods_config_path(folder / "mods.json");
    }
    testing::internal::CaptureStdout();
    zrv::mods::scan_mods();
    testing::internal::GetCapturedStdout();
    for (const char* id : {"red_mod", "green_mod", "blue_mod"}) zrv::mods::enable_mod(id, true);
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();

    // "Controls" and "Mods" open the modal at their tabs.
    zrvui::TabbedModal* modal = zrvui::config::get_modal();
    frame();
    down();
    frame();
    ASSERT_TRUE(focused(list()->options[1]));
    enter();
    frames();
    ASSERT_GE(modal->current_tab_index, 0);
    EXPECT_EQ(modal->tabs[size_t(modal->current_tab_index)].id, "controls");
    EXPECT_TRUE(zrvui::config::close_modal());
    frames();
    ASSERT_TRUE(zrvui::is_context_shown(zrvui::get_launcher_context_id()));
    for (int i = 0; i < 5 && !focused(list()->options[3]); i++) {
        down();
        frame();
    }
    ASSERT_TRUE(focused(list()->options[3]));
    enter();
    frames();
    ASSERT_GE(modal->current_tab_index, 0);
    EXPECT_EQ(modal->tabs[size_t(modal->current_tab_index)].id, "mods");
    EXPECT_TRUE(zrvui::is_context_shown(modal->context));
    zrvui::ModMenu* menu = zrvui::get_active_mod_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->mod_entry_buttons.size(), 3u);

    // The thumbnails' colours in load order, top to bottom.
    const ui_test::Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    float last_top = -1;
    for (size_t i = 0; i < 3; i++) {
        zrvui::ModEntryButton* entry = menu->mod_entry_buttons[i];
        EXPECT_TRUE(ui_test::near(thumbnail_colour(entry), colours[i], 8)) << i;
        EXPECT_GT(entry->get_absolute_top(), last_top);
        last_top = entry->get_absolute_top();
    }
    const ui_test::Rgba green_before = thumbnail_colour(menu->mod_entry_buttons[1]);

    // Down into the list reaches the selected first entry, Down again the
    // second; Right the switch, and the controller's accept flips it.
    zrvui::Toggle* toggle = menu->mod_details_panel->enable_toggle;
    for (int i = 0; i < 6 && !focused(menu->mod_entry_buttons[1]); i++) {
        down();
        frame();
    }
    ASSERT_TRUE(focused(menu->mod_entry_buttons[1]));
    EXPECT_EQ(menu->active_mod_index, 1);
    EXPECT_TRUE(toggle->is_checked());
    for (int i = 0; i < 3 && !focused(toggle); i++) {
        tap(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
        frame();
    }
    ASSERT_TRUE(focused(toggle));
    press_pad(SDL_CONTROLLER_BUTTON_A);
    frames(20);
    EXPECT_FALSE(toggle->is_checked());
    EXPECT_FALSE(zrv::mods::is_mod_enabled("green_mod"));
    EXPECT_TRUE(zrv::mods::is_mod_enabled("red_mod"));
    // The entry is drawn at half opacity.
    const ui_test::Rgba green_after = thumbnail_colour(menu->mod_entry_buttons[1]);
    EXPECT_LT(green_after.g + 40, green_before.g) << int(green_after.g);
    EXPECT_TRUE(ui_test::near(thumbnail_colour(menu->mod_entry_buttons[0]), colours[0], 8));

    // The saving thread writes the state after its quiet second.
    auto enabled_part = [](const std::string& text) {
        const size_t start = text.find("\"enabled_mods\"");
        return start == std::string::npos ? std::string() : text.substr(start, text.find(']', start) - start);
    };
    std::string saved;
    for (int i = 0; i < 100; i++) {
        saved = mods_json();
        const std::string enabled = enabled_part(saved);
        if (enabled.find("red_mod") != std::string::npos && enabled.find("green_mod") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string enabled = enabled_part(saved);
    EXPECT_NE(enabled.find("red_mod"), std::string::npos) << saved;
    EXPECT_NE(enabled.find("blue_mod"), std::string::npos) << saved;
    EXPECT_EQ(enabled.find("green_mod"), std::string::npos) << saved;
}

TEST(LauncherNames, ThumbnailSources) {
    zrv::mods::ModDetails mod;
    mod.mod_id = "Some.Mod Id";
    EXPECT_EQ(zrvui::generate_thumbnail_src_for_mod(mod), "?/mods/Some.Mod Id/thumb");
    EXPECT_EQ(zrvui::generate_thumbnail_src_for_game("test.synthetic"), "?/game/test.synthetic/thumb");
}

}  // namespace
