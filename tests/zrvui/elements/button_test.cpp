// Buttons and labels through their engine elements after the context's update.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/button.h"
#include "zrvui/focus_border.h"
#include "zrvui/game_option.h"
#include "zrvui/label.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::themed;

namespace {

// Border and background alphas.
struct Look {
    // Only the alphas are kept here. look() checks the border's colour itself, so an expected
    // value is one theme colour plus two numbers from 0 to 255.
    int border, background;
    bool operator==(const Look&) const = default;
};
// Found through Look's own namespace, so a failed EXPECT_EQ prints {border, background} as
// numbers.
std::ostream& operator<<(std::ostream& os, const Look& l) { return os << "{" << l.border << ", " << l.background << "}"; }

class ButtonTest : public zrvtest::WidgetTest {
protected:
    // Each call adds another button under the same root and to the same press count, so a test
    // that calls it in a loop must use the pointer it returns, not an earlier one.
    Button* make(ButtonStyle style = ButtonStyle::Primary, int32_t height = 48) {
        Button* b = id.create_element<Button>(root, "Start", style, height);
        b->add_pressed_callback([this] { ++pressed; });
        start();
        return b;
    }
    // Reads the button's current colours and reduces them to alphas. The scheme is checked inside,
    // so a wrong border hue fails here even when both alphas match; for the background only the
    // alpha is compared.
    static Look look(Button* b, ThemeColor scheme) {
        Color border = colour(b, PropertyId::BorderTopColor), background = colour(b, PropertyId::BackgroundColor);
        // The alpha is replaced by 255 on both sides, so this compares red, green and blue alone.
        EXPECT_EQ((Color{border.r, border.g, border.b, 255}), themed(scheme, 255));
        EXPECT_EQ(colour(b, PropertyId::BorderLeftColor), border);
        return {border.a, background.a};
    }
    // A running total over the whole test, not a flag. The fixture is built anew for each test, so
    // it starts at 0 there.
    int pressed = 0;
};

TEST_F(ButtonTest, HeightPicksPaddingInnerHeightAndLabelSize) {
    struct Case {
        int32_t height;
        float padding, inner, font_size;
    };
    // The inner height is the given height less the 1.1 border on both sides: 48 - 2.2 = 45.8 and
    // 72 - 2.2 = 69.8. A height of 40 takes the padding and label size of 72, yet its inner height
    // still follows its own value: 40 - 2.2 = 37.8.
    for (const Case& c : {Case{48, 9.8f, 45.8f, 20}, Case{72, 21.8f, 69.8f, 28}, Case{32, 9.8f, 29.8f, 18},
                          Case{40, 21.8f, 37.8f, 28}}) {
        SCOPED_TRACE(c.height);
        Button* b = make(ButtonStyle::Primary, c.height);
        EXPECT_NEAR(dp(b, PropertyId::PaddingLeft), c.padding, 1e-4);
        EXPECT_NEAR(dp(b, PropertyId::PaddingRight), c.padding, 1e-4);
        // Minimum and maximum equal the height itself, which pins the box so that the layout can
        // neither stretch nor shrink it.
        for (PropertyId p : {PropertyId::Height, PropertyId::MinHeight, PropertyId::MaxHeight})
            EXPECT_NEAR(dp(b, p), c.inner, 1e-4);
        EXPECT_NEAR(dp(b, PropertyId::BorderBottomWidth), 1.1, 1e-6);
        EXPECT_EQ(dp(b, PropertyId::BorderTopLeftRadius), 12);
        ASSERT_NE(b->get_label(), nullptr);
        EXPECT_EQ(dp(b->get_label(), PropertyId::FontSize), c.font_size);
        EXPECT_EQ(b->get_rml_element()->GetTagName(), "button");
        EXPECT_EQ(b->get_rml_element()->GetPropertyKeyword(PropertyId::TabIndex), 1);
    }
}

TEST_F(ButtonTest, ChildrenAreTheRingAndTheLabelWithTypedIds) {
    Button* b = make();
    ASSERT_EQ(b->get_children().size(), 2u);
    // The order matters: the ring is the first child and the label the second. The cast gives null
    // if another type stands first, which the assertion catches before the ring is read.
    auto* ring = dynamic_cast<FocusBorder*>(b->get_children()[0]);
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(dp(ring, PropertyId::BorderTopRightRadius), 16.4, 1e-4);
    EXPECT_EQ(b->get_children()[1], b->get_label());
    EXPECT_EQ(b->get_id(), "Button-" + std::to_string(b->get_resource_id().id));
    EXPECT_EQ(b->get_label()->get_id(), "Label-" + std::to_string(b->get_label()->get_resource_id().id));
    EXPECT_EQ(b->get_rml_element()->GetId(), b->get_id());
    EXPECT_EQ(b->get_label()->get_rml_element()->GetInnerRML(), "Start");
}

TEST_F(ButtonTest, PrimaryLooksAtRestHoveredFocusedAndDisabled) {
    Button* b = make();
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{204, 13}));
    hover(b);
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{255, 77}));
    leave();
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{204, 13}));
    // The pointer has already left, so the brighter look that follows comes from focus alone.
    ASSERT_TRUE(b->focus());
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{255, 77}));
    // The disabled look was registered after the focus look and wins.
    b->set_enabled(false);
    // A quarter of the look at rest with the fraction dropped: 204 / 4 = 51 and 13 / 4 = 3.25, so
    // 3. The button was focused when it was disabled, yet nothing of the focus look shows.
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{51, 3}));
    EXPECT_EQ(colour(b, PropertyId::Color), themed(ThemeColor::TextDim, 128));
    hover(b);
    // The pointer entering a disabled button turns no hover on.
    EXPECT_FALSE(b->is_style_enabled("hover"));
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{51, 3}));
}

TEST_F(ButtonTest, HoveredThenDisabledShowsTheCombinedLookAndBackAgain) {
    Button* b = make();
    hover(b);
    b->set_enabled(false);
    // A quarter of the hover look this time: 255 / 4 = 63.75 gives 63 and 77 / 4 = 19.25 gives 19.
    // The text also differs from the plain disabled look, with Text in place of TextDim at the
    // same alpha of 128.
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{63, 19}));
    EXPECT_EQ(colour(b, PropertyId::Color), themed(ThemeColor::Text, 128));
    EXPECT_EQ(b->get_rml_element()->GetLocalProperty(PropertyId::Cursor)->Get<std::string>(), "");
    // The hover was on before the button was disabled and the pointer has not moved since, so
    // enabling brings the hover look back without a new entry.
    b->set_enabled(true);
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{255, 77}));
    EXPECT_EQ(b->get_rml_element()->GetLocalProperty(PropertyId::Cursor)->Get<std::string>(), "pointer");
}

TEST_F(ButtonTest, SchemesAlphasFromTheTheme) {
    struct Case {
        ButtonStyle style;
        ThemeColor color;
        Look rest, active;
    };
    // Basic shares its colour with Elevated and differs in the alphas alone. At rest both are 0,
    // so nothing of it is visible, but the border must still carry the scheme's colour for look()
    // to pass.
    for (const Case& c : {Case{ButtonStyle::Secondary, ThemeColor::Secondary, {204, 13}, {255, 77}},
                          Case{ButtonStyle::Danger, ThemeColor::Danger, {204, 13}, {255, 77}},
                          Case{ButtonStyle::Elevated, ThemeColor::Elevated, {204, 13}, {255, 26}},
                          Case{ButtonStyle::Basic, ThemeColor::Elevated, {0, 0}, {26, 26}}}) {
        SCOPED_TRACE(int(c.style));
        Button* b = make(c.style);
        EXPECT_EQ(look(b, c.color), c.rest);
        hover(b);
        EXPECT_EQ(look(b, c.color), c.active);
        leave();
    }
}

TEST_F(ButtonTest, SetStyleRecoloursEverySetAndKeepsTheStates) {
    Button* b = make();
    hover(b);
    // The style changes under the pointer, and no new hover follows. The checks after it visit the
    // hovered, combined, disabled and resting looks in turn, since each has colours of its own to
    // replace.
    b->set_style(ButtonStyle::Danger);
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{255, 77}));
    b->set_enabled(false);
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{63, 19}));
    // Leaving still counts while the button is disabled: it ends the hover, and the combined look
    // falls back to the plain disabled one.
    leave();
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{51, 3}));
    b->set_enabled(true);
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{204, 13}));

    // Out of range: stored, nothing changes.
    b->set_style(static_cast<ButtonStyle>(9));
    EXPECT_EQ(b->get_button_style(), static_cast<ButtonStyle>(9));
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{204, 13}));
    hover(b);
    EXPECT_EQ(look(b, ThemeColor::Danger), (Look{255, 77}));
}

TEST_F(ButtonTest, DisabledIgnoresClicksAndEnablingUnderThePointerKeepsHoverOff) {
    Button* b = make();
    // A second callback beside the one from make(), which adds 1. A press that runs both adds 11,
    // so a total of 1 or 10 would show which one was lost.
    b->add_pressed_callback([this] { pressed += 10; });
    hover(b);
    press();
    EXPECT_EQ(pressed, 11);

    b->set_enabled(false);
    // The hover from before has to end first, so that the next one is an entry into a button
    // already disabled.
    leave();
    hover(b);
    press();
    EXPECT_EQ(pressed, 11);
    b->set_enabled(true);
    EXPECT_FALSE(b->is_style_enabled("hover"));
    EXPECT_EQ(look(b, ThemeColor::Primary), (Look{204, 13}));
    // The entry made while disabled was not taken, so the pointer has to go out and come in again
    // before hover turns on.
    leave();
    hover(b);
    EXPECT_TRUE(b->is_style_enabled("hover"));
    press();
    EXPECT_EQ(pressed, 22);
}

TEST_F(ButtonTest, ClickOnTheLabelPressesTheButton) {
    Button* b = make();
    // The label's position is read next, and it is only known once the engine has laid the
    // document out.
    engine->Update();
    Label* label = b->get_label();
    engine->ProcessMouseMove(int(label->get_absolute_left() + 2), int(label->get_absolute_top() + 5), 0);
    // Makes sure that the label, not the button's own box, is under the pointer; otherwise the
    // press would prove nothing about clicks on the text.
    ASSERT_EQ(engine->GetHoverElement(), label->get_rml_element());
    press();
    EXPECT_EQ(pressed, 1);
}

TEST_F(ButtonTest, DisabledButtonCannotTakeFocus) {
    Button* b = make();
    b->set_enabled(false);
    EXPECT_FALSE(b->focus());
    b->set_enabled(true);
    EXPECT_TRUE(b->focus());
}

TEST_F(ButtonTest, SetTextReachesTheLabelAtTheNextUpdate) {
    Button* b = make();
    b->set_text("A & <B>");
    // The new text is held back until the updates are processed, so the element still has the old
    // one here.
    EXPECT_EQ(b->get_label()->get_rml_element()->GetInnerRML(), "Start");
    id.process_updates();
    EXPECT_EQ(b->get_label()->get_rml_element()->GetInnerRML(), "A &amp; &lt;B&gt;");
}

using LabelTest = zrvtest::UiTest;

TEST_F(LabelTest, StylesPickTheTypographyPresets) {
    struct Case {
        LabelStyle style;
        float size, spacing;
        int weight;
    };
    // Spacing is not one fixed share of the size: 18 and 36 both give 2.52, which is 0.14 of the
    // first and 0.07 of the second. The line height equals the font size in each case.
    for (const Case& c : {Case{LabelStyle::Small, 18, 2.52f, 400}, Case{LabelStyle::Normal, 20, 0, 400},
                          Case{LabelStyle::Large, 28, 3.08f, 700}, Case{LabelStyle::Title, 36, 2.52f, 700}}) {
        Label* l = id.create_element<Label>(root, c.style);
        EXPECT_EQ(dp(l, PropertyId::FontSize), c.size);
        EXPECT_EQ(dp(l, PropertyId::LineHeight), c.size);
        EXPECT_NEAR(dp(l, PropertyId::LetterSpacing), c.spacing, 1e-4);
        EXPECT_EQ(l->get_rml_element()->GetLocalProperty(PropertyId::FontWeight)->Get<int>(), c.weight);
    }
    Label* by_preset = id.create_element<Label>(root, "x", theme::TypographyPreset::Header1);
    EXPECT_EQ(dp(by_preset, PropertyId::FontSize), 68);
}

TEST_F(LabelTest, UnknownStyleHoldsTextWithoutTypographyAndTextIsEscaped) {
    // A value outside the named styles is accepted: the label keeps its text and gets no font size
    // of its own. The preset of 12 below behaves the same way.
    Label* plain = id.create_element<Label>(root, "a < b & c", static_cast<LabelStyle>(5));
    Label* marked = id.create_element<Label>(root, LabelStyle::Normal);
    marked->set_text_unescaped("<zrv-color primary>ok</zrv-color>");
    EXPECT_EQ(zrvtest::local(plain, PropertyId::FontSize), nullptr);
    Label* past_table = id.create_element<Label>(root, "x", static_cast<theme::TypographyPreset>(12));
    EXPECT_EQ(zrvtest::local(past_table, PropertyId::FontSize), nullptr);
    EXPECT_EQ(plain->get_event_mask(), 0u);
    show();
    id.process_updates();
    engine->Update();
    Rml::Element* rml = plain->get_rml_element();
    // One child means that the escaped text stayed a single run and its "<" opened no element. The
    // unescaped label below also has one child, but there it is the parsed tag.
    ASSERT_EQ(rml->GetNumChildren(), 1);
    EXPECT_EQ(rml->GetInnerRML(), "a &lt; b &amp; c");
    ASSERT_EQ(marked->get_rml_element()->GetNumChildren(), 1);
    EXPECT_EQ(marked->get_rml_element()->GetChild(0)->GetTagName(), "zrv-color");
}

}  // namespace

// A button or a launcher entry stays hovered while the pointer moves
// between its own box and its text, and only leaving it unhovers it.
TEST_F(ButtonTest, TheHoverHoldsOverTheText) {
    Button* button = make(ButtonStyle::Primary, 72);
    GameOption* entry = id.create_element<GameOption>(root, "Start Game", [] {}, GameOptionsMenuLayout::Center);
    // make() called this before the entry existed, so it runs once more with both widgets in
    // place.
    start();
    const std::pair<Element*, Label*> cases[] = {{button, button->get_label()}, {entry, entry->get_title_label()}};
    for (const auto& [widget, text] : cases) {
        SCOPED_TRACE(widget->get_type_name());
        leave();
        for (int i = 0; i < 3; i++) {
            hover(widget);
            // The pointer must rest on the widget's box outside its text here, or the move to the
            // text below would cross no boundary and the test would pass without checking
            // anything.
            ASSERT_NE(engine->GetHoverElement(), text->get_rml_element());
            EXPECT_TRUE(widget->is_style_enabled("hover"));
            hover(text);
            ASSERT_EQ(engine->GetHoverElement(), text->get_rml_element());
            EXPECT_TRUE(widget->is_style_enabled("hover"));
        }
        leave();
        EXPECT_FALSE(widget->is_style_enabled("hover"));
    }
}
