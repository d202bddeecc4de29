/*
 * Names single display variables and the starts of display buffers in guest memory, as numbers
 * without host storage. Neighbours in this list are not always neighbours in memory, since
 * variables of other topics lie between them.
 */
#pragma once
// Guest addresses of the display: scenes, backdrops, palettes, fades and
// effects, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t back_draw = int32_t(0x8012C650);
inline constexpr int32_t back_word16 = int32_t(0x8012C65C);
inline constexpr int32_t white_flash = int32_t(0x8012C67C);
inline constexpr int32_t image_slot_table = int32_t(0x8012C6A8);
// The four screen bounds are separate variables, not one record: they lie 10, 16 and 16 bytes
// apart, and hand_over_flag at 0x80156A34 sits between the first two. Each has to be accessed by
// its own address.
inline constexpr int32_t screen_left = int32_t(0x80156A32);
inline constexpr int32_t screen_top = int32_t(0x80156A3C);
inline constexpr int32_t screen_right = int32_t(0x80156A4C);
inline constexpr int32_t screen_bottom = int32_t(0x80156A5C);
inline constexpr int32_t row_buffer = int32_t(0x80156D10);
inline constexpr int32_t scroll_speeds = int32_t(0x8015D650);
inline constexpr int32_t view_words = int32_t(0x8015D6B8);
inline constexpr int32_t palette_slots = int32_t(0x8015D9F8);
inline constexpr int32_t palette_buffers = int32_t(0x8015DCF0);
inline constexpr int32_t shake_follower = int32_t(0x801698F4);
inline constexpr int32_t hud_sprite = int32_t(0x80169960);
inline constexpr int32_t combiner_state = int32_t(0x80169C88);
inline constexpr int32_t shadows_off = int32_t(0x80169C8C);
inline constexpr int32_t line_height = int32_t(0x80169D64);
inline constexpr int32_t back_buffer = int32_t(0x801B3D14);
inline constexpr int32_t floor_images = int32_t(0x80257634);
inline constexpr int32_t fade_level = int32_t(0x8025765C);
inline constexpr int32_t scene_word16 = int32_t(0x802576F4);
// The address is even but not a multiple of four, so it suits halfword access, not an aligned
// word.
inline constexpr int32_t fade_colour = int32_t(0x8025772A);
inline constexpr int32_t scroll_on = int32_t(0x80257736);
// Has four bytes to itself, between second_stamps, which ends at 0x80257743, and stamps_a at
// 0x80257748.
inline constexpr int32_t scroll_offset = int32_t(0x80257744);
inline constexpr int32_t back_top = int32_t(0x8025774C);
inline constexpr int32_t back_rows = int32_t(0x80257754);
inline constexpr int32_t back_palette = int32_t(0x80257764);
inline constexpr int32_t back_word20 = int32_t(0x8025776C);

}  // namespace recompiled::game::data
