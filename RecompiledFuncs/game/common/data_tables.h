/*
 * Gives names to fixed places in guest memory, as plain numbers that reserve no storage on the
 * host. Code adds an offset to such a base and reads through the MEM_ accessors, or passes it on
 * in a register. The literals lie above 0x7FFFFFFF, so the cast to int32_t makes them negative and
 * widening them yields the sign-extended form. Apart from second names for the same place, the
 * constants run in ascending order, so the gap to the next one limits how far a table can reach
 * without overlapping it.
 */
#pragma once
// Guest addresses of the tables of the game's data segment, as the translated
// code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t font_table = int32_t(0x800A1890);
inline constexpr int32_t layer_table_end = int32_t(0x800A3320);
inline constexpr int32_t floor_offsets = int32_t(0x800A3620);
// A second name for the same bytes: a change made through one is seen through the other.
inline constexpr int32_t figure_height_table = floor_offsets;
inline constexpr int32_t normal_palettes = int32_t(0x800A3660);
inline constexpr int32_t other_banks = int32_t(0x800A36E0);
inline constexpr int32_t alt_palettes = int32_t(0x800A38B0);
// One word only: stamp_table begins four bytes later.
inline constexpr int32_t control_on = int32_t(0x800A4CF0);
inline constexpr int32_t stamp_table = int32_t(0x800A4CF4);
inline constexpr int32_t dispatch_stamp_table = stamp_table;
// The third name for 0x800A4CF4; moving stamp_table moves all three.
inline constexpr int32_t input_codes = stamp_table;
inline constexpr int32_t kind_offsets = int32_t(0x800A51FC);
inline constexpr int32_t rotation = int32_t(0x800A76A8);
inline constexpr int32_t held_hit_areas = int32_t(0x800A7D90);
inline constexpr int32_t stand_table = int32_t(0x800A7DCC);
inline constexpr int32_t stand_status = int32_t(0x800A7DE0);
inline constexpr int32_t step_in_chance = int32_t(0x800A9070);
inline constexpr int32_t second_chance = int32_t(0x800A90F4);
inline constexpr int32_t attack_codes_a = int32_t(0x800A91DC);
inline constexpr int32_t alternative_chances = int32_t(0x800A9BD0);
inline constexpr int32_t specials30 = int32_t(0x800A9DB0);
// Starts 0x4C (76) bytes after specials30, which leaves that table 19 words; word index 19 there
// would already read the first word here.
inline constexpr int32_t specials31 = int32_t(0x800A9DFC);
inline constexpr int32_t special_routines_30 = specials30;
inline constexpr int32_t special_routines_31 = specials31;
inline constexpr int32_t mode_flag = int32_t(0x800AAD70);
inline constexpr int32_t cpu_move_tables = int32_t(0x800AFDB0);
inline constexpr int32_t default_style = int32_t(0x800B42A8);
inline constexpr int32_t page_strings = int32_t(0x800B4CD8);
inline constexpr int32_t digit_palette = int32_t(0x800B90AC);
inline constexpr int32_t burst_palette = int32_t(0x800B946C);
inline constexpr int32_t flash_palette = int32_t(0x800B9570);
inline constexpr int32_t image_script = int32_t(0x800CA720);
inline constexpr int32_t image_frame = int32_t(0x800CA74C);
inline constexpr int32_t image_param = int32_t(0x800CA7A8);
inline constexpr int32_t piece_script = int32_t(0x800CC7E0);
inline constexpr int32_t spark_image_word = int32_t(0x800CCA88);
inline constexpr int32_t digit_param = int32_t(0x800DB294);
inline constexpr int32_t shower_landing_script = int32_t(0x800DB928);
inline constexpr int32_t scatter_image_word = int32_t(0x800DC324);
inline constexpr int32_t drop_object_word = int32_t(0x800EB614);
inline constexpr int32_t unpack_option = int32_t(0x800F0B18);
inline constexpr int32_t arena_scenes = int32_t(0x800F94A0);
inline constexpr int32_t plain_backdrop = int32_t(0x800F9610);

}  // namespace recompiled::game::data
