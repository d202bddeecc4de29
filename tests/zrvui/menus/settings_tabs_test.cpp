// The general, sound and graphics stores over real files: their options,
// getters and defaults, the downsampling note, the multisampling limits,
// the frame-rate texts, the window-mode toggle and the graphics record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "guestos/renderer_context.h"
#include "zrv/runtime.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"

using namespace zrvui;
using zrv::config::Config;
using zrv::config::ConfigValue;

namespace {

namespace fs = std::filesystem;

// Tests the stores without building a modal. Every test starts with an empty folder, no registered
// stores and a default renderer record, then creates the tabs it needs and loads them with
// finalize().
class SettingsTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("zrvui-settings-tabs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        zrv::set_app_folder_path(folder);
        config::reset_for_testing();
        guestos::renderer::set_graphics_config({});
        // The level is kept outside the stores, so reset_for_testing() is not relied on to clear
        // it after a test that raised it.
        renderer::set_max_msaa_level(0);
    }
    void TearDown() override {
        // The stores go before the folder is unset and deleted, the reverse of how they were set
        // up.
        config::reset_for_testing();
        zrv::set_app_folder_path({});
        fs::remove_all(folder);
    }
    // The graphics store loaded from a file holding these members.
    Config& graphics_from(const std::string& members) {
        // The members come without their outer braces, so "" gives an empty object and thus the
        // defaults. The stream is a temporary that closes at the end of this statement, so the
        // text is on disk before finalize() reads it. Since finalize() works only once, a test
        // that calls this again must call reset_for_testing() first.
        std::ofstream(folder / "graphics.json") << "{" << members << "}";
        Config& graphics = config::create_graphics_tab("Graphics");
        config::finalize();
        return graphics;
    }
    // The downsampling note is kept as the option's disabled reason, but it is also set while the
    // option is enabled, so a text here does not mean that the option is disabled.
    static std::string note() {
        Config& g = config::get_graphics_config();
        return g.get_option_disabled_reason(g.get_config_schema().options_by_id.at("ds_option"));
    }
    // Looks up the option's index by id, since the store's queries take an index; an unknown id
    // throws.
    static bool disabled(const char* id) {
        Config& g = config::get_graphics_config();
        return g.is_option_disabled(g.get_config_schema().options_by_id.at(id));
    }
    fs::path folder;
};

TEST_F(SettingsTabsTest, GeneralAndSoundHoldTheirOptionsAndDefaults) {
    // The flags stand for rumble strength, gyro sensitivity and mouse sensitivity, in that order;
    // an option whose flag is off is left out of the schema.
    Config& general = config::create_general_tab({true, false, false}, "General");
    // A host may add its own options between creating the tab and finalize(); they come after the
    // built-in ones.
    general.add_bool_option("host_option", "Host", "", false);
    config::create_sound_tab("Sound");
    config::finalize();
    std::vector<std::string> ids;
    for (const auto& option : general.get_config_schema().options) ids.push_back(option.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"debug_mode", "rumble_strength", "joystick_deadzone",
                                             "background_input_mode", "host_option"}));
    EXPECT_TRUE(general.get_option("debug_mode").hidden);
    EXPECT_TRUE(config::has_rumble_strength_option());
    EXPECT_FALSE(config::has_gyro_sensitivity_option());
    EXPECT_FALSE(config::has_mouse_sensitivity_option());
    EXPECT_EQ(config::get_rumble_strength(), 25.0);
    EXPECT_EQ(config::get_joystick_deadzone(), 5.0);
    EXPECT_TRUE(config::is_background_input_enabled());
    EXPECT_FALSE(config::get_debug_mode());
    EXPECT_EQ(config::get_main_volume(), 100.0);
    // Absent options are the caller's to test first: their read fails.
    EXPECT_THROW(config::get_mouse_sensitivity(), std::bad_variant_access);

    general.set_option_value("background_input_mode", uint32_t(0));
    // The getter sees the new value at once, without a save in between.
    EXPECT_FALSE(config::is_background_input_enabled());

    // All three optional options, with their defaults.
    config::reset_for_testing();
    config::create_general_tab({true, true, true}, "General");
    // There is no finalize() after the reset, so these values are the defaults the options were
    // created with.
    EXPECT_EQ(config::get_gyro_sensitivity(), 25.0);
    EXPECT_EQ(config::get_mouse_sensitivity(), 0.0);
}

TEST_F(SettingsTabsTest, DebugModeComesFromTheFile) {
    // The file has to exist before finalize() loads the store. Since debug_mode is a hidden
    // option, the file is the way to turn it on here.
    std::ofstream(folder / "general.json") << R"({"debug_mode": true})";
    config::create_general_tab({}, "General");
    config::finalize();
    EXPECT_TRUE(config::get_debug_mode());
}

TEST_F(SettingsTabsTest, DownsamplingNoteFollowsResolutionAndPendingValues) {
    struct Case {
        uint32_t r, d;
        const char* note;
    };
    // The first text is the lower resolution times the factor: 240p with 2 gives 480p and with 4
    // gives 960p, 480p with 2 gives 960p, and 480p with 4 is named 4K. Factor 0 and the unknown
    // factor 3 give no note, while resolution 2, auto, gets the text for unavailable downsampling.
    for (Case c : {Case{0, 2, "Rendered in 480p and scaled to 240p"}, {0, 4, "Rendered in 960p and scaled to 240p"},
                   {1, 2, "Rendered in 960p and scaled to 480p"}, {1, 4, "Rendered in 4K and scaled to 480p"},
                   {1, 0, ""}, {2, 4, "Downsampling is not available at auto resolution"}, {0, 3, ""}})
        EXPECT_EQ(config::downsampling_note(c.r, c.d), c.note) << c.r << " " << c.d;

    // Stored values set the note at load; the number 4 reads as "4x".
    Config& graphics = graphics_from(R"("res_option": "Original", "ds_option": 4)");
    EXPECT_EQ(graphics.get_option_value("ds_option"), ConfigValue(uint32_t(4)));
    EXPECT_EQ(note(), "Rendered in 960p and scaled to 240p");
    EXPECT_FALSE(disabled("ds_option"));
    // Auto, pending: disabled at once, with its note; discarding restores.
    graphics.set_option_value("res_option", uint32_t(2));
    EXPECT_TRUE(disabled("ds_option"));
    EXPECT_EQ(note(), "Downsampling is not available at auto resolution");
    graphics.revert_temp_config();
    EXPECT_FALSE(disabled("ds_option"));
    EXPECT_EQ(note(), "Rendered in 960p and scaled to 240p");
    graphics.set_option_value("res_option", uint32_t(1));
    // Only the resolution changed; the stored factor of 4 still counts, so the note goes from 960p
    // over 240p to 4K over 480p.
    EXPECT_EQ(note(), "Rendered in 4K and scaled to 480p");
}

// The downsampling reader takes any number (a boolean as 0 or 1) and
// refuses anything else with the JSON type error; the store then keeps
// the default.
TEST_F(SettingsTabsTest, DownsamplingIsStoredAsANumber) {
    struct Case {
        const char* stored;
        uint32_t value;
        const char* refusal;
    };
    // Fractions are cut, so 2.9 becomes 2, and -3 ends as 0. A string or an array is refused, and
    // the 0 expected there is the default, not a converted value.
    for (Case c : {Case{"4", 4, nullptr}, {"2.9", 2, nullptr}, {"true", 1, nullptr}, {"-3", 0, nullptr},
                   {"\"4x\"", 0, "type must be number, but is string"}, {"[4]", 0, "type must be number, but is array"}}) {
        // Each row loads a fresh store, because finalize() would refuse a second call on the
        // previous one.
        config::reset_for_testing();
        // The refusal does not reach the caller as an exception; it is printed to stderr, so the
        // capture spans the load.
        testing::internal::CaptureStderr();
        Config& graphics = graphics_from(std::string("\"ds_option\": ") + c.stored);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(graphics.get_option_value("ds_option"), ConfigValue(c.value)) << c.stored;
        // Accepted values must leave no message that names the option, so a row can't pass by
        // falling back to a default that happens to match.
        if (c.refusal != nullptr) EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
        else EXPECT_EQ(err.find("ds_option"), std::string::npos) << err;
    }
    config::reset_for_testing();
    graphics_from("");
    config::get_graphics_config().set_option_value("ds_option", uint32_t(2));
    // The setter alone leaves the change pending; this call writes the file that is read back
    // below.
    config::get_graphics_config().save_config();
    std::ifstream in(folder / "graphics.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"ds_option\": 2"), std::string::npos) << text;
}

TEST_F(SettingsTabsTest, ManualRateIsTruncatedWithinItsRange) {
    struct Case {
        const char* stored;
        int32_t rate;
    };
    // 59.9 is cut to 59 and not rounded to 60. 5 is raised to the lower bound, 20. The two huge
    // values don't fit an int32_t, and converting such a double is undefined in C++, so the limits
    // 20 and 240 must be applied before the conversion.
    for (Case c : {Case{"59.9", 59}, {"20", 20}, {"5", 20}, {"1e12", 240}, {"-1e12", 20}}) {
        config::reset_for_testing();
        graphics_from(std::string("\"rr_option\": \"Manual\", \"rr_manual_value\": ") + c.stored);
        EXPECT_EQ(guestos::renderer::get_graphics_config().rr_manual_value, c.rate) << c.stored;
        EXPECT_EQ(guestos::renderer::get_graphics_config().rr_option, 2);
    }
    // NaN compares false with both bounds, so a plain range check does not catch it. The expected
    // 60 is the default, and it can't be left over from the loop, whose last row set the rate to
    // 20.
    config::get_graphics_config().set_option_value("rr_manual_value", std::nan(""));
    config::get_graphics_config().save_config();
    EXPECT_EQ(guestos::renderer::get_graphics_config().rr_manual_value, 60);
}

TEST_F(SettingsTabsTest, ManualRateShowsOnlyForManual) {
    Config& graphics = graphics_from("");
    const size_t manual = graphics.get_config_schema().options_by_id.at("rr_manual_value");
    // The default rr_option is 1, so the manual rate starts hidden. It follows the pending choice
    // at once: 2 shows it and 0 hides it again, with no save.
    EXPECT_TRUE(graphics.is_option_hidden(manual));
    graphics.set_option_value("rr_option", uint32_t(2));
    EXPECT_FALSE(graphics.is_option_hidden(manual));
    graphics.set_option_value("rr_option", uint32_t(0));
    EXPECT_TRUE(graphics.is_option_hidden(manual));
}

TEST_F(SettingsTabsTest, WindowModeToggleCommitsOnlyThatOption) {
    Config& graphics = graphics_from(R"("wm_option": "Fullscreen")");
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 1);
    // The lambda is called on the spot and its stream closes with it; before holds the file's
    // bytes from ahead of the first toggle.
    const std::string before = [&] {
        std::ifstream in(folder / "graphics.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    config::toggle_window_mode();  // stored 1, nothing pending: windowed
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 0);
    EXPECT_EQ(graphics.get_option_value("wm_option"), ConfigValue(uint32_t(0)));

    // A pending, unapplied Fullscreen beside another pending change.
    graphics.set_option_value("wm_option", uint32_t(1));
    graphics.set_option_value("ar_option", uint32_t(0));
    // The toggle starts from the pending Fullscreen, not from the applied windowed mode, so 1
    // turns into 0. Starting from the applied 0 would have switched the window to full screen.
    config::toggle_window_mode();
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 0);
    // The neighbouring change is not swept along: the renderer keeps the old 1, and the pending 0
    // is what has_pending_changes() still reports.
    EXPECT_EQ(guestos::renderer::get_graphics_config().ar_option, 1);
    EXPECT_TRUE(graphics.has_pending_changes());
    config::toggle_window_mode();
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 1);
    // The toggle writes no file.
    std::ifstream in(folder / "graphics.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before);
}

// The window manager's full screen while the open tab holds Fullscreen
// pending: the renderer gets it, so that the next toggle is a change to it.
TEST_F(SettingsTabsTest, TheWindowsModeReachesTheRendererOverAPendingSameChoice) {
    Config& graphics = graphics_from("");
    graphics.set_option_value("wm_option", uint32_t(1));
    // The option already reads 1 because of the pending choice, while the renderer still has 0.
    // Comparing with the option alone would find nothing to do and leave the renderer behind.
    config::set_window_mode(true);
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 1);
    config::toggle_window_mode();
    EXPECT_EQ(guestos::renderer::get_graphics_config().wm_option, 0);
}

TEST_F(SettingsTabsTest, MultisamplingFollowsTheDevice) {
    Config& graphics = graphics_from("");
    const size_t msaa = graphics.get_config_schema().options_by_id.at("msaa_option");
    // two and four say whether values 1 and 2 of the option are expected to be disabled, not
    // whether they are offered.
    struct Case {
        int32_t level;
        bool two, four;
    };
    // Level 0 disables both values, level 1 leaves only the first one usable, and from level 2 on
    // both are; 3 has the same result as 2.
    for (Case c : {Case{0, true, true}, {1, false, true}, {2, false, false}, {3, false, false}}) {
        // Undoes the previous row's disabling, so that the result belongs to the current level
        // alone.
        for (uint32_t v : {1u, 2u}) graphics.set_enum_option_value_disabled("msaa_option", v, false);
        renderer::set_max_msaa_level(c.level);
        config::set_msaa_support(true);
        EXPECT_FALSE(graphics.is_enum_option_value_disabled(msaa, 0));
        EXPECT_EQ(graphics.is_enum_option_value_disabled(msaa, 1), c.two) << c.level;
        EXPECT_EQ(graphics.is_enum_option_value_disabled(msaa, 2), c.four) << c.level;
        // Even at level 0 the option as a whole stays enabled, with value 0 left to choose.
        EXPECT_FALSE(graphics.is_option_disabled(msaa));
    }
    // Missing support is handled apart from the level: it disables the whole option and gives the
    // reason, although the level is still 3 from the last row.
    config::set_msaa_support(false);
    EXPECT_TRUE(graphics.is_option_disabled(msaa));
    EXPECT_EQ(graphics.get_option_disabled_reason(msaa), "Not available (missing sample positions support)");
}

TEST_F(SettingsTabsTest, FramerateTextsNameTheDisplayRate) {
    Config& graphics = graphics_from("");
    // After loading, both options describe a 60 hz display, until update_framerate_option() is
    // told the real rate.
    const std::string sixty = config::framerate_description(60);
    EXPECT_EQ(graphics.get_option_description("rr_option"), sixty);
    EXPECT_EQ(graphics.get_option_description("rr_manual_value"), sixty);
    config::update_framerate_option(144);
    const std::string tail = "<zrv-color primary>Detected display refresh rate: 144hz</zrv-color>";
    for (const char* id : {"rr_option", "rr_manual_value"}) {
        // Only the end of the text is compared, so the wording before the rate may change without
        // breaking the test. A text shorter than the tail makes substr() throw, which fails the
        // test too.
        const std::string text = graphics.get_option_description(id);
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << id;
    }
}

}  // namespace
