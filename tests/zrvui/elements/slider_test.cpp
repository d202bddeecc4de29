// Sliders through the engine: the value text by type, clicks, drags and key
// steps with snapping and clamping, and values that would not be numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rml/input.h"
#include "widget_probes.h"
#include "zrvui/clickable.h"
#include "zrvui/label.h"
#include "zrvui/slider.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::themed;

namespace {

class SliderTest : public zrvtest::WidgetTest {
protected:
    Slider* make(SliderType type = SliderType::Number, double step = 0) {
        Slider* s = id.create_element<Slider>(root, type);
        s->set_width(420, Unit::Px);
        s->set_step_value(step);
        // The second callback adds 1000, so one list shows both value and listener: a change to 25
        // is logged as 25 and 1025.
        for (int k = 0; k < 2; ++k) s->add_value_changed_callback([this, k](double v) { heard.push_back(k * 1000 + v); });
        start();
        return s;
    }
    std::string shown(Slider* s) {
        // The updates run first so that the label has caught up with the latest value.
        id.process_updates();
        return s->get_value_label()->get_rml_element()->GetInnerRML();
    }
    // The knob's left in per cent of the bar.
    static float knob(Slider* s) {
        const Rml::Property* p = zrvtest::local(s->get_circle_element(), PropertyId::Left);
        // NaN stands for a missing position or one not in per cent. It equals nothing, so a
        // comparison with it fails instead of passing by chance.
        return p != nullptr && p->unit == Rml::Unit::PERCENT ? p->Get<float>() : std::nanf("");
    }
    // A point on the slider's area above the bar, ratio along its width.
    void click_at(Slider* s, double ratio) {
        // The area's position and width are read from layout, which must be current.
        engine->Update();
        Clickable* area = s->get_slider_element();
        engine->ProcessMouseMove(int(area->get_absolute_left() + ratio * area->get_client_width()),
                                 int(area->get_absolute_top() + 3), 0);
        press();
    }
    std::vector<double> heard;
};

TEST_F(SliderTest, TheValueTextByType) {
    EXPECT_EQ(shown(make(SliderType::Percent)), "50%");
    Slider* number = make(SliderType::Number);
    EXPECT_EQ(shown(number), "50");
    EXPECT_EQ(knob(number), 50);
    number->set_precision(2);
    // A new precision does not rewrite the text by itself; the next value change does.
    EXPECT_EQ(shown(number), "50") << "until the value changes";
    number->set_value(12.5);
    EXPECT_EQ(shown(number), "12.50");

    struct Case {
        SliderType type;
        double value;
        const char* text;
    };
    // Percent and integer texts drop the fraction towards zero, so 99.9 gives 99 and -0.5 gives 0.
    // A type outside the enum is written like an integer. Values beyond 32 bits stop at the limits
    // of int. The values below 0 and above 100 also show that set_value() does not clamp to the
    // range.
    const Case cases[] = {
        {SliderType::Percent, 99.9, "99%"},         {SliderType::Percent, -0.5, "0%"},
        {SliderType::Integer, 7.8, "7"},            {SliderType(9), -7.8, "-7"},
        {SliderType::Percent, 1e12, "2147483647%"}, {SliderType::Integer, -1e12, "-2147483648"},
    };
    for (const Case& c : cases) {
        Slider* s = make(c.type);
        s->set_value(c.value);
        EXPECT_EQ(shown(s), c.text) << c.value;
        // Setting a value from code is silent; reports come from input.
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_EQ(number->get_id().rfind("Slider-", 0), 0u);
}

TEST_F(SliderTest, AClickSnapsToTheStepAndReportsOnlyAChange) {
    Slider* s = make(SliderType::Number, 5);
    // On the default range of 0 to 100, a ratio of 0.23 is about 23. That is 4.6 steps of 5, which
    // rounds to 5 steps and gives 25.
    click_at(s, 0.23);
    EXPECT_EQ(s->get_value(), 25);
    EXPECT_EQ(heard, (std::vector<double>{25, 1025}));
    // The click lands on an inner element, but the focus goes to the slider itself.
    EXPECT_EQ(id.get_focused_element(), s);
    EXPECT_EQ(shown(s), "25");
    EXPECT_EQ(knob(s), 25);
    click_at(s, 0.23);
    // The same click snaps to 25 again, and since the value stays the same no callback runs.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(SliderTest, ClickingTheKnobFocusesWithoutAChange) {
    Slider* s = make(SliderType::Number, 5);
    engine->Update();
    Element* circle = s->get_circle_element();
    // The pointer is on the knob and not on the area behind it, so the press gives focus without
    // setting a value.
    hover(circle, circle->get_client_width() / 2, circle->get_client_height() / 2);
    press();
    EXPECT_EQ(id.get_focused_element(), s);
    EXPECT_TRUE(circle->is_style_enabled("focus"));
    EXPECT_EQ(s->get_value(), 50);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SliderTest, DragsBeyondTheEndsHoldTheLimits) {
    Slider* s = make();
    s->set_min_value(10);
    s->set_max_value(20);
    engine->Update();
    Clickable* area = s->get_slider_element();
    const int y = int(area->get_absolute_top() + 3);
    // The press has to land on the area for the drag to begin. The moves after it go past the
    // ends, and the drag still follows them.
    engine->ProcessMouseMove(int(area->get_absolute_left() + 10), y, 0);
    engine->ProcessMouseButtonDown(0, 0);
    // Far to the right the ratio passes 1 and the value is held at 20; far to the left it falls
    // below 0 and is held at 10.
    engine->ProcessMouseMove(990, y, 0);
    EXPECT_EQ(s->get_value(), 20);
    engine->ProcessMouseMove(1, y, 0);
    EXPECT_EQ(s->get_value(), 10);
    engine->ProcessMouseButtonUp(0, 0);
    EXPECT_EQ(s->get_value(), 10);
    // The knob shows the place within the range, not the value: (10 - 10) / (20 - 10) is 0 per
    // cent.
    EXPECT_EQ(knob(s), 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 1010);
}

TEST_F(SliderTest, KeysStepClampAndSnap) {
    struct Case {
        double value, step;
        std::vector<Rml::Input::KeyIdentifier> keys;
        std::vector<double> values;  // after each key
    };
    using namespace Rml::Input;
    // With step 0 the keys change nothing. From 95 with step 10, Right would give 105 and is held
    // at 100, where Up and Down leave it. From 10, the first Left gives 0 and the second stays
    // there.
    const Case cases[] = {
        {50, 0, {KI_RIGHT, KI_LEFT}, {50, 50}},
        {95, 10, {KI_RIGHT, KI_RIGHT, KI_UP, KI_DOWN}, {100, 100, 100, 100}},
        {10, 10, {KI_LEFT, KI_LEFT}, {0, 0}},
        // The step set after the value does not re-snap: 1.3 snaps to 4 x 0.3.
        {1, 0.3, {KI_RIGHT}, {0.3 * 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Slider* s = make();
        s->set_value(c.value);
        // Set after the value, so that 1 stays off the grid of 0.3 until the first key: 1 + 0.3 =
        // 1.3 is 4.33 steps, rounded to 4.
        s->set_step_value(c.step);
        ASSERT_TRUE(s->focus());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            key(c.keys[i]);
            EXPECT_DOUBLE_EQ(s->get_value(), c.values[i]) << i;
        }
        EXPECT_EQ(id.get_focused_element(), s) << "left and right do not move focus";
        // Hidden so that it takes no part in the layout or focus of the next case.
        s->hide();
    }
}

TEST_F(SliderTest, NoValueIsEverNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty range puts the knob at the start.
    Slider* s = make();
    s->set_min_value(5);
    // With both ends equal, the share of the range would be 0 / 0. That would reach knob() as NaN
    // and fail the check for 0.
    s->set_max_value(5);
    s->set_value(5);
    EXPECT_EQ(knob(s), 0);
    EXPECT_EQ(shown(s), "5");

    // A bar without width: the pointer at its left edge gives the minimum.
    Slider* flat = make();
    flat->set_min_value(2);
    flat->get_slider_element()->set_max_width(0, Unit::Px);
    engine->Update();
    // The case only means something at width 0, where the pointer's ratio would be 0 / 0.
    ASSERT_EQ(flat->get_slider_element()->get_client_width(), 0);
    // The event is handed straight to the area, since a real pointer cannot hit an element without
    // width.
    flat->get_slider_element()->handle_event(Event::click(flat->get_slider_element()->get_absolute_left(), 0));
    EXPECT_EQ(flat->get_value(), 2);
    EXPECT_EQ(heard.back(), 1002);

    // A NaN from a mod or a file is taken as 0, with a step or without.
    for (double step : {0.0, 0.5}) {
        Slider* v = make(SliderType::Number, step);
        // NaN compares false with everything, so an ordinary clamp would let it through; it has to
        // be caught on its own.
        v->set_input_value(nan);
        EXPECT_EQ(std::get<double>(v->get_input_value()), 0) << step;
        EXPECT_EQ(knob(v), 0);
    }
    // Snapping saturates the count of steps to 32 bits.
    Slider* big = make(SliderType::Number, 0.5);
    // 1e12 / 0.5 is 2e12 steps, far above 2147483647. The count is held there and multiplied back
    // by 0.5, giving 1073741823.5. The slider's maximum is not applied on this path.
    big->set_input_value(1e12);
    EXPECT_EQ(big->get_value(), 2147483647 * 0.5);
    big->set_input_value(std::numeric_limits<float>::lowest());
    EXPECT_EQ(big->get_value(), -2147483648.0 * 0.5);
    // The input value may hold other number types as well: unsigned 3 is 6 steps of 0.5 and comes
    // back as 3.
    big->set_input_value(3u);
    EXPECT_EQ(big->get_value(), 3);
}

TEST_F(SliderTest, TheKnobPulsesWhileFocusedAndGreysWhenDisabled) {
    Slider* s = make();
    std::vector<bool> focus;
    s->set_focus_callback([&](bool f) { focus.push_back(f); });
    Element* circle = s->get_circle_element();
    EXPECT_EQ(colour(circle, PropertyId::BackgroundColor), themed(ThemeColor::TextDim));
    // The pulse depends on the clock, so ms is held at 300 for both the update and the expected
    // colour.
    ms = 300;
    ASSERT_TRUE(s->focus());
    id.process_updates();
    EXPECT_EQ(colour(circle, PropertyId::BackgroundColor), zrvtest::from_pulse(get_pulse_color(750)));
    s->get_rml_element()->Blur();
    id.process_updates();
    EXPECT_EQ(colour(circle, PropertyId::BackgroundColor), themed(ThemeColor::TextDim));
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));

    s->set_enabled(false);
    // No update runs between disabling and this check: the grey is applied at once, unlike the
    // pulse.
    EXPECT_EQ(colour(circle, PropertyId::BackgroundColor), themed(ThemeColor::BW25));
    EXPECT_EQ(zrvtest::text(s, PropertyId::Focus), "none");
    // On an enabled slider this click would give about 90, so an unchanged 50 shows that it was
    // ignored.
    click_at(s, 0.9);
    EXPECT_EQ(s->get_value(), 50);
    s->set_enabled(true);
    EXPECT_EQ(colour(circle, PropertyId::BackgroundColor), themed(ThemeColor::TextDim));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
