#pragma once
// The runtime's start, game start and shutdown.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zrv {

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string suffix;

    static bool from_string(const std::string& text, Version& out);
    std::string to_string() const;
};

// The program's version, from the start parameters.
void set_project_version(const Version& version);
Version get_project_version();

void set_app_folder_path(const std::filesystem::path& path);
std::filesystem::path get_app_folder_path();

enum class GameStartState : uint32_t { Waiting = 0, Started = 1, Quitting = 2 };

GameStartState game_start_state();
// Blocks while the state is Waiting; returns the state then seen.
GameStartState wait_for_game_start();
bool exit_requested();
// Blocks until quit has set the exit flag.
void wait_for_exit();

// The current game's id and mode; the id is empty when no game is current.
std::string current_game_id();
std::string current_game_mode_id();

// Starts the registered game with this id; an empty mode is the base game.
void start_game(const std::string& game_id, const std::string& game_mode_id);
void quit();
bool is_game_started();
// Back to Waiting after a start that could not go on (mod loading failed);
// to Quitting when a quit has come meanwhile.
void abandon_game_start();

// Runs the translated function at a guest address on a fresh context; the
// body of every guest thread. Needs a current game.
void run_guest_function(uint8_t* rdram, uint64_t guest_address, uint64_t stack_pointer, uint64_t argument);

// Gives the OS layer the runtime's part: guest threads run through
// run_guest_function, the exit flag and the game-start state. The start does
// it; tests that drive the OS layer without it call it themselves.
void connect_os_layer();

}  // namespace zrv
