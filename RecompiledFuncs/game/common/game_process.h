#pragma once
// The game's process record (GameProcess, 0x450 bytes): its fields, relative
// to the record; the words from +0x3B8 are a fighter process's own.
#include <cstdint>

namespace recompiled::game::data {

struct GameProcess {
    static constexpr int32_t size = 0x450;  // the record's size
    static constexpr int32_t block = 0x08;  // ProcessBlock: ra, sp, fp, gp, s0-s7
    static constexpr int32_t stack_guard = 0x03C;  // 0x12345678, below the stack
    static constexpr int32_t stack_top = 0x3A0;  // top of the process stack
    static constexpr int32_t input_ptr = 0x3B8;  // address of the u16 buttons
    static constexpr int32_t opponent = 0x3BC;  // the opponent's object
    static constexpr int32_t opponent_process = 0x3C0;  // the opponent's process
    static constexpr int32_t attached = 0x3C4;  // the object the process shows
    static constexpr int32_t air_routine = 0x3CC;  // called each frame of a jump
    static constexpr int32_t tick_routine = 0x3D8;  // routine the falling loop calls each frame
    static constexpr int32_t saved_param_table = 0x3E0;
    static constexpr int32_t saved_budget = 0x3E4;
    static constexpr int32_t last_reaction_code = 0x3F0;  // u16
    static constexpr int32_t anim_period = 0x3F2;  // u16 ticks a frame
    static constexpr int32_t frame_countdown = 0x3F4;  // u16 ticks to the next frame
    static constexpr int32_t action_code = 0x3F6;  // u16
    static constexpr int32_t floor = 0x3F8;  // u16 the y the fighter stands at
    static constexpr int32_t control_bits = 0x3FA;  // u16
    static constexpr int32_t move_slot = 0x3FE;  // u16
    static constexpr int32_t move_id = 0x400;  // u16
    static constexpr int32_t combo_damage = 0x402;  // u16
    static constexpr int32_t hits_404 = 0x404;  // u16, cleared with a hit sequence
    static constexpr int32_t second_hits = 0x406;  // u16 second hit counter
    static constexpr int32_t combo_hits = 0x408;  // u16
    static constexpr int32_t kind = 0x40C;  // u16 process id
    static constexpr int32_t wait = 0x40E;  // u16 ticks left to sleep
    static constexpr int32_t busy = 0x410;  // u16
    static constexpr int32_t busy_count = busy;
    static constexpr int32_t resume_code = 0x412;  // u16
    static constexpr int32_t wait_tag = 0x414;  // u16
    static constexpr int32_t owner = 0x418;  // the object the process drives
    static constexpr int32_t anim_cursor = 0x41C;  // script position
    static constexpr int32_t scratch_value = 0x420;
    static constexpr int32_t push_speed = 0x420;  // in reactions
    static constexpr int32_t last_distance = 0x42C;
    static constexpr int32_t anim_mark = 0x430;
    static constexpr int32_t edge_dist_left = 0x434;
    static constexpr int32_t edge_dist_right = 0x438;
    static constexpr int32_t tick_hook = 0x438;  // in flights
    static constexpr int32_t last_step = 0x43C;  // last script step performed
    static constexpr int32_t budget = 0x440;
    static constexpr int32_t param_table = 0x444;
    static constexpr int32_t palette = 0x444;  // in palette processes
    static constexpr int32_t input_code = 0x448;  // input code of the step being matched
    // ProcessBlock words.
    static constexpr int32_t block_ra = block + 0;
    static constexpr int32_t block_sp = block + 4;
    static constexpr int32_t block_fp = block + 8;
    static constexpr int32_t block_gp = block + 12;
};
using GameProcessRecord = GameProcess;  // the overlays' name of the record

}  // namespace recompiled::game::data
