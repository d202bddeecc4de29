// Binding capture through the event filter.
#include <gtest/gtest.h>

#include "sdl_fixture.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"

namespace {
using namespace zrvinput;
using input_test::SdlInput;
using input_test::VirtualPad;

// Fixture for captures in single-player mode with one attached pad. GoogleTest builds a fresh
// object for each test, so a binding capture in one test starts with its own pad and its own
// profile indices.
class Capture : public SdlInput {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base set-up has to be invoked by
        // hand, and it comes before the pad and the polling are used.
        SdlInput::SetUp();
        set_single_player(true);
        pad.attach(9, 9);
        // The empty poll lets the pad's attachment be processed before a test begins. Clearing the
        // queue afterwards drops anything that produced, so tests can assert exact event counts.
        poll({});
        rec.queued.clear();
        sp_controller = get_sp_controller_profile_index();
        sp_keyboard = get_sp_keyboard_profile_index();
    }
    InputField binding(int profile, GameInput input, int slot) { return get_input_binding(profile, input, slot); }

    VirtualPad pad;
    // Both indices hold -1 until SetUp fills them; -1 is also the value get_player_profile_index
    // gives when a player has no profile.
    int sp_controller = -1;
    int sp_keyboard = -1;
};

TEST_F(Capture, KeyboardCaptureTakesAKeyEscapeCancels) {
    start_scanning_binding(0, GameInput::B, 1, InputDevice::Keyboard);
    EXPECT_TRUE(is_scanning_binding());
    EXPECT_EQ(get_scanning_device(), InputDevice::Keyboard);
    EXPECT_EQ(get_scanning_input(), GameInput::B);
    // A controller press neither completes it nor reaches the menus.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_A)});
    EXPECT_TRUE(is_scanning_binding());
    // Two keys arrive in one poll. A completes the capture and is stored as scancode 4; B comes
    // when scanning has already ended, yet must still be withheld from the menus.
    poll({key_event(SDL_SCANCODE_A), key_event(SDL_SCANCODE_B)});
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(binding(sp_keyboard, GameInput::B, 1), (InputField{InputType::Keyboard, 4}));
    EXPECT_TRUE(rec.queued.empty());  // the completing key and the rest of its poll
    poll({key_event(SDL_SCANCODE_C)});
    EXPECT_EQ(rec.queued.size(), 1u);  // the next poll reaches the menus again

    const InputField before = binding(sp_keyboard, GameInput::Z, 0);
    start_scanning_binding(0, GameInput::Z, 0, InputDevice::Keyboard);
    poll({key_event(SDL_SCANCODE_ESCAPE)});
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(binding(sp_keyboard, GameInput::Z, 0), before);

    // F11 toggles the window and is also the captured key.
    start_scanning_binding(0, GameInput::Z, 0, InputDevice::Keyboard);
    // The toggle and the capture are independent effects of one key press: the count goes to 1 and
    // scancode 68 is stored.
    poll({key_event(SDL_SCANCODE_F11)});
    EXPECT_EQ(rec.toggles, 1);
    EXPECT_EQ(binding(sp_keyboard, GameInput::Z, 0), (InputField{InputType::Keyboard, 68}));
}

TEST_F(Capture, ControllerCaptureAxesButtonsAndMenuInputs) {
    start_scanning_binding(0, GameInput::R, 0, InputDevice::Controller);
    poll({key_event(SDL_SCANCODE_A)});  // keys other than Escape do nothing
    EXPECT_TRUE(is_scanning_binding());
    // The threshold is exclusive in both directions: 16384 and -16384 leave the capture running,
    // while 16385 and -16385 below complete it.
    poll({axis_event(pad.id, SDL_CONTROLLER_AXIS_LEFTX, 16384), axis_event(pad.id, SDL_CONTROLLER_AXIS_LEFTX, -16384)});
    EXPECT_TRUE(is_scanning_binding());
    EXPECT_TRUE(rec.queued.empty());
    poll({axis_event(pad.id, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16385)});
    EXPECT_FALSE(is_scanning_binding());
    // Axes are stored as the SDL index plus one, with the sign giving the direction. The right
    // trigger is axis 5, so it becomes 6; LEFTY is axis 1, so a negative push becomes -2. Without
    // the offset, axis 0 could not carry a sign.
    EXPECT_EQ(binding(sp_controller, GameInput::R, 0), (InputField{InputType::ControllerAxis, 6}));
    // Unlike a captured key, a captured axis queues one event of its own, whose code is the raw
    // SDL axis without the offset.
    ASSERT_EQ(rec.queued.size(), 1u);
    EXPECT_EQ(rec.queued[0].type, axis_captured_event);
    EXPECT_EQ(rec.queued[0].user.code, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

    start_scanning_binding(0, GameInput::L, 1, InputDevice::Controller);
    poll({axis_event(pad.id, SDL_CONTROLLER_AXIS_LEFTY, -16385)});
    EXPECT_EQ(binding(sp_controller, GameInput::L, 1), (InputField{InputType::ControllerAxis, -2}));

    // ACCEPT_MENU: D-pad and sticks ignored, a face button completes.
    start_scanning_binding(0, GameInput::ACCEPT_MENU, 1, InputDevice::Controller);
    // The stick is at full deflection, far past the threshold, so it is the input being bound that
    // rules it out and not its size.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_DPAD_UP), axis_event(pad.id, SDL_CONTROLLER_AXIS_LEFTX, 32767)});
    EXPECT_TRUE(is_scanning_binding());
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_Y)});
    // Buttons are stored as the raw SDL index with no offset: Y is 3, and X further down is 2.
    EXPECT_EQ(binding(sp_controller, GameInput::ACCEPT_MENU, 1), (InputField{InputType::ControllerButton, 3}));

    // The single-player controller profile's TOGGLE_MENU button cancels.
    const InputField before = binding(sp_controller, GameInput::B, 0);
    start_scanning_binding(0, GameInput::B, 0, InputDevice::Controller);
    // If BACK were captured instead of cancelling, slot 0 of B would hold button 4. The earlier
    // captures in this test rebind only R, L and ACCEPT_MENU, so the cancel button is still in
    // place.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_BACK)});
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(binding(sp_controller, GameInput::B, 0), before);

    // A second start replaces the first without storing anything.
    start_scanning_binding(0, GameInput::A, 0, InputDevice::Controller);
    start_scanning_binding(0, GameInput::Z, 1, InputDevice::Controller);
    const InputField a_before = binding(sp_controller, GameInput::A, 0);
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_X)});
    EXPECT_EQ(binding(sp_controller, GameInput::Z, 1), (InputField{InputType::ControllerButton, 2}));
    EXPECT_EQ(binding(sp_controller, GameInput::A, 0), a_before);
}

TEST_F(Capture, MultiplayerAcceptsOnlyThePlayersControllerAndNeedsAProfile) {
    VirtualPad other;
    other.attach(10, 10);
    poll({});
    set_single_player(false);
    start_player_assignment();
    // The order of presses decides the players: pad comes first and becomes player 0, other
    // becomes player 1.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_A), button_event(other.id, SDL_CONTROLLER_BUTTON_A)});
    commit_player_assignment();
    poll({});
    rec.queued.clear();
    const int p1 = get_player_profile_index(1, InputDevice::Controller);
    // A fatal check, because p1 is used below as the profile index for reading the binding back.
    ASSERT_GE(p1, 0);
    start_scanning_binding(1, GameInput::C_UP, 0, InputDevice::Controller);
    EXPECT_FALSE(scanning_accepts_controller(pad.id));
    EXPECT_TRUE(scanning_accepts_controller(other.id));
    // The rejected press is also kept from the menus, so the queue stays empty while the capture
    // goes on.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_B)});  // player 0's pad
    EXPECT_TRUE(is_scanning_binding());
    EXPECT_TRUE(rec.queued.empty());
    poll({button_event(other.id, SDL_CONTROLLER_BUTTON_B)});
    EXPECT_FALSE(is_scanning_binding());
    EXPECT_EQ(binding(p1, GameInput::C_UP, 0), (InputField{InputType::ControllerButton, 1}));

    // Player 200 has no keyboard profile: the capture ends and writes nothing.
    ASSERT_EQ(get_player_profile_index(200, InputDevice::Keyboard), -1);
    // With no profile index to look at, a stray write could land anywhere, so every profile is
    // copied and compared afterwards.
    std::vector<InputProfile> before;
    for (int i = 0; i < get_profile_count(); i++) before.push_back(get_profile(i));
    start_scanning_binding(200, GameInput::A, 0, InputDevice::Keyboard);
    poll({key_event(SDL_SCANCODE_Q)});
    EXPECT_FALSE(is_scanning_binding());
    // Fatal on a mismatch, since the loop below indexes before with the current profile count.
    ASSERT_EQ(get_profile_count(), int(before.size()));
    for (int i = 0; i < get_profile_count(); i++) EXPECT_EQ(get_profile(i).mappings, before[i].mappings) << i;

    // Device kind 2: only Escape ends it.
    start_scanning_binding(0, GameInput::A, 0, no_player_device);
    // This pad belongs to player 0, the player being scanned, so the button is not refused for
    // coming from someone else's controller.
    poll({key_event(SDL_SCANCODE_Q), button_event(pad.id, SDL_CONTROLLER_BUTTON_A)});
    EXPECT_TRUE(is_scanning_binding());
    poll({key_event(SDL_SCANCODE_ESCAPE)});
    EXPECT_FALSE(is_scanning_binding());
}

TEST_F(Capture, ButtonReleasesReachTheMenusDuringACapture) {
    start_scanning_binding(0, GameInput::A, 0, InputDevice::Controller);
    // The false argument makes this a release. It is queued while the key press in the same poll
    // is swallowed, so a menu that saw a button go down before the capture also sees it come up.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_A, false), key_event(SDL_SCANCODE_K)});
    EXPECT_EQ(rec.queued_types(), std::vector<uint32_t>{SDL_CONTROLLERBUTTONUP});
}

}  // namespace
