// Widgets in one document through the real engine: laid out, drawn by the
// CPU rasteriser, focus moved by Tab and the arrow keys through the SDL glue,
// and the button clicked with the mouse.
#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../common/recording_renderer.h"
#include "widget_probes.h"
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
using Pixel = std::array<int, 4>;

namespace {

class WidgetScenarioTest : public zrvtest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Rml::SetRenderInterface(recorder.GetAdaptedInterface());
        ms = 100;
        folder = std::filesystem::temp_directory_path() /
                 ("zrv-widgets-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        icon_path = (folder / "dot.svg").string();
        std::ofstream(icon_path) << "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
                                    "<rect width='32' height='32' fill='currentColor'/></svg>";
    }
    void TearDown() override {
        WidgetTest::TearDown();
        Rml::SetRenderInterface(nullptr);
        std::filesystem::remove_all(folder);
    }

    void send(const SDL_Event& e) { process_sdl_event(engine, e); }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        send(e);
        e.type = SDL_KEYUP;
        send(e);
    }
    void mouse_to(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        send(e);
    }
    void click_at(int x, int y) {
        mouse_to(x, y);
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.x = x, b.button.y = y;
        send(b);
        b.type = SDL_MOUSEBUTTONUP;
        send(b);
    }
    // One presented frame: the context's updates, layout and drawing.
    zrvtest::RecordingRenderer::Image frame(const char* name) {
        id.process_updates();
        engine->Update();
        recorder.clear();
        engine->Render();
        auto image = recorder.rasterise(1000, 800);
        // ZRV_WIDGET_PICTURES=<folder> keeps the pictures for a look.
        if (const char* keep = std::getenv("ZRV_WIDGET_PICTURES")) image.write_png(std::string(keep) + "/" + name + ".png");
        return image;
    }
    // On the ring's left side, at the widget's middle height.
    static Pixel ring_pixel(const zrvtest::RecordingRenderer::Image& image, Element* widget) {
        return image.at(int(std::floor(widget->get_absolute_left() - 4.4f)),
                        int(widget->get_absolute_top() + widget->get_rml_element()->GetOffsetHeight() / 2));
    }
    static Pixel rgba(ThemeColor c, int alpha = -1) {
        Color t = zrvtest::themed(c, alpha);
        return {t.r, t.g, t.b, t.a};
    }
    static Pixel rgba(uint32_t pulse) {
        Color t = zrvtest::from_pulse(pulse);
        return {t.r, t.g, t.b, t.a};
    }
    static bool near(const Pixel& a, const Pixel& b, int tolerance = 3) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(a[k] - b[k]) > tolerance) return false;
        return true;
    }
    // The brightest glyph pixel in the label's box.
    static Pixel glyph_pixel(const zrvtest::RecordingRenderer::Image& image, Element* label) {
        Pixel best{0, 0, 0, 0};
        const int x0 = int(label->get_absolute_left()), y0 = int(label->get_absolute_top());
        for (int y = y0; y < y0 + int(label->get_client_height()); ++y)
            for (int x = x0; x < x0 + int(label->get_client_width()); ++x)
                if (Pixel p = image.at(x, y); p[3] > best[3]) best = p;
        return best;
    }
    Container* column() {
        Container* c = id.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
        c->set_align_items(AlignItems::FlexStart);
        c->set_width(600, Unit::Px);
        c->set_padding(40, Unit::Px);
        c->set_gap(30, Unit::Px);
        return c;
    }

    zrvtest::RecordingRenderer recorder;
    std::filesystem::path folder;
    std::string icon_path;
};

TEST_F(WidgetScenarioTest, FocusRingFollowsTabAndArrowsAndAClickPressesTheButton) {
    Container* list = column();
    list->set_as_navigation_container(NavigationType::Vertical);
    int pressed = 0, started = 0, clicked = 0;
    Button* button = id.create_element<Button>(list, "Start", ButtonStyle::Primary, 48);
    button->add_pressed_callback([&] { ++pressed; });
    IconButton* icon = id.create_element<IconButton>(list, icon_path, ButtonStyle::Secondary, 56);
    GameOption* entry = id.create_element<GameOption>(list, "Settings", [&] { ++started; }, GameOptionsMenuLayout::Left);
    Clickable* area = id.create_element<Clickable>(list, false);
    area->set_width(200, Unit::Px);
    area->set_height(40, Unit::Px);
    area->add_clicked_callback([&](float, float) { ++clicked; });
    show();

    const Pixel clear{0, 0, 0, 0};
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
    const Pixel pulse = rgba(get_pulse_color(750));
    EXPECT_TRUE(near(ring_pixel(image, button), pulse));
    EXPECT_EQ(ring_pixel(image, icon), clear);

    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), icon);
    ms = 400;
    image = frame("icon");
    EXPECT_EQ(ring_pixel(image, button), clear);
    EXPECT_TRUE(near(ring_pixel(image, icon), rgba(get_pulse_color(750))));
    EXPECT_TRUE(near(image.at(int(svg->get_absolute_left() + 16), int(svg->get_absolute_top() + 16)),
                     rgba(ThemeColor::Text)));

    // The launcher entry shows focus by its pulsing title, not by a ring.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), entry);
    image = frame("entry");
    EXPECT_EQ(ring_pixel(image, button), clear);
    EXPECT_EQ(ring_pixel(image, icon), clear);
    EXPECT_TRUE(near(glyph_pixel(image, entry->get_title_label()), rgba(get_pulse_color(750)), 6));

    // The clickable takes no focus: Down stays on the entry.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), entry);
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(id.get_focused_element(), button);
    image = frame("back");
    EXPECT_TRUE(near(ring_pixel(image, button), rgba(get_pulse_color(750))));
    EXPECT_NE(glyph_pixel(image, entry->get_title_label())[0], rgba(get_pulse_color(750))[0]);

    click_at(int(button->get_absolute_left() + 3), int(button->get_absolute_top() + 3));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(started, 0);
    click_at(int(area->get_absolute_left() + 3), int(area->get_absolute_top() + 3));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(pressed, 1);
}

TEST_F(WidgetScenarioTest, ButtonPicturesAtRestHoveredAndFocused) {
    Container* list = column();
    Button* button = id.create_element<Button>(list, "Go", ButtonStyle::Primary, 48);
    show();
    const int left = int(button->get_absolute_left()), top = int(button->get_absolute_top());
    const int middle = left + int(button->get_rml_element()->GetOffsetWidth() / 2);
    struct Probe {
        const char* name;
        int border_alpha, background_alpha;
        bool ring;
    };
    for (const Probe& p : {Probe{"rest", 204, 13, false}, Probe{"hovered", 255, 77, false}, Probe{"focused", 255, 77, true}}) {
        SCOPED_TRACE(p.name);
        if (std::string(p.name) == "hovered") mouse_to(left + 3, top + 3);
        if (std::string(p.name) == "focused") {
            mouse_to(999, 799);
            ASSERT_TRUE(button->focus());
        }
        auto image = frame(p.name);
        EXPECT_TRUE(near(image.at(middle, top), rgba(ThemeColor::Primary, p.border_alpha)));
        EXPECT_TRUE(near(image.at(middle, top + 5), rgba(ThemeColor::Primary, p.background_alpha)));
        EXPECT_TRUE(near(ring_pixel(image, button), p.ring ? rgba(get_pulse_color(750)) : Pixel{0, 0, 0, 0}));
        EXPECT_TRUE(near(glyph_pixel(image, button->get_label()), rgba(ThemeColor::Text), 8));
    }
}

}  // namespace
