// The launcher's menu entry: layout, states and the pulsing title.
#include <gtest/gtest.h>

#include "widget_probes.h"
#include "zrvui/game_option.h"
#include "zrvui/label.h"

using namespace zrvui;
using Rml::PropertyId;
using theme::ThemeColor;
using zrvtest::colour;
using zrvtest::themed;

namespace {

// The tests build entries under the fixture's root, drive them by pointer, focus and clock, and
// read the resulting style properties back. press() takes no target and acts where hover() left
// the pointer, so a hover comes first. The pulse test sets ms before process_updates(), because
// the title's colour follows that clock.
class GameOptionTest : public zrvtest::WidgetTest {
protected:
    // The action passed in counts its runs in the fixture. Calling this repeatedly adds further
    // entries to the same root.
    GameOption* make(GameOptionsMenuLayout layout = GameOptionsMenuLayout::Left) {
        GameOption* o = id.create_element<GameOption>(root, "Start Game", [this] { ++runs; }, layout);
        start();
        return o;
    }
    int runs = 0;
};

TEST_F(GameOptionTest, LayoutAlignsTheTitle) {
    // The last row casts 3, a value outside the rows above it, and expects no justify-content,
    // which text() gives as "(none)".
    const std::pair<GameOptionsMenuLayout, const char*> cases[] = {
        {GameOptionsMenuLayout::Left, "flex-start"},
        {GameOptionsMenuLayout::Center, "center"},
        {GameOptionsMenuLayout::Right, "flex-end"},
        {static_cast<GameOptionsMenuLayout>(3), "(none)"},
    };
    for (const auto& [layout, justify] : cases) {
        GameOption* o = make(layout);
        EXPECT_EQ(zrvtest::text(o, PropertyId::JustifyContent), justify);
        EXPECT_EQ(o->get_id().rfind("GameOption-", 0), 0u);
        EXPECT_EQ(zrvtest::dp(o->get_title_label(), PropertyId::FontSize), 36);
        EXPECT_EQ(o->get_title_label()->get_rml_element()->GetInnerRML(), "Start Game");
    }
    GameOption* right = make(GameOptionsMenuLayout::Right);
    // Positions and offsets come from layout, so the new entry needs an update before it is
    // measured.
    engine->Update();
    Label* title = right->get_title_label();
    // Right-aligned: the title ends at the entry's padding edge (16 dp).
    EXPECT_NEAR(title->get_absolute_left() + title->get_rml_element()->GetOffsetWidth(),
                right->get_absolute_left() + right->get_rml_element()->GetOffsetWidth() - 16, 1.0);
}

TEST_F(GameOptionTest, HoverAndDisabledLooks) {
    GameOption* o = make();
    EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::TextDim));
    hover(o);
    EXPECT_EQ(colour(o, PropertyId::BackgroundColor), themed(ThemeColor::Elevated));
    EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::TextActive));

    // Disabled under the pointer: hover stays, the combined look wins.
    o->set_enabled(false);
    EXPECT_TRUE(o->is_style_enabled("hover"));
    EXPECT_EQ(colour(o, PropertyId::BackgroundColor), themed(ThemeColor::Transparent));
    EXPECT_EQ(zrvtest::local(o, PropertyId::Opacity)->Get<float>(), 0.5f);
    press();
    EXPECT_EQ(runs, 0);

    // Entering afresh while disabled does not set the hover style, unlike the hover kept from
    // before. Once enabled again, the entry takes a click with the pointer still in place.
    leave();
    hover(o);
    EXPECT_FALSE(o->is_style_enabled("hover"));
    o->set_enabled(true);
    press();
    EXPECT_EQ(runs, 1);
}

TEST_F(GameOptionTest, FocusPulsesTheTitleAndStopsWhenFocusLeaves) {
    GameOption* o = make();
    ms = 0;
    ASSERT_TRUE(o->focus());
    id.process_updates();
    EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::SecondaryL));
    // Half of the 750 ms period: the colour has gone from SecondaryL at 0 to Secondary at 375. At
    // 850 a full period has passed and the phase is 100.
    ms = 375;
    id.process_updates();
    EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::Secondary));
    EXPECT_EQ(colour(o, PropertyId::BackgroundColor), themed(ThemeColor::Elevated));
    ms = 750 + 100;
    id.process_updates();
    EXPECT_EQ(colour(o, PropertyId::Color), zrvtest::from_pulse(get_pulse_color(750)));

    ms = 750 + 200;
    // The resting colour is back as soon as Blur() returns, before an update runs. The updates
    // that follow, at 1050 and 1150 ms, would expose a pulse that was still running.
    o->get_rml_element()->Blur();
    EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::TextDim));
    for (int i = 0; i < 2; ++i) {
        ms += 100;
        id.process_updates();
        EXPECT_EQ(colour(o, PropertyId::Color), themed(ThemeColor::TextDim));
    }
}

TEST_F(GameOptionTest, SetTitleAndSetCallback) {
    GameOption* o = make();
    o->set_title("Load ROM");
    EXPECT_EQ(o->get_title(), "Load ROM");
    id.process_updates();
    EXPECT_EQ(o->get_title_label()->get_rml_element()->GetInnerRML(), "Load ROM");
    hover(o);
    press();
    EXPECT_EQ(runs, 1);

    int other = 0;
    // Replaces the action instead of adding one: runs stays at 1 while other rises to 1.
    o->set_callback([&] { ++other; });
    press();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(other, 1);

    // An entry whose action is not set yet ignores clicks.
    o->set_callback({});
    press();
    EXPECT_EQ(other, 1);
}

}  // namespace
