#pragma once
// Guest addresses of the game's system layer: its threads and queues, the
// frame scheduler's slots and buffers, the cartridge DMA queue, as the
// translated code loads them (sign-extended).
#include <cstdint>

#include "game/common/display_list.h"
#include "game/common/game_data.h"

namespace recompiled::game::sys {

// Frame scheduler: two GfxBuffer records (20 bytes) and two framebuffer
// slots (8 bytes); slots are signed record indices, -1 for empty.
inline constexpr int32_t kGfxBufferSize = 20;
inline constexpr int32_t kGfxDl = 0x00;
inline constexpr int32_t kGfxHeap = 0x04;
inline constexpr int32_t kGfxDlSize = 0x08;
inline constexpr int32_t kGfxFree = 0x0C;
inline constexpr int32_t kGfxStamp = 0x10;
inline constexpr int32_t kGfxDlStep = 0x12000;
inline constexpr int32_t kGfxHeapStep = 0x3FC00;
inline constexpr int32_t kFbSlotSize = 8;
inline constexpr int32_t kFbAddress = 0x0;
inline constexpr int32_t kFbFree = 0x4;
inline constexpr int32_t kFramebufferStep = 0x25800;

inline constexpr int32_t kDlCursor = data::dl_cursor;

inline constexpr int32_t kTaskFlags = 0x04;
inline constexpr int32_t kTaskBootSize = 0x0C;
inline constexpr int32_t kTaskDl = 0x30;
inline constexpr int32_t kTaskDlSize = 0x34;

// Cartridge DMA: DmaRequest records (32 bytes) on DmaList heads (8 bytes).
inline constexpr int32_t kReqPrev = 0x00;
inline constexpr int32_t kReqNext = 0x04;
inline constexpr int32_t kReqCallback = 0x08;
inline constexpr int32_t kReqCart = 0x0C;
inline constexpr int32_t kReqRam = 0x10;
inline constexpr int32_t kReqSize = 0x14;
inline constexpr int32_t kReqFlags = 0x18;
inline constexpr int32_t kReqRecordSize = 0x20;
inline constexpr int32_t kListFirst = 0x0;
inline constexpr int32_t kListLast = 0x4;

inline constexpr int32_t kDmaFlagWrite = 0x1;
inline constexpr int32_t kDmaFlagDCache = 0x2;
inline constexpr int32_t kDmaFlagICache = 0x4;
inline constexpr int32_t kDmaFlagHigh = 0x8;
inline constexpr int32_t kDmaFlagFront = 0x10;
inline constexpr int32_t kDmaFlagDone = 0x8000;
inline constexpr int32_t kDmaChunk = 0x6000;

}  // namespace recompiled::game::sys
