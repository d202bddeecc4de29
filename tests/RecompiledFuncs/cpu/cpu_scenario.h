#pragma once
// What the computer fighters' scenarios on the real scheduler share: the
// guest addresses of two fighters and their fight data, the cartridge data
// they need to decide and act on the whole translated game code, the
// opponent words the opening lays, and the game code loaded.
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "game_memory.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "records.h"
#include "zrv/overlays.h"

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

// Two fighters at y 200: player 1 (object a, character 1) at x 100 facing
// right, player 2 (object b, character 2) at b_x; their scripts at
// anim_base, whose entries are all 0 (scripts that end at once) and whose
// stance loop's end word stands far past the tables; the arena 0 to 400,
// cpu level 3 and a round stage that allows backing off.
inline void place_fighters(GameMemory& m, uint32_t a, uint32_t b, int16_t b_x, uint32_t anim_base) {
    for (uint32_t o : {a, b}) {
        m.h(o + fobj::kY) = 200;
        m.w(o + 0x58) = anim_base;
        m.w(o + 0x3C) = o + 0x800;  // its frame record
    }
    m.hu(a + fobj::kCharacter) = 1;
    m.hu(b + fobj::kCharacter) = 2;
    m.h(a + fobj::kX) = 100;
    m.h(b + fobj::kX) = b_x;
    m.hu(b + 0x50) = 0x10;
    m.w(0x8016994C) = a;
    m.w(0x80169BF4) = b;
    m.h(0x802576EC) = 0;
    m.h(0x802576F0) = 400;
    m.h(0x802576CE) = 200;
    m.h(0x80257694) = 3;  // cpu_level
    m.h(0x8014C3D6) = 4;  // round_stage: backing off allowed
    m.w(anim_base + 0x800) = 1;
}

// The fighters placed with player 2 at x 400, neither steered by a player;
// empty moves and voices, walks, every character's reaction table at
// `reaction_table`, every common routine at `common_routine`, and the
// decisions' routine lists and chances.
inline void lay_out_fight(GameMemory& m, uint32_t a, uint32_t b, const FightData& d) {
    place_fighters(m, a, b, 400, d.anim_base);
    m.hu(0x80169938) = 0;  // neither side steered by a player
    m.hu(0x80169BD0) = 0;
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

namespace cpu_scenario {

inline constexpr uint32_t kOA = 0x80390000;  // player 1's object
inline constexpr uint32_t kOB = 0x80391000;  // player 2's
inline constexpr uint32_t kAnimBase = 0x80392000;  // scripts that end at once
inline constexpr uint32_t kMoveList = 0x80394000;  // every slot: an empty move record
inline constexpr uint32_t kMoveRecord = 0x80395000;
inline constexpr uint32_t kReactionTable = 0x80396000;
inline constexpr uint32_t kCommonRoutine = 0x80410100;
inline constexpr kit::FightData kFightData = {kAnimBase, kMoveList, kMoveRecord, kReactionTable, kCommonRoutine};

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, kit::addr::kProcessCurrent); }

// Registers and loads every overlay of the translated code, once a program.
inline void load_game_code() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    hooks::overlays::register_overlay_sections(recompiled::function_lists());
    zrv::overlays::init_overlays();
    zrv::overlays::load_overlays(0x1000, int32_t(0x80001000), 0x100000);
}

// The opponent words of fighter processes a (object oa) and b (object ob),
// as the opening lays them.
inline void link_opponents(kit::GameMemory& m, uint32_t a, uint32_t oa, uint32_t b, uint32_t ob) {
    for (auto [p, o, q, r] : {std::tuple{a, oa, ob, b}, std::tuple{b, ob, oa, a}}) {
        m.w(p + kit::proc::kOwner) = o;
        m.w(p + kit::fighter::kOpponent) = q;
        m.w(p + kit::fighter::kOpponentProcess) = r;
        m.hu(p + kit::fighter::kFloor) = 200;
    }
}

// How often v stands in a trace.
inline int count(const std::vector<uint32_t>& trace, uint32_t v) {
    int n = 0;
    for (uint32_t t : trace) n += t == v ? 1 : 0;
    return n;
}

}  // namespace cpu_scenario
