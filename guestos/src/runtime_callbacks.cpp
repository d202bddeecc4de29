/*
 * Connects the OS layer to the runtime through three function pointers, each stored and loaded
 * atomically. The two state queries answer false while their callback is null; a missing entry
 * callback is reported as an error.
 */
#include "guestos/runtime_callbacks.h"

#include <atomic>

#include "guestos/error_handling.h"

namespace guestos {
namespace {

// Read by every thread of the layer; set once before they exist.
std::atomic<runtime_callbacks_t::run_entry_t*> g_run_entry{nullptr};
std::atomic<runtime_callbacks_t::flag_t*> g_exit_requested{nullptr};
std::atomic<runtime_callbacks_t::flag_t*> g_game_started{nullptr};

}  // namespace

void set_runtime_callbacks(const runtime_callbacks_t& callbacks) {
    // Three separate stores, not one atomic update: a concurrent reader could see a mix of old and
    // new.
    g_run_entry.store(callbacks.run_thread_entry);
    g_exit_requested.store(callbacks.exit_requested);
    g_game_started.store(callbacks.game_started);
}

namespace detail {

bool runtime_exit_requested() {
    auto* f = g_exit_requested.load(std::memory_order_relaxed);
    return f != nullptr && f();
}

bool runtime_game_started() {
    auto* f = g_game_started.load(std::memory_order_relaxed);
    return f != nullptr && f();
}

void run_thread_entry(uint8_t* rdram, uint64_t entry, uint64_t stack_pointer, uint64_t argument) {
    auto* f = g_run_entry.load(std::memory_order_relaxed);
    if (f == nullptr) {
        error_handling::show_error_message("A guest thread started before the runtime set the OS layer up.");
        // guest_thread_func then carries on as if the guest entry had returned: it gives up the
        // turn and retires the thread.
        return;
    }
    f(rdram, entry, stack_pointer, argument);
}

}  // namespace detail
}  // namespace guestos
