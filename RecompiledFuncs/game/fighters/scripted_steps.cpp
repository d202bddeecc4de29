// The common steps of the scripted fighter routines: the lead-in
// sequences, the closing chain, the floor placement, steps made on the
// opponent's behalf, the removal of the opponent's marker process, the
// entries that pick a routine by character number and a few small steps.
#include "game/common/game_data.h"
#include "game/common/stack_frame.h"
#include "game/common/game_addresses.h"
#include "game/common/guest_calls.h"
#include "game/common/process_restart.h"
#include "game/moves/move_steps.h"
#include "recompiled/funcs.h"

using namespace recompiled::game;
using namespace recompiled::game::data;
using recompiled::game::steps::current;
using recompiled::game::steps::own_object;
using recompiled::game::steps::sleep;

namespace {

constexpr int32_t kProcParam = 0x440;
constexpr int32_t kMarkerId = 54;

// Effect 30 started with the object as its parameter; a pause of 8.
void start_flash(uint8_t* __restrict rdram, zrv_context* __restrict ctx, gpr object) {
    MEM_W(kProcParam, current(rdram)) = object;
    call1(rdram, ctx, func_8002A820, 30);
    sleep(rdram, ctx, 8);
}

// Steps 1-7 of the lead-in: the pause, sound 140, effect 30, the palette of
// the current frame's record, bit 0x20 and one animation step.
void lead_in(uint8_t* __restrict rdram, zrv_context* __restrict ctx, bool extra_pause) {
    const gpr object = own_object(rdram);
    if (MEM_HU(0, game_state) != 1) {
        sleep(rdram, ctx, 32);
    }
    if (extra_pause) {
        sleep(rdram, ctx, 32);
    }
    call2(rdram, ctx, func_800054A8, 140, 0);
    start_flash(rdram, ctx, object);
    const gpr base = MEM_W(GameObject::anim_base, object);
    const gpr record = ADD32(base, MEM_W(0, ADD32(base, MEM_W(0, MEM_W(GameProcess::anim_cursor, current(rdram))))));
    ctx->r4 = MEM_W(SpriteFrame::palette_source, record);
    ctx->r5 = object;
    ctx->r6 = base;
    func_8006D5DC(rdram, ctx);
    MEM_H(GameProcess::control_bits, current(rdram)) = MEM_HU(GameProcess::control_bits, current(rdram)) | 0x20;
    call1(rdram, ctx, func_8000D408, object);
}

// `f` run with current_process set to the opponent's process.
void as_opponent(uint8_t* __restrict rdram, zrv_context* __restrict ctx, zrv_func_t* f) {
    const gpr kept = current(rdram);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, kept);
    f(rdram, ctx);
    MEM_W(0, process_current) = kept;
}

// The routine of table `table` for the object's character number.
void by_character(uint8_t* __restrict rdram, zrv_context* __restrict ctx, int32_t table) {
    call1(rdram, ctx, func_80050420, own_object(rdram));
    func_8001A0C0(rdram, ctx);
    const gpr routine = MEM_W(0, ADD32(table, MEM_HU(GameObject::character, own_object(rdram)) * 4));
    LOOKUP_FUNC(routine)(rdram, ctx);
}

}  // namespace

ZRV_FUNC void func_80015C00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_80015C60(rdram, ctx);
    by_character(rdram, ctx, int32_t(0x800A4DA0));
}

ZRV_FUNC void func_80015C60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80026E84, 3);
    sleep(rdram, ctx, 32);
}

ZRV_FUNC void func_80015C88(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    sleep(rdram, ctx, 64);
    call1(rdram, ctx, func_80019F60, 0);
}

// One animation tick; a random sound when a frame change is due next.
ZRV_FUNC void func_80016710(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    func_8000E184(rdram, ctx);
    if (MEM_HU(GameProcess::frame_countdown, current(rdram)) == 1) {
        func_80005204(rdram, ctx);
    }
}

// a0 = speed (16.16): the object's horizontal speed, negated facing left.
ZRV_FUNC void func_800169B0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    const int32_t speed = S32(ctx->r4);
    MEM_W(0x0C, object) = (MEM_HU(GameObject::draw_flags, object) & 0x10) != 0 ? SUB32(0, speed) : speed;
}

// The opening of the loaded-image routines.
ZRV_FUNC void func_80016F44(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    using Frame = StackFrame<0x20, 1>;
    Frame::enter(rdram, ctx);
    ctx->r16 = own_object(rdram);  // kept in s0 across the sleep
    call1(rdram, ctx, func_8006D1CC, ctx->r16);
    func_80019F40(rdram, ctx);
    sleep(rdram, ctx, 32);
    call2(rdram, ctx, func_800054A8, 140, 0);
    start_flash(rdram, ctx, ctx->r16);
    MEM_W(GameObject::flags, ctx->r16) = (MEM_W(GameObject::flags, ctx->r16) & ~0x10) | 0x20;
    Frame::leave(rdram, ctx);
}

// a0 = n (0 = 65536): n animation ticks, one per tick.
ZRV_FUNC void func_80019D00(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    uint32_t n = uint32_t(ctx->r4) & 0xFFFF;
    if (n == 0) {
        n = 0x10000;
    }
    for (; n != 0; --n) {
        sleep(rdram, ctx, 1);
        func_8000E184(rdram, ctx);
    }
}

// a0 = effect number: the effect started with the opponent's object.
ZRV_FUNC void func_80019D48(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr self = current(rdram);
    const gpr kept = MEM_W(GameProcess::owner, self);
    MEM_W(GameProcess::owner, self) = MEM_W(GameProcess::opponent, self);
    ctx->r4 = S32(ctx->r4) & 0xFFFF;
    func_8002A820(rdram, ctx);
    MEM_W(GameProcess::owner, self) = kept;
}

// a0 = final pause: the lead-in sequence.
ZRV_FUNC void func_80019D94(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const int32_t final_ticks = S32(ctx->r4) & 0xFFFF;
    lead_in(rdram, ctx, false);
    sleep(rdram, ctx, 16);
    call1(rdram, ctx, func_8000DB98, 5);
    sleep(rdram, ctx, final_ticks);
}

ZRV_FUNC void func_80019E74(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    lead_in(rdram, ctx, true);
}

ZRV_FUNC void func_80019F40(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    call1(rdram, ctx, func_80005A90, 584);
}

// a0 = stay flag: the closing step, then the base routine (0) or idle.
ZRV_FUNC void func_80019F60(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const bool stay = (ctx->r4 & 0xFFFF) != 0;
    func_80026FC4(rdram, ctx);
    if (!stay) {
        func_8000F9B0(rdram, ctx);
        restart_current_process(rdram, ctx, base_routine);
        return;
    }
    func_8006D628(rdram, ctx);
}

// The opponent's object turned toward its opponent, on its process.
ZRV_FUNC void func_80019FD8(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr kept = current(rdram);
    ctx->r4 = MEM_W(GameProcess::opponent, kept);
    MEM_W(0, process_current) = MEM_W(GameProcess::opponent_process, kept);
    func_8006D1CC(rdram, ctx);
    MEM_W(0, process_current) = kept;
}

ZRV_FUNC void func_8001A020(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    MEM_W(0, scroll_speeds) = 0;
    func_8000AEE4(rdram, ctx);
    call2(rdram, ctx, func_8005A570, 8, 0xFFFF);
}

ZRV_FUNC void func_8001A050(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    as_opponent(rdram, ctx, func_8006E0EC);
}

// The object set on the floor line; v0 = the object.
ZRV_FUNC void func_8001A08C(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr object = own_object(rdram);
    MEM_H(0x18, object) = MEM_H(0, floor_y) - MEM_H(GameObject::frame_h, object) - 7;
    ctx->r2 = object;
}

// The opponent's marker process (id 54 on its object) removed, when the
// opponent's bit 0x800 is set.
ZRV_FUNC void func_8001A0C0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    const gpr self = current(rdram);
    if ((MEM_HU(GameProcess::control_bits, MEM_W(GameProcess::opponent_process, self)) & 0x800) == 0) {
        return;
    }
    const gpr opponent = MEM_W(GameProcess::opponent, self);
    for (gpr p = MEM_W(0, process_active_list); p != 0; p = MEM_W(0, p)) {
        if (MEM_HU(GameProcess::kind, p) == kMarkerId && MEM_W(GameProcess::owner, p) == S32(opponent)) {
            MEM_H(GameObject::draw_flags, opponent) = MEM_HU(GameObject::draw_flags, opponent) & ~1;
            ctx->r4 = p;
            func_8005A488(rdram, ctx);
            return;
        }
    }
}

ZRV_FUNC void func_8001A148(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    by_character(rdram, ctx, int32_t(0x800A4E30));
}

ZRV_FUNC void func_8001A1A0(uint8_t* __restrict rdram, zrv_context* __restrict ctx) {
    by_character(rdram, ctx, int32_t(0x800A4EA8));
}
