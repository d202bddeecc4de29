// Icon buttons: geometry by size, scheme colours, the icon's colour by state
// and the pressed callbacks.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/focus_border.h"
#include "zrvui/icon_button.h"
#include "zrvui/svg.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::themed;

namespace {

// Buttons are made under the shared root, driven through pointer and focus, and checked by the
// colours and sizes read from their elements. The hover() here hides the base class's version and
// aims 4 in from the left edge at half height, away from the icon in the middle. press() then
// clicks where the pointer was left, so a test hovers first.
class IconButtonTest : public zrvtest::WidgetTest {
protected:
    IconButton* make(ButtonStyle style, int32_t size) {
        IconButton* b = id.create_element<IconButton>(root, "icons/Cont.svg", style, size);
        start();
        return b;
    }
    // On the circle's left side.
    void hover(Element* b) { WidgetTest::hover(b, 4, b->get_client_height() / 2); }
};

TEST_F(IconButtonTest, Size56SecondaryIsACircleWithARingAndA32DpIcon) {
    IconButton* b = make(ButtonStyle::Secondary, 56);
    // 56 less the 1.1 dp border on both sides gives 53.8, and half of that is the 26.9 radius.
    for (PropertyId p : {PropertyId::Width, PropertyId::MinWidth, PropertyId::MaxWidth, PropertyId::Height,
                         PropertyId::MinHeight, PropertyId::MaxHeight})
        EXPECT_NEAR(dp(b, p), 53.8, 1e-4);
    EXPECT_NEAR(dp(b, PropertyId::BorderBottomRightRadius), 26.9, 1e-4);
    EXPECT_NEAR(dp(b, PropertyId::BorderLeftWidth), 1.1, 1e-6);
    // The second argument is the alpha out of 255: 204 is 80 %, 13 about 5 %, and the 77 expected
    // under the pointer about 30 %.
    EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Secondary, 204));
    EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(ThemeColor::Secondary, 13));
    EXPECT_EQ(b->get_id().rfind("IconButton-", 0), 0u);

    // An assert rather than an expect, since the children are indexed below. The ring comes first
    // and the icon after it.
    ASSERT_EQ(b->get_children().size(), 2u);
    auto* ring = dynamic_cast<FocusBorder*>(b->get_children()[0]);
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(dp(ring, PropertyId::Top), -6.6, 1e-5);
    EXPECT_NEAR(dp(ring, PropertyId::BorderTopLeftRadius), 60.4, 1e-4);
    Svg* icon = b->get_icon();
    ASSERT_EQ(b->get_children()[1], icon);
    EXPECT_EQ(dp(icon, PropertyId::Width), 32);
    EXPECT_EQ(icon->get_rml_element()->GetAttribute<std::string>("src", ""), "icons/Cont.svg");
    EXPECT_EQ(icon->get_id().rfind("Svg-", 0), 0u);
    EXPECT_EQ(colour(icon, PropertyId::Color), themed(ThemeColor::TextDim));

    hover(b);
    EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Secondary, 255));
    EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(ThemeColor::Secondary, 77));
    EXPECT_EQ(colour(icon, PropertyId::Color), themed(ThemeColor::Text));
}

TEST_F(IconButtonTest, IconSizeBySize) {
    // The icon does not simply grow with the button: 72 gives 40, yet 100 drops back to 32, the
    // same as 48 and 56.
    const std::pair<int32_t, float> sizes[] = {{20, 16}, {32, 24}, {48, 32}, {56, 32}, {72, 40}, {100, 32}};
    for (const auto& [size, icon] : sizes) {
        IconButton* b = id.create_element<IconButton>(root, "icons/X.svg", ButtonStyle::Primary, size);
        EXPECT_EQ(dp(b->get_icon(), PropertyId::Width), icon) << size;
    }
}

TEST_F(IconButtonTest, ElevatedAndBasicSchemes) {
    struct Case {
        ButtonStyle style;
        int rest_border, rest_background, active_border, active_background;
    };
    // Basic shows neither border nor fill at rest and both at 26 under the pointer. Elevated has a
    // border at rest, and its fill rises from 13 to 26, not to the 77 of Secondary.
    for (const Case& c : {Case{ButtonStyle::Elevated, 204, 13, 255, 26}, Case{ButtonStyle::Basic, 0, 0, 26, 26}}) {
        IconButton* b = make(c.style, 56);
        EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Elevated, c.rest_border));
        EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(ThemeColor::Elevated, c.rest_background));
        hover(b);
        EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Elevated, c.active_border));
        EXPECT_EQ(colour(b, PropertyId::BackgroundColor), themed(ThemeColor::Elevated, c.active_background));
        leave();
        b->hide();
    }
}

TEST_F(IconButtonTest, CallbacksRunInOrderAndNotWhileDisabled) {
    IconButton* b = make(ButtonStyle::Primary, 56);
    std::vector<int> order;
    // i is captured by value, so the callbacks keep 1, 2 and 3 after the loop has moved on. One
    // click then runs them in the order they were added.
    for (int i = 1; i <= 3; ++i) b->add_pressed_callback([&order, i] { order.push_back(i); });
    hover(b);
    press();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    b->set_enabled(false);
    // The pointer has not moved since the last click, so the disabled state alone holds this one
    // back. The icon is dim too, although the pointer is still there.
    press();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(zrvtest::local(b, PropertyId::Opacity)->Get<float>(), 0.5f);
    EXPECT_EQ(colour(b->get_icon(), PropertyId::Color), themed(ThemeColor::TextDim));
    EXPECT_FALSE(b->focus());
}

TEST_F(IconButtonTest, LeavingWhileFocusedDimsTheIconButKeepsFocus) {
    IconButton* b = make(ButtonStyle::Primary, 56);
    ASSERT_TRUE(b->focus());
    EXPECT_EQ(colour(b->get_icon(), PropertyId::Color), themed(ThemeColor::Text));
    hover(b);
    // Leaving dims the icon even though focus alone had lit it. The border keeps its full alpha,
    // because the focus style is still on.
    leave();
    EXPECT_TRUE(b->is_style_enabled("focus"));
    EXPECT_EQ(colour(b->get_icon(), PropertyId::Color), themed(ThemeColor::TextDim));
    EXPECT_EQ(colour(b, PropertyId::BorderTopColor), themed(ThemeColor::Primary, 255));
}

}  // namespace
