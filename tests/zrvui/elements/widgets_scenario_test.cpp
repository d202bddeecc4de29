// Widgets in one document through the real engine: laid out, drawn by the
// CPU rasteriser, focus moved by Tab and the arrow keys through the SDL glue,
// and the button clicked with the mouse.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "scenario_fixture.h"
#include "zrvui/button.h"
#include "zrvui/clickable.h"
#include "zrvui/container.h"
#include "zrvui/game_option.h"
#include "zrvui/icon_button.h"
#include "zrvui/label.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/svg.h"

using namespace zrvui;
using theme::ThemeColor;
using zrvtest::Pixel;

namespace {

// Checks widgets by the pixels of drawn frames. The helpers find their sample points from the
// current layout, so they follow a widget wherever the column puts it.
class WidgetScenarioTest : public zrvtest::ScenarioTest {
protected:
    // On the ring's left side, at the widget's middle height.
    static Pixel ring_pixel(const zrvtest::RecordingRenderer::Image& image, Element* widget) {
        // The ring lies outside the widget's box, so the sample is taken left of it: a left edge
        // at 20 gives 15.6 and so column 15. Rounding down also stays correct below zero, where a
        // plain cast would move right.
        return image.at(int(std::floor(widget->get_absolute_left() - 4.4f)),
                        int(widget->get_absolute_top() + widget->get_rml_element()->GetOffsetHeight() / 2));
    }
    // The brightest glyph pixel in the label's box.
    static Pixel glyph_pixel(const zrvtest::RecordingRenderer::Image& image, Element* label) {
        // Starts from a fully clear pixel, which is also the result when the box is empty or
        // nothing was drawn in it. Only the alpha is compared, and the first of equal pixels wins.
        Pixel best{0, 0, 0, 0};
        const int x0 = int(label->get_absolute_left()), y0 = int(label->get_absolute_top());
        for (int y = y0; y < y0 + int(label->get_client_height()); ++y)
            for (int x = x0; x < x0 + int(label->get_client_width()); ++x)
                if (Pixel p = image.at(x, y); p[3] > best[3]) best = p;
        return best;
    }
};

TEST_F(WidgetScenarioTest, FocusRingFollowsTabAndArrowsAndAClickPressesTheButton) {
    Container* list = column();
    list->set_as_navigation_container(NavigationType::Vertical);
    // One counter for each action, so a click that reaches the wrong widget shows up as well as
    // one that is lost.
    int pressed = 0, started = 0, clicked = 0;
    Button* button = id.create_element<Button>(list, "Start", ButtonStyle::Primary, 48);
    button->add_pressed_callback([&] { ++pressed; });
    IconButton* icon = id.create_element<IconButton>(list, icon_path, ButtonStyle::Secondary, 56);
    GameOption* entry = id.create_element<GameOption>(list, "Settings", [&] { ++started; }, GameOptionsMenuLayout::Left);
    // Sits last in the column, so a Down from the entry above would land here if it could take the
    // focus.
    Clickable* area = id.create_element<Clickable>(list, false);
    // Has no content to give it a size, so it gets a fixed box that the mouse can hit.
    area->set_width(200, Unit::Px);
    area->set_height(40, Unit::Px);
    area->add_clicked_callback([&](float, float) { ++clicked; });
    show();

    const Pixel clear{0, 0, 0, 0};
    // The frame before any key is the baseline: with nothing focused, both ring positions must be
    // clear.
    auto image = frame("none");
    EXPECT_EQ(ring_pixel(image, button), clear);
    EXPECT_EQ(ring_pixel(image, icon), clear);
    // The icon is drawn in its text colour.
    Element* svg = icon->get_icon();
    EXPECT_TRUE(near(image.at(int(svg->get_absolute_left() + 16), int(svg->get_absolute_top() + 16)),
                     rgba(ThemeColor::TextDim)));

    key(SDLK_TAB);
    EXPECT_EQ(id.get_focused_element(), button);
    image = frame("button");
    // The expected colour is asked for after the frame and before the clock changes, so both
    // belong to the same moment.
    const Pixel pulse = rgba(get_pulse_color(750));
    EXPECT_TRUE(near(ring_pixel(image, button), pulse));
    EXPECT_EQ(ring_pixel(image, icon), clear);

    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), icon);
    // Changes the time between two frames. The expected colour is computed again below, because
    // the one kept in pulse belongs to the earlier time.
    ms = 400;
    image = frame("icon");
    EXPECT_EQ(ring_pixel(image, button), clear);
    EXPECT_TRUE(near(ring_pixel(image, icon), rgba(get_pulse_color(750))));
    // Focus also changes the icon itself, from the dim text colour seen at rest to the full one.
    EXPECT_TRUE(near(image.at(int(svg->get_absolute_left() + 16), int(svg->get_absolute_top() + 16)),
                     rgba(ThemeColor::Text)));

    // The launcher entry shows focus by its pulsing title, not by a ring.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), entry);
    image = frame("entry");
    EXPECT_EQ(ring_pixel(image, button), clear);
    EXPECT_EQ(ring_pixel(image, icon), clear);
    // Even the strongest glyph pixel may not be fully covered, so the comparison is given a
    // tolerance of 6.
    EXPECT_TRUE(near(glyph_pixel(image, entry->get_title_label()), rgba(get_pulse_color(750)), 6));

    // The clickable takes no focus: Down stays on the entry.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), entry);
    // Two steps up, from the entry over the icon button to the button.
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(id.get_focused_element(), button);
    image = frame("back");
    EXPECT_TRUE(near(ring_pixel(image, button), rgba(get_pulse_color(750))));
    // The title must have stopped pulsing once the focus left. Only the red part is compared,
    // which is enough to tell the two colours apart.
    EXPECT_NE(glyph_pixel(image, entry->get_title_label())[0], rgba(get_pulse_color(750))[0]);

    click_at(int(button->get_absolute_left() + 3), int(button->get_absolute_top() + 3));
    EXPECT_EQ(pressed, 1);
    // The focus passed over the entry several times, and that alone must not start it.
    EXPECT_EQ(started, 0);
    click_at(int(area->get_absolute_left() + 3), int(area->get_absolute_top() + 3));
    // Taking no focus does not keep the area from being clicked, and the button's count below
    // stays as it was.
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(pressed, 1);
}

TEST_F(WidgetScenarioTest, ButtonPicturesAtRestHoveredAndFocused) {
    Container* list = column();
    Button* button = id.create_element<Button>(list, "Go", ButtonStyle::Primary, 48);
    show();
    // Positions are read after show(), once the column has been laid out, and are used for all
    // three pictures.
    const int left = int(button->get_absolute_left()), top = int(button->get_absolute_top());
    const int middle = left + int(button->get_rml_element()->GetOffsetWidth() / 2);
    // What one picture should show: the alpha of the border and of the background, both in the
    // primary colour, and whether there is a ring.
    struct Probe {
        const char* name;
        int border_alpha, background_alpha;
        bool ring;
    };
    // The order matters, since each picture starts from the state the one before left. Hovered and
    // focused share the alphas 255 and 77, so only the ring tells them apart.
    for (const Probe& p : {Probe{"rest", 204, 13, false}, Probe{"hovered", 255, 77, false}, Probe{"focused", 255, 77, true}}) {
        SCOPED_TRACE(p.name);
        if (std::string(p.name) == "hovered") mouse_to(left + 3, top + 3);
        if (std::string(p.name) == "focused") {
            // Takes the pointer off the button first; otherwise the hover would give the same
            // alphas and hide a missing focus look.
            mouse_to(999, 799);
            ASSERT_TRUE(button->focus());
        }
        auto image = frame(p.name);
        // The button's top row is its border; five rows down the sample is past the border and on
        // the background.
        EXPECT_TRUE(near(image.at(middle, top), rgba(ThemeColor::Primary, p.border_alpha)));
        EXPECT_TRUE(near(image.at(middle, top + 5), rgba(ThemeColor::Primary, p.background_alpha)));
        EXPECT_TRUE(near(ring_pixel(image, button), p.ring ? rgba(get_pulse_color(750)) : Pixel{0, 0, 0, 0}));
        // The label keeps the same text colour in all three states.
        EXPECT_TRUE(near(glyph_pixel(image, button->get_label()), rgba(ThemeColor::Text), 8));
    }
}

}  // namespace
