/*
 * Names places in guest memory for the controller reads, the timers and the two players' input,
 * and holds no state itself. A caller passes a constant as the base of a MEM_ access, so it must
 * stay a negative int32_t that widens to a sign-extended 64-bit address. Several tables lie end to
 * end, and an index past the end of one reaches the next entry.
 */
#pragma once
// Guest addresses of the controllers and the per-frame input state, as the
// translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t held_mask_table = int32_t(0x800CA6F0);
inline constexpr int32_t stick_travel = int32_t(0x800F7820);
// The four pairs fill the 0x20 bytes up to step_counter, so a pair takes 8 bytes and the last one
// starts at 0x800F7840.
inline constexpr int32_t derived_masks = int32_t(0x800F7828);  // 4 x (test, set)
inline constexpr int32_t step_counter = int32_t(0x800F7848);
inline constexpr int32_t timer_select = int32_t(0x800F784C);
inline constexpr int32_t clock_rate = int32_t(0x800F7D50);  // 64-bit
// Player 2 comes first here, while the edge entries below start with player 1 and lie 8 bytes
// apart, so one player offset cannot serve both.
inline constexpr int32_t input_p2 = int32_t(0x8014C374);  // player 2; player 1 at +2
inline constexpr int32_t input_p1 = int32_t(0x8014C376);
inline constexpr int32_t input_edges_p1 = int32_t(0x8014C37C);
inline constexpr int32_t input_edges_p2 = int32_t(0x8014C384);
inline constexpr int32_t event_list_top = int32_t(0x8014C38C);
inline constexpr int32_t alt_sound_switch = int32_t(0x8014C3B8);
inline constexpr int32_t cont_queue = int32_t(0x80169F00);
inline constexpr int32_t timer_queue = int32_t(0x80169F50);
inline constexpr int32_t remap_table2 = int32_t(0x80169FB0);
inline constexpr int32_t remap_table1 = int32_t(0x80169FD8);
inline constexpr int32_t remap_table3 = int32_t(0x8016A000);
// The four entries end exactly at cont_pads, whose 4 x 6 bytes end at cont_pattern: 0x802AECE0 +
// 0x18 = 0x802AECF8.
inline constexpr int32_t cont_status = int32_t(0x802AECD0);  // 4 x 4 bytes
inline constexpr int32_t cont_pads = int32_t(0x802AECE0);  // 4 x 6 bytes
inline constexpr int32_t cont_pattern = int32_t(0x802AECF8);
inline constexpr int32_t read_count = int32_t(0x802AECFC);
inline constexpr int32_t read_ports = int32_t(0x802AED00);
inline constexpr int32_t cont_busy = int32_t(0x802AED08);
inline constexpr int32_t dead_zones = int32_t(0x802AED10);
inline constexpr int32_t centres = int32_t(0x802AED18);  // x, y per player
inline constexpr int32_t reads_left = int32_t(0x802AED28);
inline constexpr int32_t player_inputs = int32_t(0x802AED30);  // 2 x 20 bytes
inline constexpr int32_t timers = int32_t(0x802AED58);  // two, 0x20 apart
inline constexpr int32_t cont_delay = int32_t(0x802AED98);  // 64-bit
inline constexpr int32_t retrace_time = int32_t(0x802AEDA0);  // 64-bit
inline constexpr int32_t end_time = int32_t(0x802AEDA8);  // 64-bit
// Two records of RawPadInput::size end at player_count; the second one's new flag is at 0x802AEDB0
// + 0x10 + 0xC = 0x802AEDCC.
inline constexpr int32_t raw_pads = int32_t(0x802AEDB0);
inline constexpr int32_t player_count = int32_t(0x802AEDD0);
inline constexpr int32_t player_ports = int32_t(0x802AEDD8);
inline constexpr int32_t retries = int32_t(0x802AEDE0);
inline constexpr int32_t press_events = int32_t(0x802AEDE8);
inline constexpr int32_t armed_bits = int32_t(0x802AEDF0);
inline constexpr int32_t repeat_counters = int32_t(0x802AEDF8);

}  // namespace recompiled::game::data
