// Fighter actions that play an animation and hand the opponent a
// reaction, and one that runs forward until a contact test succeeds: the
// opponent's image then breaks into pieces; the piece before the last
// flies off and falls, the first two drop in place.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/effects/piece_steps.h"
#include "game/effects/spark_steps.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
namespace st = recompiled::game::steps;

namespace {

constexpr int32_t kFlyEntry = int32_t(0x8001F794);
constexpr int32_t kDropEntry = int32_t(0x8001F868);
constexpr int32_t kProcFirstPiece = 0x3D0;
constexpr int32_t kProcSpeed = 0x3E8;
constexpr int32_t kProcHeight = 0x440;
constexpr int32_t kProcParam = 0x444;

void push(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amount) {
    const gpr self = st::current(rdram);
    ctx->r4 = self;
    ctx->r5 = st::own_object(rdram);
    ctx->r6 = amount;
    ctx->r7 = self;
    func_8006EBB0(rdram, ctx);
}

gpr start_piece(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t entry, gpr piece, int32_t param) {
    const gpr process = st::start_process(rdram, ctx, 513, entry);
    if (process != 0) {
        MEM_W(GameProcess::owner, process) = piece;
        MEM_W(kProcParam, process) = param;
    }
    return process;
}

}  // namespace

ZRV_FUNC void func_8001F668(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::play_set1(rdram, ctx, 2, 12);
    st::opponent_runs(rdram, ctx, int32_t(0x80053E30));
    st::sleep(rdram, ctx, 160);
    call2(rdram, ctx, func_8000DFA8, 2, 12);
    st::sleep(rdram, ctx, 10);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

ZRV_FUNC void func_8001F700(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    st::sleep(rdram, ctx, 8);
    call2(rdram, ctx, func_8000D98C, 2, 11);
    st::opponent_runs(rdram, ctx, int32_t(0x800188B0));
    st::sleep(rdram, ctx, 64);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// Runs forward until the contact test of the own kind's box succeeds (no
// time limit), then the opponent breaks apart and the fighter stops.
ZRV_FUNC void func_8001FA50(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    st::helper(rdram, ctx, 48);
    call2(rdram, ctx, func_800058B0, 6, 16);
    st::sleep(rdram, ctx, 32);
    func_8001A050(rdram, ctx);
    st::select_animation(rdram, ctx, 1, 1);
    push(rdram, ctx, -0x80000);
    st::own_sound(rdram, ctx, 1);
    st::helper(rdram, ctx, 1);
    MEM_W(kProcParam, ctx->r2) = 1;
    call1(rdram, ctx, func_8000E13C, 2);
    for (;;) {
        func_8000E184(rdram, ctx);
        ctx->r5 = 1;
        ctx->r4 = st::move_entry(rdram, st::own_object(rdram), 0x40);
        func_8003E620(rdram, ctx);
        if (U32(ctx->r2) == st::kYes) {
            break;
        }
        st::sleep(rdram, ctx, 1);
    }
    func_800052F4(rdram, ctx);
    st::opponent_runs(rdram, ctx, int32_t(0x8001F91C));
    MEM_W(kProcSpeed, st::opponent_process(rdram)) = MEM_W(0x0C, st::own_object(rdram));
    push(rdram, ctx, -419430);
    st::sleep(rdram, ctx, 6);
    call1(rdram, ctx, func_8003DB54, st::own_object(rdram));
    st::select_animation(rdram, ctx, 1, 1);
    func_8000D1A4(rdram, ctx);
    st::play_to_end(rdram, ctx, 3);
    st::sleep(rdram, ctx, 16);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// The opponent breaks into pieces P0, P1, ...; the piece before the last
// flies off with the fighter's speed, P0 and P1 drop by its height. A
// chain of one piece has no second piece to drop and takes P0 as the one
// that flies.
ZRV_FUNC void func_8001F91C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr speed = MEM_W(kProcSpeed, st::current(rdram));
    st::voice(rdram, ctx, 9);
    gpr o = st::own_object(rdram);
    MEM_W(0x24, o) = MEM_W(0x24, o) | 0x80;
    st::view_shake(rdram, ctx, 4, 14);
    o = st::own_object(rdram);
    const uint32_t kind = MEM_HU(0x38, o);
    MEM_W(kProcHeight, st::current(rdram)) = o;
    func_80018948(rdram, ctx);
    const gpr first = MEM_W(kProcFirstPiece, st::current(rdram));
    if (first != 0) {
        gpr q = first;
        while (MEM_W(GameObject::owner, q) != 0 && MEM_W(GameObject::owner, MEM_W(GameObject::owner, q)) != 0) {
            q = MEM_W(GameObject::owner, q);
        }
        MEM_H(0x38, q) = kind;
        const int32_t height = MEM_H(0x48, q);
        start_piece(rdram, ctx, kFlyEntry, q, S32(speed));
        gpr drop = start_piece(rdram, ctx, kDropEntry, first, 1);
        if (drop != 0) {
            MEM_W(kProcHeight, drop) = height;
        }
        const gpr second = MEM_W(GameObject::owner, first);
        if (second != 0) {
            drop = start_piece(rdram, ctx, kDropEntry, second, 0);
            if (drop != 0) {
                MEM_W(kProcHeight, drop) = height;
            }
        }
    }
    func_8006D628(rdram, ctx);
}

// The piece before the last flies off at 6.4 a tick in the direction of
// the fighter's speed and falls until its bottom reaches floor_y - 6.
ZRV_FUNC void func_8001F794(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(sparks::kProcOffset, st::current(rdram)) = 16;
    const gpr s = MEM_W(kProcParam, st::current(rdram));
    sparks::spark(rdram, ctx);
    gpr q = st::own_object(rdram);
    MEM_W(0x0C, q) = SIGNED(s) < 0 ? -419430 : 419430;
    MEM_W(0x10, q) = 0;
    MEM_W(0x08, q) = 0x4400;
    do {
        st::sleep(rdram, ctx, 1);
        q = st::own_object(rdram);
        MEM_W(0x10, q) = ADD32(MEM_W(0x10, q), MEM_W(0x08, q));
    } while (MEM_H(0x18, q) + MEM_H(0x48, q) < MEM_H(0, floor_y) - 6);
    MEM_W(0x10, q) = 0;
    MEM_W(0x0C, q) = 0;
    st::sound(rdram, ctx, 24);
    func_8006D628(rdram, ctx);
}

// A piece shakes, then drops by the height in +0x440 and ends exactly there.
ZRV_FUNC void func_8001F868(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // s0 = the target y.
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    gpr a = st::own_object(rdram);
    ctx->r16 = int16_t(MEM_H(0x18, a) + MEM_W(kProcHeight, st::current(rdram)));
    pieces::shake(rdram, ctx, a, 5, 5, 8, 4);
    st::sleep(rdram, ctx, 25);
    a = st::own_object(rdram);
    MEM_W(0x10, a) = 0;
    MEM_W(0x08, a) = 13926;
    MEM_W(0x10, a) = ADD32(MEM_W(0x10, a), MEM_W(0x08, a));
    st::sleep(rdram, ctx, 1);
    for (a = st::own_object(rdram); MEM_H(0x18, a) < SIGNED(ctx->r16); a = st::own_object(rdram)) {
        MEM_W(0x10, a) = ADD32(MEM_W(0x10, a), MEM_W(0x08, a));
        st::sleep(rdram, ctx, 1);
    }
    MEM_W(0x10, a) = 0;
    MEM_W(0x0C, a) = 0;
    MEM_H(0x18, a) = S32(ctx->r16);
    func_800051DC(rdram, ctx);
    func_8006D628(rdram, ctx);
}
