#pragma once
// Guest addresses of the game's process and object globals, as the
// translated code loads them (sign-extended).
#include <cstdint>
#include "game/common/game_data.h"

namespace recompiled::game {

// Processes: 115 records of 0x450 bytes.
inline constexpr int32_t kProcessCount = 115;
inline constexpr int32_t kProcessSize = 0x450;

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
// Fighter process fields (the process-local words of a fighter's record).
inline constexpr int32_t kProcInputPtr = 0x3B8;         // input_ptr: address of the u16 buttons
inline constexpr int32_t kProcOpponent = 0x3BC;         // opponent: the opponent's object
inline constexpr int32_t kProcOpponentProcess = 0x3C0;  // opponent_process
inline constexpr int32_t kProcTickRoutine = 0x3D8;      // routine the falling loop calls each frame
inline constexpr int32_t kProcSavedParamTable = 0x3E0;  // saved_param_table
inline constexpr int32_t kProcSavedBudget = 0x3E4;      // saved_budget
inline constexpr int32_t kProcLastReactionCode = 0x3F0; // last_reaction_code (u16)
inline constexpr int32_t kProcAnimPeriod = 0x3F2;       // anim_period (u16)
inline constexpr int32_t kProcFrameCountdown = 0x3F4;   // ticks to the next frame (u16)
inline constexpr int32_t kProcActionCode = 0x3F6;       // action_code (u16)
inline constexpr int32_t kProcFloor = 0x3F8;            // the y the fighter stands at (u16)
inline constexpr int32_t kProcControlBits = 0x3FA;      // control_bits (u16)
inline constexpr int32_t kProcMoveSlot = 0x3FE;         // move_slot (u16)
inline constexpr int32_t kProcMoveId = 0x400;           // move_id (u16)
inline constexpr int32_t kProcComboDamage = 0x402;      // combo_damage (u16)
inline constexpr int32_t kProcHits404 = 0x404;          // cleared with a hit sequence (u16)
inline constexpr int32_t kProcSecondHits = 0x406;       // second hit counter (u16)
inline constexpr int32_t kProcComboHits = 0x408;        // combo_hits (u16)
inline constexpr int32_t kProcResumeCode = 0x412;       // resume_code (u16)
inline constexpr int32_t kProcScratchValue = 0x420;     // scratch_value; push_speed in reactions
inline constexpr int32_t kProcPushSpeed = 0x420;
inline constexpr int32_t kProcLastDistance = 0x42C;     // last_distance
inline constexpr int32_t kProcAnimMark = 0x430;         // anim_mark
inline constexpr int32_t kProcEdgeDistLeft = 0x434;     // edge_dist_left
inline constexpr int32_t kProcEdgeDistRight = 0x438;    // edge_dist_right; tick_hook in flights
inline constexpr int32_t kProcTickHook = 0x438;
inline constexpr int32_t kProcBudget = 0x440;           // budget
inline constexpr int32_t kProcAirRoutine = 0x3CC;       // air_routine: called each frame of a jump
inline constexpr int32_t kProcLastStep = 0x43C;         // last script step performed
inline constexpr int32_t kProcInputCode = 0x448;        // input code of the step being matched
inline constexpr int32_t kProcParamTable = 0x444;       // param_table
// control_bits
inline constexpr uint32_t kControlPlayer = 0x0001;      // played by a person

// ProcessBlock words, relative to the record.
inline constexpr int32_t kProcRa = kProcBlock + 0;
inline constexpr int32_t kProcSp = kProcBlock + 4;
inline constexpr int32_t kProcFp = kProcBlock + 8;
inline constexpr int32_t kProcGp = kProcBlock + 12;

// Objects: 380 records of 0x70 bytes.
inline constexpr int32_t kObjectCount = 380;
inline constexpr int32_t kObjectSize = 0x70;

// Codes of the game's fatal stop.
inline constexpr int32_t kStopNoProcess = 4;
inline constexpr int32_t kStopNoObject = 5;
inline constexpr int32_t kStopPaletteMissing = 9;
inline constexpr int32_t kStopPoolExhausted = 16;

}  // namespace recompiled::game
