// The options page over real settings stores: its rows, the description
// panel, the queued updates it applies at each context update, the Apply
// footer of a store that needs confirmation and the store's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "widget_probes.h"
#include "zrv/config/config.h"
#include "zrvui/button.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_page_options_menu.h"
#include "zrvui/radio.h"
#include "zrvui/toggle.h"

using namespace zrvui;
using zrv::config::Config;
using zrv::config::ConfigOption;
using zrv::config::ConfigOptionType;
using zrv::config::ConfigValue;

namespace {

namespace fs = std::filesystem;

// Each test builds its own stores and pages over widgets and a scratch folder that live for that
// one test. The process id in the folder's name keeps test processes that run at the same time out
// of each other's files. Tests mix two ways in: pointer events through hover and click, and direct
// calls of the page's handlers. After either, what the page takes from the store's queue shows
// only once id.process_updates() has run.
class OptionsPageTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        folder = fs::temp_directory_path() / ("zrvui-options-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    // The widgets go first and the folder last, so nothing of the page is left when the files are
    // removed.
    void TearDown() override {
        WidgetTest::TearDown();
        fs::remove_all(folder);
    }
    // In a box that leaves room around it for the pointer.
    ConfigPageOptionsMenu* make(Config& store, bool markup = true) {
        // Each call adds a further box to the root and removes none, so a test can hold two pages
        // at once, each over its own store.
        Element* box = id.create_element<Element>(root, 0u, "div", false);
        box->set_width(700, Unit::Px);
        box->set_height(600, Unit::Px);
        ConfigPageOptionsMenu* page = id.create_element<ConfigPageOptionsMenu>(box, &store, markup);
        start();
        return page;
    }
    // This is the panel's inner markup, not the text as drawn. An escaped tag therefore comes back
    // as entities, which is how a test tells the two markup modes apart.
    std::string description(ConfigPageOptionsMenu* page) {
        return page->description_label->get_rml_element()->GetInnerRML();
    }
    // The press takes no position, so the hover before it decides what is hit: the point 4, 4
    // inside the element.
    void click(Element* e) {
        hover(e, 4, 4);
        press();
    }

    // Only stores that are given this path with set_folder_path write here.
    fs::path folder;
};

TEST_F(OptionsPageTest, AnEmptyStoreGivesAnEmptyPageAndADisabledApply) {
    // The third argument makes the store ask for confirmation. With true the page has an Apply
    // button and a visible footer; with false, as for the second store below, the button is null
    // and must not be dereferenced.
    Config store("Graphics", "graphics", true);
    ConfigPageOptionsMenu* page = make(store);
    EXPECT_TRUE(page->option_elements.empty());
    EXPECT_EQ(description(page), "");
    ASSERT_NE(page->apply_button, nullptr);
    EXPECT_FALSE(page->apply_button->is_enabled());
    EXPECT_TRUE(page->footer->get_rml_element()->IsVisible());
    EXPECT_EQ(page->apply_button->get_parent(), page->footer->right);

    Config plain("General", "general", false);
    ConfigPageOptionsMenu* other = make(plain);
    EXPECT_EQ(other->apply_button, nullptr);
    EXPECT_FALSE(other->footer->get_rml_element()->IsVisible());
}

TEST_F(OptionsPageTest, UpdatesWithoutARowAreReportedAndTheRestApply) {
    Config store("General", "general", false);
    // An option of type None gets no row, so the two options of this store give one row element.
    store.add_option(ConfigOption{"none", "None", "", false, ConfigOptionType::None, {}});
    store.add_bool_option("on", "On", "", false);
    ConfigPageOptionsMenu* page = make(store);
    ASSERT_EQ(page->option_elements.size(), 1u);
    auto* row = static_cast<ConfigOptionBool*>(page->find_option_element("on"));

    // Three updates wait in the queue before the page looks at it. The first names an option
    // without a row and is reported; the value and the disabling of "on" behind it must still
    // arrive.
    store.set_option_disabled("none", true);
    store.set_option_value_and_refresh("on", true);
    store.set_option_disabled("on", true);
    testing::internal::CaptureStdout();
    id.process_updates();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to update conf option: 'none'\n");
    EXPECT_TRUE(row->toggle->is_checked());
    EXPECT_FALSE(row->toggle->is_enabled());
    // The update that failed is taken off the queue as well; left there, it would be reported
    // again at every poll.
    EXPECT_TRUE(store.get_option_updates().empty());
    // The page keeps polling: the next update finds nothing and says nothing.
    testing::internal::CaptureStdout();
    id.process_updates();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(OptionsPageTest, ApplyFollowsThePendingChanges) {
    Config store("Graphics", "graphics", true);
    store.set_folder_path(folder);
    store.add_enum_option("mode", "Mode", "", {{0, "a", "A"}, {1, "b", "B"}}, 0);
    ConfigPageOptionsMenu* page = make(store);
    // This calls the handler directly with the option's value. The Apply button follows within the
    // call, with no context update between.
    page->on_option_changed("mode", uint32_t(1));
    EXPECT_TRUE(page->apply_button->is_enabled());
    // Back to the current value: nothing pending.
    page->on_option_changed("mode", uint32_t(0));
    EXPECT_FALSE(page->apply_button->is_enabled());

    // Pending values that go away otherwise disable it at the next update.
    page->on_option_changed("mode", uint32_t(1));
    store.revert_temp_config();
    id.process_updates();
    EXPECT_FALSE(page->apply_button->is_enabled());
    EXPECT_EQ(static_cast<ConfigOptionEnum*>(page->option_elements[0])->radio->get_index(), 0u);

    // The Apply menu action saves.
    page->on_option_changed("mode", uint32_t(1));
    page->process_event(Event::menu_action(MenuAction::Apply));
    EXPECT_FALSE(store.has_pending_changes());
    EXPECT_TRUE(fs::exists(folder / "graphics.json"));
}

TEST_F(OptionsPageTest, ControlsReachTheStoreAndApplyWritesItsFile) {
    Config store("Graphics", "graphics", true);
    store.set_folder_path(folder);
    store.add_bool_option("vsync", "VSync", "Waits for the display.", false);
    // The values 0 and 3 are apart on purpose: the store holds the value, the radio its position.
    // Value 3 is therefore index 1, and a mix-up of the two would show.
    store.add_enum_option("mode", "Mode", "", {{0, "a", "Windowed"}, {3, "b", "Fullscreen"}}, 0);
    ConfigPageOptionsMenu* page = make(store);
    auto* vsync = static_cast<ConfigOptionBool*>(page->find_option_element("vsync"));
    auto* mode = static_cast<ConfigOptionEnum*>(page->find_option_element("mode"));

    click(vsync->toggle);
    // Until Apply, the click reaches only the pending value: the current one stays false and no
    // file is written.
    EXPECT_EQ(store.get_temp_option_value("vsync"), ConfigValue(true));
    EXPECT_EQ(store.get_option_value("vsync"), ConfigValue(false));
    EXPECT_TRUE(page->apply_button->is_enabled());
    EXPECT_FALSE(fs::exists(folder / "graphics.json"));

    engine->Update();
    // Applying makes the pending value current, writes the file and leaves nothing pending, which
    // disables the button again.
    click(page->apply_button);
    EXPECT_FALSE(page->apply_button->is_enabled());
    EXPECT_EQ(store.get_option_value("vsync"), ConfigValue(true));
    std::ifstream file(folder / "graphics.json");
    nlohmann::json written = nlohmann::json::parse(file);
    EXPECT_EQ(written["vsync"], true);

    // A value set in code shows in the row at the next context update.
    store.set_option_value_and_refresh("mode", uint32_t(3));
    EXPECT_EQ(mode->radio->get_index(), 0u);
    id.process_updates();
    EXPECT_EQ(mode->radio->get_index(), 1u);
}

TEST_F(OptionsPageTest, DescriptionsFollowThePointerAndTheStore) {
    Config store("General", "general", false);
    store.add_bool_option("a", "A", "First<br/>line", false);
    store.add_bool_option("b", "B", "Second", false);
    ConfigPageOptionsMenu* page = make(store);
    // The pointer is over the row's label, not its control, and that is enough to select the
    // option's description.
    hover(page->option_elements[0]->name_label);
    id.process_updates();
    EXPECT_EQ(page->description_option_id, "a");
    EXPECT_EQ(description(page), "First<br/>line");
    // Moving on within the page keeps it; off the page it is cleared, but
    // the option is remembered.
    hover(page->body->right, 20, 20);
    id.process_updates();
    EXPECT_EQ(description(page), "First<br/>line");
    leave();
    id.process_updates();
    EXPECT_EQ(description(page), "");
    // "b" is not the remembered option, so its new text leaves the panel empty. "a" still is, so
    // its new text appears although the pointer is off the page.
    store.set_option_description("b", "Other");
    id.process_updates();
    EXPECT_EQ(description(page), "");
    store.set_option_description("a", "New");
    id.process_updates();
    EXPECT_EQ(description(page), "New");

    // Without markup the tag shows as written.
    Config mod;
    mod.add_bool_option("x", "X", "a<br/>b", false);
    ConfigPageOptionsMenu* plain = make(mod, false);
    plain->on_option_hovered("x");
    id.process_updates();
    EXPECT_EQ(description(plain), "a&lt;br/&gt;b");
}

TEST_F(OptionsPageTest, DependentRowsFollowAtTheNextUpdate) {
    Config store("General", "general", false);
    store.add_bool_option("master", "Master", "", true);
    store.add_bool_option("detail", "Detail", "", false);
    store.add_bool_option("extra", "Extra", "", false);
    // The list holds the values of "master" that trigger the rule. With {false}, "detail" is
    // disabled and "extra" hidden while "master" is false, and both return when it is true.
    store.add_option_disable_dependency("detail", "master", {false});
    store.add_option_hidden_dependency("extra", "master", {false});
    ConfigPageOptionsMenu* page = make(store);
    auto* detail = static_cast<ConfigOptionBool*>(page->find_option_element("detail"));
    auto* extra = page->find_option_element("extra");
    page->on_option_changed("master", false);
    // The change of "master" is in the store already, but its effect on other rows is queued, so
    // this row is still enabled until the update.
    EXPECT_TRUE(detail->toggle->is_enabled());
    id.process_updates();
    EXPECT_FALSE(detail->toggle->is_enabled());
    EXPECT_EQ(extra->get_display(), Display::None);
    page->on_option_changed("master", true);
    id.process_updates();
    EXPECT_TRUE(detail->toggle->is_enabled());
    EXPECT_EQ(extra->get_display(), Display::Flex);
}

}  // namespace
