/*
 * Supplies guest code addresses as plain numbers, for storing in guest memory where the game
 * expects a routine. A process restart, for example, writes such an entry into the process's saved
 * return address and lets process_exec start there. They are not host function pointers, so call1
 * to call3, which take a zrv_func_t, cannot be given one. The list runs in ascending address
 * order, which makes a duplicate or a misplaced entry easy to spot.
 */
#pragma once
// Guest addresses of routines the game code starts processes at or stores as
// hooks, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t camera_follows_opponent_entry = int32_t(0x8000B600);
// A stored hook read back as int32_t compares equal to this negative constant; compared as a
// 64-bit value with an unsigned 0x800136F4, it would not.
inline constexpr int32_t sequence_callback_entry = int32_t(0x800136F4);
inline constexpr int32_t burst_entry = int32_t(0x800188FC);
inline constexpr int32_t fall_and_park_entry = int32_t(0x8001C870);
inline constexpr int32_t knocked_out_entry = int32_t(0x8001CE98);
inline constexpr int32_t title_restart_entry = int32_t(0x800344C0);
// Given to restart_current_process, an entry begins on an empty stack, so what it needs from the
// run before must be in guest globals or the process record, not in the old frames.
inline constexpr int32_t match_start_entry = int32_t(0x800372EC);
inline constexpr int32_t fight_start_entry = int32_t(0x800373C8);
inline constexpr int32_t round_accounting_entry = int32_t(0x80037684);
inline constexpr int32_t match_over_entry = int32_t(0x800387B8);
inline constexpr int32_t player_routine = int32_t(0x8003C45C);
inline constexpr int32_t colour_process_entry = int32_t(0x8003FC88);
inline constexpr int32_t hold_loop_entry = int32_t(0x80042600);
// This entry and the next are only 0x20 bytes apart, the room of eight MIPS instructions, so a
// small slip in an address names a different routine.
inline constexpr int32_t corner_push_a_entry = int32_t(0x80057330);
inline constexpr int32_t corner_push_entry = int32_t(0x80057350);
inline constexpr int32_t slide_back_entry = int32_t(0x80057390);
inline constexpr int32_t airborne_flight_entry = int32_t(0x800576F0);
// The a and b entries are separate start addresses 0x30 bytes apart, and neither can be derived
// from the other by a rule that holds for the rest of the list.
inline constexpr int32_t airborne_a_entry = int32_t(0x80057790);
inline constexpr int32_t airborne_b_entry = int32_t(0x800577C0);
inline constexpr int32_t stomp_reaction_entry = int32_t(0x80057C90);
inline constexpr int32_t base_routine = int32_t(0x8005C300);
inline constexpr int32_t stand_routine = int32_t(0x8005C9F8);
inline constexpr int32_t default_decision_entry = int32_t(0x8005DEA8);
inline constexpr int32_t hold_band_entry = int32_t(0x8005E614);
inline constexpr int32_t step_attack_entry = int32_t(0x8005F0DC);
inline constexpr int32_t close_in_attack_entry = int32_t(0x8005F11C);
inline constexpr int32_t attack_choice_b_entry = int32_t(0x8005F478);
inline constexpr int32_t close_attack_entry = int32_t(0x8005F4C8);
inline constexpr int32_t jump_away_entry = int32_t(0x8005F618);
inline constexpr int32_t jump_with_follow_up_entry = int32_t(0x8005F774);
inline constexpr int32_t ground_attack_entry = int32_t(0x800603B4);
inline constexpr int32_t jump_at_near_entry = int32_t(0x80060520);
inline constexpr int32_t near_air_follow_up_entry = int32_t(0x800605A8);
inline constexpr int32_t jump_move_entry = int32_t(0x80060608);
inline constexpr int32_t throw_answer_entry = int32_t(0x8006069C);
inline constexpr int32_t common_routine22_entry = int32_t(0x800606E4);
inline constexpr int32_t close_move_entry = int32_t(0x8006070C);
inline constexpr int32_t turn_around_entry = int32_t(0x80060CE0);
inline constexpr int32_t pose_entry = int32_t(0x80061204);
inline constexpr int32_t opponent_busy_test_entry = int32_t(0x80065428);
inline constexpr int32_t projectile_guard_entry = int32_t(0x80065778);
inline constexpr int32_t move_end_entry = int32_t(0x80068278);
inline constexpr int32_t air_test_entry = int32_t(0x8006CDCC);
inline constexpr int32_t idle_entry = int32_t(0x8006D628);
inline constexpr int32_t after_screen_entry = int32_t(0x800713F0);
inline constexpr int32_t title_sequence_entry = int32_t(0x80071F0C);
inline constexpr int32_t beaten_entry = int32_t(0x80073F5C);
inline constexpr int32_t landing_and_end_entry = int32_t(0x80076D70);
inline constexpr int32_t stays_off_screen_entry = int32_t(0x80078070);
// Like the others this is a multiple of 4, as MIPS instruction addresses must be.
inline constexpr int32_t fetch_routine = int32_t(0x8008914C);

}  // namespace recompiled::game::data
