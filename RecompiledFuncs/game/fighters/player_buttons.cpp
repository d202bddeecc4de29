// The player's buttons as the command code tests them (bits 0x00FC of the
// halfword of the object's player), and the cursor over the two input
// history rings of each player.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/input_ring.h"
#include "game/fighters/fighter_access.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr uint32_t kCommandBits = 0x00FC;

// The set of the object's player: player 2's for player 2's object, else
// player 1's.
uint32_t chosen_set(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    return uint32_t(MEM_W(0, fighter_object_p2) == S32(ctx->r4) ? ctx->r6 : ctx->r5) & 0xFFFF;
}

// The word at the address in a0 = the player's ring; v0 = its index.
void select_ring(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ring1, int32_t ring2) {
    const int32_t ring = MEM_W(0, fighter_object_p1) == S32(current_owner(rdram)) ? ring1 : ring2;
    MEM_W(0, ctx->r4) = ring;
    ctx->r2 = MEM_W(0, ring);
}

}  // namespace

// a0 = display object; v0 = its player's buttons AND 0x00FC.
ZRV_FUNC void func_8004EB28(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t buttons = MEM_W(0, fighter_object_p1) == S32(ctx->r4) ? input_p1 : input_p2;
    ctx->r2 = MEM_HU(0, buttons) & kCommandBits;
}

// a0 = display object, a1/a2 = the set for player 1/2: v0 = 0x8000 when
// exactly that set is held.
ZRV_FUNC void func_8004EA64(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t set = chosen_set(rdram, ctx);
    func_8004EB28(rdram, ctx);
    ctx->r2 = uint32_t(ctx->r2) == set ? 0x8000 : 0x4000;
}

// The same arguments: v0 = 2 when a button outside the set is held, else 1.
ZRV_FUNC void func_8004EAC4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const uint32_t set = chosen_set(rdram, ctx);
    func_8004EB28(rdram, ctx);
    ctx->r2 = (uint32_t(ctx->r2) & ~set) != 0 ? 2 : 1;
}

// a0 = cursor word, a1 = ring: the cursor steps back (1 becomes 20) and v0
// is the slot it names.
ZRV_FUNC void func_8004FF24(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    int32_t cursor = MEM_W(0, ctx->r4) - 1;
    if (cursor == 0) {
        cursor = InputRing::slots;
    }
    MEM_W(0, ctx->r4) = cursor;
    ctx->r2 = MEM_W(InputRing::slot(cursor), ctx->r5);
}

// a0 = a word that receives ring 1 of the current player; v0 = its index.
ZRV_FUNC void func_8004FF50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_ring(rdram, ctx, int32_t(0x801699C8), int32_t(0x80169CA0));
}

// The same for ring 2.
ZRV_FUNC void func_8004FF94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    select_ring(rdram, ctx, int32_t(0x80169A28), int32_t(0x80169D10));
}
