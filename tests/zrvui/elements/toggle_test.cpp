// Toggle switches on a test clock: the knob's slide at its fixed speed, the
// states and colours of the three parts, silent sets, and the icon toggle's
// icons.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/focus_border.h"
#include "zrvui/svg.h"
#include "zrvui/toggle.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::themed;

namespace {

// Drives a toggle by hand: each test moves the clock, runs an update and then reads the knob's
// position.
class ToggleTest : public zrvtest::WidgetTest {
protected:
    template <typename T = Toggle, typename... Args>
    T* make(Args&&... args) {
        T* t = id.create_element<T>(root, std::forward<Args>(args)...);
        // Codes the callback and the state in one number: on is heard as 1 and 11, off as 0 and
        // 10.
        for (int k = 0; k < 2; ++k) t->add_checked_callback([this, k](bool on) { heard.push_back(k * 10 + on); });
        // A mod's callback sees every event: the Update events count the
        // queued updates.
        t->register_callback(id, 1, 0);
        start();
        // Discards what creation and the first update queued, so that update() counts only what
        // comes later.
        drain_callbacks();
        return t;
    }
    // Hides the fixture's click for toggles. It aims at the left edge at half height and leaves
    // the pointer there, so a toggle stays hovered until leave() is called.
    void click(Toggle* t) {
        hover(t, 3, t->get_client_height() / 2);
        press();
    }
    // One context update ms_step later; the toggle's Update events delivered.
    int update(int64_t ms_step) {
        // The clock must move before the updates run, or the slide would see no time pass.
        ms += ms_step;
        id.process_updates();
        int updates = 0;
        // The comparison adds 1 for an Update event and 0 for the rest. A result of 1 means the
        // slide is still going, 0 that it has ended.
        for (const auto& item : drain_callbacks()) updates += item.event.type == EventType::Update;
        return updates;
    }
    static float left(Toggle* t) { return dp(t->get_floater(), PropertyId::Left); }
    // The toggle, its knob and its border each carry the style themselves, so all three have to
    // agree.
    static bool all_checked(Toggle* t) {
        return t->is_style_enabled("checked") && t->get_floater()->is_style_enabled("checked") &&
               t->get_pseudo_border()->is_style_enabled("checked");
    }
    std::vector<int> heard;
};

TEST_F(ToggleTest, ANewNormalToggleIsOffAtTheLeft) {
    Toggle* t = make(ToggleSize::Normal);
    // The knob is 24 wide in a track of 64. It rests 6 from the left when off and at 34 when on,
    // which again leaves 64 - 34 - 24 = 6.
    EXPECT_EQ(left(t), 6);
    EXPECT_FALSE(t->is_checked());
    EXPECT_FALSE(t->is_style_enabled("checked"));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(dp(t, PropertyId::Width), 64);
    EXPECT_EQ(dp(t, PropertyId::Height), 36);
    EXPECT_EQ(dp(t, PropertyId::BorderTopLeftRadius), 18);
    EXPECT_NEAR(dp(t->get_focus_border(), PropertyId::BorderTopLeftRadius), 22.4, 1e-5);
    EXPECT_NEAR(dp(t->get_pseudo_border(), PropertyId::BorderTopLeftRadius), 16.9, 1e-5);
    EXPECT_EQ(dp(t->get_floater(), PropertyId::Width), 24);
    EXPECT_EQ(dp(t->get_floater(), PropertyId::BorderTopLeftRadius), 12);
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::TextDim));
    EXPECT_EQ(colour(t->get_pseudo_border(), PropertyId::BorderTopColor), themed(ThemeColor::BW50));
    EXPECT_EQ(t->get_rml_element()->GetTagName(), "button");
    EXPECT_EQ(t->get_id().rfind("Toggle-", 0), 0u);
}

TEST_F(ToggleTest, AClickSlidesTheKnobAt740DpPerSecond) {
    Toggle* t = make(ToggleSize::Normal);
    click(t);
    EXPECT_EQ(heard, (std::vector<int>{1, 11}));
    EXPECT_TRUE(all_checked(t));
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::Primary));
    EXPECT_EQ(colour(t->get_pseudo_border(), PropertyId::BorderTopColor), themed(ThemeColor::Primary));
    EXPECT_EQ(left(t), 6) << "the knob starts where it was";

    // 5 ms a step: 3.7 dp each, 28 dp in the eighth (38 ms of travel).
    int steps = 0;
    // The limit of 20 steps ends the loop with a failure if the knob never arrives.
    while (left(t) < 34 && steps < 20) {
        EXPECT_EQ(update(5), 1);
        ++steps;
        // Seven steps reach 6 + 25.9 = 31.9. The eighth would reach 35.6, so the knob has to be
        // held at 34.
        EXPECT_NEAR(left(t), std::min(34.0, 6 + 3.7 * steps), 1e-3) << steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(left(t), 34);
    EXPECT_EQ(update(5), 0) << "no further update once there";
    // The end of the slide is not a second change: the two reports from the click are still the
    // only ones.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ToggleTest, ASecondClickTurnsTheKnobWhereItIsAndALongPauseEndsTheSlide) {
    Toggle* t = make(ToggleSize::Normal);
    click(t);
    update(5);
    update(5);
    // Two steps of 5 ms: 6 + 2 * 3.7 = 13.4, well short of the far end.
    EXPECT_NEAR(left(t), 13.4, 1e-3);
    click(t);
    EXPECT_EQ(heard, (std::vector<int>{1, 11, 0, 10}));
    EXPECT_FALSE(t->is_style_enabled("checked"));
    update(2);
    // The way back starts from 13.4 and not from an end: 2 ms at 0.74 dp per ms is 1.48 dp.
    EXPECT_NEAR(left(t), 13.4 - 1.48, 1e-3);
    // At full speed 5 seconds would be 3700 dp, so this shows that a late update stops at the end
    // position.
    update(5000);
    EXPECT_EQ(left(t), 6);
    EXPECT_EQ(update(5), 0);
}

TEST_F(ToggleTest, SetCheckedJumpsSilently) {
    Toggle* t = make(ToggleSize::Normal);
    t->set_checked(true);
    EXPECT_EQ(left(t), 34);
    EXPECT_TRUE(all_checked(t));
    // The knob was placed directly, so no slide is left to ask for updates.
    EXPECT_EQ(update(5), 0);
    // Setting the state it already has must be silent too.
    t->set_checked(true);
    t->set_checked(false);
    EXPECT_EQ(left(t), 6);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ToggleTest, ADisabledToggleIgnoresClicksAndHover) {
    Toggle* t = make(ToggleSize::Normal);
    t->set_enabled(false);
    EXPECT_TRUE(t->get_floater()->is_style_enabled("disabled"));
    // The second argument of themed replaces the alpha, so a disabled part keeps its colour at
    // alpha 128.
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::TextDim, 128));
    EXPECT_EQ(colour(t, PropertyId::BorderTopColor), themed(ThemeColor::BW50, 128));
    click(t);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(t->is_checked());
    EXPECT_FALSE(t->is_style_enabled("hover"));
    // Only input is blocked while disabled; code can still change the state, and the knob takes
    // the disabled form of the checked colour.
    t->set_checked(true);
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::PrimaryD, 128));

    t->set_enabled(true);
    // The earlier click left the pointer over the toggle. Moving it away lets the next click enter
    // the toggle anew, which the hover check needs.
    leave();
    click(t);
    EXPECT_TRUE(t->is_style_enabled("hover"));
    EXPECT_EQ(colour(t, PropertyId::BackgroundColor), themed(ThemeColor::WhiteA5));
    // The toggle was checked while disabled, so this click turns it off and is heard as 0 and 10.
    EXPECT_EQ(heard, (std::vector<int>{0, 10}));
}

TEST_F(ToggleTest, TheLargeIconToggleShowsTheIconOfItsSide) {
    auto* t = make<IconToggle>("icons/Cont.svg", "icons/Keyboard.svg", ToggleSize::Large);
    EXPECT_EQ(left(t), 8);
    EXPECT_EQ(t->get_id().rfind("IconToggle-", 0), 0u);
    Svg* first = t->get_first_icon();
    Svg* second = t->get_second_icon();
    // A missing local value is expected here, so the opacity may only be dereferenced after a
    // change, as below.
    EXPECT_EQ(zrvtest::local(first, PropertyId::Opacity), nullptr) << "opaque until the first change";
    EXPECT_EQ(dp(first, PropertyId::Width), 40);
    EXPECT_EQ(dp(first, PropertyId::Left), 16);
    EXPECT_EQ(dp(second, PropertyId::Right), 16);
    EXPECT_EQ(zrvtest::text(second, PropertyId::PointerEvents), "none");
    EXPECT_EQ(colour(first, PropertyId::ImageColor), themed(ThemeColor::White));
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::Secondary));
    EXPECT_EQ(colour(t, PropertyId::BorderTopColor), themed(ThemeColor::Secondary));

    click(t);
    // When on, the second icon is opaque and the first is at half opacity; when off, it is the
    // other way round.
    EXPECT_EQ(zrvtest::local(first, PropertyId::Opacity)->Get<float>(), 0.5f);
    EXPECT_EQ(zrvtest::local(second, PropertyId::Opacity)->Get<float>(), 1.0f);
    EXPECT_EQ(colour(t->get_floater(), PropertyId::BackgroundColor), themed(ThemeColor::Primary));
    // One long step is enough to bring the knob from 8 to its far end at 80.
    update(1000);
    EXPECT_EQ(left(t), 80);
    // A silent set must switch the icons as well as the knob, with no update in between.
    t->set_checked(false);
    EXPECT_EQ(zrvtest::local(first, PropertyId::Opacity)->Get<float>(), 1.0f);
    EXPECT_EQ(zrvtest::local(second, PropertyId::Opacity)->Get<float>(), 0.5f);
    EXPECT_EQ(left(t), 8);
}

}  // namespace
