// Radio groups through the engine: the selected option's mark, clicks and
// their callbacks, silent selection, navigation links and the disabled and
// focused looks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "widget_probes.h"
#include "zrvui/radio.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::themed;

namespace {

// Each test makes a radio with options on the fixture's root, changes the selection by click,
// index or input value, and compares the options' marks with what the callbacks reported. Clicks
// report a change of index, while set_index() and set_input_value() move the mark without a
// report. The reports gather in one list, so a test can show silence by finding it empty.
class RadioTest : public zrvtest::WidgetTest {
protected:
    // Two callbacks are attached so that their order shows: the first records the index, the
    // second the index plus 10, and choosing option 2 gives 2, 12. They are added after the
    // options, so heard covers start() and what follows it.
    Radio* make(int count = 3) {
        Radio* r = id.create_element<Radio>(root);
        for (int i = 0; i < count; ++i) r->add_option("Choice " + std::to_string(i));
        for (int k = 0; k < 2; ++k) r->add_index_changed_callback([this, k](uint32_t i) { heard.push_back(k * 10 + int(i)); });
        start();
        return r;
    }
    // Reads which options are checked and, along the way, expects the primary focus to sit on the
    // checked option, so that navigation entering the group lands on the selection.
    std::vector<bool> marks(Radio* r) {
        std::vector<bool> out;
        for (RadioOption* o : r->get_options()) {
            EXPECT_EQ(o->is_style_enabled("checked"), o->is_primary_focus());
            out.push_back(o->is_style_enabled("checked"));
        }
        return out;
    }
    void click(Element* e) {
        hover(e);
        press();
    }
    std::vector<int> heard;
};

TEST_F(RadioTest, ANewRadioMarksTheFirstOptionSilently) {
    Radio* r = make();
    EXPECT_EQ(marks(r), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r->get_index(), 0u);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(r->get_id().rfind("LabelRadio-", 0), 0u);
    RadioOption* first = r->get_options()[0];
    EXPECT_EQ(first->get_id().rfind("LabelRadioOption-", 0), 0u);
    EXPECT_EQ(first->get_rml_element()->GetTagName(), "label");
    EXPECT_EQ(first->get_rml_element()->GetInnerRML(), "Choice 0");
    EXPECT_EQ(zrvtest::text(first, PropertyId::TextTransform), "uppercase");
    // Padding and underline together make 8 dp: 6.9 plus 1.1.
    EXPECT_NEAR(zrvtest::dp(first, PropertyId::PaddingBottom), 6.9, 1e-5);
    EXPECT_NEAR(zrvtest::dp(first, PropertyId::BorderBottomWidth), 1.1, 1e-6);
    // The checked option is white and underlined, the others dim without a line.
    EXPECT_EQ(colour(first, PropertyId::Color), themed(ThemeColor::White));
    EXPECT_EQ(colour(first, PropertyId::BorderBottomColor), themed(ThemeColor::Text));
    EXPECT_EQ(colour(r->get_options()[1], PropertyId::Color), themed(ThemeColor::TextInactive));
    EXPECT_EQ(colour(r->get_options()[1], PropertyId::BorderBottomColor), themed(ThemeColor::Text, 0));
    EXPECT_EQ(r->get_nav_type(), NavigationType::Horizontal);
    EXPECT_TRUE(r->is_nav_container());
}

TEST_F(RadioTest, AClickMovesTheMarkAndReportsOnlyAChange) {
    Radio* r = make();
    RadioOption* third = r->get_options()[2];
    click(third);
    EXPECT_EQ(id.get_focused_element(), third);
    EXPECT_EQ(marks(r), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(heard, (std::vector<int>{2, 12}));
    EXPECT_EQ(r->get_index(), 2u);
    // The option is already selected, so the two reports from the first click remain the whole
    // list.
    click(third);
    EXPECT_EQ(heard.size(), 2u);
    // The value is held as a uint32_t; std::get would throw if the variant held another type.
    EXPECT_EQ(std::get<uint32_t>(r->get_input_value()), 2u);
}

TEST_F(RadioTest, SilentSelectionByIndexAndByValue) {
    Radio* r = make();
    r->set_index(1);
    EXPECT_EQ(marks(r), (std::vector<bool>{false, true, false}));
    struct Case {
        ElementValue value;
        uint32_t index;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows run in order on one radio, and each leaves its index to the next. Fractions are cut
    // toward zero: 1.9 gives 1 and -0.9 gives 0. 1e30 stops at the upper limit, whose low 32 bits
    // are all ones. The monostate row expects the index that infinity left behind, so it must stay
    // right after that row, and the last row shows that a number still takes effect afterwards.
    const Case cases[] = {
        {2u, 2},
        {1.9f, 1},
        {2.7, 2},
        {-0.9, 0},
        // Past the 64-bit range it saturates, NaN is 0, and the low 32 bits count.
        {nan, 0},
        {1e30, 0xFFFFFFFFu},
        {-1e30, 0},
        {std::numeric_limits<float>::infinity(), 0xFFFFFFFFu},
        {std::monostate{}, 0xFFFFFFFFu},  // nothing changes
        {-0.9, 0},
    };
    for (const Case& c : cases) {
        r->set_input_value(c.value);
        // On failure this prints which type the variant held, not the number itself.
        EXPECT_EQ(r->get_index(), c.index) << c.value.index();
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(RadioTest, AnIndexPastTheOptionsMarksNoneAndIsKept) {
    Radio* r = make();
    // The index is neither clamped nor refused. With three options nothing matches 7, so no option
    // is checked until a valid index is set.
    r->set_index(7);
    EXPECT_EQ(r->get_index(), 7u);
    EXPECT_EQ(marks(r), (std::vector<bool>{false, false, false}));
    r->set_index(1);
    EXPECT_EQ(marks(r), (std::vector<bool>{false, true, false}));
    // Clicking the selected option again reports nothing.
    click(r->get_options()[1]);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RadioTest, OptionsAreLinkedLeftAndRightAndTheRadioPassesItsNavigationOn) {
    Radio* r = make();
    const auto& o = r->get_options();
    auto nav = [](Element* e, PropertyId p) { return zrvtest::text(e, p); };
    // Links are written as "#" and the neighbour's id. The outer ends stay "auto" until the radio
    // is given a target of its own.
    EXPECT_EQ(nav(o[0], PropertyId::NavRight), "#" + o[1]->get_id());
    EXPECT_EQ(nav(o[1], PropertyId::NavLeft), "#" + o[0]->get_id());
    EXPECT_EQ(nav(o[1], PropertyId::NavRight), "#" + o[2]->get_id());
    EXPECT_EQ(nav(o[2], PropertyId::NavLeft), "#" + o[1]->get_id());
    EXPECT_EQ(nav(o[0], PropertyId::NavLeft), "auto");

    // The radio hands a direction to the options at which focus would leave the row: Left goes to
    // the first, Right to the last, and Down to each option. The links between neighbours stay as
    // they were.
    r->set_nav(NavDirection::Left, "x");
    r->set_nav(NavDirection::Down, "y");
    r->set_nav_none(NavDirection::Right);
    EXPECT_EQ(nav(r, PropertyId::NavLeft), "#x");
    EXPECT_EQ(nav(o[0], PropertyId::NavLeft), "#x");
    EXPECT_EQ(nav(o[1], PropertyId::NavLeft), "#" + o[0]->get_id());
    for (RadioOption* option : o) EXPECT_EQ(nav(option, PropertyId::NavDown), "#y");
    EXPECT_EQ(nav(o[2], PropertyId::NavRight), "none");
    EXPECT_EQ(nav(o[1], PropertyId::NavRight), "#" + o[2]->get_id());
    // Options added later receive nothing.
    r->add_option("Late");
    EXPECT_EQ(nav(r->get_options()[3], PropertyId::NavDown), "auto");
}

TEST_F(RadioTest, DisablingTheRadioDisablesEveryOption) {
    Radio* r = make();
    r->set_enabled(false);
    for (RadioOption* o : r->get_options()) {
        EXPECT_TRUE(o->is_style_enabled("disabled"));
        EXPECT_EQ(zrvtest::local(o, PropertyId::Opacity)->Get<float>(), 0.5f);
        EXPECT_EQ(zrvtest::text(o, PropertyId::Focus), "none");
        EXPECT_EQ(zrvtest::local(o, PropertyId::Cursor)->Get<std::string>(), "");
    }
    // Disabling reaches the options themselves, so asking one directly for focus fails as well.
    EXPECT_FALSE(r->get_options()[1]->focus());
    r->set_enabled(true);
    for (RadioOption* o : r->get_options()) {
        EXPECT_FALSE(o->is_style_enabled("disabled"));
        EXPECT_EQ(zrvtest::local(o, PropertyId::Opacity)->Get<float>(), 1.0f);
        EXPECT_EQ(zrvtest::text(o, PropertyId::Focus), "auto");
    }
    // Selection works again after re-enabling, and both callbacks report index 1 as 1 and 11.
    click(r->get_options()[1]);
    EXPECT_EQ(heard, (std::vector<int>{1, 11}));
}

TEST_F(RadioTest, AFocusedOptionPulsesAndTellsTheFocusCallback) {
    Radio* r = make();
    std::vector<bool> focus;
    r->set_focus_callback([&](bool f) { focus.push_back(f); });
    RadioOption* second = r->get_options()[1];
    RadioOption* first = r->get_options()[0];
    // 475 is 100 plus half the 750 ms period, so the two passes look at opposite phases of the
    // pulse. Focus is requested in the first pass only; the second checks that the colour moves on
    // by itself.
    for (int64_t at : {100, 475}) {
        ms = at;
        ASSERT_TRUE(at == 100 ? second->focus() : true);
        id.process_updates();
        EXPECT_EQ(colour(second, PropertyId::Color), zrvtest::from_pulse(get_pulse_color(750))) << at;
        EXPECT_EQ(colour(second, PropertyId::BorderBottomColor), themed(ThemeColor::SecondaryA80));
    }
    // Focus moves without changing the selection: option 0 is still the checked one, and the
    // unchecked option it came from falls back to TextInactive.
    ASSERT_TRUE(first->focus());
    id.process_updates();
    EXPECT_EQ(colour(second, PropertyId::Color), themed(ThemeColor::TextInactive));
    EXPECT_EQ(colour(first, PropertyId::Color), zrvtest::from_pulse(get_pulse_color(750)));
    second->focus();
    id.process_updates();
    EXPECT_EQ(colour(first, PropertyId::Color), themed(ThemeColor::White)) << "checked, after blur";
    // Moving between options reports the loss before the gain: true for the first focus, then
    // false, true for each of the two moves.
    EXPECT_EQ(focus, (std::vector<bool>{true, false, true, false, true}));
}

}  // namespace
