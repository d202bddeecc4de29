#pragma once
// The cartridge data two computer fighters need to decide and act on the
// whole translated game code: player 1 (object a) at x 100 facing right,
// player 2 (object b) at x 400, scripts that end at once, empty moves and
// voices, walks, every character's reaction table at `reaction_table`,
// every common routine at `common_routine`, and the decisions' routine
// lists and chances.
#include <cstdint>
#include <initializer_list>

#include "game_memory.h"
#include "records.h"

namespace kit {

// A routine list: count and routines (its chance word left as it is).
inline void routine_list(GameMemory& m, uint32_t at, std::initializer_list<uint32_t> routines) {
    m.hu(at + 2) = uint16_t(routines.size());
    uint32_t w = at + 4;
    for (uint32_t r : routines) {
        m.w(w) = r;
        w += 4;
    }
}

inline void chance_table(GameMemory& m, uint32_t at, uint16_t per_mille) {
    for (uint32_t i = 0; i < 10; ++i) m.hu(at + 2 * i) = per_mille;
}

struct FightData {
    uint32_t anim_base;       // scripts that end at once
    uint32_t move_list;       // every slot: an empty move record
    uint32_t move_record;
    uint32_t reaction_table;
    uint32_t common_routine;
};

inline void lay_out_fight(GameMemory& m, uint32_t a, uint32_t b, const FightData& d) {
    // The fighters: player 1 at x 100 facing right, player 2 at x 400.
    for (uint32_t o : {a, b}) {
        m.h(o + fobj::kY) = 200;
        m.w(o + 0x58) = d.anim_base;
        m.w(o + 0x3C) = o + 0x800;  // its frame record
    }
    m.hu(a + fobj::kCharacter) = 1;
    m.hu(b + fobj::kCharacter) = 2;
    m.h(a + fobj::kX) = 100;
    m.h(b + fobj::kX) = 400;
    m.hu(b + 0x50) = 0x10;
    m.w(0x8016994C) = a;
    m.w(0x80169BF4) = b;
    m.hu(0x80169938) = 0;  // neither side steered by a player
    m.hu(0x80169BD0) = 0;
    m.h(0x802576EC) = 0;
    m.h(0x802576F0) = 400;
    m.h(0x802576CE) = 200;
    m.h(0x80257694) = 3;  // cpu_level
    m.h(0x8014C3D6) = 4;  // round_stage: backing off allowed
    // Scripts: every table entry 0 (a script that ends at once); the stance
    // loop's end word far past the tables.
    m.w(d.anim_base + 0x800) = 1;
    // Moves, reactions and the common routines.
    for (uint32_t ch = 0; ch < 32; ++ch) {
        m.w(0x800AFDB0 + 4 * ch) = d.move_list;
        m.w(0x800A96D4 + 4 * ch) = d.reaction_table;
        m.h(0x800A9160 + 2 * ch) = -1;
        m.h(0x800A91DC + 2 * ch) = -1;
    }
    for (uint32_t s = 0; s < 32; ++s) m.w(d.move_list + 4 * s) = d.move_record;
    // Voices: empty groups, and no character has a row.
    for (uint32_t g = 0; g < 10; ++g) m.w(0x800A19D4 + 4 * g) = d.move_record;
    for (uint32_t ch = 0; ch < 32; ++ch) m.h(0x800A19FC + 2 * ch) = -1;
    // Walks: a step every 2 frames at 1.5 units a frame, both ways.
    for (uint32_t ch : {1u, 2u}) {
        for (uint32_t table : {0x800A37B0u, 0x800A3830u}) {
            m.h(table + 4 * ch) = 2;
            m.h(table + 4 * ch + 2) = 0x1800;
        }
    }
    for (uint32_t i = 0; i < 64; ++i) m.w(0x800AAF00 + 4 * i) = d.common_routine;
    // Routine lists and chances.
    routine_list(m, 0x800A9084, {0x8005F040, 0x8005E81C});
    routine_list(m, 0x800A9098, {0x8005E81C});
    routine_list(m, 0x800A90A8, {0x8005F040, 0x8005F0DC, 0x8005E81C});
    routine_list(m, 0x800A90C0, {0x800600FC, 0x8005EFE0});
    routine_list(m, 0x800A90DC, {0x800600FC});
    routine_list(m, 0x800A9108, {0x8005EFE0, 0x800600FC});
    routine_list(m, 0x800A913C, {0x800600FC, 0x8005EFE0});
    routine_list(m, 0x800A9150, {0x8005EFE0});
    routine_list(m, 0x800A9258, {0x800600FC});
    chance_table(m, 0x800A9070, 500);
    chance_table(m, 0x800A90F4, 500);
    chance_table(m, 0x800A911C, 700);
    m.hu(0x800A9250) = 300;
    m.w(0x800A9254) = 0x8005FD24;
}

}  // namespace kit
