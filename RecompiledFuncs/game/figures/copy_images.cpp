// Two fighter actions: copies of the fighter's image thrown at the
// flashing opponent, and the opponent's figure taken apart into pieces
// that fly off and fall back stacked on the floor.
#include "game/common/game_addresses.h"
#include "game/common/game_data.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/common/stack_frame.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;
using recompiled::game::steps::opponent_object;
using recompiled::game::steps::own_object;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kProcParam = 0x440;
constexpr int32_t kProcLanding = 0x444;
constexpr int32_t kProcFirstPiece = 0x3D0;
constexpr int32_t kPieceId = 513;

void shake(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t amplitude, int32_t steps) {
    call2(rdram, ctx, func_8002A750, amplitude, steps);
}
void sound(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t n) {
    call2(rdram, ctx, func_800054A8, n, 0);
}
int16_t bottom(uint8_t* rdram, gpr piece) {
    return int16_t(MEM_H(GameObject::pos_y, piece) + MEM_H(GameObject::frame_h, piece));
}

}  // namespace

// The copy-image action: 14 copies at the opponent, then the base routine.
ZRV_FUNC void func_8001A4A8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    StackFrame<0x18, 1>::enter(rdram, ctx);
    func_80026E34(rdram, ctx);
    call2(rdram, ctx, func_8000D9CC, 2, 12);
    sleep(rdram, ctx, 32);
    func_8001A050(rdram, ctx);
    call1(rdram, ctx, func_8001A598, 1);
    call2(rdram, ctx, func_8006D730, 0, int32_t(0x8001A630));
    for (ctx->r16 = 13; SIGNED(ctx->r16) >= 1; ctx->r16 = ADD32(ctx->r16, -1)) {  // s0 counts across the sleeps
        call1(rdram, ctx, func_8006E490, S32(3 * ctx->r16));
        sleep(rdram, ctx, S32(ADD32(ctx->r2, 6)) & 0xFFFF);
        call1(rdram, ctx, func_8001A598, S32(ctx->r16));
    }
    call2(rdram, ctx, func_8000DFA8, 2, 12);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}

// a0 = n: one copy image at the opponent's position and its process.
ZRV_FUNC void func_8001A598(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t n = S32(ctx->r4) & 0xFFFF;
    call2(rdram, ctx, func_8000F910, 1, 31);
    call1(rdram, ctx, func_8007F9E8, own_object(rdram));
    const gpr copy = MEM_W(kProcParam, current(rdram));
    call2(rdram, ctx, func_8000126C, copy, object_list);
    MEM_H(0x14, copy) = MEM_H(0x14, opponent_object(rdram));
    MEM_H(GameObject::pos_y, copy) = MEM_H(GameProcess::floor, MEM_W(GameProcess::opponent_process, current(rdram)));
    call1(rdram, ctx, func_8007F014, int32_t(0x8001A6D4));
    MEM_W(kProcParam, ctx->r2) = n;
}

// The opponent's reaction to the copies: shakes, flashes, voices; idle.
ZRV_FUNC void func_8001A630(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    shake(rdram, ctx, 10, 16);
    sound(rdram, ctx, 30);
    call1(rdram, ctx, func_80004FE4, 9);
    call1(rdram, ctx, func_80026CBC, 4);
    call1(rdram, ctx, func_80004FE4, 9);
    call1(rdram, ctx, func_80026CBC, 3);
    sleep(rdram, ctx, 4);
    func_80005630(rdram, ctx);
    const gpr object = own_object(rdram);
    MEM_W(0x24, object) = (MEM_W(0x24, object) & ~0x10) | 0x20;
    call1(rdram, ctx, func_8002A820, 24);
    func_8006D628(rdram, ctx);
}

// A copy process: the copy flies in, strikes with a shake and is removed.
ZRV_FUNC void func_8001A6D4(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The copy is kept in s0 across the sleeps.
    StackFrame<0x20, 1>::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);
    MEM_H(0x1C, ctx->r16) = 130;
    func_8006E454(rdram, ctx);
    if ((ctx->r2 & 0x8000) != 0) {
        call1(rdram, ctx, func_8000E374, ctx->r16);
    }
    ctx->r4 = ctx->r16;
    ctx->r5 = -44;
    ctx->r6 = -64;
    func_8000DD3C(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 1, 31);
    call1(rdram, ctx, func_8000DB98, 4);
    call2(rdram, ctx, func_800058B0, 13, 3);
    call1(rdram, ctx, func_8000DB98, 4);
    shake(rdram, ctx, 12, 6);
    func_80005394(rdram, ctx);
    sleep(rdram, ctx, 3);
    func_8006D288(rdram, ctx);
    call2(rdram, ctx, func_8000F910, 1, 31);
    call1(rdram, ctx, func_8000D1F4, 3);
    call1(rdram, ctx, func_8000DB98, 5);
    call1(rdram, ctx, func_8007F75C, ctx->r16);
    StackFrame<0x20, 1>::leave(rdram, ctx);
}

// The opponent taken apart: its pieces, each with a process and a
// landing line that stacks them from the chain's bottom upward; idle.
ZRV_FUNC void func_8001A7A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80004FE4, 9);
    const gpr figure = own_object(rdram);
    MEM_W(0x24, figure) = MEM_W(0x24, figure) | 0x80;
    func_8002FDD4(rdram, ctx);
    shake(rdram, ctx, 4, 14);
    MEM_W(kProcParam, current(rdram)) = own_object(rdram);
    func_80018948(rdram, ctx);

    const gpr first = MEM_W(kProcFirstPiece, current(rdram));
    gpr last = first;
    while (last != 0 && MEM_W(GameObject::owner, last) != 0) {
        last = MEM_W(GameObject::owner, last);
    }
    int16_t line = last != 0 ? bottom(rdram, last) : 0;
    int16_t overlap = 0;
    int32_t index = 0;
    for (gpr piece = first; piece != 0; piece = MEM_W(GameObject::owner, piece)) {
        call2(rdram, ctx, func_8005A380, kPieceId, int32_t(0x8001A8EC));
        const gpr process = ctx->r2;
        line = int16_t(line + overlap - MEM_H(GameObject::frame_h, piece));
        if (process != 0) {
            MEM_W(GameProcess::owner, process) = piece;
            MEM_W(kProcParam, process) = index;
            MEM_W(kProcLanding, process) = line;
        }
        index += 1;
        const gpr next = MEM_W(GameObject::owner, piece);
        if (next != 0) {
            overlap = int16_t(bottom(rdram, piece) - MEM_H(GameObject::pos_y, next));
        }
    }
    func_8006D628(rdram, ctx);
}

// A piece process: the piece flies off the top, turns over and falls back
// to its landing line.
ZRV_FUNC void func_8001A8EC(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    // The index, landing height, piece and speed are kept in s0-s3 across the sleeps.
    StackFrame<0x30, 4>::enter(rdram, ctx);
    ctx->r16 = MEM_W(kProcParam, current(rdram));
    ctx->r17 = MEM_W(kProcLanding, current(rdram));
    sleep(rdram, ctx, S32(7 * ctx->r16 + 1));
    if (ctx->r16 == 0) {
        call1(rdram, ctx, func_80042934, 1);
    }
    MEM_H(GameProcess::floor, current(rdram)) = MEM_H(0, floor_y);
    ctx->r18 = own_object(rdram);
    MEM_W(GameObject::vel_y, ctx->r18) = int32_t(0xFFF34000);
    MEM_W(GameObject::accel_y, ctx->r18) = 0x28CC;
    while (MEM_H(GameObject::pos_y, ctx->r18) >= -63) {
        sleep(rdram, ctx, 1);
        MEM_W(GameObject::vel_y, ctx->r18) = ADD32(MEM_W(GameObject::vel_y, ctx->r18), MEM_W(GameObject::accel_y, ctx->r18));
    }
    MEM_W(GameObject::vel_y, ctx->r18) = 0;
    MEM_W(GameObject::vel_x, ctx->r18) = 0;
    sleep(rdram, ctx, S32(3 * ctx->r16 + 80));

    MEM_H(0x50, ctx->r18) = MEM_HU(0x50, ctx->r18) | 0x20;
    MEM_W(GameObject::accel_y, ctx->r18) = 0x5199;
    ctx->r19 = 0x5F333;
    ctx->r19 = ADD32(ctx->r19, 0x5199);
    MEM_W(GameObject::pos_y, ctx->r18) = ADD32(MEM_W(GameObject::pos_y, ctx->r18), ctx->r19);
    while (MEM_H(GameObject::pos_y, ctx->r18) < SIGNED(ctx->r17)) {
        sleep(rdram, ctx, 1);
        ctx->r19 = ADD32(ctx->r19, MEM_W(GameObject::accel_y, ctx->r18));
        MEM_W(GameObject::pos_y, ctx->r18) = ADD32(MEM_W(GameObject::pos_y, ctx->r18), ctx->r19);
    }
    MEM_H(GameObject::pos_y, ctx->r18) = S32(ctx->r17);
    MEM_W(GameObject::vel_y, ctx->r18) = 0;
    MEM_W(GameObject::vel_x, ctx->r18) = 0;
    sound(rdram, ctx, 24);
    sleep(rdram, ctx, 1);
    if (ctx->r16 == 0) {
        shake(rdram, ctx, 10, 12);
    }
    func_8006D628(rdram, ctx);
}

// The piece-stack action: the opponent taken apart, then the base routine.
ZRV_FUNC void func_8001AA60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80026E34(rdram, ctx);
    func_8003DCC4(rdram, ctx);
    sleep(rdram, ctx, 24);
    call2(rdram, ctx, func_8000D98C, 2, 11);
    func_8000527C(rdram, ctx);
    call2(rdram, ctx, func_8006D730, 0, int32_t(0x8001A7A0));
    shake(rdram, ctx, 8, 12);
    sleep(rdram, ctx, 16);
    call1(rdram, ctx, func_8000DB98, 4);
    call2(rdram, ctx, func_8000DA0C, 0, 0);
    sleep(rdram, ctx, 112);
    func_80026FC4(rdram, ctx);
    restart_current_process(rdram, ctx, base_routine);
}
