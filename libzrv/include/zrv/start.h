#pragma once
// The runtime's start: the start-parameters record the host fills, the
// start itself (which keeps the main thread until the program ends), the
// game entry thread's work, and the runtime's own command-line options.
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "guestos/guestos.h"
#include "guestos/message_queue.h"
#include "zrv/context.h"
#include "zrv/game.h"
#include "guestmem/guest_memory.h"
#include "zrv/rsp.h"
#include "zrv/runtime.h"

namespace zrv {

struct Configuration {
    int argc = 0;
    const char* const* argv = nullptr;
    Version project_version;
    guestos::renderer::WindowHandle window_handle;
    rsp::callbacks_t rsp;
    guestos::renderer::RendererCallbacks renderer;
    guestos::audio_callbacks_t audio;
    guestos::input::callbacks_t input;
    guestos::gfx_callbacks_t gfx;
    guestos::events::callbacks_t events;
    guestos::error_handling::callbacks_t error_handling;
    guestos::threads::callbacks_t threads;
    guestos::MessageQueueControl message_queue_control;
    // No launcher to go back to: a game start whose mods fail to load ends
    // the run, and start() throws its message as a StartError in place of
    // showing it.
    bool end_on_failed_start = false;
};

// Code copied from ROM offset 0x1000 to the entry address at game start.
inline constexpr uint32_t kEntryCodeSize = 0x100000u;

// A start that can't go on, before any thread of the runtime runs, or a
// game start that ended the run (end_on_failed_start); what() says why,
// for the user.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Called once on the main thread; returns when the program is to end (or at
// once when guest memory can't be had). A "mods" or "mod_config" folder that
// can't be made leaves it as a std::filesystem::filesystem_error naming it;
// mods that can't all be opened for a passing cause (out of open files or
// memory) leave it as a StartError, with nothing of theirs written; so do
// mods that fail to load with end_on_failed_start, once the run has ended.
void start(const Configuration& config);

// The saves the program's end hands on, once however it ends: the mods'
// changes of the last second, then the settings saves still waiting for
// another program's lock (to their journals and the journal helper), then
// those whose write failed and that no later save made good. The runtime's
// end calls it; so does every exit, a return from main, std::exit and
// std::quick_exit, once finish_saves_at_exit has run.
void finish_saves();
// For the program's start, before its first save: from here every exit
// passes through finish_saves.
void finish_saves_at_exit();

// One round of the game entry thread: waits for a game start, then boots
// and runs the game. True when the thread is done.
bool run_game(uint8_t* rdram, zrv_context* ctx);

// Boots guest memory for a game: code from ROM offset 0x1000 at the entry
// address, the patch data, the register context and the boot words. The
// ROM must be loaded.
void init_guest_memory(uint8_t* rdram, zrv_context* ctx, const GameEntry& game);

// The runtime's options "--game <short id>" and "--game-mode <mode id>";
// may start a game. Messages go to stderr.
void read_runtime_options(int argc, const char* const* argv);

// "\"<short id>\" (<name>)[ (No ROM)]" per registered game.
void print_game_list(std::FILE* out);

}  // namespace zrv
