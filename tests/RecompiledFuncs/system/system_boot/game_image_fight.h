#pragma once
// The boot image's part for the fighters and the fight.
#include <initializer_list>

#include "game_image_records.h"

namespace game_image {

// This part's records lie from here in the empty code range.
inline constexpr uint32_t kFightRecords = 0x80040000;
// A palette of no colours (count word, 256 colours: all zero) for every
// picture and fighter of this part.
inline constexpr uint32_t kFightPalette = kFightRecords;

// Every character's data block (one for all of them), as it lies in ROM and
// in its cache slot: the character's two files, the image data (0x100 bytes,
// empty) and at block + 0x100 the animation data: the two animation tables
// of 90 script offsets each (from the animation data), the scripts, the
// frame references they name, the frame records and their picture (its
// pixels are the sprites part's).
inline constexpr uint32_t kFighterRom = 0xB00000;
inline constexpr uint32_t kFighterFirstFile = 0x100;
inline constexpr uint32_t kFighterSize = kFighterFirstFile + 0x1100;
inline constexpr uint32_t kSecondTable = 0x168;
inline constexpr uint32_t kTableEntries = 90;
inline constexpr uint32_t kCharacters = 32;

namespace fighter {
// The scripts: standing (four frames, then a jump back to its start);
// segments (six one-frame segments, each ended by the end word, for the
// moves that run a script to its end or skip segments); the turn (a flip,
// then one frame); the crouch (three crouched frames).
inline constexpr uint32_t kStand = 0x300, kSegments = 0x320, kTurn = 0x360, kCrouch = 0x370;
// The vanish: the finishing move shows the beaten fighter as an effect
// object made from the record its script's first word names (not a frame
// reference): 8 x 8 of the fighters' picture (its offset in the block, as
// the frames give it) with their palette (an address).
inline constexpr uint32_t kVanish = 0x380, kVanishFrame = 0x3E0;
// Frame references and frame records: standing 64 high, crouched 40 high,
// both 48 wide with the anchor at the feet's middle.
inline constexpr uint32_t kStandReference = 0x390, kCrouchReference = 0x394;
inline constexpr uint32_t kStandFrame = 0x3A0, kCrouchFrame = 0x3C0;
inline constexpr uint32_t kImage = 0x400;
// Script numbers of the first table: standing, the two walks, the turn,
// the crouch, the turn while crouched, the crouch guard; the grab's reach
// (a segment: one frame and its end), every character's opening animation
// of its scripted grab, which plays it to its end before its hit test.
inline constexpr uint32_t kStandScript = 0, kForwardScript = 1, kBackScript = 2, kTurnScript = 3, kCrouchScript = 4,
                          kCrouchTurnScript = 5, kCrouchGuardScript = 6, kGrabScript = 8, kVanishScript = 78;

inline uint32_t script_of(uint32_t n) {
    switch (n) {
        case kStandScript:
        case kForwardScript:
        case kBackScript: return kStand;
        case kTurnScript:
        case kCrouchTurnScript: return kTurn;
        case kCrouchScript:
        case kCrouchGuardScript: return kCrouch;
        case kVanishScript: return kVanish;
        default: return kSegments;
    }
}

inline void write_frame(sound_game::Writer& o, uint32_t f, uint32_t height) {
    o.w(f, kImage);
    o.h(f + 4, height);
    o.h(f + 6, 48);
    o.h(f + 8, 24);
    o.h(f + 10, height);
    o.h(f + 12, height);
    o.h(f + 14, 24);
}
}  // namespace fighter

inline void write_fighter_block(sound_game::Writer& o) {
    using namespace fighter;
    const uint32_t d = kFighterRom + kFighterFirstFile;
    for (uint32_t n = 0; n < kTableEntries; ++n) {
        o.w(d + 4 * n, script_of(n));
        o.w(d + kSecondTable + 4 * n, script_of(n));
    }
    for (uint32_t n = 0; n < 4; ++n) o.w(d + kStand + 4 * n, kStandReference);
    o.w(d + kStand + 16, 1);
    o.w(d + kStand + 20, kStand);
    for (uint32_t n = 0; n < 6; ++n) o.w(d + kSegments + 8 * n, kStandReference);
    o.w(d + kTurn, 2);
    o.w(d + kTurn + 4, kStandReference);
    for (uint32_t n = 0; n < 3; ++n) o.w(d + kCrouch + 4 * n, kCrouchReference);
    o.w(d + kVanish, kVanishFrame);
    o.w(d + kVanishFrame, kImage);
    o.h(d + kVanishFrame + 4, 8);
    o.h(d + kVanishFrame + 6, 8);
    o.w(d + kVanishFrame + 12, kFightPalette);
    o.w(d + kStandReference, kStandFrame);
    o.w(d + kCrouchReference, kCrouchFrame);
    write_frame(o, d + kStandFrame, 64);
    write_frame(o, d + kCrouchFrame, 40);
}

// The match intro's pictures and scripts in the scene data set (the intro
// loads its stage from that set): every picture block an empty picture,
// every script one frame and its end, every digit the same frame.
inline constexpr uint32_t kIntroFrame = 0x803F1840;

inline void write_intro(sound_game::Writer& o) {
    for (uint32_t block : {kIntroFrame, 0x803F16C0u, 0x803F1718u, 0x803F17B8u, 0x803F1870u, 0x803F1880u, 0x803F18FCu,
                           0x803F196Cu}) {
        write_picture(o, block);
        o.w(rom_of(block) + 12, kFightPalette);
    }
    for (uint32_t script : {0x803F15F8u, 0x803F161Cu, 0x803F1654u}) o.w(rom_of(script), kIntroFrame);
    for (uint32_t d = 0; d < 10; ++d) {
        o.w(rom_of(0x803F1694 + 4 * d), kIntroFrame);
        o.w(rom_of(0x803F190C + 4 * d), kIntroFrame);
    }
    // The code entry's change flags: position i changes while its halfword
    // (one of those the entry clears every tick) is set.
    const uint32_t flags[6] = {0x80257738, 0x80257740, 0x80257748, 0x8025773A, 0x80257742, 0x8025774A};
    for (uint32_t i = 0; i < 6; ++i) o.w(sound_game::Writer::g(0x800A618C + 4 * i), flags[i]);
}

// The fight-start picture: overlay 4 (loaded into the overlay area from
// 0x803E1000) holds its frame record and its closing script (the frame and
// its end); the start announcer's helper 11 is the routine that shows it
// and lets the fighters start (func_8002DBAC).
inline constexpr uint32_t kStartPictureRom = 0xB02000;
inline constexpr uint32_t kStartPictureRam = 0x803E1000;
inline constexpr uint32_t kStartPictureSize = 0x1000;

inline void write_start_picture(sound_game::Writer& o) {
    using W = sound_game::Writer;
    const uint32_t e = W::g(0x800A27D4 + 24 * 4);
    o.w(e, kStartPictureRom);
    o.w(e + 4, kStartPictureRom + kStartPictureSize);
    o.w(e + 8, kStartPictureRam);
    const uint32_t frame = kStartPictureRom + (0x803E1568 - kStartPictureRam);
    o.w(frame, kEmptyImage);
    o.h(frame + 4, 8);
    o.h(frame + 6, 8);
    o.w(frame + 12, kFightPalette);
    const uint32_t script = kStartPictureRom + (0x803E1540 - kStartPictureRam);
    o.w(script, 0x803E1568);
    o.w(W::g(0x800A5590 + 4 * 11), 0x8002DBAC);
}

// The fighters' controls and attacks.
namespace moves {
// This part's tables.
inline constexpr uint32_t kTables = kFightRecords + 0x1000;
// A routine table of no routine for any character (32 zero words): what
// every command process calls after its command.
inline constexpr uint32_t kNoRoutines = kTables;
// The command processes' stamp pairs (the input codes' flags): two
// halfword pairs per id, 16 ids.
inline constexpr uint32_t kStamps = kTables + 0x80;
// The attacks: one list of descriptor addresses for every character, by
// attack index, and the descriptors.
inline constexpr uint32_t kAttackList = kTables + 0x100;
inline constexpr uint32_t kPunch = kTables + 0x180;
inline constexpr uint32_t kKick = kTables + 0x190;
// One voice group record for every group: one alternative a row.
inline constexpr uint32_t kVoiceGroup = kTables + 0x1A0;
// Every character's name (shown for the winner of a round and of a
// match): an empty text.
inline constexpr uint32_t kName = kTables + 0x1B0;
// The special move's descriptor and the routine table of its command
// process (32 words, every character the same entry).
inline constexpr uint32_t kRush = kTables + 0x1C0;
inline constexpr uint32_t kSpecialRoutines = kTables + 0x200;
// Every character's own sounds (16 entries: the driver's sound 0).
inline constexpr uint32_t kOwnSounds = kTables + 0x280;
// The throw's routine table of its command process.
inline constexpr uint32_t kThrowRoutines = kTables + 0x2A0;

// Walking: the animation speed (ticks a frame) and the speed in 1/4096
// pixels a tick, forward and back.
inline constexpr uint16_t kWalkFrames = 4;
inline constexpr uint16_t kWalkSpeed = 0x1800;  // 1.5 pixels a tick
// The status records: per command process id (0-9) the command of the
// fighter's control routine (0: none). In the idle loop a punch (id 0,
// the attack bit 0x4) starts attack chain A, a kick (id 2, 0x10) chain B.
inline constexpr uint32_t kIdleStatus = 0x800A7DCC;
inline constexpr uint16_t kPunchCommand = 9, kKickCommand = 10;
// Damage: high byte clean, low byte guarded.
inline constexpr uint16_t kPunchDamage = 0x0C00, kKickDamage = 0x1000;
// The clean-hit reaction (the standing hit: push-back and recoil) and
// the guard reaction (a push-back at 3.2 and the recoil alone). The guard
// reaction sets the push-back speed that the push-back tail 0x80057F94
// reads; entered bare, the tail read what a computer fighter's reaction
// choice leaves in that word, its move-history cursor 0x802576EC, and
// pushed the guard 32,731 pixels a tick.
inline constexpr uint32_t kStandingHit = 0x80057AC0;
inline constexpr uint32_t kGuardRecoil = 0x8006BDC0;
// The special move: C-up then L (the command processes of ids 4 and 3)
// within half a second start the ground rush strike (action 0x210), whose
// attack index 16 knocks the opponent back (clean-hit reaction 1).
inline constexpr uint32_t kSpecialId = 3, kSpecialFirstId = 4;
inline constexpr uint32_t kSpecialEntry = 0x8004C27C, kSpecialList = 0x800AB480;
inline constexpr uint32_t kRushRoutine = 0x8004A294;
inline constexpr uint32_t kRushAttack = 16;
inline constexpr uint16_t kSpecialWindow = 30;
inline constexpr uint16_t kRushDamage = 0x1400;
inline constexpr uint16_t kRushReaction = 1;
inline constexpr uint32_t kKnockBack = 0x80057C90;
// The throw: A (the command process of id 0) while the opponent is free
// and less than 60 pixels away (the grab check as the command's
// condition) seizes it (action 0x504), holds it on script 7 of its first
// table, releases it into a flight that lands it with the throw's damage
// (per thrower's character) and knocks it down.
inline constexpr uint32_t kThrowId = 0;
inline constexpr uint32_t kThrowEntry = 0x8004C2A0, kThrowList = 0x800AB4B0;
inline constexpr uint32_t kThrowRoutine = 0x80040E84;
inline constexpr uint32_t kGrabCheck = 0x8003EED4;
inline constexpr uint16_t kHeldScript = 7;
inline constexpr uint16_t kThrowDamage = 28;

// An attack box: x offset from the attacker (toward the opponent), y
// offset from its feet, width and height (in descriptor units: 80/100 of
// them horizontally, 85/100 vertically), the reactions (clean, guarded),
// the damage, no hit flags.
inline void write_attack(sound_game::Writer& o, uint32_t at, int16_t x, int16_t y, int16_t w, int16_t h,
                         uint16_t damage, uint16_t reactions = 0) {
    using W = sound_game::Writer;
    o.h(W::g(at), uint16_t(x));
    o.h(W::g(at + 2), uint16_t(y));
    o.h(W::g(at + 4), uint16_t(w));
    o.h(W::g(at + 6), uint16_t(h));
    o.h(W::g(at + 8), reactions);
    o.h(W::g(at + 10), damage);
    o.h(W::g(at + 12), 0);
}

// A command entry: any held buttons, action kind 1 (the fighter free and
// standing), the condition routine (0: none), the move routine, the window
// and the one sequence of ids (newest first) on either side.
inline void write_command(sound_game::Writer& o, uint32_t at, uint32_t routine, uint16_t window,
                          std::initializer_list<uint16_t> ids, uint32_t condition = 0) {
    using W = sound_game::Writer;
    o.h(W::g(at), 0xFC);
    o.h(W::g(at + 2), 0xFC);
    o.w(W::g(at + 4), 1);
    o.w(W::g(at + 8), condition);
    o.w(W::g(at + 12), routine);
    o.h(W::g(at + 16), window);
    uint32_t n = 0;
    for (uint16_t id : ids) {
        o.h(W::g(at + 0x12 + 2 * n), id);
        o.h(W::g(at + 0x1E + 2 * n), id);
        ++n;
    }
}
}  // namespace moves

inline void write_moves(sound_game::Writer& o) {
    using W = sound_game::Writer;
    using namespace moves;
    for (uint32_t c = 0; c < kCharacters; ++c) {
        for (uint32_t table : {0x800A37B0u, 0x800A3830u}) {
            o.h(W::g(table + 4 * c), kWalkFrames);
            o.h(W::g(table + 4 * c + 2), kWalkSpeed);
        }
        o.w(W::g(0x800AFDB0 + 4 * c), kAttackList);
        o.w(W::g(0x800A1ED4 + 4 * c), kOwnSounds);
    }
    o.h(W::g(kIdleStatus + 2 * 0), kPunchCommand);
    o.h(W::g(kIdleStatus + 2 * 2), kKickCommand);
    for (uint32_t id = 0; id < 10; ++id) {
        if (id != kSpecialId && id != kThrowId) o.w(W::g(0x800A8780 + 4 * id), kNoRoutines);
        o.w(W::g(0x800A8AB8 + 4 * id), kNoRoutines);
    }
    for (uint32_t id = 0; id < 16; ++id) {
        o.w(W::g(0x800A4CF4 + 8 * id), kStamps + 8 * id);
        o.w(W::g(0x800A4CF4 + 8 * id + 4), kStamps + 8 * id + 4);
    }
    // Attack indexes 2 (chain A) and 3 (chain B); the others punch.
    // Attack index 16: the rush.
    for (uint32_t i = 0; i < 32; ++i)
        o.w(W::g(kAttackList + 4 * i), i == 3 ? kKick : i == kRushAttack ? kRush : kPunch);
    // The punch reaches from 26 to 74 pixels ahead at chest height, the
    // kick and the rush from 32 to 88 lower down.
    write_attack(o, kPunch, 92, -60, 60, 30, kPunchDamage);
    write_attack(o, kKick, 110, -40, 70, 30, kKickDamage);
    write_attack(o, kRush, 110, -40, 70, 30, kRushDamage, kRushReaction << 8);
    for (uint32_t c = 0; c < kCharacters; ++c) o.w(W::g(kSpecialRoutines + 4 * c), kSpecialEntry);
    o.w(W::g(0x800A8780 + 4 * kSpecialId), kSpecialRoutines);
    write_command(o, kSpecialList, kRushRoutine, kSpecialWindow, {uint16_t(kSpecialId), uint16_t(kSpecialFirstId)});
    o.h(W::g(kSpecialList + 0x2C), 0);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        o.w(W::g(kThrowRoutines + 4 * c), kThrowEntry);
        o.h(W::g(0x800A7F98 + 2 * c), kHeldScript);
        o.h(W::g(0x800A7F50 + 2 * c), kThrowDamage);
    }
    o.w(W::g(0x800A8780 + 4 * kThrowId), kThrowRoutines);
    write_command(o, kThrowList, kThrowRoutine, 0, {}, kGrabCheck);
    o.h(W::g(kThrowList + 0x2C), 0);
    // The streak a match's loser must have had for the streak screen.
    o.h(W::g(0x800A756A), 3);
    // The names' two rows of pages, 32 characters each (the words of
    // characters 30 and 31 of the first row hold the first title screen's
    // scrolling text).
    for (uint32_t c = 0; c < 30; ++c) {
        o.w(W::g(0x800B4CD8 + 4 * c), kName);
        o.w(W::g(0x800B4CD8 + 4 * (kCharacters + c)), kName);
    }
    // The voice groups: no object kind has a row (the fighters are
    // silent).
    o.h(W::g(kVoiceGroup), 1);
    for (uint32_t g = 0; g < 10; ++g) o.w(W::g(0x800A19D4 + 4 * g), kVoiceGroup);
    for (uint32_t a = 0x800A19FC; a < 0x800A1AA8; a += 2) o.h(W::g(a), 0xFFFF);
    for (uint32_t n = 0; n < 16; ++n) {
        o.w(W::g(0x800A8AE0 + 4 * n), n == kRushReaction ? kKnockBack : kStandingHit);
        o.w(W::g(0x800A8D28 + 4 * n), kGuardRecoil);
    }
}

inline void write_fight(sound_game::Writer& o) {
    using W = sound_game::Writer;
    write_fighter_block(o);
    write_moves(o);
    write_intro(o);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        o.w(W::g(0x800A257C + 8 * c), kFighterRom);
        o.w(W::g(0x800A257C + 8 * c + 4), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c), kFighterRom + kFighterFirstFile);
        o.w(W::g(0x800A247C + 8 * c + 4), kFighterRom + kFighterSize);
        // Every character steps its animation every 4 ticks.
        o.b(W::g(0x800A3790 + c), 4);
        // No Part places the fighters of a fight on the scene's floor line
        // at its start: they stand at y 0, where the set-up makes them.
        // What does place a fighter there (a character or form change)
        // puts it at the floor line (200) less its character's height
        // offset, so every offset is 200: such a fighter stays at y 0.
        o.h(W::g(0x800A3620 + 2 * c), 200);
        // The scripted grab's opening animation: the reach, which ends (the
        // standing script of entry 0 loops, and the grab never ended).
        o.b(W::g(0x800A9024 + c), uint8_t(fighter::kGrabScript));
    }
    // The fighters' helper processes (the table up to the message table
    // after it): each ends at once (func_8005A69C).
    for (uint32_t a = 0x800A5590; a < 0x800A56CC; a += 4) o.w(W::g(a), 0x8005A69C);
    write_start_picture(o);
    // The fighters' palette banks (the base banks, the flag bank among them,
    // and the other banks): all the one palette.
    for (uint32_t a = 0x800A3660; a < 0x800A3760; a += 4) o.w(W::g(a), kFightPalette);
    // The demonstration script: characters 0 and 1 on arena 0 for 150 ticks.
    const uint32_t script = W::g(0x800A9C0C);
    o.h(script + 0, 0);
    o.h(script + 2, 0);
    o.h(script + 4, 1);
    o.h(script + 6, 100);
    o.h(script + 8, 220);
    o.h(script + 0x14, 150);
    o.h(script + 24, 0xFFFF);
}

}  // namespace game_image
