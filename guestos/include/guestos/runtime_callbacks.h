#pragma once
// What the OS layer needs of the runtime core above it: running a guest
// thread's entry function, the exit flag and whether a game has started.
// The runtime's start sets them before any thread of the layer exists.
#include <cstdint>

namespace guestos {

struct runtime_callbacks_t {
    using run_entry_t = void(uint8_t* rdram, uint64_t entry, uint64_t stack_pointer, uint64_t argument);
    using flag_t = bool();
    run_entry_t* run_thread_entry = nullptr;  // the body of every guest thread
    flag_t* exit_requested = nullptr;         // unset: never
    flag_t* game_started = nullptr;           // unset: no game runs
};

void set_runtime_callbacks(const runtime_callbacks_t& callbacks);

namespace detail {
bool runtime_exit_requested();
bool runtime_game_started();
void run_thread_entry(uint8_t* rdram, uint64_t entry, uint64_t stack_pointer, uint64_t argument);
}  // namespace detail

}  // namespace guestos
