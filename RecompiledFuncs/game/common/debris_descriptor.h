#pragma once
// A descriptor of a debris burst (DebrisDescriptor, 28 bytes, game data): a
// burst reads a list of them up to the first whose count is 0.
#include <cstdint>

namespace recompiled::game::data {

struct DebrisDescriptor {
    static constexpr int32_t size = 28;  // the record's size
    static constexpr int32_t count = 0x00;  // s16 pieces made (0 ends the list, negative makes one)
    static constexpr int32_t dx = 0x02;  // s16 added to the burst centre's x
    static constexpr int32_t dy = 0x04;  // s16 added to the burst centre's y
    static constexpr int32_t gravity = 0x06;  // s16, the piece process's gravity word
    static constexpr int32_t frame = 0x08;  // the piece's SpriteFrame
    static constexpr int32_t animation = 0x0C;  // the piece process's anim_cursor: an index, or a script
    static constexpr int32_t spread_x = 0x10;  // u16: bit 0 also a mirrored piece; the rest << 8 is the
                                               // random range of the horizontal speed
    static constexpr int32_t speed_x = 0x12;  // s16 base horizontal speed, << 7
    static constexpr int32_t spread_up = 0x14;  // s16 random range of the upward speed, << 8
    static constexpr int32_t speed_up = 0x16;  // s16 base upward speed, << 7
    static constexpr int32_t piece_word = 0x18;  // u16 for the piece process's +0x440
    static constexpr int32_t routine = 0x1A;  // u16 index into debris_routine_table
};

}  // namespace recompiled::game::data
