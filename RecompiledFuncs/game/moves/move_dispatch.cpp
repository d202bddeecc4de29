// The move dispatch: entries that name an id, a side, a mode and a history
// ring, the dispatcher that gates, logs, points its process at both
// fighters, stamps the id and calls the routine of (id, character), the
// control entries of the two sides and the entries that only end.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/input_ring.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;

namespace {

// Turns an id, a side and a mode into one run of a per-character routine, inside a process that
// ends afterwards. An entry loads the argument registers and normally hands over to func_8001559C,
// which passes the gate func_800159BC, logs through func_80015844, fills in its process and looks
// the routine up in two table levels. A refusal at the gate ends the process instead of returning
// a result, so nothing after the gate tests for one. The steps share game memory: the game state,
// the side states, the stamp table and the rings.
constexpr int32_t kRoutinesOff = int32_t(0x80169FA2);
constexpr int32_t dispatch_tables_1 = int32_t(0x800A8780);
constexpr int32_t dispatch_tables_0 = int32_t(0x800A8AB8);
constexpr int32_t kProcFighter = 0x3D8;
constexpr int32_t kProcDispatchId = 0x420;
constexpr int32_t kProcDispatchSide = 0x428;

// Handed over by the mode-0 entries, which all act for side 1; the mode-1 entries use the four
// rings below, split by side and by id (0-5 or 6-9).
constexpr int32_t kRingP1Mode0 = int32_t(0x80169E08);
constexpr int32_t button_ring_p1 = int32_t(0x801699C8);
constexpr int32_t button_ring_p2 = int32_t(0x80169CA0);
constexpr int32_t code_ring_p1 = int32_t(0x80169A28);
constexpr int32_t code_ring_p2 = int32_t(0x80169D10);

void end_process(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8005A69C(rdram, ctx);
}

// An entry: in game state 1 the mode-1 entries only log (func_800529A8
// ends the process); otherwise the dispatcher.
void enter(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t id, int32_t ring, int32_t side, int32_t mode) {
    // Mode-0 entries skip this branch even in state 1; the gate then ends them before anything is
    // logged.
    if (mode == 1 && MEM_HU(0, game_state) == 1) {
        ctx->r4 = id;
        ctx->r5 = ring;
        func_800529A8(rdram, ctx);
        return;
    }
    ctx->r4 = id;
    ctx->r5 = ring;
    ctx->r6 = side;
    ctx->r7 = mode;
    func_8001559C(rdram, ctx);
}

// Element `side` of the u16 pair at word `which` (0 = A, 4 = B) of id's
// stamp entry.
gpr stamp_slot(uint8_t* rdram, int32_t id, int32_t side, int32_t which) {
    // Gives an address, not a value. Each id has 8 bytes holding two pointers, and each pointer
    // leads to one u16 per side: id 3, side 1, which 4 reads the pointer at stamp_table + 28 and
    // yields that pointer + 2.
    return ADD32(MEM_W(which, ADD32(stamp_table, id * 8)), side * 2);
}

// The control routine of a side, when control is on.
void control(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t side) {
    if (MEM_H(0, control_on) == 0) {
        end_process(rdram, ctx);
        return;
    }
    // The side goes in r4 for the first call, then r4 is loaded again with the address of the side
    // state, not its value, for the second. No end call follows on this path.
    ctx->r4 = side;
    func_8003B928(rdram, ctx);
    ctx->r4 = side == 0 ? side_state_p1 : side_state_p2;
    ctx->r5 = side;
    func_80036AB8(rdram, ctx);
}

// The freeze level cleared when it equals `level`; the process ends.
void clear_level_and_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, uint32_t level) {
    // A level other than the expected one stays: with the level at 2, func_800154B8 ends its
    // process and leaves the 2 for func_800154F4.
    if (MEM_HU(0, freeze_level) == level) {
        MEM_H(0, freeze_level) = 0;
    }
    end_process(rdram, ctx);
}

}  // namespace

// Side 1, mode 0, ids 0-5.
ZRV_FUNC void func_80014C38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 0, kRingP1Mode0, 1, 0); }
ZRV_FUNC void func_80014C70(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 1, kRingP1Mode0, 1, 0); }
ZRV_FUNC void func_80014CA8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 2, kRingP1Mode0, 1, 0); }
ZRV_FUNC void func_80014CE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 3, kRingP1Mode0, 1, 0); }
ZRV_FUNC void func_80014D18(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 4, kRingP1Mode0, 1, 0); }
ZRV_FUNC void func_80014D50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 5, kRingP1Mode0, 1, 0); }
// Side 0, mode 1, ids 0-5.
ZRV_FUNC void func_80014D88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 0, button_ring_p1, 0, 1); }
ZRV_FUNC void func_80014DE0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 1, button_ring_p1, 0, 1); }
ZRV_FUNC void func_80014E38(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 2, button_ring_p1, 0, 1); }
ZRV_FUNC void func_80014E90(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 3, button_ring_p1, 0, 1); }
ZRV_FUNC void func_80014EE8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 4, button_ring_p1, 0, 1); }
ZRV_FUNC void func_80014F40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 5, button_ring_p1, 0, 1); }
// Side 1, mode 1, ids 0-5.
ZRV_FUNC void func_80014F98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 0, button_ring_p2, 1, 1); }
ZRV_FUNC void func_80014FF0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 1, button_ring_p2, 1, 1); }
ZRV_FUNC void func_80015048(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 2, button_ring_p2, 1, 1); }
ZRV_FUNC void func_800150A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 3, button_ring_p2, 1, 1); }
ZRV_FUNC void func_800150F8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 4, button_ring_p2, 1, 1); }
ZRV_FUNC void func_80015150(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 5, button_ring_p2, 1, 1); }
// Side 0, mode 1, ids 6, 9, 7, 8.
ZRV_FUNC void func_800151F0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 6, code_ring_p1, 0, 1); }
// Id 9 sits between 6 and 7, here and for side 1, so an id can't be worked out from the position
// of its entry.
ZRV_FUNC void func_80015240(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 9, code_ring_p1, 0, 1); }
ZRV_FUNC void func_80015290(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 7, code_ring_p1, 0, 1); }
ZRV_FUNC void func_800152E0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 8, code_ring_p1, 0, 1); }
// Side 1, mode 1, ids 6, 9, 7, 8.
ZRV_FUNC void func_80015378(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 6, code_ring_p2, 1, 1); }
ZRV_FUNC void func_800153C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 9, code_ring_p2, 1, 1); }
ZRV_FUNC void func_80015418(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 7, code_ring_p2, 1, 1); }
ZRV_FUNC void func_80015468(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { enter(rdram, ctx, 8, code_ring_p2, 1, 1); }

ZRV_FUNC void func_800151A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { control(rdram, ctx, 0); }
ZRV_FUNC void func_80015330(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { control(rdram, ctx, 1); }

ZRV_FUNC void func_800154B8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { clear_level_and_end(rdram, ctx, 1); }
ZRV_FUNC void func_800154F4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { clear_level_and_end(rdram, ctx, 2); }
ZRV_FUNC void func_80015530(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { end_process(rdram, ctx); }
ZRV_FUNC void func_8001555C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { end_process(rdram, ctx); }
ZRV_FUNC void func_8001557C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) { end_process(rdram, ctx); }

// a0 = id, a1 = ring, a2 = side, a3 = mode. Ends its process.
ZRV_FUNC void func_8001559C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // Id, side and mode count in their low 16 bits; the ring is an address and keeps its full
    // width.
    const int32_t id = S32(ctx->r4) & 0xFFFF;
    const int32_t ring = S32(ctx->r5);
    const int32_t side = S32(ctx->r6) & 0xFFFF;
    const int32_t mode = S32(ctx->r7) & 0xFFFF;
    // The gate takes its arguments in another order: side state value, side, mode, id. That
    // overwrites r4 and r5, which is why id and ring were saved in locals and are loaded again for
    // the log call.
    ctx->r4 = MEM_HU(0, side != 0 ? side_state_p2 : side_state_p1);
    ctx->r5 = side != 0 ? 1 : 0;
    ctx->r6 = mode;
    ctx->r7 = id;
    func_800159BC(rdram, ctx);
    // Logging comes after the gate, so a refused dispatch leaves no ring entry, but before the
    // opponent check, so one without an opponent does.
    ctx->r4 = id;
    ctx->r5 = ring;
    func_80015844(rdram, ctx);

    const gpr self = current(rdram);
    MEM_W(kProcDispatchId, self) = id;
    MEM_W(kProcDispatchSide, self) = side;
    const gpr fighter_object = MEM_W(0, side != 0 ? fighter_object_p2 : fighter_object_p1);
    const gpr fighter_process = MEM_W(0, side != 0 ? fighter_process_p2 : fighter_process_p1);
    const gpr opponent_object = MEM_W(0, side != 0 ? fighter_object_p1 : fighter_object_p2);
    const gpr opponent_process = MEM_W(0, side != 0 ? fighter_process_p1 : fighter_process_p2);
    // Without an opponent object the process ends here, with its id and side stored but no fighter
    // pointers, stamps or routine.
    if (opponent_object == 0) {
        end_process(rdram, ctx);
        return;
    }
    // The routine finds its fighters through the current process, so these words must be set
    // before it runs. The owner becomes the side's fighter object, and the input pointer is
    // borrowed from that fighter's own process.
    MEM_W(GameProcess::opponent, self) = opponent_object;
    MEM_W(GameProcess::opponent_process, self) = opponent_process;
    MEM_W(kProcFighter, self) = fighter_process;
    MEM_W(GameProcess::input_ptr, self) = MEM_W(GameProcess::input_ptr, fighter_process);
    MEM_W(GameProcess::owner, self) = fighter_object;

    if (mode == 1) {
        // The side's data pointer leads to one u16 per id, so id 5 reads the halfword at +10. Zero
        // means no restart for this id, yet the stamps below are still written.
        const gpr values = MEM_W(0, side != 0 ? player_data2 : player_data1);
        const uint32_t value = MEM_HU(0, ADD32(values, id * 2));
        if (value != 0) {
            // The code is stored before the fighter's process, not this one, is restarted at
            // player_routine.
            MEM_H(GameProcess::resume_code, fighter_process) = value;
            ctx->r4 = fighter_process;
            ctx->r5 = player_routine;
            func_8006D3B4(rdram, ctx);
        }
        // An accepted mode-1 dispatch puts the same stamp in A and B; the gate writes 1 to A alone
        // when it turns one away in state 9 or 19.
        const uint32_t stamp = MEM_HU(0, frame_stamp);
        MEM_H(0, stamp_slot(rdram, id, side, 0)) = stamp;
        MEM_H(0, stamp_slot(rdram, id, side, 4)) = stamp;
    }

    // A nonzero switch skips just the routine; the log entry, the restart and the stamps have
    // already happened.
    if (MEM_H(0, kRoutinesOff) == 0) {
        // First level by id, second by the fighter's character at +0x38. Mode 1, id 2, character
        // 14 reads the table address at 0x800A8788, then the routine at +56 in that table. A zero
        // word means this character has no routine for the id.
        const gpr table = MEM_W(0, ADD32(mode == 1 ? dispatch_tables_1 : dispatch_tables_0, id * 4));
        const gpr routine = MEM_W(0, ADD32(table, MEM_HU(0x38, fighter_object) * 4));
        if (routine != 0) {
            LOOKUP_FUNC(routine)(rdram, ctx);
        }
    }
    // Also reached when the routine returns, so a routine need not end the process itself.
    end_process(rdram, ctx);
}

// a0 = id, a1 = ring: (id << 16 | frame stamp) logged; v0 = the new index.
ZRV_FUNC void func_80015844(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr ring = ctx->r5;
    int32_t index = MEM_W(DispatchRing::next, ring);
    // Id in the upper half, stamp in the lower: id 3 at stamp 0x0120 is stored as 0x00030120. The
    // slot is written before the index moves on.
    MEM_W(0, ADD32(ring, DispatchRing::slot(index))) = S32((uint32_t(ctx->r4) << 16) | MEM_HU(0, frame_stamp));
    index += 1;
    // Slots count from 1 up to DispatchRing::slots, so the step past the last goes to 1, not 0,
    // and the oldest entry is overwritten next.
    if (index > DispatchRing::slots) {
        index = 1;
    }
    MEM_W(DispatchRing::next, ring) = index;
    ctx->r2 = index;
}

// a0 = side state, a1 = side, a2 = mode, a3 = id: returns only when the
// dispatch goes on (game state 2 with the side state 1).
ZRV_FUNC void func_800159BC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t value = uint32_t(ctx->r4) & 0xFFFF;
    const int32_t side = S32(ctx->r5) & 0xFFFF;
    const int32_t mode = S32(ctx->r6) & 0xFFFF;
    const int32_t id = S32(ctx->r7) & 0xFFFF;
    const uint32_t state = MEM_HU(0, game_state);
    // State 19 skips the side-state test and refuses every dispatch; in other states a side state
    // other than 1 ends the process without a stamp.
    if (state != 19) {
        if (value != 1) {
            end_process(rdram, ctx);
            return;
        }
        if (state == 2) {
            return;
        }
        // Of the remaining states just 9 goes on to the stamp below; the rest end unstamped.
        if (state != 9) {
            end_process(rdram, ctx);
            return;
        }
    }
    // Mode 0 keeps no stamps, so a refused mode-0 dispatch changes nothing in the table.
    if (mode != 0) {
        MEM_H(0, stamp_slot(rdram, id, side, 0)) = 1;
    }
    end_process(rdram, ctx);
}
