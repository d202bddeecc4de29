#pragma once
// Guest addresses of the screens: menus, selection, codes, options and their
// flags, as the translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t matched_code = int32_t(0x8014C3EA);
inline constexpr int32_t second_mode = int32_t(0x8015D612);
inline constexpr int32_t frame_routine = int32_t(0x8015D638);
inline constexpr int32_t code_symbols = int32_t(0x8015D660);  // u16 per position
inline constexpr int32_t hud_palette_slot = int32_t(0x80169BD2);
inline constexpr int32_t text_style = int32_t(0x80169C78);
inline constexpr int32_t text_x = int32_t(0x80169C7C);
inline constexpr int32_t text_y = int32_t(0x80169C7E);
inline constexpr int32_t code_level = int32_t(0x8016A020);
inline constexpr int32_t selection_active = int32_t(0x802575EC);
inline constexpr int32_t countdown_done = int32_t(0x802575F4);
inline constexpr int32_t code_flag_b = int32_t(0x80257656);
inline constexpr int32_t code_flag_c = int32_t(0x80257658);
inline constexpr int32_t overlay_in_use = int32_t(0x8025766C);
inline constexpr int32_t scene_number = int32_t(0x802576C6);
inline constexpr int32_t backdrop = int32_t(0x802576FC);
inline constexpr int32_t frame_countdown = int32_t(0x80257738);

}  // namespace recompiled::game::data
