#pragma once
// Which device plays which player: single-player mode, the running
// assignment and the committed one.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>

#include "zrvinput/profiles.h"

namespace zrvinput {

struct PlayerAssignment {
    SDL_GameController* controller = nullptr;
    bool keyboard = false;
    int64_t assignment_time = 0;  // ns since start, last press
};

struct PlayerAssignmentTable {
    std::array<PlayerAssignment, max_players> slots{};
    uint64_t count = 0;
};

// A player's device kind in a table: Controller, Keyboard, or this for none.
constexpr InputDevice no_player_device = static_cast<InputDevice>(2);

bool is_single_player();
// Leaving single-player mode first gives pending controller models their
// profiles.
void set_single_player(bool on);
void set_player_count(uint64_t required, uint64_t count);
// 1 in single-player mode.
uint64_t get_player_count();
uint64_t get_committed_count();
void refresh_controller_profiles();

void start_player_assignment();
void stop_player_assignment();
void cancel_player_assignment();
void commit_player_assignment();
// The assignment step of the event filter, after the filter's own handling.
void handle_assignment_event(const SDL_Event& event);
bool is_assigning();
bool all_players_assigned();
bool all_players_committed();
bool is_assignment_waiting();
bool is_current_assignment_slot(int player);
bool any_keyboard_assigned();

// A copy of the slot; a player outside 0-127 reads an empty slot.
PlayerAssignment get_player_slot(int player, bool in_progress);
InputDevice get_player_status(int player, bool in_progress);
bool is_player_assigned(int player, bool in_progress);
// ns since the player's last press in the running assignment; 0 for none.
int64_t get_time_since_assignment(int player);
// The keyboard joins as the next player (nothing when the table is full).
void assign_keyboard_player();

// The assignment clock, ns since the runtime's start unless replaced (tests).
void set_assignment_clock(std::function<int64_t()> clock);

}  // namespace zrvinput
