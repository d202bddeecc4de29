#pragma once
// The game's display object (GameObject, 112 bytes) and the frame record it
// shows (SpriteFrame): their fields, relative to the record.
#include <cstdint>

namespace recompiled::game::data {

struct GameObject {
    static constexpr int32_t size = 0x70;  // the record's size
    static constexpr int32_t link = 0x00;  // list link
    static constexpr int32_t owner = 0x04;  // chain link of pieces, or the owner
    static constexpr int32_t accel_y = 0x08;  // vertical acceleration, 16.16
    static constexpr int32_t vel_x = 0x0C;  // horizontal speed, 16.16
    static constexpr int32_t vel_y = 0x10;  // vertical speed, 16.16 (negative moves up)
    static constexpr int32_t pos_x = 0x14;  // x position, 16.16: the high halfword is the pixel
    static constexpr int32_t pos_y = 0x18;  // y position, 16.16, growing downward
    static constexpr int32_t sort_key = 0x1C;  // s16 depth, the display lists' sort key
    static constexpr int32_t flags = 0x24;  // state bits
    static constexpr int32_t width = 0x28;  // u16 width of the current frame
    static constexpr int32_t height = 0x2A;  // u16 height of the current frame
    static constexpr int32_t id = 0x30;  // u16 group tag (1 or 2: the player slot)
    static constexpr int32_t script_entry = 0x34;  // the script entry shown
    static constexpr int32_t character = 0x38;  // u16 kind; a fighter's character number
    static constexpr int32_t frame = 0x3C;  // current frame record
    static constexpr int32_t palette = 0x40;  // u16 palette slot (0xFFFF: none)
    static constexpr int32_t frame_h = 0x48;  // u16 height of the shown frame
    static constexpr int32_t frame_size = 0x48;  // the shown frame's height and width as one word
    static constexpr int32_t frame_w = 0x4A;  // u16 width of the shown frame
    static constexpr int32_t scale = 0x4C;  // scale pair (0x0100: full size)
    static constexpr int32_t draw_flags = 0x50;  // u16 drawing flags (0x10 faces left, 0x20 flipped)
    static constexpr int32_t resource = 0x52;  // u16 image slot (0xFFFF: none)
    static constexpr int32_t image = 0x54;  // image word from the frame descriptor
    static constexpr int32_t anim_base = 0x58;  // animation base
    static constexpr int32_t frame_offset = anim_base;
    static constexpr int32_t create_param = 0x5C;  // word given at creation
    static constexpr int32_t own_frame = 0x60;  // a frame record inside the object
};
using DisplayObject = GameObject;

// A frame record, read only: in cartridge data, or the object's own frame
// record (GameObject::own_frame) that a fighter-style object's frame names.
struct SpriteFrame {
    static constexpr int32_t image = 0x0;  // image data; copied into GameObject::image
    static constexpr int32_t size = 0x4;  // height and width as one word; copied into GameObject::frame_size
    static constexpr int32_t height = 0x4;  // u16
    static constexpr int32_t width = 0x6;  // u16
    static constexpr int32_t hot_x = 0x8;  // s16 x hot spot
    static constexpr int32_t hot_y = 0xA;  // s16 y hot spot
    static constexpr int32_t palette_source = 0xC;  // palette source address
    // In an object's own frame record, over the palette source: the hot spot
    // as shown, mirrored and flipped by the object's draw_flags.
    static constexpr int32_t anchor_y = 0xC;  // s16
    static constexpr int32_t anchor_x = 0xE;  // s16
};

}  // namespace recompiled::game::data
