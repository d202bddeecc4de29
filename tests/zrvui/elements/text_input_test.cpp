// Text fields on the engine's input control: the password kind, silent sets,
// every edit reported once with the whole text, and the focus look.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/text_input.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::themed;

namespace {

// Gathers what the change callbacks deliver in one list, so a test can check order, count and text
// together.
class TextInputTest : public zrvtest::WidgetTest {
protected:
    TextInput* make(bool visible) {
        TextInput* t = id.create_element<TextInput>(root, visible);
        // Two callbacks go on each field, and each puts its own index before the text. One edit to
        // "abcd" therefore logs "0abcd" and then "1abcd", which proves that both run and in the
        // order they were added.
        for (int k = 0; k < 2; ++k)
            t->add_text_changed_callback([this, k](const std::string& s) { heard.push_back(std::to_string(k) + s); });
        start();
        return t;
    }
    std::vector<std::string> heard;
};

TEST_F(TextInputTest, OnlyAPasswordFieldHasAType) {
    TextInput* secret = make(false);
    TextInput* plain = make(true);
    EXPECT_EQ(secret->get_rml_element()->GetAttribute<std::string>("type", "(none)"), "password");
    // Without a default, GetAttribute gives a pointer, so null means the attribute is absent and
    // not merely empty.
    EXPECT_EQ(plain->get_rml_element()->GetAttribute("type"), nullptr);
    EXPECT_EQ(plain->get_rml_element()->GetTagName(), "input");
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(plain->get_id().rfind("TextInput-", 0), 0u);
    EXPECT_NEAR(zrvtest::dp(plain, PropertyId::PaddingLeft), 6.9, 1e-5);
    EXPECT_NEAR(zrvtest::dp(plain, PropertyId::BorderTopWidth), 1.1, 1e-6);
    EXPECT_EQ(zrvtest::dp(plain, PropertyId::BorderTopRightRadius), 8);
    EXPECT_EQ(zrvtest::text(plain, PropertyId::NavDown), "auto");
    // The text helper returns "(none)" in parentheses when the element has no local value, so this
    // checks that left was never set.
    EXPECT_EQ(zrvtest::text(plain, PropertyId::NavLeft), "(none)");
    EXPECT_EQ(colour(plain, PropertyId::BorderTopColor), themed(ThemeColor::TextA50));
}

TEST_F(TextInputTest, SetTextIsSilentAndEveryEditReportsTheWholeText) {
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        // Both rounds share the list, so the first field's reports must go before the second is
        // checked.
        heard.clear();
        TextInput* t = make(visible);
        t->set_text("abc");
        EXPECT_EQ(t->get_rml_element()->GetAttribute<std::string>("value", ""), "abc");
        EXPECT_EQ(t->get_text(), "abc");
        EXPECT_TRUE(heard.empty());
        ASSERT_TRUE(t->focus());
        // Puts the caret behind the "c", so the typed letter is appended and each Backspace takes
        // the last letter.
        key(Rml::Input::KI_END);
        engine->ProcessTextInput("d");
        key(Rml::Input::KI_BACK);
        key(Rml::Input::KI_BACK);
        // Three edits with two callbacks each make six reports. The first Backspace returns the
        // text to the value given to set_text and is still reported.
        EXPECT_EQ(heard, (std::vector<std::string>{"0abcd", "1abcd", "0abc", "1abc", "0ab", "1ab"}));
        EXPECT_EQ(t->get_text(), "ab");
        // The fields share one root, so the first is hidden before the second is made and focused.
        t->hide();
    }
}

TEST_F(TextInputTest, TheFocusCallbackRunsBeforeTheBorderChanges) {
    TextInput* t = make(true);
    std::vector<std::string> seen;
    // Reads the border at the moment of the call, so the string records whether the callback ran
    // before or after the colour changed.
    t->set_focus_callback([&](bool f) {
        seen.push_back(std::string(f ? "in " : "out ") +
                       (colour(t, PropertyId::BorderTopColor) == themed(ThemeColor::Primary) ? "primary" : "dim"));
    });
    ASSERT_TRUE(t->focus());
    EXPECT_EQ(colour(t, PropertyId::BorderTopColor), themed(ThemeColor::Primary));
    // Blurs the engine's element directly, so the widget has to learn of the loss of focus from
    // the engine.
    t->get_rml_element()->Blur();
    EXPECT_EQ(colour(t, PropertyId::BorderTopColor), themed(ThemeColor::TextA50));
    EXPECT_EQ(seen, (std::vector<std::string>{"in dim", "out primary"}));
}

}  // namespace
