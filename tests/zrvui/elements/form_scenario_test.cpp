// A page of one of each form widget through the real engine: driven by the
// arrow keys, Return, typing and mouse clicks fed through the SDL glue, and
// drawn by the CPU rasteriser, where the switched toggle's knob and the
// slider's knob show at their new places.
#include <gtest/gtest.h>

#include "scenario_fixture.h"
#include "zrvui/clickable.h"
#include "zrvui/label.h"
#include "zrvui/pill_button.h"
#include "zrvui/radio.h"
#include "zrvui/select.h"
#include "zrvui/slider.h"
#include "zrvui/text_input.h"
#include "zrvui/toggle.h"

using namespace zrvui;
using theme::ThemeColor;
using zrvtest::Pixel;

namespace {

class FormScenarioTest : public zrvtest::ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        Container* page = column();
        page->set_as_navigation_container(NavigationType::Vertical);
        radio = id.create_element<Radio>(page);
        for (const char* choice : {"Low", "Mid", "High"}) radio->add_option(choice);
        radio->add_index_changed_callback([this](uint32_t i) { heard.push_back("radio " + std::to_string(i)); });
        slider = id.create_element<Slider>(page, SliderType::Percent);
        slider->set_width(400, Unit::Px);
        slider->set_step_value(5);
        slider->add_value_changed_callback([this](double v) { heard.push_back("slider " + std::to_string(int(v))); });
        toggle = id.create_element<Toggle>(page, ToggleSize::Normal);
        toggle->add_checked_callback([this](bool on) { heard.push_back(on ? "toggle on" : "toggle off"); });
        input = id.create_element<TextInput>(page, true);
        input->set_width(300, Unit::Px);
        input->add_text_changed_callback([this](const std::string& t) { heard.push_back("text " + t); });
        pill = id.create_element<PillButton>(page, "Add", icon_path, ButtonStyle::Secondary, 56);
        pill->add_pressed_callback([this] { heard.push_back("pill"); });
        select = id.create_element<Select>(page, std::vector<SelectOption>{{"Alpha", "a", 2}, {"Beta", "b", 2}}, "a");
        select->add_change_callback(
            [this](SelectOption& o, int i) { heard.push_back("select " + o.value + " " + std::to_string(i)); });
        show();
    }
    void click(Element* e, float dx = 3) {
        engine->Update();
        click_at(int(e->get_absolute_left() + dx), int(e->get_absolute_top() + e->get_client_height() / 2));
    }
    std::vector<std::string> taken() { return std::exchange(heard, {}); }

    // The toggle's knob centre when off and when on (its left at 6 or 34 dp).
    Pixel knob_of_toggle(const zrvtest::RecordingRenderer::Image& image, bool on) const {
        return image.at(int(toggle->get_absolute_left() + (on ? 34 : 6) + 12),
                        int(toggle->get_absolute_top() + toggle->get_client_height() / 2));
    }
    // Just below the slider's bar, at a value in per cent of the range.
    Pixel knob_of_slider(const zrvtest::RecordingRenderer::Image& image, float percent) const {
        Element* bar = slider->get_bar_element();
        return image.at(int(bar->get_absolute_left() + bar->get_client_width() * percent / 100),
                        int(bar->get_absolute_top() + 5));
    }
    static bool is(const Pixel& p, ThemeColor c, float opacity = 1) {
        Pixel want = rgba(c);
        want[3] = int(want[3] * opacity + 0.5f);
        return near(p, want, 4);
    }

    Radio* radio = nullptr;
    Slider* slider = nullptr;
    Toggle* toggle = nullptr;
    TextInput* input = nullptr;
    PillButton* pill = nullptr;
    Select* select = nullptr;
    std::vector<std::string> heard;
};

TEST_F(FormScenarioTest, KeysReturnTypingAndClicksDriveEveryWidget) {
    auto image = frame("start");
    EXPECT_TRUE(is(knob_of_toggle(image, false), ThemeColor::TextDim, 0.9f)) << describe(knob_of_toggle(image, false));
    EXPECT_FALSE(is(knob_of_toggle(image, true), ThemeColor::TextDim, 0.9f));
    EXPECT_TRUE(is(knob_of_slider(image, 50), ThemeColor::TextDim)) << describe(knob_of_slider(image, 50));
    EXPECT_FALSE(is(knob_of_slider(image, 25), ThemeColor::TextDim));

    // Radio: Tab enters at the first option, Right moves focus, Return and
    // a click choose.
    key(SDLK_TAB);
    const auto& options = radio->get_options();
    EXPECT_EQ(id.get_focused_element(), options[0]);
    key(SDLK_RIGHT);
    EXPECT_EQ(id.get_focused_element(), options[1]);
    EXPECT_EQ(radio->get_index(), 0u);
    key(SDLK_RETURN);
    EXPECT_EQ(radio->get_index(), 1u);
    click(options[2]);
    EXPECT_EQ(radio->get_index(), 2u);
    EXPECT_EQ(taken(), (std::vector<std::string>{"radio 1", "radio 2"}));

    // Slider: Down reaches it, Right steps by 5, a click at 23 % snaps to 25.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), slider);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    EXPECT_EQ(id.get_focused_element(), slider);
    Clickable* area = slider->get_slider_element();
    engine->Update();
    click_at(int(area->get_absolute_left() + 0.23f * area->get_client_width()), int(area->get_absolute_top() + 3));
    EXPECT_EQ(slider->get_value(), 25);
    EXPECT_EQ(taken(), (std::vector<std::string>{"slider 55", "slider 60", "slider 25"}));
    frame("slider");
    EXPECT_EQ(slider->get_value_label()->get_rml_element()->GetInnerRML(), "25%");

    // Toggle: a click switches it at once; the knob slides over the frames.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), toggle);
    click(toggle);
    EXPECT_EQ(taken(), std::vector<std::string>{"toggle on"});
    EXPECT_TRUE(toggle->is_style_enabled("checked"));
    for (int i = 0; i < 6; ++i) {
        ms += 10;
        frame("slide");
    }
    EXPECT_EQ(toggle->get_floater_left(), 34);

    // Text: Down, then typing; Return adds nothing to a one-line field.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), input);
    type("h");
    type("i");
    key(SDLK_RETURN);
    EXPECT_EQ(taken(), (std::vector<std::string>{"text h", "text hi"}));

    // Pill: Down, then Return and a click press it.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), pill);
    key(SDLK_RETURN);
    click(pill, 2);
    EXPECT_EQ(taken(), (std::vector<std::string>{"pill", "pill"}));

    // Select: Down, Return opens the list and turns the caret, Down and
    // Return choose the second entry.
    key(SDLK_DOWN);
    EXPECT_EQ(id.get_focused_element(), select);
    key(SDLK_RETURN);
    frame("open");
    EXPECT_TRUE(select->is_open());
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_EQ(taken(), std::vector<std::string>{"select b 1"});
    EXPECT_EQ(select->get_selected_index(), 1);
    EXPECT_TRUE(select->get_option_elements()[1]->is_active());
    EXPECT_EQ(id.get_focused_element(), select);

    // The picture: the toggle's knob on its right in the on colour, the
    // slider's knob at a quarter of the bar.
    mouse_to(999, 799);
    image = frame("end");
    EXPECT_FALSE(select->is_open());
    EXPECT_TRUE(is(knob_of_toggle(image, true), ThemeColor::Primary, 0.9f)) << describe(knob_of_toggle(image, true));
    EXPECT_FALSE(is(knob_of_toggle(image, false), ThemeColor::TextDim, 0.9f)) << describe(knob_of_toggle(image, false));
    EXPECT_TRUE(is(knob_of_slider(image, 25), ThemeColor::TextDim)) << describe(knob_of_slider(image, 25));
    EXPECT_FALSE(is(knob_of_slider(image, 50), ThemeColor::TextDim)) << describe(knob_of_slider(image, 50));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
