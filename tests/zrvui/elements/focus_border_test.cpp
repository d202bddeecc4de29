// Pseudo borders and the pulsing focus ring, with the pulse on a test clock.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/focus_border.h"
#include "zrvui/sdl_glue.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::dp;
using zrvtest::from_pulse;
using zrvtest::themed;

namespace {

class FocusBorderTest : public zrvtest::WidgetTest {
protected:
    // Returns the ring's colour from the top side and checks that the other three sides match, so
    // each use also verifies a uniform ring.
    Color ring(FocusBorder* f) {
        Color c = colour(f, PropertyId::BorderTopColor);
        for (PropertyId side : {PropertyId::BorderRightColor, PropertyId::BorderBottomColor, PropertyId::BorderLeftColor})
            EXPECT_EQ(colour(f, side), c);
        return c;
    }
};

TEST_F(FocusBorderTest, PlacementOfPseudoAndFocusBorders) {
    zrvtest::Recorder* parent = box(root, "parent");
    // Expected border width and the offset shared by all four sides, both in dp.
    struct Case {
        Element* border;
        float width, inset;
    };
    // An inner border sits at its own width and ignores the gap: 3 with gap 5 gives 3. An outer
    // one goes out by width plus gap: 3 and 5 give -8. A width of 0 is replaced by 1.1, so a gap
    // of 2 gives -3.1. Focus rings are 2.2 wide and lie 4.4 or 6.6 outside.
    const Case cases[] = {
        {id.create_element<PseudoBorder>(parent, true, 3.0f, 5.0f), 3, 3},
        {id.create_element<PseudoBorder>(parent, false, 3.0f, 5.0f), 3, -8},
        {id.create_element<PseudoBorder>(parent, true, 0.0f, 5.0f), 1.1f, 1.1f},
        {id.create_element<PseudoBorder>(parent, false, 0.0f, 2.0f), 1.1f, -3.1f},
        {id.create_element<FocusBorder>(parent, false), 2.2f, -4.4f},
        {id.create_element<FocusBorder>(parent, true), 2.2f, -6.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border->get_id());
        for (PropertyId p : {PropertyId::BorderTopWidth, PropertyId::BorderRightWidth, PropertyId::BorderBottomWidth,
                             PropertyId::BorderLeftWidth})
            EXPECT_NEAR(dp(c.border, p), c.width, 1e-5);
        for (PropertyId p : {PropertyId::Top, PropertyId::Right, PropertyId::Bottom, PropertyId::Left})
            EXPECT_NEAR(dp(c.border, p), c.inset, 1e-5);
        EXPECT_EQ(zrvtest::text(c.border, PropertyId::Position), "absolute");
        EXPECT_EQ(zrvtest::text(c.border, PropertyId::PointerEvents), "none");
        EXPECT_EQ(c.border->get_event_mask(), 0u);
    }
    EXPECT_EQ(cases[0].border->get_id().rfind("PseudoBorder-", 0), 0u);
    EXPECT_EQ(cases[4].border->get_id().rfind("FocusBorder-", 0), 0u);
    // A ring starts with its colour at zero alpha, since its parent has no focus yet.
    EXPECT_EQ(ring(static_cast<FocusBorder*>(cases[4].border)), themed(ThemeColor::PrimaryL, 0));
}

TEST_F(FocusBorderTest, PulsesWhileTheParentHasFocusInOnePhaseAndClearsAtOnce) {
    zrvtest::Recorder* a = box(root, "a");
    zrvtest::Recorder* b = box(root, "b");
    zrvtest::Recorder* never = box(root, "never");
    FocusBorder* ring_a = id.create_element<FocusBorder>(a, true);
    FocusBorder* ring_b = id.create_element<FocusBorder>(b, false);
    FocusBorder* ring_never = id.create_element<FocusBorder>(never, false);
    const Color transparent = themed(ThemeColor::PrimaryL, 0);

    // The pulse reads its time from this variable, so the test picks the exact moment.
    ms = 100;
    a->set_style_enabled("focus", true);
    id.process_updates();
    // The expected colour is computed from the same clock, so it must be taken while the clock
    // still stands at 100.
    const Color at100 = from_pulse(get_pulse_color(750));
    EXPECT_EQ(ring(ring_a), at100);
    EXPECT_EQ(ring(ring_b), transparent);

    // Half of the 750 period gives the Secondary colour. The second ring starts only now and still
    // matches the first, so the phase follows the clock and not the moment focus arrived.
    ms = 375;
    b->set_style_enabled("focus", true);
    id.process_updates();
    EXPECT_EQ(ring(ring_a), themed(ThemeColor::Secondary));
    EXPECT_EQ(ring(ring_b), ring(ring_a));

    // A whole number of periods, 5250, brings the pulse back to its starting colour.
    ms = 750 * 7;
    id.process_updates();
    EXPECT_EQ(ring(ring_a), themed(ThemeColor::SecondaryL));

    // Mid-pulse, focus leaves: transparent at the next update.
    ms = 750 * 7 + 300;
    a->set_style_enabled("focus", false);
    id.process_updates();
    EXPECT_EQ(ring(ring_a), transparent);
    // The other ring keeps pulsing, so clearing one does not stop the rest.
    EXPECT_NE(ring(ring_b), transparent);
    for (int i = 0; i < 3; ++i) id.process_updates();
    EXPECT_EQ(ring(ring_never), transparent);

    // Still in the update set: focus coming back shows at the next update.
    a->set_style_enabled("focus", true);
    id.process_updates();
    // The returning ring joins the running phase instead of starting a new pulse.
    EXPECT_EQ(ring(ring_a), ring(ring_b));
}

}  // namespace
