// Selects on the engine's select control: the first choice, choices made in
// the list and their callbacks, the caret while open, and the entries' hover
// lines on the standard output.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/focus_border.h"
#include "zrvui/select.h"
#include "zrvui/svg.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::themed;

namespace {

class SelectTest : public zrvtest::WidgetTest {
protected:
    Select* make(std::vector<SelectOption> entries, std::string value) {
        Select* s = id.create_element<Select>(root, std::move(entries), std::move(value));
        // Each report is logged as callback number, value and index run together, so "1a0" is the
        // second callback hearing entry "a" at index 0. The callbacks are added before start(), so
        // a report made while starting would be caught.
        for (int k = 0; k < 2; ++k)
            s->add_change_callback([this, k](SelectOption& o, int i) {
                heard.push_back(std::to_string(k) + o.value + std::to_string(i));
            });
        start();
        return s;
    }
    // The third field is the entry's extra value, read back through get_extra().
    static std::vector<SelectOption> ab() { return {{"A", "a", 2}, {"B", "b", 2}}; }
    std::vector<bool> active(Select* s) {
        std::vector<bool> out;
        for (Option* o : s->get_option_elements()) {
            // The flag and the style must agree, so every reading of the marks checks both.
            EXPECT_EQ(o->is_active(), o->is_style_enabled("active"));
            out.push_back(o->is_active());
        }
        return out;
    }
    // Clicks an element's middle through the engine.
    void click(Element* e) {
        // The client size used for the middle is only right after a layout.
        engine->Update();
        hover(e, e->get_client_width() / 2, e->get_client_height() / 2);
        press();
    }
    // Tells three states apart: -1 when the caret has no local transform, 0 when it has one
    // without a rotation, and otherwise the first rotation in degrees. The stored angle is in
    // radians, so pi reads as 180.
    float caret_turn(Select* s) {
        const Rml::Property* p = zrvtest::local(s->get_caret(), PropertyId::Transform);
        if (p == nullptr) return -1;
        for (const Rml::TransformPrimitive& t : p->Get<Rml::TransformPtr>()->GetPrimitives())
            if (t.kind == Rml::TransformPrimitive::Kind::Rotate) return t.values[0].number * 180.0f / 3.14159265f;
        return 0;
    }
    std::vector<std::string> heard;
};

TEST_F(SelectTest, TheSelectedValueChoosesItsEntrySilently) {
    Select* s = make(ab(), "b");
    EXPECT_EQ(s->get_selected_index(), 1);
    EXPECT_EQ(active(s), (std::vector<bool>{false, true}));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(s->get_rml_element()->GetAttribute<std::string>("value", ""), "b");
    EXPECT_EQ(s->get_option_elements()[1]->get_extra(), 2);
    EXPECT_EQ(colour(s->get_option_elements()[1], PropertyId::BorderLeftColor), themed(ThemeColor::PrimaryL));
    EXPECT_EQ(colour(s->get_option_elements()[0], PropertyId::Color), themed(ThemeColor::TextDim));
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. The rest of the id is left open.
    EXPECT_EQ(s->get_id().rfind("Select-", 0), 0u);
    EXPECT_EQ(s->get_option_elements()[0]->get_id().rfind("Option-", 0), 0u);

    // The select sits in its wrapper beside a pulsing ring and the caret.
    Element* wrapper = s->get_wrapper();
    EXPECT_EQ(s->get_parent(), wrapper);
    EXPECT_EQ(wrapper->get_parent(), root);
    EXPECT_EQ(s->get_rml_element()->GetParentNode(), wrapper->get_rml_element());
    // The count must hold before children 1 and 2 are indexed below.
    ASSERT_EQ(wrapper->get_children().size(), 3u);
    EXPECT_EQ(wrapper->get_children()[0], s);
    auto* ring = dynamic_cast<FocusBorder*>(wrapper->get_children()[1]);
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(dp(ring, PropertyId::BorderTopLeftRadius), 16.4, 1e-5);
    EXPECT_EQ(wrapper->get_children()[2], s->get_caret());
    EXPECT_EQ(s->get_caret()->get_rml_element()->GetAttribute<std::string>("src", ""), "icons/Caret.svg");
    EXPECT_EQ(dp(s, PropertyId::Height), 48);
    // The engine control's own arrow is hidden because the widget draws its own caret. The lookup
    // returns an Element by value, hence the address of a local.
    Element arrow = s->get_element_by_tag("selectarrow");
    EXPECT_EQ(zrvtest::text(&arrow, PropertyId::Display), "none");

    EXPECT_EQ(make(ab(), "")->get_selected_index(), -1);
    // A value that matches no entry leaves nothing selected, shown as index -1.
    EXPECT_EQ(make(ab(), "zz")->get_selected_index(), -1);
}

TEST_F(SelectTest, ChoosingInTheListReportsTheEntryAndItsIndex) {
    Select* s = make(ab(), "b");
    click(s);
    // The first click must have opened the list, or the next one could not reach an entry.
    ASSERT_TRUE(s->get_element_by_tag("selectvalue").is_pseudo_class_set("checked"));
    click(s->get_option_elements()[0]);
    EXPECT_EQ(heard, (std::vector<std::string>{"0a0", "1a0"}));
    EXPECT_EQ(s->get_selected_index(), 0);
    EXPECT_EQ(active(s), (std::vector<bool>{true, false}));

    // A value no entry has: nothing marked, the index kept, nobody told.
    s->handle_event(Event::text("zz"));
    // Marks and index part ways here: the marks follow the value just received, while the index
    // stays at the last entry that matched.
    EXPECT_EQ(active(s), (std::vector<bool>{false, false}));
    EXPECT_EQ(s->get_selected_index(), 0);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(SelectTest, EntriesSharingAValueAreAllMarkedAndTheLastReported) {
    // "x" matches entries 0 and 2. Both are marked, and the index is that of the later match.
    Select* s = make({{"One", "x", 2}, {"Two", "y", 2}, {"Three", "x", 2}}, "x");
    EXPECT_EQ(s->get_selected_index(), 2);
    EXPECT_EQ(active(s), (std::vector<bool>{true, false, true}));
    s->handle_event(Event::text("y"));
    s->handle_event(Event::text("x"));
    // Two matches still make one report per callback: "x" gives "0x2" and "1x2", with nothing for
    // index 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"0y1", "1y1", "0x2", "1x2"}));
}

TEST_F(SelectTest, TheCaretTurnsAtTheUpdateAfterTheListOpensOrCloses) {
    Select* s = make(ab(), "a");
    // 0 and not -1 shows that the caret already has a transform, just no rotation in it.
    EXPECT_EQ(caret_turn(s), 0) << "a translation only";
    click(s);
    EXPECT_FALSE(s->is_open()) << "not before the update";
    // The widget takes over the list's open state during the update, and the caret turns in the
    // same pass.
    id.process_updates();
    EXPECT_TRUE(s->is_open());
    EXPECT_NEAR(caret_turn(s), 180, 1e-3);
    // Keys go to the focused element, so without focus Escape would not reach the select.
    ASSERT_TRUE(s->get_rml_element()->Focus());
    key(Rml::Input::KI_ESCAPE);
    id.process_updates();
    EXPECT_FALSE(s->is_open());
    EXPECT_NEAR(caret_turn(s), 0, 1e-3);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SelectTest, HoveringAnEntryWritesItsLineOnEnteringAndLeaving) {
    Select* s = make(ab(), "a");
    click(s);
    Option* b = s->get_option_elements()[1];
    // The hover flag is kept in a variable and checked after the capture ends, so a failing check
    // cannot print its own message into the captured text.
    testing::internal::CaptureStdout();
    hover(b, 20, 5);
    const bool lit = b->is_style_enabled("hover");
    leave();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(lit);
    // Entering and leaving write the same line, so one pass of the pointer gives it twice.
    EXPECT_EQ(out, "Option hovered: B\nOption hovered: B\n");
    EXPECT_FALSE(b->is_style_enabled("hover"));
}

TEST_F(SelectTest, FocusLightsTheSelectAndItsWrapperAndDisablingDims) {
    Select* s = make(ab(), "a");
    ASSERT_TRUE(s->focus());
    EXPECT_TRUE(s->get_wrapper()->is_style_enabled("focus"));
    EXPECT_EQ(colour(s, PropertyId::BorderTopColor), themed(ThemeColor::ElevatedBorderHard));
    EXPECT_EQ(colour(s, PropertyId::Color), themed(ThemeColor::TextActive));
    s->get_rml_element()->Blur();
    EXPECT_FALSE(s->get_wrapper()->is_style_enabled("focus"));
    s->set_enabled(false);
    // The disabled border keeps a quarter of the theme colour's own alpha, with the remainder
    // dropped, while the text gets a fixed alpha of 128.
    const int quarter = themed(ThemeColor::ElevatedBorder).a / 4;
    EXPECT_EQ(colour(s, PropertyId::BorderTopColor), themed(ThemeColor::ElevatedBorder, quarter));
    EXPECT_EQ(colour(s, PropertyId::Color), themed(ThemeColor::TextDim, 128));
    // With focus set to none the engine no longer lets the disabled select take focus.
    EXPECT_EQ(zrvtest::text(s, PropertyId::Focus), "none");
}

}  // namespace
