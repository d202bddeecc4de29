#pragma once
// Guest addresses of data the game loads from the ROM at fixed addresses
// (scripts, graphics, stage data), as the translated code loads them (sign-
// extended).
#include <cstdint>

namespace recompiled::game::data {

inline constexpr int32_t marker_block = int32_t(0x803E3DA8);
inline constexpr int32_t marker_graphics = int32_t(0x803E4194);
inline constexpr int32_t pose_script = int32_t(0x803EB6D0);
inline constexpr int32_t pose_image_word = int32_t(0x803EFAA8);
inline constexpr int32_t panel_block = int32_t(0x803F18FC);
inline constexpr int32_t digit_images = int32_t(0x803F190C);  // image record per digit
inline constexpr int32_t panel_graphics = int32_t(0x803F1A0C);
inline constexpr int32_t digit_graphics = int32_t(0x803F8B04);
inline constexpr int32_t stage_data = int32_t(0x803F94E4);

}  // namespace recompiled::game::data
