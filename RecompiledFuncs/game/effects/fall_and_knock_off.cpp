// The fall service (an object falling under constant acceleration to the
// floor line), the partner object that rises with the opponent, and the
// passes of a copy that break the opponent into pieces and knock them off.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::pieces;
using namespace recompiled::game::data;

namespace {

constexpr int32_t kProcPassSpeed = 0x3D8;
constexpr int32_t kProcNextPiece = 0x3E0;
constexpr int32_t kProcWord440 = 0x440;
constexpr int32_t kProcWord444 = 0x444;
constexpr int32_t kSkipTable = int32_t(0x800A52EC);
constexpr int32_t kKeyTable = int32_t(0x800A5030);
constexpr int32_t kPassSpeed = 681574;  // 10.4 pixels per tick
constexpr int32_t kPieceGravity = 20889;

void sleep(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) { call1(rdram, ctx, func_8005A88C, ticks); }
void select_animation(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t set, int32_t n) {
    call2(rdram, ctx, func_8000F910, set, n);
}
void run_to_end(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t ticks) { call1(rdram, ctx, func_8000E59C, ticks); }
void add_to_script(uint8_t* rdram, int32_t delta) {
    MEM_W(GameProcess::anim_cursor, current(rdram)) = ADD32(MEM_W(GameProcess::anim_cursor, current(rdram)), delta);
}
gpr opponent_object(uint8_t* rdram) { return MEM_W(GameProcess::opponent, current(rdram)); }
gpr opponent_process(uint8_t* rdram) { return MEM_W(GameProcess::opponent_process, current(rdram)); }

// Load block n for the side (0 for player 1's object) into the object's base.
void load_block(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    const gpr o = own(rdram);
    call2(rdram, ctx, func_80006138, n, U32(o) == U32(MEM_W(0, fighter_object_p1)) ? 0 : 1);
    MEM_W(GameObject::anim_base, own(rdram)) = S32(ctx->r2);
}

}  // namespace

// O falls from speed a0 with a1 added every tick until, falling, its bottom
// (y + height) reaches floor_y; then both its speeds are 0.
ZRV_FUNC void func_80022F98(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 2>;
    Frame::enter(rdram, ctx);
    ctx->r16 = own(rdram);
    ctx->r17 = ctx->r5;
    MEM_W(GameObject::vel_y, ctx->r16) = S32(ctx->r4);
    for (;;) {
        sleep(rdram, ctx, 1);
        MEM_W(GameObject::vel_y, ctx->r16) = ADD32(MEM_W(GameObject::vel_y, ctx->r16), ctx->r17);
        if (MEM_W(GameObject::vel_y, ctx->r16) < 0) continue;
        if (MEM_H(GameObject::pos_y, ctx->r16) + MEM_H(GameObject::frame_h, ctx->r16) >= MEM_H(0, floor_y)) break;
    }
    MEM_W(GameObject::vel_y, ctx->r16) = 0;
    MEM_W(GameObject::vel_x, ctx->r16) = 0;
    Frame::leave(rdram, ctx);
}

ZRV_FUNC void func_800225D8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 0>;
    Frame::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    MEM_W(0x18, ctx->r29) = MEM_W(GameObject::anim_base, own(rdram));  // B0
    load_block(rdram, ctx, 23);
    for_opponent(rdram, ctx, func_8006E0EC);
    select_animation(rdram, ctx, 0, 0);
    run_to_end(rdram, ctx, 4);
    MEM_W(kProcWord444, current(rdram)) = MEM_W(GameProcess::anim_cursor, current(rdram));
    call2(rdram, ctx, func_8006D730, 0, int32_t(0x8002271C));
    for (int i = 0; i < 3; ++i) {
        MEM_W(GameProcess::anim_cursor, current(rdram)) = MEM_W(kProcWord444, current(rdram));
        call1(rdram, ctx, func_80005760, 7);
        run_to_end(rdram, ctx, 5);
    }
    run_to_end(rdram, ctx, 5);
    func_8006D288(rdram, ctx);
    sleep(rdram, ctx, 64);
    MEM_W(GameObject::anim_base, own(rdram)) = MEM_W(0x18, ctx->r29);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent's side: a partner object from its animation 79 played
// forward and back, then the opponent rises with it for 62 ticks.
ZRV_FUNC void func_8002271C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The objects and the first frame are kept in s0-s2 across the sleeps.
    using Frame = StackFrame<0x28, 3>;
    Frame::enter(rdram, ctx);
    ctx->r16 = own(rdram);
    select_animation(rdram, ctx, 0, 37);
    add_to_script(rdram, 4 * MEM_HU(0, ADD32(kSkipTable, 2 * MEM_HU(GameObject::character, ctx->r16))));
    call1(rdram, ctx, func_8000D408, ctx->r16);
    select_animation(rdram, ctx, 0, 79);
    const gpr a = MEM_W(GameProcess::anim_cursor, current(rdram));
    MEM_W(kProcWord440, current(rdram)) = S32(a);
    func_8006D9E8(rdram, ctx);
    call1(rdram, ctx, func_8000E374, ctx->r16);
    ctx->r4 = ctx->r16;
    ctx->r5 = -166;
    ctx->r6 = 0;
    func_8000DD3C(rdram, ctx);
    MEM_H(GameObject::pos_y, ctx->r16) = MEM_H(GameProcess::floor, current(rdram));
    func_8000F9B0(rdram, ctx);
    MEM_W(kProcWord444, current(rdram)) = S32(ctx->r16);
    ctx->r17 = ADD32(a, 4);
    MEM_W(kProcWord440, current(rdram)) = S32(ctx->r17);
    ctx->r18 = piece_of(rdram, ctx, ctx->r16, MEM_W(0, a));
    call2(rdram, ctx, func_8006E02C, ctx->r18, ctx->r16);
    MEM_H(GameObject::sort_key, ctx->r18) = 81;
    call2(rdram, ctx, func_8001A1F8, MEM_HU(GameObject::character, ctx->r16), kKeyTable);
    insert(rdram, ctx, ctx->r18);
    MEM_W(GameProcess::anim_cursor, current(rdram)) = S32(ctx->r17);
    call1(rdram, ctx, func_80005810, 8);
    run_to_end(rdram, ctx, 8);
    add_to_script(rdram, -8);
    // Backwards to the second frame; a script position already below it
    // ends the walk instead of running on through memory.
    do {
        call1(rdram, ctx, func_8000E20C, ctx->r18);
        sleep(rdram, ctx, 4);
        add_to_script(rdram, -8);
    } while (U32(MEM_W(GameProcess::anim_cursor, current(rdram))) > U32(ctx->r17));
    run_to_end(rdram, ctx, 4);
    shake(rdram, ctx, ctx->r18, 2, 0, 16, 3);
    const gpr p = current(rdram);
    MEM_W(kProcWord440, p) = S32(ctx->r18);
    MEM_W(GameProcess::owner, p) = S32(ctx->r16);
    for (MEM_W(kProcWord444, p) = 62; MEM_W(kProcWord444, current(rdram)) != 0;) {
        sleep(rdram, ctx, 1);
        MEM_W(GameObject::accel_y, ctx->r16) = -6963;
        MEM_W(GameObject::vel_y, ctx->r18) = MEM_W(GameObject::vel_y, ctx->r16);
        MEM_W(kProcWord444, current(rdram)) = ADD32(MEM_W(kProcWord444, current(rdram)), -1);
    }
    MEM_W(GameObject::vel_y, ctx->r18) = 0;
    call1(rdram, ctx, func_8003DB54, ctx->r16);
    set_flags(rdram, ctx->r16, 0x10, 0x20);
    call1(rdram, ctx, func_8002A820, 38);
    func_8006D628(rdram, ctx);
}

// The fighter sends a copy of itself across the view three times.
ZRV_FUNC void func_800229C8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    for_opponent(rdram, ctx, func_8006E0EC);
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8000DAC4, 0, 4);
    sleep(rdram, ctx, 16);
    call1(rdram, ctx, func_80005760, 1);
    run_to_end(rdram, ctx, 4);
    call2(rdram, ctx, func_8006D730, 0, idle_entry);
    MEM_W(kProcWord444, opponent_process(rdram)) = 0;
    call1(rdram, ctx, func_8007F9E8, own(rdram));
    const gpr x = ctx->r2;
    ctx->r4 = x;
    ctx->r5 = 51;
    ctx->r6 = 81;
    func_8000DD3C(rdram, ctx);
    insert(rdram, ctx, x);
    call1(rdram, ctx, func_8007F014, int32_t(0x80022AD8));
    sleep(rdram, ctx, 192);
    call2(rdram, ctx, func_8000DFA8, 4, 4);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The copy's process: three passes, then it ends.
ZRV_FUNC void func_80022AD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    func_80022B20(rdram, ctx);
    func_80022BB4(rdram, ctx);
    for (int32_t n : {13, 40, 81}) {
        call1(rdram, ctx, func_80022B54, n);
    }
    func_8005A69C(rdram, ctx);
}

ZRV_FUNC void func_80022B20(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    ctx->r4 = own(rdram);
    ctx->r5 = kPassSpeed;
    ctx->r6 = 4095;
    func_8007F27C(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// A pass back the other way at height n below the opponent's top edge.
ZRV_FUNC void func_80022B54(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = ctx->r4 & 0xFFFF;
    call1(rdram, ctx, func_8000E374, own(rdram));
    func_80022B20(rdram, ctx);
    call1(rdram, ctx, func_8000DE80, opponent_object(rdram));
    MEM_H(GameObject::pos_y, own(rdram)) = ADD32(ctx->r2, ctx->r16);
    func_80022BB4(rdram, ctx);
    Frame::leave(rdram, ctx);
}

// Until the copy is within 8 of the opponent; then the contact.
ZRV_FUNC void func_80022BB4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    do {
        sleep(rdram, ctx, 1);
    } while (std::abs(MEM_H(GameObject::pos_x, own(rdram)) - MEM_H(GameObject::pos_x, opponent_object(rdram))) > 8);
    func_80022C3C(rdram, ctx);
    const gpr self = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, self);
    call1(rdram, ctx, func_80004FE4, 9);
    MEM_W(0, process_current) = S32(self);
    Frame::leave(rdram, ctx);
}

// The contact: the opponent breaks or loses a piece; the copy flies on
// out of the view and stops there.
ZRV_FUNC void func_80022C3C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x18, 0>;
    Frame::enter(rdram, ctx);
    call2(rdram, ctx, func_8006D730, 0, int32_t(0x80022CD8));
    MEM_W(kProcPassSpeed, opponent_process(rdram)) = MEM_W(GameObject::vel_x, own(rdram));
    call1(rdram, ctx, func_80005760, 8);
    do {
        sleep(rdram, ctx, 1);
        call1(rdram, ctx, func_8007F8F4, own(rdram));
    } while (U32(ctx->r2) == 0x8000);
    MEM_W(GameObject::vel_y, own(rdram)) = 0;
    MEM_W(GameObject::vel_x, own(rdram)) = 0;
    sleep(rdram, ctx, 16);
    Frame::leave(rdram, ctx);
}

// The opponent's image broken into the pieces of its animation 81, keyed
// 10, 9, ...; a later visit knocks a piece off instead.
ZRV_FUNC void func_80022CD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x28, 2>;
    Frame::enter(rdram, ctx);
    const gpr p = current(rdram);
    if (MEM_W(kProcWord444, p) != 0) {
        restart_current_process(rdram, ctx, int32_t(0x80022EA4));
        return;
    }
    const gpr o = own(rdram);
    MEM_W(kProcWord444, p) = 10;
    MEM_W(kProcWord440, p) = S32(o);
    set_flags(rdram, o, 0x10, 0x20);
    ctx->r16 = MEM_W(0, object_free_list);  // L
    MEM_W(kProcNextPiece, p) = S32(ctx->r16);
    select_animation(rdram, ctx, 0, 81);
    ctx->r17 = MEM_W(GameProcess::anim_cursor, current(rdram));
    for (gpr w; (w = MEM_W(0, ctx->r17)) != 0; ctx->r17 = ADD32(ctx->r17, 4)) {
        const gpr piece = piece_of(rdram, ctx, o, w);
        MEM_H(GameObject::character, piece) = MEM_HU(GameObject::character, o);
        func_8001A2B0(rdram, ctx);
        // The first piece is L itself: a lone piece's chain ends at it.
        if (ctx->r16 != piece) MEM_W(GameObject::owner, ctx->r16) = S32(piece);
        ctx->r16 = piece;
        call2(rdram, ctx, func_8006E02C, piece, o);
        insert(rdram, ctx, piece);
        MEM_H(GameObject::sort_key, piece) = MEM_W(kProcWord444, current(rdram));
        MEM_W(kProcWord444, current(rdram)) = ADD32(MEM_W(kProcWord444, current(rdram)), -1);
    }
    func_8006D628(rdram, ctx);
}

// The next piece of the chain knocked off by its own process; with no piece
// left the opponent only idles.
ZRV_FUNC void func_80022EA4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 0>::enter(rdram, ctx);
    const gpr p = current(rdram);
    const gpr piece = MEM_W(kProcNextPiece, p);
    if (piece != 0) {
        MEM_W(GameProcess::owner, p) = S32(piece);
        call2(rdram, ctx, func_8005A380, 513, int32_t(0x80022F04));
        if (ctx->r2 != 0) MEM_W(kProcWord444, ctx->r2) = MEM_W(kProcPassSpeed, current(rdram));
        MEM_W(kProcNextPiece, current(rdram)) = MEM_W(GameObject::owner, piece);
    }
    func_8006D628(rdram, ctx);
}

// A knocked-off piece: half the pass speed, then a quarter, in two falls.
ZRV_FUNC void func_80022F04(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = S32(MEM_W(kProcWord444, current(rdram))) >> 1;
    MEM_W(GameObject::vel_x, own(rdram)) = S32(ctx->r16);
    call2(rdram, ctx, func_80022F98, 0, kPieceGravity);
    ctx->r16 = S32(ctx->r16) >> 1;
    MEM_W(GameObject::vel_x, own(rdram)) = S32(ctx->r16);
    call2(rdram, ctx, func_80022F98, -111411, kPieceGravity);
    func_800053E4(rdram, ctx);
    func_8005A69C(rdram, ctx);
}
