#include "zrv/runtime.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>

#include "guestos/runtime_callbacks.h"
#include "zrv/context.h"
#include "zrv/game.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"

namespace zrv {
namespace {

std::filesystem::path g_app_folder;
Version g_project_version;
std::atomic<uint32_t> g_game_start_state{uint32_t(GameStartState::Waiting)};
std::atomic<bool> g_exit{false};

std::mutex g_current_game_mutex;
std::optional<std::string> g_current_game;
std::string g_current_game_mode;

// A decimal number of at most 65535 filling [begin, end) exactly.
bool parse_part(const char* begin, const char* end, int& out) {
    if (begin == end || *begin < '0' || *begin > '9') {
        return false;
    }
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || value > 0xFFFF) {
        return false;
    }
    out = int(value);
    return true;
}

}  // namespace

bool Version::from_string(const std::string& text, Version& out) {
    size_t dot1 = text.find('.');
    if (dot1 == std::string::npos) return false;
    size_t dot2 = text.find('.', dot1 + 1);
    if (dot2 == std::string::npos) return false;
    const char* s = text.data();
    Version v;
    if (!parse_part(s, s + dot1, v.major) || !parse_part(s + dot1 + 1, s + dot2, v.minor)) {
        return false;
    }
    size_t patch_end = dot2 + 1;
    while (patch_end < text.size() && text[patch_end] >= '0' && text[patch_end] <= '9') {
        ++patch_end;
    }
    if (!parse_part(s + dot2 + 1, s + patch_end, v.patch)) {
        return false;
    }
    if (patch_end < text.size()) {
        if (text[patch_end] != '+' && text[patch_end] != '-') {
            return false;
        }
        v.suffix = text.substr(patch_end);
    }
    out = v;
    return true;
}

std::string Version::to_string() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + suffix;
}

void set_project_version(const Version& version) {
    g_project_version = version;
}

Version get_project_version() {
    return g_project_version;
}

void set_app_folder_path(const std::filesystem::path& path) {
    g_app_folder = path;
}

std::filesystem::path get_app_folder_path() {
    return g_app_folder;
}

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
    g_game_start_state.store(uint32_t(GameStartState::Started));
    g_game_start_state.notify_all();
    mods::set_latest_game_mode_id(game_mode_id);
}

void quit() {
    g_exit.store(true);
    uint32_t expected = uint32_t(GameStartState::Waiting);
    g_game_start_state.compare_exchange_strong(expected, uint32_t(GameStartState::Quitting));
    g_game_start_state.notify_all();
    std::lock_guard lock(g_current_game_mutex);
    g_current_game.reset();
}

void abandon_game_start() {
    g_game_start_state.exchange(uint32_t(GameStartState::Waiting));
    g_game_start_state.notify_all();
}

bool is_game_started() {
    return game_start_state() != GameStartState::Waiting;
}

void run_guest_function(uint8_t* rdram, uint64_t guest_address, uint64_t stack_pointer, uint64_t argument) {
    std::optional<std::string> id;
    {
        std::lock_guard lock(g_current_game_mutex);
        id = g_current_game;
    }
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
