#include "zrvinput/rumble.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "input_internal.h"
#include "zrvinput/players.h"

namespace zrvinput {
namespace {

constexpr float rise_step = 0.17f;
constexpr float decay_factor = 0.92f;
constexpr float decay_step = 0.01f;
constexpr Uint32 rumble_duration_ms = 1000000;

// Requests come from the game's rumble callback; the levels are stepped by
// update_rumble (one caller at a time).
std::array<std::atomic<bool>, max_players> requests{};
std::array<float, max_players> levels{};
std::mutex levels_mutex;

// Asks each controller once; one that refuses is left alone while its entry
// lives. A controller without an entry was unplugged after the list was
// taken: it is skipped, not given a new empty entry.
void rumble_controllers(const std::vector<SDL_GameController*>& controllers, Uint16 speed) {
    ControllerTable& c = opened_controllers();
    std::lock_guard lock(c.mutex);
    for (SDL_GameController* controller : controllers) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        auto entry = c.table.find(SDL_JoystickInstanceID(joystick));
        if (entry == c.table.end()) {
            continue;
        }
        if (!entry->second.rumble_refused && SDL_JoystickRumble(joystick, 0, speed, rumble_duration_ms) != 0) {
            entry->second.rumble_refused = true;
        }
    }
}

}  // namespace

void set_rumble(int player, bool on) {
    if (player >= 0 && player < max_players) {
        requests[size_t(player)].store(on, std::memory_order_relaxed);
    }
}

void update_rumble() {
    const UiHooks& hooks = ui_hooks();
    if (!ui::flag(hooks.has_rumble_strength_option)) {
        return;
    }
    const double strength = hooks.get_rumble_strength ? hooks.get_rumble_strength() : 25.0;
    const bool single = is_single_player();
    const uint64_t handled = single ? 1 : std::min<uint64_t>(get_committed_count(), max_players);
    std::lock_guard lock(levels_mutex);
    for (uint64_t p = 0; p < handled; p++) {
        float& level = levels[p];
        if (requests[p].load(std::memory_order_relaxed)) {
            level = std::min(level + rise_step, 1.0f);
        } else {
            level = std::max(level * decay_factor - decay_step, 0.0f);
        }
        const double l = level;
        const double shaped = 3.0 * l * l - 2.0 * l * l * l;
        const auto speed = Uint16(uint64_t(int64_t(strength * 65535.0 / 100.0 * shaped)) & 0xFFFF);
        std::vector<SDL_GameController*> controllers;
        if (single) {
            ControllerTable& c = opened_controllers();
            std::lock_guard table_lock(c.mutex);
            controllers = c.list;
        } else if (SDL_GameController* mine = get_player_slot(int(p), false).controller) {
            controllers.push_back(mine);
        }
        rumble_controllers(controllers, speed);
    }
}

void reset_rumble_state() {
    std::lock_guard lock(levels_mutex);
    for (auto& request : requests) {
        request.store(false, std::memory_order_relaxed);
    }
    levels.fill(0.0f);
}

}  // namespace zrvinput
