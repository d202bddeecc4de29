/*
 * Keeps the start state, the exit flag and the current game that the launcher side, the game entry
 * thread and the guest OS layer share. The start state leaves Waiting for Started or Quitting, and
 * an abandoned start puts it back; the exit flag is never cleared here. Both are atomics that
 * threads sleep on, while the game id and mode share one mutex.
 */
#include "zrv/runtime.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "guestos/runtime_callbacks.h"
#include "zrv/context.h"
#include "zrv/game.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"

namespace zrv {
namespace {

std::atomic<uint32_t> g_game_start_state{uint32_t(GameStartState::Waiting)};
std::atomic<bool> g_exit{false};

std::mutex g_current_game_mutex;
std::optional<std::string> g_current_game;
std::string g_current_game_mode;

}  // namespace

GameStartState game_start_state() {
    return GameStartState(g_game_start_state.load());
}

GameStartState wait_for_game_start() {
    g_game_start_state.wait(uint32_t(GameStartState::Waiting));
    return game_start_state();
}

bool exit_requested() {
    return g_exit.load();
}

std::string current_game_id() {
    std::lock_guard lock(g_current_game_mutex);
    return g_current_game.value_or("");
}

std::string current_game_mode_id() {
    std::lock_guard lock(g_current_game_mutex);
    return g_current_game_mode;
}

void start_game(const std::string& game_id, const std::string& game_mode_id) {
    std::lock_guard lock(g_current_game_mutex);
    g_current_game_mode = game_mode_id;
    g_current_game = game_id;
    // Stored after the id and mode, under the mutex: a thread woken by this blocks in
    // current_game_id() until both are set.
    g_game_start_state.store(uint32_t(GameStartState::Started));
    g_game_start_state.notify_all();
    mods::set_latest_game_mode_id(game_mode_id);
}

void wait_for_exit() {
    g_exit.wait(false);
}

void quit() {
    // Set before the state is tried: abandon_game_start() stores Waiting and then reads this flag,
    // so at least one side sees the other's write.
    g_exit.store(true);
    g_exit.notify_all();
    uint32_t expected = uint32_t(GameStartState::Waiting);
    // Changes Waiting alone, which releases wait_for_game_start(). Started stays as it is, so code
    // past that point has to ask exit_requested().
    g_game_start_state.compare_exchange_strong(expected, uint32_t(GameStartState::Quitting));
    g_game_start_state.notify_all();
    std::lock_guard lock(g_current_game_mutex);
    g_current_game.reset();
}

void abandon_game_start() {
    g_game_start_state.exchange(uint32_t(GameStartState::Waiting));
    // A quit that came while the start was under way found it Started and
    // left it so; the program is ending, so nothing is to wait for a start.
    // Read after the store: a quit that comes later finds Waiting itself.
    if (g_exit.load()) {
        uint32_t expected = uint32_t(GameStartState::Waiting);
        g_game_start_state.compare_exchange_strong(expected, uint32_t(GameStartState::Quitting));
    }
    g_game_start_state.notify_all();
}

bool is_game_started() {
    // Quitting counts as started here too.
    return game_start_state() != GameStartState::Waiting;
}

void run_guest_function(uint8_t* rdram, uint64_t guest_address, uint64_t stack_pointer, uint64_t argument) {
    std::optional<std::string> id;
    {
        // Copied out so that the mutex isn't held while guest code runs, which would block quit()
        // and the id getters.
        std::lock_guard lock(g_current_game_mutex);
        id = g_current_game;
    }
    // Throws std::bad_optional_access when no game is current, as after quit().
    const GameEntry* game = find_game(id.value());
    zrv_context ctx;
    init_context(&ctx);
    ctx.r29 = stack_pointer;
    ctx.r4 = argument;
    if (game != nullptr && game->thread_create_callback != nullptr) {
        game->thread_create_callback(rdram, &ctx);
    }
    zrv_func_t* func = get_function(int32_t(guest_address));
    func(rdram, &ctx);
}

void connect_os_layer() {
    guestos::runtime_callbacks_t callbacks;
    callbacks.run_thread_entry = run_guest_function;
    callbacks.exit_requested = exit_requested;
    callbacks.game_started = is_game_started;
    guestos::set_runtime_callbacks(callbacks);
}

}  // namespace zrv
