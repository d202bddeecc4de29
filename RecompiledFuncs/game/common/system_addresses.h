#pragma once
// Guest addresses of the game's system layer: its threads and queues, the
// frame scheduler's slots and buffers, the cartridge DMA queue, as the
// translated code loads them (sign-extended).
#include <cstdint>

#include "game/common/display_list.h"

namespace recompiled::game::sys {

// Thread records and stack tops (id, priority in the boot code).
inline constexpr int32_t kIdleThread = int32_t(0x802578C0);
inline constexpr int32_t kIdleStack = int32_t(0x802AA3F0);
inline constexpr int32_t kMainThread = int32_t(0x802AA3F0);
inline constexpr int32_t kMainStack = int32_t(0x802AB1A0);
inline constexpr int32_t kDmaThread = int32_t(0x802AC750);
inline constexpr int32_t kDmaStack = int32_t(0x802AD500);
inline constexpr int32_t kSchedThread = int32_t(0x802AB988);
inline constexpr int32_t kSchedStack = int32_t(0x802AC738);
inline constexpr int32_t kContDoneThread = int32_t(0x802AD970);
inline constexpr int32_t kContDoneStack = int32_t(0x802AE320);
inline constexpr int32_t kContReadThread = int32_t(0x802AE320);
inline constexpr int32_t kContReadStack = int32_t(0x802AECD0);

// Message queues and their buffers.
inline constexpr int32_t kPiManagerQueue = int32_t(0x802AB970);
inline constexpr int32_t kPiManagerBuffer = int32_t(0x802AB1A0);
inline constexpr int32_t kDmaQueue = int32_t(0x802AD500);
inline constexpr int32_t kDmaQueueBuffer = int32_t(0x802AD518);
inline constexpr int32_t kContInitQueue = int32_t(0x80169E60);
inline constexpr int32_t kContInitBuffer = int32_t(0x80169ED0);
inline constexpr int32_t kContQueue = int32_t(0x80169F00);
inline constexpr int32_t kContBuffer = int32_t(0x80169F20);
inline constexpr int32_t kSchedQueue = int32_t(0x80169CF8);
inline constexpr int32_t kSchedBuffer = int32_t(0x80169D68);
inline constexpr int32_t kTimerQueue = int32_t(0x80169F50);
inline constexpr int32_t kTimerBuffer = int32_t(0x80169F70);

// Start-up data and globals.
inline constexpr int32_t kTvType = int32_t(0x80000300);
inline constexpr int32_t kViModeNtsc = int32_t(0x800F7D60);
inline constexpr int32_t kViModeOther = int32_t(0x800F81C0);
inline constexpr int32_t kMainLoopArg = int32_t(0x800CA6AA);
inline constexpr int32_t kRemapTable1 = int32_t(0x80169FD8);
inline constexpr int32_t kRemapTable2 = int32_t(0x80169FB0);
inline constexpr int32_t kRemapTable3 = int32_t(0x8016A000);
inline constexpr int32_t kContPattern = int32_t(0x802AECF8);
inline constexpr int32_t kContStatus = int32_t(0x802AECD0);
inline constexpr int32_t kReadsLeft = int32_t(0x802AED28);
inline constexpr int32_t kContDelay = int32_t(0x802AED98);  // 64-bit
inline constexpr int32_t kClockRate = int32_t(0x800F7D50);  // 64-bit
inline constexpr int32_t kDeadZoneValue = int32_t(0x800F96B0);
inline constexpr int32_t kDeadZones = int32_t(0x802AED10);
inline constexpr int32_t kCentres = int32_t(0x802AED18);
inline constexpr int32_t kGameState3E4 = int32_t(0x8014C3E4);
inline constexpr int32_t kGameState990 = int32_t(0x80169990);
inline constexpr int32_t kSpritePalette = int32_t(0x80169988);
inline constexpr int32_t kSetting648 = int32_t(0x80257648);
inline constexpr int32_t kSetting652 = int32_t(0x80257652);

// Frame scheduler: two GfxBuffer records (20 bytes) and two framebuffer
// slots (8 bytes); slots are signed record indices, -1 for empty.
inline constexpr int32_t kGfxBuffers = int32_t(0x80169C28);
inline constexpr int32_t kGfxBufferSize = 20;
inline constexpr int32_t kGfxDl = 0x00;
inline constexpr int32_t kGfxHeap = 0x04;
inline constexpr int32_t kGfxDlSize = 0x08;
inline constexpr int32_t kGfxFree = 0x0C;
inline constexpr int32_t kGfxStamp = 0x10;
inline constexpr int32_t kGfxDlStart = int32_t(0x801B3D20);
inline constexpr int32_t kGfxDlStep = 0x12000;
inline constexpr int32_t kGfxHeapStart = int32_t(0x801D7D28);
inline constexpr int32_t kGfxHeapStep = 0x3FC00;
inline constexpr int32_t kGfxHeapEnd = int32_t(0x80257528);
inline constexpr int32_t kFramebuffers = int32_t(0x80169C10);
inline constexpr int32_t kFbSlotSize = 8;
inline constexpr int32_t kFbAddress = 0x0;
inline constexpr int32_t kFbFree = 0x4;
inline constexpr int32_t kFramebuffer0 = int32_t(0x80396540);
inline constexpr int32_t kFramebufferStep = 0x25800;
inline constexpr int32_t kFramebufferEnd = int32_t(0x803E1540);

inline constexpr int32_t kPreparedBuffer = int32_t(0x80169A80);
inline constexpr int32_t kBuildingBuffer = int32_t(0x80169B40);
inline constexpr int32_t kQueuedBuffer = int32_t(0x80169BCC);
inline constexpr int32_t kRspBuffer = int32_t(0x80169BD4);
inline constexpr int32_t kDrawingFb = int32_t(0x80169BDC);
inline constexpr int32_t kFinishedFb = int32_t(0x80169BE4);
inline constexpr int32_t kSwappedFb = int32_t(0x80169BF0);
inline constexpr int32_t kShownFb = int32_t(0x80169BFC);
inline constexpr int32_t kResetPending = int32_t(0x80169C04);
inline constexpr int32_t kDlCursor = kDisplayListCursor;
inline constexpr int32_t kRetraceCount = int32_t(0x80169C5C);
inline constexpr int32_t kReplacedStamp = int32_t(0x80169C64);
inline constexpr int32_t kSubmitCount = int32_t(0x80169C6C);
inline constexpr int32_t kWorkHeapCursor = int32_t(0x802575E0);

inline constexpr int32_t kAudioBuilt = int32_t(0x802AC738);
inline constexpr int32_t kAudioWaiting = int32_t(0x802AC73C);
inline constexpr int32_t kAudioActive = int32_t(0x802AC740);
inline constexpr int32_t kGfxYielding = int32_t(0x802AC744);  // u16
inline constexpr int32_t kAudioStarted = int32_t(0x802AC746);  // u16
inline constexpr int32_t kAudioOn = int32_t(0x800CA6A0);

inline constexpr int32_t kRetraceTicks = int32_t(0x8012C69C);  // u16
inline constexpr int32_t kGameTick = int32_t(0x802AC74C);      // u16
inline constexpr int32_t kScaledTick = int32_t(0x8012C6A4);    // u16
inline constexpr int32_t kFreezeLevel = int32_t(0x801B3D00);   // s16

inline constexpr int32_t kGfxTask = int32_t(0x800CA6B0);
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

inline constexpr int32_t kDmaIoMessage = int32_t(0x802AD520);
inline constexpr int32_t kDmaNormalList = int32_t(0x802AD538);
inline constexpr int32_t kDmaHighList = int32_t(0x802AD540);
inline constexpr int32_t kDmaCurrent = int32_t(0x802AD548);
inline constexpr int32_t kDmaRecords = int32_t(0x802AD550);
inline constexpr int32_t kDmaRecordsEnd = int32_t(0x802AD950);  // 32 records
inline constexpr int32_t kDmaCleared = int32_t(0x802AD958);
inline constexpr int32_t kDmaChunkCart = int32_t(0x802AD95C);
inline constexpr int32_t kDmaChunkRam = int32_t(0x802AD960);
inline constexpr int32_t kDmaRemaining = int32_t(0x802AD964);
inline constexpr int32_t kDmaCallFlags = int32_t(0x802AD968);
inline constexpr int32_t kDmaMessage = int32_t(0x80169F9C);
inline constexpr int32_t kDmaCallbackList = int32_t(0x802AEE00);

}  // namespace recompiled::game::sys
