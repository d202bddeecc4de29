// Process and object utilities: the blank screen and display reset
// between scenes, kind-265 processes marked to survive resets or not, the
// round wins seen from the current fighter, and plain box objects, alone
// or chained from a table.
#include <cstdio>

#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcChain = 0x440;
constexpr int32_t kObjKind = 0x30;
constexpr int32_t kObjColour = 0x42;
constexpr uint32_t kKeptKind = 265;
constexpr uint32_t kKeepBit = 0x8000;
constexpr uint32_t kEndOfTable = 0xFFFF;

inline gpr current(uint8_t* rdram) { return MEM_W(0, process_current); }

// The player 1 rounds when the current process's own object is player 1's
// object, else player 2's; `own` false swaps them.
void rounds_won(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool own) {
    const bool player1 = MEM_W(GameProcess::owner, current(rdram)) == MEM_W(0, fighter_object_p1);
    ctx->r2 = MEM_HU(0, player1 == own ? rounds_won_p1 : rounds_won_p2);
}

}  // namespace

// Blanks the screen and resets every display object: motion held, scroll
// cleared, the display switched off, two frames waited out and the lists
// emptied. At least 4 ticks.
ZRV_FUNC void func_8006EE58(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    MEM_H(0, countdown_done) = 1;
    MEM_W(0, scroll_speeds) = 0;
    func_8000AEE4(rdram, ctx);
    ctx->r4 = 2;
    func_8005A88C(rdram, ctx);
    MEM_H(0, draw_setting) = 0;
    ctx->r4 = 2;
    func_8005A88C(rdram, ctx);
    func_8006DF44(rdram, ctx);
    func_8006DE14(rdram, ctx);
    StackFrame<0x18, 0>::leave(rdram, ctx);
}

// Draw priority of the current process's second object := 100.
ZRV_FUNC void func_8006EEB0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = MEM_W(GameProcess::attached, current(rdram));
    MEM_H(GameObject::sort_key, ctx->r8) = 100;
}

// Every process of kind 265 (bit 15 either way) becomes plain 265 again.
// The walk starts at the list head, read as a record.
ZRV_FUNC void func_8006EECC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S64(process_active_list);
    do {
        if ((MEM_HU(GameProcess::kind, ctx->r8) & 0x7FFF) == kKeptKind) {
            MEM_H(GameProcess::kind, ctx->r8) = kKeptKind;
        }
        ctx->r8 = MEM_W(0, ctx->r8);
    } while (ctx->r8 != 0);
}

// Every process of kind exactly 265 gets bit 15: it outlives screen resets.
ZRV_FUNC void func_8006EF00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    ctx->r8 = S64(process_active_list);
    do {
        if (MEM_HU(GameProcess::kind, ctx->r8) == kKeptKind) {
            MEM_H(GameProcess::kind, ctx->r8) = kKeptKind | kKeepBit;
        }
        ctx->r8 = MEM_W(0, ctx->r8);
    } while (ctx->r8 != 0);
}

// v0 = rounds won by the current fighter's player.
ZRV_FUNC void func_8006EF30(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    rounds_won(rdram, ctx, true);
}

// v0 = rounds won by the opponent's player.
ZRV_FUNC void func_8006EF68(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    rounds_won(rdram, ctx, false);
}

// a0 = colour, a1 = width, a2 = height: v0 = a new plain box object, also
// the current process's own object; not in any list yet. An empty pool
// stops the game (the guest would write through object 0).
ZRV_FUNC void func_8006EFA0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;
    ctx->r17 = ctx->r5;
    ctx->r18 = ctx->r6;
    func_80001208(rdram, ctx);
    if (ctx->r2 == 0) {
        std::fprintf(stderr, "func_8006EFA0: no free display object for a box\n");
        ctx->r4 = kStopNoObject;
        func_80082B24(rdram, ctx);
        return;
    }
    MEM_H(GameObject::draw_flags, ctx->r2) = MEM_HU(GameObject::draw_flags, ctx->r2) | 0x2;
    MEM_H(kObjColour, ctx->r2) = S32(ctx->r16);
    MEM_H(GameObject::frame_w, ctx->r2) = S32(ctx->r17);
    MEM_H(GameObject::frame_h, ctx->r2) = S32(ctx->r18);
    MEM_W(GameProcess::owner, current(rdram)) = S32(ctx->r2);
    Frame::leave(rdram, ctx);
}

// a0 = table of (width, height, x, y) halfword entries ended by a width of
// 0xFFFF, a1 = kind, a2 = colour: a chain of boxes linked through +0x04,
// each in the main display list; the first is at the current process's
// +0x440. The end mark is tested on the entry after each box, so the
// first entry always makes one.
ZRV_FUNC void func_8006EFF8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 5>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4;   // entry
    ctx->r17 = ctx->r5;   // kind
    ctx->r18 = ctx->r6;   // colour
    ctx->r19 = 0;         // previous box
    MEM_W(kProcChain, current(rdram)) = MEM_W(0, object_free_list);
    do {
        ctx->r4 = U32(ctx->r18) & 0xFFFF;
        ctx->r5 = 4;
        ctx->r6 = 4;
        func_8006EFA0(rdram, ctx);
        ctx->r20 = ctx->r2;
        MEM_H(kObjKind, ctx->r20) = S32(ctx->r17);
        MEM_W(GameObject::flags, ctx->r20) = MEM_W(GameObject::flags, ctx->r20) | 0x1;
        MEM_H(GameObject::frame_w, ctx->r20) = MEM_H(0, ctx->r16);
        MEM_H(GameObject::frame_h, ctx->r20) = MEM_H(2, ctx->r16);
        MEM_H(GameObject::pos_x, ctx->r20) = MEM_H(4, ctx->r16);
        MEM_H(GameObject::pos_y, ctx->r20) = MEM_H(6, ctx->r16);
        if (ctx->r19 != 0) {
            MEM_W(GameObject::owner, ctx->r19) = S32(ctx->r20);
        }
        ctx->r19 = ctx->r20;
        ctx->r4 = ctx->r20;
        ctx->r5 = S64(object_list);
        func_8000126C(rdram, ctx);
        ctx->r16 = ADD32(ctx->r16, 8);
    } while (MEM_HU(0, ctx->r16) != kEndOfTable);
    MEM_W(GameObject::owner, ctx->r19) = 0;
    Frame::leave(rdram, ctx);
}
