#pragma once
// Fields of the game's display-object record (0x70 bytes), relative to the
// record.
#include <cstdint>

namespace recompiled::game {

inline constexpr int32_t kObjProcess = 0x04;
inline constexpr int32_t kObjAccelY = 0x08;  // 16.16
inline constexpr int32_t kObjVelX = 0x0C;    // 16.16
inline constexpr int32_t kObjVelY = 0x10;    // 16.16
inline constexpr int32_t kObjX = 0x14;
inline constexpr int32_t kObjY = 0x18;
inline constexpr int32_t kObjSortKey = 0x1C;  // display priority
inline constexpr int32_t kObjFlags = 0x24;
inline constexpr int32_t kObjId = 0x30;
inline constexpr int32_t kObjKind = 0x38;
inline constexpr int32_t kObjFrame = 0x3C;
inline constexpr int32_t kObjPalette = 0x40;
inline constexpr int32_t kObjHeight = 0x48;
inline constexpr int32_t kObjWidth = 0x4A;
inline constexpr int32_t kObjFrameSize = kObjHeight;  // height and width as one word
inline constexpr int32_t kObjMode = 0x4C;
inline constexpr int32_t kObjDrawFlags = 0x50;
inline constexpr int32_t kObjResource = 0x52;
inline constexpr int32_t kObjImage = 0x54;
inline constexpr int32_t kObjFrameOffset = 0x58;
inline constexpr int32_t kObjCreateParam = 0x5C;
inline constexpr int32_t kObjOwnFrame = 0x60;

}  // namespace recompiled::game
