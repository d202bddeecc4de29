// The end of a match when nobody plays on, the reset of everything that
// belongs to a match, and the reset of what belongs to one fight.
#include <initializer_list>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/match_globals.h"
#include "game/common/process_calls.h"
#include "game/common/process_restart.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::match;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kInputRings[] = {int32_t(0x801699C8), int32_t(0x80169A28), int32_t(0x80169A88),
                                   int32_t(0x80169AE8), int32_t(0x80169CA0), int32_t(0x80169D10),
                                   int32_t(0x80169E08), int32_t(0x80169E78)};
constexpr int32_t kRingEntries = 20;

void clear_halfwords(uint8_t* rdram, std::initializer_list<uint32_t> addresses) {
    for (uint32_t a : addresses) {
        MEM_HU(0, int32_t(a)) = 0;
    }
}

void clear_words(uint8_t* rdram, std::initializer_list<uint32_t> addresses) {
    for (uint32_t a : addresses) {
        MEM_W(0, int32_t(a)) = 0;
    }
}

void end_ordinary_processes(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call2(rdram, ctx, func_8005A570, 0, 0x8000);
}

}  // namespace

// Match over: phase 11, nobody plays, the screen and sounds wind down, then
// the short ending (both unlock flags) or the code screen, and the process
// goes on as the title sequence.
ZRV_FUNC void func_800387B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    leave_match(rdram, ctx);
    func_8006EF00(rdram, ctx);
    end_ordinary_processes(rdram, ctx);
    call1(rdram, ctx, func_80002094, 32);
    end_ordinary_processes(rdram, ctx);
    call1(rdram, ctx, func_80005A90, 617);
    func_8006C810(rdram, ctx);
    func_8006D2FC(rdram, ctx);
    func_8006EECC(rdram, ctx);
    end_ordinary_processes(rdram, ctx);
    if (MEM_HU(0, code_flag_c) != 0 && MEM_HU(0, code_flag_b) != 0) {
        call1(rdram, ctx, func_80008E30, 18);
        ctx->r4 = int32_t(0x800A7614);
        ctx->r5 = 160;
        ctx->r6 = 74;
        func_80004220(rdram, ctx);
        sleep_ticks(rdram, ctx, 320);
    } else {
        func_80036054(rdram, ctx);
    }
    end_ordinary_processes(rdram, ctx);
    restart_current_process(rdram, ctx, title_sequence_entry);
}

// Clears the six entered code symbols.
ZRV_FUNC void func_800388EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    for (int32_t i = 0; i < 6; ++i) {
        MEM_HU(2 * i, code_symbols) = 0;
    }
}

// Everything of a match back to its start: stage rotation (next is stage
// 0), versus and loss counters at 1, the players and their counters out.
ZRV_FUNC void func_80038914(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, rotation_position) = 0xFFFF;
    func_8003AC90(rdram, ctx);
    MEM_HU(0, versus_counter) = 1;
    MEM_HU(0, ladder_losses) = 1;
    clear_halfwords(rdram, {0x8025772C, 0x80257634, 0x801B3D08, 0x80257528, 0x802576A4, 0x802576A8, 0x80169928});
    clear_words(rdram, {0x80169984, 0x8016994C, 0x80169958, 0x801699C0, 0x80169C58, 0x80169BF4, 0x80169C08,
                        0x80169C90});
    clear_halfwords(rdram, {0x80169938, 0x80169BD0, 0x802576C0, 0x802576C8, 0x802576C4, 0x802576CC});
    func_800389FC(rdram, ctx);
}

// Rounds won and two per-player halfwords cleared; the per-player code
// words set.
ZRV_FUNC void func_800389FC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    clear_halfwords(rdram, {0x80169C8A, 0x801699B8, 0x80169C70, 0x801699B0});
    MEM_W(0, player_data2) = held_hit_areas;
    MEM_W(0, player_data1) = held_hit_areas;
}

// The code symbols and the word 0x80156AC4 cleared.
ZRV_FUNC void func_80039784(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_800388EC(rdram, ctx);
    MEM_W(0, option_flags) = 0;
}

// One fight's reset: the round counter up, 0x802576F2 cycling 1-3, empty
// input rings, the clock at 99, the fight globals cleared, and process 12.
ZRV_FUNC void func_800397AC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_HU(0, round_counter) += 1;
    MEM_HU(0, int32_t(0x802576F2)) += 1;
    if (MEM_HU(0, int32_t(0x802576F2)) >= 4) {
        MEM_HU(0, int32_t(0x802576F2)) = 1;
    }
    for (int32_t ring : kInputRings) {
        MEM_W(0, ring) = 1;
        for (int32_t i = 1; i <= kRingEntries; ++i) {
            MEM_W(4 * i, ring) = 0;
        }
    }
    func_8000370C(rdram, ctx);
    MEM_H(0, round_stage) = 9;
    MEM_H(0, clock_units) = 9;
    func_80039EF4(rdram, ctx);
    func_80039FD0(rdram, ctx);
    clear_halfwords(rdram, {0x80156A38, 0x80156A3A, 0x80156A40, 0x80156A42, 0x80156A48, 0x80156A4A, 0x80156A50,
                            0x80156A52, 0x80156A58, 0x80156A5A, 0x80156A60, 0x80156A62, 0x80156A66, 0x80156A6C,
                            0x80156A74});
    for (int32_t list = text_list; list <= object_list_b8; list += 8) {
        MEM_W(4, list) = 0;
    }
    MEM_W(0, option_flags) = 0;
    clear_halfwords(rdram, {0x80156ACC, 0x80156ACE, 0x80156B10, 0x80156B12, 0x80156B58, 0x80156B5A, 0x80156BA0,
                            0x80156BA2, 0x80156BE8, 0x80156BEA, 0x80156C30, 0x80156C32, 0x80156C78, 0x80156C7A});
    clear_halfwords(rdram, {0x80169998, 0x8016999A, 0x801699BC, 0x801699BE, 0x801699B6, 0x801699B4, 0x80169B46});
    MEM_HU(0, int32_t(0x801699C4)) = 32;
    MEM_HU(0, int32_t(0x801699C6)) = 206;
    MEM_HU(0, int32_t(0x80169A22)) = 212;
    MEM_HU(0, int32_t(0x80169A20)) = 212;
    MEM_BU(0, overlay_in_use) = 0xFF;
    call2(rdram, ctx, func_8005A380, 12, int32_t(0x8003AAD4));
    MEM_HU(0, gfx_heap_end) = 1;
}

// Clears the first list of fight globals (the frame counter, the pause
// level, the winner code among them).
ZRV_FUNC void func_80039EF4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, frame_stamp) = 0;
    clear_halfwords(rdram, {0x8014C318, 0x8014C328, 0x8014C3E8, 0x80156A30, 0x80156CC0, 0x80169F48, 0x80169F68,
                            0x80169FA0, 0x80169FA2, 0x80169FA6, 0x80169FA8, 0x801B3D00, 0x801B3D18, 0x802575D8,
                            0x802575E4, 0x802575EC, 0x802575F4, 0x802575FC, 0x80257628, 0x8025762C, 0x80257634,
                            0x802576A8});
    MEM_HU(0, int32_t(0x80169F98)) = MEM_HU(0, int32_t(0x80169FA0));
}

// Clears the second list: move histories, push words and the per-player
// halfwords of the fighters.
ZRV_FUNC void func_80039FD0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    clear_words(rdram, {0x802576D0, 0x802576E0, 0x80169984, 0x80169C58});
    clear_halfwords(rdram, {0x802576D4, 0x802576D6, 0x802576D8, 0x802576DA, 0x802576E4, 0x802576E6, 0x802576E8,
                            0x802576EA, 0x80257738, 0x8025773A, 0x80257740, 0x80257742, 0x80257748, 0x8025774A,
                            0x80257750, 0x80257752, 0x80257758, 0x8025775A});
}
