/*
 * Defines the graphics settings tab and turns its values into the record the renderer takes.
 * create_graphics_tab() must run first, because the other functions find the config by its id and
 * throw without it. Loading or saving the tab calls apply_graphics_config(), which builds a fresh
 * record from the current values and hands it over. The remaining functions adjust the live tab:
 * the window mode, the antialiasing choices the GPU allows, and the refresh rate shown in the
 * framerate text.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"

namespace zrvui::config {

namespace {

using zrv::config::Config;
using zrv::config::ConfigOptionEnumOption;
using zrv::config::ConfigValue;
using zrv::config::OptionChangeContext;

// The first number of each choice is the value the option holds, and make_graphics_config() passes
// it on unchanged. Defaults, dependencies and comparisons below use these numbers, so renumbering
// a choice means changing them too.
const std::vector<ConfigOptionEnumOption> res_choices = {
    {0, "Original", "Original"}, {1, "Original2x", "Original 2x"}, {2, "Auto", "Auto"}};
// These values are the scale factors themselves, not positions in the list: 4x is 4, and 1 and 3
// are not offered. downsampling_note() compares against them.
const std::vector<ConfigOptionEnumOption> ds_choices = {{0, "Off", "Off"}, {2, "2x", "2x"}, {4, "4x", "4x"}};
const std::vector<ConfigOptionEnumOption> ar_choices = {{0, "Original", "Original"}, {1, "Expand", "Expand"}};
const std::vector<ConfigOptionEnumOption> wm_choices = {{0, "Windowed", "Windowed"}, {1, "Fullscreen", "Fullscreen"}};
const std::vector<ConfigOptionEnumOption> rr_choices = {
    {0, "Original", "Original"}, {1, "Display", "Display"}, {2, "Manual", "Manual"}};
// The values are levels, not sample counts: level 2 means 4X. set_msaa_support() disables choices
// by these levels.
const std::vector<ConfigOptionEnumOption> msaa_choices = {{0, "None", "None"}, {1, "MSAA2X", "2X"}, {2, "MSAA4X", "4X"}};
const std::vector<ConfigOptionEnumOption> hr_choices = {
    {0, "Original", "Original"}, {1, "Clamp16x9", "16:9"}, {2, "Expand", "Expand"}};
const std::vector<ConfigOptionEnumOption> api_choices = {{0, "Auto", "Auto"}, {1, "D3D12", "D3D12"}, {2, "Vulkan", "Vulkan"}};
const std::vector<ConfigOptionEnumOption> hpfb_choices = {{0, "Auto", "Auto"}, {1, "On", "On"}, {2, "Off", "Off"}};

// toggle_window_mode() and set_window_mode() also rely on 0 for windowed and 1 for fullscreen.
constexpr uint32_t default_window_mode = 0;  // Windowed
// The option's own limits and manual_rate() share these bounds, so a value accepted by the control
// passes to the renderer without being clamped.
constexpr double manual_rate_min = 20, manual_rate_max = 240, manual_rate_default = 60;

const char* const res_description =
    "Sets the output resolution of the game. <zrv-color primary>Original</zrv-color> matches the game's original 240p "
    "resolution. <zrv-color primary>Original 2x</zrv-color> will render at 480p. <zrv-color primary>Auto</zrv-color> "
    "will scale based on the game window's resolution.";
const char* const ds_description =
    "Renders at a higher resolution and scales it down to the output resolution for increased quality. Only "
    "available in <zrv-color primary>Original</zrv-color> and <zrv-color primary>Original 2x</zrv-color> "
    "resolution.<br /><br />Note: <zrv-color primary>4x</zrv-color> downsampling quality at <zrv-color "
    "primary>Original 2x</zrv-color> resolution may cause performance issues on low end devices, as it will cause "
    "the game to render <zrv-color warning>at almost 4k internal resolution</zrv-color>.";
const char* const ar_description =
    "Sets the horizontal aspect ratio. <zrv-color primary>Original</zrv-color> uses the game's original 4:3 aspect "
    "ratio. <zrv-color primary>Expand</zrv-color> will adjust to match the game window's aspect ratio.";
const char* const wm_description =
    "Sets whether the game should display <zrv-color primary>Windowed</zrv-color> or <zrv-color "
    "primary>Fullscreen</zrv-color>. You can also use <zrv-color primary>F11</zrv-color> or <zrv-color primary>Alt + "
    "Enter</zrv-color> to toggle this option.";
const char* const msaa_description =
    "Sets the multisample anti-aliasing (MSAA) quality level. This reduces jagged edges in the final image at the "
    "expense of rendering performance.<br /><br /><zrv-color primary>Note: This option won't be available if your "
    "GPU does not support programmable MSAA sample positions, as it is currently required to avoid rendering "
    "glitches.</zrv-color>";
const char* const hr_description =
    "Adjusts the placement of HUD elements to fit the selected aspect ratio. <zrv-color primary>Expand</zrv-color> "
    "will use the aspect ratio of the game's output window.";

// The pending value while a change awaits confirmation, else the current.
ConfigValue value_in(const Config& config, const char* id, OptionChangeContext context) {
    return context == OptionChangeContext::Temporary ? config.get_temp_option_value(id) : config.get_option_value(id);
}

// Changes to either the resolution or the downsampling end here, as the note depends on both. The
// downsampling is read back from the config, which must therefore already hold the new value when
// the ds_option callback runs.
void update_downsampling_note(uint32_t resolution, OptionChangeContext context) {
    Config& config = get_graphics_config();
    const uint32_t downsampling = std::get<uint32_t>(value_in(config, "ds_option", context));
    // The text is set whether or not the option is disabled, so it also describes the effect of an
    // available choice.
    config.set_option_disabled_reason("ds_option", downsampling_note(resolution, downsampling));
}

// Any JSON number (a boolean as 0 or 1), truncated; anything else is a
// JSON type error.
ConfigValue read_downsampling(const nlohmann::json& member) {
    // Booleans need their own branch because get<double>() throws a type error for them.
    if (member.is_boolean()) return uint32_t(member.get<bool>() ? 1 : 0);
    const double value = member.get<double>();
    // Written as a negated comparison so that NaN lands here along with zero and negatives.
    // Converting NaN or a value of -1 or below to uint32_t would be undefined.
    if (!(value > 0)) return uint32_t(0);
    // The bound is 2^32, the first value that does not fit. 4294967295.5 still passes and
    // truncates to 4294967295, while anything larger than the range, infinity included, becomes
    // the maximum.
    if (value >= 4294967296.0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

// Stores the factor as a plain number, for example 4 for 4x, which read_downsampling() takes back
// unchanged.
nlohmann::json write_downsampling(const ConfigValue& value) { return std::get<uint32_t>(value); }

// A stored manual rate within the option's limits; NaN gives the default.
int32_t manual_rate(double value) {
    // Without this test NaN would come out as 20, because fmax() returns its other operand when
    // one is NaN. Other values are clamped and then truncated: 300 gives 240, 59.9 gives 59 and 5
    // gives 20.
    if (std::isnan(value)) return int32_t(manual_rate_default);
    return int32_t(std::fmin(std::fmax(value, manual_rate_min), manual_rate_max));
}

}  // namespace

// Rows are the resolution choices 0 and 1, columns the 2x and 4x factors. Resolution 0 with factor
// 4 picks notes[0][1], as 240 times 4 is 960. A factor other than 2 or 4 gives no note.
std::string downsampling_note(uint32_t resolution, uint32_t downsampling) {
    static const char* const notes[2][2] = {
        {"Rendered in 480p and scaled to 240p", "Rendered in 960p and scaled to 240p"},
        {"Rendered in 960p and scaled to 480p", "Rendered in 4K and scaled to 480p"},
    };
    // This test must come first: the table has only two rows, and a resolution above 1 would index
    // past them.
    if (resolution > 1) return "Downsampling is not available at auto resolution";
    if (downsampling == 2) return notes[resolution][0];
    if (downsampling == 4) return notes[resolution][1];
    return "";
}

std::string framerate_description(int32_t refresh_rate) {
    return "Sets the game's output framerate. This option does not affect gameplay.<br /><br />Note: If you have "
           "issues with <zrv-color primary>Display</zrv-color> mode while using an external frame limiter, use "
           "<zrv-color primary>Manual</zrv-color> mode instead and configure it to that same frame limit.<br /><br "
           "/><zrv-color primary>Detected display refresh rate: " +
           std::to_string(refresh_rate) + "hz</zrv-color>";
}

Config& create_graphics_tab(const std::string& name) {
    Config& config = create_config_tab(name, "graphics", true);
    config.set_load_callback(apply_graphics_config);
    config.set_save_callback(apply_graphics_config);
    // A placeholder rate of 60 stands in the text until update_framerate_option() supplies the
    // detected one.
    const std::string rate_text = framerate_description(60);

    config.add_bool_option("developer_mode", "Dev Mode", "Enables developer features.", false, true);
    config.add_enum_option("res_option", "Resolution", res_description, res_choices, 2);
    // The callback looks the config up again instead of capturing it, so the tab must be findable
    // under "graphics" by the time an option changes.
    config.set_option_change_callback("res_option", [](ConfigValue new_value, ConfigValue, OptionChangeContext context) {
        update_downsampling_note(std::get<uint32_t>(new_value), context);
    });
    config.add_enum_option("ds_option", "Downsampling Quality", ds_description, ds_choices, 0);
    // The new downsampling value is ignored here, since update_downsampling_note() fetches it. The
    // resolution is read in the same context, so a pending downsampling is paired with the pending
    // resolution.
    config.set_option_change_callback("ds_option", [](ConfigValue, ConfigValue, OptionChangeContext context) {
        update_downsampling_note(std::get<uint32_t>(value_in(get_graphics_config(), "res_option", context)), context);
    });
    // Value 2 is Auto, the same case in which downsampling_note() says that downsampling is not
    // available.
    config.add_option_disable_dependency("ds_option", "res_option", {ConfigValue(uint32_t(2))});
    config.set_option_value_reader("ds_option", read_downsampling);
    config.set_option_value_writer("ds_option", write_downsampling);
    config.add_enum_option("ar_option", "Aspect Ratio", ar_description, ar_choices, 1);
    config.add_enum_option("wm_option", "Window Mode", wm_description, wm_choices, default_window_mode);
    config.add_enum_option("rr_option", "Framerate", rate_text, rr_choices, 1);
    config.add_number_option("rr_manual_value", "", rate_text, manual_rate_min, manual_rate_max, 1, 0, false,
                             manual_rate_default);
    // Hidden for Original (0) and Display (1), so the rate control appears only with Manual (2).
    config.add_option_hidden_dependency("rr_manual_value", "rr_option",
                                        {ConfigValue(uint32_t(0)), ConfigValue(uint32_t(1))});
    config.add_enum_option("msaa_option", "MS Anti-Aliasing", msaa_description, msaa_choices, 1);
    config.add_enum_option("hr_option", "HUD Placement", hr_description, hr_choices, 1);
    config.add_enum_option("api_option", "Graphics API", "Selects the graphics API to use.", api_choices, 0, true);
    config.add_enum_option("hpfb_option", "High Precision Framebuffer",
                           "Sets whether to use a high precision framebuffer.", hpfb_choices, 2, true);
    return config;
}

Config& get_graphics_config() {
    if (Config* config = lookup_config("graphics")) return *config;
    throw std::runtime_error("Graphics config has not been created yet. Call create_graphics_tab() first.");
}

// Reads the current values, not the pending ones, so a change still awaiting confirmation does not
// reach the renderer.
guestos::renderer::GraphicsConfig make_graphics_config() {
    const Config& config = get_graphics_config();
    // The options hold uint32_t and the record takes int32_t. std::get throws if an option holds
    // another type, so this helper serves only the enum options.
    auto choice = [&](const char* id) { return int32_t(std::get<uint32_t>(config.get_option_value(id))); };
    guestos::renderer::GraphicsConfig record;
    record.developer_mode = std::get<bool>(config.get_option_value("developer_mode"));
    record.res_option = choice("res_option");
    record.wm_option = choice("wm_option");
    record.hr_option = choice("hr_option");
    record.api_option = choice("api_option");
    record.ar_option = choice("ar_option");
    record.msaa_option = choice("msaa_option");
    record.rr_option = choice("rr_option");
    record.hpfb_option = choice("hpfb_option");
    // The rate is brought into 20 to 240 even when Manual is not selected, so the record holds a
    // usable number in each framerate mode.
    record.rr_manual_value = manual_rate(std::get<double>(config.get_option_value("rr_manual_value")));
    record.ds_option = choice("ds_option");
    return record;
}

void apply_graphics_config() { guestos::renderer::set_graphics_config(make_graphics_config()); }

// Toggles from the pending value, so with an unconfirmed choice of Fullscreen this goes to
// Windowed.
void toggle_window_mode() {
    set_window_mode(std::get<uint32_t>(get_graphics_config().get_temp_option_value("wm_option")) == 0);
}

void set_window_mode(bool full_screen) {
    Config& config = get_graphics_config();
    const uint32_t mode = full_screen ? 1 : 0;
    // A pending choice of the same mode is not yet the renderer's.
    if (std::get<uint32_t>(config.get_temp_option_value("wm_option")) == mode &&
        std::get<uint32_t>(config.get_option_value("wm_option")) == mode)
        return;
    // The commit must precede apply_graphics_config(), which reads the current value and would
    // otherwise send the old mode. Only wm_option is committed by name here. With fullscreen
    // pending but windowed still current, a request for fullscreen gets past the test above and
    // reaches the renderer.
    config.set_option_value("wm_option", ConfigValue(mode));
    config.commit_temp_option_value("wm_option");
    apply_graphics_config();
}

// Without support the whole option is disabled and the maximum level is not asked for. Otherwise
// single choices are disabled: a level below 1 leaves only None, level 1 leaves None and 2X, and
// level 2 or more leaves all three.
void set_msaa_support(bool supported) {
    Config& config = get_graphics_config();
    if (!supported) {
        config.set_option_disabled_reason("msaa_option", "Not available (missing sample positions support)");
        config.set_option_disabled("msaa_option", true);
        return;
    }
    const int32_t level = renderer::get_max_msaa_level();
    if (level < 1) {
        config.set_enum_option_value_disabled("msaa_option", 1, true);
        config.set_enum_option_value_disabled("msaa_option", 2, true);
    } else if (level == 1) {
        config.set_enum_option_value_disabled("msaa_option", 2, true);
    }
}

// Both options show the same text, so both are updated to keep the displayed rate equal.
void update_framerate_option(int32_t refresh_rate) {
    Config& config = get_graphics_config();
    const std::string text = framerate_description(refresh_rate);
    config.set_option_description("rr_option", text);
    config.set_option_description("rr_manual_value", text);
}

}  // namespace zrvui::config
