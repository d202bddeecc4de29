// Rumble levels and the motor speeds sent to virtual controllers.
#include <gtest/gtest.h>

#include <cmath>

#include "sdl_fixture.h"
#include "zrvinput/players.h"
#include "zrvinput/rumble.h"

namespace {
using namespace zrvinput;
using input_test::SdlInput;
using input_test::VirtualPad;

using Rumble = SdlInput;

// The speed the rules give after n held runs then m released ones.
int expected_speed(double strength, int held, int released) {
    float level = 0.0f;
    for (int i = 0; i < held; i++) level = std::min(level + 0.17f, 1.0f);
    for (int i = 0; i < released; i++) level = std::max(level * 0.92f - 0.01f, 0.0f);
    const double l = level;
    return int(int64_t(strength * 65535.0 / 100.0 * (3 * l * l - 2 * l * l * l)) & 0xFFFF);
}

TEST_F(Rumble, HeldRequestsRiseReleasedOnesFade) {
    VirtualPad pad;
    pad.attach(1, 1);
    poll({});
    set_single_player(true);
    update_device_state();
    rec.rumble_strength = 40;
    set_rumble(0, true);
    for (int run = 1; run <= 7; run++) {
        update_rumble();
        EXPECT_EQ(pad.last_high, expected_speed(40, run, 0)) << run;
        EXPECT_EQ(pad.last_low, 0);
    }
    EXPECT_EQ(pad.last_high, int(40 * 65535.0 / 100.0));  // full after six runs
    set_rumble(0, false);
    for (int run = 1; run <= 27; run++) {
        update_rumble();
        EXPECT_EQ(pad.last_high, expected_speed(40, 7, run)) << run;
    }
    EXPECT_EQ(pad.last_high, 0);  // faded out in 27 runs

    // Without the option nothing is sent (SDL passes on only changed speeds).
    set_rumble(0, true);
    rec.has_rumble = false;
    const int calls = pad.rumble_calls;
    update_rumble();
    EXPECT_EQ(pad.rumble_calls, calls);
}

TEST_F(Rumble, RefusingControllerIsAskedOnceUntilReplugged) {
    VirtualPad pad;
    pad.refuse = true;
    pad.attach(2, 2);
    poll({});
    set_single_player(true);
    update_device_state();
    set_rumble(0, true);
    update_rumble();
    update_rumble();
    EXPECT_EQ(pad.rumble_calls, 1);
    pad.detach();
    poll({});
    VirtualPad again;
    again.attach(2, 2);
    poll({});
    update_device_state();
    again.refuse = true;
    update_rumble();
    update_rumble();
    EXPECT_EQ(again.rumble_calls, 1);
}

TEST_F(Rumble, MultiplayerRumblesEachPlayersControllerOnly) {
    VirtualPad a, b;
    a.attach(3, 3);
    b.attach(4, 4);
    poll({});
    set_single_player(false);
    start_player_assignment();
    poll({button_event(a.id, SDL_CONTROLLER_BUTTON_A), button_event(b.id, SDL_CONTROLLER_BUTTON_A)});
    commit_player_assignment();
    update_device_state();
    set_rumble(1, true);
    set_rumble(3, true);   // beyond the committed count: belongs to nobody
    set_rumble(-1, true);  // refused
    set_rumble(128, true);
    update_rumble();
    EXPECT_LE(a.last_high, 0);
    EXPECT_EQ(b.last_high, expected_speed(25, 1, 0));
    EXPECT_GT(b.last_high, 0);
}

// A player's controller whose table entry is gone (its removal was handled;
// the player's slot still holds the handle) is not asked to rumble.
TEST_F(Rumble, ControllerWithoutAnEntryIsLeftAlone) {
    VirtualPad a;
    a.attach(5, 5);
    poll({});
    set_single_player(false);
    start_player_assignment();
    poll({button_event(a.id, SDL_CONTROLLER_BUTTON_A)});
    commit_player_assignment();
    update_device_state();
    set_rumble(0, true);
    update_rumble();
    ASSERT_EQ(a.rumble_calls, 1);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = a.id;
    handle_event(removed);
    ASSERT_EQ(get_controller_from_instance_id(a.id), nullptr);
    update_rumble();
    update_rumble();
    EXPECT_EQ(a.rumble_calls, 1);
}

}  // namespace
