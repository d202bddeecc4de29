#pragma once
// Guest addresses of the match flow's globals: who plays, the rounds, the
// clock, the ladder and the computer level (sign-extended, as loaded).
#include <cstdint>

#include "recompiled/funcs.h"

namespace recompiled::game::match {

// Per player (1 / 2).
inline constexpr int32_t kState1 = int32_t(0x80169938);
inline constexpr int32_t kState2 = int32_t(0x80169BD0);
inline constexpr int32_t kCharacter1 = int32_t(0x8016997C);
inline constexpr int32_t kCharacter2 = int32_t(0x80169C20);
inline constexpr int32_t kHealth1 = int32_t(0x8016998C);
inline constexpr int32_t kHealth2 = int32_t(0x80169C60);
inline constexpr int32_t kRoundsWon1 = int32_t(0x801699B8);
inline constexpr int32_t kRoundsWon2 = int32_t(0x80169C8A);
inline constexpr int32_t kObject1 = int32_t(0x8016994C);
inline constexpr int32_t kObject2 = int32_t(0x80169BF4);
inline constexpr int32_t kFighter1 = int32_t(0x80169958);
inline constexpr int32_t kFighter2 = int32_t(0x80169C08);
inline constexpr int32_t kStreak1 = int32_t(0x802576C0);
inline constexpr int32_t kStreak2 = int32_t(0x802576C4);
inline constexpr int32_t kRoundsSinceEntry1 = int32_t(0x802576C8);
inline constexpr int32_t kRoundsSinceEntry2 = int32_t(0x802576CC);
inline constexpr int32_t kButtons1 = int32_t(0x8014C376);
inline constexpr int32_t kButtons2 = int32_t(0x8014C374);

inline constexpr int32_t kPlaying = 1;
inline constexpr int32_t kFullHealth = 166;

// The match.
inline constexpr int32_t kPhase = int32_t(0x80169924);
inline constexpr int32_t kMatchKind = int32_t(0x8015D610);
inline constexpr int32_t kLastRound = int32_t(0x80169ADC);
inline constexpr int32_t kRoundCounter = int32_t(0x802576A4);
inline constexpr int32_t kWinner = int32_t(0x802576A8);
inline constexpr int32_t kVersusCounter = int32_t(0x802576BC);
inline constexpr int32_t kContinues = int32_t(0x8016991C);
inline constexpr int32_t kUnlimitedContinues = int32_t(0x8016991E);
inline constexpr int32_t kClockTens = int32_t(0x8014C3D6);
inline constexpr int32_t kClockUnits = int32_t(0x8014C3D8);
inline constexpr int32_t kRoundOver = int32_t(0x8025762C);
inline constexpr int32_t kMatchRunning = int32_t(0x801D7D20);
inline constexpr int32_t kArena = int32_t(0x80257684);
inline constexpr int32_t kPauseLevel = int32_t(0x801B3D00);
inline constexpr int32_t kFinishMarker = int32_t(0x802575D8);

// The one-player ladder.
inline constexpr int32_t kLadder = int32_t(0x802576AC);
inline constexpr int32_t kLadderPosition = int32_t(0x802576B4);
inline constexpr int32_t kGroupLists = int32_t(0x800A4930);
inline constexpr int32_t kLadderLosses = int32_t(0x8014C330);
inline constexpr int32_t kLevelCounter = int32_t(0x8025769C);

// Display objects' tags.
inline constexpr int32_t kTextList = int32_t(0x80156A78);
inline constexpr int32_t kNewTextTag = 2049;
inline constexpr int32_t kFightTag = 256;
inline constexpr int32_t kWholeTag = 0xFFFF;

// Yes/no answers.
inline constexpr int32_t kYes = 0x8000;
inline constexpr int32_t kNo = 0x4000;

// The title sequence that follows a match.
inline constexpr int32_t kTitleSequence = int32_t(0x80071F0C);

// Nobody plays any more: phase 11 (match over), the match not running,
// no ladder, level 0 and both players out.
inline void leave_match(uint8_t* rdram, zrv_context* ctx) {
    MEM_HU(0, kPhase) = 11;
    MEM_HU(0, kMatchRunning) = 0;
    func_8003A770(rdram, ctx);
    MEM_H(0, int32_t(0x80257694)) = 0;
    MEM_HU(0, kState1) = 0;
    MEM_HU(0, kState2) = 0;
}

}  // namespace recompiled::game::match
