// The game thread reads every player while the main thread plugs and unplugs
// controllers and assigns players and the presentation thread reads the
// tables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sdl_fixture.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"
#include "zrvinput/rumble.h"

namespace {
using namespace zrvinput;
using input_test::SdlInput;
using input_test::VirtualPad;

using Threads = SdlInput;

// The main thread alone runs the event pump, as SDL requires. The other two threads use the layer
// during each change, so the run checks values that hold at any moment rather than exact results.
TEST_F(Threads, ReadsAssignmentsAndHotPlugRunTogether) {
    set_single_player(false);
    std::atomic<bool> stop{false};
    std::thread game([&] {
        uint64_t reads = 0;
        // At least one pass, however late this thread is scheduled.
        do {
            update_device_state();
            for (int p = 0; p < 4; p++) {
                uint16_t buttons;
                float x, y;
                get_n64_input(p, &buttons, &x, &y);
                EXPECT_LE(std::abs(x), 1.0f);
                // Bit 3 of the counter flips the request every eight passes: off for 0 to 7, on
                // for 8 to 15.
                set_rumble(p, (reads & 8) != 0);
            }
            update_rumble();
            reads++;
        } while (!stop.load());
        EXPECT_GT(reads, 0u);
    });
    std::thread presentation([&] {
        while (!stop.load()) {
            for (int p = 0; p < 4; p++) {
                get_player_status(p, true);
                get_player_status(p, false);
                get_time_since_assignment(p);
                PlayerAssignment slot = get_player_slot(p, false);
                // The slot is fetched as one value, so a half-made change would show as a keyboard
                // and a controller together.
                EXPECT_FALSE(slot.keyboard && slot.controller != nullptr);
            }
            is_input_capture_active();
            is_scanning_binding();
            get_controller_from_instance_id(0);
        }
    });
    for (int round = 0; round < 40; round++) {
        VirtualPad a, b;
        // The round number as vendor gives two new models each time, so new identities keep
        // arriving during the reads.
        a.attach(uint16_t(round), 1);
        b.attach(uint16_t(round), 2);
        poll({});
        start_player_assignment();
        poll({key_event(SDL_SCANCODE_K), button_event(a.id, SDL_CONTROLLER_BUTTON_A),
              button_event(b.id, SDL_CONTROLLER_BUTTON_A)});
        a.button(SDL_CONTROLLER_BUTTON_A, true);
        commit_player_assignment();
        if (round % 4 == 0) {
            start_scanning_binding(1, GameInput::A, 1, InputDevice::Controller);
            poll({button_event(a.id, SDL_CONTROLLER_BUTTON_Y)});
        }
        a.detach();
        b.detach();
        poll({});
    }
    stop = true;
    // Both threads use the fixture, so they must end before TearDown.
    game.join();
    presentation.join();
    // The keyboard and two pads make 3: each commit replaces the players of the round before.
    EXPECT_EQ(get_committed_count(), 3u);
}

}  // namespace
