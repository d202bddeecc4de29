// The event pump and filter, controller reads and the game's controller
// state, on SDL's dummy video driver with virtual controllers.
#include <gtest/gtest.h>

#include <cmath>

#include "own_process.h"
#include "sdl_fixture.h"
#include "zrv/runtime.h"
#include "zrvinput/binding_capture.h"
#include "zrvinput/players.h"

namespace {
using namespace zrvinput;
using input_test::SdlInput;
using input_test::VirtualPad;

using Devices = SdlInput;

// Attach and detach go through SDL itself, so the empty polls have real added and removed events
// to take in. The pad is looked up by its instance ID because that stays the same for as long as
// it is attached, while a device index can shift.
TEST_F(Devices, HotPlugOpensReadsAndForgetsControllers) {
    VirtualPad pad;
    pad.attach(0x045e, 0x028e);
    testing::internal::CaptureStdout();
    poll({});
    const std::string added = testing::internal::GetCapturedStdout();
    EXPECT_NE(added.find("Controller added: 0\n  Instance ID: " + std::to_string(pad.id) + "\n  Path: \n"),
              std::string::npos)
        << added;
    SDL_GameController* controller = get_controller_from_instance_id(pad.id);
    ASSERT_NE(controller, nullptr);
    set_single_player(true);
    ControllerIdentity identity = get_controller_identity(controller);
    EXPECT_EQ(identity.vendor, 0x045eu);
    EXPECT_EQ(identity.product, 0x028eu);

    // Read only after the next device-state refresh.
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    // button() has already run SDL's joystick update, so SDL knows of the press here. The read
    // still gives released because it answers from the state taken at the last
    // update_device_state.
    EXPECT_FALSE(read_controller_button(0, SDL_CONTROLLER_BUTTON_A));
    update_device_state();
    EXPECT_TRUE(read_controller_button(5, SDL_CONTROLLER_BUTTON_A));  // any player in single-player mode
    // SDL's buttons run from 0 to 20, so 21 is one past the last and -1 is its invalid value. Both
    // read as released.
    EXPECT_FALSE(read_controller_button(0, 21));
    EXPECT_FALSE(read_controller_button(0, -1));

    testing::internal::CaptureStdout();
    pad.detach();
    poll({});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Controller removed: " + std::to_string(pad.id)),
              std::string::npos);
    EXPECT_EQ(get_controller_from_instance_id(pad.id), nullptr);
    update_device_state();
    // A was still down when the pad went, so this checks that a press does not outlive its
    // controller.
    EXPECT_FALSE(read_controller_button(0, SDL_CONTROLLER_BUTTON_A));
}

// An axis argument is the SDL axis number plus one, and its sign picks the direction: 1 and -1 are
// the two ways of left X (axis 0), 6 is the right trigger (axis 5). Each direction takes the
// largest push on its own, so a's 8192 / 32768 = 0.25 and b's 16384 / 32768 = 0.5 both show
// although they pull one axis opposite ways.
TEST_F(Devices, SinglePlayerAxesReadTheLargestPushPerDirection) {
    set_single_player(true);
    VirtualPad a, b;
    a.attach(1, 1);
    b.attach(2, 2);
    poll({});
    a.axis(SDL_CONTROLLER_AXIS_LEFTX, 8192);
    b.axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    b.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    update_device_state();
    EXPECT_FLOAT_EQ(read_controller_axis(0, 1), 0.25f);
    EXPECT_FLOAT_EQ(read_controller_axis(0, -1), 0.5f);
    // A full push is 32767 / 32768, about 0.99997, so it falls just short of 1.
    EXPECT_NEAR(read_controller_axis(0, 6), 1.0f, 1e-4);
    // 0 has no sign to give a direction, and 7 lies past SDL's six axes, so these read as idle.
    EXPECT_EQ(read_controller_axis(0, 0), 0.0f);
    EXPECT_EQ(read_controller_axis(0, 7), 0.0f);
    EXPECT_EQ(read_controller_axis(0, -7), 0.0f);
    // Two pending identities of different models get profiles when multiplayer begins.
    EXPECT_EQ(pending_identity_count(), 2u);
    const int known = get_controller_count();
    set_single_player(false);
    EXPECT_EQ(pending_identity_count(), 0u);
    EXPECT_EQ(get_controller_count(), known + 2);
    EXPECT_GE(get_controller_profile_index(get_controller_from_instance_id(a.id)), 0);
}

TEST_F(Devices, SecondPadOfOneModelIsOnePendingIdentity) {
    set_single_player(true);
    VirtualPad a, b;
    a.attach(7, 7);
    b.attach(7, 7);
    poll({});
    // Vendor and product are equal on both pads, so the second adds nothing: models wait for a
    // profile here, not devices.
    EXPECT_EQ(pending_identity_count(), 1u);
}

TEST_F(Devices, DeadZoneIsAxialAndNeverNaN) {
    struct Case {
        double setting;
        float x, y, want_x, want_y;
    };
    const Case cases[] = {
        {5, 0.04f, 0.9f, 0.0f, 0.8947368f}, {5, 0.05f, -0.05f, 0.0f, 0.0f},  {5, 0.5f, 1.0f, 0.4736842f, 1.0f},
        {5, -0.55f, -1.0f, -0.5263158f, -1.0f}, {0, 0.3f, -0.3f, 0.3f, -0.3f}, {100, 1.0f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        rec.deadzone = c.setting;
        // 9 lies outside the range of a stick, so an output left unwritten fails the checks.
        float x = 9, y = 9;
        apply_joystick_deadzone(c.x, c.y, &x, &y);
        EXPECT_NEAR(x, c.want_x, 1e-5) << c.setting << " " << c.x;
        EXPECT_NEAR(y, c.want_y, 1e-5) << c.setting << " " << c.y;
    }
}

// SetUp gives the single-player profiles their default bindings, so this follows the whole path
// from an SDL button or key to the N64 bits. Pad and key changes count only after
// update_device_state.
TEST_F(Devices, N64ButtonsAndStickThroughTheDefaultBindings) {
    VirtualPad pad;
    pad.attach(1, 2);
    poll({});
    set_single_player(true);
    auto read = [] {
        uint16_t buttons = 0xFFFF;
        float x = 9, y = 9;
        EXPECT_TRUE(get_n64_input(0, &buttons, &x, &y));
        return std::tuple{buttons, x, y};
    };
    update_device_state();
    EXPECT_EQ(read(), std::tuple(uint16_t(0), 0.0f, 0.0f));

    struct Case {
        SDL_GameControllerButton button;
        SDL_Scancode key;
        uint16_t bit;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, SDL_SCANCODE_SPACE, 0x8000},
        {SDL_CONTROLLER_BUTTON_START, SDL_SCANCODE_RETURN, 0x1000},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_SCANCODE_E, 0x0020},
        {SDL_CONTROLLER_BUTTON_B, SDL_SCANCODE_RIGHT, 0x0001},
    };
    // The pad button and the key of a row must give the same bit. The whole word is compared, so a
    // stray second bit fails too.
    for (const Case& c : cases) {
        pad.button(c.button, true);
        update_device_state();
        EXPECT_EQ(std::get<0>(read()), c.bit) << "button " << c.button;
        // press_key refreshes the device state itself, so this release and the key press arrive in
        // one update and the bit read next can come only from the key.
        pad.button(c.button, false);
        press_key(c.key);
        EXPECT_EQ(std::get<0>(read()), c.bit) << "key " << c.key;
        press_key(c.key, false);
    }
    // Alt+Return presses nothing.
    keys[SDL_SCANCODE_RETURN] = 1;
    // The keyboard source hands out keys and modifiers together, so both are set before a single
    // refresh. Return without Alt gave 0x1000 above.
    mods = KMOD_LALT;
    update_device_state();
    EXPECT_EQ(std::get<0>(read()), 0);
    keys[SDL_SCANCODE_RETURN] = 0;
    mods = 0;

    // Every button at once: 0x80 and 0x40 stay clear.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) pad.button(SDL_GameControllerButton(b), true);
    // SDL reports the triggers as axes, so the button loop does not reach inputs bound to them.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    update_device_state();
    EXPECT_EQ(std::get<0>(read()) & 0x00C0, 0);
    // 0xFFFF without 0x00C0 is 0xFF3F, so the fourteen other bits must all be set.
    EXPECT_EQ(std::get<0>(read()), 0xFF3F);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) pad.button(SDL_GameControllerButton(b), false);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);

    // The stick: the dead zone shapes the pad's push, the keyboard adds after it.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);   // 0.5 right
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -1000);   // inside the dead zone, up
    keys[SDL_SCANCODE_W] = 1;                     // up on the keyboard
    update_device_state();
    // x is (0.5 - 0.05) / 0.95 = 0.4736842. On y, 1000 / 32768 is about 0.03, which is below 0.05
    // and becomes 0, so the full 1.0 comes from W. SDL counts up as negative, the result counts it
    // as positive.
    auto [b0, x0, y0] = read();
    EXPECT_NEAR(x0, 0.4736842f, 1e-4);
    EXPECT_FLOAT_EQ(y0, 1.0f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    keys[SDL_SCANCODE_D] = 1;  // right on the keyboard too: limited to 1
    keys[SDL_SCANCODE_A] = 1;  // and left: the keys cancel
    update_device_state();
    // With D and A adding up to 0, only the pad's 0.99997 is left. Once A is released, D's 1.0
    // comes on top and the sum is cut to exactly 1, hence the stricter comparison further down.
    EXPECT_NEAR(std::get<1>(read()), 1.0f, 1e-4);
    keys[SDL_SCANCODE_A] = 0;
    update_device_state();
    EXPECT_FLOAT_EQ(std::get<1>(read()), 1.0f);

    // A menu capturing input: a released controller whatever is held.
    rec.captured = true;
    // W, D and the pad's full push are still held and no refresh comes in between, so the zeros
    // show that get_n64_input honours the capture at the moment of the read.
    EXPECT_EQ(read(), std::tuple(uint16_t(0), 0.0f, 0.0f));
}

// The store is emptied after SetUp has filled it, so the held Space, which gives 0x8000 through
// the default bindings, has no profile to go through. The outputs start at 1 to show that they are
// written and not just left alone.
TEST_F(Devices, NoProfilesReadReleased) {
    clear_profile_store();
    set_single_player(true);
    keys[SDL_SCANCODE_SPACE] = 1;
    update_device_state();
    uint16_t buttons = 1;
    float x = 1, y = 1;
    get_n64_input(0, &buttons, &x, &y);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// toggles counts window mode switches, and seen tells whether the event also reaches the UI's
// queue. Alt+Return switches and is swallowed, F11 switches and is passed on too, and Return alone
// is only passed on.
TEST_F(Devices, WindowModeKeysAndRepeats) {
    struct Case {
        SDL_Event event;
        bool captured;
        int toggles;
        bool seen;
    };
    const Case cases[] = {
        {key_event(SDL_SCANCODE_RETURN, KMOD_RALT), false, 1, false},
        {key_event(SDL_SCANCODE_RETURN, KMOD_LALT), true, 1, false},
        {key_event(SDL_SCANCODE_F11), false, 1, true},
        {key_event(SDL_SCANCODE_F11, 0, true), false, 0, false},  // a repeat, no menu: dropped
        {key_event(SDL_SCANCODE_F11, 0, true), true, 1, true},    // a repeat while a menu captures
        {key_event(SDL_SCANCODE_RETURN), false, 0, true},
    };
    for (const Case& c : cases) {
        // This resets the counters and the settings together, so captured has to be set after it.
        // The hooks refer to rec itself and keep working across the assignment.
        rec = {};
        rec.captured = c.captured;
        poll({c.event});
        EXPECT_EQ(rec.toggles, c.toggles) << c.event.key.keysym.scancode << " mod " << c.event.key.keysym.mod;
        EXPECT_EQ(rec.queued.size(), c.seen ? 1u : 0u) << c.event.key.keysym.scancode;
    }
}

// Presses, motion and text that come while a modal dialog is open are
// dropped, also those that SDL takes in only after it closed because the
// dialog held the pump; releases and window events pass, and what comes
// after the pump caught up is handled again.
TEST_F(Devices, InputThatCameDuringAModalDialogIsDropped) {
    // SDL_PushEvent fills in the timestamp, so the moment of the push decides whether an event
    // belongs to a dialog.
    auto event = [](uint32_t type) {
        SDL_Event e{};
        e.type = type;
        return e;
    };
    SDL_Event release = key_event(SDL_SCANCODE_RETURN);
    release.type = SDL_KEYUP;
    SDL_Event shown = event(SDL_WINDOWEVENT);
    shown.window.event = SDL_WINDOWEVENT_EXPOSED;
    const std::initializer_list<SDL_Event> during = {
        key_event(SDL_SCANCODE_F11),       key_event(SDL_SCANCODE_RETURN), release, event(SDL_TEXTINPUT),
        event(SDL_MOUSEMOTION),            event(SDL_MOUSEBUTTONDOWN),     event(SDL_MOUSEWHEEL),
        event(SDL_MOUSEBUTTONUP),          shown};
    // These are the three of the nine that pass, in the order they were pushed. A swallowed
    // release would leave the UI with a press that never ends.
    const std::vector<uint32_t> passed = {SDL_KEYUP, SDL_MOUSEBUTTONUP, SDL_WINDOWEVENT};
    // SDL stamps events in milliseconds: a later one is a millisecond on.
    auto next_tick = [] {
        const uint32_t now = SDL_GetTicks();
        while (SDL_GetTicks() == now) SDL_Delay(1);
    };

    // Polled while the dialog is open.
    note_modal_dialog(true);
    poll(during);
    EXPECT_EQ(rec.toggles, 0);
    EXPECT_EQ(rec.queued_types(), passed);

    // Held until it closed: a nested box opens and closes inside it first.
    rec = {};
    // The dialog of the first part is still open, so the nesting goes 1, 2, 1 and the events are
    // pushed at 1, still inside the outer dialog. If the inner close were taken for the end, they
    // would pass as later input.
    note_modal_dialog(true);
    note_modal_dialog(false);
    for (SDL_Event e : during) SDL_PushEvent(&e);
    note_modal_dialog(false);
    zrvinput::poll_events();
    EXPECT_EQ(rec.toggles, 0);
    EXPECT_EQ(rec.queued_types(), passed);

    // Afterwards everything is handled; a close with none open changes
    // nothing.
    next_tick();
    rec = {};
    // If an unmatched close were counted as -1, the next dialog to open would only bring the count
    // back to 0 and go unnoticed.
    note_modal_dialog(false);
    poll({key_event(SDL_SCANCODE_F11), key_event(SDL_SCANCODE_RETURN), event(SDL_MOUSEBUTTONDOWN)});
    EXPECT_EQ(rec.toggles, 1);
    EXPECT_EQ(rec.queued_types(), (std::vector<uint32_t>{SDL_KEYDOWN, SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN}));

    // Input from before a dialog opened but polled only while it is open is
    // handled.
    rec = {};
    // The press is stamped before the dialog opens but polled after, so this shows that the time
    // of the input decides and not the time of the poll.
    SDL_Event before = key_event(SDL_SCANCODE_RETURN);
    SDL_PushEvent(&before);
    next_tick();
    note_modal_dialog(true);
    zrvinput::poll_events();
    note_modal_dialog(false);
    EXPECT_EQ(rec.queued_types(), std::vector<uint32_t>{SDL_KEYDOWN});
}

// handle_event is called directly so that its result can be checked. With a game started, a quit
// becomes a prompt with mouse mode switched on, and the exit flag stays clear.
TEST_F(Devices, QuitDuringAGameOpensThePrompt) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    zrv::start_game("test", "");
    EXPECT_FALSE(handle_event(quit));
    EXPECT_EQ(rec.quit_prompts, 1);
    EXPECT_EQ(rec.mouse_mode, 1);
    EXPECT_FALSE(zrv::exit_requested());
}

// A quit before any game sets the runtime's exit flag for good.
TEST_F(Devices, QuitBeforeAGameEndsTheProgramAndThePump) {
    // An exit flag that stays set would stop the pump for the tests that follow in this process,
    // so the body is handed to in_own_process.
    zrvtest::in_own_process([this] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        poll({quit});
        EXPECT_TRUE(zrv::exit_requested());
        EXPECT_EQ(rec.quit_prompts, 0);
        // From now on a poll takes one event, drops it and stops.
        rec.queued.clear();
        poll({key_event(SDL_SCANCODE_X), key_event(SDL_SCANCODE_Y)});
        EXPECT_TRUE(rec.queued.empty());
        // X was taken and dropped, so Y must still be in SDL's queue. SDL_PeepEvents fetches it
        // without running the layer's pump.
        SDL_Event left;
        EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 1);
        EXPECT_EQ(left.key.keysym.scancode, SDL_SCANCODE_Y);
    });
}

TEST_F(Devices, DroppedFilesReachTheUiAsOneList) {
    auto drop = [](uint32_t type, const char* file) {
        SDL_Event e{};
        e.type = type;
        // SDL expects the receiver of a drop event to release the name with SDL_free, so the copy
        // has to come from SDL's own allocator.
        e.drop.file = file != nullptr ? SDL_strdup(file) : nullptr;
        return e;
    };
    poll({drop(SDL_DROPBEGIN, nullptr), drop(SDL_DROPFILE, "/tmp/a.zrm"), drop(SDL_DROPFILE, "/tmp/b c.dlz"),
          drop(SDL_DROPFILE, "/tmp/\xc3\xa9.zip"), drop(SDL_DROPCOMPLETE, nullptr)});
    // A second group shows that the list starts empty again: it holds d.zrm alone. The files are
    // handed over once for each group, not once for each file.
    poll({drop(SDL_DROPBEGIN, nullptr), drop(SDL_DROPFILE, "/tmp/d.zrm"), drop(SDL_DROPCOMPLETE, nullptr)});
    ASSERT_EQ(rec.drops.size(), 2u);
    EXPECT_EQ(rec.drops[0], (std::vector<std::filesystem::path>{"/tmp/a.zrm", "/tmp/b c.dlz", "/tmp/\xc3\xa9.zip"}));
    EXPECT_EQ(rec.drops[1], (std::vector<std::filesystem::path>{"/tmp/d.zrm"}));
}

TEST_F(Devices, ModMenuIsRefreshedOnceAfterTheGameStarts) {
    poll({});
    EXPECT_EQ(rec.mod_menu_updates, 0);
    zrv::start_game("test", "");
    poll({});
    poll({});
    EXPECT_EQ(rec.mod_menu_updates, 1);
}

TEST_F(Devices, AssignmentKeyThenButtonAndTheModalClosesOnTheNextEvent) {
    VirtualPad pad;
    pad.attach(3, 4);
    poll({});
    set_single_player(false);
    int64_t now = 1000;
    // The clock reads the local variable, so the test sets the time by assigning to now.
    set_assignment_clock([&now] { return now; });
    start_player_assignment();
    EXPECT_TRUE(is_assignment_waiting());
    rec.queued.clear();
    poll({key_event(SDL_SCANCODE_UP), key_event(SDL_SCANCODE_LEFT)});
    // The arrow keys neither take a slot nor reach the menus. The true asks for the assignment
    // still in progress, before it is committed.
    EXPECT_EQ(get_player_status(0, true), no_player_device);
    EXPECT_TRUE(rec.queued.empty());  // the menus see nothing while waiting
    poll({key_event(SDL_SCANCODE_K)});
    EXPECT_FALSE(is_assignment_waiting());
    EXPECT_TRUE(is_current_assignment_slot(1));
    now = 5000;
    // The pad takes slot 1 at 5000. No open controller has the instance ID 12345, so the second
    // press fills no slot.
    poll({button_event(pad.id, SDL_CONTROLLER_BUTTON_X), button_event(12345, SDL_CONTROLLER_BUTTON_X)});
    now = 9000;
    poll({key_event(SDL_SCANCODE_J)});  // the keyboard again: only its time
    EXPECT_EQ(get_player_status(0, true), InputDevice::Keyboard);
    EXPECT_EQ(get_player_status(1, true), InputDevice::Controller);
    EXPECT_EQ(get_player_status(2, true), no_player_device);
    // J at 9000 renewed the keyboard's time, so player 0 gives 9000 - 9000 = 0, while player 1
    // gives 9000 - 5000 = 4000. An index out of range gives 0.
    EXPECT_EQ(get_time_since_assignment(0), 0);
    EXPECT_EQ(get_time_since_assignment(1), 4000);
    EXPECT_EQ(get_time_since_assignment(200), 0);

    commit_player_assignment();
    EXPECT_EQ(rec.modal_closes, 0);  // not at the click
    EXPECT_EQ(get_committed_count(), 2u);
    EXPECT_EQ(get_player_slot(1, false).controller, get_controller_from_instance_id(pad.id));
    // The keyboard player gets a profile found by a key for its slot, and the controller player
    // gets the one belonging to the pad.
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Keyboard), find_profile_by_key("keyboard_mp_player_0"));
    EXPECT_EQ(get_player_profile_index(1, InputDevice::Controller),
              get_controller_profile_index(get_controller_from_instance_id(pad.id)));
    // The commit only stores the players. The next key event closes the modal and asks for the
    // controls update, and the one after it must not do so again.
    poll({key_event(SDL_SCANCODE_K)});
    EXPECT_EQ(rec.modal_closes, 1);
    EXPECT_EQ(rec.controls_updates, 1);
    poll({key_event(SDL_SCANCODE_K)});
    EXPECT_EQ(rec.modal_closes, 1);

    // Escape stops a running assignment without closing the modal.
    start_player_assignment();
    poll({key_event(SDL_SCANCODE_ESCAPE)});
    EXPECT_FALSE(is_assigning());
    poll({key_event(SDL_SCANCODE_K)});
    EXPECT_EQ(rec.modal_closes, 1);
    // Out of range players.
    EXPECT_EQ(get_player_slot(-1, false).controller, nullptr);
    EXPECT_EQ(get_player_slot(128, false).controller, nullptr);
    EXPECT_FALSE(is_player_assigned(128, false));
}

TEST_F(Devices, MultiplayerReadsEachPlayersOwnController) {
    VirtualPad a, b;
    a.attach(5, 5);
    b.attach(6, 6);
    poll({});
    set_single_player(false);
    set_player_count(1, 2);
    EXPECT_EQ(get_player_count(), 2u);
    start_player_assignment();
    // b presses first and becomes player 0, and a becomes player 1, the reverse of the order they
    // were attached in. These events only pick the players and leave the pads' own buttons up.
    poll({button_event(b.id, SDL_CONTROLLER_BUTTON_A), button_event(a.id, SDL_CONTROLLER_BUTTON_A)});
    commit_player_assignment();
    a.button(SDL_CONTROLLER_BUTTON_A, true);
    update_device_state();
    EXPECT_FALSE(read_controller_button(0, SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(read_controller_button(1, SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(read_controller_button(2, SDL_CONTROLLER_BUTTON_A));
    uint16_t buttons = 0;
    float x, y;
    get_n64_input(1, &buttons, &x, &y);
    EXPECT_EQ(buttons, 0x8000);
    get_n64_input(0, &buttons, &x, &y);
    EXPECT_EQ(buttons, 0);
    set_single_player(true);
    EXPECT_EQ(get_player_count(), 1u);
    EXPECT_TRUE(read_controller_button(0, SDL_CONTROLLER_BUTTON_A));

    // Player 1's pad unplugged and plugged in again reads idle until players
    // are assigned again.
    set_single_player(false);
    a.detach();
    poll({});
    // The new pad has the same vendor and product but a new instance ID, so the slot of the old
    // pad does not pick it up by model.
    VirtualPad again;
    again.attach(5, 5);
    poll({});
    again.button(SDL_CONTROLLER_BUTTON_A, true);
    update_device_state();
    EXPECT_FALSE(read_controller_button(1, SDL_CONTROLLER_BUTTON_A));
    start_player_assignment();
    poll({button_event(again.id, SDL_CONTROLLER_BUTTON_A)});
    commit_player_assignment();
    // Only this pad pressed in the new assignment, so it is now player 0 and no longer player 1.
    EXPECT_TRUE(read_controller_button(0, SDL_CONTROLLER_BUTTON_A));
}

}  // namespace
