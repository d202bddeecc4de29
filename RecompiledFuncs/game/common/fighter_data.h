#pragma once
// Guest addresses of the fighters: arena bounds, floor, view, per-side stamps
// and move state, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t image_stamps = int32_t(0x8012C668);
inline constexpr int32_t rng_word = int32_t(0x8014C3E0);
inline constexpr int32_t grab_lock = int32_t(0x8014C3E8);
inline constexpr int32_t hand_over_flag = int32_t(0x80156A34);
inline constexpr int32_t decoy_stamps = int32_t(0x80156A38);
inline constexpr int32_t change_stamps = int32_t(0x80156A40);
inline constexpr int32_t repeat_counter = int32_t(0x80156A66);
inline constexpr int32_t cling_stamps = int32_t(0x80156A8C);
inline constexpr int32_t leap_stamps = int32_t(0x80156A94);
inline constexpr int32_t slow_stamps = int32_t(0x80156B58);
inline constexpr int32_t fast_stamps = int32_t(0x80156BA0);
inline constexpr int32_t shot_stamps = int32_t(0x80156BE8);
inline constexpr int32_t view_y = int32_t(0x8015D690);
inline constexpr int32_t camera_y = view_y;
inline constexpr int32_t view_x = int32_t(0x8015D6D8);
inline constexpr int32_t camera_x = view_x;
inline constexpr int32_t player_data1 = int32_t(0x80169954);
inline constexpr int32_t fighter_speed_p1 = int32_t(0x80169984);
inline constexpr int32_t meter_busy = int32_t(0x80169998);  // u16 per player
inline constexpr int32_t player_data2 = int32_t(0x80169C00);
inline constexpr int32_t fighter_speed_p2 = int32_t(0x80169C58);
inline constexpr int32_t meter_burst_block = int32_t(0x80169C62);
inline constexpr int32_t script_block = int32_t(0x80169FA8);
inline constexpr int32_t cpu_extra_attacks = int32_t(0x80169FAC);  // u16
inline constexpr int32_t sound_off = int32_t(0x801B3D08);
inline constexpr int32_t small_slots = int32_t(0x802575DA);
inline constexpr int32_t hold_countdown = int32_t(0x802575E4);
inline constexpr int32_t draw_setting = int32_t(0x802575F0);
inline constexpr int32_t effects_off = int32_t(0x8025761C);
inline constexpr int32_t cue_shown = int32_t(0x80257628);
inline constexpr int32_t stun_sound_off = int32_t(0x80257640);
inline constexpr int32_t script_mode_p1 = int32_t(0x8025766A);
inline constexpr int32_t script_mode_p2 = int32_t(0x8025766E);
inline constexpr int32_t floor_y = int32_t(0x802576CE);
inline constexpr int32_t ground_y = floor_y;
inline constexpr int32_t arena_left = int32_t(0x802576EC);
inline constexpr int32_t arena_right = int32_t(0x802576F0);
inline constexpr int32_t second_stamps = int32_t(0x80257740);
inline constexpr int32_t stamps_a = int32_t(0x80257748);
inline constexpr int32_t stamps_b = int32_t(0x80257758);
inline constexpr int32_t rng_x = int32_t(0x80257790);
inline constexpr int32_t rng_y = int32_t(0x80257792);
inline constexpr int32_t rng_n = int32_t(0x80257794);

// The form of the *_stamps pairs above (use_stamps): the game_clock at the
// last use by player 1 and by player 2, 0 while never stamped; the fighter
// object's id chooses the slot (func_8006D010, func_8006D7E0).
struct use_stamps {
    static constexpr int32_t size = 4;  // the pair's size
    static constexpr int32_t player1 = 0;  // u16
    static constexpr int32_t player2 = 2;  // u16
};

}  // namespace recompiled::game::data
