/*
 * Checks how SDL input is turned into the engine's terms. The first three tests call the
 * translation functions directly for keys, buttons, modifiers and the pulse colour. The last sends
 * whole SDL events through process_sdl_event and reads back what a listener on the document heard.
 * The modifier state and the pulse clock outlive a single call, so the tests that set them reset
 * them at their end.
 */
#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "zrvui/sdl_glue.h"
#include "zrvui/theme.h"

using namespace zrvui;

TEST(SdlGlueTest, KeyTable) {
    const std::pair<int32_t, int> keys[] = {
        {SDLK_a, 12},    {SDLK_z, 37},       {SDLK_0, 2},        {SDLK_SPACE, 1},   {SDLK_QUOTE, 0},
        {SDLK_EQUALS, 0}, {SDLK_F13, 119},   {SDLK_F15, 121},    {SDLK_F16, 0},     {SDLK_RETURN, 72},
        {SDLK_ESCAPE, 81}, {SDLK_LEFT, 90},  {SDLK_UP, 91},      {SDLK_KP_ENTER, 61}, {SDLK_QUOTEDBL, 48},
        {SDLK_PRINTSCREEN, 0}, {SDLK_RGUI, 176}, {SDLK_SCROLLLOCK, 132}, {SDLK_KP_EQUALS, 68},
    };
    for (const auto& [sdl, engine] : keys) EXPECT_EQ(sdl_key_to_rml(sdl), engine) << sdl;
    // Not a plain subtraction of one: SDL numbers the middle button 2 and the right one 3, while
    // the engine has them the other way round, as 2 and 1. Button 4 does become 3.
    EXPECT_EQ(sdl_mouse_button_to_rml(SDL_BUTTON_LEFT), 0);
    EXPECT_EQ(sdl_mouse_button_to_rml(SDL_BUTTON_RIGHT), 1);
    EXPECT_EQ(sdl_mouse_button_to_rml(SDL_BUTTON_MIDDLE), 2);
    EXPECT_EQ(sdl_mouse_button_to_rml(4), 3);
}

TEST(SdlGlueTest, ModifierFlags) {
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL));
    EXPECT_EQ(sdl_key_modifier_state(), 3);
    // Caps lock adds 16 to the 3 that Shift and Ctrl give; the GUI keys add no bit.
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_CAPS | KMOD_GUI));
    EXPECT_EQ(sdl_key_modifier_state(), 3 | 16);
    SDL_SetModState(KMOD_NONE);
}

TEST(SdlGlueTest, PulseColour) {
    // Packs red into the lowest byte: r=1, g=2, b=3, a=4 gives 0x04030201.
    auto bytes = [](const Color& c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24; };
    int64_t ms = 0;
    set_pulse_clock_for_testing([&] { return std::chrono::nanoseconds(ms * 1000000); });
    // Each start is a whole number of 750 ms periods, so the pulse is at SecondaryL there and at
    // Secondary half a period (375 ms) later.
    for (int64_t start : {0, 750, 7500}) {
        ms = start;
        EXPECT_EQ(get_pulse_color(750), bytes(theme::get_theme_color(theme::ThemeColor::SecondaryL)));
        ms = start + 375;
        EXPECT_EQ(get_pulse_color(750), bytes(theme::get_theme_color(theme::ThemeColor::Secondary)));
    }
    // The clock set above refers to the local ms, so it must be replaced before the test returns.
    set_pulse_clock_for_testing({});
}

class SdlEventTest : public zrvtest::LayoutTest {};

TEST_F(SdlEventTest, EventsReachTheEngine) {
    zrvtest::RecordingListener heard;
    document->AddEventListener(Rml::EventId::Keydown, &heard);
    document->AddEventListener(Rml::EventId::Textinput, &heard);
    document->AddEventListener(Rml::EventId::Mousedown, &heard);
    document->AddEventListener(Rml::EventId::Mousescroll, &heard);
    box(document, "width: 100px; height: 100px;");

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_KP_ENTER;
    process_sdl_event(context, key);
    // One press of Enter is heard twice, as a key and as the text "\n".
    ASSERT_EQ(heard.heard.size(), 2u);
    EXPECT_EQ(heard.heard[0].id, Rml::EventId::Keydown);
    EXPECT_EQ(heard.heard[1].id, Rml::EventId::Textinput);
    EXPECT_EQ(heard.parameters["text"].Get<std::string>(), "\n");

    // The pointer moves over the box first, because the engine sends a button press to the element
    // under the pointer.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 10;
    process_sdl_event(context, motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = 4;
    process_sdl_event(context, button);
    EXPECT_EQ(heard.parameters["button"].Get<int>(), 3);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    process_sdl_event(context, wheel);
    // The sign turns round: SDL counts scrolling up as positive, the engine scrolling down.
    EXPECT_FLOAT_EQ(heard.parameters["wheel_delta_y"].Get<float>(), -2.0f);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 640;
    resize.window.data2 = 480;
    EXPECT_TRUE(process_sdl_event(context, resize));
    EXPECT_EQ(context->GetDimensions(), (Rml::Vector2i{640, 480}));
}
