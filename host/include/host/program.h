#pragma once
// The program's entry: command line, folders, the game's registration, the
// runtime's start parameters and the run.
#include <filesystem>
#include <string>

#include "zrv/game.h"
#include "zrv/rsp.h"

namespace host {

// What the program registers for its game, besides the host's own
// callbacks (the initialisation callback is always on_game_init).
struct GameRegistration {
    zrv::GameEntry entry;
    // The supported image's SHA-1 (40 lower-case hex digits) for the
    // wrong-game message; empty when not known.
    std::string sha1;
    // False when the build carries no ROM hash: no image can then match,
    // which --import and --rom say plainly.
    bool rom_hash_known = true;
    // The game's code sections, registered after the game itself.
    void (*register_sections)() = nullptr;
    // The game's translated audio microcode; null keeps the host's trap.
    zrv::rsp::RspUcodeFunc* audio_microcode = nullptr;
};

// Steel Fist Saga, with the digests given when the program was configured.
GameRegistration steel_fist_saga();

// main's body for a game; returns the exit status.
int program_main(int argc, char** argv, const GameRegistration& game);

// A path from the command line or a switch, taken relative to the folder
// the program was started in (the working folder moves to the program's).
std::filesystem::path resolve_user_path(const std::filesystem::path& path);

}  // namespace host
