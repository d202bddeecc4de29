#include "zrvinput/players.h"

#include <chrono>
#include <mutex>

namespace zrvinput {
namespace {

struct AssignmentState {
    bool assigning = false;
    bool close_modal_pending = false;
    PlayerAssignmentTable committed;
    PlayerAssignmentTable in_progress;
};

// Readers on other threads must never see a half-copied table.
AssignmentState state;
std::mutex state_mutex;

const auto clock_start = std::chrono::steady_clock::now();

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - clock_start)
        .count();
}

}  // namespace

void start_player_assignment() {
    std::lock_guard lock(state_mutex);
    state.assigning = true;
    state.in_progress = {};
}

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
            set_player_profile_index(player, get_or_create_mp_keyboard_profile(player), InputDevice::Keyboard);
        }
    }
}

bool is_assigning() {
    std::lock_guard lock(state_mutex);
    return state.assigning;
}

uint64_t get_committed_count() {
    std::lock_guard lock(state_mutex);
    return state.committed.count;
}

void assign_keyboard_player() {
    std::lock_guard lock(state_mutex);
    PlayerAssignmentTable& t = state.in_progress;
    if (t.count < t.slots.size()) {
        t.slots[t.count++] = {nullptr, true, now_ns()};
    }
}

PlayerAssignment get_player_slot(int player, bool in_progress) {
    std::lock_guard lock(state_mutex);
    return (in_progress ? state.in_progress : state.committed).slots[player];
}

}  // namespace zrvinput
