#pragma once
// The boot image's part for the computer fighter: the routine lists and
// chance tables of its decision tree, its reactions to the opponent's
// actions, the one-player ladder, and the held-button combinations of the
// start-of-fight set-up.
#include <cstdint>
#include <initializer_list>

#include "game_image_fight.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kComputerRecords = 0x80044000;

namespace computer {

using W = sound_game::Writer;

// The game's own computer actions the lists name (the image's choice: a
// walk toward the opponent, a walk away, the two attacks of the attack
// list, a grab and a guard).
// Walks toward the opponent, at most 48 frames, until nearer than 59.
inline constexpr uint32_t kApproach = 0x8005EADC;
// Walks toward the opponent until nearer than 51, then chooses again as at
// middle distance.
inline constexpr uint32_t kLongApproach = 0x8005F00C;
// Walks toward the opponent, at most 48 frames, until nearer than 55, and
// grabs it (the character's scripted grab: its reach, then its hit test).
inline constexpr uint32_t kGrab = 0x80065C84;
// Walks away, at most 64 frames, until farther than 102.
inline constexpr uint32_t kRetreat = 0x8005EFE0;
// The move of attack slot 2 (the punch) with script 14, and of slot 3 (the
// kick) with script 15, repeated while they connect.
inline constexpr uint32_t kPunch = 0x80060768;
inline constexpr uint32_t kKick = 0x80060734;
// Faces the opponent and guards (action 0x0700) while the opponent is
// busy, at most 128 frames.
inline constexpr uint32_t kGuard = 0x80061204;

// The reaction table every character shares: 256 rows by action category,
// all 0 but category 1 (the attack chains), whose items 1 and 2 (chains A
// and B, actions 0x0101 and 0x0102) are answered by the reaction entry
// 0x80063C84: the reaction choice with the pair at 0x800A98C4, the guard
// both times. At every level the choice reacts with a chance of 750 per
// mille (the repeat limit 7 never forces it), and a decision clears the
// code last reacted to, so it draws again while the attack runs: a computer
// fighter guards about nine in ten of the attacks it sees start while it
// walks or stands, and none while it attacks itself (its attack does not
// tick).
inline constexpr uint32_t kReactionEntry = 0x80063C84;
inline constexpr uint32_t kGuardPair = 0x800A98C4;
inline constexpr uint16_t kReactionChance = 750, kRepeatLimit = 7;
inline constexpr uint32_t kReactionRows = kComputerRecords;
inline constexpr uint32_t kAttackReactions = kComputerRecords + 0x400;
// The first preset start's fight table, laid out as the game's (the next
// begins 4 bytes on): one opponent, then the end. A game from the select
// menu takes its computer side's character from it.
inline constexpr uint32_t kLadder = 0x800A623C;
inline constexpr uint16_t kLadderCharacters[] = {2};

// A routine list {chance, count, routines...} at a fixed address.
inline void write_list(W& o, uint32_t at, std::initializer_list<uint32_t> routines) {
    o.h(W::g(at), 0);
    o.h(W::g(at + 2), uint32_t(routines.size()));
    uint32_t a = at + 4;
    for (uint32_t r : routines) o.w(W::g(a), r), a += 4;
}

}  // namespace computer

inline void write_computer(sound_game::Writer& o) {
    using namespace computer;
    // The decision tree's lists, by distance band (the chance tables stay
    // 0: every chance test answers no). Far: close in.
    write_list(o, 0x800A9084, {kLongApproach, kApproach});
    write_list(o, 0x800A9098, {kLongApproach, kApproach});
    // 96-191: close in.
    write_list(o, 0x800A90A8, {kApproach, kLongApproach});
    // 55-95: attack or close in.
    write_list(o, 0x800A90C0, {kPunch, kKick, kApproach});
    write_list(o, 0x800A90DC, {kPunch, kKick, kApproach});
    // Below 55: punch, grab, walk away or guard (four: the chance table of
    // the answer to a jump follows at 0x800A911C).
    write_list(o, 0x800A9108, {kPunch, kGrab, kRetreat, kGuard});
    // The close attack choices and the answer to a hit opponent.
    write_list(o, 0x800A913C, {kPunch, kKick});
    write_list(o, 0x800A9150, {kPunch, kKick});
    write_list(o, 0x800A9258, {kPunch, kKick});
    // The finishing plan's move once the round is won and the opponent
    // stands dazed (the plan that walks up to it): the kick. Empty, the
    // plan went to address 0.
    write_list(o, 0x800A9284, {kKick});
    // The finishing move's graphics banks by character (the beaten fighter
    // is drawn with its character's bank): none, only the end key. Zero, the
    // search ran past the table and read a bank through a stray word.
    o.h(W::g(0x800AB060), 0xFFFF);
    // The extra attack: chance 0, the punch.
    o.w(W::g(0x800A9254), kPunch);
    o.w(W::g(kReactionRows + 4 * 1), kAttackReactions);
    o.w(W::g(kAttackReactions + 4 * 1), kReactionEntry);
    o.w(W::g(kAttackReactions + 4 * 2), kReactionEntry);
    o.w(W::g(kGuardPair), kGuard);
    o.w(W::g(kGuardPair + 4), kGuard);
    for (uint32_t level = 0; level < 10; ++level) {
        o.h(W::g(0x800A9BF8 + 2 * level), kRepeatLimit);
        o.h(W::g(0x800A9BE4 + 2 * level), kReactionChance);
    }
    for (uint32_t c = 0; c < kCharacters; ++c) o.w(W::g(0x800A96D4 + 4 * c), kReactionRows);
    uint32_t a = kLadder;
    for (uint16_t c : kLadderCharacters) o.h(W::g(a), c), a += 2;
    o.h(W::g(a), 0xFFFF);
    // The held-button combinations of the start-of-fight set-up (modes 0-2,
    // player 1 then player 2): left and right held together, which no pad
    // gives, would send the fighter to the waiting pose before the fight.
    // With zero entries every stage of modes 1 and 2 (stages 4, 10, 13, 14,
    // 18 and 19) matched at once and sent the fighter to address 0.
    for (uint32_t e = 0x800A7E28; e < 0x800A7E28 + 48; e += 8) {
        o.h(W::g(e), 0xA000);
        o.h(W::g(e + 2), 0xA000);
        o.w(W::g(e + 4), 0x8003C084);
    }
}

}  // namespace game_image
