// Pill buttons: geometry by height, icon and label, the schemes' colours at
// rest and lit, and the pressed callbacks.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/focus_border.h"
#include "zrvui/label.h"
#include "zrvui/pill_button.h"
#include "zrvui/svg.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::themed;

namespace {

// Pills of differing text, icon, scheme and height are made on one root, then lit, pressed or
// focused, and their colours and sizes read back. light() must come before press(), which clicks
// at the pointer's place. The counter in the fixture is fed by a callback that make() adds before
// the test sees the button, so callbacks added by a test run after it.
class PillButtonTest : public zrvtest::WidgetTest {
protected:
    PillButton* make(std::string_view text, std::string_view icon, ButtonStyle style = ButtonStyle::Primary,
                     int32_t height = 56) {
        PillButton* b = id.create_element<PillButton>(root, text, icon, style, height);
        b->add_pressed_callback([this] { ++pressed; });
        start();
        return b;
    }
    // On the padding at the left: the pill's own box, not its icon's.
    void light(PillButton* b) { hover(b, 2, b->get_client_height() / 2); }
    int pressed = 0;
};

TEST_F(PillButtonTest, Height56WithIconAndText) {
    PillButton* b = make("Add", "icons/Plus.svg");
    // The minimum width equals the height, so the shortest pill is a circle of radius 26.9. No
    // maximum width is checked here: the text decides how far it extends.
    for (PropertyId p : {PropertyId::Height, PropertyId::MinHeight, PropertyId::MaxHeight, PropertyId::MinWidth})
        EXPECT_NEAR(dp(b, p), 53.8, 1e-4);
    EXPECT_EQ(dp(b, PropertyId::PaddingLeft), 16);
    EXPECT_EQ(dp(b, PropertyId::PaddingRight), 16);
    EXPECT_NEAR(dp(b, PropertyId::BorderBottomLeftRadius), 26.9, 1e-4);
    ASSERT_EQ(b->get_children().size(), 3u);
    auto* ring = dynamic_cast<FocusBorder*>(b->get_children()[0]);
    ASSERT_NE(ring, nullptr);
    // The ring's corner is the pill's own 26.9 plus 4.4, so its curve is wider than the pill's.
    EXPECT_NEAR(dp(ring, PropertyId::BorderTopLeftRadius), 31.3, 1e-4);
    ASSERT_NE(b->get_icon(), nullptr);
    EXPECT_EQ(b->get_children()[1], b->get_icon());
    EXPECT_EQ(dp(b->get_icon(), PropertyId::Height), 32);
    EXPECT_EQ(colour(b->get_icon(), PropertyId::ImageColor), themed(ThemeColor::TextDim));
    ASSERT_NE(b->get_label(), nullptr);
    EXPECT_EQ(dp(b->get_label(), PropertyId::MarginLeft), 8);
    EXPECT_EQ(dp(b->get_label(), PropertyId::FontSize), 28);
    EXPECT_EQ(colour(b, PropertyId::Color), themed(ThemeColor::TextDim));
    EXPECT_EQ(b->get_id().rfind("PillButton-", 0), 0u);
}

TEST_F(PillButtonTest, PaddingAndIconByHeight) {
    struct Case {
        int32_t height;
        float padding, icon;
    };
    // Neither column follows the height evenly: the icon is 16 at height 20 but 12 at 32, and the
    // padding is 16 at both 48 and 72.
    for (const Case& c : {Case{20, 2, 16}, Case{32, 6, 12}, Case{48, 16, 32}, Case{72, 16, 40}}) {
        PillButton* b = make("", "icons/Plus.svg", ButtonStyle::Elevated, c.height);
        EXPECT_EQ(dp(b, PropertyId::PaddingLeft), c.padding) << c.height;
        EXPECT_EQ(dp(b->get_icon(), PropertyId::Height), c.icon) << c.height;
        // An empty text creates no label at all, so callers of get_label() must expect null.
        EXPECT_EQ(b->get_label(), nullptr);
    }
}

TEST_F(PillButtonTest, SchemesTintOnlyBorderAndFill) {
    struct Case {
        ButtonStyle style;
        ThemeColor color;
        int rest_border, rest_fill, lit_border;
    };
    // Elevated and Basic share the Text colour and differ in alpha: Basic is invisible at rest and
    // its border reaches 77 instead of 255. The lit fill is 77 in these four schemes, so it has no
    // column.
    const Case cases[] = {
        {ButtonStyle::Primary, ThemeColor::Primary, 204, 13, 255},
        {ButtonStyle::Elevated, ThemeColor::Text, 204, 13, 255},
        {ButtonStyle::Danger, ThemeColor::Danger, 204, 13, 255},
        {ButtonStyle::Basic, ThemeColor::Text, 0, 0, 77},
    };
    for (const Case& c : cases) {
        // Adds the style's number to a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(int(c.style));
        PillButton* b = make("Go", "icons/Plus.svg", c.style);
        EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(c.color, c.rest_border));
        EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(c.color, c.rest_fill));
        light(b);
        EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(c.color, c.lit_border));
        EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(c.color, 77));
        EXPECT_EQ(colour(b, PropertyId::Color), themed(ThemeColor::Text));
        EXPECT_EQ(colour(b->get_icon(), PropertyId::ImageColor), themed(ThemeColor::Text));
        leave();
        EXPECT_EQ(colour(b->get_icon(), PropertyId::ImageColor), themed(ThemeColor::TextDim));
        // Puts the finished pill out of the way before the next one is made on the same root.
        b->hide();
    }
    // Outside the schemes: no colours and no state styles.
    PillButton* odd = make("Go", "", ButtonStyle(9));
    EXPECT_EQ(colour(odd, PropertyId::BorderTopColor), themed(ThemeColor::Transparent));
    light(odd);
    EXPECT_EQ(colour(odd, PropertyId::Color), themed(ThemeColor::TextDim));
}

TEST_F(PillButtonTest, ClicksRunTheCallbacksInOrderAndNotWhileDisabled) {
    PillButton* b = make("Only text", "");
    EXPECT_EQ(b->get_icon(), nullptr);
    std::vector<int> order;
    // Records the counter's value at the time of the call. The counting callback from make() was
    // added first, so the value is already 1; in the opposite order it would be 0.
    b->add_pressed_callback([&] { order.push_back(pressed); });
    light(b);
    press();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(order, std::vector<int>{1});
    ASSERT_TRUE(b->focus());
    EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Primary, 255));

    b->set_enabled(false);
    // The pointer leaves and comes back so that the pill is entered while disabled. That entry
    // sets no hover style, and the click leaves the count at 1.
    leave();
    light(b);
    press();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(b->is_style_enabled("hover"));
    EXPECT_EQ(zrvtest::local(b, PropertyId::Opacity)->Get<float>(), 0.5f);
    EXPECT_EQ(zrvtest::text(b, PropertyId::Focus), "none");
}

}  // namespace
