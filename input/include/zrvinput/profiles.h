#pragma once
// The binding store: profiles of bindings, the profile of each controller
// model, and the profiles each player uses. Profiles and controller records
// are addressed by index; lookups that find nothing return -1.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zrvinput/game_input.h"

namespace zrvinput {

// Players whose profile slots the store keeps.
constexpr int max_players = 128;

struct InputProfile {
    std::string key;
    std::string name;
    InputDevice device = InputDevice::Controller;
    std::array<std::array<InputField, 2>, num_game_inputs> mappings{};
    bool custom = false;
};

// A controller model (plus its serial). hash covers vendor, product, version
// and crc16 only; 0 means no controller.
struct ControllerIdentity {
    uint64_t hash = 0;
    std::string serial;
    uint32_t vendor = 0;
    uint32_t product = 0;
    uint32_t version = 0;
    uint32_t crc16 = 0;
};

struct KnownController {
    ControllerIdentity identity;
    int32_t profile = -1;
};

// Profiles. Indices outside the store throw std::out_of_range.
int add_profile(const std::string& key, const std::string& name, InputDevice device, bool custom);
int find_profile_by_key(const std::string& key);
int get_profile_count();
InputProfile get_profile(int profile);
// Copies, so that a reader never holds a reference into the store after its
// lock is released.
std::string get_profile_name(int profile);
InputDevice get_profile_device(int profile);
bool is_profile_custom(int profile);
std::vector<int> get_custom_profiles(InputDevice device);
void create_builtin_profiles();

// Bindings. An input above 23 throws std::out_of_range; a slot above 1 reads
// an empty binding and drops writes.
InputField get_input_binding(int profile, GameInput input, int slot);
void set_input_binding(int profile, GameInput input, int slot, InputField binding);
void clear_input_bindings(int profile, GameInput input);
void clear_profile_buttons(int profile);
void reset_input_binding(int profile, InputDevice device, GameInput input);
void reset_profile_bindings(int profile, InputDevice device);
void apply_default_bindings(int profile, InputDevice device);

// Players. A player outside 0-127 reads -1 and is not written; so is a
// profile index that isn't in the store.
int get_player_profile_index(int player, InputDevice device);
void set_player_profile_index(int player, int profile, InputDevice device);
int get_sp_controller_profile_index();
int get_sp_keyboard_profile_index();
std::string make_mp_keyboard_profile_key(int player);
std::string make_mp_keyboard_profile_name(int player);
int find_mp_keyboard_profile(int player);
int get_or_create_mp_keyboard_profile(int player);

// Controllers.
uint64_t hash_controller_identity(const ControllerIdentity& identity);
ControllerIdentity get_controller_identity(SDL_GameController* controller);
std::string make_controller_profile_key(const ControllerIdentity& identity);
int get_or_create_controller_profile(const ControllerIdentity& identity);
// -1 (and no change) for a profile index that isn't in the store.
int set_controller_profile(const ControllerIdentity& identity, int profile);
int find_controller_index(const ControllerIdentity& identity);
int get_controller_count();
KnownController get_known_controller(int index);
int get_controller_profile_index_at(int index);
int get_controller_profile_index(SDL_GameController* controller);

// Empties the store (profiles, controller records, player slots); for tools
// and tests that load more than one controls file in a process.
void clear_profile_store();

}  // namespace zrvinput
