/*
 * Keeps the input profiles, with two binding slots for each game input, and records which profile
 * belongs to which player and known controller. Profiles are referred to by their index in a deque
 * that only grows until the store is cleared; a string key finds the index again. Public functions
 * that touch the store take its lock, shared to read and exclusive to change, while the helpers
 * valid_profile, profile_at, controller_at and those ending in _locked expect it held. A
 * controller reaches its profile through the hash of its identity, which leads to its record.
 */
#include "zrvinput/profiles.h"

#include <xxhash.h>

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

#include "zrvinput/players.h"

namespace zrvinput {
namespace {

// A player who was never given a profile reads as index 0, the first profile added, and not as -1.
struct PlayerProfiles {
    int32_t controller = 0;
    int32_t keyboard = 0;
};

// Profiles and controller records live in deques: appending never moves
// them, so a reference handed out stays valid while the store grows. The
// mutex guards the containers and maps; readers of the game thread take it
// shared.
struct Store {
    std::deque<InputProfile> profiles;
    std::unordered_map<std::string, int> profile_keys;
    std::vector<int> custom_controller;
    std::vector<int> custom_keyboard;
    // Both single-player indices are -1 until create_builtin_profiles runs; get_n64_input takes
    // that as no profile.
    int sp_controller = -1;
    int sp_keyboard = -1;
    std::array<PlayerProfiles, max_players> players{};
    std::deque<KnownController> controllers;
    std::unordered_map<uint64_t, int> controller_hashes;
};

Store store;
std::shared_mutex store_mutex;

const std::string mp_keyboard_prefix = "keyboard_mp_player_";

bool valid_device(InputDevice device) {
    return device == InputDevice::Controller || device == InputDevice::Keyboard;
}

// The cast turns a negative input into a large unsigned number, so one comparison refuses both
// ends. It reads nothing from the store, so callers run it before locking.
size_t checked_input(GameInput input) {
    auto i = static_cast<uint32_t>(input);
    if (i >= static_cast<uint32_t>(num_game_inputs)) {
        throw std::out_of_range("game input " + std::to_string(i) + " out of range");
    }
    return i;
}

bool valid_profile(int profile) { return profile >= 0 && profile < static_cast<int>(store.profiles.size()); }

InputProfile& profile_at(int profile) {
    if (!valid_profile(profile)) {
        throw std::out_of_range("input profile " + std::to_string(profile) + " out of range");
    }
    return store.profiles[profile];
}

KnownController& controller_at(int index) {
    if (index < 0 || index >= static_cast<int>(store.controllers.size())) {
        throw std::out_of_range("known controller " + std::to_string(index) + " out of range");
    }
    return store.controllers[index];
}

int find_profile_locked(const std::string& key) {
    auto it = store.profile_keys.find(key);
    return it == store.profile_keys.end() ? -1 : it->second;
}

int add_profile_locked(const std::string& key, const std::string& name, InputDevice device, bool custom) {
    // A key that exists wins: its index is returned and the name, device and custom arguments are
    // ignored, so a key never stands for two profiles.
    if (int existing = find_profile_locked(key); existing >= 0) {
        return existing;
    }
    // The size before the append is the new index: with two profiles stored, the new one is 2. The
    // key map, custom lists, players and controller records hold such numbers, so removing or
    // reordering profiles would break them all.
    int index = static_cast<int>(store.profiles.size());
    InputProfile& p = store.profiles.emplace_back();
    p.key = key;
    p.name = name;
    p.device = device;
    p.custom = custom;
    store.profile_keys.emplace(key, index);
    if (custom && device == InputDevice::Controller) {
        store.custom_controller.push_back(index);
    } else if (custom && device == InputDevice::Keyboard) {
        store.custom_keyboard.push_back(index);
    }
    return index;
}

// Writes both slots. With a single default, slot 0 gets it and slot 1 is emptied; defaults past
// the second are not used.
void reset_input_locked(InputProfile& p, InputDevice device, size_t input) {
    const std::vector<InputField>& defaults = get_default_mappings(device, static_cast<GameInput>(input));
    for (size_t slot = 0; slot < 2; slot++) {
        p.mappings[input][slot] = slot < defaults.size() ? defaults[slot] : InputField{};
    }
}

bool is_committed_mp_keyboard_profile_locked(int profile) {
    // Takes the players' mutex while the store's is held. Keep to that order: code holding the
    // players' mutex must not call into the store.
    uint64_t committed = get_committed_count();
    for (uint64_t player = 0; player < committed && player < max_players; player++) {
        // Uses the _locked search because find_mp_keyboard_profile would take the store's lock a
        // second time on this thread.
        if (find_profile_locked(make_mp_keyboard_profile_key(static_cast<int>(player))) == profile) {
            return true;
        }
    }
    return false;
}

// device chooses the defaults and is not compared with the profile's own device. A committed
// player's keyboard profile is emptied instead, the state in which such profiles are created.
void reset_profile_locked(int profile, InputDevice device) {
    InputProfile& p = profile_at(profile);
    if (device == InputDevice::Keyboard && is_committed_mp_keyboard_profile_locked(profile)) {
        p.mappings = {};
        return;
    }
    for (size_t i = 0; i < num_game_inputs; i++) {
        reset_input_locked(p, device, i);
    }
}

int find_controller_locked(uint64_t hash) {
    auto it = store.controller_hashes.find(hash);
    return it == store.controller_hashes.end() ? -1 : it->second;
}

}  // namespace

int add_profile(const std::string& key, const std::string& name, InputDevice device, bool custom) {
    std::unique_lock lock(store_mutex);
    return add_profile_locked(key, name, device, custom);
}

int find_profile_by_key(const std::string& key) {
    std::shared_lock lock(store_mutex);
    return find_profile_locked(key);
}

int get_profile_count() {
    std::shared_lock lock(store_mutex);
    return static_cast<int>(store.profiles.size());
}

InputProfile get_profile(int profile) {
    std::shared_lock lock(store_mutex);
    return profile_at(profile);
}

std::string get_profile_name(int profile) {
    std::shared_lock lock(store_mutex);
    return profile_at(profile).name;
}

InputDevice get_profile_device(int profile) {
    std::shared_lock lock(store_mutex);
    return profile_at(profile).device;
}

bool is_profile_custom(int profile) {
    std::shared_lock lock(store_mutex);
    return profile_at(profile).custom;
}

std::vector<int> get_custom_profiles(InputDevice device) {
    std::shared_lock lock(store_mutex);
    if (device == InputDevice::Controller) {
        return store.custom_controller;
    }
    if (device == InputDevice::Keyboard) {
        return store.custom_keyboard;
    }
    return {};
}

// A repeated call finds both keys and adds nothing, but it points player 0 at these two profiles
// again. It sets no bindings.
void create_builtin_profiles() {
    std::unique_lock lock(store_mutex);
    store.sp_keyboard = add_profile_locked("keyboard_sp", "Keyboard (SP)", InputDevice::Keyboard, false);
    store.sp_controller = add_profile_locked("controller_sp", "Controller (SP)", InputDevice::Controller, false);
    store.players[0].keyboard = store.sp_keyboard;
    store.players[0].controller = store.sp_controller;
}

// A bad input or profile throws, even when the slot is bad too; a bad slot alone gives an empty
// binding.
InputField get_input_binding(int profile, GameInput input, int slot) {
    size_t i = checked_input(input);
    std::shared_lock lock(store_mutex);
    InputProfile& p = profile_at(profile);
    if (slot < 0 || slot > 1) {
        return {};
    }
    return p.mappings[i][slot];
}

// Throws as get_input_binding does; a slot other than 0 or 1 changes nothing.
void set_input_binding(int profile, GameInput input, int slot, InputField binding) {
    size_t i = checked_input(input);
    std::unique_lock lock(store_mutex);
    InputProfile& p = profile_at(profile);
    if (slot < 0 || slot > 1) {
        return;
    }
    p.mappings[i][slot] = binding;
}

void clear_input_bindings(int profile, GameInput input) {
    size_t i = checked_input(input);
    std::unique_lock lock(store_mutex);
    profile_at(profile).mappings[i] = {};
}

void clear_profile_buttons(int profile) {
    std::unique_lock lock(store_mutex);
    InputProfile& p = profile_at(profile);
    // Starting at A leaves the bindings of the lower-numbered game inputs, 0 to 3, in place.
    for (size_t i = static_cast<size_t>(GameInput::A); i < num_game_inputs; i++) {
        p.mappings[i] = {};
    }
}

void reset_input_binding(int profile, InputDevice device, GameInput input) {
    size_t i = checked_input(input);
    std::unique_lock lock(store_mutex);
    reset_input_locked(profile_at(profile), device, i);
}

void reset_profile_bindings(int profile, InputDevice device) {
    std::unique_lock lock(store_mutex);
    reset_profile_locked(profile, device);
}

// Unlike reset_profile_bindings, this gives the defaults to a committed player's keyboard profile
// as well.
void apply_default_bindings(int profile, InputDevice device) {
    std::unique_lock lock(store_mutex);
    InputProfile& p = profile_at(profile);
    for (size_t i = 0; i < num_game_inputs; i++) {
        reset_input_locked(p, device, i);
    }
}

int get_player_profile_index(int player, InputDevice device) {
    if (player < 0 || player >= max_players || !valid_device(device)) {
        return -1;
    }
    std::shared_lock lock(store_mutex);
    const PlayerProfiles& slot = store.players[player];
    return device == InputDevice::Controller ? slot.controller : slot.keyboard;
}

void set_player_profile_index(int player, int profile, InputDevice device) {
    if (player < 0 || player >= max_players || !valid_device(device)) {
        return;
    }
    std::unique_lock lock(store_mutex);
    // Needs the lock, since it reads the size of the store. A bad index leaves the player's
    // earlier profile in place.
    if (!valid_profile(profile)) {
        return;
    }
    PlayerProfiles& slot = store.players[player];
    (device == InputDevice::Controller ? slot.controller : slot.keyboard) = profile;
}

int get_sp_controller_profile_index() {
    std::shared_lock lock(store_mutex);
    return store.sp_controller;
}

int get_sp_keyboard_profile_index() {
    std::shared_lock lock(store_mutex);
    return store.sp_keyboard;
}

std::string make_mp_keyboard_profile_key(int player) { return mp_keyboard_prefix + std::to_string(player); }

// Keys count players from 0 and labels from 1: player 0 has the key keyboard_mp_player_0 and the
// label Keyboard (Player 1). Widening before the addition keeps the largest int from overflowing.
std::string make_mp_keyboard_profile_name(int player) {
    return "Keyboard (Player " + std::to_string(static_cast<int64_t>(player) + 1) + ")";
}

int find_mp_keyboard_profile(int player) { return find_profile_by_key(make_mp_keyboard_profile_key(player)); }

int get_or_create_mp_keyboard_profile(int player) {
    std::string key = make_mp_keyboard_profile_key(player);
    // The search and the append share one exclusive lock, so two threads asking for the same
    // player get the same index.
    std::unique_lock lock(store_mutex);
    if (int existing = find_profile_locked(key); existing >= 0) {
        return existing;
    }
    // A new profile starts with every slot empty.
    return add_profile_locked(key, make_mp_keyboard_profile_name(player), InputDevice::Keyboard, false);
}

// Lays out each value low byte first, whatever the machine's byte order, so equal values hash
// alike everywhere: a vendor of 0x1234 fills bytes 0 to 3 with 34 12 00 00, and the product begins
// at byte 4. The serial takes no part in the hash, though it is in the profile key.
uint64_t hash_controller_identity(const ControllerIdentity& identity) {
    const uint32_t values[4] = {identity.vendor, identity.product, identity.version, identity.crc16};
    uint8_t bytes[16];
    for (int v = 0; v < 4; v++) {
        for (int b = 0; b < 4; b++) {
            bytes[v * 4 + b] = static_cast<uint8_t>(values[v] >> (8 * b));
        }
    }
    return XXH3_64bits(bytes, sizeof(bytes));
}

ControllerIdentity get_controller_identity(SDL_GameController* controller) {
    ControllerIdentity id;
    SDL_Joystick* joystick = controller ? SDL_GameControllerGetJoystick(controller) : nullptr;
    // With no controller or joystick the identity keeps its defaults and no hash is computed.
    if (!joystick) {
        return id;
    }
    const char* serial = SDL_JoystickGetSerial(joystick);
    // SDL gives null when the device reports no serial, and a std::string must not be made from
    // null.
    id.serial = serial ? serial : "";
    Uint16 vendor = 0, product = 0, version = 0, crc16 = 0;
    SDL_GetJoystickGUIDInfo(SDL_JoystickGetGUID(joystick), &vendor, &product, &version, &crc16);
    id.vendor = vendor;
    id.product = product;
    id.version = version;
    id.crc16 = crc16;
    // Must come after the four fields above are filled, since the hash is taken from them.
    id.hash = hash_controller_identity(id);
    return id;
}

// Serial X with the values 1, 2, 3 and 4 gives SERIAL_X_VID_1_PID_2_VERSION_3_CRC16_4. Profiles
// are found again by this text, so another format would no longer match keys made with this one.
std::string make_controller_profile_key(const ControllerIdentity& identity) {
    auto num = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
    return "SERIAL_" + identity.serial + "_VID_" + num(identity.vendor) + "_PID_" + num(identity.product) +
           "_VERSION_" + num(identity.version) + "_CRC16_" + num(identity.crc16);
}

int get_or_create_controller_profile(const ControllerIdentity& identity) {
    std::string key = make_controller_profile_key(identity);
    std::unique_lock lock(store_mutex);
    if (int existing = find_profile_locked(key); existing >= 0) {
        return existing;
    }
    int index = add_profile_locked(key, "Controller", InputDevice::Controller, false);
    // Only a new profile gets the defaults; one found above keeps its bindings. With Controller as
    // the device, the reset never asks for the committed count.
    reset_profile_locked(index, InputDevice::Controller);
    return index;
}

// Returns the position of the controller's record, not of the profile, or -1 when the profile
// doesn't exist.
int set_controller_profile(const ControllerIdentity& identity, int profile) {
    std::unique_lock lock(store_mutex);
    if (!valid_profile(profile)) {
        return -1;
    }
    // For a known hash only the profile changes; the identity stored first stays in the record.
    if (int existing = find_controller_locked(identity.hash); existing >= 0) {
        store.controllers[existing].profile = profile;
        return existing;
    }
    // Taken before the append, so that the hash map points at the record about to be added.
    int index = static_cast<int>(store.controllers.size());
    store.controllers.push_back({identity, profile});
    store.controller_hashes.emplace(identity.hash, index);
    return index;
}

int find_controller_index(const ControllerIdentity& identity) {
    std::shared_lock lock(store_mutex);
    return find_controller_locked(identity.hash);
}

int get_controller_count() {
    std::shared_lock lock(store_mutex);
    return static_cast<int>(store.controllers.size());
}

KnownController get_known_controller(int index) {
    std::shared_lock lock(store_mutex);
    return controller_at(index);
}

int get_controller_profile_index_at(int index) {
    std::shared_lock lock(store_mutex);
    return controller_at(index).profile;
}

// Gives -1 for a null controller, for one without an identity and for one not yet recorded.
// commit_player_assignment then leaves the player's profile alone.
int get_controller_profile_index(SDL_GameController* controller) {
    if (!controller) {
        return -1;
    }
    // SDL is asked before the lock is taken, so other threads don't wait for the store meanwhile.
    ControllerIdentity id = get_controller_identity(controller);
    if (id.hash == 0) {
        return -1;
    }
    std::shared_lock lock(store_mutex);
    int index = find_controller_locked(id.hash);
    return index < 0 ? -1 : store.controllers[index].profile;
}

// Indices and references obtained earlier no longer stand for anything afterwards. Players go back
// to index 0 and the single-player indices to -1 until create_builtin_profiles runs again.
void clear_profile_store() {
    std::unique_lock lock(store_mutex);
    store = Store{};
}

}  // namespace zrvinput
