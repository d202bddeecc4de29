// The tabbed modal and the settings modal's registry on the engine without
// a GPU: tab consent on switch and close, the lazily rebuilt body, the
// registry's errors, the config tabs' saving and the apply prompt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "guestos/renderer_context.h"
#include "widget_probes.h"
#include "zrv/runtime.h"
#include "zrvui/container.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/prompts.h"
#include "zrvui/tabs.h"

using namespace zrvui;
using zrv::config::ConfigValue;

namespace {

namespace fs = std::filesystem;

// Base fixture for tests that drive a modal directly. Each helper opens the modal's own context,
// does one thing and closes it again, so a test can look at the state between a press and the
// rebuild that follows it.
class ModalContextTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        id.close();  // each modal opens its own context
    }
    // The pages go with the contexts before their stores.
    void TearDown() override {
        WidgetTest::TearDown();
        config::release_modal();
        config::reset_for_testing();
    }
    // Runs one round of the modal's queued updates. The body is rebuilt here and not at the tab
    // switch, so a test calls this before it looks at the body's children.
    static void update(TabbedModal* modal) {
        modal->context.open();
        modal->context.process_updates();
        modal->context.close();
    }
    // Hands the click straight to the header element and runs no update, so the caller sees the
    // switch decided but the body not yet rebuilt.
    static void press_header(TabbedModal* modal, int index) {
        modal->context.open();
        modal->tab_set->tabs[size_t(index)]->handle_event(Event::click(0, 0));
        modal->context.close();
    }
    // Calls what the modal bound to the action, the way a menu key would. The at() lookup makes an
    // unbound action fail the test.
    static void action(TabbedModal* modal, MenuAction which) {
        modal->context.open();
        modal->menu_action_callbacks.at(which).callback();
        modal->context.close();
    }
};

using TabbedModalTest = ModalContextTest;

TEST_F(TabbedModalTest, TabsConsentToLeavingAndTheBodyFollowsAtTheNextUpdate) {
    std::vector<std::string> log;
    bool allow = true;
    TabbedModal* modal = TabbedModal::create_modal(ModalType::Default);
    modal->context.open();
    // Each name is a std::string copy that the callbacks capture by value, while log and allow are
    // captured by reference. Flipping allow later therefore changes the answer of all three tabs
    // at once.
    for (std::string name : {"a", "b", "c"}) {
        modal->add_tab(
            "Tab " + name, name,
            [&log, name](ContextId context, Element* parent) {
                log.push_back("create " + name);
                context.create_element<Label>(parent, name, LabelStyle::Normal);
            },
            [&allow, &log, name](TabCloseContext why) {
                log.push_back("ask " + name + (why == TabCloseContext::SwitchTab ? " switch" : " close"));
                return allow;
            },
            [&log, name](TabCloseContext why) {
                log.push_back("left " + name + (why == TabCloseContext::SwitchTab ? " switch" : " close"));
            });
    }
    modal->context.close();
    ASSERT_NE(modal->tab_set, nullptr);
    EXPECT_EQ(modal->tab_set->get_active_tab(), 0);
    // The first header is already marked active once tabs are added, but -1 says that no tab has
    // been entered. That is why the update below builds nothing before open().
    EXPECT_EQ(modal->current_tab_index, -1);
    update(modal);
    EXPECT_TRUE(modal->body->get_children().empty());
    EXPECT_TRUE(log.empty());

    modal->context.open();
    modal->open();
    modal->context.close();
    update(modal);
    // Entering the first tab asks nobody, since there is no tab to leave; only the build is
    // logged.
    EXPECT_EQ(log, (std::vector<std::string>{"create a"}));
    // Kept to tell a kept body from a rebuilt one: the same pointer later means that the create
    // callback did not run again.
    Element* built = modal->body->get_children().at(0);

    // A refusing tab keeps its header active and the body as it is.
    log.clear();
    allow = false;
    press_header(modal, 2);
    update(modal);
    // A refusal ends the switch after the question: no "left" and no "create" entry, even after an
    // update.
    EXPECT_EQ(log, (std::vector<std::string>{"ask a switch"}));
    EXPECT_EQ(modal->tab_set->get_active_tab(), 0);
    EXPECT_TRUE(modal->tab_set->tabs[0]->is_style_enabled("checked"));
    EXPECT_FALSE(modal->tab_set->tabs[2]->is_style_enabled("checked"));
    EXPECT_EQ(modal->body->get_children().at(0), built);

    // Agreeing: the tab is left and the next update builds the new body.
    log.clear();
    allow = true;
    press_header(modal, 2);
    // The index moves during the press itself, while "create c" is logged only by the update after
    // it.
    EXPECT_EQ(modal->current_tab_index, 2);
    update(modal);
    EXPECT_EQ(log, (std::vector<std::string>{"ask a switch", "left a switch", "create c"}));

    // Toggle while the tab refuses the close: the modal stays open.
    log.clear();
    allow = false;
    // On an open modal Toggle is a request to close, so the active tab is asked with the close
    // reason and may refuse like any other caller's close.
    action(modal, MenuAction::Toggle);
    EXPECT_TRUE(modal->is_open);
    EXPECT_EQ(log, (std::vector<std::string>{"ask c close"}));

    // Closing and reopening on the same tab asks it again, keeps the body.
    log.clear();
    allow = true;
    built = modal->body->get_children().at(0);
    modal->context.open();
    EXPECT_TRUE(modal->close());
    modal->open();
    modal->context.close();
    update(modal);
    // Closing leaves current_tab_index at 2, so reopening goes through a switch from c to c. This
    // gives the second pair of entries, with the switch reason. No "create c" follows, because the
    // body already belongs to that tab.
    EXPECT_EQ(log, (std::vector<std::string>{"ask c close", "left c close", "ask c switch", "left c switch"}));
    EXPECT_EQ(modal->body->get_children().at(0), built);
    EXPECT_EQ(modal->current_tab_index, 2);

    // Unknown ids change nothing.
    log.clear();
    modal->context.open();
    modal->open_tab("nope");
    modal->set_tab_enabled("nope", false);
    modal->context.close();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(modal->tab_set->get_active_tab(), 2);
}

TEST_F(TabbedModalTest, TabActionsCycleOverEnabledTabs) {
    TabbedModal* modal = TabbedModal::create_modal(ModalType::Default);
    modal->context.open();
    // The three empty callbacks are allowed: a tab without a consent callback can be left freely,
    // and one without a create callback can still be entered.
    for (std::string name : {"a", "b", "c"}) modal->add_tab(name, name, {}, {}, {});
    modal->set_tab_enabled("b", false);
    modal->open();
    modal->context.close();
    EXPECT_EQ(modal->current_tab_index, 0);
    struct Step {
        MenuAction action;
        int tab;
    };
    // With b (index 1) disabled, right from 0 skips to 2, right from 2 wraps to 0, and left from 0
    // wraps to 2. The steps build on each other, so their order matters.
    for (Step s : {Step{MenuAction::TabRight, 2}, {MenuAction::TabRight, 0}, {MenuAction::TabLeft, 2}}) {
        action(modal, s.action);
        EXPECT_EQ(modal->current_tab_index, s.tab);
        EXPECT_EQ(modal->tab_set->get_active_tab(), s.tab);
    }
    // The hints name the three bound actions.
    for (auto [which, label] : {std::pair{MenuAction::Back, "Back"}, {MenuAction::TabLeft, "Previous Tab"},
                                {MenuAction::TabRight, "Next Tab"}, {MenuAction::Toggle, "Close"}})
        EXPECT_EQ(modal->menu_action_callbacks.at(which).label, label);
}

// Adds a real, empty settings folder to the modal fixture, so that the registry's stores load from
// and save to actual files.
class SettingsModalTest : public ModalContextTest {
protected:
    void SetUp() override {
        ModalContextTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's files;
        // remove_all then clears what an earlier run with the same id may have left.
        folder = fs::temp_directory_path() / ("zrvui-settings-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        zrv::set_app_folder_path(folder);
        // The renderer's record outlives a single test. Without this reset, values applied by one
        // test could pass for the defaults of the next.
        guestos::renderer::set_graphics_config({});
    }
    void TearDown() override {
        // The base goes first, so the modal and the stores are released while their folder is
        // still set and present.
        ModalContextTest::TearDown();
        zrv::set_app_folder_path({});
        fs::remove_all(folder);
    }
    // The host's tabs in the host's order.
    void register_host_tabs() {
        // The order of these calls fixes the indices used in the tests: general 0, graphics 1,
        // controls 2, sound 3, mods 4. Of the three flags only the first, the rumble strength
        // option, is on.
        config::create_general_tab({true, false, false}, "General");
        config::create_graphics_tab("Graphics");
        config::create_custom_tab("Controls", "controls", {}, {}, {});
        config::create_sound_tab("Sound");
        config::create_custom_tab("Mods", "mods", {}, {}, {});
    }
    // Returns the whole file as text. A file that can't be opened gives an empty string, so a
    // find() on it reports npos and the check fails with a readable result.
    std::string file(const std::string& name) {
        std::ifstream in(folder / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TabbedModal* modal() { return config::get_modal(); }
    // Runs the prompt's pending updates before it reads the header, so the text is the one set by
    // the latest question.
    std::string prompt_header() {
        PromptContext& prompt = get_prompt_context();
        prompt.ui_context.open();
        prompt.ui_context.process_updates();
        prompt.ui_context.close();
        return prompt.header->get_rml_element()->GetInnerRML();
    }
    fs::path folder;
};

// Turns a call's outcome into a string, so that success and failure can be compared the same way.
// Only std::runtime_error is caught; an exception of another kind escapes and fails the test.
template <typename F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST_F(SettingsModalTest, MisuseRaisesTheRegistryErrors) {
    EXPECT_EQ(error_of([] { config::init_modal(); }),
              "Configurations have not been loaded. Call zrvui::config::finalize() first.");
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // four lambdas have four different types and the braced list has no common element type to
    // loop over.
    for (auto f : {+[] { config::open_modal(); }, +[] { config::close_modal(); }, +[] { config::get_modal(); },
                   +[] { config::get_modal_context_id(); }})
        EXPECT_EQ(error_of(f), "Config modal has not been initialized.");
    EXPECT_EQ(error_of([] { config::get_sound_config(); }),
              "sound config has not been created yet. Call create_sound_tab() first.");
    // The volume getter reads through the sound store, so it fails with the same message as the
    // store's own getter.
    EXPECT_EQ(error_of([] { config::get_main_volume(); }),
              "sound config has not been created yet. Call create_sound_tab() first.");
    EXPECT_EQ(error_of([] { config::get_joystick_deadzone(); }),
              "General config has not been created yet. Call create_general_tab() first.");
    EXPECT_EQ(error_of([] { config::toggle_window_mode(); }),
              "Graphics config has not been created yet. Call create_graphics_tab() first.");
    // Before the modal exists, an unknown id is an error, even "general", because no tab has been
    // registered yet. The last check of this test shows the other side, after init_modal().
    EXPECT_EQ(error_of([] { config::open_tab("general"); }),
              "No tab with ID 'general' has been added to the config modal.");
    EXPECT_EQ(error_of([] { config::set_tab_enabled("x", false); }),
              "No tab with ID 'x' has been added to the config modal.");
    EXPECT_EQ(error_of([] { config::get_config("x"); }), "No config with ID 'x' has been added to the config modal.");
    EXPECT_EQ(error_of([] { config::find_config("x"); }), "Could not find config with ID 'x'.");

    // From here the calls run in their required order: register the tabs, finalize the stores, set
    // up the prompt, then build the modal. finalize() and init_modal() each refuse a second call.
    register_host_tabs();
    config::finalize();
    EXPECT_EQ(error_of([] { config::finalize(); }), "Configurations have already been loaded.");
    init_prompt_context();
    config::init_modal();
    EXPECT_EQ(error_of([] { config::init_modal(); }), "Config modal has already been initialized.");
    // After the modal exists unknown ids are ignored.
    EXPECT_EQ(error_of([] { config::open_tab("x"); }), "no error");
}

TEST_F(SettingsModalTest, FirstRunWritesTheDefaultsAndHandsThemToTheRenderer) {
    register_host_tabs();
    // The folder is empty at this point, so loading finds no files; the stores keep their
    // defaults, write them out and pass the graphics values on.
    config::finalize();
    for (const char* name : {"general.json", "graphics.json", "sound.json"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    const guestos::renderer::GraphicsConfig g = guestos::renderer::get_graphics_config();
    EXPECT_FALSE(g.developer_mode);
    // Gathered into one vector so that a mismatch prints all the values together. The manual rate
    // of 60 is handed over although rr_option is 1 and not the manual choice, 2.
    EXPECT_EQ((std::vector<int32_t>{g.res_option, g.wm_option, g.hr_option, g.api_option, g.ar_option,
                                    g.msaa_option, g.rr_option, g.hpfb_option, g.rr_manual_value, g.ds_option}),
              (std::vector<int32_t>{2, 0, 1, 0, 1, 1, 1, 2, 60, 0}));
    // This option is stored as a number, unlike res_option, which is stored under its name, such
    // as "Original".
    EXPECT_NE(file("graphics.json").find("\"ds_option\": 0"), std::string::npos) << file("graphics.json");

    // A disabled registration reaches the modal disabled.
    config::set_tab_enabled("controls", false);
    init_prompt_context();
    config::init_modal();
    // Index 2 is the controls tab, the third one registered.
    EXPECT_FALSE(modal()->tab_set->tabs[2]->is_enabled());
    EXPECT_EQ(modal()->tab_set->get_active_tab(), 0);
    EXPECT_EQ(modal()->header->right->get_children().size(), 2u);
}

TEST_F(SettingsModalTest, PendingGraphicsAskToApplyOrDiscardAndOtherTabsSaveWhenLeft) {
    register_host_tabs();
    config::finalize();
    init_prompt_context();
    config::init_modal();
    PromptContext& prompt = get_prompt_context();
    zrv::config::Config& graphics = config::get_graphics_config();
    zrv::config::Config& general = config::get_general_config();

    // The launcher's entry: a tab chosen before the modal opens.
    config::open_tab("mods");
    config::open_modal();
    update(modal());
    EXPECT_EQ(modal()->current_tab_index, 4);

    // A general change is written when its tab is left, without a question.
    config::open_tab("general");
    update(modal());
    EXPECT_NE(dynamic_cast<ConfigPageOptionsMenu*>(modal()->body->get_children().at(0)), nullptr);
    general.set_option_value("joystick_deadzone", 12.0);
    config::open_tab("graphics");
    // No update() comes before this check: the file is written while open_tab() leaves the general
    // tab, not when the new body is built.
    EXPECT_NE(file("general.json").find("\"joystick_deadzone\": 12"), std::string::npos) << file("general.json");
    EXPECT_EQ(config::get_joystick_deadzone(), 12.0);

    // A pending graphics change refuses the switch and asks.
    graphics.set_option_value("res_option", uint32_t(1));
    config::open_tab("sound");
    // The refused switch leaves both the index and the header on graphics (1).
    EXPECT_EQ(modal()->current_tab_index, 1);
    EXPECT_EQ(modal()->tab_set->get_active_tab(), 1);
    EXPECT_EQ(prompt_header(), "Graphics options have unapplied changes.");
    EXPECT_EQ(prompt.confirm_button->get_button_style(), ButtonStyle::Success);
    EXPECT_EQ(prompt.cancel_button->get_button_style(), ButtonStyle::Danger);
    // Focus starts on the discard button, so confirming without moving the focus drops the change
    // and does not apply it.
    EXPECT_EQ(prompt.ui_context.get_autofocus_element(), prompt.cancel_button);
    // Discard on a switch: reverted, and still on the graphics tab.
    prompt_cancel_pressed();
    EXPECT_FALSE(graphics.has_pending_changes());
    EXPECT_EQ(graphics.get_option_value("res_option"), ConfigValue(uint32_t(2)));
    // Discarding answers only the question about the changes. The switch to sound is not carried
    // out afterwards and has to be requested again.
    EXPECT_EQ(modal()->current_tab_index, 1);
    EXPECT_TRUE(modal()->is_open);

    // A close with a pending change asks and stays open; Apply saves, closes.
    graphics.set_option_value("res_option", uint32_t(0));
    // False means that the modal did not close yet. The close is finished later by the prompt's
    // buttons, whichever is pressed.
    EXPECT_FALSE(config::close_modal());
    EXPECT_TRUE(modal()->is_open);
    EXPECT_EQ(prompt_header(), "Graphics options have unapplied changes.");
    prompt_confirm_pressed();
    EXPECT_FALSE(modal()->is_open);
    // Apply reaches both places: the value 0 is saved under its name and the renderer's record
    // gets the number.
    EXPECT_NE(file("graphics.json").find("\"res_option\": \"Original\""), std::string::npos);
    EXPECT_EQ(guestos::renderer::get_graphics_config().res_option, 0);

    // Discard on a close reverts and closes.
    config::open_modal();
    graphics.set_option_value("res_option", uint32_t(2));
    EXPECT_FALSE(config::close_modal());
    prompt_cancel_pressed();
    EXPECT_FALSE(modal()->is_open);
    // Discard goes back to the last applied value, 0, and not to the default, 2.
    EXPECT_EQ(graphics.get_option_value("res_option"), ConfigValue(uint32_t(0)));
    EXPECT_NE(file("graphics.json").find("\"res_option\": \"Original\""), std::string::npos);

    // Without pending changes the graphics tab is left freely.
    config::open_modal();
    config::open_tab("sound");
    EXPECT_EQ(modal()->current_tab_index, 3);
}

}  // namespace
