// The UI end to end on lavapipe: the render hooks registered with the
// renderer and driven as the present queue drives them, a context of three
// buttons, and real SDL events (keys, a virtual controller, the mouse)
// taken by the input layer's pump into the UI's queue, as the program wires
// them. The frames are read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "../common/driver_fixture.h"
#include "../common/settings_fixture.h"
#include "hook_frames.h"
#include "render_fixture.h"
#include "rml/core.h"
#include "sdl_fixture.h"
#include "zrv/runtime.h"
#include "zrvinput/devices.h"
#include "zrvinput/profiles.h"
#include "zrvui/button.h"
#include "zrvui/document.h"
#include "zrvui/prompts.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/theme.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace {

using ui_test::mouse;
using ui_test::pump;

constexpr rhi::RenderColor kClear{0.0f, 0.25f, 0.5f, 1.0f};
const ui_test::Rgba kClearPixel{0, 64, 128, 255};

class EndToEnd : public ui_test::DriverTest {
protected:
    EndToEnd() : DriverTest("zrvui-end-to-end-") {}

    void set_up_input() override {
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        zrvinput::apply_default_bindings(zrvinput::get_player_profile_index(0, zrvinput::InputDevice::Controller),
                                         zrvinput::InputDevice::Controller);
    }
    // Controllers report without a focused window, as the option allows by
    // default.
    void set_up_ui() override { ui_test::register_test_settings(settings_folder); }

    void frame() { ui_test::draw_hook_frame(*target, kClear); }

    // The focus ring's band left of a button, half way down.
    ui_test::Rgba ring_pixel(zrvui::Button* button) {
        Rml::Element* e = button->get_rml_element();
        const Rml::Vector2f at = e->GetAbsoluteOffset(Rml::BoxArea::Border);
        return target->at(uint32_t(std::floor(at.x - 4.4f)), uint32_t(at.y + e->GetOffsetHeight() / 2));
    }
    ui_test::Rgba ring_colour() {
        const uint32_t c = zrvui::get_pulse_color(750);
        const float a = float(c >> 24) / 255.0f;
        auto over = [a](int src, int dst) { return int(std::lround(src * a + dst * (1.0f - a))); };
        return {over(c & 0xFF, kClearPixel.r), over((c >> 8) & 0xFF, kClearPixel.g),
                over((c >> 16) & 0xFF, kClearPixel.b), 255};
    }
    // Which of the three buttons shows the ring; -1 for none, 3 for several.
    int ringed() {
        int found = -1;
        for (int i = 0; i < 3; i++) {
            const ui_test::Rgba p = ring_pixel(buttons[i]);
            if (ui_test::near(p, ring_colour(), 3)) {
                found = found < 0 ? i : 3;
            } else {
                EXPECT_TRUE(ui_test::near(p, kClearPixel)) << "button " << i;
            }
        }
        return found;
    }
    bool focused(int i) {
        std::lock_guard lock(zrvui::ui_mutex());
        return zrvui::get_engine_context()->GetFocusElement() == buttons[i]->get_rml_element();
    }

    void make_buttons() {
        context = zrvui::create_context();
        context.open();
        zrvui::Element* root = context.get_root_element();
        root->set_padding_left(200, zrvui::Unit::Dp);
        root->set_padding_top(100, zrvui::Unit::Dp);
        for (int i = 0; i < 3; i++) {
            buttons[i] = context.create_element<zrvui::Button>(root, "Button", zrvui::ButtonStyle::Primary, 48);
            buttons[i]->add_pressed_callback([this, i] { ++pressed[i]; });
        }
        context.set_autofocus_element(buttons[0]);
        context.close();
        context.set_captures_input(true);
        context.set_captures_mouse(true);
    }

    zrvui::ContextId context = zrvui::ContextId::null();
    zrvui::Button* buttons[3] = {};
    int pressed[3] = {0, 0, 0};
};

TEST_F(EndToEnd, KeysControllerAndMouseThroughThePump) {
    pad.attach(0x045e, 0x028e);
    zrvinput::poll_events();  // the pump opens the controller it was told of
    ASSERT_NE(zrvinput::get_controller_from_instance_id(pad.id), nullptr);

    frame();
    make_buttons();
    // The launcher the first frame showed makes way, as when a game starts.
    zrvui::hide_all_contexts();
    zrvui::show_context(context);
    frame();
    EXPECT_TRUE(focused(0));
    EXPECT_EQ(ringed(), 0);
    // Where the UI draws nothing the image beneath stays.
    EXPECT_TRUE(ui_test::near(target->at(1900, 1060), kClearPixel));

    // A key: Down moves the focus.
    pump({key(SDLK_DOWN, SDL_SCANCODE_DOWN), key(SDLK_DOWN, SDL_SCANCODE_DOWN, false)});
    frame();
    EXPECT_TRUE(focused(1));
    EXPECT_EQ(ringed(), 1);

    // The controller: the D-pad moves, the accept button presses.
    press_pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    frame();
    EXPECT_TRUE(focused(2));
    EXPECT_EQ(ringed(), 2);
    press_pad(SDL_CONTROLLER_BUTTON_A);
    frame();
    EXPECT_EQ(pressed[2], 1);
    EXPECT_EQ(pressed[0] + pressed[1], 0);
    EXPECT_TRUE(zrvui::last_input_was_controller());
    EXPECT_FALSE(zrvui::is_mouse_mode_active());

    // The mouse: after a controller only the click switches to mouse
    // navigation; it presses the button beneath, shows the cursor and
    // leaves nothing focused.
    Rml::Element* first = buttons[0]->get_rml_element();
    const Rml::Vector2f at = first->GetAbsoluteOffset(Rml::BoxArea::Border);
    const int x = int(at.x + 10), y = int(at.y + first->GetOffsetHeight() / 2);
    pump({mouse(SDL_MOUSEMOTION, x, y)});
    frame();
    EXPECT_FALSE(zrvui::is_mouse_mode_active());
    pump({mouse(SDL_MOUSEBUTTONDOWN, x, y), mouse(SDL_MOUSEBUTTONUP, x, y)});
    frame();
    EXPECT_EQ(pressed[0], 1);
    EXPECT_TRUE(zrvui::is_mouse_mode_active());
    pump({mouse(SDL_MOUSEMOTION, x + 1, y)});  // the pump shows the cursor as it handles events
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    frame();
    EXPECT_FALSE(focused(0) || focused(1) || focused(2));
    EXPECT_EQ(ringed(), -1);
}

TEST_F(EndToEnd, QuitPromptFromTheMainThreadTakesReturn) {
    make_buttons();
    zrvui::show_context(context);
    frame();
    std::atomic<bool> drawing{true};
    std::atomic<int> frames{0};
    std::thread presenter([&] {
        while (drawing) {
            frame();
            ++frames;
        }
    });
    auto after_frames = [&](int count) {
        const int until = frames + count;
        while (frames < until) std::this_thread::yield();
    };
    zrvui::open_quit_game_prompt();
    zrvui::PromptContext& prompt = zrvui::get_prompt_context();
    after_frames(2);
    drawing = false;
    presenter.join();
    EXPECT_TRUE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_EQ(zrvui::get_engine_context()->GetFocusElement(), prompt.cancel_button->get_rml_element());
    // Its backdrop covers the image.
    EXPECT_FALSE(ui_test::near(target->at(1900, 1060), kClearPixel, 8));

    pump({key(SDLK_RETURN, SDL_SCANCODE_RETURN), key(SDLK_RETURN, SDL_SCANCODE_RETURN, false)});
    frame();
    EXPECT_TRUE(ui_test::near(target->at(1900, 1060), kClearPixel));
    EXPECT_FALSE(zrvui::is_context_shown(prompt.ui_context));
    EXPECT_FALSE(zrv::exit_requested());
    // Focus went back to the buttons.
    EXPECT_TRUE(focused(0));
    EXPECT_EQ(pressed[0], 0);
}

}  // namespace
