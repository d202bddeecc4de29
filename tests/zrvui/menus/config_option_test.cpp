// The option rows over a real settings store: what each kind shows of the
// store, what it reports of the user's changes and hovers, and how it
// follows the store's disabled and hidden states.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrv/config/config.h"
#include "zrvui/label.h"
#include "zrvui/menus/config_option.h"
#include "zrvui/radio.h"
#include "zrvui/slider.h"
#include "zrvui/text_input.h"
#include "zrvui/toggle.h"

using namespace zrvui;
using Rml::PropertyId;
using zrv::config::Config;
using zrv::config::ConfigValue;

namespace {

class ConfigOptionTest : public zrvtest::WidgetTest {
protected:
    template <typename Row>
    Row* row(const std::string& option_id, Element* parent = nullptr) {
        const size_t index = store.get_config_schema().options_by_id.at(option_id);
        return id.create_element<Row>(
            parent != nullptr ? parent : root, option_id, index, &store,
            [this](const std::string& changed, ConfigValue value) { changes.emplace_back(changed, value); },
            [this](const std::string& hovered) { hovers.push_back(hovered); });
    }
    void add_modes(uint32_t stored) {
        store.add_enum_option("mode", "Mode", "", {{0, "a", "A"}, {5, "b", "B"}, {7, "c", "C"}}, stored);
    }
    std::vector<bool> choices_enabled(ConfigOptionEnum* r) {
        std::vector<bool> out;
        for (RadioOption* o : r->radio->get_options()) out.push_back(o->is_enabled());
        return out;
    }

    Config store{"Test", "test", false};
    std::vector<std::pair<std::string, ConfigValue>> changes;
    std::vector<std::string> hovers;
};

TEST_F(ConfigOptionTest, EnumChoicesAreFoundAndReportedByValue) {
    add_modes(5);
    ConfigOptionEnum* r = row<ConfigOptionEnum>("mode");
    start();
    EXPECT_EQ(r->radio->get_index(), 1u);
    EXPECT_TRUE(changes.empty());
    RadioOption* third = r->radio->get_options()[2];
    hover(third);
    press();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, "mode");
    EXPECT_EQ(changes[0].second, ConfigValue(uint32_t(7)));
    // The row never writes the store, nor its own control back.
    EXPECT_EQ(store.get_option_value("mode"), ConfigValue(uint32_t(5)));

    // A stored value that no choice has selects none.
    store.set_option_value("mode", uint32_t(9));
    r->update_value();
    EXPECT_EQ(r->radio->get_index(), 3u);
    for (RadioOption* o : r->radio->get_options()) EXPECT_FALSE(o->is_style_enabled("checked"));
}

TEST_F(ConfigOptionTest, EnumChoicesFollowTheStoresAvailabilityByValue) {
    add_modes(0);
    ConfigOptionEnum* r = row<ConfigOptionEnum>("mode");
    store.set_option_disabled("mode", true);
    r->update_disabled();
    EXPECT_EQ(choices_enabled(r), (std::vector<bool>{false, false, false}));
    // Value 7 is the third choice, not position 7.
    store.set_enum_option_value_disabled("mode", 7, true);
    store.set_option_disabled("mode", false);
    r->update_choices();
    EXPECT_EQ(choices_enabled(r), (std::vector<bool>{true, true, false}));

    store.set_option_disabled_reason("mode", "Not here");
    r->update_disabled_reason();
    id.process_updates();
    EXPECT_EQ(r->disabled_reason_label->get_rml_element()->GetInnerRML(), "Not here");
}

// A disabled reason too long for the room beside the choices wraps there:
// no choice lies under it, however narrow the row.
TEST_F(ConfigOptionTest, TheDisabledReasonNeverLiesOverTheChoices) {
    store.add_enum_option("msaa", "MS Anti-Aliasing", "",
                          {{0, "off", "Off"}, {1, "2x", "2X"}, {2, "4x", "4X"}, {3, "8x", "8X"}}, 0);
    store.set_option_disabled_reason("msaa", "Not available (missing sample positions support)");
    for (float width : {1200.0f, 540.0f, 300.0f}) {
        SCOPED_TRACE(width);
        Element* column = id.create_element<Element>(root, 0u, "div", false);
        column->set_width(width, Unit::Px);
        ConfigOptionEnum* r = row<ConfigOptionEnum>("msaa", column);
        start();
        const float reason = r->disabled_reason_label->get_absolute_left();
        Rml::Element* radio = r->radio->get_rml_element();
        EXPECT_LE(r->radio->get_absolute_left() + radio->GetOffsetWidth(), reason);
        for (RadioOption* o : r->radio->get_options())
            EXPECT_LE(o->get_absolute_left() + o->get_rml_element()->GetOffsetWidth(), reason);
    }
}

TEST_F(ConfigOptionTest, NumberRowsShowTheirValueText) {
    store.add_percent_option("volume", "Volume", "", 40);
    store.add_number_option("scale", "Scale", "", 0, 4, 0.5, 2, false, 1.5);
    ConfigOptionNumber* percent = row<ConfigOptionNumber>("volume");
    ConfigOptionNumber* number = row<ConfigOptionNumber>("scale");
    id.process_updates();
    EXPECT_EQ(percent->slider->get_value_label()->get_rml_element()->GetInnerRML(), "40%");
    EXPECT_EQ(number->slider->get_value_label()->get_rml_element()->GetInnerRML(), "1.50");
    EXPECT_DOUBLE_EQ(number->slider->get_step_value(), 0.5);
    EXPECT_FLOAT_EQ(zrvtest::dp(number->slider, PropertyId::MaxWidth), 512);

    // Disabled stays disabled when a visibility update shows the row.
    store.set_option_disabled("scale", true);
    number->update_disabled();
    number->update_visibility();
    EXPECT_FALSE(number->slider->is_enabled());
    EXPECT_TRUE(number->is_enabled());
}

TEST_F(ConfigOptionTest, BoolAndStringShowTheStoreWithoutReportingAChange) {
    store.add_bool_option("on", "On", "", true);
    store.add_string_option("name", "", "", "Ada");
    ConfigOptionBool* toggle = row<ConfigOptionBool>("on");
    ConfigOptionString* text = row<ConfigOptionString>("name");
    EXPECT_TRUE(toggle->toggle->is_checked());
    EXPECT_EQ(text->text_input->get_text(), "Ada");
    EXPECT_TRUE(changes.empty());
    // No name: an empty label and no top padding.
    EXPECT_FLOAT_EQ(zrvtest::dp(text, PropertyId::PaddingTop), 0);
    EXPECT_FLOAT_EQ(zrvtest::dp(toggle, PropertyId::PaddingTop), 12);
}

TEST_F(ConfigOptionTest, HiddenRowsAreNotDisplayedAndDisabledThroughout) {
    store.add_bool_option("on", "On", "", false);
    store.set_option_hidden("on", true);
    ConfigOptionBool* r = row<ConfigOptionBool>("on");
    EXPECT_EQ(r->get_display(), Display::None);
    // The control, made after the row hid itself, follows the page's
    // second pass.
    r->update_visibility();
    EXPECT_FALSE(r->toggle->is_enabled());
    store.set_option_hidden("on", false);
    r->update_visibility();
    EXPECT_EQ(r->get_display(), Display::Flex);
    EXPECT_TRUE(r->toggle->is_enabled());
}

TEST_F(ConfigOptionTest, PointerAndFocusReportTheRowOnce) {
    add_modes(0);
    store.add_bool_option("on", "On", "", false);
    ConfigOptionEnum* modes = row<ConfigOptionEnum>("mode");
    ConfigOptionBool* toggle = row<ConfigOptionBool>("on");
    start();
    hover(modes->name_label);
    hover(modes->radio->get_options()[1]);
    EXPECT_EQ(hovers, (std::vector<std::string>{"mode"}));
    hovers.clear();
    // Focus from outside the row: the row's own Focus event (and for the
    // radio its focus callback as well).
    leave();
    toggle->toggle->focus();
    EXPECT_EQ(hovers, (std::vector<std::string>{"on"}));
    hovers.clear();
    modes->radio->get_options()[0]->focus();
    ASSERT_FALSE(hovers.empty());
    for (const std::string& h : hovers) EXPECT_EQ(h, "mode");
}

}  // namespace
