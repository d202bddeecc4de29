// The mods tab's menu on the engine without a GPU, over the real mod context
// and packages written with libzip into a temporary mods folder: the list
// and its spacers, selection and the details panel, enabling with
// dependencies, reordering by drag, the animated gaps, the rebuild
// requests, and the configuration sub-modal with the texture-pack switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "widget_probes.h"
#include "platform/message_box.h"
#include "zip_fixture.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/button.h"
#include "zrvui/container.h"
#include "zrvui/icon_button.h"
#include "zrvui/image.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/mod_details_panel.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/modal.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/texture_pack_actions.h"
#include "zrvui/toggle.h"

using namespace zrvui;

namespace {

namespace fs = std::filesystem;

// Makes the package writer callable from a fixture that does not derive from PackageFolder. It is
// used without an instance.
struct Zip : zrv::mods::test::PackageFolder {
    using PackageFolder::write_zip;
};

// A manifest for the game "sfs"; extra members follow the fixed ones.
std::string manifest(const std::string& id, const std::string& extra = "") {
    // "extra" lands just before the closing brace, so it is either empty or starts with a comma,
    // as in , "dependencies": ["bravo"]. The three texts begin with different words, so a label
    // showing the wrong field is noticed.
    return R"({"game_id": "sfs", "id": ")" + id + R"(", "display_name": "Name )" + id +
           R"(", "short_description": "Short )" + id + R"(", "description": "Long )" + id +
           R"(", "version": "1.2.3", "authors": ["A", "B", "C"], "minimum_zrv_version": "0.1.0")" + extra + "}";
}

// Reads what the engine holds, not what the element was last told, so a text changed by a test is
// read after an update.
std::string text(Element* e) { return e->get_rml_element()->GetInnerRML(); }

// Builds the settings modal with only the mods tab, over a folder of its own. Elements are changed
// while the modal's context is open, which in_modal() sees to, and update() then carries the
// changes to the engine. Much of the state is global (the game's mod id, the modals, the mod
// context, the action queue), so TearDown has to undo it piece by piece.
class ModMenuTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        id.close();
        // The process id keeps test processes running at the same time apart. The removal after it
        // clears what an earlier process with the same id may have left.
        folder = fs::temp_directory_path() / ("zrvui-mod-menu-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "mods");
        fs::create_directories(folder / "mod_config");
        zrv::set_app_folder_path(folder);
        zrv::mods::register_game("sfs");
        // Has to come before open_menu(): a ModMenu throws while this id is empty.
        update_game_mod_id("sfs");
    }
    void TearDown() override {
        // A test that adds a mod under a new id should add the id here too.
        for (const char* mod : {"alpha", "bravo", "charlie", "delta"}) zrv::mods::enable_mod(mod, false);
        WidgetTest::TearDown();
        config::release_modal();
        forget_mod_config_modal();
        config::reset_for_testing();
        reset_launcher_for_testing();
        zrv::mods::clear_mods();
        renderer::TexturePackAction drained;
        // The queue is global: an action left in it would be read by a later test, and one of them
        // requires it to be empty.
        while (renderer::texture_pack_action_queue.try_dequeue(drained)) {
        }
        fs::remove_all(folder);
    }
    // Writes the file and no more. The mod becomes known at the next scan, either in open_menu()
    // or through a refresh with a rescan.
    void add_mod(const std::string& file, const std::string& mod, const std::string& extra = "") {
        Zip::write_zip(folder / "mods" / file, {{"mod.json", manifest(mod, extra)}});
    }
    // The three test mods, opened; the modal built with the mods tab current.
    ModMenu* open_menu() {
        // The capture only keeps the scan's messages out of the test's output; its result is
        // dropped.
        testing::internal::CaptureStdout();
        zrv::mods::scan_mods();
        testing::internal::GetCapturedStdout();
        // The tab is created first, then the set is finalized, and the modal is built last. The
        // pointers taken from it hold until TearDown releases the modal.
        config::create_mods_tab("Mods");
        config::finalize();
        config::init_modal();
        modal = config::get_modal();
        modal->context.open();
        config::open_tab("mods");
        modal->open();
        modal->context.close();
        update();
        // The engine lays out only shown documents, and the tests need real positions to click and
        // measure. The flags show it without making it modal or moving the focus. The update after
        // it gives the first layout.
        modal->context.get_rml_document()->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
        update();
        return get_active_mod_menu();
    }
    // The order matters: process_updates() applies what the elements have queued, and the engine's
    // Update() then lays out the result. Swapped, positions read afterwards would be one update
    // behind.
    void update() {
        modal->context.open();
        modal->context.process_updates();
        modal->context.close();
        engine->Update();
    }
    template <typename F>
    void in_modal(F&& f) {
        // close() is not reached if f throws, so a test that expects an exception catches it
        // within f. An ASSERT inside f leaves only f, not the test.
        modal->context.open();
        f();
        modal->context.close();
    }
    // Taken from the labels on screen, while load_order() asks the mod system. A reorder is right
    // only if both agree.
    static std::vector<std::string> entry_names(ModMenu* menu) {
        std::vector<std::string> out;
        for (ModEntryButton* entry : menu->mod_entry_buttons) out.push_back(text(entry->view->name_label));
        return out;
    }
    static std::vector<std::string> load_order() {
        std::vector<std::string> out;
        for (const auto& d : zrv::mods::get_all_mod_details("sfs")) out.push_back(d.mod_id);
        return out;
    }

    fs::path folder;
    TabbedModal* modal = nullptr;
};

TEST_F(ModMenuTest, ListsTheModsInLoadOrderWithSpacersAndSelectsTheFirst) {
    add_mod("a.zrm", "alpha");
    add_mod("b.zrm", "bravo");
    add_mod("c.zrm", "charlie");
    ModMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    // Spacer i stands before entry i, one more follows the last entry, and another closes the
    // list: n entries have n + 2 spacers, here 3 and 5, eight children in all.
    std::vector<std::string> kinds;
    for (Element* child : menu->list_scroll_container->get_children()) kinds.emplace_back(child->get_type_name());
    EXPECT_EQ(kinds, (std::vector<std::string>{"ModEntrySpacer", "ModEntryButton", "ModEntrySpacer", "ModEntryButton",
                                               "ModEntrySpacer", "ModEntryButton", "ModEntrySpacer",
                                               "ModEntrySpacer"}));
    EXPECT_EQ(entry_names(menu), (std::vector<std::string>{"Name alpha", "Name bravo", "Name charlie"}));
    EXPECT_EQ(text(menu->mod_entry_buttons[1]->view->description_label), "Short bravo");
    EXPECT_EQ(menu->active_mod_index, 0);
    EXPECT_TRUE(menu->mod_entry_buttons[0]->view->is_style_enabled("checked"));
    EXPECT_TRUE(menu->mod_entry_buttons[0]->is_primary_focus());
    EXPECT_EQ(menu->body_container->get_display(), Display::Flex);
    EXPECT_EQ(menu->no_mods_container->get_display(), Display::None);

    // The details: texts, the switch off and usable, no settings to configure.
    ModDetailsPanel* panel = menu->mod_details_panel;
    EXPECT_EQ(text(panel->title_label), "Name alpha");
    EXPECT_EQ(text(panel->version_label), "1.2.3");
    EXPECT_EQ(text(panel->authors_label), "Authors: A, B, C");
    EXPECT_EQ(text(panel->description_label), "Long alpha");
    // Mods start enabled unless they say otherwise.
    EXPECT_TRUE(panel->enable_toggle->is_checked());
    EXPECT_TRUE(panel->enable_toggle->is_enabled());
    // The manifest of alpha has no config_schema, so there is nothing to configure.
    EXPECT_FALSE(panel->configure_button->is_enabled());
    EXPECT_EQ(panel->enable_label->get_display(), Display::None);

    // A menu for a game without mods.
    in_modal([&] {
        // The second menu is built beside the first in the same body; only the id current at its
        // creation decides which game it lists.
        update_game_mod_id("other");
        ModMenu* empty = modal->context.create_element<ModMenu>(modal->body);
        EXPECT_TRUE(empty->mod_entry_buttons.empty());
        // The n + 2 of the full list with n = 0.
        EXPECT_EQ(empty->mod_entry_spacers.size(), 2u);
        EXPECT_EQ(empty->body_container->get_display(), Display::None);
        EXPECT_EQ(empty->no_mods_container->get_display(), Display::Flex);
        EXPECT_EQ(empty->active_mod_index, -1);
    });
}

TEST(ModDetailsText, Authors) {
    // No names means no trailing space either.
    EXPECT_EQ(authors_text({}), "Authors:");
    EXPECT_EQ(authors_text({"A"}), "Authors: A");
    EXPECT_EQ(authors_text({"A", "B", "C"}), "Authors: A, B, C");
}

TEST_F(ModMenuTest, AMenuBeforeTheGameModIdThrowsAndLeavesNothing) {
    add_mod("a.zrm", "alpha");
    open_menu();
    in_modal([&] {
        update_game_mod_id("");
        // Counted before the attempt, so a half-built menu still attached to the body would show
        // as one child more.
        const size_t children = modal->body->get_children().size();
        try {
            modal->context.create_element<ModMenu>(modal->body);
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "ModMenu created before game mod ID was set. call update_game_mod_id() first.");
        }
        EXPECT_EQ(modal->body->get_children().size(), children);
    });
}

// An enabled mod enables its dependency too, whose switch is then locked
// with the reason shown; switching the mod off releases the dependency.
TEST_F(ModMenuTest, ADependencyOfAnEnabledModShowsItsSwitchLockedWithTheReason) {
    add_mod("a.zrm", "alpha", R"(, "dependencies": ["bravo"])");
    // Off by default, so only alpha's dependency can have switched bravo on.
    add_mod("b.zrm", "bravo", R"(, "enabled_by_default": false)");
    ModMenu* menu = open_menu();
    ModDetailsPanel* panel = menu->mod_details_panel;
    ASSERT_TRUE(zrv::mods::is_mod_enabled("alpha"));
    ASSERT_TRUE(zrv::mods::is_mod_auto_enabled("bravo"));
    ModEntryView* bravo = menu->mod_entry_buttons[1]->view;
    // Looks the property up with at() and no fallback, so an entry that was never given an opacity
    // does not pass as opaque. Enabled entries have 1, disabled ones 0.5, and a mod enabled
    // through a dependency counts as enabled.
    auto opacity = [](Element* e) { return e->get_property_map().at(Rml::PropertyId::Opacity).Get<float>(); };
    EXPECT_EQ(opacity(bravo), 1.0f);

    in_modal([&] { menu->mod_selected(1); });
    EXPECT_FALSE(menu->mod_entry_buttons[0]->view->is_style_enabled("checked"));
    EXPECT_TRUE(panel->enable_toggle->is_checked());
    EXPECT_FALSE(panel->enable_toggle->is_enabled());
    EXPECT_EQ(panel->enable_label->get_display(), Display::Block);
    // The display can be read at once, but the label's new text reaches the engine only here.
    update();
    EXPECT_EQ(text(panel->enable_label), "A currently enabled mod requires this mod");

    // Back on the free mod the line hides; its switch turns both off.
    in_modal([&] { menu->mod_selected(0); });
    EXPECT_EQ(panel->enable_label->get_display(), Display::None);
    EXPECT_TRUE(panel->enable_toggle->is_enabled());
    // The event goes straight to the switch, so its coordinates do not matter. The switch is on,
    // and the click turns it off.
    in_modal([&] { panel->enable_toggle->handle_event(Event::click(0, 0)); });
    EXPECT_FALSE(zrv::mods::is_mod_enabled("alpha"));
    EXPECT_FALSE(zrv::mods::is_mod_auto_enabled("bravo"));
    EXPECT_EQ(opacity(bravo), 0.5f);
    EXPECT_EQ(opacity(menu->mod_entry_buttons[0]->view), 0.5f);
    // Switching a mod off dims its entry but does not move the selection.
    EXPECT_EQ(menu->active_mod_index, 0);
}

// A press anywhere on an entry (its name, description, thumbnail or the
// empty part of its row) focuses the entry itself and so selects its mod;
// the details' switch then acts on the mod clicked.
TEST_F(ModMenuTest, AClickAnywhereOnAnEntrySelectsItsMod) {
    add_mod("a.zrm", "alpha");
    add_mod("b.zrm", "bravo");
    ModMenu* menu = open_menu();
    ASSERT_EQ(menu->active_mod_index, 0);
    // The first Update() makes the layout current. The move comes before the press because the
    // engine sends a press to the element under the pointer. update() then delivers what the press
    // has queued. The coordinates are cut to whole pixels, which is why the callers aim a little
    // inside an edge.
    auto click_at = [&](float x, float y) {
        engine->Update();
        engine->ProcessMouseMove(int(x), int(y), 0);
        engine->ProcessMouseButtonDown(0, 0);
        engine->ProcessMouseButtonUp(0, 0);
        update();
    };
    // A part is found from its entry at the time of the click, so that one table serves both
    // entries. With dx = -20 the click lands 20 px inside the right edge, past the texts.
    struct Part {
        const char* name;
        std::function<Element*(ModEntryButton*)> element;
        float dx;  // from the element's left; negative from its right
    };
    const Part parts[] = {
        {"name", [](ModEntryButton* e) -> Element* { return e->view->name_label; }, 4},
        {"description", [](ModEntryButton* e) -> Element* { return e->view->description_label; }, 4},
        {"thumbnail", [](ModEntryButton* e) -> Element* { return e->view->thumbnail_image; }, 60},
        {"empty row", [](ModEntryButton* e) -> Element* { return e; }, -20},
    };
    for (const Part& part : parts) {
        // Entry 0 is selected at the start, so 1 comes first: each click has to change the
        // selection, and one that did nothing would fail.
        for (const int index : {1, 0}) {
            ModEntryButton* entry = menu->mod_entry_buttons[size_t(index)];
            Element* target = part.element(entry);
            const float left = target->get_absolute_left(), width = target->get_client_width();
            click_at(part.dx >= 0 ? left + part.dx : left + width + part.dx,
                     target->get_absolute_top() + target->get_client_height() / 2);
            EXPECT_EQ(menu->active_mod_index, index) << part.name;
            EXPECT_EQ(text(menu->mod_details_panel->title_label), index == 1 ? "Name bravo" : "Name alpha")
                << part.name;
        }
    }

    Element* name = menu->mod_entry_buttons[1]->view->name_label;
    click_at(name->get_absolute_left() + 4, name->get_absolute_top() + 4);
    Element* toggle = menu->mod_details_panel->enable_toggle;
    // Through the engine this time, so it also shows that nothing lies over the switch.
    click_at(toggle->get_absolute_left() + toggle->get_client_width() / 2,
             toggle->get_absolute_top() + toggle->get_client_height() / 2);
    EXPECT_FALSE(zrv::mods::is_mod_enabled("bravo"));
    EXPECT_TRUE(zrv::mods::is_mod_enabled("alpha"));
    EXPECT_EQ(menu->active_mod_index, 1);
}

TEST_F(ModMenuTest, DraggingTheFirstEntryBelowTheLastMovesItThere) {
    add_mod("a.zrm", "alpha");
    add_mod("b.zrm", "bravo");
    add_mod("c.zrm", "charlie");
    ModMenu* menu = open_menu();
    ModEntryButton* first = menu->mod_entry_buttons[0];
    // The drag is held 10 px inside the entry's corner. Adding the distance between two entries to
    // y then moves the entry by exactly that distance.
    const float x = first->get_absolute_left() + 10, y = first->get_absolute_top() + 10;
    float distance = 0;
    in_modal([&] {
        menu->mod_dragged(0, {x, y, DragPhase::Start});
        // Read after the Start event. The tops of entries 2 and 0 differ by the way the first
        // entry has to travel to lie over the last.
        distance = menu->mod_entry_tops[2] - menu->mod_entry_tops[0];
        EXPECT_GT(distance, 0);
        // The entry leaves the list, a floating view takes over its looks, and the gap before it
        // opens at its full 128 at once, without animation, so the entries below stay where they
        // are.
        EXPECT_EQ(first->get_display(), Display::None);
        EXPECT_EQ(menu->mod_entry_floating_view->get_display(), Display::Flex);
        EXPECT_TRUE(menu->mod_entry_spacers[0]->highlighted);
        EXPECT_EQ(menu->mod_entry_spacers[0]->height, 128.0f);
        menu->mod_dragged(0, {x, y + distance, DragPhase::Move});
    });
    EXPECT_EQ(menu->drag_target_index, 2u);
    // The gap after entry 2 opens; the one where the entry was closes.
    EXPECT_TRUE(menu->mod_entry_spacers[3]->highlighted);
    // The target and not the height is checked: the change is animated, and no update has run
    // since the move.
    EXPECT_EQ(menu->mod_entry_spacers[3]->target_height, 128.0f);
    EXPECT_FALSE(menu->mod_entry_spacers[0]->highlighted);
    EXPECT_EQ(menu->mod_entry_spacers[0]->target_height, 0.0f);

    in_modal([&] { menu->mod_dragged(0, {x, y + distance, DragPhase::End}); });
    update();
    // Alpha goes from index 0 to 2 and the other two move up by one. The selection goes with the
    // mod, not with the position.
    EXPECT_EQ(load_order(), (std::vector<std::string>{"bravo", "charlie", "alpha"}));
    EXPECT_EQ(entry_names(menu), (std::vector<std::string>{"Name bravo", "Name charlie", "Name alpha"}));
    EXPECT_EQ(menu->active_mod_index, 2);
    EXPECT_TRUE(menu->mod_entry_buttons[2]->view->is_style_enabled("checked"));
    EXPECT_FALSE(menu->mod_entry_buttons[0]->view->is_style_enabled("checked"));
    // The button taken before the drag is still alive here, while a refresh would have replaced it
    // with a new one.
    EXPECT_EQ(first->get_display(), Display::Block);
    EXPECT_EQ(menu->mod_entry_floating_view->get_display(), Display::None);
    // The closing gaps must not stay open after the drop, or the list would end in empty space.
    EXPECT_EQ(menu->mod_entry_spacers.back()->height, 0.0f);
    EXPECT_EQ(text(menu->mod_details_panel->title_label), "Name alpha");

    // Dropped where it started: its own position, the order stays.
    ModEntryButton* middle = menu->mod_entry_buttons[1];
    const float mx = middle->get_absolute_left() + 10, my = middle->get_absolute_top() + 10;
    in_modal([&] {
        menu->mod_dragged(1, {mx, my, DragPhase::Start});
        menu->mod_dragged(1, {mx, my + 1, DragPhase::Move});
        menu->mod_dragged(1, {mx, my + 1, DragPhase::End});
    });
    EXPECT_EQ(load_order(), (std::vector<std::string>{"bravo", "charlie", "alpha"}));
    EXPECT_EQ(menu->active_mod_index, 1);
}

TEST_F(ModMenuTest, SpacersGrowAtAThousandDpASecond) {
    add_mod("a.zrm", "alpha");
    ModMenu* menu = open_menu();
    ModEntrySpacer* spacer = menu->mod_entry_spacers[0];
    // Updates 16 ms apart: 16 dp each, the target after the eighth.
    in_modal([&] { spacer->set_target_height(128, true); });
    for (int step = 1; step <= 8; step++) {
        ms += 16;
        update();
        // 1000 dp a second over 16 ms is 16 dp, so the third step gives 48 and the eighth reaches
        // 128.
        EXPECT_NEAR(spacer->height, std::min(128.0f, 16.0f * float(step)), 0.001f) << step;
    }
    // Exact, without the tolerance: the last step ends on the target itself.
    EXPECT_EQ(spacer->height, 128.0f);

    // A clock going back moves nothing; a second's pause jumps to the target.
    in_modal([&] { spacer->set_target_height(0, true); });
    // Taken as a negative step, 50 ms would move the height away from where it is; it has to be
    // ignored instead.
    ms -= 50;
    update();
    EXPECT_EQ(spacer->height, 128.0f);
    // Two seconds are worth 2000 dp where 128 are left, so the height must stop at 0 and not go
    // below.
    ms += 2000;
    update();
    EXPECT_EQ(spacer->height, 0.0f);

    // An instant change during an animation holds.
    in_modal([&] { spacer->set_target_height(128, true); });
    ms += 16;
    update();
    // The height was on its way to 128. Unless the instant change also ends the animation, the
    // next update would open the gap again.
    in_modal([&] { spacer->set_target_height(0, false); });
    ms += 16;
    update();
    EXPECT_EQ(spacer->height, 0.0f);
}

TEST_F(ModMenuTest, RefreshRequestsRebuildOnceAtTheNextUpdateWithARescan) {
    add_mod("a.zrm", "alpha");
    ModMenu* menu = open_menu();
    add_mod("b.zrm", "bravo");
    // The id identifies the button itself. A pointer would not do, as a new button may be given
    // the address of a destroyed one.
    const ResourceId before = menu->mod_entry_buttons[0]->get_resource_id();
    testing::internal::CaptureStdout();
    refresh_mod_menu(true);
    // The second request falls together with the first: one update serves both and clears the
    // pending flag.
    refresh_mod_menu(true);
    EXPECT_EQ(menu->mod_entry_buttons[0]->get_resource_id(), before);
    update();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(entry_names(menu), (std::vector<std::string>{"Name alpha", "Name bravo"}));
    EXPECT_FALSE(menu->refresh_pending);
    const ResourceId rebuilt = menu->mod_entry_buttons[0]->get_resource_id();
    EXPECT_NE(rebuilt, before);
    // With nothing pending an update leaves the buttons alone, so the id stays the same.
    update();
    EXPECT_EQ(menu->mod_entry_buttons[0]->get_resource_id(), rebuilt);

    // A rebuild from a shorter list leaves no stale selection behind.
    in_modal([&] { menu->mod_selected(1); });
    // Index 1 is selected when its package disappears, so the rebuilt list of one entry has no
    // such index and the selection returns to 0.
    fs::remove(folder / "mods" / "b.zrm");
    // Called on the menu itself, so the rebuild happens at once and not at the next update.
    in_modal([&] { menu->refresh_mods(true); });
    EXPECT_EQ(menu->mod_entry_buttons.size(), 1u);
    EXPECT_EQ(menu->active_mod_index, 0);
}

// A list built at an update is laid out at that update and not again at
// the next: its spacers start at the height they keep while no entry is
// dragged.
TEST_F(ModMenuTest, AListBuiltAtAnUpdateIsLaidOutOnce) {
    for (const char* mod : {"alpha", "bravo", "charlie"}) add_mod(std::string(mod) + ".zrm", mod);
    ModMenu* menu = open_menu();
    // No rescan: the list is built again from the mods already known.
    refresh_mod_menu(false);
    update();
    ASSERT_EQ(menu->mod_entry_buttons.size(), 3u);
    Rml::ElementDocument* document = modal->context.get_rml_document();
    // Taken after the update that built the list. The two updates that follow have nothing to
    // change, so the count must stand still; a spacer that still had to settle would raise it.
    const uint64_t layouts = document->GetLayoutCount();
    update();
    update();
    EXPECT_EQ(document->GetLayoutCount(), layouts);
}

// Once a game runs the next update locks installing and rescanning; the
// mods folder button stays.
TEST_F(ModMenuTest, AStartedGameDisablesInstallAndRefreshAndStopsRescans) {
    add_mod("a.zrm", "alpha");
    ModMenu* menu = open_menu();
    zrv::start_game("test", "");
    // The menu learns of the started game through this call, and the buttons follow at the update
    // after it.
    update_mod_menu();
    update();
    EXPECT_FALSE(menu->install_mods_button->is_enabled());
    EXPECT_FALSE(menu->refresh_button->is_enabled());
    EXPECT_TRUE(menu->mods_folder_button->is_enabled());
    // The new package is there to be found, so the missing entry below shows that the rescan did
    // not take place.
    add_mod("b.zrm", "bravo");
    refresh_mod_menu(true);
    update();
    // Ends the started state before the tests that follow, whose menus need their buttons and
    // rescans.
    zrv::abandon_game_start();
    EXPECT_EQ(entry_names(menu), std::vector<std::string>{"Name alpha"});

    // The folder goes to the file browser as one argument.
    std::vector<std::string> opened;
    // The hook receives the path in place of the file browser. It refers to a local vector, so it
    // has to be taken out again before the test ends.
    set_open_folder_for_testing([&](const std::string& path) { opened.push_back(path); });
    in_modal([&] { menu->mods_folder_button->handle_event(Event::click(0, 0)); });
    set_open_folder_for_testing({});
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "mods").string()});
}

TEST_F(ModMenuTest, TheSubModalSavesOnTheSecondBackAndQueuesTheTexturePack) {
    // Alpha has an ordinary option and, under the special id, a two-choice switch; bravo has an
    // ordinary option only. The difference decides whether closing the page queues a texture-pack
    // action.
    add_mod("a.zrm", "alpha",
            R"(, "config_schema": {"options": [)"
            R"({"id": "speed", "name": "Speed", "type": "Bool", "default": false},)"
            R"({"id": "_zrv_texture_pack_enabled", "name": "HD", "type": "Enum", "options": ["Off", "On"],)"
            R"( "default": "Off"}]})");
    add_mod("b.zrm", "bravo", R"(, "config_schema": {"options": [)"
                              R"({"id": "colour", "name": "Colour", "type": "Bool", "default": true}]})");
    ModMenu* menu = open_menu();
    ModDetailsPanel* panel = menu->mod_details_panel;
    ASSERT_TRUE(panel->configure_button->is_enabled());
    // The sub-modal's document as the UI shows it.
    get_mod_config_modal()->context.get_rml_document()->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
    in_modal([&] { panel->configure_button->handle_event(Event::click(0, 0)); });
    Modal* sub = get_mod_config_modal();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->is_open);
    const std::vector<Element*>& left = sub->header->left->get_children();
    ASSERT_EQ(left.size(), 2u);
    auto* back = dynamic_cast<Button*>(left[0]);
    ASSERT_NE(back, nullptr);
    sub->context.open();
    sub->context.process_updates();
    EXPECT_EQ(text(back->get_label()), "Back");
    EXPECT_EQ(text(left[1]), "Name alpha");
    // "Back" holds the focus from the start, so a single Back would close the page right away.
    EXPECT_EQ(sub->context.get_focused_element(), back);

    // The page writes through the mod system: the switch on its second choice.
    auto* page = dynamic_cast<ConfigPageOptionsMenu*>(sub->body->get_children().at(0));
    ASSERT_NE(page, nullptr);
    // Enum values are handed over as uint32_t, here 1 for "On". The call goes to the page's own
    // handler, and the value is then read back from the mod system.
    page->on_option_changed("_zrv_texture_pack_enabled", uint32_t(1));
    EXPECT_EQ(zrv::mods::get_mod_config("alpha")->get_option_value("_zrv_texture_pack_enabled"),
              zrv::config::ConfigValue(uint32_t(1)));
    // Back with the focus elsewhere moves it to "Back"; the next one closes.
    page->option_elements[0]->focus();
    sub->menu_action_callbacks.at(MenuAction::Back).callback();
    EXPECT_TRUE(sub->is_open);
    EXPECT_EQ(sub->context.get_focused_element(), back);
    sub->menu_action_callbacks.at(MenuAction::Back).callback();
    sub->context.close();
    EXPECT_FALSE(sub->is_open);
    // The settings are written on closing, into a file named after the mod's id.
    EXPECT_TRUE(fs::exists(folder / "mod_config" / "alpha.json"));
    // The focus returns to the button that opened the page.
    in_modal([&] { EXPECT_EQ(modal->context.get_focused_element(), panel->configure_button); });
    renderer::TexturePackAction action;
    ASSERT_TRUE(renderer::texture_pack_action_queue.try_dequeue(action));
    // Checked before the std::get below, which throws when the variant holds another alternative.
    ASSERT_EQ(action.index(), 2u);
    EXPECT_EQ(std::get<renderer::TexturePackSecondaryEnableAction>(action).mod_id, "alpha");
    // One action for one closing, although two options were on the page.
    EXPECT_FALSE(renderer::texture_pack_action_queue.try_dequeue(action));

    // Mod B's page then holds only B's name and options; without a switch
    // only its settings are saved.
    in_modal([&] { menu->mod_selected(1); });
    // The same sub-modal is filled again, so the counts below also show that alpha's name and page
    // were removed first.
    in_modal([&] { panel->configure_button->handle_event(Event::click(0, 0)); });
    sub->context.open();
    sub->context.process_updates();
    ASSERT_EQ(sub->header->left->get_children().size(), 2u);
    EXPECT_EQ(text(sub->header->left->get_children()[1]), "Name bravo");
    ASSERT_EQ(sub->body->get_children().size(), 1u);
    page = dynamic_cast<ConfigPageOptionsMenu*>(sub->body->get_children()[0]);
    ASSERT_EQ(page->option_elements.size(), 1u);
    EXPECT_EQ(page->option_elements[0]->option_id, "colour");
    // The mod is gone by the time the page closes: nothing saved, no crash.
    zrv::mods::clear_mods();
    sub->close();
    sub->context.close();
    EXPECT_FALSE(fs::exists(folder / "mod_config" / "bravo.json"));
    EXPECT_FALSE(renderer::texture_pack_action_queue.try_dequeue(action));
}

// Measured over the border box, so the distance between two of these is the visible gap between
// the elements.
struct Rect {
    float x, y, w, h;
    float right() const { return x + w; }
};
Rect rect(Element* e) {
    const Rml::Vector2f at = e->get_rml_element()->GetAbsoluteOffset(Rml::BoxArea::Border);
    const Rml::Vector2f size = e->get_rml_element()->GetBox().GetSize(Rml::BoxArea::Border);
    return {at.x, at.y, size.x, size.y};
}

// The menu at its sizes: the footer's text buttons as wide as their texts,
// the filler pushing the refresh button and "Open Mods Folder" to the right
// end; the details' switch clear of "Configure"; in the sub-modal "Back" as
// wide as its text and the mod's name on one line just after it.
TEST_F(ModMenuTest, ButtonsAreAsWideAsTheirTextsAndTheFillerTakesTheRest) {
    add_mod("a.zrm", "alpha", R"(, "config_schema": {"options": [)"
                              R"({"id": "speed", "name": "Speed", "type": "Bool", "default": false}]})");
    ModMenu* menu = open_menu();
    // A button of height 72 is its text and, a side, 24 dp less one border
    // width of padding and the border.
    auto text_wide = [](Button* b, float side) { return rect(b->get_label()).w + 2 * (side - theme::border_width()); };
    in_modal([&] {
        // Sizes are read from the last layout, so it is brought up to date first.
        engine->Update();
        const Rect footer = rect(menu->footer_container), install = rect(menu->install_mods_button),
                   filler = rect(menu->footer_container->get_children().at(1)), refresh = rect(menu->refresh_button),
                   folder_button = rect(menu->mods_folder_button);
        EXPECT_NEAR(install.w, text_wide(menu->install_mods_button, 24), 0.5f);
        EXPECT_NEAR(folder_button.w, text_wide(menu->mods_folder_button, 24), 0.5f);
        EXPECT_NEAR(install.x, footer.x + 20, 0.5f);
        EXPECT_NEAR(filler.x, install.right() + 20, 0.5f);
        EXPECT_NEAR(refresh.x, filler.right() + 20, 0.5f);
        EXPECT_NEAR(folder_button.x, refresh.right() + 20, 0.5f);
        // The chain starts 20 dp inside the footer's left edge, leaves 20 between neighbours and
        // ends 20 before its right edge. With the buttons at their texts' widths, only the filler
        // can take up the rest.
        EXPECT_NEAR(folder_button.right(), footer.right() - 20, 0.5f);

        ModDetailsPanel* panel = menu->mod_details_panel;
        const Rect buttons = rect(panel->buttons_container), toggle = rect(panel->enable_toggle),
                   configure = rect(panel->configure_button);
        EXPECT_NEAR(configure.w, text_wide(panel->configure_button, 24), 0.5f);
        EXPECT_NEAR(configure.right(), buttons.right() - 16, 0.5f);
        EXPECT_LE(toggle.right(), configure.x);
    });

    // The sub-modal has a document of its own, which needs showing as well before its boxes have
    // sizes.
    get_mod_config_modal()->context.get_rml_document()->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
    in_modal([&] { menu->mod_details_panel->configure_button->handle_event(Event::click(0, 0)); });
    Modal* sub = get_mod_config_modal();
    sub->context.open();
    sub->context.process_updates();
    engine->Update();
    auto* back = dynamic_cast<Button*>(sub->header->left->get_children().at(0));
    Element* name = sub->header->left->get_children().at(1);
    ASSERT_NE(back, nullptr);
    // Height 48: 12 dp.
    const Rect back_box = rect(back), name_box = rect(name);
    EXPECT_NEAR(back_box.w, text_wide(back, 12), 0.5f);
    EXPECT_NEAR(name_box.x, back_box.right() + 24, 0.5f);
    // A name broken over two lines would be taller than this.
    EXPECT_LT(name_box.h, back_box.h) << "one line";
    sub->close();
    sub->context.close();
}

TEST(TexturePackToggle, TheSpecialIdOnABoolOrATwoChoiceEnum) {
    platform::set_headless_message_boxes(true);
    using zrv::config::ConfigOption;
    using zrv::config::ConfigOptionType;
    // "choices" counts for an Enum alone and makes the values 0, 1 and so on, named by their
    // numbers. The other types keep the payload they are created with.
    auto option = [](const char* id, ConfigOptionType type, size_t choices = 0) {
        ConfigOption o;
        o.id = id;
        o.type = type;
        if (type == ConfigOptionType::Enum) {
            zrv::config::ConfigOptionEnum e;
            for (size_t i = 0; i < choices; i++) e.options.push_back({uint32_t(i), std::to_string(i), ""});
            o.payload = e;
        }
        return o;
    };
    const char* special = "_zrv_texture_pack_enabled";
    // "message" is the last part of the line expected on the console. Empty means that nothing may
    // be printed, as for an ordinary option, whose id is no mistake.
    struct Case {
        ConfigOption option;
        bool toggle;
        const char* message;
    } const cases[] = {
        {option(special, ConfigOptionType::Bool), true, ""},
        {option(special, ConfigOptionType::Enum, 2), true, ""},
        {option("other", ConfigOptionType::Bool), false, ""},
        {option(special, ConfigOptionType::Enum, 3), false, "doesn't have exactly 2 values."},
        {option(special, ConfigOptionType::Number), false, "is not an enum."},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(renderer::is_texture_pack_toggle_option(c.option, true), c.toggle);
        const std::string out = testing::internal::GetCapturedStdout();
        if (*c.message == '\0') {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_NE(out.find("Mod has the special config option id for enabling an HD texture pack (\"" +
                               std::string(special) + "\"), but the config option " + c.message),
                      std::string::npos)
                << out;
        }
        testing::internal::CaptureStdout();
        // The second argument decides only whether a misuse is reported: without it the answer is
        // the same and the console stays empty.
        EXPECT_EQ(renderer::is_texture_pack_toggle_option(c.option, false), c.toggle);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

}  // namespace
