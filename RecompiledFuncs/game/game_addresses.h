#pragma once
// Guest addresses of the game's process and object globals, as the
// translated code loads them (sign-extended).
#include <cstdint>

namespace recompiled::game {

// Processes: 115 records of 0x450 bytes.
inline constexpr int32_t kProcessPool = int32_t(0x8012D328);
inline constexpr int32_t kProcessCount = 115;
inline constexpr int32_t kProcessSize = 0x450;
inline constexpr int32_t kProcessCurrent = int32_t(0x8014C31C);
inline constexpr int32_t kProcessListHead = int32_t(0x8014C324);  // also "no process runs"
inline constexpr int32_t kProcessFreeList = int32_t(0x8014C32C);
inline constexpr int32_t kSchedulerBlock = int32_t(0x8014C338);
inline constexpr int32_t kSchedulerGp = int32_t(0x8014C344);
inline constexpr int32_t kPassTicks = int32_t(0x8012C69C);
inline constexpr int32_t kTickCycle = int32_t(0x8014C3DC);
inline constexpr int32_t kFreezeLevel = int32_t(0x801B3D00);
inline constexpr int32_t kGameClock = int32_t(0x8012C6A4);

// Process record fields.
inline constexpr int32_t kProcBlock = 0x008;
inline constexpr int32_t kProcStackTop = 0x3A0;
inline constexpr int32_t kProcAttached = 0x3C4;
inline constexpr int32_t kProcKind = 0x40C;
inline constexpr int32_t kProcWait = 0x40E;
inline constexpr int32_t kProcBusy = 0x410;
inline constexpr int32_t kProcFlag = 0x412;
inline constexpr int32_t kProcWaitTag = 0x414;
inline constexpr int32_t kProcOwner = 0x418;
inline constexpr int32_t kProcAnim = 0x41C;
inline constexpr int32_t kProcPalette = 0x444;
// ProcessBlock words, relative to the record.
inline constexpr int32_t kProcRa = kProcBlock + 0;
inline constexpr int32_t kProcSp = kProcBlock + 4;
inline constexpr int32_t kProcFp = kProcBlock + 8;
inline constexpr int32_t kProcGp = kProcBlock + 12;

// Objects: 380 records of 0x70 bytes.
inline constexpr int32_t kObjectPool = int32_t(0x8014C3F0);
inline constexpr int32_t kObjectCount = 380;
inline constexpr int32_t kObjectSize = 0x70;
inline constexpr int32_t kObjectFreeList = int32_t(0x80156A68);
inline constexpr int32_t kObjectLists = int32_t(0x80156A70);  // 12 heads, 8 bytes apart
inline constexpr int32_t kPlayer1Object = int32_t(0x8016994C);
inline constexpr int32_t kPlayer2Object = int32_t(0x80169BF4);
inline constexpr int32_t kDrawSetting = int32_t(0x802575F0);

// Random generator.
inline constexpr int32_t kRngX = int32_t(0x80257790);
inline constexpr int32_t kRngY = int32_t(0x80257792);
inline constexpr int32_t kRngN = int32_t(0x80257794);
inline constexpr int32_t kRandomWord = int32_t(0x8014C3E0);

// Codes of the game's fatal stop.
inline constexpr int32_t kStopNoProcess = 4;
inline constexpr int32_t kStopNoObject = 5;
inline constexpr int32_t kStopPaletteMissing = 9;
inline constexpr int32_t kStopPoolExhausted = 16;

}  // namespace recompiled::game
