#pragma once
// Which device plays which player: the running assignment and the committed
// one. The event step that feeds the running assignment lives with the
// device handling.
#include <SDL.h>

#include <array>
#include <cstdint>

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

void start_player_assignment();
void stop_player_assignment();
void cancel_player_assignment();
void commit_player_assignment();
bool is_assigning();
uint64_t get_committed_count();
// The keyboard joins as the next player (nothing when the table is full).
void assign_keyboard_player();
// No range test: callers keep to 0-127.
PlayerAssignment get_player_slot(int player, bool in_progress);

}  // namespace zrvinput
