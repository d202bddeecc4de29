#pragma once
// The boot image's part for the controllers: the stick's travel, the table
// that maps a controller's bits into the game's input halfword, and the
// button events that start processes.
#include <cstdint>

#include "sound_game.h"

namespace game_image {

// The game's input halfword, bit by bit, for each controller bit (buttons
// 0-15, then the stick's up, down, left and right). The game remaps the
// halfword once more: in a fight bits 0 and 7 become the attack bit 0x4,
// 2 the attack bit 0x10, 3 0x80, 1 and 4 the guard bit 0x8, 5 0x20, 6
// 0x40; on the other screens bits 0-7 become the confirm bits 0x4-0x80.
// Bits 8 and 11-15 keep their place everywhere: 0x800 is the game's
// confirm bit (it also answers the power-on screen and closes the pause),
// 0x1000 up (the jump), 0x4000 down (the crouch), 0x8000 and 0x2000 the
// directions toward smaller and larger x. START is bit 0x100 alone, whose
// press starts the player's start process: the button that answers the
// power-on screen (A) is not a start press.
namespace input {
inline constexpr uint16_t kStart = 0x0100, kConfirm = 0x0800;
inline constexpr uint16_t kUp = 0x1000, kRight = 0x2000, kDown = 0x4000, kLeft = 0x8000;
// Controller bits: C-right, C-left, C-down, C-up, R, L, -, -, pad right,
// left, down, up, START, Z, B, A, stick up, down, left, right.
inline constexpr uint16_t kGameBits[20] = {0,     0x0080, 0x0008, 0x0040, 0x0010, 0x0020, 0,    0,     kRight, kLeft,
                                           kDown, kUp,    kStart, 0x0002, 0x0004, kConfirm | 0x0001,
                                           kUp,   kDown,  kLeft,  kRight};
// The start bit's number and the attack buttons' bits after the fight's
// remap, in the order of the command processes' ids 0-5, and the event
// codes of their presses.
inline constexpr uint32_t kStartBit = 8;
inline constexpr uint32_t kFirstAttackBit = 2;
inline constexpr uint32_t kPlayer1Press = 32, kPlayer2Press = 48;
// The command processes of ids 0-5 of each player (mode 1: the fighter's
// status record names the command of its control routine).
inline constexpr uint32_t kPlayer1Commands = 0x80014D88, kPlayer2Commands = 0x80014F98;
inline constexpr uint32_t kCommandEntrySize = 0x58;
}  // namespace input

inline void write_input(sound_game::Writer& o) {
    using W = sound_game::Writer;
    // The stick's full travel.
    o.w(W::g(0x800F7820), 80);
    o.w(W::g(0x800F7824), 80);
    for (uint32_t n = 0; n < 20; ++n) o.h(W::g(0x800CA6F0 + 2 * (n + 1)), input::kGameBits[n]);
    // Start pressed by player 1 or player 2 starts the player's start
    // process.
    o.h(W::g(0x800A4AD0 + 8 * (input::kPlayer1Press + input::kStartBit)), 48);
    o.w(W::g(0x800A4AD0 + 8 * (input::kPlayer1Press + input::kStartBit) + 4), 0x800151A8);
    o.h(W::g(0x800A4AD0 + 8 * (input::kPlayer2Press + input::kStartBit)), 49);
    o.w(W::g(0x800A4AD0 + 8 * (input::kPlayer2Press + input::kStartBit) + 4), 0x80015330);
    // A press of an attack or guard bit (0x4-0x80) starts the player's
    // command process of that id.
    for (uint32_t id = 0; id < 6; ++id) {
        for (uint32_t p = 0; p < 2; ++p) {
            const uint32_t code = (p == 0 ? input::kPlayer1Press : input::kPlayer2Press) + input::kFirstAttackBit + id;
            const uint32_t entry = (p == 0 ? input::kPlayer1Commands : input::kPlayer2Commands) + input::kCommandEntrySize * id;
            o.h(W::g(0x800A4AD0 + 8 * code), 50 + p);
            o.w(W::g(0x800A4AD0 + 8 * code + 4), entry);
        }
    }
}

}  // namespace game_image
