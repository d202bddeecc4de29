/*
 * Names the guest memory that carries a match from selection through its rounds to the ladder,
 * with separate entries for the two players. The routines that run the match share this state:
 * leave_match, for one, ends play by storing to game_state, hud_ready, cpu_level and both side
 * states. Many entries are halfwords packed next to unrelated ones, so the access width matters as
 * much as the address. Where two names share an address, they are one variable.
 */
#pragma once
// Guest addresses of the match and its two sides: who plays, their fighters,
// health, rounds, the clock and the ladder, as the translated code loads them
// (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t group_lists = int32_t(0x800A4930);
// Only 2 bytes separate this from clock_units, and the address is not a multiple of 4, so it
// cannot be accessed as a word.
inline constexpr int32_t round_stage = int32_t(0x8014C3D6);  // s16 stage counter of the round
inline constexpr int32_t clock_units = int32_t(0x8014C3D8);
inline constexpr int32_t option_flags = int32_t(0x80156AC4);
inline constexpr int32_t selection_mode = int32_t(0x8015D610);
inline constexpr int32_t entrants = int32_t(0x8015D618);
inline constexpr int32_t rotation_position = int32_t(0x8015D654);
inline constexpr int32_t speeds = int32_t(0x8015D694);
// From here to game_state the entries are 2 bytes apart; a word store to continues would also
// overwrite code_flag_a.
inline constexpr int32_t continues = int32_t(0x8016991C);
inline constexpr int32_t code_flag_a = int32_t(0x8016991E);
inline constexpr int32_t special_trigger = int32_t(0x80169920);
inline constexpr int32_t reset_entries = int32_t(0x80169922);
// The phase is a halfword; leave_match stores 11 here for a match that is over.
inline constexpr int32_t game_state = int32_t(0x80169924);
inline constexpr int32_t game_mode = game_state;
inline constexpr int32_t side_state_p1 = int32_t(0x80169938);
inline constexpr int32_t fighter_object_p1 = int32_t(0x8016994C);
inline constexpr int32_t player1_object = fighter_object_p1;
inline constexpr int32_t fighter_process_p1 = int32_t(0x80169958);
inline constexpr int32_t choice_p1 = int32_t(0x8016997C);
// A full bar is match::kFullHealth, 166.
inline constexpr int32_t player_health_p1 = int32_t(0x8016998C);
inline constexpr int32_t player_health = player_health_p1;
inline constexpr int32_t rounds_won_p1 = int32_t(0x801699B8);
// Player 2's value is at +2, 0x801699BE.
inline constexpr int32_t meter_value = int32_t(0x801699BC);  // s16 per player
inline constexpr int32_t kind_round_runs = int32_t(0x80169A1C);
inline constexpr int32_t after_round_hook = int32_t(0x80169A7C);
inline constexpr int32_t last_round = int32_t(0x80169ADC);
inline constexpr int32_t fighters_ready = int32_t(0x80169B3C);
inline constexpr int32_t hold2 = int32_t(0x80169B46);
// Stored as a halfword, since hud_palette_slot follows at +2 and a word store would overwrite it.
inline constexpr int32_t side_state_p2 = int32_t(0x80169BD0);
inline constexpr int32_t fighter_object_p2 = int32_t(0x80169BF4);
inline constexpr int32_t player2_object = fighter_object_p2;
inline constexpr int32_t fighter_process_p2 = int32_t(0x80169C08);
inline constexpr int32_t choice_p2 = int32_t(0x80169C20);
inline constexpr int32_t entering = int32_t(0x80169C22);  // 1 once the wait loop runs
inline constexpr int32_t player_health_p2 = int32_t(0x80169C60);
// The gap between the players differs by entry: 0x2D2 here, 0x2D4 for health and 0x298 for the
// side state. Player 2's address must therefore be taken by name and not worked out from player
// 1's.
inline constexpr int32_t rounds_won_p2 = int32_t(0x80169C8A);
inline constexpr int32_t announcing = int32_t(0x80169F18);
inline constexpr int32_t hud_ready = int32_t(0x801D7D20);
inline constexpr int32_t sequence_cue = int32_t(0x802575D8);
inline constexpr int32_t sequence_state = sequence_cue;
inline constexpr int32_t request_seen = int32_t(0x8025760C);
inline constexpr int32_t title_shown = int32_t(0x80257620);
inline constexpr int32_t round_over = int32_t(0x8025762C);
inline constexpr int32_t arena_id = int32_t(0x80257684);
inline constexpr int32_t cpu_level = int32_t(0x80257694);
inline constexpr int32_t level_setting = cpu_level;
inline constexpr int32_t level_counter = int32_t(0x8025769C);
inline constexpr int32_t round_counter = int32_t(0x802576A4);
inline constexpr int32_t round_result = int32_t(0x802576A8);
inline constexpr int32_t ladder_table = int32_t(0x802576AC);
inline constexpr int32_t ladder_position = int32_t(0x802576B4);
// The fight table of the first preset start: the ladder of a one-player
// game that names none.
inline constexpr int32_t first_fight_table = int32_t(0x800A623C);
inline constexpr int32_t versus_counter = int32_t(0x802576BC);
inline constexpr int32_t side_counter_p1 = int32_t(0x802576C0);
inline constexpr int32_t side_counter = side_counter_p1;
// The two counters are 4 bytes apart, but scene_number lies at +2 of this one, so only a halfword
// belongs to it.
inline constexpr int32_t side_counter_p2 = int32_t(0x802576C4);
inline constexpr int32_t rounds_since_entry_p1 = int32_t(0x802576C8);
inline constexpr int32_t rounds_since_entry_p2 = int32_t(0x802576CC);
// The histories start 0x10 bytes apart, yet second_line sits at +0xC of this one, which leaves
// player 1's at most 12 bytes.
inline constexpr int32_t move_history_p1 = int32_t(0x802576D0);
inline constexpr int32_t second_line = int32_t(0x802576DC);
inline constexpr int32_t move_history_p2 = int32_t(0x802576E0);
inline constexpr int32_t back_loaded = int32_t(0x80257734);
inline constexpr int32_t row_step = int32_t(0x8025773C);

}  // namespace recompiled::game::data
