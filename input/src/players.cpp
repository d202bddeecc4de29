/*
 * Runs the round in which players claim their devices, and keeps the tables that come of it.
 * Starting a round clears the in-progress table; key and button presses then append devices in the
 * order they arrive, and a slot's position is the player's number. Committing copies that table
 * over the committed one and picks each player's profile from it. Tables, counts and flags share
 * one mutex, and the helpers ending in _locked expect the caller to hold it.
 */
#include "zrvinput/players.h"

#include <algorithm>
#include <mutex>

#include "guestos/timers.h"
#include "input_internal.h"
#include "zrvinput/devices.h"

namespace zrvinput {
namespace {

constexpr int32_t scancode_escape = 41;

struct AssignmentState {
    bool single_player = false;
    bool assigning = false;
    uint64_t required_players = 1;
    uint64_t player_count = 4;
    // Stays as it is through a new round until the next commit, since starting one clears only
    // in_progress.
    PlayerAssignmentTable committed;
    PlayerAssignmentTable in_progress;
    // Set by commit and cancel; the next handle_assignment_event clears it and calls the UI hooks.
    bool close_modal_pending = false;
};

// The main, game and presentation threads share the state; the lock is
// taken for one operation and nothing else is locked or called under it, so
// no reader sees a half-copied table.
AssignmentState state;
std::mutex state_mutex;
std::function<int64_t()> clock_source;

// The clock may be a caller's function, so this is called before state_mutex is taken, not under
// it.
int64_t now_ns() {
    return clock_source ? clock_source() : int64_t(guestos::time_since_start().count());
}

bool valid_player(int player) {
    return player >= 0 && player < max_players;
}

// Returns a reference into state: the caller must hold the lock for as long as it uses the table.
const PlayerAssignmentTable& table_locked(bool in_progress) {
    return in_progress ? state.in_progress : state.committed;
}

bool any_keyboard_locked() {
    const auto& slots = state.in_progress.slots;
    return std::any_of(slots.begin(), slots.end(), [](const PlayerAssignment& s) { return s.keyboard; });
}

// Appends a slot without looking for an earlier keyboard, which key_joins does before it calls. A
// full table is left unchanged.
void assign_keyboard_locked(int64_t now) {
    PlayerAssignmentTable& t = state.in_progress;
    if (t.count < t.slots.size()) {
        t.slots[t.count++] = {nullptr, true, now};
    }
}

void key_joins(int32_t scancode) {
    if (scancode == scancode_escape) {
        // Called with the lock not yet taken, since stop_player_assignment takes the same mutex
        // and it is not recursive.
        stop_player_assignment();
        return;
    }
    // SDL numbers the arrow keys 79 to 82 (right, left, down, up), so this range covers all four;
    // they don't join a player.
    if (scancode >= SDL_SCANCODE_RIGHT && scancode <= SDL_SCANCODE_UP) {
        return;
    }
    const int64_t now = now_ns();
    std::lock_guard lock(state_mutex);
    // Asked again under this lock: the round may have ended since handle_assignment_event looked.
    if (!state.assigning) {
        return;
    }
    if (!any_keyboard_locked()) {
        assign_keyboard_locked(now);
        return;
    }
    // The keyboard already has a slot, so a further key only renews its time.
    for (PlayerAssignment& slot : state.in_progress.slots) {
        if (slot.keyboard) {
            slot.assignment_time = now;
        }
    }
}

// A controller gets one slot per round; pressing again renews assignment_time and leaves the order
// alone. Once the slots are full, a new controller is ignored.
void controller_joins(SDL_JoystickID instance_id) {
    SDL_GameController* controller = get_controller_from_instance_id(instance_id);
    if (controller == nullptr) {
        return;
    }
    const int64_t now = now_ns();
    std::lock_guard lock(state_mutex);
    if (!state.assigning) {
        return;
    }
    PlayerAssignmentTable& t = state.in_progress;
    for (PlayerAssignment& slot : t.slots) {
        if (slot.controller == controller) {
            slot.assignment_time = now;
            return;
        }
    }
    if (t.count < t.slots.size()) {
        t.slots[t.count++] = {controller, false, now};
    }
}

}  // namespace

bool is_single_player() {
    std::lock_guard lock(state_mutex);
    return state.single_player;
}

void set_single_player(bool on) {
    // Leaving single player first gives the pending controllers their profiles. This stands before
    // the lock because is_single_player takes it too.
    if (!on && is_single_player()) {
        refresh_controller_profiles();
    }
    std::lock_guard lock(state_mutex);
    state.single_player = on;
}

void set_player_count(uint64_t required, uint64_t count) {
    std::lock_guard lock(state_mutex);
    state.required_players = required;
    state.player_count = count;
}

uint64_t get_player_count() {
    std::lock_guard lock(state_mutex);
    return state.single_player ? 1 : state.player_count;
}

uint64_t get_committed_count() {
    std::lock_guard lock(state_mutex);
    return state.committed.count;
}

void refresh_controller_profiles() {
    for (const ControllerIdentity& identity : take_pending_identities()) {
        set_controller_profile(identity, get_or_create_controller_profile(identity));
    }
}

void start_player_assignment() {
    std::lock_guard lock(state_mutex);
    state.assigning = true;
    state.in_progress = {};
}

// Unlike cancel, doesn't ask for the modal to be closed. The in-progress table keeps its slots
// until the next start.
void stop_player_assignment() {
    std::lock_guard lock(state_mutex);
    state.assigning = false;
}

void cancel_player_assignment() {
    std::lock_guard lock(state_mutex);
    state.assigning = false;
    state.close_modal_pending = true;
}

void commit_player_assignment() {
    PlayerAssignmentTable table;
    {
        std::lock_guard lock(state_mutex);
        state.assigning = false;
        state.close_modal_pending = true;
        state.committed = state.in_progress;
        // The loop below works on this copy with the lock released. The profile store reads the
        // committed count while holding its own lock, so calling the store under state_mutex could
        // leave two threads waiting for each other.
        table = state.committed;
    }
    for (uint64_t i = 0; i < table.count; i++) {
        const PlayerAssignment& slot = table.slots[i];
        int player = static_cast<int>(i);
        if (slot.controller) {
            // A controller without a profile keeps the player's old one.
            int profile = get_controller_profile_index(slot.controller);
            if (profile >= 0) {
                set_player_profile_index(player, profile, InputDevice::Controller);
            }
        } else {
            // A slot below count without a controller is a keyboard's.
            set_player_profile_index(player, get_or_create_mp_keyboard_profile(player), InputDevice::Keyboard);
        }
    }
}

void handle_assignment_event(const SDL_Event& event) {
    bool close_modal = false;
    {
        // Reading and clearing the flag under one lock makes a commit or cancel close the modal
        // once. The event that finds it set is used up by that and joins nobody.
        std::lock_guard lock(state_mutex);
        close_modal = state.close_modal_pending;
        state.close_modal_pending = false;
    }
    if (close_modal) {
        ui::call(ui_hooks().close_assign_players_modal);
        ui::call(ui_hooks().request_controls_update);
        return;
    }
    if (!is_assigning()) {
        return;
    }
    if (event.type == SDL_KEYDOWN) {
        key_joins(event.key.keysym.scancode);
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        controller_joins(event.cbutton.which);
    }
}

bool is_assigning() {
    std::lock_guard lock(state_mutex);
    return state.assigning;
}

bool all_players_assigned() {
    std::lock_guard lock(state_mutex);
    return state.in_progress.count >= state.required_players;
}

bool all_players_committed() {
    std::lock_guard lock(state_mutex);
    return state.committed.count >= state.required_players;
}

bool is_assignment_waiting() {
    std::lock_guard lock(state_mutex);
    return state.assigning && state.in_progress.count < state.required_players;
}

// The current slot is the next free one: with two players joined, count is 2, so player 2 (the
// third) is current.
bool is_current_assignment_slot(int player) {
    std::lock_guard lock(state_mutex);
    return state.assigning && player >= 0 && uint64_t(player) == state.in_progress.count;
}

bool any_keyboard_assigned() {
    std::lock_guard lock(state_mutex);
    return any_keyboard_locked();
}

// Doesn't compare player with count, as get_player_status does: a slot nobody has taken comes back
// in its default state.
PlayerAssignment get_player_slot(int player, bool in_progress) {
    if (!valid_player(player)) {
        return {};
    }
    std::lock_guard lock(state_mutex);
    return table_locked(in_progress).slots[player];
}

InputDevice get_player_status(int player, bool in_progress) {
    if (!valid_player(player)) {
        return no_player_device;
    }
    std::lock_guard lock(state_mutex);
    const PlayerAssignmentTable& t = table_locked(in_progress);
    if (uint64_t(player) >= t.count) {
        return no_player_device;
    }
    const PlayerAssignment& slot = t.slots[player];
    if (slot.controller != nullptr) {
        return InputDevice::Controller;
    }
    return slot.keyboard ? InputDevice::Keyboard : no_player_device;
}

bool is_player_assigned(int player, bool in_progress) {
    if (!valid_player(player)) {
        return false;
    }
    std::lock_guard lock(state_mutex);
    return uint64_t(player) < table_locked(in_progress).count;
}

int64_t get_time_since_assignment(int player) {
    if (!valid_player(player)) {
        return 0;
    }
    const int64_t now = now_ns();
    std::lock_guard lock(state_mutex);
    if (uint64_t(player) >= state.in_progress.count) {
        return 0;
    }
    return now - state.in_progress.slots[player].assignment_time;
}

void assign_keyboard_player() {
    const int64_t now = now_ns();
    std::lock_guard lock(state_mutex);
    assign_keyboard_locked(now);
}

void set_assignment_clock(std::function<int64_t()> clock) {
    clock_source = std::move(clock);
}

// Goes back to the initial counts (1 required, 4 players) and to the default clock as well.
void reset_player_state() {
    std::lock_guard lock(state_mutex);
    state = {};
    clock_source = {};
}

}  // namespace zrvinput
